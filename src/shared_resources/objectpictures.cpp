/*
 * Turns image indexes into small pictograms and writes them as GIF files. An index is first looked
 * up as a shape with a variant, the shape is painted on a transparent QImage, and the image is
 * then reduced to a colour table with one index per pixel, which the encoder compresses into GIF
 * bytes. Table entry 0 is kept for the background, so what the painter leaves untouched ends up
 * transparent in the file. Subclassed pictures take the same path, with the overlay sign painted
 * on before the colours are reduced. The encoder knows nothing of shapes and works on any palette
 * picture that passes its checks.
 */
#include "shared_resources/objectpictures.h"

#include "core/system/filewriting.h"
#include "core/system/quelvarexception.h"
#include "shared_resources/formsharedcomponents.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPolygon>

#include <map>
#include <utility>

namespace objectpictures {

// Sets the canvas size only. The coordinates in the drawing code are written out for 16 by 16
// pixels, numbered 0 to 15, and do not scale with this value.
constexpr int PictureSize = 16;
// The entry with this index in lookOf has to stay a shape that is mostly transparent, because its
// whole picture is laid over others.
constexpr int SubclassOverlayIndex = SubclassOverlayImageIndex;

// The shapes the pictures are made of: each object type shows what it is.
enum Shape {
    // The order carries no meaning, as shapes are only matched by name. A new shape needs a case
    // in drawShape and an entry in lookOf; the switch there has no default, so a shape without a
    // case would give a fully transparent picture.
    shDocument, shFormFile, shMenuFile, shLibraryFile, shObjectLibrary, shReportFile, shScriptFile, shTextFile,
    shUnknownFile, shTrigger, shEvent, shAlert, shBook, shBlock, shTextItem, shButton, shCheckBox, shRadio,
    shImage, shListItem, shDisplayItem, shChart, shBoxDots, shSound, shTree, shBean, shRelation, shCanvas,
    shTabPage, shLov, shObjectGroup, shParameter, shMenu, shMenuItem, shProgramUnit, shPropertyClass,
    shRecordGroup, shReport, shVisualAttribute, shWindow, shEditor, shDatabase, shColumn, shQuery, shGroup,
    shLink, shField, shText, shFrame, shLayout, shAnchor, shSwatch, shValueDefault, shValueChanged,
    shValueInherited, shValueChangedInherited, shSubclassSign, shEnvelope, shFolder, shCheck, shErrorSign,
    shWarningSign, shProcessing, shCube,
};

// Pairs a drawing routine with a parameter for it, so that related indexes can share one routine.
struct Look
{
    Shape shape;
    // Its meaning depends on the shape: often a flag that swaps a colour or adds a mark, for
    // canvases, columns and layouts a choice between several drawings, and for the cube the image
    // index itself, which sets the hue. Shapes that take no variant ignore it.
    int variant; // a detail that tells apart kinds of one shape
};

// The look of each image index.
Look lookOf(int imageindex)
{
    // Built once, on the first call, and constant afterwards. The keys are the image indexes that
    // callers pass in, so renumbering an entry changes which picture an index gets. Indexes 62, 78
    // and 98 have no entry and fall through to the cube.
    static const std::map<int, Look> looks = {
        {0, {shFormFile, 1}}, {1, {shTrigger, 0}}, {2, {shAlert, 0}}, {3, {shBook, 0}}, {4, {shBlock, 0}},
        {5, {shTextItem, 0}}, {6, {shRelation, 0}}, {7, {shCanvas, 0}}, {8, {shLov, 0}}, {9, {shObjectGroup, 0}},
        {10, {shParameter, 0}}, {11, {shMenu, 0}}, {12, {shMenuItem, 0}}, {13, {shProgramUnit, 0}},
        {14, {shPropertyClass, 0}}, {15, {shRecordGroup, 0}}, {16, {shReport, 0}}, {17, {shVisualAttribute, 0}},
        {18, {shWindow, 0}}, {19, {shEditor, 0}}, {20, {shMenuFile, 1}}, {21, {shLibraryFile, 1}},
        {22, {shObjectLibrary, 1}}, {23, {shTabPage, 1}}, {24, {shRadio, 1}}, {25, {shAlert, 1}},
        {26, {shReportFile, 1}}, {27, {shTrigger, 1}}, {28, {shProgramUnit, 1}}, {29, {shDatabase, 0}},
        {30, {shParameter, 1}}, {31, {shParameter, 2}}, {32, {shColumn, 0}}, {33, {shQuery, 0}}, {34, {shGroup, 0}},
        {35, {shColumn, 1}}, {36, {shColumn, 2}}, {37, {shColumn, 3}}, {38, {shLink, 0}}, {39, {shBook, 1}},
        {40, {shWindow, 1}}, {41, {shField, 0}}, {42, {shText, 1}}, {43, {shFrame, 0}}, {44, {shLayout, 0}},
        {45, {shLayout, 1}}, {46, {shLayout, 2}}, {47, {shLayout, 3}}, {48, {shLayout, 4}}, {49, {shLayout, 5}},
        {50, {shAnchor, 0}}, {51, {shSwatch, 0}}, {52, {shText, 0}}, {53, {shValueDefault, 0}},
        {54, {shValueChanged, 0}}, {55, {shSubclassSign, 0}}, {56, {shButton, 1}}, {57, {shChart, 1}},
        {58, {shColumn, 4}}, {59, {shEnvelope, 0}}, {60, {shValueInherited, 0}}, {61, {shValueChangedInherited, 0}},
        // The item kinds.
        {63, {shButton, 0}}, {64, {shBoxDots, 0}}, {65, {shCheckBox, 0}}, {66, {shDisplayItem, 0}},
        {67, {shImage, 0}}, {68, {shListItem, 0}}, {69, {shBoxDots, 1}}, {70, {shRadio, 0}}, {71, {shSound, 0}},
        {72, {shTextItem, 1}}, {73, {shBoxDots, 2}}, {74, {shLink, 1}}, {75, {shTree, 0}}, {76, {shBean, 0}},
        {77, {shChart, 0}},
        // The canvas kinds: content, stacked, horizontal and vertical toolbar, tab.
        {79, {shCanvas, 1}}, {80, {shCanvas, 2}}, {81, {shCanvas, 3}}, {82, {shCanvas, 4}}, {83, {shTabPage, 0}},
        {84, {shEvent, 0}}, {85, {shFolder, 0}}, {86, {shTextFile, 0}}, {87, {shUnknownFile, 0}},
        {88, {shLibraryFile, 0}},
        // The states of a batch item or a compared file: error, success, warning, processing.
        {89, {shErrorSign, 0}}, {90, {shCheck, 0}}, {91, {shWarningSign, 0}}, {92, {shProcessing, 0}}, {93, {shFormFile, 0}}, {94, {shMenuFile, 0}},
        {95, {shObjectLibrary, 0}}, {96, {shScriptFile, 0}}, {97, {shReportFile, 0}},
    };
    // Uses find rather than operator[], which a const map does not offer and which would add an
    // entry for an unknown index. Index 62, for example, is not found and becomes a cube with
    // variant 62.
    const auto found = looks.find(imageindex);
    // Images no object type uses: a plain object, told apart by its variant.
    return found != looks.end() ? found->second : Look{shCube, imageindex};
}

// A colour of fixed saturation and brightness whose hue walks the circle by the
// golden angle, so that neighbouring indexes look clearly different.
QColor variantColour(int variant)
{
    // Variant 0 gives hue 200, variant 1 gives 337, and variant 2 gives 474 modulo 360, which is
    // 114. Variants are expected from 0 up, since a negative remainder is not a valid hue for
    // fromHsv.
    return QColor::fromHsv((variant * 137 + 200) % 360, 140, 200);
}

// Ink is the usual outline and Paper the usual light fill. Sharing them among the shapes also
// keeps the colour table of each picture short.
const QColor Ink(0x30, 0x30, 0x30);
const QColor Paper(0xFA, 0xFA, 0xFA);

// Draws a sheet with a folded top right corner and a coloured band near its foot. The callers add
// their own marks in the rows above the band. The grey pen and the Paper brush stay set
// afterwards, so a caller that wants dark lines has to set its own pen.
void page(QPainter &p, const QColor &band)
{
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.setBrush(Paper);
    p.drawPolygon(QPolygon({QPoint(2, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 15), QPoint(2, 15)}));
    p.drawLine(10, 0, 10, 3);
    p.drawLine(10, 3, 13, 3);
    // Fills columns 3 to 12 and rows 10 to 13, which lies just inside the outline at columns 2 and
    // 13 and row 15. The band is drawn after the sheet because the polygon's fill would cover it.
    p.fillRect(3, 10, 10, 4, band);
}

// Suggests text by a stack of horizontal lines, the last one ending halfway like the end of a
// paragraph. With left 4, right 11, top 2, count 4 and step 2 the lines lie on rows 2, 4, 6 and 8,
// and the last stops at column 7. With a count of 1 the only line is the short one. The pen keeps
// the given colour afterwards.
void lines(QPainter &p, int left, int top, int right, int count, int step, const QColor &colour)
{
    p.setPen(colour);
    for (int i = 0; i < count; ++i)
        p.drawLine(left, top + i * step, i == count - 1 ? (left + right) / 2 : right, top + i * step);
}

void fieldBox(QPainter &p, const QColor &fill)
{
    p.setPen(Ink);
    p.setBrush(fill);
    // With a one-pixel pen drawRect covers one pixel more than its width and height: this box
    // takes columns 1 to 14 and rows 4 to 11. fillRect covers exactly the size given, so the
    // inside here is 12 by 6 pixels starting at (2, 5). The shapes below rely on this difference
    // to keep fills within their outlines.
    p.drawRect(1, 4, 13, 7);
}

// Builds the drum from overlapping parts, so the order matters: body and bottom ellipse first,
// then a fill that removes the lines between them, and the lid last.
void cylinder(QPainter &p, const QColor &colour)
{
    p.setPen(Ink);
    p.setBrush(colour);
    p.drawRect(2, 3, 11, 10);
    p.drawEllipse(2, 10, 11, 5);
    p.setPen(Qt::NoPen);
    // Without a pen this covers columns 3 to 12 and rows 4 to 13. It wipes out the lower edge of
    // the body and the upper arc of the bottom ellipse, but leaves the side lines at columns 2 and
    // 13 and the curve of the base.
    p.drawRect(3, 4, 10, 10);
    p.setPen(Ink);
    p.drawEllipse(2, 1, 11, 5);
}

// Paints one shape onto a 16 by 16 canvas. Later calls cover earlier ones, so within a case the
// order is from back to front. Pen and brush are not restored at the end; that does no harm
// because pictureImage makes a new painter for each picture. Reusing one painter for several
// shapes would need each case to set all the state it depends on.
void drawShape(QPainter &p, const Look &look)
{
    // Used by the boxed objects and the cube; the other shapes choose their own colours.
    const QColor accent = variantColour(look.variant);
    switch (look.shape) {
    case shDocument:
    case shUnknownFile: page(p, QColor(0xB0, 0xB0, 0xB0)); break;
    // The variant only lengthens the title mark, from 4 to 6 pixels, so that indexes 93 and 0 can
    // be told apart.
    case shFormFile: page(p, QColor(0x3A, 0x78, 0xC8)); p.fillRect(4, 2, look.variant ? 6 : 4, 2, Ink); break;
    case shMenuFile: page(p, QColor(0x8A, 0x5A, 0xC8)); lines(p, 4, 2, 10, 3, 2, Ink); if (look.variant) p.fillRect(4, 1, 2, 2, Ink); break;
    case shLibraryFile: page(p, QColor(0x2E, 0x9A, 0x5A)); p.setPen(Ink); p.drawLine(4, 2, 4, 7); p.drawLine(9, 2, 9, 7); if (look.variant) p.drawLine(6, 4, 7, 4); break;
    case shObjectLibrary:
        p.setPen(Ink);
        for (int i = 0; i < 3; ++i) {
            // The three spines get hues 30, 70 and 110, or 40, 80 and 120 with variant 1.
            p.setBrush(QColor::fromHsv(30 + 40 * i + 10 * look.variant, 150, 200));
            // Each spine is 5 pixels wide with its outline, so the left edges at 1, 6 and 11 put
            // them side by side. The middle one starts a row lower and is a pixel shorter, which
            // keeps all three feet on row 14.
            p.drawRect(1 + 5 * i, 2 + (i == 1 ? 1 : 0), 4, 12 - (i == 1 ? 1 : 0));
        }
        break;
    // The bars differ in height but end together on row 8, leaving a free row above the band.
    // Variant 1 adds the third bar.
    case shReportFile: page(p, QColor(0xD0, 0x60, 0x30)); p.fillRect(4, 5, 2, 4, Ink); p.fillRect(7, 3, 2, 6, Ink); if (look.variant) p.fillRect(10, 6, 2, 3, Ink); break;
    case shScriptFile: page(p, QColor(0x90, 0x90, 0x30)); lines(p, 4, 3, 11, 3, 2, QColor(0x20, 0x60, 0x20)); break;
    case shTextFile: page(p, QColor(0xC8, 0xC8, 0xC8)); lines(p, 4, 2, 11, 4, 2, Ink); break;
    case shTrigger:
        p.setPen(QColor(0x80, 0x50, 0x00));
        p.setBrush(look.variant ? QColor(0xF0, 0x90, 0x20) : QColor(0xF8, 0xD0, 0x20));
        p.drawPolygon(QPolygon({QPoint(9, 0), QPoint(3, 9), QPoint(7, 9), QPoint(5, 15), QPoint(12, 5), QPoint(8, 5), QPoint(11, 0)}));
        break;
    case shEvent:
        p.setPen(QColor(0x80, 0x50, 0x00));
        p.setBrush(QColor(0xF8, 0xD0, 0x20));
        p.drawEllipse(1, 1, 13, 13);
        p.setBrush(QColor(0x80, 0x50, 0x00));
        p.drawPolygon(QPolygon({QPoint(8, 3), QPoint(5, 8), QPoint(8, 8), QPoint(7, 12), QPoint(10, 6), QPoint(8, 6)}));
        break;
    case shAlert:
        p.setPen(QColor(0x80, 0x50, 0x00));
        p.setBrush(look.variant ? QColor(0xF0, 0x70, 0x50) : QColor(0xF8, 0xD0, 0x40));
        p.drawPolygon(QPolygon({QPoint(7, 1), QPoint(14, 14), QPoint(0, 14)}));
        p.setPen(Ink);
        p.drawLine(7, 5, 7, 10);
        p.drawPoint(7, 12);
        break;
    case shBook:
        p.setPen(Ink);
        p.setBrush(look.variant ? QColor(0xC0, 0x50, 0x40) : QColor(0x40, 0x80, 0xC0));
        p.drawRect(3, 1, 10, 13);
        p.fillRect(5, 3, 6, 2, Paper);
        p.drawLine(3, 12, 13, 12);
        break;
    case shBlock:
        p.setPen(Ink);
        p.setBrush(QColor(0x50, 0x90, 0xD8));
        p.drawRect(1, 2, 13, 11);
        p.fillRect(2, 3, 12, 2, QColor(0x20, 0x50, 0x90));
        lines(p, 2, 7, 13, 3, 2, Paper);
        break;
    case shTextItem:
        fieldBox(p, Paper);
        p.setPen(look.variant ? QColor(0xC0, 0x30, 0x30) : Ink);
        p.drawLine(3, 6, 3, 9);
        p.drawLine(5, 8, 10, 8);
        break;
    case shButton:
        p.setPen(Ink);
        p.setBrush(look.variant ? QColor(0xE0, 0xA0, 0x60) : QColor(0xD8, 0xD8, 0xD8));
        p.drawRoundedRect(1, 4, 13, 8, 2, 2);
        p.setPen(Paper);
        p.drawLine(2, 5, 12, 5);
        p.setPen(Ink);
        p.drawLine(5, 8, 10, 8);
        break;
    case shCheckBox:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(2, 2, 11, 11);
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2));
        p.drawPolyline(QPolygon({QPoint(4, 7), QPoint(7, 10), QPoint(11, 4)}));
        break;
    case shRadio:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawEllipse(2, 2, 11, 11);
        p.setBrush(look.variant ? QColor(0x20, 0x60, 0xC0) : QColor(0x20, 0x90, 0x30));
        p.drawEllipse(5, 5, 5, 5);
        break;
    case shImage:
        p.setPen(Ink);
        p.setBrush(QColor(0xA0, 0xD0, 0xF0));
        p.drawRect(1, 2, 13, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0x90, 0x40));
        p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(6, 7), QPoint(9, 11), QPoint(11, 9), QPoint(14, 13)}));
        p.setBrush(QColor(0xF0, 0xC0, 0x20));
        p.drawEllipse(9, 4, 3, 3);
        break;
    case shListItem:
        fieldBox(p, Paper);
        // The grey area fills columns 10 to 13 and rows 5 to 10, right up to the inside of the
        // field's outline, and the arrow of the drop-down button goes on top of it.
        p.fillRect(10, 5, 4, 6, QColor(0xD0, 0xD0, 0xD0));
        p.setPen(Ink);
        p.setBrush(Ink);
        p.drawPolygon(QPolygon({QPoint(10, 7), QPoint(13, 7), QPoint(11, 9)}));
        p.drawLine(3, 7, 7, 7);
        break;
    case shDisplayItem:
        fieldBox(p, QColor(0xE8, 0xE8, 0xE8));
        // A count of 1 draws just the shortened last line, here from column 3 to column 7.
        lines(p, 3, 7, 11, 1, 2, QColor(0x80, 0x80, 0x80));
        break;
    case shChart:
        p.setPen(Ink);
        p.drawLine(1, 14, 14, 14);
        p.drawLine(1, 1, 1, 14);
        // For each bar top plus height is 14, so the bars end on row 13 and stand directly on the
        // axis at row 14. A change to a bar's height has to move its top by the same amount.
        p.fillRect(3, 8, 2, 6, look.variant ? QColor(0xD0, 0x60, 0x30) : QColor(0x30, 0x80, 0xD0));
        p.fillRect(6, 4, 2, 10, QColor(0x40, 0xA0, 0x40));
        p.fillRect(9, 6, 2, 8, QColor(0xE0, 0xB0, 0x20));
        p.fillRect(12, 10, 2, 4, QColor(0xA0, 0x40, 0xA0));
        break;
    case shBoxDots:
        // OLE container, user area and ActiveX control: a box holding a foreign object.
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(1, 2, 13, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        // The object inside tells the three kinds apart by form as well as by accent colour: a
        // disc for variant 0, a bar for 1 and a diamond for any other.
        if (look.variant == 0)
            p.drawEllipse(4, 4, 7, 7);
        else if (look.variant == 1)
            p.drawRect(4, 5, 7, 5);
        else
            p.drawPolygon(QPolygon({QPoint(7, 4), QPoint(11, 8), QPoint(7, 12), QPoint(3, 8)}));
        break;
    case shSound:
        p.setPen(Ink);
        p.setBrush(Ink);
        p.drawEllipse(2, 10, 4, 3);
        p.drawEllipse(9, 9, 4, 3);
        p.drawLine(5, 11, 5, 2);
        p.drawLine(12, 10, 12, 1);
        p.drawLine(5, 2, 12, 1);
        p.drawLine(5, 3, 12, 2);
        break;
    case shTree:
        p.setPen(Ink);
        p.drawLine(3, 3, 3, 12);
        p.drawLine(3, 7, 7, 7);
        p.drawLine(3, 12, 7, 12);
        p.setBrush(QColor(0xE0, 0xB0, 0x40));
        p.drawRect(1, 1, 4, 3);
        p.setBrush(QColor(0x50, 0x90, 0xD8));
        p.drawRect(8, 5, 5, 3);
        p.drawRect(8, 10, 5, 3);
        break;
    case shBean:
        p.setPen(QColor(0x40, 0x20, 0x10));
        p.setBrush(QColor(0x90, 0x50, 0x20));
        p.drawEllipse(2, 3, 11, 9);
        p.drawLine(5, 5, 10, 10);
        break;
    case shRelation:
        p.setPen(Ink);
        p.setBrush(QColor(0x50, 0x90, 0xD8));
        p.drawRect(0, 1, 6, 5);
        p.drawRect(8, 9, 6, 5);
        p.drawLine(3, 6, 3, 11);
        p.drawLine(3, 11, 8, 11);
        break;
    case shCanvas: {
        p.setPen(QColor(0x80, 0x60, 0x30));
        p.setBrush(Paper);
        p.drawRect(1, 1, 13, 13);
        // Gives hues 10, 77, 144, 211 and 278 for variants 0 to 4. Variants 0 and 1 share the
        // default drawing below and differ only by this hue.
        const QColor paint = QColor::fromHsv((look.variant * 67 + 10) % 360, 150, 210);
        switch (look.variant) {
        // The second area overlaps the first and is darker, so that one appears to lie on top of
        // the other.
        case 2: p.fillRect(3, 3, 7, 7, paint); p.fillRect(6, 6, 7, 7, paint.darker(130)); break;
        case 3: p.fillRect(2, 2, 12, 3, paint); break;
        case 4: p.fillRect(2, 2, 3, 12, paint); break;
        default: p.fillRect(3, 3, 10, 10, paint); p.fillRect(4, 9, 4, 3, Paper); break;
        }
        break;
    }
    case shTabPage:
        p.setPen(Ink);
        p.setBrush(look.variant ? QColor(0xE0, 0xB0, 0x60) : QColor(0xA0, 0xC8, 0xF0));
        p.drawRect(1, 5, 13, 9);
        p.drawRect(1, 2, 5, 3);
        p.setBrush(Paper);
        p.drawRect(7, 3, 5, 2);
        break;
    case shLov:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(1, 1, 11, 13);
        p.fillRect(2, 4, 10, 2, QColor(0x30, 0x70, 0xD0));
        lines(p, 3, 8, 10, 3, 2, Ink);
        p.setBrush(QColor(0xF0, 0xD0, 0x40));
        // The outline takes the Ink pen that the call to lines left set.
        p.drawEllipse(9, 9, 5, 5);
        break;
    case shObjectGroup:
        p.setPen(Ink);
        p.setBrush(QColor(0x50, 0x90, 0xD8));
        p.drawRect(1, 1, 6, 6);
        p.setBrush(QColor(0xF0, 0xB0, 0x30));
        p.drawEllipse(8, 1, 6, 6);
        p.setBrush(QColor(0x60, 0xB0, 0x60));
        p.drawPolygon(QPolygon({QPoint(7, 8), QPoint(11, 14), QPoint(3, 14)}));
        break;
    case shParameter:
        p.setPen(Ink);
        // Gives hues 40, 140 and 240 for variants 0 to 2. The sum is not wrapped, so a variant of
        // 4 or more would go past the valid hue range.
        p.setBrush(QColor::fromHsv(40 + 100 * look.variant, 120, 230));
        p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(10, 4), QPoint(14, 8), QPoint(10, 12), QPoint(1, 12)}));
        p.drawEllipse(9, 7, 2, 2);
        break;
    case shMenu:
        p.setPen(Ink);
        p.setBrush(QColor(0xD8, 0xD8, 0xE8));
        p.drawRect(0, 1, 15, 3);
        p.setBrush(Paper);
        p.drawRect(2, 4, 9, 10);
        lines(p, 4, 6, 9, 3, 3, Ink);
        break;
    case shMenuItem:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(1, 1, 13, 13);
        p.fillRect(2, 6, 12, 4, QColor(0x30, 0x70, 0xD0));
        p.setPen(Paper);
        p.drawLine(4, 8, 11, 8);
        break;
    case shProgramUnit:
        p.setPen(Ink);
        p.setBrush(look.variant ? QColor(0xFF, 0xF0, 0xE0) : QColor(0xF0, 0xFF, 0xF0));
        p.drawRect(1, 1, 13, 13);
        p.setPen(look.variant ? QColor(0xC0, 0x50, 0x20) : QColor(0x20, 0x80, 0x30));
        p.drawLine(3, 4, 9, 4);
        p.drawLine(5, 7, 12, 7);
        p.drawLine(5, 10, 10, 10);
        p.drawLine(3, 12, 6, 12);
        break;
    case shPropertyClass:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(1, 1, 13, 13);
        for (int i = 0; i < 3; ++i) {
            p.fillRect(3, 3 + 4 * i, 3, 2, QColor(0xA0, 0x60, 0xC0));
            p.drawLine(7, 4 + 4 * i, 12, 4 + 4 * i);
        }
        break;
    case shRecordGroup:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(1, 2, 13, 11);
        p.fillRect(2, 3, 12, 2, QColor(0x40, 0xA0, 0x60));
        p.drawLine(1, 8, 14, 8);
        p.drawLine(6, 2, 6, 13);
        p.drawLine(10, 2, 10, 13);
        break;
    case shReport:
        page(p, QColor(0xD0, 0x60, 0x30));
        lines(p, 4, 3, 11, 3, 2, Ink);
        break;
    case shVisualAttribute:
        p.setPen(Ink);
        p.setBrush(QColor(0xF0, 0xE0, 0xC0));
        p.drawEllipse(1, 2, 13, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x30, 0x30));
        p.drawEllipse(3, 5, 3, 3);
        p.setBrush(QColor(0x30, 0x70, 0xD0));
        p.drawEllipse(7, 4, 3, 3);
        p.setBrush(QColor(0x30, 0xA0, 0x40));
        p.drawEllipse(9, 8, 3, 3);
        break;
    case shWindow:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(0, 1, 15, 13);
        p.fillRect(1, 2, 14, 3, look.variant ? QColor(0xD0, 0x60, 0x30) : QColor(0x30, 0x70, 0xD0));
        if (look.variant) {
            p.drawRect(3, 7, 9, 2);
            p.drawRect(3, 11, 9, 1);
        }
        break;
    case shEditor:
        p.setPen(Ink);
        p.setBrush(QColor(0xFF, 0xF8, 0xC0));
        p.drawRect(1, 1, 11, 13);
        lines(p, 3, 4, 10, 3, 3, QColor(0x80, 0x80, 0x80));
        p.setPen(QPen(QColor(0xD0, 0x60, 0x30), 2));
        p.drawLine(14, 3, 8, 11);
        break;
    case shDatabase: cylinder(p, QColor(0xA0, 0xC0, 0xE0)); break;
    case shQuery:
        cylinder(p, QColor(0xA0, 0xE0, 0xB0));
        p.setPen(Ink);
        p.drawLine(5, 9, 10, 9);
        p.drawLine(5, 11, 9, 11);
        break;
    case shColumn: {
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(4, 0, 7, 15);
        // The heading strip takes its hue from the variant shifted by 3: variant 0 gives 3 * 137 +
        // 200 = 611, which wraps to 251.
        p.fillRect(5, 1, 6, 3, variantColour(look.variant + 3));
        p.setPen(look.variant == 1 ? QPen(Ink, 1, Qt::DotLine) : QPen(Ink));
        // The mark below the heading depends on the variant: a slash for 2, a summation sign for
        // 3, two bars of different height for 4, and text lines otherwise.
        switch (look.variant) {
        case 2: p.drawLine(6, 12, 9, 6); break;
        case 3: p.drawPolyline(QPolygon({QPoint(9, 6), QPoint(6, 6), QPoint(8, 9), QPoint(6, 12), QPoint(9, 12)})); break;
        case 4: p.fillRect(6, 9, 1, 4, Ink); p.fillRect(8, 7, 1, 6, Ink); break;
        default: lines(p, 6, 6, 9, 3, 3, Ink); break;
        }
        break;
    }
    case shGroup:
        p.setPen(Ink);
        p.setBrush(QColor(0xE0, 0xD0, 0xF0));
        p.drawRect(0, 0, 15, 15);
        p.setBrush(Paper);
        p.drawRect(3, 4, 10, 9);
        p.fillRect(1, 1, 8, 2, QColor(0x80, 0x50, 0xB0));
        break;
    case shLink:
        p.setPen(QPen(look.variant ? QColor(0x20, 0x50, 0xC0) : QColor(0x40, 0x40, 0x40), 2));
        // The rings are left unfilled because they overlap between columns 6 and 9; a filled
        // second ring would hide the end of the first.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(1, 5, 8, 5, 2, 2);
        p.drawRoundedRect(6, 5, 8, 5, 2, 2);
        break;
    case shField:
        fieldBox(p, Paper);
        p.setPen(QColor(0xD0, 0x60, 0x30));
        p.drawLine(3, 7, 11, 7);
        break;
    case shText:
        lines(p, 1, 3, 14, 4, 3, look.variant ? QColor(0x20, 0x50, 0xC0) : Ink);
        break;
    case shFrame:
        p.setPen(QPen(QColor(0x80, 0x50, 0x30), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(2, 2, 11, 11);
        break;
    case shLayout: {
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(2, 0, 11, 15);
        const QColor mark(0x30, 0x70, 0xD0);
        // The mark shows which part of the page is meant: a band at the top, in the middle or at
        // the foot for variants 1 to 3, an inner block for 4 and an inner frame for 5. The bands
        // start at column 3 and are 10 wide, which fills the page between its side lines.
        switch (look.variant) {
        case 1: p.fillRect(3, 1, 10, 3, mark); break;
        case 2: p.fillRect(3, 5, 10, 6, mark); break;
        case 3: p.fillRect(3, 12, 10, 3, mark); break;
        case 4: p.fillRect(4, 3, 8, 10, mark); break;
        case 5:
            p.setPen(mark);
            p.setBrush(Qt::NoBrush);
            p.drawRect(3, 1, 9, 13);
            break;
        default: lines(p, 4, 3, 11, 5, 2, Ink); break;
        }
        break;
    }
    case shAnchor:
        p.setPen(QPen(QColor(0x30, 0x50, 0x80), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(6, 0, 3, 3);
        p.drawLine(7, 3, 7, 14);
        p.drawLine(4, 6, 10, 6);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 degrees and sweeping another 180 draws the lower half of the ellipse,
        // the arms of the anchor.
        p.drawArc(2, 6, 11, 8, 180 * 16, 180 * 16);
        break;
    case shSwatch:
        p.setPen(Ink);
        p.setBrush(QColor(0xD0, 0x30, 0x30));
        p.drawRect(1, 1, 6, 6);
        p.setBrush(QColor(0x30, 0xA0, 0x40));
        p.drawRect(8, 1, 6, 6);
        p.setBrush(QColor(0x30, 0x70, 0xD0));
        p.drawRect(1, 8, 6, 6);
        p.setBrush(QColor(0xF0, 0xC0, 0x20));
        p.drawRect(8, 8, 6, 6);
        break;
    case shValueDefault:
        // The value is the default: a small grey dot.
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.setBrush(QColor(0xC8, 0xC8, 0xC8));
        p.drawEllipse(4, 4, 7, 7);
        break;
    case shValueChanged:
        // The value was set: a pencil.
        p.setPen(QColor(0x60, 0x30, 0x00));
        p.setBrush(QColor(0xF0, 0xA0, 0x20));
        p.drawPolygon(QPolygon({QPoint(11, 1), QPoint(14, 4), QPoint(5, 13), QPoint(1, 14), QPoint(2, 10)}));
        break;
    case shValueInherited:
        // The value comes from above: an arrow down.
        p.setPen(QColor(0x20, 0x50, 0x90));
        p.setBrush(QColor(0x50, 0x90, 0xD8));
        p.drawPolygon(QPolygon({QPoint(5, 1), QPoint(10, 1), QPoint(10, 7), QPoint(13, 7), QPoint(7, 14), QPoint(2, 7), QPoint(5, 7)}));
        break;
    case shValueChangedInherited:
        // Inherited and changed: the arrow with the pencil's colour.
        p.setPen(QColor(0x60, 0x30, 0x00));
        p.setBrush(QColor(0xF0, 0xA0, 0x20));
        // Uses the same points as the arrow for an inherited value, so the two signs differ only
        // in colour and in the line added below. A change to one outline belongs in the other too.
        p.drawPolygon(QPolygon({QPoint(5, 1), QPoint(10, 1), QPoint(10, 7), QPoint(13, 7), QPoint(7, 14), QPoint(2, 7), QPoint(5, 7)}));
        p.setPen(Ink);
        p.drawLine(6, 4, 9, 4);
        break;
    case shSubclassSign:
        // A small framed square in the lower left corner, on nothing.
        p.setPen(QColor(0x70, 0x40, 0x00));
        p.setBrush(QColor(0xFF, 0xB0, 0x00));
        // Covers columns 0 to 5 and rows 10 to 15 with its outline. The rest of the picture has to
        // stay transparent, because SubclassedObjectTypePicture lays all of it over the object's
        // own picture.
        p.drawRect(0, 10, 5, 5);
        break;
    case shEnvelope:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(1, 3, 13, 9);
        p.drawPolyline(QPolygon({QPoint(1, 3), QPoint(7, 8), QPoint(14, 3)}));
        break;
    case shFolder:
        p.setPen(QColor(0x90, 0x70, 0x10));
        p.setBrush(QColor(0xF0, 0xD0, 0x60));
        p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(14, 5), QPoint(14, 13), QPoint(1, 13)}));
        break;
    case shCheck:
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 3));
        p.drawPolyline(QPolygon({QPoint(2, 8), QPoint(6, 12), QPoint(13, 3)}));
        break;
    case shErrorSign:
        // A red disc with a white cross.
        p.setPen(QColor(0x90, 0x10, 0x10));
        p.setBrush(QColor(0xD8, 0x28, 0x28));
        // With its outline the disc reaches from 0 to 15 in both directions, the largest size that
        // fits the canvas.
        p.drawEllipse(0, 0, 15, 15);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(5, 5, 10, 10);
        p.drawLine(10, 5, 5, 10);
        break;
    case shWarningSign:
        // A yellow triangle with an exclamation mark.
        p.setPen(QColor(0x80, 0x60, 0x00));
        p.setBrush(QColor(0xF8, 0xC8, 0x20));
        p.drawPolygon(QPolygon({QPoint(7, 0), QPoint(15, 14), QPoint(0, 14)}));
        p.fillRect(7, 4, 2, 6, Ink);
        p.fillRect(7, 11, 2, 2, Ink);
        break;
    case shProcessing:
        // A blue clock face: the work is under way.
        p.setPen(QColor(0x20, 0x40, 0x90));
        p.setBrush(QColor(0xD8, 0xE8, 0xFF));
        p.drawEllipse(0, 0, 15, 15);
        p.setPen(QPen(QColor(0x20, 0x50, 0xC0), 2));
        p.drawLine(7, 3, 7, 8);
        p.drawLine(7, 8, 11, 8);
        break;
    case shCube:
        p.setPen(Ink);
        // The three visible faces share one hue: the top has the full brightness of 200, the left
        // face is darkened by a factor of 1.3 to about 153, and the right one by 1.6 to 125.
        p.setBrush(accent);
        p.drawPolygon(QPolygon({QPoint(7, 1), QPoint(14, 4), QPoint(7, 7), QPoint(0, 4)}));
        p.setBrush(accent.darker(130));
        p.drawPolygon(QPolygon({QPoint(0, 4), QPoint(7, 7), QPoint(7, 14), QPoint(0, 11)}));
        p.setBrush(accent.darker(160));
        p.drawPolygon(QPolygon({QPoint(7, 7), QPoint(14, 4), QPoint(14, 11), QPoint(7, 14)}));
        break;
    }
}

