#pragma once

#include "shared_resources/tcolor.h"

#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QTabBar>

#include <functional>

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

// Free space of a window's header acting as its title bar: dragging it moves
// the window through the window system, a double-click maximizes or restores
// it. The move starts only once the pointer was dragged: a window manager takes
// the pointer for a move, and a move begun at the press would swallow the
// second click of every double-click.
class TCaptionGesture
{
public:
    void press(QPoint globalPos);
    // A move of the pointer; true when it started the window's move.
    bool move(QWidget *widget, QPoint globalPos, Qt::MouseButtons buttons);
    void release() { m_pressed = false; }
    void doubleClick(QWidget *widget);

    // Starts the window system's move of a widget's window; tests replace it.
    static std::function<void(QWidget *)> &WindowMoveStarter();

private:
    bool m_pressed = false;
    QPoint m_origin;
};

// The tab strip of a main window: closable, movable tabs in the window's colours;
// a tab dragged away from the strip is torn off through a drag of its own. Free
// space of the strip is part of the header's title bar (TCaptionGesture).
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
    // Where a tab's title is drawn: after a left margin, ending a gap before the
    // tab's close button.
    QRect TitleRect(int index) const;
    // The pixels between a title and its close button.
    static constexpr int TitleGap = 6;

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
    TCaptionGesture m_caption;
};

// Moves the top-level window of a widget the way its title bar would, and
// toggles maximized on a double-click.
void StartWindowMove(QWidget *widget);
void ToggleWindowMaximized(QWidget *widget);
