/*
 * Runs a tab strip that sorts each left press into one of two gestures. A press on a tab is kept
 * in m_pressedTab and m_pressPos and may end in a tear-off, while a press on free space goes to
 * m_caption and may move the window. Pointer moves are offered to the caption first, then to the
 * tear-off test, and otherwise to QTabBar for its own reordering. A tear-off blocks in a drag
 * until the drop and then reports a tab that no target took. Size hint, title rectangle and
 * painting share the same margins, so they must change together.
 */
#include "shell/mainwindow/maintabbar.h"

#include "shell/framework/applicationframe.h"
#include "shell/mainwindow/formmain.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace maintabbarparts {

// How far the pointer must leave the strip before a tab is torn off.
constexpr int TearOffDistance = 24;

} // namespace maintabbarparts

void StartWindowMove(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    // The handle is null until the native window exists, so a widget that was not shown yet is
    // left alone.
    if (window && window->windowHandle())
        window->windowHandle()->startSystemMove();
}

void ToggleWindowMaximized(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return;
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void TCaptionGesture::press(QPoint globalPos)
{
    m_pressed = true;
    m_origin = globalPos;
}

bool TCaptionGesture::move(QWidget *widget, QPoint globalPos, Qt::MouseButtons buttons)
{
    if (!m_pressed || !(buttons & Qt::LeftButton))
        return false;
    // The distance counts from the press as the sum of both axes. With a start distance of 10, an
    // offset of (6, 4) starts the move and (6, 3) does not.
    if ((globalPos - m_origin).manhattanLength() < QApplication::startDragDistance())
        return false;
    // Cleared before the starter runs, since the window system may keep the release for itself.
    // One press thus starts at most one move.
    m_pressed = false;
    WindowMoveStarter()(widget);
    return true;
}

void TCaptionGesture::doubleClick(QWidget *widget)
{
    m_pressed = false;
    ToggleWindowMaximized(widget);
}

std::function<void(QWidget *)> &TCaptionGesture::WindowMoveStarter()
{
    // Shared by every gesture and returned by reference, so assigning to the result replaces the
    // starter for all strips.
    static std::function<void(QWidget *)> starter = StartWindowMove;
    return starter;
}

TMainTabBar::TMainTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setTabsClosable(true);
    setMovable(true);
    setExpanding(false);
    setDocumentMode(true);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideRight);
    setDrawBase(false);
    setMouseTracking(true);
}

namespace maintabbarparts {

// The left margin of a title.
constexpr int TitleLeft = 12;

// The room the close button takes at a tab's right end, with the style's padding.
int closeButtonRoom(const QTabBar &bar)
{
    const int padding = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar) / 2;
    return bar.style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, &bar) + padding;
}

} // namespace maintabbarparts

QSize TMainTabBar::tabSizeHint(int index) const
{
    // Room for the text between a left margin and the close button.
    const int text = fontMetrics().horizontalAdvance(tabText(index));
    const int room = maintabbarparts::TitleLeft + TitleGap + maintabbarparts::closeButtonRoom(*this);
    // With a close button room of 28 the extra room is 12 + 6 + 28 = 46: a text of 100 gives 146,
    // one of 50 is raised to 110, and one of 300 is cut to 240 and elided when painted.
    return {std::clamp(text + room, 110, 240), fontMetrics().height() + 14};
}

QRect TMainTabBar::TitleRect(int index) const
{
    const QRect tab = tabRect(index);
    // QRect::right() is the last pixel inside the tab. A tab at 0 with width 146 and a button room
    // of 28 ends its title at 145 - 28 - 6 = 111, which leaves 12 to 111, the 100 pixels the size
    // hint planned for.
    int right = tab.right() - maintabbarparts::closeButtonRoom(*this) - TitleGap;
    // The button where the strip placed it, when it has one.
    if (const QWidget *close = tabButton(index, QTabBar::RightSide); close && !close->isHidden())
        right = std::min(right, close->geometry().left() - TitleGap);
    return QRect(QPoint(tab.left() + maintabbarparts::TitleLeft, tab.top()), QPoint(right, tab.bottom()));
}

