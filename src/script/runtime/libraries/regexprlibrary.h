#pragma once

#include "script/runtime/libraries/regexpr.h"
#include "script/runtime/scriptfunctionsunit.h"

// The eighth library, "Regular Expressions": the script class TRegExpr.
class TScriptFunctions_RegExpression : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
