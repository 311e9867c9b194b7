#pragma once

#include "script/engine/hostbinding.h"
#include "script/runtime/scriptenums.h"
#include "script/runtime/scriptfunctionsunit.h"

// A script error that carries an error code.
class UserdefinedException : public script::HostError
{
public:
    UserdefinedException(const QString &message, qint64 errorCode)
        : script::HostError(message, QStringLiteral("UserdefinedException"), errorCode)
    {
    }
};

// The thirteenth library, "Logging & Error Handling": run-log lines, saving
// the run log, raising errors with a code and formatting the error being
// handled in an except part.
class TScriptFunctions_LoggingErrorHandling : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;

    // The error being handled, at the level of detail asked.
    QString GetError(const script::HostCall &call, TErrorMessageDetail detail) const;
};

// The text of GetError outside an except part.
inline const QString OutOfExceptionScopeText =
    QStringLiteral("<<out of exception scope - this function only works in the try..except part!>>");
