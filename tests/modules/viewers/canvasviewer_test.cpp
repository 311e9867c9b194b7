/*
 * Pins the canvas viewer's geometry, zoom, mouse handling and painting to exact pixels, then
 * checks the viewer group, the caption texts, the tab planner and the picture export. The viewer
 * tests share a fixture that builds a fresh 400 x 300 widget on a plain picture and hands it
 * synthetic mouse and wheel events directly, without an event loop. What the viewer did is read
 * back through its bounds, zoom and signals. The group test uses two viewers of its own on
 * pictures of different sizes, and the last tests call free functions on small images.
 */
#include "modules/viewers/canvasviewer.h"

#include "../../harness/test_support.h"

#include "core/system/systemexception.h"

#include <QApplication>
#include <QFileInfo>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 400 x 300 viewer on a picture of the given size.
class CanvasViewerTest : public ::testing::Test
{
protected:
    // Replaces the viewer, so signal connections to the previous one end with it. Every expected
    // position in these tests rests on the 400 x 300 size set here.
    void open(int w, int h)
    {
        viewer = std::make_unique<TFrameCanvasViewer>();
        viewer->resize(400, 300);
        QImage picture(w, h, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        viewer->setPicture(picture);
    }
    // The event is handled before sendEvent returns, so callers can check the viewer on the next
    // line. Moves carry the left button as held even when no press came before; a release carries
    // none.
    void mouse(QEvent::Type type, QPoint pos)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(pos), viewer->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewer.get(), &event);
    }
    // Only the vertical angle delta is filled in. Qt counts it in eighths of a degree, so 120 is
    // one notch of a common wheel, and a positive value means zooming in here.
    void wheel(QPoint pos, int delta)
    {
        QWheelEvent event(QPointF(pos), viewer->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer.get(), &event);
    }

    std::unique_ptr<TFrameCanvasViewer> viewer;
};

TEST_F(CanvasViewerTest, PlacementAndClamping)
{
    // The requested point is the wanted top left corner of the scaled picture in viewer
    // coordinates; bounds is where the picture must really end up.
    struct Case { int w; int h; int zoom; QPoint requested; QRect bounds; };
    const Case cases[] = {
        // Smaller than the viewer: centred whatever is asked.
        {100, 50, 100, {-50, 70}, QRect(150, 125, 100, 50)},
        {100, 50, 200, {0, 0}, QRect(100, 100, 200, 100)},
        // Larger: only until its edges reach the viewer's edges.
        {800, 600, 100, {-1000, 20}, QRect(-400, 0, 800, 600)},
        {800, 600, 100, {-100, -50}, QRect(-100, -50, 800, 600)},
        // Wider only: clamped across, centred down.
        {800, 100, 100, {-10, -10}, QRect(-10, 100, 800, 100)},
        // Halves round to even: 25 % of 10 x 30 is 2 x 8 (2.5 and 7.5).
        {10, 30, 25, {0, 0}, QRect(199, 146, 2, 8)},
    };
    // The first row centres at (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125. In the third, x may
    // go no lower than 400 - 800 = -400, and y = 20 is pulled back to 0 because a gap would open
    // above the picture.
    for (const Case &c : cases) {
        open(c.w, c.h);
        viewer->SetCenterSilent(c.requested.x(), c.requested.y(), c.zoom);
        EXPECT_EQ(viewer->ImageBounds(), c.bounds) << c.w << "x" << c.h << " at " << c.zoom;
    }
}

