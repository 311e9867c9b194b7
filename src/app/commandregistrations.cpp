#include "app/commandregistrations.h"

#include "modules/explore/explorecommand.h"

void RegisterCommandModules(TCommandTable &commands)
{
    RegisterExploreCommand(commands);
}
