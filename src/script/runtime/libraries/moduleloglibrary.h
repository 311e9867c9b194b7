#pragma once

#include "script/runtime/scriptfunctionsunit.h"

// The fourteenth library, "ModuleLog": the script's way into the module log of
// its own module, with the entry class whose objects stand for the entries
// without owning them.
class TScriptFunctions_ModuleLog : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
