#include "app/commandregistrations.h"

void RegisterCommandModules(TCommandTable &commands)
{
    // No task module is part of this build yet: every command word answers
    // that it is not available.
    (void)commands;
}