// A canvas in the grey of a window still shows where it ends: it lies on a darker
// ground inside an edge.
TEST_F(CanvasViewerTest, ACanvasInTheWindowsGreyShowsItsExtent)
{
    viewer = std::make_unique<TFrameCanvasViewer>();
    viewer->resize(400, 300);
    // The colour comes from the widget's own palette, so the test holds under whatever style the
    // machine uses.
    const QColor grey = viewer->palette().color(QPalette::Window);
    QImage picture(100, 50, QImage::Format_ARGB32);
    picture.fill(grey);
    viewer->setPicture(picture);
    viewer->SetCenterSilent(0, 0, 100);
    const QRect bounds = viewer->ImageBounds();
    ASSERT_EQ(bounds, QRect(150, 125, 100, 50));
    const QImage shot = viewer->grab().toImage();
    // On a scaled display the grabbed image would be larger than the widget, and the widget
    // coordinates used below would hit the wrong pixels.
    ASSERT_EQ(shot.size(), QSize(400, 300));
    // The centre and two opposite corners must be the pure picture colour: the edge has to lie
    // around the picture and not cover its outermost pixels.
    EXPECT_EQ(shot.pixelColor(bounds.center()), grey);
    EXPECT_EQ(shot.pixelColor(bounds.topLeft()), grey);
    EXPECT_EQ(shot.pixelColor(bounds.bottomRight()), grey);
    const QPoint centre = bounds.center();
    // QRect's right and bottom are the last pixels inside, here 249 and 174. The probes therefore
    // lie exactly one pixel beyond each side, at x 149 and 250 and at y 124 and 175, with (5, 5)
    // standing for the ground far away.
    for (const QPoint &outside : {QPoint(5, 5), QPoint(bounds.left() - 1, centre.y()),
                                  QPoint(bounds.right() + 1, centre.y()), QPoint(centre.x(), bounds.top() - 1),
                                  QPoint(centre.x(), bounds.bottom() + 1)})
        EXPECT_NE(shot.pixelColor(outside), grey) << outside.x() << "," << outside.y();
}

TEST_F(CanvasViewerTest, ZoomSteps)
{
    // A step goes to the nearest level above or below, also from a zoom between two levels: 110
    // goes in to 125 and out to 100. At the ends, 25 and 500, the step outwards returns the same
    // zoom.
    struct Case { int zoom; int in; int out; };
    const Case cases[] = {{25, 50, 25}, {500, 500, 400}, {100, 125, 75}, {110, 125, 100}, {90, 100, 75}, {67, 75, 50}};
    open(100, 100);
    for (const Case &c : cases) {
        viewer->SetCenterSilent(0, 0, c.zoom);
        EXPECT_EQ(viewer->GetZoomIn(), c.in) << c.zoom;
        EXPECT_EQ(viewer->GetZoomOut(), c.out) << c.zoom;
    }
}

TEST_F(CanvasViewerTest, WheelZoomKeepsThePointUnderThePointer)
{
    open(800, 600);
    viewer->SetCenterSilent(-100, -100, 100);
    int centred = 0;
    // Connected after the placement above, so the counter sees the wheel step alone.
    QObject::connect(viewer.get(), &TFrameCanvasViewer::centerChanged, [&] { ++centred; });
    wheel(QPoint(200, 100), 120);
    // Exactly one signal for one notch, although zoom and position both change.
    ASSERT_EQ(centred, 1);
    EXPECT_EQ(viewer->Zoom(), 125);
    // Picture point (300, 200) was under (200, 100); at 125 % it is 375, 250 from the corner.
    EXPECT_EQ(viewer->ImageBounds().topLeft(), QPoint(-175, -150));

    struct Case { int from; int delta; int zoom; };
    // The first two rows sit at the limits, where a further notch must leave the zoom alone. The
    // other two start between levels and land on the neighbouring level.
    const Case ends[] = {{500, 120, 500}, {25, -120, 25}, {110, 120, 125}, {110, -120, 100}};
    for (const Case &c : ends) {
        viewer->SetCenterSilent(-100, -100, c.from);
        // The centre of the picture is inside it by definition, which the wheel requires. At 500 %
        // that point is (1899, 1399), far outside the widget, which works because the event is
        // delivered directly.
        wheel(viewer->ImageBounds().center(), c.delta);
        EXPECT_EQ(viewer->Zoom(), c.zoom) << c.from;
    }
    // Outside the picture the wheel does nothing.
    open(100, 50);
    // The 100 x 50 picture starts at (150, 125), so (5, 5) is on the ground beside it.
    wheel(QPoint(5, 5), 120);
    EXPECT_EQ(viewer->Zoom(), 100);
}

