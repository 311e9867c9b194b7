#include "shell/mainwindow/maintabbar.h"

#include "shell/framework/applicationframe.h"
#include "shell/mainwindow/formmain.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMouseEvent>
#include <QPixmap>
#include <QWindow>

namespace {

// How far the pointer must leave the strip before a tab is torn off.
constexpr int TearOffDistance = 24;

} // namespace

void StartWindowMove(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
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
}

void TMainTabBar::mousePressEvent(QMouseEvent *event)
{
    m_pressedTab = -1;
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        if (index < 0) {
            StartWindowMove(this);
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
    if (m_pressedTab >= 0 && (event->buttons() & Qt::LeftButton)) {
        const QPoint pos = event->position().toPoint();
        const bool away = pos.y() < -TearOffDistance || pos.y() > height() + TearOffDistance;
        if (away) {
            const int index = currentIndex();
            // The strip lets go of its own move of the tab before the drag starts.
            QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                                Qt::NoButton, event->modifiers());
            QTabBar::mouseReleaseEvent(&release);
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
    QTabBar::mouseReleaseEvent(event);
}

void TMainTabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && tabAt(event->position().toPoint()) < 0) {
        ToggleWindowMaximized(this);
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
    const QPointer<TApplicationFrame> page = data->page;
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    drag->deleteLater();
    if (result == Qt::IgnoreAction)
        emit tabDroppedOutside(page.data(), QCursor::pos(), grabOrigin);
}
