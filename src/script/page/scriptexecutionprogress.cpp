#include "script/page/scriptexecutionprogress.h"

#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"

#include <QProgressBar>
#include <QResizeEvent>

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
    if (m_cancelBtn)
        return;
    const TImageList &glyphs = FormSharedComponents().ilApplicationGlyphs();
    m_cancelBtn = new TVistaButton(this);
    m_cancelBtn->setObjectName(QStringLiteral("btnAbort"));
    m_cancelBtn->setCaption(QStringLiteral("Abort"));
    m_cancelBtn->setImages(&glyphs);
    m_cancelBtn->setImageIndex(2);
    m_cancelBtn->setFlat(false);
    connect(m_cancelBtn, &TVistaButton::OnClick, this, [this] {
        if (m_onHalt)
            m_onHalt(this);
    });
    m_pauseBtn = new TVistaButton(this);
    m_pauseBtn->setObjectName(QStringLiteral("btnPause"));
    m_pauseBtn->setCaption(QStringLiteral("Pause"));
    m_pauseBtn->setImages(&glyphs);
    m_pauseBtn->setImageIndex(38);
    m_pauseBtn->setFlat(false);
    connect(m_pauseBtn, &TVistaButton::OnClick, this, [this] {
        if (m_onResumePause)
            m_onResumePause(this);
    });
    m_cancelBtn->show();
    m_pauseBtn->show();
    placeControls();
}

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
