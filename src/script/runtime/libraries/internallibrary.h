#pragma once

#include "script/runtime/scriptfunctionsunit.h"

// The ninth library, "Internal": facts about the run and the program, the
// Forms API object's renewal, the process exit code and two retired
// procedures that only raise.
class TScriptFunctions_Internal : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};

// The text the retired procedures raise.
inline const QString NotYetImplementedText = QStringLiteral("*** Function not yet implemented in Quelvar V3.0 ***");
