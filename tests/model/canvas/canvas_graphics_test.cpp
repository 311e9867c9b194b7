// Canvas rendering: coordinate units, colours, fonts and the boilerplate graphics.

#include "canvasform.h"
#include "model/canvas/canvasfonts.h"
#include "model/canvas/canvaspaint.h"
#include "model/canvas/canvasunits.h"

#include <QFontInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPoint>
#include <QTransform>

#include <vector>

#include <gtest/gtest.h>

namespace canvastest {


TEST(CanvasUnits, RoundsHalvesToEven)
{
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4, 2}, {2.6, 3}};
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(CanvasUnits, EveryUnitRendersAtItsSize)
{
    struct Case
    {
        TOracleModuleCoordType unit;
        QSizeF stored;
        QSize pixels;
    };
    const Case cases[] = {
        {omcPixel, {200, 100}, {200, 100}},
        {omcPoint, {150, 75}, {200, 100}},
        {omcInch, {2.5, 1}, {240, 96}},
        {omcCentimeter, {5.08, 2.54}, {192, 96}},
        {omcDeciPoint, {1500, 750}, {200, 100}},
        {omcCharacter, {20, 5}, {180, 90}},
    };
    for (const Case &c : cases) {
        CanvasForm f(c.unit);
        TOracleModuleObject *canvas = f.addCanvas(QStringLiteral("C"), c.stored);
        // A red box a tenth of the canvas in from its top left corner.
        const qint64 box = f.addGraphic(canvas->OracleObject(), D2FC_GRTY_RECT,
                                        QRectF(c.stored.width() / 10, c.stored.height() / 10, c.stored.width() / 2,
                                               c.stored.height() / 2));
        f.set(box, D2FP_BACK_COLOR, QStringLiteral("red"));
        f.set(box, D2FP_FILL_PAT, QStringLiteral("solid"));
        f.set(box, D2FP_EDGE_FORE_COLOR, QStringLiteral("red"));
        const auto rendered = f.render(canvas);
        EXPECT_EQ(rendered->CoordType(), c.unit);
        EXPECT_EQ(rendered->Image().size(), c.pixels) << int(c.unit);
        const QPoint inside(c.pixels.width() / 10 + 3, c.pixels.height() / 10 + 3);
        const QPoint outside(c.pixels.width() / 10 - 3, c.pixels.height() / 10 - 3);
        EXPECT_EQ(rgbAt(rendered->Image(), inside.x(), inside.y()), 0xFF0000u) << int(c.unit);
        EXPECT_EQ(rgbAt(rendered->Image(), outside.x(), outside.y()), ButtonFace) << int(c.unit);
    }
}

TEST(CanvasUnits, ExtractedCoordinatesWinOverTheModule)
{
    CanvasForm f(omcInch);
    f.extractCoordinates();
    f.setUnit(omcCentimeter);  // the module's object is gone or changed: the tree counts
    const auto rendered = f.render(f.addCanvas(QStringLiteral("C"), QSizeF(1, 1)));
    EXPECT_EQ(rendered->CoordType(), omcInch);
    EXPECT_EQ(rendered->Image().size(), QSize(96, 96));
}

TEST(CanvasUnits, FormWithoutCoordinateObjectWorksInPoints)
{
    CanvasForm f(omcPixel, false);
    const auto rendered = f.render(f.addCanvas(QStringLiteral("C"), QSizeF(75, 3)));
    EXPECT_EQ(rendered->CoordType(), omcPoint);
    EXPECT_EQ(rendered->Image().size(), QSize(100, 4));
}

TEST(CanvasColors, SystemColoursComeFromTheFixedTable)
{
    const std::pair<quint32, QRgb> cases[] = {{clBtnFace, ButtonFace}, {clWindow, 0xFFFFFF}, {clWindowText, 0},
                                              {clBtnShadow, 0xA0A0A0}, {0x0000FF, 0xFF0000}, {0x804020, 0x204080}};
    for (const auto &[value, rgb] : cases)
        EXPECT_EQ(CanvasColorToQColor(value).rgb() & 0xFFFFFF, rgb) << std::hex << value;
}

