#include "app/commandregistrations.h"

#include "modules/search/searchcommand.h"

void RegisterCommandModules(TCommandTable &commands)
{
    RegisterSearchCommand(commands);
}
