#pragma once

#include "oracleapi/metadata/reportsmetadata.h"

#include <exception>

// Look-ups in the Reports metadata that the report code shares.
namespace reportsinternal {

// The row of an object type; nullptr outside the table.
inline const tRAPID2RRO_Object *typeRow(qint32 type)
{
    if (type < 0 || type >= ReportsObjectTypeRows)
        return nullptr;
    return &ReportsObjectTypeTable[size_t(type)];
}

// The type's entry for a property; nullptr when the type does not list it.
inline const tRAPID2RRO_ObjectProps *entryOf(qint32 type, qint32 property)
{
    const tRAPID2RRO_Object *row = typeRow(type);
    if (!row)
        return nullptr;
    for (const auto &entry : row->Properties)
        if (entry.PropPNum == property)
            return &entry;
    return nullptr;
}

// The property's data type as stored (NBOOLEAN kept); unknown for a bad number.
inline qint32 storedDataType(qint32 property)
{
    if (property < 0 || property >= ReportsPropertyRows)
        return D2RP_TYP_UNKNOWN;
    return ReportsPropertyTable[size_t(property)].datatype;
}

// The number of an object type's constant name; false when the name is unknown.
inline bool tryTypeNumber(const QString &constName, qint32 &kind)
{
    try {
        kind = ReportsObjectTypeNumber(constName);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// An item id that fits into the low 28 bits of a handle.
inline bool validItemId(qint64 id)
{
    return id > 0 && id <= 0x0FFFFFFF;
}

} // namespace reportsinternal
