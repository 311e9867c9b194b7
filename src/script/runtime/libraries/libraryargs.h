#pragma once

// Argument helpers shared by the object libraries.

#include "script/engine/hostbinding.h"

#include <QString>

#include <algorithm>
#include <limits>

// A script integer (64-bit) as a 32-bit index or count: values beyond 32 bits
// saturate, so they stay out of range instead of wrapping onto a valid index.
inline int ClampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline int IntArgument(const script::HostCall &call, const QString &name)
{
    return ClampToInt(call.asInteger(name));
}

// index itself when it lies in 0 .. count - 1, else the list error scripts know.
inline int CheckedListIndex(qint64 index, qint64 count)
{
    if (index < 0 || index >= count)
        throw script::HostError(QStringLiteral("List index out of bounds (%1)").arg(index), QStringLiteral("EListError"));
    return int(index);
}
