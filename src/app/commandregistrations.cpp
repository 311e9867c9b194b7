#include "app/commandregistrations.h"

#include "modules/batch/batchcommand.h"

void RegisterCommandModules(TCommandTable &commands)
{
    RegisterBatchCommand(commands);
}
