#include "app/commandregistrations.h"

#include "modules/compare/comparecommand.h"

void RegisterCommandModules(TCommandTable &commands)
{
    RegisterCompareCommand(commands);
}
