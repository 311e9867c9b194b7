#pragma once

#include "script/runtime/libraries/oraclelibrarysupport.h"

// The seventh library, "Oracle ReportsAPI": the Reports constants and the
// Reports calls of the module's API object, fetched anew at every call.
// Report handles pass as plain 32-bit numbers, widened with their sign.
class TScriptFunctions_ReportsAPI : public TOracleScriptFunctionsUnit
{
public:
    using TOracleScriptFunctionsUnit::TOracleScriptFunctionsUnit;
    void Init() override;

private:
    void exposeConstants();
};
