#pragma once

#include "script/engine/hostbinding.h"

#include <QString>
#include <QtGlobal>

namespace script {

// What one value of a run may hold: the limits of the script host. A size asked
// for beyond them (a text, an array, the rows of a table) is refused with an
// EOutOfMemory script error before any memory is taken, so that one statement
// cannot take the machine's memory or stall the run; docs/script-language.md
// documents them.
constexpr qint64 MaxStringLength = qint64(1) << 27; // characters of a text (256 MB)
constexpr qint64 MaxElementCount = qint64(1) << 24; // elements of an array, rows of a table

// The message of a refused size: what was asked for and the limit.
inline QString SizeLimitMessage(const QString &what, qint64 asked, qint64 limit)
{
    return QStringLiteral("Out of memory: %1 of %2 exceeds the script host's limit of %3")
        .arg(what)
        .arg(asked)
        .arg(limit);
}

// The one check of every value a run grows or makes, before its memory is
// taken: a text of length characters, or count elements of an array, a list
// or a table, made by routine (a built-in's or a class member's name). Beyond
// the limit the EOutOfMemory script error names the routine and the limit.
inline void RequireTextLength(const QString &routine, qint64 length)
{
    if (length > MaxStringLength)
        throw HostError(SizeLimitMessage(routine + QStringLiteral(": a text"), length, MaxStringLength),
                        QStringLiteral("EOutOfMemory"));
}
inline void RequireElementCount(const QString &routine, qint64 count)
{
    if (count > MaxElementCount)
        throw HostError(SizeLimitMessage(routine + QStringLiteral(": an array"), count, MaxElementCount),
                        QStringLiteral("EOutOfMemory"));
}

// The dates a run handles: 1 January 0001 to 31 December 9999, as days since
// 30 December 1899 (the end is exclusive).
constexpr double MinDateTimeValue = -693593.0;
constexpr double MaxDateTimeValue = 2958466.0;

inline QString DateRangeMessage(const QString &routine, double value)
{
    return QStringLiteral("%1: %2 is not a date between 01/01/0001 and 12/31/9999").arg(routine).arg(value);
}

// Raises the EConvertError script error for a date value outside that range.
inline void RequireDateTimeValue(const QString &routine, double value)
{
    if (!(value >= MinDateTimeValue && value < MaxDateTimeValue))
        throw HostError(DateRangeMessage(routine, value), QStringLiteral("EConvertError"));
}

// Raises the EOutOfMemory script error for more elements than the limit.
inline void RequireHeldElements(qint64 count)
{
    if (count > MaxElementCount)
        throw HostError(SizeLimitMessage(QStringLiteral("an array"), count, MaxElementCount), QStringLiteral("EOutOfMemory"));
}

} // namespace script
