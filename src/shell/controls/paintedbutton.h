#pragma once

#include "shell/controls/popupmenux.h"

#include <QPointer>
#include <QWidget>

class QEnterEvent;
class QFocusEvent;
class QKeyEvent;

// What the painted push buttons share: the hot part, the pressed state, the
// drop-down menu and the keyboard (Enter and Space click on key up, Left and Right
// move to the previous or next tab stop, Up and Down open the menu or move the focus).
class TPaintedButton : public QWidget
{
    Q_OBJECT

public:
    TPopupMenuX *DropDownMenu() const { return m_dropDownMenu; }
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    // The default button of its page (Return in an entry box clicks it): drawn
    // with its frame also while idle.
    bool Default() const { return m_default; }
    void setDefault(bool value);
    void setTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); }

    // The normal click: OnClick, then the action.
    virtual void Click() = 0;

    // The hot part: -1 none, 0 the button, 1 the arrow zone (the rightmost 20 pixels).
    int HotPart() const { return m_btnIdx; }
    bool ButtonDown() const { return m_buttonDown; }
    bool PopupShowing() const { return m_popup; }

signals:
    void OnClick();
    void OnPopup();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    // keyDownClearsPressed: a key press first leaves the pressed state.
    TPaintedButton(QWidget *parent, bool keyDownClearsPressed);

    // Opens the drop-down menu after the current event (once per press).
    virtual void postShowMenu() = 0;

    // The part of the button at x: 1 in the arrow zone, else 0.
    int partAt(qreal x) const { return x > width() - 20 ? 1 : 0; }

    void enterEvent(QEnterEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    int m_btnIdx = -1;
    bool m_buttonDown = false;
    bool m_popup = false;
    QPointer<TPopupMenuX> m_dropDownMenu;

private:
    bool m_keyDownClearsPressed;
    bool m_default = false;
};
