// Whole canvases against reviewed pictures: every graphic type, items of every kind
// with prompts on every edge and a block scroll bar, and a tab page whose tabs need
// scroll arrows. Run with QUELVAR_UPDATE_GOLDEN=1 to write the pictures again.

#include "canvasform.h"
#include "canvasgolden.h"
#include "model/canvas/canvasbuffers.h"
#include "test_support.h"

#include <QDir>
#include <QPainter>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace canvastest {

// A small picture for the image graphic: four coloured quarters.
QImage quarters()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 15, Qt::red);
    p.fillRect(20, 0, 20, 15, Qt::green);
    p.fillRect(0, 15, 20, 15, Qt::blue);
    p.fillRect(20, 15, 20, 15, Qt::yellow);
    return image;
}

// The boilerplate of the showcase canvas: one graphic of every type.
void addGraphics(CanvasForm &f, qint64 c)
{
    const qint64 text = f.addGraphic(c, D2FC_GRTY_TEXT, QRectF(10, 8, 180, 34));
    f.set(text, D2FP_BACK_COLOR, QStringLiteral("yellow"));
    f.set(text, D2FP_FILL_PAT, QStringLiteral("solid"));
    f.set(text, D2FP_EDGE_PAT, QStringLiteral("solid"));
    const qint64 line1 = f.addChild(text, D2FP_CMPTXT);
    const qint64 seg1 = f.addChild(line1, D2FP_TEXT_SEG);
    f.set(seg1, D2FP_TEXT, QStringLiteral("Orders "));
    f.set(seg1, D2FP_FONT_SIZ, 1000);
    f.set(seg1, D2FP_FONT_WGHT, 7);
    const qint64 seg2 = f.addChild(line1, D2FP_TEXT_SEG);
    f.set(seg2, D2FP_TEXT, QStringLiteral("and items"));
    f.set(seg2, D2FP_FONT_STY, D2FC_FOST_ITALIC);
    f.set(seg2, D2FP_FORE_COLOR, QStringLiteral("darkblue"));
    const qint64 line2 = f.addChild(text, D2FP_CMPTXT);
    const qint64 seg3 = f.addChild(line2, D2FP_TEXT_SEG);
    f.set(seg3, D2FP_TEXT, QStringLiteral("second line, serif"));
    f.set(seg3, D2FP_FONT_NAM, QStringLiteral("Times New Roman"));
    f.set(seg3, D2FP_FONT_SIZ, 800);

    const qint64 arrow = f.addGraphic(c, D2FC_GRTY_LINE, QRectF(200, 10, 100, 30));
    f.set(arrow, D2FP_ARROW_STY, D2FC_ARST_END);
    f.set(arrow, D2FP_INTERNAL_LIN_WID, 170);
    const qint64 dashed = f.addGraphic(c, D2FC_GRTY_LINE, QRectF(310, 10, 100, 0));
    f.set(dashed, D2FP_DASH_STY, D2FC_DAST_DASHDOT);
    f.set(dashed, D2FP_EDGE_FORE_COLOR, QStringLiteral("red"));
    const qint64 rotatedText = f.addGraphic(c, D2FC_GRTY_LINE, QRectF(310, 20, 100, 0));
    f.set(rotatedText, D2FP_ARROW_STY, D2FC_ARST_BOTH);
    f.set(rotatedText, D2FP_DASH_STY, D2FC_DAST_DOT);

    const qint64 rect = f.addGraphic(c, D2FC_GRTY_RECT, QRectF(420, 8, 60, 30));
    f.set(rect, D2FP_BACK_COLOR, QStringLiteral("cyan"));
    f.set(rect, D2FP_FILL_PAT, QStringLiteral("solid"));
    f.set(rect, D2FP_INTERNAL_ROTATION_ANGLE, 15 * 64);
    const qint64 rrect = f.addGraphic(c, D2FC_GRTY_RREC, QRectF(490, 8, 60, 30));
    f.set(rrect, D2FP_BACK_COLOR, QStringLiteral("green"));
    f.set(rrect, D2FP_FILL_PAT, QStringLiteral("solid"));

    const qint64 ellipse = f.addGraphic(c, D2FC_GRTY_ARC, QRectF(10, 250, 60, 40));
    f.set(ellipse, D2FP_BACK_COLOR, QStringLiteral("magenta"));
    f.set(ellipse, D2FP_FILL_PAT, QStringLiteral("solid"));
    const qint64 arc = f.addGraphic(c, D2FC_GRTY_ARC, QRectF(80, 250, 60, 40));
    f.set(arc, D2FP_INTERNAL_STRT_ANGLE, 0);
    f.set(arc, D2FP_INTERNAL_END_ANGLE, 90 * 64);
    f.set(arc, D2FP_INTERNAL_LIN_WID, 340);

    const qint64 poly = f.addGraphic(c, D2FC_GRTY_POLY, QRectF(150, 250, 60, 40));
    f.set(poly, D2FP_BACK_COLOR, QStringLiteral("blue"));
    f.set(poly, D2FP_FILL_PAT, QStringLiteral("solid"));
    for (const QPointF &pt : {QPointF(150, 290), QPointF(180, 250), QPointF(210, 290), QPointF(165, 275)}) {
        const qint64 point = f.addChild(poly, D2FP_POINT);
        f.set(point, D2FP_X_POS, pt.x());
        f.set(point, D2FP_Y_POS, pt.y());
    }

    const qint64 image = f.addGraphic(c, D2FC_GRTY_IMAGE, QRectF(220, 250, 60, 40));
    f.source.images[image] = quarters();
    f.addGraphic(c, D2FC_GRTY_IMAGE, QRectF(290, 250, 30, 40));  // cannot be exported: black

    const qint64 frame = f.addGraphic(c, D2FC_GRTY_FRAME, QRectF(330, 250, 220, 50));
    f.set(frame, D2FP_FRAME_TTL, QStringLiteral("Frame title"));
    f.set(frame, D2FP_FRAME_TTL_ALIGN, D2FC_JUST_LEFT);
    f.set(frame, D2FP_FRAME_TTL_OFST, 10);
    f.set(frame, D2FP_FRAME_TTL_SPCING, 3);
    f.set(frame, D2FP_BEVEL, D2FC_BEST_LOWERED);
    f.set(frame, D2FP_FILL_PAT, QStringLiteral("none"));
}

