#pragma once

#include "script/runtime/libraries/stringlist.h"
#include "script/runtime/scriptfunctionsunit.h"

// The third library, "StringList": the script class TStringList and the
// enumerations TSaveEncodingMode and TDuplicates.
class TScriptFunctions_StringList : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};

// The saving mode of a script argument; a value outside the three modes
// raises "Unknown encoding ... ".
TSaveEncodingMode SaveEncodingModeArgument(const script::HostCall &call, const QString &param);
