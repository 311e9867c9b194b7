#pragma once

#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/metadata/formsconstants.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QByteArray>

#include <cstdlib>

// Helpers shared by the object, module-kind and walk operations of TFormsAPI.
namespace formsobjects {

// Calls a bound entry point while holding FormsAPILock for this one call. An
// entry point the library does not offer answers D2FS_NOTIMPLEMENTED.
template <typename Fn, typename... Args>
d2fstatus call(const TFormsAPI &api, FormsEntry entry, Args... args)
{
    FormsAPILocker lock(FormsAPILock());
    const Fn fn = api.EntryAs<Fn>(entry);
    return fn ? fn(TFormsAPI::Context(), args...) : d2fstatus(D2FS_NOTIMPLEMENTED);
}

// Copies a text the library handed over and releases it (the library allocated it
// with the context's allocation routine, which is malloc).
inline QByteArray take(char *text)
{
    const QByteArray bytes(text);
    std::free(text);
    return bytes;
}

// Whether pnum is the property a cached constant names; a constant the active
// version lacks (-1) never matches.
inline bool isProp(int pnum, qint32 constant)
{
    return constant >= 0 && pnum == constant;
}

// The metadata's data type of a property; D2FP_TYP_UNKNOWN outside the table.
inline int propertyTableType(int pnum)
{
    if (pnum < 0 || pnum >= FormsPropertyRows)
        return D2FP_TYP_UNKNOWN;
    return FormsPropertyTable[size_t(pnum)].datatype;
}

// Forms, menus, object libraries and PL/SQL libraries: the objects without an owner.
inline bool isModuleType(int type)
{
    return type == D2FFO_FORM_MODULE || type == D2FFO_LIBRARY_MODULE || type == D2FFO_MENU_MODULE
           || type == D2FFO_OBJ_LIB;
}

} // namespace formsobjects