TEST(CanvasColors, BackgroundsAndTheirDefaults)
{
    CanvasForm f;
    EXPECT_EQ(rgbAt(f.render(f.addCanvas(QStringLiteral("PLAIN"), QSizeF(10, 10)))->Image(), 5, 5), ButtonFace);
    EXPECT_EQ(rgbAt(f.render(f.addCanvas(QStringLiteral("BLUE"), QSizeF(10, 10), QStringLiteral("blue")))->Image(), 5, 5),
              0x0000FFu);
    // An unknown palette name takes the property's default.
    EXPECT_EQ(rgbAt(f.render(f.addCanvas(QStringLiteral("ODD"), QSizeF(10, 10), QStringLiteral("nosuch")))->Image(), 5, 5),
              ButtonFace);
}

TEST(CanvasFonts, NamesSizesAndStyles)
{
    struct Case
    {
        const char *name;
        int size, style, weight;
        const char *family;
        int pixels;
        bool bold, italic;
    };
    const Case cases[] = {
        {"dialog", 0, 0, 0, "DejaVu Sans", 9, false, false},       // 7 points
        {"", 1000, 0, 5, "DejaVu Sans", 13, true, false},          // 10 points, bold above 4
        {"Courier New", 1200, 0, 4, "DejaVu Sans Mono", 16, false, false},
        {"Times New Roman", 850, 0, 0, "DejaVu Serif", 11, false, false},  // 8.5 rounds to 8 points
        {"No Such Font", 900, 0, 0, "DejaVu Sans", 12, false, false},
        {"Arial", 1000, -2, 0, "DejaVu Sans", 13, false, true},
    };
    for (const Case &c : cases) {
        const int style = c.style == -2 ? D2FC_FOST_ITALIC : c.style;
        const QFont font = CanvasFont(QLatin1String(c.name), c.size, style, c.weight);
        EXPECT_EQ(font.family(), QLatin1String(c.family)) << c.name;
        EXPECT_EQ(QFontInfo(font).family(), QLatin1String(c.family)) << c.name << ": the font files are loaded";
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.name;
        EXPECT_EQ(font.bold(), c.bold) << c.name;
        EXPECT_EQ(font.italic(), c.italic) << c.name;
    }
    EXPECT_TRUE(CanvasFont(QString(), 0, D2FC_FOST_UNDERLINE, 0).underline());
    EXPECT_TRUE(CanvasFont(QString(), 0, D2FC_FOST_OVERSTRIKE, 0).strikeOut());
    EXPECT_TRUE(CanvasFont(QString(), 0, D2FC_FOST_OBLIQUE, 0).italic());
}

TEST(CanvasGraphics, DashPatternsInCells)
{
    const std::pair<const char *, QList<qreal>> cases[] = {
        {"", {}},
        {". ", {2, 4}},
        {"- ", {8, 4}},
        {"- . ", {8, 4, 2, 4}},
        {".. ", {2, 2, 2, 4}},
        {"-- ", {8, 2, 8, 4}},
        {"- .. ", {8, 4, 2, 2, 2, 4}},
    };
    for (const auto &[pattern, cells] : cases)
        EXPECT_EQ(canvaspaint::dashCells(QLatin1String(pattern), 2), cells) << pattern;
}

// A picture with every alpha and colour mix, so that blending shows any difference.
QImage mixedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255, (x * y + 17) & 255));
    return picture;
}

