#include "app/commandregistrations.h"

#include "modules/batch/batchcommand.h"
#include "modules/compare/comparecommand.h"
#include "modules/explore/explorecommand.h"
#include "modules/search/searchcommand.h"
#include "modules/viewers/viewerroutes.h"
#include "script/page/scriptpageregistration.h"
#include "script/runtime/scriptcommand.h"
#include "script/workbench/synhighlighterp2s.h"
#include "shell/controls/zemusynedit.h"

void RegisterCommandModules(TCommandTable &commands)
{
    RegisterScriptCommand(commands);
    RegisterScriptPage();
    RegisterCompareCommand(commands);
    RegisterExploreCommand(commands);
    RegisterBatchCommand(commands);
    RegisterSearchCommand(commands);
    RegisterViewerShutdownWait();
}

void RegisterEditorHighlighters()
{
    SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
}
