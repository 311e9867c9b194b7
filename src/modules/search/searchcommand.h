#pragma once

class TCommandTable;

// Makes the command "SEARCH" run the power-search module and lists its options
// in the usage text.
void RegisterSearchCommand(TCommandTable &commands);
