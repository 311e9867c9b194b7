// Every kind of graphic and item a canvas can show leaves its ink in its own
// rectangle and nowhere else.

#include "canvasform.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QImage>
#include <QRect>
#include <QSizeF>

#include <functional>

#include <gtest/gtest.h>

namespace canvastest {

namespace {

// Where every object of these cases stands on a canvas of 240 x 160 pixels.
const QRectF Place(60, 40, 120, 60);

// The bounding box of the pixels that differ from the canvas background, and
// how many they are.
struct Ink
{
    QRect box;
    int pixels = 0;
};

// Both bounds are inclusive, as QRect::right() is left plus width minus one. The rectangle has to
// lie inside the image, since QImage::pixel has no valid colour to give beyond it. Ink painted in
// exactly ButtonFace counts as background.
Ink inkOf(const QImage &image, const QRect &within)
{
    Ink ink;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (rgbAt(image, x, y) != ButtonFace) {
                // Uniting with a null QRect gives the other rectangle, so the first ink pixel
                // starts the box. Without any ink the box stays null and the count 0.
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
    return ink;
}

// One row of the table: make fills a fresh form, then the test renders the canvas and checks both
// the outer limit and the inked parts.
struct KindCase
{
    const char *name;
    // Puts one object at Place on the canvas c.
    std::function<void(CanvasForm &f, qint64 c)> make;
    // Parts of Place that must hold ink (relative to Place's top left).
    QList<QRect> inked;
};

// Serves every item kind, not only text items. Each call makes a new block of one record, so a
// single copy is expected at Place. The returned handle lets a case add a label or radio buttons.
qint64 textItem(CanvasForm &f, qint64 c, TOracleBlockItemType kind)
{
    return f.addItem(c, f.addBlock(), kind, Place);
}

} // namespace

// Each case passes two checks: all ink lies within Place give or take one pixel, and each listed
// part holds at least four ink pixels. The parts are chosen where that shape must leave a mark, so
// they differ from kind to kind.
TEST(CanvasKinds, EveryKindDrawsInItsRectangleOnly)
{
    const QRect whole(0, 0, 120, 60);
    const QRect top(0, 0, 120, 30);
    const KindCase cases[] = {
        {"compound text",
         [](CanvasForm &f, qint64 c) {
             const qint64 g = f.addGraphic(c, D2FC_GRTY_TEXT, Place);
             // The inner addChild runs first and makes the compound text entry; the segment then
             // hangs under that entry, not under the graphic. The text belongs to the segment.
             const qint64 seg = f.addChild(f.addChild(g, D2FP_CMPTXT), D2FP_TEXT_SEG);
             f.set(seg, D2FP_TEXT, QStringLiteral("Order lines"));
         },
         {top}},
        {"text of one value",
         [](CanvasForm &f, qint64 c) {
             const qint64 g = f.addGraphic(c, D2FC_GRTY_TEXT, Place);
             // The line break must give two rows of text: ink is expected in rows 0 to 11 and
             // again in rows 14 to 27 of Place.
             f.set(g, D2FP_GRA_TEXT, QStringLiteral("Order lines\nsecond"));
         },
         {QRect(0, 0, 60, 12), QRect(0, 14, 40, 14)}},
        {"line", [](CanvasForm &f, qint64 c) { f.addGraphic(c, D2FC_GRTY_LINE, Place); },
         {QRect(0, 0, 8, 8), QRect(112, 52, 8, 8)}},
        {"rectangle",
         [](CanvasForm &f, qint64 c) {
             const qint64 g = f.addGraphic(c, D2FC_GRTY_RECT, Place);
             f.set(g, D2FP_BACK_COLOR, QStringLiteral("yellow"));
             f.set(g, D2FP_FILL_PAT, QStringLiteral("solid"));
         },
         {whole}},
        {"rounded rectangle",
         [](CanvasForm &f, qint64 c) {
             const qint64 g = f.addGraphic(c, D2FC_GRTY_RREC, Place);
             f.set(g, D2FP_BACK_COLOR, QStringLiteral("yellow"));
             f.set(g, D2FP_FILL_PAT, QStringLiteral("solid"));
         },
         {QRect(10, 10, 100, 40)}},
        {"arc", [](CanvasForm &f, qint64 c) { f.addGraphic(c, D2FC_GRTY_ARC, Place); },
         {QRect(0, 25, 4, 10), QRect(116, 25, 4, 10), QRect(55, 0, 10, 4)}},
        {"polygon",
         [](CanvasForm &f, qint64 c) {
             // The points are in canvas coordinates: (60,40), (180,100) and (60,100). QRectF's
             // bottom is y plus height, so the lower edge runs at y 100, one row past Place's last
             // pixel row 99. That is why the second inked part is 11 high and ends at relative row
             // 60.
             const qint64 g = f.addGraphic(c, D2FC_GRTY_POLY, Place);
             for (const QPointF &pt : {Place.topLeft(), Place.bottomRight(), Place.bottomLeft()}) {
                 const qint64 point = f.addChild(g, D2FP_POINT);
                 f.set(point, D2FP_X_POS, pt.x());
                 f.set(point, D2FP_Y_POS, pt.y());
             }
         },
         {QRect(0, 0, 6, 6), QRect(0, 50, 10, 11)}},
        {"image",
         [](CanvasForm &f, qint64 c) {
             const qint64 g = f.addGraphic(c, D2FC_GRTY_IMAGE, Place);
             QImage picture(4, 4, QImage::Format_ARGB32);
             picture.fill(qRgb(0, 0, 200));
             // The fake source looks pictures up by the graphic's handle and throws for a handle
             // it has no picture for, so this has to be set before rendering.
             f.source.images[g] = picture;
         },
         {whole}},
        {"frame", [](CanvasForm &f, qint64 c) { f.addGraphic(c, D2FC_GRTY_FRAME, Place); }, {whole}},
        {"text item", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyTextItem); }, {whole}},
        {"display item", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyDisplayItem); }, {whole}},
        {"list item", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyListItem); }, {whole}},
        {"button",
         [](CanvasForm &f, qint64 c) { f.set(textItem(f, c, ittyButton), D2FP_LABEL, QStringLiteral("Save")); },
         {whole}},
        {"check box",
         [](CanvasForm &f, qint64 c) {
             f.set(textItem(f, c, ittyCheckbox), D2FP_LABEL, QStringLiteral("Paid"));
         },
         {whole}},
        {"radio buttons at their own places",
         [](CanvasForm &f, qint64 c) {
             // The buttons' rectangles are canvas coordinates, while the inked parts are relative
             // to Place: the second button at y 80 is expected at 80 - 40 = 40. The buttons are
             // reached through the group's chain in the host, not through the list of objects the
             // canvas shows.
             const qint64 group = textItem(f, c, ittyRadioGroup);
             f.addRadioButton(group, QStringLiteral("Normal"), QRectF(60, 40, 120, 20));
             f.addRadioButton(group, QStringLiteral("Urgent"), QRectF(60, 80, 120, 20));
         },
         {QRect(0, 0, 120, 20), QRect(0, 40, 120, 20)}},
        {"radio buttons without places of their own",
         [](CanvasForm &f, qint64 c) {
             const qint64 group = textItem(f, c, ittyRadioGroup);
             for (const char *label : {"Normal", "Urgent"}) {
                 // An empty QRectF stores zero for position and size. The two buttons are then
                 // expected to share the group's height, 60 / 2 = 30 pixels each, in the order
                 // they were added.
                 const qint64 button = f.addRadioButton(group, QLatin1String(label), QRectF());
                 // addRadioButton has already stored a solid pattern, so this must come after it
                 // to replace the value.
                 f.set(button, D2FP_FILL_PAT, QString());
             }
         },
         {QRect(0, 0, 60, 30), QRect(0, 30, 60, 30)}},
        {"tree", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyTree); }, {whole}},
        {"bean area", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyBeanArea); }, {QRect(30, 0, 60, 60)}},
        {"user area", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyUserArea); }, {QRect(30, 0, 60, 60)}},
        {"image item", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyImage); }, {QRect(30, 0, 60, 60)}},
        {"chart", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyChartArea); }, {QRect(30, 0, 60, 60)}},
        {"OLE container", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyOLEContainer); }, {QRect(30, 0, 60, 60)}},
        {"ActiveX control", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyOCXControl); }, {QRect(30, 0, 60, 60)}},
        {"VBX control", [](CanvasForm &f, qint64 c) { textItem(f, c, ittyVBXControl); }, {QRect(30, 0, 60, 60)}},
        {"sound", [](CanvasForm &f, qint64 c) { textItem(f, c, ittySound); }, {QRect(30, 0, 60, 60)}},
    };
    for (const KindCase &k : cases) {
        // A new form for each case keeps objects and property values of one kind out of the next
        // picture.
        CanvasForm f;
        TOracleModuleObject *canvas = f.addCanvas(QStringLiteral("C"), QSizeF(240, 160));
        k.make(f, canvas->OracleObject());
        const QImage image = f.render(canvas)->Image();
        const QRect place = Place.toRect();
        // Outlines and text may reach a pixel past the rectangle's edges.
        const Ink all = inkOf(image, image.rect());
        // The allowed area covers columns 59 to 180 and rows 39 to 100. QRect::contains is false
        // for a null rectangle, so a case that draws nothing fails here as well.
        EXPECT_TRUE(place.adjusted(-1, -1, 1, 1).contains(all.box))
            << k.name << ": ink at " << all.box.x() << "," << all.box.y() << " " << all.box.width() << "x"
            << all.box.height();
        for (const QRect &part : k.inked) {
            // Moves the part from Place's coordinates to the image's: (0, 40) becomes (60, 80).
            const Ink ink = inkOf(image, part.translated(place.topLeft()));
            EXPECT_GE(ink.pixels, 4) << k.name << ": nothing drawn in " << part.x() << "," << part.y() << " "
                                     << part.width() << "x" << part.height();
        }
    }
}

