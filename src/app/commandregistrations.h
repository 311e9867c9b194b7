#pragma once

#include "shell/startup/commandtable.h"

// Registers the modules of this build with the command table: each task module
// adds its factory, its file openers and its options here.
void RegisterCommandModules(TCommandTable &commands);
