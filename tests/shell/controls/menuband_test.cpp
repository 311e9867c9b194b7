// The menu band and the side bar: stripes, button places, texts, entry geometry,
// hit rules and the pointer.
#include "controls_test_support.h"

#include "shell/controls/menuband.h"
#include "shell/controls/popupmenux.h"
#include "shell/framework/applicationmodule.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using controlstest::HostWindow;

// Exercises the menu band, its balloon hint and the side bar, mostly by comparing geometry,
// signals and painted pixels with worked numbers. Stripe lists are computed by free functions and
// checked alone; the widgets are built as children of the host window. Band buttons come from
// actions and may carry a menu, whose entries can clear the band while they are being handled, so
// buttons are hidden first and deleted later. Side bar entries are borrowed pointers: clicks and
// pointer moves are turned into entry indexes by their height, and the entries must outlive their
// use by the bar.
TEST(MenuBand, Stripes)
{
    // 81 pixels: 18 stripes brightening from the background to RGB 86,86,85.
    const QList<TBandStripe> stripes = MenuBandStripes(81);
    // The count stays 18 whatever fits: stripes start every 5 rows from row 7, so the last one
    // starts at row 92, below an 81 pixel band.
    ASSERT_EQ(stripes.size(), 18);
    EXPECT_EQ(stripes.first().top, 7);
    EXPECT_EQ(stripes.first().bottom, 10);
    EXPECT_EQ(stripes.first().colour, qRgb(71, 71, 70));
    EXPECT_EQ(stripes[1].colour, qRgb(72, 72, 71));  // round(15 / 17) = 1
    EXPECT_EQ(stripes[9].colour, qRgb(79, 79, 78));  // round(135 / 17) = 8
    EXPECT_EQ(stripes.last().top, 5 * 17 + 7);
    EXPECT_EQ(stripes.last().colour, qRgb(86, 86, 85));

    const QList<TBandStripe> side = SideBarStripes();
    // The first 20 stripes fade to the base colour 71,71,70: stripe i adds 11 * (20 - i) / 20 to
    // red and green and 12 * (20 - i) / 20 to blue, rounded. From 82,82,82 at stripe 0 this
    // reaches the plain base colour at stripe 20.
    ASSERT_EQ(side.size(), 41);
    EXPECT_EQ(side[0].colour, qRgb(82, 82, 82));  // 11, 12
    EXPECT_EQ(side[0].top, 1);
    EXPECT_EQ(side[0].bottom, 4);
    EXPECT_EQ(side[10].colour, qRgb(77, 77, 76));   // round(5.5) = 6, round(6) = 6
    EXPECT_EQ(side[19].colour, qRgb(72, 72, 71));   // round(0.55) = 1, round(0.6) = 1
    EXPECT_EQ(side[20].colour, qRgb(71, 71, 70));
}

class MenuBandTest : public HostWindow
{
protected:
    MenuBandTest()
    {
        m_band.setGeometry(0, 0, 600, 81);
    }

    // A member of the derived fixture, so it is destroyed before the inherited window and takes
    // itself off that parent, which then does not delete it.
    TMenuBackgroundControl m_band{&m_window};
    QAction m_a{QStringLiteral("One")};
    QAction m_b{QStringLiteral("Two")};
    QAction m_c{QStringLiteral("Three")};
};

TEST_F(MenuBandTest, ButtonsArePlacedFromTheRight)
{
    for (QAction *a : {&m_a, &m_b, &m_c})
        m_band.AddButton(a, {}, false, nullptr);
    ASSERT_EQ(m_band.MenuButtons().size(), 3);
    // Buttons are 80 wide and end 8 pixels before the right edge: 600 - 8 - 3 * 80 = 352 for the
    // first one added, which stands leftmost.
    EXPECT_EQ(m_band.MenuButtons()[0]->x(), 352);
    EXPECT_EQ(m_band.MenuButtons()[1]->x(), 432);
    EXPECT_EQ(m_band.MenuButtons()[2]->x(), 512);
    EXPECT_EQ(m_band.MenuButtons()[2]->size(), QSize(80, 81));
    EXPECT_EQ(m_band.MenuButtons()[0]->y(), 0);
    EXPECT_EQ(m_band.MenuButtons()[0]->toolTip(), QLatin1String("***"));
    // Without popup actions a button has no menu, so callers have to test this pointer for null.
    EXPECT_EQ(m_band.MenuButtons()[0]->DropDownMenu(), nullptr);
    m_band.Clear();
    EXPECT_TRUE(m_band.MenuButtons().isEmpty());
}

