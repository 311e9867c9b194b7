#pragma once

#include "shared_resources/tcolor.h"

#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QTabBar>

class TApplicationFrame;
class TFormMain;

// What a torn tab carries while it is dragged: the window it comes from and its
// page (both weakly: either may go during the drag).
class TTornTabMimeData : public QMimeData
{
    Q_OBJECT

public:
    static QString mimeType() { return QStringLiteral("application/x-quelvar-torn-tab"); }

    QPointer<TFormMain> source;
    QPointer<TApplicationFrame> page;
};

// The tab strip of a main window: closable, movable tabs in the window's colours;
// a tab dragged away from the strip is torn off through a drag of its own. A
// press on free space of the strip moves the window, a double-click there
// maximizes or restores it.
class TMainTabBar : public QTabBar
{
    Q_OBJECT

public:
    // The strip's colours: the active tab and its text, the text of the tab
    // under the pointer and of the other tabs.
    static constexpr TColor ActiveTabColour = 0x00464747;
    static constexpr TColor ActiveTextColour = 0x00FFFFFF;
    static constexpr TColor HotTextColour = 0x00000000;
    static constexpr TColor InactiveTextColour = 0x000A0A0A;

    explicit TMainTabBar(QWidget *parent = nullptr);

    // The tab under the pointer, -1 for none.
    int HotIndex() const { return m_hotIndex; }

signals:
    // The tab of page was dragged out and dropped where no window took it:
    // cursor is the screen point of the drop, grabOrigin the point of the strip
    // where the tab was grabbed. The page is nullptr when it went during the drag.
    void tabDroppedOutside(TApplicationFrame *page, QPoint cursor, QPoint grabOrigin);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void tearOff(int index);

    int m_pressedTab = -1;
    int m_hotIndex = -1;
    QPoint m_pressPos;
};

// Moves the top-level window of a widget the way its title bar would, and
// toggles maximized on a double-click.
void StartWindowMove(QWidget *widget);
void ToggleWindowMaximized(QWidget *widget);
