/*
 * Shows a progress bar with Abort and Pause buttons and keeps the buttons in step with script
 * events. The bar is made at construction, the buttons at the first DoInit, which any event other
 * than sceLogAdded triggers. Clicks go to the handlers held by the widget.
 */
#include "script/page/scriptexecutionprogress.h"

#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"

#include <QProgressBar>
#include <QString>
#include <QResizeEvent>

#include <functional>

TFrameScriptExecutionProgress::TFrameScriptExecutionProgress(QWidget *parent) : QWidget(parent)
{
    resize(642, 36);
    setMinimumHeight(36);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setTextVisible(false);
    placeControls();
}

void TFrameScriptExecutionProgress::DoInit()
{
    // Makes repeated calls harmless: the buttons are built and connected once.
    if (m_cancelBtn)
        return;
    const TImageList &glyphs = FormSharedComponents().ilApplicationGlyphs();
    const auto makeButton = [this, &glyphs](const char *name, const QString &caption, int image,
                                            std::function<void(TFrameScriptExecutionProgress *)> &handler) {
        auto *button = new TVistaButton(this);
        button->setObjectName(QLatin1String(name));
        button->setCaption(caption);
        button->setImages(&glyphs);
        button->setImageIndex(image);
        button->setFlat(false);
        // The handler is captured by reference, so one assigned or replaced after the buttons
        // exist is the one called. An empty handler makes the click do nothing.
        connect(button, &TVistaButton::OnClick, this, [this, &handler] {
            if (handler)
                handler(this);
        });
        return button;
    };
    m_cancelBtn = makeButton("btnAbort", QStringLiteral("Abort"), 2, m_onHalt);
    m_pauseBtn = makeButton("btnPause", QStringLiteral("Pause"), 38, m_onResumePause);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_cancelBtn->show();
    m_pauseBtn->show();
    placeControls();
}

// Needs the buttons from DoInit. An empty caption keeps both the caption and the picture, and
// pauseImage is then ignored.
void TFrameScriptExecutionProgress::setButtons(bool enabled, const QString &pauseCaption, int pauseImage)
{
    m_cancelBtn->setEnabled(enabled);
    m_pauseBtn->setEnabled(enabled);
    if (!pauseCaption.isEmpty()) {
        m_pauseBtn->setCaption(pauseCaption);
        m_pauseBtn->setImageIndex(pauseImage);
    }
}

void TFrameScriptExecutionProgress::NotifyScriptEvent(TScriptEvent event)
{
    if (event == sceLogAdded)
        return;
    DoInit();
    switch (event) {
    case sceStarting:
    case sceResumed:
        // Setting the caption at a start also clears a "Resume" left by a run that was halted
        // while paused.
        setButtons(true, QStringLiteral("Pause"), 38);
        break;
    case scePaused:
        setButtons(true, QStringLiteral("Resume"), 37);
        break;
    case sceHalting:
        setButtons(false, QString(), 0);
        break;
    default:
        break;
    }
}

void TFrameScriptExecutionProgress::placeControls()
{
    const int w = width();
    const int h = height();
    m_progressBar->setGeometry(20, (h - 21) / 2, 300, 21);
    // The constructor lays out before the buttons exist, hence the null tests. At width 642 Abort
    // spans 542 to 622 and Pause 457 to 537, a gap of 5.
    if (m_cancelBtn)
        m_cancelBtn->setGeometry(w - 100, (h - 23) / 2, 80, 23);
    if (m_pauseBtn)
        m_pauseBtn->setGeometry(w - 185, (h - 23) / 2, 80, 23);
}

void TFrameScriptExecutionProgress::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}