// An entry of a button's menu may replace the page and with it the band's
// buttons, while the menu still handles the click that chose the entry: the
// menu must outlive that handling.
TEST_F(MenuBandTest, ClearingTheBandFromAButtonsMenuKeepsTheMenuUntilItsEventEnds)
{
    QAction entry(QStringLiteral("Options"));
    TBackButtonItem *button = m_band.AddButton(&m_a, {&entry}, false, nullptr);
    const QPointer<TBackButtonItem> buttonAlive(button);
    const QPointer<QMenu> menuAlive(button->DropDownMenu());
    ASSERT_FALSE(menuAlive.isNull());
    // Taken inside the handler, because a look after trigger() returns could not tell when the
    // menu went.
    bool menuAliveAfterClear = false;
    QObject::connect(&entry, &QAction::triggered, &m_band, [&] {
        m_band.Clear();
        menuAliveAfterClear = !menuAlive.isNull();
    });
    entry.trigger();
    EXPECT_TRUE(menuAliveAfterClear);
    EXPECT_TRUE(m_band.MenuButtons().isEmpty());
    // Between Clear and the deferred deletion the button still exists but is hidden, and the band
    // no longer lists it.
    EXPECT_TRUE(!buttonAlive.isNull() && buttonAlive->isHidden());
    // Once the event loop has its turn, the button and its menu are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(buttonAlive.isNull());
    EXPECT_TRUE(menuAlive.isNull());
}

