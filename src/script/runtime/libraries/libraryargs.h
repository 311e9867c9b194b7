#pragma once

// Argument helpers shared by the object libraries.

#include "script/engine/hostbinding.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

// The script type names the libraries register with.
namespace ScriptTypeNames {
inline const QString String = QStringLiteral("string");
inline const QString Integer = QStringLiteral("integer");
inline const QString Boolean = QStringLiteral("boolean");
inline const QString Variant = QStringLiteral("variant");
inline const QString Float = QStringLiteral("float");
inline const QString ArrayOfConst = QStringLiteral("array of const");
} // namespace ScriptTypeNames

// Whether a variant holds one of the integer kinds (a position or count, as
// opposed to a name or a float).
inline bool IsIntegerVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Appends value parameters (name, type) in order.
inline script::HostFunction &AddParams(script::HostFunction &f, std::initializer_list<std::pair<QString, QString>> params)
{
    for (const auto &[name, type] : params)
        f.param(name, type);
    return f;
}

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
