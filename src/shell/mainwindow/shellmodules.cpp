/*
 * Keeps the table of module classes by kind and covers the steps from creating a module to opening
 * its first page. The two create functions return what a factory made or throw a SystemException
 * when there is none. StartNewModule cleans up after a failed start and passes the exception on,
 * and RunGuarded turns it into a message, so creation and start belong inside its work function.
 */
#include "shell/mainwindow/shellmodules.h"

#include "core/cli/logger.h"
#include "core/system/messageboxes.h"
#include "core/system/quelvarexception.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmodule.h"
#include "shell/startup/commandtable.h"
#include "shell/startup/formapplication.h"

#include <QHash>
#include <QPointer>

#include <exception>
#include <utility>

namespace shellmodulesparts {

QHash<int, TShellModuleClass> &shellModules()
{
    // Built at the first call, so registering works even from another file's static
    // initialisation.
    static QHash<int, TShellModuleClass> modules;
    return modules;
}

QString messageOf(const std::exception &e)
{
    const auto *own = dynamic_cast<const QuelvarException *>(&e);
    return own ? own->message() : QString::fromLocal8Bit(e.what());
}

void showError(TApplicationFrame *page, const QString &message)
{
    DebugLog().Debug(QStringLiteral("Error: ") + message);
    if (page)
        page->ShowFrameMessage(fmtError, QStringLiteral("Error"), TextToHTML(message), 0);
    else
        ShowErrorMessage(message);
}

} // namespace shellmodulesparts

void RegisterShellModule(TShellModuleKind kind, TShellModuleClass moduleClass)
{
    // A second registration of the same kind replaces the first.
    shellmodulesparts::shellModules().insert(int(kind), std::move(moduleClass));
}

// The pointer leads into the table, and a later registration may invalidate it, so use it at once
// rather than keep it.
const TShellModuleClass *ShellModule(TShellModuleKind kind)
{
    const auto it = shellmodulesparts::shellModules().constFind(int(kind));
    return it == shellmodulesparts::shellModules().constEnd() ? nullptr : &it.value();
}

void RunGuarded(TApplicationFrame *page, const std::function<void()> &work)
{
    // The work may destroy the page; the error then goes to a message box instead. Exceptions not
    // derived from std::exception pass through.
    const QPointer<TApplicationFrame> target(page);
    try {
        work();
    } catch (const std::exception &e) {
        shellmodulesparts::showError(target.data(), shellmodulesparts::messageOf(e));
    }
}

TApplicationModule *CreateCommandModule(TApplicationManager *manager, int command)
{
    TFormApplication *application = TFormApplication::instance();
    const TCommandEntry *entry = application ? application->commands().find(TCLICommand(command)) : nullptr;
    // An entry without a factory supplies its own text; an unknown command or a missing
    // application gets the general one.
    if (!entry || !entry->factory)
        throw SystemException(entry ? entry->notAvailableText() : QStringLiteral("The module is not available in this build"));
    return entry->factory(manager);
}

TApplicationModule *CreateShellModule(TApplicationManager *manager, TShellModuleKind kind)
{
    const TShellModuleClass *moduleClass = ShellModule(kind);
    if (!moduleClass || !moduleClass->create)
        throw SystemException(QStringLiteral("The module is not available in this build"));
    return moduleClass->create(manager);
}

void StartNewModule(TApplicationModule *module, const std::function<void(TApplicationModule *)> &start)
{
    // Start may delete the module before it throws, so the cleanup checks a weak pointer.
    const QPointer<TApplicationModule> guard(module);
    try {
        start(module);
    } catch (...) {
        // A module that could not open its page has nothing to show: it goes
        // unless it already opened one.
        if (guard && guard->Frames().isEmpty())
            guard->dispose();
        // Rethrows the same exception, keeping its type and message for the caller.
        throw;
    }
}

void StartNewModuleInPlaceOf(TApplicationModule *module, TApplicationFrame *frame)
{
    // Without a frame to replace, the module starts the ordinary way. Capturing the plain pointer
    // is enough because the function runs before this call returns.
    StartNewModule(module, [frame](TApplicationModule *m) {
        if (frame)
            m->StartReplace(frame, true);
        else
            m->Start(nullptr);
    });
}
