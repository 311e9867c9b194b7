#pragma once

// Enumerations of the script module that scripts also see: the libraries hand
// their type information to ExposeEnumeration.

#include <QMetaEnum>
#include <QObject>

namespace ScriptEnums {
Q_NAMESPACE

// The kind of a run-log line.
enum TLogType { LogInfo = 0, LogError = 1, LogWarning = 2, LogNone = 3 };
Q_ENUM_NS(TLogType)

// How much GetError tells about the error being handled.
enum TErrorMessageDetail { ErrPlain = 0, ErrNormal = 1, ErrDetailed = 2 };
Q_ENUM_NS(TErrorMessageDetail)

} // namespace ScriptEnums

using ScriptEnums::TErrorMessageDetail;
using ScriptEnums::TLogType;
using enum ScriptEnums::TErrorMessageDetail;
using enum ScriptEnums::TLogType;
