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

// Raises the EOutOfMemory script error for more elements than the limit.
inline void RequireHeldElements(qint64 count)
{
    if (count > MaxElementCount)
        throw HostError(SizeLimitMessage(QStringLiteral("an array"), count, MaxElementCount), QStringLiteral("EOutOfMemory"));
}

} // namespace script