// Drawn in bands, a picture gives the pixels of one drawImage: tall and short
// pictures, moves by whole pixels and transforms that draw it in one call.
TEST(CanvasGraphics, PicturesDrawnInBandsAreThoseDrawnWhole)
{
    struct Case
    {
        const char *name;
        QSize picture;
        QPoint at;
        QTransform transform;
    };
    const Case cases[] = {
        {"taller than a band", {90, 300}, {5, 7}, {}},
        {"rows not a multiple of a band", {64, 130}, {0, 0}, {}},
        {"shorter than a band", {40, 20}, {3, 3}, {}},
        {"moved by whole pixels", {50, 200}, {-4, 11}, QTransform::fromTranslate(6, -9)},
        {"moved by half a pixel", {50, 200}, {1, 1}, QTransform::fromTranslate(0.5, 0.5)},
        {"scaled", {50, 150}, {2, 2}, QTransform::fromScale(1.5, 0.75)},
        {"partly outside the target", {120, 400}, {-30, -50}, {}},
    };
    for (const Case &c : cases) {
        const QImage picture = mixedPicture(c.picture.width(), c.picture.height());
        QImage whole = mixedPicture(160, 320).mirrored(true, false);
        QImage banded = whole.copy();
        {
            QPainter p(&whole);
            p.setTransform(c.transform);
            p.drawImage(c.at, picture);
        }
        {
            QPainter p(&banded);
            p.setTransform(c.transform);
            canvaspaint::drawPictureInBands(p, c.at, picture);
        }
        EXPECT_EQ(banded, whole) << c.name;
    }
}

// A paint engine that only notes the rows of each picture drawn.
class RowCountingEngine : public QPaintEngine
{
public:
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &source, Qt::ImageConversionFlags) override
    {
        rows.push_back(int(source.height()));
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<int> rows;
};

class RowCountingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 32;
        }
    }

    mutable RowCountingEngine engine;
};

// No draw of a picture in bands hands Qt more rows than it draws on the calling thread
// (Qt spreads a draw of 96 rows or more over threads of its own).
TEST(CanvasGraphics, PicturesAreDrawnInBandsOfFewerRowsThanQtSpreadsOverThreads)
{
    RowCountingDevice device;
    {
        QPainter p(&device);
        canvaspaint::drawPictureInBands(p, QPoint(3, 4), mixedPicture(30, 1000));
    }
    ASSERT_FALSE(device.engine.rows.empty());
    int total = 0;
    for (int rows : device.engine.rows) {
        EXPECT_LT(rows, 96);
        total += rows;
    }
    EXPECT_EQ(total, 1000);
}

// A canvas of 100 x 100 pixels with one graphic; answers the graphic's handle.
struct OneGraphic
{
    OneGraphic(qint32 type, const QRectF &r)
    {
        canvas = f.addCanvas(QStringLiteral("C"), QSizeF(100, 100));
        g = f.addGraphic(canvas->OracleObject(), type, r);
    }
    QImage render() { return f.render(canvas)->Image(); }

    CanvasForm f;
    TOracleModuleObject *canvas = nullptr;
    qint64 g = 0;
};

TEST(CanvasGraphics, FillPatternDecidesWhetherAShapeIsFilled)
{
    struct Case
    {
        qint32 type;
        const char *pattern;
        QRgb centre;
    };
    const Case cases[] = {
        {D2FC_GRTY_RECT, "solid", 0xFF0000},     {D2FC_GRTY_RECT, "none", ButtonFace},
        {D2FC_GRTY_RECT, "", ButtonFace},        {D2FC_GRTY_RREC, "none", ButtonFace},
        {D2FC_GRTY_RREC, "gray50", 0xFF0000},    {D2FC_GRTY_ARC, "solid", 0xFF0000},
        {D2FC_GRTY_TEXT, "", ButtonFace},        {D2FC_GRTY_TEXT, "solid", 0xFF0000},
        // A frame is filled unless the pattern is exactly "none"; its default is white.
        {D2FC_GRTY_FRAME, "none", ButtonFace},   {D2FC_GRTY_FRAME, "", 0xFF0000},
    };
    for (const Case &c : cases) {
        OneGraphic one(c.type, QRectF(20, 20, 60, 60));
        one.f.set(one.g, D2FP_BACK_COLOR, QStringLiteral("red"));
        one.f.set(one.g, D2FP_FILL_PAT, QLatin1String(c.pattern));
        EXPECT_EQ(rgbAt(one.render(), 50, 50), c.centre) << c.type << " " << c.pattern;
    }
    OneGraphic frame(D2FC_GRTY_FRAME, QRectF(20, 20, 60, 60));
    EXPECT_EQ(rgbAt(frame.render(), 50, 50), 0xFFFFFFu);
}

