#pragma once

#include "script/engine/hostbinding.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <QString>

// The host object behind the script class "TStringBuilder": a text buffer
// that only grows until it is cleared.
class TStringBuilder : public script::HostObject
{
public:
    QString hostClassName() const override { return QStringLiteral("TStringBuilder"); }

    QString text;
};

// The fourth library, "StringBuilder": the script class TStringBuilder.
class TScriptFunctions_StringBuilder : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
