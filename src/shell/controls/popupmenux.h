#pragma once

#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>

class QAction;
class TImageList;

// How a drop-down menu is placed against its anchor point.
enum TPopupAlignment { paLeft, paRight, paCenter };

// The image index of an action in the image list of the menu or button showing it
// (the action's property "ImageIndex"; -1 without one).
int ActionImageIndex(const QAction *action);
void SetActionImageIndex(QAction *action, int index);

// The popup menu of drop-down buttons and windows. Its items follow actions (caption,
// image from Images by the action's image index, enabled, checked when ShowCheckMarks
// is on, shortcut); a null action is a separator; the style draws the items. OnClose
// is raised once per closing, whatever closed the menu.
class TPopupMenuX : public QMenu
{
    Q_OBJECT

public:
    explicit TPopupMenuX(QWidget *parent = nullptr);

    const TImageList *Images() const { return m_images; }
    void setImages(const TImageList *images);
    bool ShowCheckMarks() const { return m_showCheckMarks; }
    void setShowCheckMarks(bool value);
    TPopupAlignment Alignment() const { return m_alignment; }
    void setAlignment(TPopupAlignment value) { m_alignment = value; }

    // Appends an item bound to action, or a separator for a null or separator action;
    // returns the item.
    QAction *AddItem(QAction *action);
    // The item drawn bold, as the default choice; null for none.
    void SetDefaultItem(QAction *item) { setDefaultAction(item); }

    bool Showing() const { return m_showing; }

    // Opens the menu at a screen point, placed by Alignment.
    void Popup(int X, int Y);
    // The screen point below a control where its drop-down menu is anchored: the
    // bottom-left, bottom centre or bottom-right by alignment.
    static QPoint AnchorBelow(const QWidget &control, TPopupAlignment alignment);
    // The top-left at which the menu of the given width opens for an anchor point.
    static QPoint AlignedTopLeft(QPoint anchor, int menuWidth, TPopupAlignment alignment);

signals:
    void OnClose();

private:
    void updateItem(QAction *item, QAction *action);

    const TImageList *m_images = nullptr;
    bool m_showCheckMarks = false;
    bool m_showing = false;
    TPopupAlignment m_alignment = paLeft;
    QList<QPair<QPointer<QAction>, QPointer<QAction>>> m_bound;  // item, action
};