// The dark pixels of a row of the picture.
int darkPixelsInRow(const QImage &image, int y)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128)
            ++count;
    return count;
}

TEST(CanvasGraphics, LineWidthsInPixels)
{
    // Widths are kept in 1/113.75 of a point; zero still draws one pixel.
    const std::pair<int, int> cases[] = {{0, 1}, {85, 1}, {170, 2}, {341, 4}};
    for (const auto &[stored, pixels] : cases) {
        OneGraphic one(D2FC_GRTY_LINE, QRectF(50, 10, 0, 80));
        one.f.set(one.g, D2FP_INTERNAL_LIN_WID, stored);
        EXPECT_EQ(darkPixelsInRow(one.render(), 50), pixels) << stored;
    }
}

TEST(CanvasGraphics, ArrowHeadsByStyle)
{
    // A horizontal line from (10, 50) to (90, 50); a head is 20 pixels long and
    // about 11 wide, so it shows 2 pixels off the line 12 pixels from its tip.
    struct Case
    {
        qint32 style;
        bool nearStart, nearEnd, pastMiddleTowardsEnd;
    };
    const Case cases[] = {
        {D2FC_ARST_NONE, false, false, false},     {D2FC_ARST_START, true, false, false},
        {D2FC_ARST_END, false, true, false},       {D2FC_ARST_BOTH, true, true, false},
        {D2FC_ARST_MDLTOEND, false, false, true},  {D2FC_ARST_MDLTOSTRT, false, false, false},
    };
    for (const Case &c : cases) {
        OneGraphic one(D2FC_GRTY_LINE, QRectF(10, 50, 80, 0));
        one.f.set(one.g, D2FP_ARROW_STY, c.style);
        const QImage image = one.render();
        auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        EXPECT_EQ(dark(22, 52), c.nearStart) << c.style;
        EXPECT_EQ(dark(78, 52), c.nearEnd) << c.style;
        // The middle-to-end head has its base on the midpoint and its tip at 70.
        EXPECT_EQ(dark(55, 52), c.pastMiddleTowardsEnd) << c.style;
    }
}

TEST(CanvasGraphics, RotationTurnsAboutTheCentre)
{
    OneGraphic one(D2FC_GRTY_RECT, QRectF(20, 45, 60, 10));
    one.f.set(one.g, D2FP_BACK_COLOR, QStringLiteral("red"));
    one.f.set(one.g, D2FP_FILL_PAT, QStringLiteral("solid"));
    one.f.set(one.g, D2FP_INTERNAL_ROTATION_ANGLE, 90 * 64);
    const QImage image = one.render();
    EXPECT_EQ(rgbAt(image, 50, 25), 0xFF0000u);   // now upright
    EXPECT_EQ(rgbAt(image, 25, 50), ButtonFace);  // no longer across
}

TEST(CanvasGraphics, ImagesStretchOrShowBlack)
{
    OneGraphic one(D2FC_GRTY_IMAGE, QRectF(10, 10, 80, 80));
    // A second image has no picture: its export fails.
    one.f.addGraphic(one.canvas->OracleObject(), D2FC_GRTY_IMAGE, QRectF(0, 95, 100, 5));
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 255));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    one.f.source.images[one.g] = picture;
    const QImage image = one.render();
    EXPECT_EQ(rgbAt(image, 15, 50), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, 85, 50), 0x00FF00u);
    EXPECT_EQ(rgbAt(image, 50, 97), 0x000000u);
}

