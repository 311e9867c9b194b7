#pragma once

#include "shell/startup/commandtable.h"

// Registers the modules of this build with the command table: each task module
// adds its factory, its file openers and its options here.
void RegisterCommandModules(TCommandTable &commands);

// Hands the editor control the highlighters of the languages whose modules the
// program is built with (the script language's lives above the controls).
void RegisterEditorHighlighters();
