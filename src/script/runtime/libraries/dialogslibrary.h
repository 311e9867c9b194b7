#pragma once

#include "script/runtime/scriptfunctionsunit.h"

// The second library, "Dialogs": message boxes, two questions and the input
// form, each shown on the main thread while the script waits. In a run
// nobody watches, the three message boxes become run-log lines and every
// question is refused.
class TScriptFunctions_Dialogs : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
