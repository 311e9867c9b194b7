// The painted panel base and its drawing routines, pixel for pixel.
#include "controls_test_support.h"

#include "core/system/quelvarexception.h"
#include "shell/controls/ownerdrawpanel.h"

#include <QImage>
#include <QPainter>

#include <functional>

using controlstest::HostColour;
using controlstest::HostWindow;

namespace {

// A panel that paints with one of the base's routines.
class RoutinePanel : public TOwnerDrawPanel
{
public:
    // Takes the routine by value and moves it in, so a test can pass a lambda directly. Whatever
    // the lambda captures by reference must live as long as the panel may paint.
    explicit RoutinePanel(std::function<void(TOwnerDrawPanel &, QPainter &)> draw, QWidget *parent = nullptr)
        : TOwnerDrawPanel(parent), m_draw(std::move(draw))
    {
    }

    using TOwnerDrawPanel::DrawParentImage;

protected:
    // Hands the panel itself to the routine, so that the test can call the base's drawing methods
    // on it with the canvas being painted.
    void DrawPanel(QPainter &canvas) override { m_draw(*this, canvas); }

private:
    std::function<void(TOwnerDrawPanel &, QPainter &)> m_draw;
};

} // namespace

TEST(OwnerDrawPanel, Defaults)
{
    const TOwnerDrawPanel panel;
    // Colours are stored with red in the lowest byte and blue in the third, so 0x00FFFF is yellow
    // and 0x0000FF red, the reverse of a QRgb.
    EXPECT_EQ(panel.Color1(), 0xFFFFFFu);
    EXPECT_EQ(panel.Color2(), 0xC0C0C0u);
    EXPECT_EQ(panel.Color3(), 0x00FFFFu);
    EXPECT_EQ(panel.Color4(), 0x808000u);
    EXPECT_EQ(panel.BorderColor(), 0x0000FFu);
    EXPECT_EQ(panel.Opacity(), 255);
    EXPECT_EQ(panel.BorderStyle(), TOwnerDrawPanel::bsNone);
}

// The column has one row fewer than the height given: four for 5, one for 2 and none for 1. The
// second row of the first case is the plain mean of both colours: (100 + 10) / 2 = 55, (50 + 250)
// / 2 = 150 and (200 + 0) / 2 = 100.
TEST(OwnerDrawPanel, GlassGradientColumns)
{
    const QRgb c1 = qRgb(100, 50, 200);
    const QRgb c2 = qRgb(10, 250, 0);
    // Two rows over the upper half's divisor, two over the whole height; the mixed
    // colour clamped to 0..255.
    EXPECT_EQ(GlassGradientColumn(c1, c2, 5),
              (QList<QRgb>{c1, qRgb(55, 150, 100), qRgb(5, 253, 0), qRgb(7, 252, 0)}));
    // A control two pixels high: one row, from the lower half's formula.
    const QRgb white = qRgb(255, 255, 255);
    const QRgb silver = qRgb(192, 192, 192);
    EXPECT_EQ(GlassGradientColumn(white, silver, 2), QList<QRgb>{qRgb(150, 150, 150)});
    EXPECT_TRUE(GlassGradientColumn(white, silver, 1).isEmpty());

    RoutinePanel panel([](TOwnerDrawPanel &p, QPainter &c) { p.GlassGradient(c); });
    // Two rows high, while the column for that height has one colour, so this shows that the
    // colour fills both rows.
    panel.resize(3, 2);
    const QImage image = panel.PanelImage();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y), qRgb(150, 150, 150)) << x << "," << y;
}

TEST(OwnerDrawPanel, VistaGradient)
{
    const QRgb c1 = qRgb(100, 50, 200);
    const QRgb c2 = qRgb(10, 250, 0);
    // Here the column has as many rows as the height: 4 gives the same four colours that the glass
    // gradient gives for 5.
    EXPECT_EQ(VistaGradientColumn(c1, c2, 4), (QList<QRgb>{c1, qRgb(55, 150, 100), qRgb(5, 253, 0), qRgb(7, 252, 0)}));
    // A red rising toward c2 makes c2 the break colour.
    EXPECT_EQ(VistaGradientColumn(qRgb(0, 0, 0), qRgb(100, 100, 100), 2), (QList<QRgb>{qRgb(0, 0, 0), qRgb(100, 100, 100)}));
    // Each pixel is the mean with the horizontal colour, rounded toward minus infinity.
    const QImage image = VistaGradientImage(c1, c2, qRgb(0, 0, 0), qRgb(255, 255, 255), 2, 4);
    EXPECT_EQ(image.pixel(0, 0), qRgb(50, 25, 100));
    // The second row's 55, 150, 100 is averaged with black; 27.5 goes down to 27.
    EXPECT_EQ(image.pixel(0, 1), qRgb(27, 75, 50));
    // The horizontal colour is 127 in the second of two columns, since it has gone half the way
    // from 0 to 255. Blue shows the rounding: (127 - 200) >> 1 is -37, where a division would give
    // -36, so the result is 163.
    EXPECT_EQ(image.pixel(1, 0), qRgb(100 + ((127 - 100) >> 1), 50 + ((127 - 50) >> 1), 200 + ((127 - 200) >> 1)));
}

