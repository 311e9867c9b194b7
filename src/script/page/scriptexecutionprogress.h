#pragma once

// The strip shown below the module log during a run: a progress bar and the
// "Pause"/"Resume" and "Abort" buttons, following the run's events.

#include "script/runtime/scriptmodule.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QProgressBar;
class TVistaButton;

class TFrameScriptExecutionProgress : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameScriptExecutionProgress(QWidget *parent = nullptr);

    // Makes the two buttons; main thread only.
    void DoInit();
    // Follows a run's event. sceLogAdded, which may come on the script thread,
    // is ignored before anything is touched.
    void NotifyScriptEvent(TScriptEvent event);

    void SetOnHalt(std::function<void(TFrameScriptExecutionProgress *)> handler) { m_onHalt = std::move(handler); }
    void SetOnResumePause(std::function<void(TFrameScriptExecutionProgress *)> handler)
    {
        m_onResumePause = std::move(handler);
    }

    QProgressBar *ProgressBar() const { return m_progressBar; }
    TVistaButton *CancelButton() const { return m_cancelBtn; }
    TVistaButton *PauseButton() const { return m_pauseBtn; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeControls();
    void setButtons(bool enabled, const QString &pauseCaption, int pauseImage);

    QProgressBar *m_progressBar = nullptr;
    TVistaButton *m_cancelBtn = nullptr;
    TVistaButton *m_pauseBtn = nullptr;
    std::function<void(TFrameScriptExecutionProgress *)> m_onHalt;
    std::function<void(TFrameScriptExecutionProgress *)> m_onResumePause;
};
