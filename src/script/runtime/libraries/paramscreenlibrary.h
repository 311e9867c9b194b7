#pragma once

#include "script/runtime/scriptfunctionsunit.h"

class TParamScreen;
class TScriptApplicationModule;

// The eighteenth library, "ParameterScreen": the screen, board and field
// classes, the field kinds and band pictures, and the file-dialog filters.
class TScriptFunctions_ParamScreen : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};

// One LogNone run-log line per field of the screen.
void LogParamScreen(TScriptApplicationModule &module, const TParamScreen &screen);
