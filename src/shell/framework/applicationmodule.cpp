/*
 * Keeps a module's pages and side-bar items and ties the module's life to them. Pages report
 * through frameInserted and frameRemoved, which update m_frames first and then tell the manager;
 * showing and replacing pages is handed on to the manager too. When the last page leaves,
 * frameRemoved queues the module's release if m_destroyWhenLastFrameClosed is set. dispose() and
 * the destructor clear that flag before freeing pages, so that emptying the list does not queue a
 * second end for the same module.
 */
#include "shell/framework/applicationmodule.h"

#include "core/cli/logger.h"
#include "core/system/systemexception.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"

TApplicationModule::TApplicationModule(TApplicationManager *owner)
    : QObject(owner), m_manager(owner)
{
    // Registration comes first, before anything else of the module exists.
    if (owner)
        owner->moduleInserted(this);
}

void TApplicationModule::finishCreate()
{
    ConsoleLog(className() + QStringLiteral(".create"));
    DoInit();
}

TApplicationModule::~TApplicationModule()
{
    // A module destroyed without dispose() (by its owner's destruction) still
    // leaves the lists; its pages are destroyed with it.
    m_destroyWhenLastFrameClosed = false;
    // Each free() has to lead to frameRemoved, which shortens m_frames; otherwise this loop would
    // not end.
    while (!m_frames.isEmpty())
        m_frames.first()->free();
    // When the manager's QObject destructor deletes its child modules, the QPointer already reads
    // null, so a half-destroyed manager is not called.
    if (m_manager)
        m_manager->moduleRemoved(this);
}

void TApplicationModule::dispose()
{
    // Freeing pages or DoCleanup may lead back here; the flag stops a second run and a second
    // delete.
    if (m_disposing)
        return;
    m_disposing = true;
    ConsoleLog(className() + QStringLiteral(".destroy"));
    m_destroyWhenLastFrameClosed = false;
    while (!m_frames.isEmpty())
        m_frames.first()->free();
    DoCleanup();
    while (!m_sidebarItems.empty())
        m_sidebarItems.pop_back();
    // Needs a module made on the heap, as create does; neither this method nor its caller may
    // touch the module afterwards.
    delete this;
}

TApplicationManager *TApplicationModule::ApplicationManager() const
{
    if (!m_manager)
        throw SystemException(QStringLiteral("Module has no parent applicationmanager"));
    return m_manager;
}

TApplicationFrame *TApplicationModule::GetMainFrame() const
{
    return m_frames.contains(m_mainFrame) ? m_mainFrame : nullptr;
}

void TApplicationModule::SetAsMainFrame(TApplicationFrame *frame)
{
    m_mainFrame = frame;
}

void TApplicationModule::RunFromCLI(const TCLIParser &, bool &)
{
    throw SystemException(QStringLiteral("Running from Command Line not implemented in this module!"));
}

TApplicationFrame *TApplicationModule::startFrame()
{
    TApplicationFrame *frame = GetStartFrame();
    if (!frame)
        throw SystemException(QStringLiteral("GetStartFrame did not return an ApplicationFrame"));
    return frame;
}

TApplicationFrame *TApplicationModule::Start(QWidget *preferedForm)
{
    TApplicationFrame *frame = startFrame();
    ApplicationManager()->ShowFrame(frame, preferedForm);
    return frame;
}

TApplicationFrame *TApplicationModule::StartReplace(TApplicationFrame *appFrame, bool freeOld)
{
    // Made first, so a missing start page throws before the old tab or m_canReturn is changed.
    TApplicationFrame *frame = startFrame();
    // Compares the exact class name, so a class derived from TFrameNew does not count. It is read
    // before ReplaceFrame, which may free appFrame; without an appFrame the earlier m_canReturn
    // stays.
    if (appFrame)
        m_canReturn = QLatin1String(appFrame->metaObject()->className()) == QLatin1String("TFrameNew");
    ApplicationManager()->ReplaceFrame(frame, appFrame, freeOld);
    return frame;
}

