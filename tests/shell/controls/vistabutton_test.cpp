// The Vista button: its blend, its looks per state, and its keys, mouse and menu on
// real widgets.
#include "controls_test_support.h"

#include "shared_resources/imagelist.h"
#include "shell/controls/popupmenux.h"
#include "shell/controls/vistabutton.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using controlstest::HostColour;
using controlstest::HostWindow;

// Checks the Vista button at three levels: the colour blend as a plain table, the pixels and
// layout behind ButtonImage, and the reaction to key and mouse events on a shown window. The
// expected frame colours are computed with the same Blend that the first test pins by number, so a
// change in its rounding shows there first. HotPart runs through the later tests: -1 is idle, 0
// the body and 1 the arrow zone. The menu opens through the event queue, so tests that need it
// open have to wait for it.
TEST(VistaButton, BlendTable)
{
    // p is the percentage weight of a, so 0 yields b unchanged. The integer rounding is part of
    // what is pinned: white over black at 75 gives 190, although 75 percent of 255 is 191.25, and
    // the swapped pair gives 64, so the two results do not add up to 255.
    const struct
    {
        QRgb a, b;
        int p;
        QRgb expected;
    } cases[] = {
        {qRgb(255, 255, 255), qRgb(0, 0, 0), 50, qRgb(127, 127, 127)},
        {qRgb(0, 0, 0), qRgb(255, 255, 255), 50, qRgb(127, 127, 127)},  // floor of -127.5
        {qRgb(255, 255, 255), qRgb(0, 0, 0), 75, qRgb(190, 190, 190)},
        {qRgb(0, 0, 0), qRgb(255, 255, 255), 75, qRgb(64, 64, 64)},
        {qRgb(10, 20, 30), qRgb(10, 20, 30), 50, qRgb(10, 20, 30)},
        {qRgb(200, 100, 0), qRgb(100, 200, 50), 0, qRgb(100, 200, 50)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Blend(c.a, c.b, c.p), c.expected) << c.p;
}

TEST(VistaButton, Defaults)
{
    const TVistaButton button;
    EXPECT_TRUE(button.Flat());
    EXPECT_EQ(button.size(), QSize(57, 27));
    EXPECT_EQ(button.GlyphPos(), gpLeft);
    EXPECT_EQ(button.ImageIndex(), -1);
    EXPECT_EQ(button.ImageOffset(), 4);
    EXPECT_EQ(button.ImageSpacing(), 4);
    EXPECT_EQ(button.PopupOffset(), 0);
    EXPECT_EQ(button.DropDownAlignment(), paLeft);
    EXPECT_EQ(button.TextAlign(), taLeft);
    // The size is held in pixels: 8 * 96 / 72 = 10.67, rounded to 11.
    EXPECT_EQ(button.Font().pixelSize(), 11);  // Tahoma 8 at 96 dpi
    EXPECT_EQ(button.HotPart(), -1);
}

// One button of 60 by 27 on the host window. The pixel positions in these tests depend on that
// size: the right frame column is x = 59 and the bottom row y = 26.
class VistaButtonLooks : public HostWindow
{
protected:
    VistaButtonLooks()
    {
        m_button.setGeometry(10, 10, 60, 27);
    }

    // The amber of the hot frame. The hot look uses it as it is, the pressed look blends it with
    // the parent's colour first.
    QRgb frameColour() const { return QColor(242, 202, 88).rgb(); }

    TVistaButton m_button{&m_window};
};

TEST_F(VistaButtonLooks, FlatIdleShowsOnlyTheParent)
{
    const QImage image = m_button.ButtonImage();
    // ASSERT leaves the test at the first wrong pixel; with EXPECT a broken look could print up to
    // 60 * 27 = 1620 failures.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), HostColour.rgb()) << x << "," << y;
}

TEST_F(VistaButtonLooks, NotFlatIdleHasTheSilverGradientAndGreyFrame)
{
    m_button.setFlat(false);
    const QImage image = m_button.ButtonImage();
    // Row 1 is the first row inside the frame, where the gradient begins.
    EXPECT_EQ(image.pixel(30, 1), qRgb(255, 255, 255));
    // The frame colour: the corners' average (the parent) blended with grey.
    const QRgb frame = Blend(HostColour.rgb(), qRgb(128, 128, 128), 50);
    EXPECT_EQ(image.pixel(10, 0), frame);
    EXPECT_EQ(image.pixel(0, 10), frame);
    // The corners stay cut; the pixel beside a cut is blended toward the frame.
    EXPECT_EQ(image.pixel(0, 0), HostColour.rgb());
    // Two blends are stacked here: the frame is already half parent and half grey, and this pixel
    // is half parent and half frame.
    EXPECT_EQ(image.pixel(1, 0), Blend(HostColour.rgb(), frame, 50));
}

TEST_F(VistaButtonLooks, HotShowsTheAmberGradientAndFrame)
{
    show();
    QTest::mouseMove(&m_button, QPoint(10, 10));
    // Asserted before the colours are read, because they say nothing about the hot look unless the
    // move was taken as a hover.
    ASSERT_EQ(m_button.HotPart(), 0);
    const QImage image = m_button.ButtonImage();
    EXPECT_EQ(image.pixel(30, 1), qRgb(254, 250, 233));
    EXPECT_EQ(image.pixel(30, 2), qRgb(254, 240, 185));
    EXPECT_EQ(image.pixel(20, 0), frameColour());
    EXPECT_EQ(image.pixel(59, 13), frameColour());
    // The arrow zone is hot in the same look.
    QTest::mouseMove(&m_button, QPoint(55, 10));
    EXPECT_EQ(m_button.HotPart(), 1);
    // The whole picture is compared, so an arrow zone highlighted on its own would fail here.
    EXPECT_EQ(m_button.ButtonImage(), image);
}

TEST_F(VistaButtonLooks, DownPaintsPressedOnlyWithoutAMenu)
{
    m_button.setCaption(QStringLiteral("Go"));
    const QImage idle = m_button.ButtonImage();
    m_button.setDown(true);
    const QImage down = m_button.ButtonImage();
    ASSERT_NE(down, idle);
    // The sunken edge inside the amber frame.
    const QRgb focused = Blend(HostColour.rgb(), frameColour(), 50);
    EXPECT_EQ(down.pixel(1, 10), Blend(focused, qRgb(0, 0, 0), 75));
    EXPECT_EQ(down.pixel(58, 10), Blend(focused, qRgb(255, 255, 255), 75));

    TPopupMenuX menu;
    m_button.setDropDownMenu(&menu);
    // Taken while Down is still set and compared with the picture after clearing it. The idle
    // picture from above would not do as the reference, since a menu also changes the layout by
    // reserving room for the arrow.
    const QImage withMenu = m_button.ButtonImage();
    m_button.setDown(false);
    EXPECT_EQ(m_button.ButtonImage(), withMenu);
}

TEST_F(VistaButtonLooks, PressedContentMovesOnePixel)
{
    m_button.setCaption(QStringLiteral("Go"));
    m_button.setFlat(false);
    // The box around the caption's dark pixels, inside the frame.
    const auto inkBox = [](const QImage &image) {
        // Starts as a null rectangle, which a union ignores, so the box grows from the first dark
        // pixel found. The margin of 3 keeps the frame and the sunken edge out of it, as they
        // would not move with the content.
        QRect box;
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < image.width() - 3; ++x)
                if (qGray(image.pixel(x, y)) < 60)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect normal = inkBox(m_button.ButtonImage());
    m_button.setDown(true);
    const QRect pressed = inkBox(m_button.ButtonImage());
    // Without ink the comparison below would say nothing about the caption.
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_EQ(pressed, normal.translated(1, 1));
}

TEST_F(VistaButtonLooks, DisabledCaptionIsLightGrey)
{
    m_button.setCaption(QStringLiteral("MMMM"));
    m_button.setEnabled(false);
    const QImage image = m_button.ButtonImage();
    bool sawGrey = false;
    // One pixel of the exact grey is enough, because smoothed glyph edges mix the text colour with
    // the background.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sawGrey = sawGrey || image.pixel(x, y) == qRgb(192, 192, 192);
    EXPECT_TRUE(sawGrey);
}

// The numbers follow from a 100 by 60 button, a 16 pixel glyph, and the default offset and spacing
// of 4. For gpLeft the glyph sits at x = 4, y = (60 - 16) / 2 = 22, and the text starts at 4 + 16
// + 4 = 24. A menu takes 18 pixels on the right, so a centred glyph moves from (100 - 16) / 2 = 42
// to (82 - 16) / 2 = 33.
TEST_F(VistaButtonLooks, LayoutOfTheFourGlyphPositions)
{
    TImageList images(16, 16);
    images.Add(QImage(16, 16, QImage::Format_ARGB32));
    m_button.setImages(&images);
    m_button.setImageIndex(0);
    m_button.resize(100, 60);
    const struct
    {
        TGlyphPos pos;
        bool menu;
        QPoint glyph;
        // A QRect made from two points includes the second one, so 95 is the last text column: 100
        // - 4 - 1.
        QRect text;  // left, top, right, bottom exclusive
    } cases[] = {
        {gpLeft, false, {4, 22}, QRect(QPoint(24, 0), QPoint(95, 59))},
        {gpLeft, true, {4, 22}, QRect(QPoint(24, 0), QPoint(77, 59))},
        {gpTop, false, {42, 4}, QRect(QPoint(4, 24), QPoint(95, 59))},
        {gpTop, true, {33, 4}, QRect(QPoint(4, 24), QPoint(77, 59))},
        {gpBottom, false, {42, 40}, QRect(QPoint(4, 0), QPoint(95, 35))},
        {gpRight, false, {80, 22}, QRect(QPoint(4, 0), QPoint(75, 59))},
        {gpRight, true, {62, 22}, QRect(QPoint(4, 0), QPoint(57, 59))},
    };
    TPopupMenuX menu;
    for (const auto &c : cases) {
        m_button.setGlyphPos(c.pos);
        m_button.setDropDownMenu(c.menu ? &menu : nullptr);
        // The picture is dropped; painting comes first so that the positions read next belong to
        // the new settings.
        m_button.ButtonImage();
        EXPECT_EQ(m_button.GlyphPosition(), c.glyph) << c.pos << " " << c.menu;
        EXPECT_EQ(m_button.TextRect(), c.text) << c.pos << " " << c.menu;
    }
    // Still the state of the last case, which has a menu.
    EXPECT_EQ(m_button.ArrowPosition(), QPoint(85, 26));
    // Without a glyph the text starts at the image offset.
    m_button.setImageIndex(-1);
    m_button.ButtonImage();
    // With the menu attached the text now runs to column 81, the last one before the 18 pixels of
    // the arrow zone.
    EXPECT_EQ(m_button.TextRect(), QRect(QPoint(4, 0), QPoint(81, 59)));
}

// Three focusable buttons in a row, the middle one under test.
class VistaButtonInput : public HostWindow
{
protected:
    VistaButtonInput()
    {
        int x = 10;
        for (TVistaButton *b : {&m_left, &m_button, &m_right}) {
            b->setTabStop(true);
            b->setGeometry(x, 10, 80, 27);
            x += 90;
        }
        QWidget::setTabOrder(&m_left, &m_button);
        QWidget::setTabOrder(&m_button, &m_right);
        show();
        m_button.setFocus();
    }

    void attachMenu()
    {
        m_menu.AddItem(&m_action);
        m_button.setDropDownMenu(&m_menu);
    }

    TVistaButton m_left{&m_window};
    TVistaButton m_button{&m_window};
    TVistaButton m_right{&m_window};
    TPopupMenuX m_menu;
    QAction m_action{QStringLiteral("Entry")};
};

TEST_F(VistaButtonInput, EnterAndSpaceClickOnKeyUp)
{
    QSignalSpy clicks(&m_button, &TVistaButton::OnClick);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyPress(&m_button, key);
        EXPECT_TRUE(m_button.ButtonDown());
        EXPECT_EQ(clicks.count(), 0);
        QTest::keyRelease(&m_button, key);
        EXPECT_FALSE(m_button.ButtonDown());
        EXPECT_EQ(clicks.count(), 1);
        // Reset so that a count of 1 in the next round belongs to that key alone.
        clicks.clear();
    }
}

