#include "app/commandregistrations.h"

#include "modules/batch/batchcommand.h"
#include "modules/compare/comparecommand.h"
#include "modules/explore/explorecommand.h"
#include "modules/explore/pages/propexplorerpages.h"
#include "modules/search/powersearchapplicationmodule.h"
#include "modules/search/searchcommand.h"
#include "modules/viewers/propertyshow.h"
#include "modules/viewers/viewerroutes.h"
#include "script/page/scriptpageregistration.h"
#include "script/runtime/scriptcommand.h"
#include "script/workbench/synhighlighterp2s.h"
#include "shell/controls/zemusynedit.h"
#include "shell/settingspages/shellpagesregistration.h"

namespace {

void RegisterViewerRoutes()
{
    // The search hits and the explorer's tree open the viewer pages.
    SetSearchPropertyViewerHook(
        [](TPowerSearchApplicationModule *module, TOracleModuleProperty *prop, int line) -> TApplicationFrame * {
            return ShowPropertyViewer(module, prop, line);
        });
    SetPropExplorerViewerRoutes(
        [](TApplicationModule *module, TOracleModuleProperty *prop, int line) { ShowPropertyViewer(module, prop, line); },
        [](TApplicationModule *module, TOracleModuleCanvas *canvas) { ShowCanvasViewer(module, canvas); });
}

} // namespace

void RegisterCommandModules(TCommandTable &commands)
{
    RegisterScriptCommand(commands);
    RegisterScriptPage();
    RegisterCompareCommand(commands);
    RegisterExploreCommand(commands);
    RegisterBatchCommand(commands);
    RegisterSearchCommand(commands);
    RegisterViewerShutdownWait();
    RegisterViewerRoutes();
    RegisterShellPages();
}

void RegisterEditorHighlighters()
{
    SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
}
