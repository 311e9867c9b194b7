/*
 * Keeps two lists of raw pointers, one of modules and one of frames, and passes display requests
 * on to callbacks. A show or replace request throws NoFrontEndException when its callback is
 * unbound, whereas an unbound notification is skipped. Modules leave either through a queued
 * release, which runs later from the event loop, or in the destructor, which disposes of those
 * still listed.
 */
#include "shell/framework/applicationmanager.h"

#include "core/cli/logger.h"
#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmodule.h"

#include <QMetaObject>

TApplicationManager::TApplicationManager(QObject *owner)
    : QObject(owner)
{
}

TApplicationManager::~TApplicationManager()
{
    // Ends only because dispose() takes the module off the list. The first entry is read anew each
    // round, so a disposal that removes further modules does no harm.
    while (!m_modules.isEmpty())
        m_modules.first()->dispose();
    m_frames.clear();
}

bool TApplicationManager::listsModule(const TApplicationModule *module) const
{
    return module && m_modules.contains(const_cast<TApplicationModule *>(module));
}

bool TApplicationManager::listsFrame(const TApplicationFrame *frame) const
{
    return frame && m_frames.contains(const_cast<TApplicationFrame *>(frame));
}

void TApplicationManager::ShowFrame(TApplicationFrame *frame, QWidget *preferedForm)
{
    if (!OnShowFrame)
        throw NoFrontEndException(QStringLiteral("Application manager has no GUI frontend for showing frames"));
    OnShowFrame(this, frame, preferedForm);
}

void TApplicationManager::ShowFrameAfter(TApplicationFrame *frame, TApplicationFrame *afterFrame)
{
    if (!OnShowFrameAfter)
        throw NoFrontEndException(QStringLiteral("Application manager has no GUI frontend for showing frames"));
    OnShowFrameAfter(this, frame, afterFrame);
}

void TApplicationManager::ReplaceFrame(TApplicationFrame *frame, TApplicationFrame *oldFrame, bool freeOld)
{
    if (!OnReplaceFrame)
        throw NoFrontEndException(QStringLiteral("Application manager has no GUI frontend for replacing frames"));
    OnReplaceFrame(this, frame, oldFrame);
    if (freeOld && oldFrame) {
        TApplicationModule *oldModule = oldFrame->Module();
        // The module must drop its main frame before the release, or it would go on pointing at a
        // frame on its way out.
        if (oldModule && oldModule->GetMainFrame() == oldFrame)
            oldModule->SetAsMainFrame(nullptr);
        oldFrame->Release();
    }
}

void TApplicationManager::FrameInfoUpdated(TApplicationFrame *frame)
{
    if (OnFrameInfoUpdated)
        OnFrameInfoUpdated(this, frame);
}

void TApplicationManager::FrameActionUpdated(TApplicationFrame *frame)
{
    if (OnFrameActionUpdated)
        OnFrameActionUpdated(this, frame);
}

void TApplicationManager::postReleaseModule(TApplicationModule *module)
{
    const QPointer<TApplicationModule> target(module);
    QMetaObject::invokeMethod(
        this,
        [this, target] {
            // If the release was queued twice, the second call finds the module gone or unlisted
            // and does nothing.
            if (!target || !listsModule(target))
                return;
            DebugLog().Debug(target->className() + QStringLiteral(" released"));
            target->dispose();
        },
        Qt::QueuedConnection);
}

void TApplicationManager::moduleInserted(TApplicationModule *module)
{
    if (m_modules.contains(module))
        return;
    // Runs before the append, so the callback does not yet find the module in Modules();
    // frameInserted() appends first.
    if (OnModuleAdded)
        OnModuleAdded(this, module);
    m_modules.append(module);
}

void TApplicationManager::moduleRemoved(TApplicationModule *module)
{
    // The callback fires only if the module was listed, so a repeated removal stays silent.
    if (m_modules.removeOne(module) && OnModuleRemoved)
        OnModuleRemoved(this, module);
}

void TApplicationManager::frameInserted(TApplicationFrame *frame)
{
    if (m_frames.contains(frame))
        return;
    m_frames.append(frame);
    if (OnFrameAdded)
        OnFrameAdded(this, frame);
}

void TApplicationManager::frameRemoved(TApplicationFrame *frame)
{
    if (m_frames.removeOne(frame) && OnFrameRemoved)
        OnFrameRemoved(this, frame);
}