TEST(CanvasGraphics, TextSegmentsFollowEachOtherAndLinesStack)
{
    OneGraphic one(D2FC_GRTY_TEXT, QRectF(5, 5, 90, 60));
    CanvasForm &f = one.f;
    const qint64 first = f.addChild(one.g, D2FP_CMPTXT);
    for (const char *word : {"WW", "WW"}) {
        const qint64 seg = f.addChild(first, D2FP_TEXT_SEG);
        f.set(seg, D2FP_TEXT, QLatin1String(word));
        f.set(seg, D2FP_FORE_COLOR, QStringLiteral("blue"));
    }
    const qint64 second = f.addChild(one.g, D2FP_CMPTXT);
    const qint64 seg = f.addChild(second, D2FP_TEXT_SEG);
    f.set(seg, D2FP_TEXT, QStringLiteral("WW"));
    f.set(seg, D2FP_FORE_COLOR, QStringLiteral("red"));
    const QImage image = one.render();

    const QFontMetrics fm(CanvasFont(QString(), 0, 0, 0));
    // Blue ink reaches past two widths of "WW"; red ink sits one line lower.
    auto inkSpan = [&image](QRgb colour, bool horizontal) {
        int lo = INT_MAX, hi = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                const bool ink = colour == 0x0000FF ? qBlue(p) > 200 && qRed(p) < 100 : qRed(p) > 200 && qBlue(p) < 100;
                if (ink) {
                    lo = std::min(lo, horizontal ? x : y);
                    hi = std::max(hi, horizontal ? x : y);
                }
            }
        return std::pair{lo, hi};
    };
    const auto [blueLeft, blueRight] = inkSpan(0x0000FF, true);
    EXPECT_GE(blueLeft, 5);
    EXPECT_GT(blueRight, 5 + fm.horizontalAdvance(QStringLiteral("WW")) + 2);
    const auto [blueTop, blueBottom] = inkSpan(0x0000FF, false);
    const auto [redTop, redBottom] = inkSpan(0xFF0000, false);
    EXPECT_GE(blueTop, 5);
    EXPECT_EQ(redTop - blueTop, fm.height());
}

TEST(CanvasGraphics, FrameTitleInterruptsTheTopBorder)
{
    // A frame of 80 pixels at x 10 with a plain black border; the title box is the
    // text's width plus twice the spacing of 2.
    const QString title = QStringLiteral("Ab");
    const int box = QFontMetrics(CanvasFont(QString(), 0, 0, 0)).horizontalAdvance(title) + 4;
    struct Case
    {
        qint32 align;
        int gapLeft;
    };
    const Case cases[] = {
        {D2FC_JUST_LEFT, 10 + 5},           {D2FC_JUST_START, 10 + 5},
        {D2FC_JUST_RIGHT, 10 + 80 - box - 5}, {D2FC_JUST_END, 10 + 80 - box - 5},
        {D2FC_JUST_CENTER, 10 + (80 - box) / 2 + 5},
    };
    for (const Case &c : cases) {
        OneGraphic one(D2FC_GRTY_FRAME, QRectF(10, 40, 80, 40));
        one.f.set(one.g, D2FP_FRAME_TTL, title);
        one.f.set(one.g, D2FP_FRAME_TTL_ALIGN, c.align);
        one.f.set(one.g, D2FP_FRAME_TTL_OFST, 5);
        one.f.set(one.g, D2FP_FRAME_TTL_SPCING, 2);
        one.f.set(one.g, D2FP_BEVEL, D2FC_BEST_PLAIN);  // neither raised nor lowered: the edge colour
        const QImage image = one.render();
        // The border is black up to the box and again after it; the box shows what
        // lies below the frame (or the title's ink).
        EXPECT_EQ(rgbAt(image, c.gapLeft - 1, 40), 0x000000u) << c.align;
        EXPECT_NE(rgbAt(image, c.gapLeft, 40), 0x000000u) << c.align;
        EXPECT_EQ(rgbAt(image, c.gapLeft + box, 40), 0x000000u) << c.align;
        EXPECT_EQ(rgbAt(image, 50, 60), 0xFFFFFFu) << c.align;  // the white fill inside
    }
}

TEST(CanvasGraphics, FailuresOfTheModuleReadsReachTheCaller)
{
    CanvasForm f;
    TOracleModuleObject *canvas = f.addCanvas(QStringLiteral("C"), QSizeF(50, 50));
    f.source.shown[{canvas->OracleObject(), 0}].append({QString(), 4242});  // the source cannot type it
    EXPECT_THROW(f.render(canvas), std::out_of_range);
}

} // namespace canvastest