// The items of the showcase canvas: every kind, prompts on every edge.
void addItems(CanvasForm &f, qint64 c)
{
    const qint64 single = f.addBlock();
    const qint64 text = f.addItem(c, single, ittyTextItem, QRectF(70, 60, 90, 20));
    f.setPrompt(text, QStringLiteral("Start"), D2FC_PRAT_START, D2FC_ALIG_CENTER);
    const qint64 display = f.addItem(c, single, ittyDisplayItem, QRectF(180, 70, 90, 20));
    f.set(display, D2FP_BACK_COLOR, QStringLiteral("gray"));
    f.set(display, D2FP_BEVEL, D2FC_BEST_PLAIN);
    f.setPrompt(display, QStringLiteral("Top"), D2FC_PRAT_TOP, D2FC_ALIG_CENTER);
    const qint64 list = f.addItem(c, single, ittyListItem, QRectF(290, 60, 90, 20));
    f.setPrompt(list, QStringLiteral("End"), D2FC_PRAT_END, D2FC_ALIG_START);
    const qint64 tlist = f.addItem(c, single, ittyListItem, QRectF(290, 90, 90, 40));
    f.set(tlist, D2FP_LST_STY, D2FC_LSST_TLIST);
    f.setPrompt(tlist, QStringLiteral("Bottom\nof two"), D2FC_PRAT_BOTTOM, D2FC_ALIG_END);

    const qint64 button = f.addItem(c, single, ittyButton, QRectF(440, 60, 90, 24));
    f.set(button, D2FP_LABEL, QStringLiteral("Save"));
    const qint64 check = f.addItem(c, single, ittyCheckbox, QRectF(440, 95, 90, 20));
    f.set(check, D2FP_LABEL, QStringLiteral("Paid"));
    f.set(check, D2FP_BACK_COLOR, QStringLiteral("white"));
    const qint64 radios = f.addItem(c, single, ittyRadioGroup, QRectF(440, 120, 90, 44));
    f.addRadioButton(radios, QStringLiteral("Cash"), QRectF(440, 120, 90, 20));
    f.addRadioButton(radios, QStringLiteral("Card"), QRectF(440, 142, 90, 20));

    // Three records of a text item, each with its prompt, and the block's scroll bar.
    const qint64 lines = f.addBlock(3, false, 4);
    const qint64 qty = f.addItem(c, lines, ittyTextItem, QRectF(70, 150, 60, 20));
    f.setPrompt(qty, QStringLiteral("Qty"), D2FC_PRAT_START, D2FC_ALIG_START, D2FC_PRDI_EACH);
    f.source.shown[{c, 0}].append({QString(), lines});
    f.set(lines, D2FP_SCRLBR_ORNT, D2FC_SCOR_VERTICAL);
    f.setRect(lines, QRectF());
    f.set(lines, D2FP_SCRLBR_X_POS, 132);
    f.set(lines, D2FP_SCRLBR_Y_POS, 150);
    f.set(lines, D2FP_SCRLBR_WID, 16);
    f.set(lines, D2FP_SCRLBR_LEN, 68);

    const qint64 tree = f.addItem(c, single, ittyTree, QRectF(160, 120, 100, 110));
    f.set(tree, D2FP_BACK_COLOR, QStringLiteral("white"));
    const TOracleBlockItemType placeholders[] = {ittyBeanArea, ittyImage, ittyChartArea, ittyOCXControl, ittySound};
    for (int i = 0; i < 5; ++i)
        f.addItem(c, single, placeholders[i], QRectF(280 + i * 54, 180, 50, 50));
    f.addItem(c, single, ittyUnknown, QRectF(10, 200, 40, 20));
    const qint64 hidden = f.addItem(c, single, ittyTextItem, QRectF(10, 230, 40, 10));
    f.set(hidden, D2FP_VISIBLE, false);
    // Reaches beyond the canvas: cut at its right edge.
    f.addItem(c, single, ittyTextItem, QRectF(540, 330, 60, 20));
}