TEST(CanvasKinds, TabPageAndStackedCanvasShowTheirGraphics)
{
    // A stacked canvas renders by itself like a content canvas; a tab page shows
    // its own graphics inside the tab strip, the other pages' graphics not.
    CanvasForm f;
    TOracleModuleObject *stacked = f.addCanvas(QStringLiteral("S"), QSizeF(100, 60));
    // addCanvas stores no canvas type, so the test sets it. The type constant is looked up by its
    // name in the metadata that the CanvasForm constructor loads.
    f.set(stacked->OracleObject(), D2FP_CNV_TYP, TryGetConstantValue(QStringLiteral("D2FC_CNTY_STACKED")));
    const qint64 box = f.addGraphic(stacked->OracleObject(), D2FC_GRTY_RECT, QRectF(10, 10, 30, 30));
    f.set(box, D2FP_BACK_COLOR, QStringLiteral("red"));
    f.set(box, D2FP_FILL_PAT, QStringLiteral("solid"));
    const QImage stackedImage = f.render(stacked)->Image();
    // The box spans 10 to 40 both ways, so (25, 25) is its middle, clear of any outline. The
    // palette holds red as 0x0000FF with the red byte lowest, while rgbAt gives 0xRRGGBB.
    EXPECT_EQ(rgbAt(stackedImage, 25, 25), 0xFF0000u);

    TOracleModuleObject *tabs = f.addCanvas(QStringLiteral("T"), QSizeF(200, 100), QStringLiteral("white"));
    f.set(tabs->OracleObject(), D2FP_CNV_TYP, D2FC_CNTY_TAB);
    TOracleModuleObject *lines = f.addTabPage(tabs, QStringLiteral("LINES"), QStringLiteral("Lines"));
    TOracleModuleObject *notes = f.addTabPage(tabs, QStringLiteral("NOTES"), QStringLiteral("Notes"));
    // Passing the tab canvas as the last argument files the graphic under the pair of canvas and
    // page. Without it the page would be taken for an ordinary canvas and the graphic would not be
    // listed for this tab.
    auto addBox = [&](TOracleModuleObject *page, const QString &colour) {
        const qint64 g = f.addGraphic(page->OracleObject(), D2FC_GRTY_RECT, QRectF(20, 20, 40, 40),
                                      tabs->OracleObject());
        f.set(g, D2FP_BACK_COLOR, colour);
        f.set(g, D2FP_FILL_PAT, QStringLiteral("solid"));
    };
    addBox(lines, QStringLiteral("green"));
    addBox(notes, QStringLiteral("blue"));
    const QImage notesImage = f.render(tabs, notes)->Image();
    // The content moved right and down by the strip: the box's middle is still in it.
    bool blue = false;
    bool green = false;
    // The whole picture is searched for the exact fill colours, so the test does not depend on how
    // far the strip shifts the content.
    for (int y = 0; y < notesImage.height(); ++y)
        for (int x = 0; x < notesImage.width(); ++x) {
            blue = blue || rgbAt(notesImage, x, y) == 0x0000FFu;
            green = green || rgbAt(notesImage, x, y) == 0x00FF00u;
        }
    EXPECT_TRUE(blue);
    EXPECT_FALSE(green);
    // The canvas itself is 100 high; anything more is the room the tab strip adds.
    EXPECT_GT(notesImage.height(), 100);
}

} // namespace canvastest
