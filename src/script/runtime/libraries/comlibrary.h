#pragma once

#include "script/runtime/scriptfunctionsunit.h"

// The fifteenth library, "OLE/COM/COM+". COM does not exist on this
// platform: a valid class identifier raises EOleSysError saying so.
class TScriptFunctions_COM : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
