#include "script/runtime/scriptcommand.h"

#include "shell/startup/commandtable.h"

#include "script/runtime/scriptmodule.h"
#include "shell/framework/applicationmodule.h"

#include <QPointer>

namespace scriptcommand {

// A script module that shows the file's script page; the module goes again
// when the page cannot be shown.
void openScript(TApplicationManager *manager, const QString &file, TApplicationFrame *frame, bool addRecent)
{
    // A file open in a tab already is shown there, not opened a second time.
    if (TScriptApplicationModule *holding = TScriptApplicationModule::FindHolding(manager, file, nullptr)) {
        holding->Show();
        return;
    }
    QPointer<TScriptApplicationModule> module = TApplicationModule::create<TScriptApplicationModule>(manager);
    try {
        if (addRecent)
            module->LoadAndAddRecent(file);
        else
            module->Load(file);
        module->ShowScript(frame);
    } catch (...) {
        if (module)
            module->dispose();
        throw;
    }
}

} // namespace scriptcommand

void RegisterScriptCommand(TCommandTable &commands)
{
    commands.setFactory(cmdScriptRun, [](TApplicationManager *manager) -> TApplicationModule * {
        return TApplicationModule::create<TScriptApplicationModule>(manager);
    });
    commands.addOptions(cmdScriptRun,
                        {{QStringLiteral("RUN=file"), QStringLiteral("The script file to run (required).")},
                         {QStringLiteral("LOG=file"), QStringLiteral("The run-log file; default: the script's name with \".log\".")},
                         {QStringLiteral("NOLOG"), QStringLiteral("Writes no run-log file.")},
                         {QStringLiteral("SHOWPARAMSCREEN"), QStringLiteral("Shows the script's parameter screens.")},
                         {QStringLiteral("SHOWSCRIPTLOG"), QStringLiteral("Shows the script page with its log and stays open.")},
                         {QStringLiteral("NAME=value"), QStringLiteral("A value for the script's parameter screens.")}});
    TCommandEntry *script = commands.find(cmdScriptRun);
    // Any other NAME=value fills a field of the script's parameter screens.
    script->anyOptionName = true;
    script->openFile = [](TApplicationManager *manager, const QString &file) {
        scriptcommand::openScript(manager, file, nullptr, false);
    };
    script->openDropped = [](TApplicationManager *manager, const QStringList &files, TApplicationFrame *frame) {
        for (const QString &file : files)
            scriptcommand::openScript(manager, file, frame, true);
    };
}