// The base class is not called, so the tabs' look comes entirely from here. The close buttons are
// child widgets and paint themselves.
void TMainTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool active = i == currentIndex();
        if (active)
            painter.fillRect(r, TColorToQColor(ActiveTabColour));
        painter.setPen(TColorToQColor(active ? ActiveTextColour : i == m_hotIndex ? HotTextColour : InactiveTextColour));
        const QRect textRect = TitleRect(i);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(tabText(i), Qt::ElideRight, textRect.width()));
    }
}

void TMainTabBar::leaveEvent(QEvent *event)
{
    QTabBar::leaveEvent(event);
    m_hotIndex = -1;
    update();
}

void TMainTabBar::mousePressEvent(QMouseEvent *event)
{
    // Reset for every button, so a press that is not a left press on a tab cannot leave an old tab
    // ready for tearing off.
    m_pressedTab = -1;
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        if (index < 0) {
            m_caption.press(event->globalPosition().toPoint());
            event->accept();
            return;
        }
        m_pressedTab = index;
        m_pressPos = event->position().toPoint();
    }
    QTabBar::mousePressEvent(event);
}

void TMainTabBar::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so this also runs while no button is held and keeps the hot tab
    // current.
    const int hot = tabAt(event->position().toPoint());
    if (hot != m_hotIndex) {
        m_hotIndex = hot;
        update();
    }
    if (m_caption.move(this, event->globalPosition().toPoint(), event->buttons())) {
        event->accept();
        return;
    }
    if (m_pressedTab >= 0 && (event->buttons() & Qt::LeftButton)) {
        const QPoint pos = event->position().toPoint();
        const int distance = maintabbarparts::TearOffDistance;
        // Only the vertical distance counts, so sideways drags stay reordering. In a strip 30
        // high, y = -25 or 55 tears the tab off, while -24 and 54 do not.
        const bool away = pos.y() < -distance || pos.y() > height() + distance;
        if (away) {
            // Reordering may have moved the tab since the press, which would make m_pressedTab
            // stale; the current index follows the moved tab.
            const int index = currentIndex();
            // The strip lets go of its own move of the tab before the drag starts.
            QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                                Qt::NoButton, event->modifiers());
            QTabBar::mouseReleaseEvent(&release);
            // Cleared before tearOff, which blocks in the drag's event loop, so that further moves
            // cannot start a second drag.
            m_pressedTab = -1;
            tearOff(index);
            return;
        }
    }
    QTabBar::mouseMoveEvent(event);
}

void TMainTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedTab = -1;
    m_caption.release();
    QTabBar::mouseReleaseEvent(event);
}

void TMainTabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && tabAt(event->position().toPoint()) < 0) {
        m_caption.doubleClick(this);
        event->accept();
        return;
    }
    QTabBar::mouseDoubleClickEvent(event);
}

void TMainTabBar::tearOff(int index)
{
    auto *form = qobject_cast<TFormMain *>(window());
    if (!form || index < 0)
        return;
    const QPoint grabOrigin = m_pressPos;
    auto *data = new TTornTabMimeData;
    data->source = form;
    data->page = form->TabFrame(index);
    data->setData(TTornTabMimeData::mimeType(), QByteArray());
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab(tabRect(index)));
    drag->setHotSpot(grabOrigin - tabRect(index).topLeft());
    // The drag owns the mime data, which may be gone after exec, so the page is copied out first.
    // The weak pointer turns null if the page is destroyed meanwhile.
    const QPointer<TApplicationFrame> page = data->page;
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    drag->deleteLater();
    if (result == Qt::IgnoreAction)
        emit tabDroppedOutside(page.data(), QCursor::pos(), grabOrigin);
}