// Left and Up go to the previous button in tab order, Right and Down to the next one.
TEST_F(VistaButtonInput, ArrowKeysMoveTheFocusWithoutAMenu)
{
    const struct
    {
        Qt::Key key;
        TVistaButton *target;
    } cases[] = {{Qt::Key_Left, &m_left}, {Qt::Key_Right, &m_right}, {Qt::Key_Up, &m_left}, {Qt::Key_Down, &m_right}};
    for (const auto &c : cases) {
        // The round before moved the focus away, so it is brought back first.
        m_button.setFocus();
        ASSERT_TRUE(m_button.hasFocus());
        QTest::keyClick(&m_button, c.key);
        EXPECT_TRUE(c.target->hasFocus()) << c.key;
    }
}

TEST_F(VistaButtonInput, DownKeyOpensTheMenuAfterTheRelease)
{
    attachMenu();
    QSignalSpy popups(&m_button, &TVistaButton::OnPopup);
    QTest::keyPress(&m_button, Qt::Key_Down);
    EXPECT_TRUE(m_button.ButtonDown());
    QTest::keyRelease(&m_button, Qt::Key_Down);
    EXPECT_FALSE(m_menu.isVisible());  // queued, not inside the key event
    // QTRY_VERIFY runs the event loop until the queued opening has happened or the wait times out.
    QTRY_VERIFY(m_menu.isVisible());
    EXPECT_EQ(popups.count(), 1);
    EXPECT_TRUE(m_button.PopupShowing());
    m_menu.close();
    // Closing the menu has to return the button to idle, or it would stay highlighted with no
    // pointer on it.
    EXPECT_EQ(m_button.HotPart(), -1);
    EXPECT_FALSE(m_button.ButtonDown());
}