// Returns a complete ARGB image for one index. It is drawn afresh on each call, with no cache, so
// the caller may paint on the result freely.
QImage pictureImage(int imageindex)
{
    QImage image(PictureSize, PictureSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Clearing them gives alpha 0 wherever the shape does not
    // draw, which toPalettePicture later turns into the background entry.
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawShape(p, lookOf(imageindex));
    // Ended explicitly because the painter is still in scope at the return, and the image should
    // not be handed on while a painter is active on it.
    p.end();
    return image;
}

// The picture with its colours in a table; entry 0 is the transparent background.
TPalettePicture toPalettePicture(const QImage &image)
{
    TPalettePicture picture;
    picture.Width = image.width();
    picture.Height = image.height();
    // The background colour is placed in the table but not in the map below. An opaque pixel that
    // happens to have this very colour therefore gets an entry of its own and stays visible.
    picture.Palette = {0x800080};
    picture.TransparentIndex = 0;
    // Starts with all pixels as background, so the loop can simply skip a pixel that is to stay
    // transparent.
    picture.Pixels.assign(size_t(picture.Width * picture.Height), 0);
    std::map<quint32, quint8> entries;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A GIF pixel is either shown or not, so alpha is cut at the middle: 127 becomes
            // background, 128 counts as fully opaque.
            if (qAlpha(pixel) < 128)
                continue;
            const quint32 colour = pixel & 0xFFFFFF;
            auto found = entries.find(colour);
            if (found == entries.end()) {
                // Entry numbers have to fit a byte. Once 256 entries exist, pixels of further new
                // colours stay background, while colours already in the table are still found.
                if (picture.Palette.size() >= 256)
                    continue;
                // The size before the push is the number the colour is about to get, so this has
                // to come before push_back. The first colour gets 1, since entry 0 is taken.
                found = entries.emplace(colour, quint8(picture.Palette.size())).first;
                picture.Palette.push_back(colour);
            }
            picture.Pixels[size_t(y * picture.Width + x)] = found->second;
        }
    return picture;
}

