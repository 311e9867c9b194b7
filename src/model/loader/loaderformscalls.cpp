#include "model/loader/loaderformscalls.h"

#include "oracleapi/api/formsapishared.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QSet>

#include <cstdlib>

namespace loaderforms {

namespace {

// Calls a bound entry point while holding FormsAPILock for this one call; an entry
// point the library does not offer answers D2FS_NOTIMPLEMENTED.
template <typename Fn, typename... Args>
d2fstatus call(const TFormsAPI &api, FormsEntry entry, Args... args)
{
    FormsAPILocker lock(FormsAPILock());
    const Fn fn = api.EntryAs<Fn>(entry);
    return fn ? fn(TFormsAPI::Context(), args...) : d2fstatus(D2FS_NOTIMPLEMENTED);
}

void check(TFormsAPI &api, d2fstatus status, const QString &failure)
{
    if (status != D2FS_SUCCESS)
        api.RaiseFormsAPIError(failure, status);
}

// The state questions answer D2FS_YES or D2FS_NO; anything else is a failure.
bool yesNo(TFormsAPI &api, d2fstatus status, const QString &failure)
{
    if (status != D2FS_YES && status != D2FS_NO)
        api.RaiseFormsAPIError(failure, status);
    return status == D2FS_YES;
}

QString takeText(TFormsAPI &api, char *text)
{
    const QByteArray bytes(text);
    std::free(text);
    return api.A2W(bytes);
}

} // namespace

bool Generic_HasProp(TFormsAPI &api, d2fob obj, int pnum)
{
    return yesNo(api, call<d2fobhp_HasProp_t>(api, FormsEntry::d2fobhp_HasProp, obj, pnum),
                 QStringLiteral("failed to test property %1").arg(pnum));
}

bool Generic_GetBoolProp(TFormsAPI &api, d2fob obj, int pnum)
{
    unsigned char value = 0;
    check(api, call<d2fobgb_GetBoolProp_t>(api, FormsEntry::d2fobgb_GetBoolProp, obj, pnum, &value),
          QStringLiteral("failed to get boolean property (%1)").arg(pnum));
    return value != 0;
}

int Generic_GetNumProp(TFormsAPI &api, d2fob obj, int pnum)
{
    qint32 value = 0;
    check(api, call<d2fobgn_GetNumProp_t>(api, FormsEntry::d2fobgn_GetNumProp, obj, pnum, &value),
          QStringLiteral("failed to get number property (%1)").arg(pnum));
    return value;
}

bool Generic_IsSubclassed(TFormsAPI &api, d2fob obj)
{
    return yesNo(api, call<d2fobis_IsSubclassed_t>(api, FormsEntry::d2fobis_IsSubclassed, obj),
                 QStringLiteral("failed to test subclassing"));
}

bool Generic_IspropDefault(TFormsAPI &api, d2fob obj, int pnum)
{
    return yesNo(api, call<d2fobid_IspropDefault_t>(api, FormsEntry::d2fobid_IspropDefault, obj, pnum),
                 QStringLiteral("failed to test property %1").arg(pnum));
}

bool Generic_IspropInherited(TFormsAPI &api, d2fob obj, int pnum)
{
    return yesNo(api, call<d2fobii_IspropInherited_t>(api, FormsEntry::d2fobii_IspropInherited, obj, pnum),
                 QStringLiteral("failed to test property %1").arg(pnum));
}

void Generic_SetBoolProp(TFormsAPI &api, d2fob obj, int pnum, bool value)
{
    check(api, call<d2fobsb_SetBoolProp_t>(api, FormsEntry::d2fobsb_SetBoolProp, obj, pnum, qint32(value)),
          QStringLiteral("failed to set boolean property (%1)").arg(pnum));
}

void Generic_SetNumProp(TFormsAPI &api, d2fob obj, int pnum, int value)
{
    check(api, call<d2fobsn_SetNumProp_t>(api, FormsEntry::d2fobsn_SetNumProp, obj, pnum, qint32(value)),
          QStringLiteral("failed to set number property (%1)").arg(pnum));
}

void Generic_SetObjProp(TFormsAPI &api, d2fob obj, int pnum, d2fob value)
{
    check(api, call<d2fobso_SetObjProp_t>(api, FormsEntry::d2fobso_SetObjProp, obj, pnum, value),
          QStringLiteral("failed to set object property (%1)").arg(pnum));
}

void Generic_InheritProp(TFormsAPI &api, d2fob obj, int pnum)
{
    check(api, call<d2fobip_InheritProp_t>(api, FormsEntry::d2fobip_InheritProp, obj, pnum),
          QStringLiteral("failed to inherit property (%1)").arg(pnum));
}

void Generic_Destroy(TFormsAPI &api, d2fob obj)
{
    check(api, call<d2fobde_Destroy_t>(api, FormsEntry::d2fobde_Destroy, obj), QStringLiteral("failed to destroy object"));
}

void Generic_Move(TFormsAPI &api, d2fob obj, d2fob next)
{
    check(api, call<d2fobmv_Move_t>(api, FormsEntry::d2fobmv_Move, obj, next), QStringLiteral("failed to move object"));
}

d2fob Generic_Replicate(TFormsAPI &api, d2fob parent, d2fob src, const QString &newname)
{
    const QByteArray name = api.W2A(newname);
    d2fob copy = 0;
    check(api, call<d2fobre_Replicate_t>(api, FormsEntry::d2fobre_Replicate, parent, src, &copy, name.constData()),
          QStringLiteral("failed to replicate"));
    return copy;
}

d2fob Generic_FindObj(TFormsAPI &api, d2fob parent, const QString &name, int d2fotyp)
{
    const QByteArray bytes = api.W2A(name);
    d2fob found = 0;
    const d2fstatus status =
        call<d2fobfo_FindObj_t>(api, FormsEntry::d2fobfo_FindObj, parent, bytes.constData(), d2fotyp, &found);
    return status == D2FS_SUCCESS ? found : 0;
}

d2fob coord_create(TFormsAPI &api)
{
    d2fob coord = 0;
    check(api, call<d2fnocr_Create_t>(api, FormsEntry::d2fcrdcr_Create, &coord),
          QStringLiteral("failed to get CoordInfo object"));
    return coord;
}

void coord_extract(TFormsAPI &api, d2fob coord, d2fob form)
{
    check(api, call<d2fcrdex_Extract_t>(api, FormsEntry::d2fcrdex_Extract, coord, form),
          QStringLiteral("failed to extract CoordInfo from object"));
}

QString Menu_GetRole(TFormsAPI &api, d2fob menu, int index)
{
    char *role = nullptr;
    const d2fstatus status = call<d2fxxxgr_GetRole_t>(api, FormsEntry::d2fmmdgr_GetRole, menu, qint32(index), &role);
    const QString text = takeText(api, role);
    check(api, status, QStringLiteral("failed to get role from menu"));
    return text;
}

QString MenuItem_GetRole(TFormsAPI &api, d2fob item, int index)
{
    char *role = nullptr;
    const d2fstatus status = call<d2fxxxgr_GetRole_t>(api, FormsEntry::d2fmnigr_GetRole, item, qint32(index), &role);
    const QString text = takeText(api, role);
    check(api, status, QStringLiteral("failed to get role from menu item"));
    return text;
}

d2fob ObjectLibTab_Findobjbypos(TFormsAPI &api, d2fob tab, int position)
{
    d2fob found = 0;
    check(api, call<d2foltf2_Findobjbypos_t>(api, FormsEntry::d2foltf2_Findobjbypos, tab, qint32(position), &found),
          QStringLiteral("failed to find object on tab"));
    return found;
}

void recgroup_qry_noparse(TFormsAPI &api, d2fob recgroup, const QString &query)
{
    const QByteArray bytes = api.W2A(query);
    check(api, call<d2frcgs_qry_noparse_t>(api, FormsEntry::d2frcgs_qry_noparse, recgroup, bytes.constData()),
          QStringLiteral("failed to set record group query"));
}

QString API_GetObjectName(TFormsAPI &api, d2fob obj)
{
    for (const qint32 pnum : {D2FP_NAME, D2FP_DSA_NAM, D2FP_DSC_NAM, D2FP_LABEL})
        if (pnum >= 0 && Generic_HasProp(api, obj, pnum))
            return api.Generic_GetTextProp(obj, pnum);
    return {};
}

TOracleObjectList API_GetSubObjects(TFormsAPI &api, d2fob obj, int pnum)
{
    TOracleObjectList list;
    QSet<d2fob> seen;
    auto walk = [&](int listProperty) {
        d2fob child = api.Generic_GetObjProp(obj, listProperty);
        while (child != 0) {
            if (seen.contains(child))
                api.RaiseFormsAPIError(QStringLiteral("object list of property %1 returns to an object it passed")
                                           .arg(listProperty),
                                       -1);
            seen.insert(child);
            list.append({API_GetObjectName(api, child), qint64(child)});
            child = Generic_HasProp(api, child, d2fp_next) ? api.Generic_GetObjProp(child, d2fp_next) : 0;
        }
    };
    if (pnum != 0) {
        walk(pnum);
        return list;
    }
    for (int p = 1; p <= D2FP_MAX && p < FormsPropertyRows; ++p)
        if (FormsPropertyTable[size_t(p)].multiobj && Generic_HasProp(api, obj, p))
            walk(p);
    return list;
}

} // namespace loaderforms
