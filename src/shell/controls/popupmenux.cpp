/*
 * Builds a popup menu whose items mirror actions owned elsewhere. AddItem makes a separate item
 * for each action and ties the two together: changes of the action flow to the item through
 * updateItem, and a chosen item triggers the action. The bound pairs are kept so that a new image
 * list or check-mark setting can refresh the items already there.
 */
#include "shell/controls/popupmenux.h"

#include "shared_resources/imagelist.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QVariant>

int ActionImageIndex(const QAction *action)
{
    const QVariant value = action ? action->property("ImageIndex") : QVariant();
    return value.isValid() ? value.toInt() : -1;
}

void SetActionImageIndex(QAction *action, int index)
{
    action->setProperty("ImageIndex", index);
}

TPopupMenuX::TPopupMenuX(QWidget *parent)
    : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, [this] { m_showing = true; });
    // Hiding ends every way of closing: a chosen item, Escape, a click outside.
    connect(this, &QMenu::aboutToHide, this, [this] {
        // A hide without a show before it raises nothing. The flag falls before the signal, so a
        // slot already sees Showing() as false.
        if (!m_showing)
            return;
        m_showing = false;
        emit OnClose();
    });
}

void TPopupMenuX::setImages(const TImageList *images)
{
    m_images = images;
    // Pairs whose item or action has been deleted stay in the list as null pointers and are
    // skipped.
    for (const auto &[item, action] : m_bound)
        if (item && action)
            updateItem(item, action);
}

void TPopupMenuX::setShowCheckMarks(bool value)
{
    m_showCheckMarks = value;
    for (const auto &[item, action] : m_bound)
        if (item && action)
            updateItem(item, action);
}

QAction *TPopupMenuX::AddItem(QAction *action)
{
    // No action, or a separator action, stands for a line between items.
    if (!action || action->isSeparator())
        return addSeparator();
    // An item of its own, so that the menu's images and check-mark choice never
    // change the action other controls show.
    QAction *item = addAction(action->text());
    updateItem(item, action);
    // The item is the context object, so the connection ends with either side and the captured
    // pointers are not used after deletion.
    connect(action, &QAction::changed, item, [this, item, action] { updateItem(item, action); });
    connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    m_bound.append(qMakePair(QPointer<QAction>(item), QPointer<QAction>(action)));
    return item;
}

void TPopupMenuX::updateItem(QAction *item, QAction *action)
{
    item->setText(action->text());
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
    item->setShortcut(action->shortcut());
    item->setCheckable(m_showCheckMarks && action->isCheckable());
    item->setChecked(m_showCheckMarks && action->isChecked());
    // An index outside the list, such as 5 with five images, falls back to the action's own icon.
    const int index = ActionImageIndex(action);
    if (m_images && index >= 0 && index < m_images->Count())
        item->setIcon(QIcon(QPixmap::fromImage(m_images->Image(index))));
    else
        item->setIcon(action->icon());
}

QPoint TPopupMenuX::AlignedTopLeft(QPoint anchor, int menuWidth, TPopupAlignment alignment)
{
    // For an anchor at x 300 and a menu 120 wide, paRight gives 180 and paCenter 240.
    switch (alignment) {
    case paRight: return QPoint(anchor.x() - menuWidth, anchor.y());
    case paCenter: return QPoint(anchor.x() - menuWidth / 2, anchor.y());
    default: return anchor;
    }
}

QPoint TPopupMenuX::AnchorBelow(const QWidget &control, TPopupAlignment alignment)
{
    QPoint anchor(0, control.height());
    if (alignment == paCenter)
        anchor.setX(control.width() / 2);
    else if (alignment == paRight)
        anchor.setX(control.width());
    return control.mapToGlobal(anchor);
}

void TPopupMenuX::Popup(int X, int Y)
{
    // The size hint is used because a menu not yet shown may not have its final width.
    popup(AlignedTopLeft(QPoint(X, Y), sizeHint().width(), m_alignment));
}
