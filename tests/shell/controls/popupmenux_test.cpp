// The popup menu: items from actions, placement, and one close event per closing.
#include "controls_test_support.h"

#include "shared_resources/imagelist.h"
#include "shell/controls/popupmenux.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

// Builds popup menus from existing actions and checks that their items stay tied to those actions,
// that placement follows the alignment, and that closing is reported once. AddItem returns an item
// of the menu's own: changes to the source action reach it, and triggering it triggers the source.
// The last test really shows the menu and waits for it to become visible before it sends input.
TEST(PopupMenuX, ItemsFollowTheirActions)
{
    TImageList images(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images.Add(red);
    TPopupMenuX menu;
    menu.setImages(&images);
    QAction plain(QStringLiteral("Plain"));
    QAction checked(QStringLiteral("Checked"));
    checked.setCheckable(true);
    checked.setChecked(true);
    checked.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    // Index 0 is the red picture added above, the first in the list.
    SetActionImageIndex(&checked, 0);
    QAction *first = menu.AddItem(&plain);
    QAction *separator = menu.AddItem(nullptr);
    QAction *second = menu.AddItem(&checked);
    EXPECT_TRUE(separator->isSeparator());
    // A separator action is a line too, not an empty item.
    QAction line;
    line.setSeparator(true);
    QAction *drawn = menu.AddItem(&line);
    EXPECT_TRUE(drawn->isSeparator());
    EXPECT_EQ(menu.actions().size(), 4);
    EXPECT_FALSE(second->isChecked());  // without ShowCheckMarks
    EXPECT_FALSE(second->icon().isNull());
    EXPECT_EQ(second->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    // Switching this on also updates items that were added before.
    menu.setShowCheckMarks(true);
    EXPECT_TRUE(second->isChecked());
    plain.setEnabled(false);
    plain.setText(QStringLiteral("Renamed"));
    EXPECT_FALSE(first->isEnabled());
    EXPECT_EQ(first->text(), QLatin1String("Renamed"));
    QSignalSpy triggered(&plain, &QAction::triggered);
    // A disabled action ignores trigger(), so the source is enabled again first, and the item
    // follows it.
    plain.setEnabled(true);
    first->trigger();
    EXPECT_EQ(triggered.count(), 1);
    menu.SetDefaultItem(first);
    EXPECT_EQ(menu.defaultAction(), first);
}

TEST(PopupMenuX, Alignment)
{
    const QPoint anchor(300, 100);
    EXPECT_EQ(TPopupMenuX::AlignedTopLeft(anchor, 80, paLeft), QPoint(300, 100));
    EXPECT_EQ(TPopupMenuX::AlignedTopLeft(anchor, 80, paRight), QPoint(220, 100));
    // The centre case moves left by half the width: 300 - 40 = 260.
    EXPECT_EQ(TPopupMenuX::AlignedTopLeft(anchor, 80, paCenter), QPoint(260, 100));
}

TEST(PopupMenuX, OnCloseOncePerClosing)
{
    TPopupMenuX menu;
    QAction entry(QStringLiteral("Entry"));
    menu.AddItem(&entry);
    QSignalSpy closes(&menu, &TPopupMenuX::OnClose);
    // Escape, an outside click and a chosen item each close it once.
    menu.Popup(100, 100);
    QTRY_VERIFY(menu.isVisible());
    EXPECT_TRUE(menu.Showing());
    QTest::keyClick(&menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu.isVisible());
    EXPECT_EQ(closes.count(), 1);
    EXPECT_FALSE(menu.Showing());

    menu.Popup(100, 100);
    QTRY_VERIFY(menu.isVisible());
    // The point is relative to the menu, so it falls outside it.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(-50, -50));
    QTRY_VERIFY(!menu.isVisible());
    EXPECT_EQ(closes.count(), 2);

    QSignalSpy chosen(&entry, &QAction::triggered);
    menu.Popup(100, 100);
    QTRY_VERIFY(menu.isVisible());
    menu.actions().first()->trigger();
    // Triggering the action from code does not close the menu, so it is closed here, and the two
    // together must count as one closing.
    menu.close();
    EXPECT_EQ(closes.count(), 3);
    EXPECT_EQ(chosen.count(), 1);
}