// A canvas of 560 x 360 pixels with everything on it.
TOracleModuleObject *showcase(CanvasForm &f)
{
    TOracleModuleObject *canvas = f.addCanvas(QStringLiteral("MAIN"), QSizeF(560, 360));
    addGraphics(f, canvas->OracleObject());
    addItems(f, canvas->OracleObject());
    return canvas;
}

// A tab canvas of 180 pixels with six tabs; the fifth is drawn, so the tabs up to it
// do not fit and the strip shows them from the fifth on with scroll arrows.
TOracleModuleObject *tabbed(CanvasForm &f, TOracleModuleObject *&page)
{
    TOracleModuleObject *canvas = f.addCanvas(QStringLiteral("DETAIL"), QSizeF(180, 90), QStringLiteral("white"));
    f.set(canvas->OracleObject(), D2FP_TAB_ACT_STY, true);
    f.set(canvas->OracleObject(), D2FP_TAB_WID_STY, 1);
    const char *labels[] = {"Lines", "Notes", "Shipping", "Billing", "History", "Audit"};
    for (const char *label : labels) {
        TOracleModuleObject *p = f.addTabPage(canvas, QString::fromLatin1(label).toUpper(), QLatin1String(label));
        if (QLatin1String(label) == QLatin1String("History"))
            page = p;
    }
    const qint64 block = f.addBlock();
    const qint64 item = f.addItem(page->OracleObject(), block, ittyTextItem, QRectF(70, 20, 100, 20),
                                  canvas->OracleObject());
    f.setPrompt(item, QStringLiteral("Changed by"), D2FC_PRAT_START, D2FC_ALIG_CENTER);
    const qint64 box = f.addGraphic(page->OracleObject(), D2FC_GRTY_RECT, QRectF(10, 55, 160, 25),
                                    canvas->OracleObject());
    f.set(box, D2FP_EDGE_FORE_COLOR, QStringLiteral("blue"));
    return canvas;
}

TEST(CanvasGolden, ShowcaseCanvas)
{
    CanvasForm f;
    const auto canvas = f.render(showcase(f));
    expectMatchesGolden(canvas->Image(), QStringLiteral("showcase.png"));
}

TEST(CanvasGolden, TabPageWithScrollArrows)
{
    CanvasForm f;
    TOracleModuleObject *page = nullptr;
    TOracleModuleObject *canvas = tabbed(f, page);
    const auto rendered = f.render(canvas, page);
    EXPECT_EQ(rendered->DisplayName(), QLatin1String("DETAIL_HISTORY"));
    expectMatchesGolden(rendered->Image(), QStringLiteral("tabpage.png"));
}

// Loaders render on their worker thread: the picture must not depend on the thread.
TEST(CanvasGolden, WorkerThreadRendersTheSamePicture)
{
    CanvasForm f;
    TOracleModuleObject *canvas = showcase(f);
    const QImage onMain = f.render(canvas)->Image();
    QImage onWorker;
    std::thread worker([&] { onWorker = f.render(canvas)->Image(); });
    worker.join();
    EXPECT_FALSE(CanvasImagesDiffer(onMain, onWorker));
}

// Pictures are drawn into memory that earlier pictures let go: what those left there
// must not show through, on a canvas with an opaque background, a frame without fill
// or a tab page with its strip.
TEST(CanvasGolden, ReusedPictureMemoryDrawsTheSamePicture)
{
    CanvasForm f;
    TOracleModuleObject *canvas = showcase(f);
    TOracleModuleObject *page = nullptr;
    TOracleModuleObject *tabCanvas = tabbed(f, page);
    const QImage first = f.render(canvas)->Image().copy();
    const QImage firstPage = f.render(tabCanvas, page)->Image().copy();
    for (int round = 0; round < 3; ++round) {
        // Memory of the sizes drawn (the tab page's before and after its strip), left dirty.
        {
            std::vector<QImage> dirty;
            for (const QSize &size : {first.size(), firstPage.size(), QSize(180, 90), QSize(220, 50)}) {
                dirty.push_back(NewCanvasPicture(size));
                dirty.back().fill(QColor(0x12, 0x34, 0x56, 0x78 + round));
            }
        }
        EXPECT_FALSE(CanvasImagesDiffer(first, f.render(canvas)->Image())) << round;
        EXPECT_FALSE(CanvasImagesDiffer(firstPage, f.render(tabCanvas, page)->Image())) << round;
    }
}

} // namespace canvastest
