// Canvas items: visibility, records, prompts, list buttons, cutting, scroll bars and
// tab strips.

#include "canvasform.h"
#include "model/canvas/canvasfonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QSizeF>

#include <gtest/gtest.h>

namespace canvastest {

constexpr QRgb SunkenOuterTopLeft = 0xA0A0A0;

// A canvas of 200 x 200 pixels.
struct ItemCanvas
{
    ItemCanvas() : canvas(f.addCanvas(QStringLiteral("C"), QSizeF(200, 200))) {}
    qint64 c() const { return canvas->OracleObject(); }
    QImage render() { return f.render(canvas)->Image(); }

    CanvasForm f;
    TOracleModuleObject *canvas;
};

// The bounding box of every pixel that is not the canvas background.
QRect inkBox(const QImage &image, const QRect &within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (rgbAt(image, x, y) != ButtonFace)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(CanvasItems, InvisibleItemDrawsNeitherItselfNorItsPrompt)
{
    ItemCanvas blank;
    ItemCanvas hidden;
    const qint64 item = hidden.f.addItem(hidden.c(), hidden.f.addBlock(), ittyTextItem, QRectF(80, 80, 60, 20));
    hidden.f.setPrompt(item, QStringLiteral("Name"), D2FC_PRAT_START);
    hidden.f.set(item, D2FP_VISIBLE, false);
    EXPECT_FALSE(CanvasImagesDiffer(hidden.render(), blank.render()));
}

TEST(CanvasItems, OneCopyPerRecordShown)
{
    struct Case
    {
        int blockRecords, itemRecords;
        bool horizontal;
        int copies;
    };
    // Items displayed above 0 win over the block's record count.
    const Case cases[] = {{1, 3, false, 3}, {2, 0, false, 2}, {4, 2, true, 2}, {1, 0, false, 1}};
    for (const Case &c : cases) {
        ItemCanvas ic;
        const qint64 block = ic.f.addBlock(c.blockRecords, c.horizontal, 4);
        const qint64 item = ic.f.addItem(ic.c(), block, ittyTextItem, QRectF(10, 10, 30, 20));
        ic.f.set(item, D2FP_ITMS_DISP, c.itemRecords);
        const QImage image = ic.render();
        // The sunken edge's top left corner of each copy, one width or height plus
        // the distance of 4 pixels apart.
        for (int record = 0; record < 5; ++record) {
            const QPoint corner = c.horizontal ? QPoint(10 + record * 34, 10) : QPoint(10, 10 + record * 24);
            EXPECT_EQ(rgbAt(image, corner.x(), corner.y()) == SunkenOuterTopLeft, record < c.copies)
                << c.blockRecords << "/" << c.itemRecords << " record " << record;
        }
    }
}

TEST(CanvasItems, PromptDisplayStyles)
{
    const std::pair<qint32, int> cases[] = {{D2FC_PRDI_FIRST, 1}, {D2FC_PRDI_EACH, 3}, {-7, 0}};
    for (const auto &[style, prompts] : cases) {
        ItemCanvas ic;
        const qint64 item = ic.f.addItem(ic.c(), ic.f.addBlock(3, false, 10), ittyTextItem, QRectF(100, 10, 60, 20));
        ic.f.setPrompt(item, QStringLiteral("Qty"), D2FC_PRAT_START, D2FC_ALIG_START, style);
        const QImage image = ic.render();
        int drawn = 0;
        for (int record = 0; record < 3; ++record)
            if (!inkBox(image, QRect(0, 10 + record * 30, 100, 20)).isEmpty())
                ++drawn;
        EXPECT_EQ(drawn, prompts) << style;
    }
}

TEST(CanvasItems, PromptsOnEveryEdge)
{
    struct Case
    {
        qint32 edge, align;
        // Where the prompt's ink lies against the item (60..140 x 90..110).
        std::function<bool(const QRect &)> placed;
    };
    const Case cases[] = {
        {D2FC_PRAT_START, D2FC_ALIG_CENTER, [](const QRect &r) { return r.right() < 60 && r.top() >= 90 && r.bottom() < 110; }},
        {D2FC_PRAT_END, D2FC_ALIG_START, [](const QRect &r) { return r.left() > 140 && r.top() >= 90; }},
        {D2FC_PRAT_TOP, D2FC_ALIG_START, [](const QRect &r) { return r.bottom() < 90 && r.left() >= 60 && r.left() < 64; }},
        {D2FC_PRAT_TOP, D2FC_ALIG_END, [](const QRect &r) { return r.bottom() < 90 && r.right() <= 140 && r.right() > 130; }},
        {D2FC_PRAT_BOTTOM, D2FC_ALIG_CENTER, [](const QRect &r) { return r.top() > 110 && std::abs(r.center().x() - 100) <= 2; }},
    };
    for (const Case &c : cases) {
        ItemCanvas ic;
        const qint64 item = ic.f.addItem(ic.c(), ic.f.addBlock(), ittyTextItem, QRectF(60, 90, 80, 20));
        ic.f.setPrompt(item, QStringLiteral("Amount"), c.edge, c.align, D2FC_PRDI_FIRST, 4);
        QImage image = ic.render();
        // Blank the item itself; what is left is the prompt.
        for (int y = 90; y < 110; ++y)
            for (int x = 60; x < 140; ++x)
                image.setPixel(x, y, qRgb(0xF0, 0xF0, 0xF0));
        const QRect ink = inkBox(image, image.rect());
        EXPECT_TRUE(c.placed(ink)) << c.edge << "/" << c.align << " at " << ink.x() << "," << ink.y() << " "
                                   << ink.width() << "x" << ink.height();
    }
}

TEST(CanvasItems, ListItemsHaveADropDownButtonUnlessTLists)
{
    const std::pair<qint32, bool> cases[] = {{D2FC_LSST_TLIST, false}, {-1, true}, {0, true}};
    for (const auto &[style, button] : cases) {
        ItemCanvas ic;
        const qint64 list = ic.f.addItem(ic.c(), ic.f.addBlock(), ittyListItem, QRectF(10, 10, 100, 24));
        ic.f.set(list, D2FP_LST_STY, style == -1 ? D2FC_LSST_TLIST + 1 : style);
        // The button face shows inside the right end of the white box.
        EXPECT_EQ(rgbAt(ic.render(), 110 - 6, 22) == ButtonFace, button) << style;
    }
}

TEST(CanvasItems, ItemsAndScrollBarsAreCutAtThePictureEdges)
{
    ItemCanvas ic;
    const qint64 item = ic.f.addItem(ic.c(), ic.f.addBlock(), ittyTextItem, QRectF(150, 150, 100, 100));
    ic.f.set(item, D2FP_BACK_COLOR, QStringLiteral("gray"));
    const QImage image = ic.render();
    // The sunken edge's bottom and right rings run along the picture's last pixels.
    EXPECT_EQ(rgbAt(image, 199, 175), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(image, 198, 175), 0xE3E3E3u);
    EXPECT_EQ(rgbAt(image, 175, 199), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(image, 175, 175), 0xC0C0C0u);
}

TEST(CanvasItems, ScrollBarThumbLength)
{
    // v is the length less 38 (less 35 when that is negative); the thumb is v div 4
    // below 124, else 30 pixels.
    const std::pair<int, int> cases[] = {{100, 15}, {200, 30}, {161, 30}, {138, 25}};
    for (const auto &[length, thumb] : cases) {
        ItemCanvas ic;
        const qint64 block = ic.f.addBlock();
        ic.f.source.shown[{ic.c(), 0}].append({QString(), block});
        ic.f.set(block, D2FP_SCRLBR_ORNT, D2FC_SCOR_VERTICAL);
        ic.f.set(block, D2FP_SCRLBR_X_POS, 10);
        ic.f.set(block, D2FP_SCRLBR_Y_POS, 0);
        ic.f.set(block, D2FP_SCRLBR_WID, 16);
        ic.f.set(block, D2FP_SCRLBR_LEN, length);
        const QImage image = ic.render();
        // The thumb's raised edge ends in its dark bottom line.
        EXPECT_EQ(rgbAt(image, 18, 18 + thumb - 1), 0x696969u) << length;
        EXPECT_NE(rgbAt(image, 18, 18 + thumb), 0x696969u) << length;
    }
}

// A tab canvas of six tabs, one of them drawn.
struct TabCanvas
{
    TabCanvas(int width, int active, qint32 edge)
    {
        canvas = f.addCanvas(QStringLiteral("T"), QSizeF(width, 60), QStringLiteral("white"));
        f.set(canvas->OracleObject(), D2FP_TAB_ATT_EDGE, edge);
        f.set(canvas->OracleObject(), D2FP_TAB_WID_STY, 0);  // every tab as wide as the widest
        for (int i = 0; i < 6; ++i)
            pages.append(f.addTabPage(canvas, QStringLiteral("P%1").arg(i), QStringLiteral("Page %1").arg(i)));
        page = pages[active];
        f.set(page->OracleObject(), D2FP_BACK_COLOR, QStringLiteral("yellow"));
    }
    QImage render() { return f.render(canvas, page)->Image(); }

    CanvasForm f;
    TOracleModuleObject *canvas = nullptr;
    QList<TOracleModuleObject *> pages;
    TOracleModuleObject *page = nullptr;
};

TEST(CanvasTabStrip, GrowsThePictureOnTheAttachedSide)
{
    const QFontMetrics fm(CanvasFont(QString(), 0, 0, 0));
    const int t = fm.height() + 6;
    const int widest = fm.horizontalAdvance(QStringLiteral("Page 0")) + 9;
    struct Case
    {
        qint32 edge;
        QSize size;
        QPoint content;
    };
    const Case cases[] = {
        {D2FC_TAAT_TOP, {600 + 14, 60 + t + 10}, {7, t + 5}},
        {D2FC_TAAT_BOTTOM, {600 + 14, 60 + t + 10}, {7, 7}},
        {D2FC_TAAT_LEFT, {600 + widest + 14, 60 + 12}, {widest + 7, 7}},
        {D2FC_TAAT_END, {600 + widest + 14, 60 + 12}, {7, 7}},
    };
    for (const Case &c : cases) {
        TabCanvas tc(600, 0, c.edge);
        const QImage image = tc.render();
        EXPECT_EQ(image.size(), c.size) << c.edge;
        // The page's yellow starts exactly at the content position.
        EXPECT_EQ(rgbAt(image, c.content.x(), c.content.y()), 0xFFFF00u) << c.edge;
        EXPECT_NE(rgbAt(image, c.content.x() - 1, c.content.y() - 1), 0xFFFF00u) << c.edge;
    }
}

// Whether the arrow button between the two x positions (from the right end) of the
// tab row has a black, enabled arrow.
bool arrowEnabled(const QImage &image, int fromRight, int toRight, int rowTop, int rowBottom)
{
    for (int y = rowTop; y <= rowBottom; ++y)
        for (int x = image.width() - fromRight; x < image.width() - toRight; ++x)
            if (rgbAt(image, x, y) == 0x000000)
                return true;
    return false;
}

TEST(CanvasTabStrip, ScrollArrowsWhenTabsDoNotFit)
{
    const QFontMetrics fm(CanvasFont(QString(), 0, 0, 0));
    const int t = fm.height() + 6;
    const int tab = fm.horizontalAdvance(QStringLiteral("Page 0")) + 9;
    struct Case
    {
        int width, active;
        bool arrows, left, right;
    };
    const Case cases[] = {
        {6 * tab + 20, 5, false, false, false},  // everything fits
        {3 * tab + 5, 0, true, false, true},     // from the first: only forward
        {3 * tab + 5, 4, true, true, false},     // the active and all after it fit
        {tab + 5, 2, true, true, true},          // only the active one fits
    };
    for (const Case &c : cases) {
        TabCanvas tc(c.width, c.active, D2FC_TAAT_TOP);
        const QImage image = tc.render();
        // Inside the right arrow's edges, above its arrow, the button face shows;
        // without arrows the row is white.
        const bool buttons = rgbAt(image, image.width() - RoundHalfEven(t * 0.5) + 2, 7) == ButtonFace;
        EXPECT_EQ(buttons, c.arrows) << c.width << "/" << c.active;
        if (!c.arrows)
            continue;
        EXPECT_EQ(arrowEnabled(image, RoundHalfEven(t * 1.2), RoundHalfEven(t * 0.6), 5, t), c.left)
            << c.width << "/" << c.active;
        EXPECT_EQ(arrowEnabled(image, RoundHalfEven(t * 0.5), RoundHalfEven(t * 0.1), 5, t), c.right)
            << c.width << "/" << c.active;
    }
}

TEST(CanvasItems, BevelsByConstant)
{
    // The top left pixel of a white text item tells the bevel apart.
    const std::pair<qint32, QRgb> cases[] = {
        {D2FC_BEST_LOWERED, SunkenOuterTopLeft}, {D2FC_BEST_NSET, SunkenOuterTopLeft},
        {D2FC_BEST_RAISED, 0xE3E3E3},           {D2FC_BEST_OUTSET, 0xE3E3E3},
        {D2FC_BEST_PLAIN, 0x000000},            {D2FC_BEST_NONE, 0xFFFFFF},
        {-5, 0xFFFFFF},
    };
    for (const auto &[bevel, corner] : cases) {
        ItemCanvas ic;
        const qint64 item = ic.f.addItem(ic.c(), ic.f.addBlock(), ittyDisplayItem, QRectF(10, 10, 50, 20));
        ic.f.set(item, D2FP_BEVEL, bevel);
        const QImage image = ic.render();
        EXPECT_EQ(rgbAt(image, 10, 10), corner) << bevel;
        EXPECT_EQ(rgbAt(image, 30, 20), 0xFFFFFFu) << bevel;
    }
}

} // namespace canvastest
