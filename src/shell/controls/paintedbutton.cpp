/*
 * Handles the keyboard, focus and pointer entry for a button that a subclass paints. The handlers
 * change the hot part, the pressed flag and the popup flag, then request a repaint that draws from
 * them. A key press only sets the pressed look; the release acts, either through Click() or, with
 * a menu, through postShowMenu().
 */
#include "shell/controls/paintedbutton.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>

TPaintedButton::TPaintedButton(QWidget *parent, bool keyDownClearsPressed)
    : QWidget(parent), m_keyDownClearsPressed(keyDownClearsPressed)
{
    // Every pixel is painted each time: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, moves arrive only while a mouse button is held, and the hot part could not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    resize(57, 27);
}

void TPaintedButton::setDefault(bool value)
{
    if (m_default == value)
        return;
    m_default = value;
    update();
}

void TPaintedButton::enterEvent(QEnterEvent *event)
{
    m_popup = false;
    m_buttonDown = false;
    m_btnIdx = -1;
    update();
    QWidget::enterEvent(event);
    emit OnMouseEnter();
}

void TPaintedButton::keyPressEvent(QKeyEvent *event)
{
    if (m_keyDownClearsPressed)
        m_buttonDown = false;
    m_popup = false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        m_buttonDown = true;
        m_btnIdx = 0;
        // Painted at once, so that even a quick tap shows the pressed look.
        repaint();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        event->accept();
        focusNextPrevChild(event->key() == Qt::Key_Right);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        if (m_dropDownMenu) {
            m_buttonDown = true;
            m_btnIdx = 0;
            repaint();
        } else {
            focusNextPrevChild(event->key() == Qt::Key_Down);
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TPaintedButton::keyReleaseEvent(QKeyEvent *event)
{
    // A held key can send repeated releases; acting on them would click again and again.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    m_buttonDown = false;
    m_popup = false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        if (m_dropDownMenu) {
            // m_btnIdx stays 0 here, so the button remains hot while its menu opens.
            postShowMenu();
        } else {
            // The idle look is on screen before Click() runs its handlers.
            m_btnIdx = -1;
            repaint();
            Click();
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        if (m_dropDownMenu) {
            m_btnIdx = 0;
            postShowMenu();
        }
        return;
    default:
        QWidget::keyReleaseEvent(event);
    }
}

void TPaintedButton::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void TPaintedButton::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
