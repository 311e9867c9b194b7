#include "app/commandregistrations.h"

#include "modules/explore/explorecommand.h"
#include "modules/search/searchcommand.h"
#include "script/runtime/scriptcommand.h"

void RegisterCommandModules(TCommandTable &commands)
{
    RegisterScriptCommand(commands);
    RegisterExploreCommand(commands);
    RegisterSearchCommand(commands);
}
