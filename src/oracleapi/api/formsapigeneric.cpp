/*
 * Wraps single calls of the loaded library that read and write the properties of an object, so
 * that callers get Qt values or an exception instead of a status and raw pointers. Each method
 * holds the shared lock, fetches the typed entry by its FormsEntry slot and passes the context
 * first. A result is handed out only once the status has been found good.
 */
#include "oracleapi/api/formsapi.h"

#include "oracleapi/api/formsapishared.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <cstdlib>

int TFormsAPI::Generic_QueryType(d2fob obj)
{
    FormsAPILocker lock(FormsAPILock());
    d2fotyp type = 0;
    const d2fstatus status = EntryAs<d2fobqt_QueryType_t>(FormsEntry::d2fobqt_QueryType)(Context(), obj, &type);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to query object type"), status);
    return type;
}

QString TFormsAPI::Generic_GetTextProp(d2fob obj, int prop)
{
    FormsAPILocker lock(FormsAPILock());
    char *value = nullptr;
    const d2fstatus status = EntryAs<d2fobgt_GetTextProp_t>(FormsEntry::d2fobgt_GetTextProp)(Context(), obj, prop, &value);
    // The library allocated the text with our allocation routine.
    const QByteArray bytes(value);
    // Freed before the status is looked at, because RaiseFormsAPIError throws and the text would
    // leak. A null pointer is fine here: the QByteArray is then empty and free does nothing.
    std::free(value);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get text property (%1)").arg(prop), status);
    return A2W(bytes);
}

void TFormsAPI::Generic_SetTextProp(d2fob obj, int prop, const QString &value)
{
    FormsAPILocker lock(FormsAPILock());
    const QByteArray bytes = W2A(value);
    const d2fstatus status =
        EntryAs<d2fobst_SetTextProp_t>(FormsEntry::d2fobst_SetTextProp)(Context(), obj, prop, bytes.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set text property (%1)").arg(prop), status);
}

d2fob TFormsAPI::Generic_GetObjProp(d2fob obj, int prop)
{
    FormsAPILocker lock(FormsAPILock());
    d2fob value = 0;
    const d2fstatus status = EntryAs<d2fobgo_GetObjProp_t>(FormsEntry::d2fobgo_GetObjProp)(Context(), obj, prop, &value);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get object property (%1)").arg(prop), status);
    return value;
}

QString TFormsAPI::property_getconstname(int pnum)
{
    FormsAPILocker lock(FormsAPILock());
    char *name = nullptr;
    const d2fstatus status =
        EntryAs<d2fprgcn_GetConstName_t>(FormsEntry::d2fprgcn_GetConstName)(Context(), pnum, &name);
    const QByteArray bytes(name);
    std::free(name);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get constant name for %1").arg(pnum), status);
    // A library answer of NAME becomes D2FP_NAME, the spelling of the property constants used in
    // this code.
    return QStringLiteral("D2FP_") + A2W(bytes);
}
