#pragma once

class TCommandTable;

// Adds the property explorer's module and options to the command "EXPLORE".
void RegisterExploreCommand(TCommandTable &commands);
