/*
 * Connects the task modules to the command table and to one another. RegisterCommandModules hands
 * the same table by reference to the modules that add commands, and calls the other registrations,
 * which take no table and set up pages, hooks and the like. The helpers in the unnamed namespace
 * install lambdas as hooks, so search and explorer code can open viewers and dialogs without
 * naming their classes. main runs both public functions before it builds the TFormApplication,
 * which takes the filled table over.
 */
#include "app/commandregistrations.h"

#include "modules/batch/batchcommand.h"
#include "modules/compare/comparecommand.h"
#include "modules/compare/pages/devcomparesavedialog.h"
#include "modules/explore/explorecommand.h"
#include "modules/explore/pages/propexplorerpages.h"
#include "modules/search/pages/powersearchcommonparams.h"
#include "modules/search/pages/powersearchresultpage.h"
#include "modules/search/powersearchapplicationmodule.h"
#include "modules/search/searchcommand.h"
#include "modules/viewers/propertyshow.h"
#include "modules/viewers/viewerroutes.h"
#include "script/page/scriptpageregistration.h"
#include "script/runtime/scriptcommand.h"
#include "script/startpages/scriptstartpages.h"
#include "script/suite/talvensuiteregistration.h"
#include "script/workbench/synhighlighterp2s.h"
#include "shell/controls/zemusynedit.h"
#include "shell/dbconnect/dbconnection.h"
#include "shell/settingspages/shellpagesregistration.h"

namespace {

void RegisterViewerRoutes()
{
    // The search hits and the explorer's tree open the viewer pages.
    SetSearchPropertyViewerHook(
        [](TPowerSearchApplicationModule *module, TOracleModuleProperty *prop, int line) -> TApplicationFrame * {
            // The search hook passes the viewer's frame back to its caller, while the explorer
            // routes below return nothing and drop it.
            return ShowPropertyViewer(module, prop, line);
        });
    SetPropExplorerViewerRoutes(
        [](TApplicationModule *module, TOracleModuleProperty *prop, int line) { ShowPropertyViewer(module, prop, line); },
        [](TApplicationModule *module, TOracleModuleCanvas *canvas) { ShowCanvasViewer(module, canvas); });
}

void RegisterSearchPageParts()
{
    // The search options take the program's database entry, and changed modules
    // are offered in the compare pages' save dialog.
    SetSearchDBEntryHooks({[](QWidget *parent) -> QWidget * { return new TframeDBConnection(parent); },
                           [](const QWidget *entry) {
                               // The hooks know the entry as a plain QWidget, so each casts it
                               // back. A widget of another class reads as an empty connection here
                               // and is left unchanged by the setter.
                               const auto *connection = qobject_cast<const TframeDBConnection *>(entry);
                               return connection ? connection->Connection() : QString();
                           },
                           [](QWidget *entry, const QString &value) {
                               if (auto *connection = qobject_cast<TframeDBConnection *>(entry))
                                   connection->setConnection(value);
                           }});
    PowerSearchPageDialogs().saveModules = [](QWidget *owner, const QList<TOracleModuleLoader *> &modules,
                                              bool withCancel) {
        // The dialog lives on the stack and is gone when the lambda returns, so the result has to
        // be complete by then.
        TFormDevCompareSaveDialog dialog(owner);
        return dialog.ShowModulesToSave(modules, withCancel);
    };
}

} // namespace

void RegisterCommandModules(TCommandTable &commands)
{
    RegisterScriptCommand(commands);
    RegisterScriptPage();
    RegisterScriptStartPages();
    RegisterTalvenScriptSuite();
    RegisterCompareCommand(commands);
    RegisterExploreCommand(commands);
    RegisterBatchCommand(commands);
    RegisterSearchCommand(commands);
    RegisterViewerShutdownWait();
    RegisterViewerRoutes();
    RegisterShellPages();
    RegisterSearchPageParts();
}

void RegisterEditorHighlighters()
{
    // The spelled-out return type makes the lambda yield the base pointer, so the editor control
    // need not know the script highlighter's class.
    SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
}
