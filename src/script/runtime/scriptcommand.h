#pragma once

class TCommandTable;

// Makes the command "SCRIPT" run the script module, lets a script file named on
// the command line or dropped on a page open in the script page, and lists the
// command's options in the usage text.
void RegisterScriptCommand(TCommandTable &commands);