TEST(OwnerDrawPanel, AlphaChannelTable)
{
    const struct
    {
        // The results fit parent + ((k - parent) * opacity >> 8). Full opacity therefore stops
        // just short of a brighter k: 255 * 255 >> 8 is 254. Going down, the shift rounds toward
        // minus infinity, so 200 still reaches 0, and 255 at opacity 128 gives 255 - 128 = 127.
        int parent, k, opacity, expected;
    } cases[] = {{0, 255, 255, 254}, {255, 0, 128, 127}, {100, 100, 77, 100}, {10, 20, 0, 10}, {200, 0, 255, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(AlphaChannel(c.parent, c.k, c.opacity), c.expected) << c.parent << " " << c.k << " " << c.opacity;
}

TEST_F(HostWindow, AlphaTintsTheParentImage)
{
    RoutinePanel panel([](TOwnerDrawPanel &p, QPainter &c) { p.Alpha(nullptr, c); }, &m_window);
    panel.setGeometry(5, 5, 4, 3);
    panel.setOpacity(128);
    panel.setColor1(0x0000FF);  // red, as stored
    const QImage image = panel.PanelImage();
    // The tint colour supplies k: 255 for red and 0 for green and blue, each mixed with the host's
    // own channel.
    const QRgb expected = qRgb(AlphaChannel(HostColour.red(), 255, 128), AlphaChannel(HostColour.green(), 0, 128),
                               AlphaChannel(HostColour.blue(), 0, 128));
    EXPECT_EQ(image.pixel(0, 0), expected);
    EXPECT_EQ(image.pixel(3, 2), expected);

    // With a source picture, the parent's image is mixed with it.
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(qRgb(250, 250, 250));
    RoutinePanel mixed([&source](TOwnerDrawPanel &p, QPainter &c) { p.Alpha(&source, c); }, &m_window);
    mixed.setGeometry(20, 5, 4, 3);
    mixed.setOpacity(64);
    // The picture's 250 takes the place of Color1, whose default white would have given 255 as k.
    EXPECT_EQ(mixed.PanelImage().pixel(1, 1),
              qRgb(AlphaChannel(HostColour.red(), 250, 64), AlphaChannel(HostColour.green(), 250, 64),
                   AlphaChannel(HostColour.blue(), 250, 64)));
}

TEST(OwnerDrawPanel, AlphaWithoutParentWorksOnAnUnpaintedImage)
{
    RoutinePanel panel([](TOwnerDrawPanel &p, QPainter &c) { p.Alpha(nullptr, c); });
    panel.resize(2, 2);
    panel.setColor1(0xFFFFFF);
    // The unpainted image counts as black and the opacity is the default 255, so each channel is
    // AlphaChannel(0, 255, 255) = 254.
    EXPECT_EQ(panel.PanelImage().pixel(1, 1), qRgb(254, 254, 254));
}

TEST(OwnerDrawPanel, BlendBitmapRect)
{
    QImage image(4, 2, QImage::Format_RGB32);
    const QRgb start = qRgb(255, 255, 255);
    // Every case starts from white again, so an earlier blend cannot hide or fake a change.
    const auto fresh = [&] { image.fill(start); };

    fresh();
    BlendBitmapRect(image, 0, 0, 3, 1, 0x123456, 0);
    EXPECT_EQ(image.pixel(2, 1), start);

    fresh();
    BlendBitmapRect(image, 0, 0, 3, 1, 0x123456, 255);
    // Alpha 255 replaces the colour exactly, unlike AlphaChannel, and the stored 0x123456 has red
    // 0x56 in its lowest byte.
    EXPECT_EQ(image.pixel(3, 1), qRgb(0x56, 0x34, 0x12));

    // Both edges included, and rounded to the nearest: 255 + 48 * (16 - 255) / 255 = 210.01.
    fresh();
    BlendBitmapRect(image, 1, 0, 2, 0, 0x101010, 48);
    EXPECT_EQ(image.pixel(0, 0), start);
    EXPECT_EQ(image.pixel(1, 0), qRgb(210, 210, 210));
    EXPECT_EQ(image.pixel(2, 0), qRgb(210, 210, 210));
    EXPECT_EQ(image.pixel(3, 0), start);
    EXPECT_EQ(image.pixel(1, 1), start);

    // Rows and columns beyond the image are left out, not written.
    fresh();
    // Of columns 2 to 10 and rows -3 to 10, just columns 2 and 3 and rows 0 and 1 lie in the 4 by
    // 2 image.
    BlendBitmapRect(image, 2, -3, 10, 10, 0x000000, 255);
    EXPECT_EQ(image.pixel(1, 1), start);
    EXPECT_EQ(image.pixel(3, 1), qRgb(0, 0, 0));
}

TEST(OwnerDrawPanel, BlendRectOfTwoPixelsChangesThreeColumns)
{
    QImage image(5, 1, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    {
        // The block ends the painter before the pixels are read, so that it has finished with the
        // image by then.
        QPainter canvas(&image);
        // The right edge 3 is painted too, so the columns changed are 1, 2 and 3, although 3 - 1
        // is 2.
        BlendRect(canvas, 1, 0, 3, 0, 0xFFFFFF, 255);
    }
    const QList<QRgb> row = {image.pixel(0, 0), image.pixel(1, 0), image.pixel(2, 0), image.pixel(3, 0),
                             image.pixel(4, 0)};
    const QRgb w = qRgb(255, 255, 255);
    const QRgb b = qRgb(0, 0, 0);
    EXPECT_EQ(row, (QList<QRgb>{b, w, w, w, b}));
}

TEST(OwnerDrawPanel, ArcPointsAndAngles)
{
    const struct
    {
        // Angles are in degrees and grow clockwise on the screen, because y grows downward: 90
        // lies below the centre. Coordinates are rounded: at 45 degrees 10 + 5 * 0.707 = 13.54
        // gives 14.
        double angle;
        QPoint point;
    } points[] = {{0, {15, 10}}, {90, {10, 15}}, {45, {14, 14}}, {180, {5, 10}}, {270, {10, 5}}, {-90, {10, 5}}};
    for (const auto &p : points)
        EXPECT_EQ(ArcPoint(10, 10, 5, p.angle), p.point) << p.angle;
    // Counter-clockwise as the screen shows it, from the first radial to the second.
    const auto [start, span] = ArcAngles(10, 10, 5, 0, 90);
    EXPECT_DOUBLE_EQ(start, 0);
    EXPECT_DOUBLE_EQ(span, 270);
    const auto [start2, span2] = ArcAngles(10, 10, 5, 0, 270);
    EXPECT_DOUBLE_EQ(span2, 90);
    EXPECT_DOUBLE_EQ(start2, 0);
    // Equal points draw the whole circle.
    EXPECT_DOUBLE_EQ(ArcAngles(10, 10, 5, 30, 30).second, 360);
}

TEST_F(HostWindow, DrawParentImageIsTheParentsPaintingWithoutChildren)
{
    QWidget sibling(&m_window);
    // Covers the place where the panels stand, so a parent image that included the children would
    // show yellow there.
    sibling.setGeometry(0, 0, 50, 50);
    sibling.setAutoFillBackground(true);
    QPalette palette = sibling.palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    sibling.setPalette(palette);
    RoutinePanel panel([](TOwnerDrawPanel &, QPainter &) {}, &m_window);
    panel.setGeometry(10, 10, 6, 6);
    // The base paints nothing over what it is given.
    const QImage plain = panel.PanelImage();
    EXPECT_EQ(plain.pixel(0, 0), qRgb(0, 0, 0));

    // The routine receives the base type, where DrawParentImage is not accessible. The cast is
    // valid because DrawPanel passes the RoutinePanel itself.
    RoutinePanel see([](TOwnerDrawPanel &p, QPainter &c) { static_cast<RoutinePanel &>(p).DrawParentImage(c); },
                     &m_window);
    see.setGeometry(10, 10, 6, 6);
    EXPECT_EQ(see.PanelImage().pixel(3, 3), HostColour.rgb());
}

TEST(OwnerDrawPanel, ResourcePictures)
{
    EXPECT_EQ(LoadJPGImageFromResource(QStringLiteral("ZEMUSIDEBARGLOW")).isNull(), false);
    for (const char *name : {"ZEMUWARNINGSIGN", "ZEMUERRORSIGN", "ZEMUSUCCESSSIGN", "ZEMUTASKSIGN", "ZEMUSIDEBARBOTTOM2",
                             "ZEMUICONBARSCRIPT", "ZEMUICONBARSCRIPTD", "ZEMUICONBARCOMPARE", "ZEMUICONBARCOMPARED",
                             "ZEMUICONBARSEARCH", "ZEMUICONBARSEARCHD", "ZEMUICONBAREXPLORE", "ZEMUICONBAREXPLORED",
                             "ZEMUICONBARBATCH", "ZEMUICONBARBATCHD", "KARVELFOOTER", "KARVELMAKECHANGEWORK",
                             "KARVELLOGO", "KARVELBANNER", "ZEMUHOURGLASS"})
        EXPECT_FALSE(LoadJPGImageFromResource(QLatin1String(name)).isNull()) << name;
    // An unknown name raises an exception that carries the name, so the caller gets no null image
    // to test for.
    controlstest::expectRaises<QuelvarException>([] { LoadJPGImageFromResource(QStringLiteral("NOSUCHPICTURE")); },
                                                 QStringLiteral("Resource NOSUCHPICTURE not found"));
}