void TApplicationModule::ShowFrame(TApplicationFrame *frame, QWidget *preferedForm)
{
    ApplicationManager()->ShowFrame(frame, preferedForm);
}

void TApplicationModule::ShowFrameAfter(TApplicationFrame *frame, TApplicationFrame *afterFrame)
{
    ApplicationManager()->ShowFrameAfter(frame, afterFrame);
}

void TApplicationModule::Show()
{
    ConsoleLog(className() + QStringLiteral(".show"));
    bool anyShowing = false;
    // Showing a page may change the list; go over a copy of the pages that still exist.
    QList<QPointer<TApplicationFrame>> frames;
    for (TApplicationFrame *frame : m_frames)
        frames.append(frame);
    for (const QPointer<TApplicationFrame> &frame : frames) {
        if (frame && frame->isVisible()) {
            anyShowing = true;
            frame->Show();
        }
    }
    if (anyShowing)
        return;
    if (m_frames.isEmpty())
        Start(nullptr);
    else
        m_frames.first()->Show();
}

bool TApplicationModule::CloseAllIfCanExcept(TApplicationFrame *frame)
{
    QList<QPointer<TApplicationFrame>> frames;
    for (TApplicationFrame *f : m_frames)
        frames.append(f);
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        // Reads null when closing an earlier page also destroyed this one.
        TApplicationFrame *candidate = *it;
        if (!candidate || candidate == frame)
            continue;
        if (!candidate->CloseIfCan()) {
            candidate->Show();
            return false;
        }
    }
    return true;
}

void TApplicationModule::CloseAllForced()
{
    // Release must leave m_frames unchanged while this loop runs, since it walks the list itself
    // and not a copy as CloseAllIfCanExcept does.
    for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it)
        (*it)->Release();
}

TMenuSideBarItem *TApplicationModule::AddSidebarItem(const QString &itemCaption, const TFrameClass &frameClass, int imgIdx)
{
    auto item = std::make_unique<TMenuSideBarItem>();
    item->Caption = itemCaption;
    item->FrameClass = frameClass;
    item->ImageIndex = imgIdx;
    m_sidebarItems.push_back(std::move(item));
    // The list keeps ownership. The pointer survives later additions, because growing the vector
    // moves the unique_ptr and not the item.
    return m_sidebarItems.back().get();
}

TMenuSideBarItem *TApplicationModule::AddSidebarItem(const QString &itemCaption,
                                                     const TApplicationModuleSidebarProc &moduleProc, int imgIdx)
{
    auto item = std::make_unique<TMenuSideBarItem>();
    item->Caption = itemCaption;
    item->ModuleProcedure = moduleProc;
    item->ImageIndex = imgIdx;
    m_sidebarItems.push_back(std::move(item));
    return m_sidebarItems.back().get();
}

void TApplicationModule::ConsoleLog(const QString &s) const
{
    DebugLog().Debug(s);
}

QString TApplicationModule::className() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TApplicationModule::postRelease()
{
    if (m_manager)
        m_manager->postReleaseModule(this);
}

void TApplicationModule::frameInserted(TApplicationFrame *frame)
{
    if (!m_frames.contains(frame))
        m_frames.append(frame);
    if (m_manager)
        m_manager->frameInserted(frame);
}

void TApplicationModule::frameRemoved(TApplicationFrame *frame)
{
    m_frames.removeOne(frame);
    // Cleared before CloseAllForced, so a nested call for another page does not start the closing
    // again. The removed page has already left m_frames and is not released here.
    if (frame == m_mainFrame) {
        // Without its main page the module's other pages go too.
        m_mainFrame = nullptr;
        CloseAllForced();
    }
    if (m_manager)
        m_manager->frameRemoved(frame);
    if (m_frames.isEmpty() && m_destroyWhenLastFrameClosed)
        postRelease();
}