// Packs variable-width codes into bytes, least significant bit first, as GIF's LZW stream wants.
class CodeWriter
{
public:
    // The code must fit in width bits, because higher bits would run into the next code. At most 7
    // bits are left over from earlier calls, so with codes of up to 12 bits the buffer never holds
    // more than 19. Writing 4, 0, 6 and 5 at 3 bits each gives the bytes 0x84 and, after finish,
    // 0x0B.
    void write(int code, int width)
    {
        m_buffer |= quint32(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.append(char(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray finish()
    {
        // The last, partly filled byte goes out with zeros in its unused upper bits.
        if (m_bits > 0)
            m_bytes.append(char(m_buffer & 0xFF));
        m_buffer = 0;
        m_bits = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_buffer = 0;
    int m_bits = 0;
};

// Replaces runs of pixels already seen by a single code. The loop extends the current run while
// the table knows it; otherwise it writes the run's code, stores the run plus the next pixel as a
// new entry, and starts again from that pixel. Pixels 0, 0, 0 with minCodeSize 2 give the codes 4
// (clear), 0, 6 and 5 (end), where 6 stands for the pair 0, 0. Pixel values have to be below the
// clear code.
QByteArray lzwCompress(const std::vector<quint8> &pixels, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    CodeWriter writer;
    // A run is keyed by the code of its beginning and its last pixel, so runs of any length need
    // only a small key.
    std::map<std::pair<int, quint8>, int> table;
    int codeSize = minCodeSize + 1;
    // Starts at the end code, so the first table entry gets the number right after it: 6 when
    // minCodeSize is 2.
    int lastCode = endCode;
    const auto reset = [&] {
        // The clear code has to be written before the width is set back, since the reader is still
        // reading at the old width when it meets it.
        writer.write(clearCode, codeSize);
        table.clear();
        codeSize = minCodeSize + 1;
        lastCode = endCode;
    };
    reset();
    // Keeps front() below from being called on an empty vector. EncodeGif does not get here with
    // no pixels, as it rejects pictures without width or height.
    if (pixels.empty()) {
        writer.write(endCode, codeSize);
        return writer.finish();
    }
    int prefix = pixels.front();
    for (size_t i = 1; i < pixels.size(); ++i) {
        const quint8 next = pixels[i];
        const auto found = table.find({prefix, next});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        writer.write(prefix, codeSize);
        // The reader builds the same table one entry behind the writer, which is why the width
        // grows only when the new number no longer fits. With minCodeSize 2, entries 6 and 7 leave
        // the codes at 3 bits, and adding 8 raises them to 4.
        table[{prefix, next}] = ++lastCode;
        // The reader widens its codes once its table reaches the current width.
        if (lastCode >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        // GIF codes have at most 12 bits, so 4095 is the last number that can be given out. The
        // table then starts over; no pixel is lost, because the finished run has been written and
        // the next one begins with the pixel in hand.
        if (lastCode == 4095)
            reset();
        prefix = next;
    }
    // The run still open when the pixels end has not been written by the loop.
    writer.write(prefix, codeSize);
    writer.write(endCode, codeSize);
    return writer.finish();
}

// GIF stores its 16-bit numbers low byte first: 300 becomes 0x2C, 0x01. Higher bits are dropped,
// which is why EncodeGif limits width and height to 0xFFFF.
void appendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Encoding is complete before the write starts, so an invalid picture raises its exception without
// the file being touched.
void savePicture(const QString &fn, const TPalettePicture &picture)
{
    WriteWholeFile(fn, EncodeGif(picture));
}

} // namespace objectpictures

// Checks the whole picture first and then appends the parts in the order the format fixes: header,
// screen size, colour table, optional transparency, image position, compressed pixels, end mark.
// Raises QuelvarException when sizes, table and pixels do not fit together.
QByteArray EncodeGif(const TPalettePicture &picture)
{
    // The tests for positive sizes come first, so the later conversions to size_t cannot turn a
    // negative number into a huge one.
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > 0xFFFF || picture.Height > 0xFFFF
        || picture.Pixels.size() != size_t(picture.Width) * size_t(picture.Height) || picture.Palette.empty()
        || picture.Palette.size() > 256)
        throw QuelvarException(QStringLiteral("Invalid picture for a GIF file"));
    // The colour table holds a power of two entries, at least 4 (LZW needs a code size of 2 or more).
    int tableBits = 2;
    // Five colours need 3 bits, since 4 entries are too few and 8 are enough; 256 colours need 8,
    // the largest value possible after the check above.
    while ((size_t(1) << tableBits) < picture.Palette.size())
        ++tableBits;
    // Compares with the real number of colours, not with the padded table: with five colours a
    // pixel of 6 is refused although the file's table has eight entries. This also keeps pixel
    // values below the clear code of the compressor.
    for (const quint8 pixel : picture.Pixels)
        if (pixel >= picture.Palette.size())
            throw QuelvarException(QStringLiteral("Invalid picture for a GIF file"));

    QByteArray out("GIF89a");
    objectpictures::appendWord(out, picture.Width);
    objectpictures::appendWord(out, picture.Height);
    // The size field holds the number of bits less one. For tableBits of 3 the byte is 0x80, 0x20
    // and 0x02 combined, which is 0xA2.
    out.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));  // global table, its size
    out.append(char(0));  // background entry
    out.append(char(0));  // no aspect ratio
    // The reader takes exactly as many entries as the size field announces, so unused ones are
    // filled with black. Five colours are followed by three such entries.
    for (int i = 0; i < (1 << tableBits); ++i) {
        const quint32 colour = size_t(i) < picture.Palette.size() ? picture.Palette[size_t(i)] : 0;
        out.append(char((colour >> 16) & 0xFF));
        out.append(char((colour >> 8) & 0xFF));
        out.append(char(colour & 0xFF));
    }
    // A negative index leaves the block out, and the picture is then fully opaque. The block
    // applies to the image that follows it, so it has to come before the image descriptor.
    if (picture.TransparentIndex >= 0) {
        out.append("\x21\xF9\x04\x01", 4);  // graphic control: transparent entry given
        // A delay of zero, as there is just one frame.
        objectpictures::appendWord(out, 0);
        out.append(char(picture.TransparentIndex));
        out.append(char(0));
    }
    // Begins the image descriptor; offset 0, 0 and the full size make the frame cover the whole
    // screen area.
    out.append(char(0x2C));
    objectpictures::appendWord(out, 0);
    objectpictures::appendWord(out, 0);
    objectpictures::appendWord(out, picture.Width);
    objectpictures::appendWord(out, picture.Height);
    out.append(char(0));  // no local table, not interlaced
    // The reader derives the clear code, the end code and the first code width from this byte, so
    // it has to be the same value that is passed to lzwCompress.
    out.append(char(tableBits));
    const QByteArray data = objectpictures::lzwCompress(picture.Pixels, tableBits);
    // Compressed data is stored in blocks led by a length byte, which limits a block to 255 bytes.
    // 300 bytes become one block of 255 and one of 45.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    // A block of length zero ends the pixel data; the byte after it ends the file.
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

// An index without an entry of its own does not fail but yields a cube coloured by that index.
TPalettePicture ObjectTypePicture(int imageindex)
{
    return objectpictures::toPalettePicture(objectpictures::pictureImage(imageindex));
}

TPalettePicture SubclassedObjectTypePicture(int imageindex)
{
    QImage image = objectpictures::pictureImage(imageindex);
    QPainter p(&image);
    // The painter's default mode blends by alpha, so only the sign's opaque pixels replace what is
    // below them. Painting happens before the reduction to a table, so the sign's colours get
    // entries like any others.
    p.drawImage(0, 0, objectpictures::pictureImage(objectpictures::SubclassOverlayIndex));
    p.end();
    return objectpictures::toPalettePicture(image);
}

void WriteObjectTypePictures(const QString &folder)
{
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw QuelvarException(QStringLiteral("Cannot create folder %1").arg(folder));
    const TFormSharedComponents &components = FormSharedComponents();
    // This one number serves both as the count of plain pictures and as the distance from a
    // picture to its subclassed copy. With a count of 99, picture 5 would have its copy at 104.
    const int count = components.ImageListFormsReportsSubclassIndex();
    const QDir dir(folder);
    for (int i = 0; i < count; ++i) {
        objectpictures::savePicture(dir.filePath(components.GetImageFilename(i)), ObjectTypePicture(i));
        objectpictures::savePicture(dir.filePath(components.GetImageFilename(i + count)),
                                    SubclassedObjectTypePicture(i));
    }
}
