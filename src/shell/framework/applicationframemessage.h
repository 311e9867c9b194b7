#pragma once

#include "shell/controls/ownerdrawpanel.h"
#include "shell/framework/applicationframe.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressBar;
class QTextDocument;
class QTimer;
class TTaskList;
class TTaskListListener;
class TVistaButton;

// A panel at the bottom of a page: an icon, a bold title and an HTML
// description in the colours of its kind, with optional buttons, a close cross
// and an auto-hide countdown. As a task panel it follows a task list with a
// progress bar and Pause and Abort buttons, and turns into a success or error
// panel when the run ends.
class TApplicationFrameMessage : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    // The countdown's steps from the start of the auto-hide to the panel's end.
    static constexpr int CountdownSteps = 36;

    explicit TApplicationFrameMessage(QWidget *owner);
    ~TApplicationFrameMessage() override;

    TFrameMessageType MessageType() const { return m_messageType; }
    // Raises "unknown message type" for a value outside the kinds.
    void setMessageType(int value);
    QString Title() const { return m_title; }
    void setTitle(const QString &value);
    QString Description() const { return m_description; }
    void setDescription(const QString &value);
    int AutohideDelay() const { return m_autohideDelay; }
    void setAutohideDelay(int value);
    TTaskList *TaskList() const;
    // Binds the panel to the list, or unbinds it with nullptr.
    void setTaskList(TTaskList *value);
    bool CanCancel() const { return m_canCancel; }
    void setCanCancel(bool value);
    TApplicationFrame *ApplicationFrame() const;

    QString SuccessTitle;
    QString SuccessText;
    int SuccessAutohideDelay = 0;
    QString ErrorTitle;
    QString AbortTitle;
    QString AbortText;

    // A button on the panel: width 90, the application glyph appicon at the
    // left, placed at each layout.
    TVistaButton *AddButton(const QString &cap, int appicon, std::function<void()> click);
    const QList<TVistaButton *> &buttons() const { return m_buttons; }

    // The auto-hide countdown: its remaining steps, the timer's interval and
    // whether it runs. countdownTick is the timer's step.
    int countdown() const { return m_countdown; }
    int countdownInterval() const;
    bool countdownRunning() const;
    void countdownTick();
    // The arc's end angle of the countdown as it is drawn.
    int countdownArcAngle() const { return 360 - 10 * m_countdown; }

    QProgressBar *progressBar() const { return m_progress; }
    TVistaButton *abortButton() const { return m_abortButton; }
    TVistaButton *pauseButton() const { return m_pauseButton; }
    bool progressPaused() const { return m_progressPaused; }
    bool hover() const { return m_hover; }

    // Hides the panel and frees it after the current event.
    void release();
    bool isReleased() const { return m_released; }

    // Lays out the contents and sets the panel's height; painting does the same.
    void relayout();
    // The text the task panel shows beside its bar.
    QString taskCaption() const;

protected:
    void DrawPanel(QPainter &canvas) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void abortClicked();
    void pauseClicked();
    void taskFinished();
    void taskFailed(const std::exception *error);
    void taskStopped();
    bool overCross(const QPoint &pos) const;
    QString anchorAt(const QPoint &pos) const;
    QString documentHtml() const;
    // Writes where Abort stands in the window to the debug log when that changed.
    void logAbortPlace();

    TFrameMessageType m_messageType = fmtWarning;
    QString m_title;
    QString m_description;
    int m_autohideDelay = 0;
    int m_countdown = 0;
    bool m_canCancel = false;
    bool m_hover = false;
    bool m_painting = true;
    bool m_released = false;
    bool m_progressPaused = false;
    QPoint m_loggedAbortPlace;
    QString m_pressedAnchor;
    QImage m_icon;
    TColor m_textColor = 0;
    TColor m_backColor = 0;
    QTimer *m_timer = nullptr;
    QTextDocument *m_document = nullptr;
    QProgressBar *m_progress = nullptr;
    TVistaButton *m_abortButton = nullptr;
    TVistaButton *m_pauseButton = nullptr;
    QList<TVistaButton *> m_buttons;
    std::unique_ptr<TTaskListListener> m_listener;
    QPointer<TTaskList> m_taskList;
};
