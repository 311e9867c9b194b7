#pragma once

#include "script/runtime/scriptfunctionsunit.h"

// The 20th library, "MemStore": the in-memory table as the script classes
// "TMemStore" and "TMemStoreColumn".
class TScriptFunctions_MemStore : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