TEST_F(MenuBandTest, ButtonWithPopupActionsGetsAMenu)
{
    QAction separatorFree(QStringLiteral("Sub"));
    // A null action stands for a separator line, and it still counts as one of the three popup
    // actions. The true that follows is what turns on the menu's check marks.
    TBackButtonItem *button = m_band.AddButton(&m_a, {&separatorFree, nullptr, &m_b}, true, nullptr);
    ASSERT_NE(button->DropDownMenu(), nullptr);
    EXPECT_TRUE(button->DropDownMenu()->ShowCheckMarks());
    const QList<QAction *> items = button->DropDownMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QLatin1String("Sub"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(button->PopupMenuActions.size(), 3);
}

// An entry of a button's menu that shows another page clears the band from
// within the menu's own key handling: the menu and its button outlive that
// key press and go afterwards.
TEST_F(MenuBandTest, AnEntryThatClearsTheBandLeavesItsMenuAliveUntilItsKeyIsHandled)
{
    QAction clearing(QStringLiteral("Show another page"));
    QObject::connect(&clearing, &QAction::triggered, &m_band, [this] { m_band.Clear(); });
    TBackButtonItem *button = m_band.AddButton(&m_a, {&clearing}, false, nullptr);
    ASSERT_NE(button->DropDownMenu(), nullptr);
    const QPointer<TBackButtonItem> watched(button);
    QMenu *menu = button->DropDownMenu();
    // popup() returns at once, unlike exec(), so the test itself can send the keys that follow.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // With no entry active yet, Down makes the first one active and Return then triggers it, which
    // runs Clear inside the menu's key handling.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(m_band.MenuButtons().isEmpty());
    // The key clicks may already have let the deferred deletion run, so a deleted button is
    // accepted as well as a hidden one.
    EXPECT_TRUE(watched.isNull() || !watched->isVisible());
    // Waiting runs the event loop, which carries out the deferred deletion.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
}

TEST_F(MenuBandTest, TitlesAreCutBeforeTheButtons)
{
    for (QAction *a : {&m_a, &m_b, &m_c})
        m_band.AddButton(a, {}, false, nullptr);
    m_band.setTitle(QString(200, QLatin1Char('W')));
    const QImage image = m_band.PanelImage();
    // No white title pixel at or beyond x = 600 - 240 - 15 - 10.
    for (int y = 0; y < 30; ++y)
        for (int x = 335; x < 352; ++x)
            ASSERT_NE(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    // Guards the check above, which would also pass if no title had been drawn at all.
    bool white = false;
    for (int x = 8; x < 335 && !white; ++x)
        for (int y = 0; y < 30 && !white; ++y)
            white = image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
    // The last row is black.
    EXPECT_EQ(image.pixel(100, 80), qRgb(0, 0, 0));
}

TEST_F(MenuBandTest, ExpandButtonAnimatesTheHeight)
{
    EXPECT_FALSE(m_band.IsAnimating());
    m_band.Animator().Options().AnimationTime = 30;
    QSignalSpy finished(&m_band.Animator(), &TMenuAnimator::OnFinishAnimation);
    m_band.ToggleHeight();
    EXPECT_TRUE(m_band.IsAnimating());
    ASSERT_TRUE(finished.wait(5000));
    // The expanded band is 300 pixels higher than the 81 it started with. The second toggle has to
    // wait for this finish, since the animator refuses a run while one is going.
    EXPECT_EQ(m_band.height(), 381);
    m_band.ToggleHeight();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(m_band.height(), 81);
}

TEST(MenuBandHint, BalloonFadesInByDoubling)
{
    TMyHintWindow hint;
    hint.ActivateHint(QRect(300, 300, 1, 1), QStringLiteral("Open"));
    EXPECT_EQ(hint.size(), QSize(230, 61));
    // Half the width of 230 is 115, so the balloon is centred on the anchor and then moved 8 to
    // the right, with its top 12 above: (193, 288).
    EXPECT_EQ(hint.pos(), QPoint(300 - 115 + 8, 300 - 12));
    QList<int> steps{hint.CurrentAlpha()};
    for (int i = 0; i < 9; ++i) {
        hint.Tick();
        steps << hint.CurrentAlpha();
    }
    // Doubling 128 would give 256, so the value is held at 255, and a further tick leaves it
    // there.
    EXPECT_EQ(steps, (QList<int>{1, 2, 4, 8, 16, 32, 64, 128, 255, 255}));
    const QImage balloon = hint.BalloonImage();
    EXPECT_EQ(qAlpha(balloon.pixel(0, 60)), 0);
    EXPECT_EQ(qAlpha(balloon.pixel(115, 5)), 255);
}

// The window shows the balloon only: the rest of its box is cut away, so that a
// display that composes no translucent windows draws no black box around it.
TEST(MenuBandHint, TheWindowIsCutToTheBalloon)
{
    TMyHintWindow hint;
    hint.ActivateHint(QRect(300, 300, 1, 1), QStringLiteral("Open"));
    for (int i = 0; i < 9; ++i)
        hint.Tick();
    const QRegion shown = hint.mask();
    // In Qt an empty mask means the window is not cut at all, so emptiness has to be ruled out
    // before the points are tested.
    ASSERT_FALSE(shown.isEmpty());
    // Integer division gives 12: at full alpha the balloon sits 12 rows lower in the window than
    // in its image, so image point (115, 5) is found at (115, 17).
    const int slide = 255 / 20;
    EXPECT_TRUE(shown.contains(QPoint(115, 5 + slide)));
    EXPECT_FALSE(shown.contains(QPoint(0, 60)));
    EXPECT_FALSE(shown.contains(QPoint(229, slide)));
    // The window is 61 high, so the cut shape must be lower than 61 - 12 + 1 = 50 rows.
    EXPECT_LT(shown.boundingRect().height(), hint.height() - slide + 1);
    EXPECT_FALSE(hint.testAttribute(Qt::WA_TranslucentBackground));
}

class SideBarTest : public HostWindow
{
protected:
    SideBarTest()
    {
        m_bar.setGeometry(0, 0, 200, 400);
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_unique<TMenuSideBarItem>();
            item->Caption = QStringLiteral("Entry %1").arg(i);
            item->ImageIndex = i;
            // The bar gets the plain pointer while m_items keeps ownership; moving the unique_ptr
            // afterwards does not change the entry's address.
            m_bar.AddItem(item.get());
            m_items.push_back(std::move(item));
        }
    }

    // Declared before the bar, so the entries are destroyed after it.
    std::vector<std::unique_ptr<TMenuSideBarItem>> m_items;
    TMenuSideBar m_bar{&m_window};
};

TEST_F(SideBarTest, EntryGeometryAndHits)
{
    // Both corners are inclusive: an entry is 39 rows high and the next one starts 40 rows further
    // down, after a gap of one row.
    EXPECT_EQ(m_bar.EntryRect(0), QRect(QPoint(0, 15), QPoint(197, 53)));
    EXPECT_EQ(m_bar.EntryRect(1), QRect(QPoint(0, 55), QPoint(197, 93)));
    const struct
    {
        // The gap row below an entry still belongs to it: row 54 hits entry 0, and row 134 entry
        // 2, whose rectangle ends at 133.
        int y, entry;
    } hits[] = {{5, -1}, {14, -1}, {15, 0}, {54, 0}, {55, 1}, {134, 2}, {135, -1}, {399, -1}};
    for (const auto &h : hits)
        EXPECT_EQ(m_bar.EntryAt(h.y), h.entry) << h.y;
    // The exit entry ends at the bar's bottom.
    m_bar.setCanExit(true);
    EXPECT_EQ(m_bar.ExitRect(), QRect(QPoint(0, 361), QPoint(197, 399)));
    EXPECT_EQ(m_bar.EntryAt(380), TMenuSideBar::ExitEntry);
    // Row 360, just above the exit entry, hits nothing, since the three ordinary entries ended at
    // row 134.
    EXPECT_EQ(m_bar.EntryAt(360), -1);
}

TEST_F(SideBarTest, ExitEntryBelowOverfullEntriesMovesDownOnly)
{
    m_bar.setCanExit(true);
    m_bar.resize(200, 100);
    // At the bottom of a 100 pixel bar the exit entry would cover rows 61 to 99 and overlap entry
    // 1. It takes the place of a fourth entry instead, rows 135 to 173, although that lies below
    // the visible bar.
    EXPECT_EQ(m_bar.ExitRect(), m_bar.EntryRect(3));
    EXPECT_EQ(m_bar.EntryAt(140), TMenuSideBar::ExitEntry);
}

TEST_F(SideBarTest, ClicksRaiseTheEntryIndex)
{
    show();
    QSignalSpy clicks(&m_bar, &TMenuSideBar::OnMenuItemClick);
    QTest::mouseClick(&m_bar, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&m_bar, Qt::LeftButton, {}, QPoint(50, 60));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    QTest::mouseClick(&m_bar, Qt::LeftButton, {}, QPoint(50, 390));
    EXPECT_EQ(clicks.count(), 1);  // no exit entry without CanExit
    m_bar.setCanExit(true);
    QTest::mouseClick(&m_bar, Qt::LeftButton, {}, QPoint(50, 390));
    ASSERT_EQ(clicks.count(), 2);
    // In the signal -1 means the exit entry, whereas EntryAt uses -1 for no entry, where a click
    // raises no signal.
    EXPECT_EQ(clicks[1][0].toInt(), -1);
}

TEST_F(SideBarTest, PointerCursor)
{
    show();
    m_bar.setSelectedIndex(1);
    QTest::mouseMove(&m_bar, QPoint(50, 20));
    EXPECT_EQ(m_bar.MouseOverIndex(), 0);
    EXPECT_EQ(m_bar.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&m_bar, QPoint(50, 60));
    EXPECT_EQ(m_bar.MouseOverIndex(), 1);
    // The selected entry still counts as under the pointer but keeps the arrow, as choosing it
    // again is not offered by the cursor.
    EXPECT_EQ(m_bar.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(&m_bar, QPoint(50, 300));
    EXPECT_EQ(m_bar.MouseOverIndex(), -1);
    EXPECT_EQ(m_bar.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SideBarTest, EntriesStayTheirModules)
{
    TMenuSideBarItem replacement;
    replacement.Caption = QStringLiteral("New");
    m_bar.SetItem(1, &replacement);
    EXPECT_EQ(m_bar.Item(1), &replacement);
    // The replaced entry is untouched and still usable by its module.
    EXPECT_EQ(m_items[1]->Caption, QLatin1String("Entry 1"));
    m_bar.setSelectedIndex(2);
    // Clear drops the pointers without deleting the entries, and here it also lets go of the local
    // replacement before that goes out of scope. The selection falls back to -1 because its index
    // no longer names an entry.
    m_bar.Clear();
    EXPECT_EQ(m_bar.Count(), 0);
    EXPECT_EQ(m_bar.SelectedIndex(), -1);
    EXPECT_EQ(m_items[0]->Caption, QLatin1String("Entry 0"));
}

TEST_F(SideBarTest, Painting)
{
    const QImage image = m_bar.PanelImage();
    EXPECT_EQ(image.pixel(199, 10), qRgb(218, 217, 215));
    EXPECT_EQ(image.pixel(100, 2), qRgb(82, 82, 82));
    // The pointer entry is darkened toward $101010 by 48.
    const QRgb plain = image.pixel(150, 100);
    // Row 100 lies in entry 2. Clearing the selection leaves the pointer as the reason for its
    // different colour.
    m_bar.setSelectedIndex(-1);
    show();
    QTest::mouseMove(&m_bar, QPoint(50, 100));
    ASSERT_EQ(m_bar.MouseOverIndex(), 2);
    const QRgb darker = m_bar.PanelImage().pixel(150, 100);
    // A channel of 71 gives 71 + 48 * (16 - 71) / 255 = 60.65, rounded to 61.
    const auto blend = [](int p) { return int(std::nearbyint(48 * (16 - p) / 255.0 + p)); };
    EXPECT_EQ(darker, qRgb(blend(qRed(plain)), blend(qGreen(plain)), blend(qBlue(plain))));
}

TEST_F(HostWindow, TransparentPanelLetsClicksThrough)
{
    TTransparentPanel panel(&m_window);
    panel.setGeometry(0, 0, 100, 100);
    // With this attribute Qt passes mouse events to the widget beneath the panel.
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TransparentForMouseEvents));
}