TEST_F(CanvasViewerTest, DragPansAndPointerReportsCanvasPixels)
{
    open(800, 600);
    viewer->SetCenterSilent(0, 0, 200);
    // The starting value differs from (-1, -1), which the viewer reports off the picture, so a
    // missing signal can't pass for that report.
    QPoint moved(-2, -2);
    QObject::connect(viewer.get(), &TFrameCanvasViewer::mouseMoveChanged, [&](int x, int y) { moved = QPoint(x, y); });
    mouse(QEvent::MouseButtonPress, QPoint(100, 100));
    EXPECT_TRUE(viewer->Dragging());
    // The pointer went 40 left and 20 up from the press, and the picture follows by the same
    // amount. At 200 % it measures 1600 x 1200, so no clamping takes part.
    mouse(QEvent::MouseMove, QPoint(60, 80));
    EXPECT_EQ(viewer->ImageBounds().topLeft(), QPoint(-40, -20));
    mouse(QEvent::MouseButtonRelease, QPoint(60, 80));
    EXPECT_FALSE(viewer->Dragging());
    // (60, 80) is picture pixel (100, 100) at 200 %: canvas pixel (50, 50).
    EXPECT_EQ(moved, QPoint(50, 50));
    // The picture's left edge is now at -40, so x = -50 lies 10 pixels beyond it and the report is
    // (-1, -1).
    mouse(QEvent::MouseMove, QPoint(-50, 10));
    EXPECT_EQ(moved, QPoint(-1, -1));

    // A small picture cannot be dragged away from the centre.
    open(100, 50);
    const QRect centred = viewer->ImageBounds();
    mouse(QEvent::MouseButtonPress, centred.center());
    mouse(QEvent::MouseMove, centred.center() + QPoint(30, 30));
    mouse(QEvent::MouseButtonRelease, centred.center() + QPoint(30, 30));
    EXPECT_EQ(viewer->ImageBounds(), centred);
}