TEST_F(VistaButtonInput, MouseClickWithAMenuOpensItAfterTheReleaseAndClicksToo)
{
    attachMenu();
    QSignalSpy clicks(&m_button, &TVistaButton::OnClick);
    // x = 75 of 80 lies in the arrow zone.
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(75, 10));
    EXPECT_EQ(m_button.HotPart(), 1);
    EXPECT_TRUE(m_button.ButtonDown());
    // Gives an opening queued by the press the chance to run, so the next check proves that the
    // press alone does not open the menu.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_menu.isVisible());
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(75, 10));
    EXPECT_EQ(clicks.count(), 1);
    QTRY_VERIFY(m_menu.isVisible());
    // Placed below the button's bottom-left, moved by the offset.
    EXPECT_EQ(m_menu.pos().y(), m_button.mapToGlobal(QPoint(0, 27)).y());
    m_menu.close();
    EXPECT_FALSE(m_menu.Showing());
}

TEST_F(VistaButtonInput, MouseClickWithoutAMenu)
{
    QSignalSpy clicks(&m_button, &TVistaButton::OnClick);
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m_button.HotPart(), 0);
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(m_button.HotPart(), -1);
    // A release outside the button is no click.
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    // x = 300 is far beyond the width of 80, so the count stays at 1 from the first click.
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(VistaButtonInput, ActionGivesCaptionAndIsTriggered)
{
    QAction action(QStringLiteral("Load"));
    // Set before the action is assigned, so the button must read the index at assignment. The
    // enabled state further down changes afterwards and shows that the button also follows the
    // action.
    SetActionImageIndex(&action, 3);
    QSignalSpy triggered(&action, &QAction::triggered);
    m_button.setAction(&action);
    EXPECT_EQ(m_button.Caption(), QLatin1String("Load"));
    EXPECT_EQ(m_button.ImageIndex(), 3);
    QTest::keyClick(&m_button, Qt::Key_Space);
    EXPECT_EQ(triggered.count(), 1);
    action.setEnabled(false);
    EXPECT_FALSE(m_button.isEnabled());
}