TEST(CanvasViewerGroup, ViewersKeptInStep)
{
    // Two versions of different sizes: each clamps for its own picture.
    TFrameCanvasViewer big;
    // The group is declared after both viewers and so is destroyed before them.
    TFrameCanvasViewer small;
    for (TFrameCanvasViewer *viewer : {&big, &small})
        viewer->resize(400, 300);
    QImage picture(800, 600, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    big.setPicture(picture);
    // At 100 % this 500 x 600 picture can move left by only 100 pixels, the 800 x 600 one by 400.
    small.setPicture(picture.copy(0, 0, 500, 600));
    TCanvasViewerGroup group;
    group.addViewer(&big);
    group.addViewer(&small);
    // Zero is no zoom used here, so a later 100 proves that the signal came.
    int reported = 0;
    QObject::connect(&group, &TCanvasViewerGroup::zoomChanged, [&](int zoom) { reported = zoom; });

    // The move is passed on as requested: big takes (-350, -200), while small stops at x = 400 -
    // 500 = -100 and keeps y = -200.
    big.SetCenter(-350, -200, 100);
    EXPECT_EQ(small.ImageBounds().topLeft(), QPoint(-100, -200));
    EXPECT_EQ(reported, 100);
    // The step starts in the other viewer this time, so the link must work in both directions.
    small.ZoomIn();
    EXPECT_EQ(big.Zoom(), 125);
    EXPECT_EQ(small.Zoom(), 125);
    EXPECT_EQ(reported, 125);
    // A zoom set through the group is taken as it is, not moved to a neighbouring step.
    group.setZoom(67);
    EXPECT_EQ(big.Zoom(), 67);
    EXPECT_EQ(small.Zoom(), 67);
    EXPECT_EQ(CanvasZoomMenuLevels().size(), 15u);
}

TEST(CanvasTexts, ZoomAndPosition)
{
    EXPECT_EQ(CanvasZoomText(125), QStringLiteral("Zoom: 125%"));
    EXPECT_EQ(CanvasPositionText(3, 4), QStringLiteral("[3:4]"));
    // The position reported when the pointer is off the picture gives an empty text instead of
    // coordinates.
    EXPECT_EQ(CanvasPositionText(-1, -1), QString());
}

TEST(DiffCanvasTabs, CaptionsOverlaysAndFrontTab)
{
    // One black pixel in each copy makes the differences countable: b differs from a only at (1,
    // 1), c only at (2, 2). Setting a pixel detaches the copy, so a stays white.
    QImage a(4, 4, QImage::Format_ARGB32);
    a.fill(Qt::white);
    QImage b = a;
    b.setPixel(1, 1, qRgb(0, 0, 0));
    QImage c = a;
    c.setPixel(2, 2, qRgb(0, 0, 0));

    // The arguments are old, base and new; a null base image asks for two tabs.
    const TDiffCanvasTabs two = PlanDiffCanvasTabs(a, QImage(), b);
    ASSERT_EQ(two.Tabs.size(), 2u);
    EXPECT_EQ(two.Tabs[0].Caption, QStringLiteral("Old Module"));
    EXPECT_EQ(two.Tabs[1].Caption, QStringLiteral("New Module"));
    // Index 1 is in front in both forms: the new picture of two, the base of three.
    EXPECT_EQ(two.Front, 1);
    EXPECT_EQ(two.Tabs[0].Overlay.pixel(1, 1), 0x50FF0000u);
    EXPECT_EQ(two.Tabs[1].Overlay.pixel(1, 1), 0x50FF0000u);

    // Here c is the base. It differs from the old picture at one pixel, but from the new one at
    // two, because b and c each have a black pixel the other lacks.
    const TDiffCanvasTabs three = PlanDiffCanvasTabs(a, c, b);
    ASSERT_EQ(three.Tabs.size(), 3u);
    EXPECT_EQ(three.Tabs[0].Caption, QStringLiteral("Module #1"));
    EXPECT_EQ(three.Tabs[1].Caption, QStringLiteral("Base Module"));
    EXPECT_EQ(three.Tabs[2].Caption, QStringLiteral("Module #2"));
    EXPECT_EQ(three.Front, 1);
    // Old against base differs at (2, 2); base against new in green at both pixels.
    EXPECT_EQ(three.Tabs[0].Overlay.pixel(2, 2), 0x50FF0000u);
    // Old and base agree at (1, 1), so the overlay must be fully transparent there; its colour
    // doesn't matter.
    EXPECT_EQ(qAlpha(three.Tabs[0].Overlay.pixel(1, 1)), 0);
    EXPECT_EQ(three.Tabs[1].Overlay.pixel(1, 1), 0x8000FF00u);
    EXPECT_EQ(three.Tabs[1].Overlay.pixel(2, 2), 0x8000FF00u);
}

TEST(SaveCanvasPicture, FormatByLowerCasedExtension)
{
    const testsupport::TempDir dir;
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    struct Case { QString name; QByteArray magic; };
    // The extensions mix upper and lower case. Checking the opening bytes proves that the content
    // has the format the name asks for, which the file's existence alone would not.
    const Case cases[] = {
        {QStringLiteral("a.JPG"), QByteArray("\xFF\xD8", 2)},
        {QStringLiteral("b.png"), QByteArray("\x89PNG")},
        {QStringLiteral("c.Gif"), QByteArray("GIF8")},
        {QStringLiteral("d.bmp"), QByteArray("BM")},
    };
    for (const Case &c : cases) {
        SaveCanvasPicture(picture, dir.file(c.name));
        EXPECT_TRUE(testsupport::readAll(dir.file(c.name)).startsWith(c.magic)) << c.name.toStdString();
    }
    // The match is by exact extension: even "jpeg" is refused, as is a name without one.
    for (const QString &name : {QStringLiteral("e.jpeg"), QStringLiteral("f"), QStringLiteral("g.tif")}) {
        testsupport::expectRaises<SystemException>([&] { SaveCanvasPicture(picture, dir.file(name)); },
                                                   QStringLiteral("Unknown file extension .. can not save image"),
                                                   name.toStdString());
        // The refusal has to come before the file is created, or an empty file would stay behind.
        EXPECT_FALSE(QFileInfo::exists(dir.file(name)));
    }
}

} // namespace
