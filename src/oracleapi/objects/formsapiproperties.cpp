// Typed property access, inheritance state, values as variants and labels, and
// the property metadata of TFormsAPI.
#include "oracleapi/api/formsapi.h"

#include "core/text/stringcollection.h"
#include "oracleapi/api/loadedmodulelist.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/objects/formsapicall.h"

#include <algorithm>

using formsobjects::call;
using formsobjects::isProp;
using formsobjects::take;

namespace formsproperties {

// The constant name of a property in the metadata; empty outside the table.
QString propName(int pnum)
{
    // The number is the row index. The empty result lets callers test the name without a range
    // check of their own.
    if (pnum < 0 || pnum >= FormsPropertyRows)
        return QString();
    return FormsPropertyTable[size_t(pnum)].propname;
}

// Decides by the constant name in the metadata, not by a list of numbers, so a new property named
// with this prefix is covered without a change here. Numbers outside the table answer false.
bool isParentModuleProperty(int pnum)
{
    // Asked for every property of every loaded object, so the usual ASCII name is
    // compared in place, without a copy and without Qt's case folding; a name
    // with other characters in the prefix's place is left to Qt.
    static constexpr char prefix[] = "D2FP_PAR_";
    // sizeof counts the closing zero as well, so the array of 10 gives a prefix of 9 characters.
    constexpr qsizetype prefixLength = qsizetype(sizeof prefix - 1);
    if (pnum < 0 || pnum >= FormsPropertyRows)
        return false;
    const QString &name = FormsPropertyTable[size_t(pnum)].propname;
    if (name.size() < prefixLength)
        return false;
    for (qsizetype i = 0; i < prefixLength; ++i) {
        char16_t c = name[i].unicode();
        if (c >= 0x80)
            return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
        // The prefix is upper case, so folding the name's side is enough: 'p' (0x70) becomes 0x70
        // - 0x61 + 0x41 = 0x50, which is 'P'. Digits and underscores pass unchanged.
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != char16_t(prefix[i]))
            return false;
    }
    return true;
}

// The value group of a property from 1 to D2FP_MAX; nullptr when it has none.
const TQVARd2fc_PropVal *valueGroup(int pnum)
{
    // Both limits are needed because D2FP_MAX and the number of table rows are separate values.
    // The enumeration is in turn checked against the groups, so a negative or too large one means
    // "no group". The pointer refers to the shared table and must not be freed.
    if (pnum < 1 || pnum > D2FP_MAX || pnum >= FormsPropertyRows)
        return nullptr;
    const qint32 group = FormsPropertyTable[size_t(pnum)].enumeration;
    if (group < 0 || size_t(group) >= FormsPropertyValueGroups.size())
        return nullptr;
    return &FormsPropertyValueGroups[size_t(group)];
}

// The stored numbers of a Boolean's two states (D2FC_TRUE and D2FC_FALSE).
constexpr qint32 trueValue()
{
    return 1;
}

constexpr qint32 falseValue()
{
    return 0;
}

// The six parent-module texts, which only a subclassed object has.
bool isParentModuleText(int pnum)
{
    // The list holds the addresses of the constants, so their values are read at the time of the
    // call.
    for (const qint32 *constant : {&D2FP_PAR_MODULE, &D2FP_PAR_NAM, &D2FP_PAR_FLNAM, &D2FP_PAR_FLPATH,
                                   &D2FP_PAR_SL1OBJ_NAM, &D2FP_PAR_SL2OBJ_NAM})
        if (isProp(pnum, *constant))
            return true;
    return false;
}

// The name property that clears a reference when the library refuses to set it to 0.
qint32 referenceNameProperty(int pnum)
{
    // The rows are built once, on the first call, but hold pointers; the current value of a
    // constant is therefore used on each call rather than the one it had when the table was built.
    static const std::pair<const qint32 *, const qint32 *> rows[] = {
        {&D2FP_CNV_OBJ, &D2FP_CNV_NAM},
        {&D2FP_EDT_OBJ, &D2FP_EDT_NAM},
        {&D2FP_FRAME_TTL_VAT_OBJ, &D2FP_FRAME_TTL_VAT_NAM},
        {&d2fp_frst_navigation_blk_obj, &D2FP_FRST_NAVIGATION_BLK_NAM},
        {&D2FP_LOV_OBJ, &D2FP_LOV_NAM},
        {&D2FP_NXT_NAVIGATION_BLK_OBJ, &D2FP_NXT_NAVIGATION_BLK_NAM},
        {&D2FP_NXT_NAVIGATION_ITM_OBJ, &D2FP_NXT_NAVIGATION_ITM_NAM},
        {&D2FP_POPUP_MNU_OBJ, &D2FP_POPUP_MNU_NAM},
        {&D2FP_PREV_NAVIGATION_BLK_OBJ, &D2FP_PREV_NAVIGATION_BLK_NAM},
        {&D2FP_PREV_NAVIGATION_ITM_OBJ, &D2FP_PREV_NAVIGATION_ITM_NAM},
        {&D2FP_PRMPT_VAT_OBJ, &D2FP_PRMPT_VAT_NAM},
        {&D2FP_REC_GRP_OBJ, &D2FP_REC_GRP_NAM},
        {&d2fp_rec_vat_grp_obj, &D2FP_REC_VAT_GRP_NAM},
        {&D2FP_SCRLBR_CNV_OBJ, &D2FP_SCRLBR_CNV_NAM},
        {&D2FP_SCRLBR_TBP_OBJ, &D2FP_SCRLBR_TBP_NAM},
        {&D2FP_SUB_MNU_OBJ, &D2FP_SUB_MNU_NAM},
        {&D2FP_SYNC_ITM_OBJ, &D2FP_SYNC_ITM_NAM},
        {&D2FP_TBP_OBJ, &D2FP_TBP_NAM},
        {&d2fp_vat_obj, &D2FP_VAT_NAM},
        {&D2FP_WND_OBJ, &D2FP_WND_NAM},
    };
    for (const auto &[object, name] : rows)
        if (isProp(pnum, *object))
            return *name;
    // Generic_SetObjProp tests for a number of 0 or more, so -1 switches its fallback off.
    return -1;
}

// Properties that the changed-after-inheritance test never asks about: names,
// counts and texts that subclassing does not give.
bool neverChangeInherited(int pnum)
{
    for (const qint32 *constant :
         {&D2FP_CNV_NAM, &D2FP_EDT_NAM, &D2FP_FRAME_TTL_VAT_NAM, &D2FP_FRST_NAVIGATION_BLK_NAM, &D2FP_GRA_FONT_NAM,
          &D2FP_LAYOUT_DATA_BLK_NAM, &D2FP_LOV_NAM, &D2FP_FORMULA, &D2FP_GRA_TEXT, &D2FP_LST_ELEMENT_COUNT,
          &D2FP_ROLE_COUNT, &D2FP_COL_VALS_COUNT, &D2FP_NXT_NAVIGATION_BLK_NAM, &D2FP_NXT_NAVIGATION_ITM_NAM,
          &D2FP_POPUP_MNU_NAM, &D2FP_PREV_NAVIGATION_BLK_NAM, &D2FP_PREV_NAVIGATION_ITM_NAM, &D2FP_PRMPT_VAT_NAM,
          &D2FP_REC_GRP_NAM, &D2FP_REC_VAT_GRP_NAM, &D2FP_SCRLBR_CNV_NAM, &D2FP_SCRLBR_TBP_NAM, &D2FP_SUB_MNU_NAM,
          &D2FP_SUMM_BLK_NAM, &D2FP_SUMM_ITM_NAM, &D2FP_SYNC_ITM_NAM, &D2FP_TBP_NAM, &D2FP_VAT_NAM,
          &D2FP_DIRTY_INFO, &D2FP_WND_NAM})
        if (isProp(pnum, *constant))
            return true;
    return false;
}

// The program-unit cache of the PL/SQL library that owns a library program unit;
// nullptr when the library was not loaded through a TFormsAPI object.
TFormsAPI_PLL *programUnitCache(TFormsAPI &api, d2fob unit)
{
    // The type is tested first because the owner matters for library program units alone; for
    // other objects the module list is not searched.
    if (api.Generic_QueryType(unit) != D2FFO_LIB_PROG_UNIT)
        return nullptr;
    const d2fob owner = api.Generic_GetObjProp(unit, D2FP_OWNER);
    FormsAPILocker lock(FormsAPILock());
    const int index = api.ModuleList_Find(owner);
    // A negative index means that the owner is not in the list. The pointer returned stays owned
    // by the list entry and is good for as long as that entry keeps its PLL_Object.
    return index < 0 ? nullptr : LoadedModuleList()[size_t(index)].PLL_Object.get();
}

// Only minus signs and decimal digits. The text toolkit keeps no state, so its
// test serves here whether or not the shared instance has been set up.
bool isNumeric(const QString &text)
{
    return TStringCollection().IsNum(text);
}

// The answer to a yes/no question about a property: D2FS_YES is true, any other
// status false, except about an object the library no longer knows, which raises.
bool answerPropertyQuestion(TFormsAPI &api, d2fstatus status, d2fob genobj, int pnum)
{
    if (status == D2FS_YES)
        return true;
    if (status != D2FS_NO) {
        // An unexpected status does not tell a refused question from a dead handle, so the type of
        // the object is queried as a sign of life. The entry point is called directly, because
        // Generic_QueryType would raise its own message; the error raised here carries the status
        // of the original question.
        d2fotyp type = 0;
        const d2fstatus alive = call<d2fobqt_QueryType_t>(api, FormsEntry::d2fobqt_QueryType, genobj, &type);
        if (alive != D2FS_SUCCESS)
            api.RaiseFormsAPIError(QStringLiteral("failed to test property %1").arg(pnum), status);
    }
    return false;
}

} // namespace formsproperties

using namespace formsproperties;

// ---- typed access

bool TFormsAPI::Generic_GetBoolProp(d2fob genobj, int pnum)
{
    unsigned char value = 0;
    const d2fstatus status = call<d2fobgb_GetBoolProp_t>(*this, FormsEntry::d2fobgb_GetBoolProp, genobj, pnum, &value);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get boolean property (%1)").arg(pnum), status);
    // The library fills one byte here, and a nonzero value counts as true. The setter is not
    // symmetrical: it passes a 32-bit -1 for true.
    return value != 0;
}

int TFormsAPI::Generic_GetNumProp(d2fob genobj, int pnum)
{
    qint32 value = 0;
    const d2fstatus status = call<d2fobgn_GetNumProp_t>(*this, FormsEntry::d2fobgn_GetNumProp, genobj, pnum, &value);
    if (status != D2FS_SUCCESS) {
        // For these three properties a failing status is read as "no value" and gives 0; for the
        // others it raises.
        if (!isProp(pnum, D2FP_CLIENT_INFO) && !isProp(pnum, D2FP_PERSIST_CLIENT_INFO) && !isProp(pnum, D2FP_LIST_ELEM))
            RaiseFormsAPIError(QStringLiteral("failed to get number property (%1)").arg(pnum), status);
        value = 0;
    }
    // An object that is not subclassed has no parent-module storage to report, so the number read
    // is replaced by -1. The check comes after the read, so a failed read raises first.
    if (isProp(pnum, D2FP_PAR_MODSTR) && !Generic_IsSubclassed(genobj))
        return -1;
    return value;
}

QString TFormsAPI::Generic_GetLibraryTextProp(d2fob genobj, int pnum)
{
    char *value = nullptr;
    const d2fstatus status = call<d2fobgt_GetTextProp_t>(*this, FormsEntry::d2fobgt_GetTextProp, genobj, pnum, &value);
    // The string is taken over before the status is tested, because the raise leaves the function
    // and the pointer would otherwise not pass through take.
    const QByteArray bytes = take(value);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get text property (%1)").arg(pnum), status);
    return A2W(bytes);
}

QString TFormsAPI::Generic_GetTextProp(d2fob genobj, int pnum)
{
    // Answered without reading the property: an object that is not subclassed gives an empty text
    // for these, not an error.
    if (isParentModuleText(pnum) && !Generic_IsSubclassed(genobj))
        return QString();
    // The text of a program unit in a loaded PL/SQL library comes from that library's cache
    // object. Generic_SetTextProp writes to the same place, so the two must keep the same
    // condition, or a text just set would not be the one read back.
    if (isProp(pnum, D2FP_PGU_TXT)) {
        if (const TFormsAPI_PLL *cache = programUnitCache(*this, genobj))
            return cache->_get_plsql_progunit(*this, genobj);
    }
    // On version 3 the library is first asked whether the object has this property; if not, the
    // result is empty instead of a raised error.
    if (l_apiversion == 3 && isProp(pnum, D2FP_CHAR_MODE_LOGICAL_ATTR) && !Generic_HasProp(genobj, pnum))
        return QString();
    return Generic_GetLibraryTextProp(genobj, pnum);
}

d2fob TFormsAPI::Generic_GetObjProp(d2fob genobj, int pnum)
{
    // A result of 0 with a successful status means that the reference is empty. Failure raises, so
    // callers that are unsure whether the object has the property ask Generic_HasProp first.
    d2fob value = 0;
    const d2fstatus status = call<d2fobgo_GetObjProp_t>(*this, FormsEntry::d2fobgo_GetObjProp, genobj, pnum, &value);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get object property (%1)").arg(pnum), status);
    return value;
}

void *TFormsAPI::Generic_GetBlobProp(d2fob genobj, int pnum)
{
    void *value = nullptr;
    const d2fstatus status = call<d2fobgp_GetBlobProp_t>(*this, FormsEntry::d2fobgp_GetBlobProp, genobj, pnum, &value);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get binary property %1").arg(pnum), status);
    return value;
}

void TFormsAPI::Generic_SetBoolProp(d2fob genobj, int pnum, bool boolval)
{
    // True goes over as -1 in 32 bits and false as 0.
    const d2fstatus status =
        call<d2fobsb_SetBoolProp_t>(*this, FormsEntry::d2fobsb_SetBoolProp, genobj, pnum, qint32(boolval ? -1 : 0));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set boolean property %1").arg(pnum), status);
}

void TFormsAPI::Generic_SetNumProp(d2fob genobj, int pnum, int numval)
{
    const d2fstatus status =
        call<d2fobsn_SetNumProp_t>(*this, FormsEntry::d2fobsn_SetNumProp, genobj, pnum, qint32(numval));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set numerical property %1").arg(pnum), status);
}

void TFormsAPI::Generic_SetTextProp(d2fob genobj, int pnum, const QString &textval)
{
    QString cleaned = textval;
    // Line ends are reduced to a bare line feed: "a\r\nb" is stored as "a\nb". This also applies
    // to texts for the program-unit cache. Code that must keep carriage returns has to call the
    // entry point itself, as the restore in Generic_IspropChangeInherited does.
    cleaned.remove(QChar(u'\r'));
    if (isProp(pnum, D2FP_PGU_TXT)) {
        if (TFormsAPI_PLL *cache = programUnitCache(*this, genobj)) {
            // A cached program unit is changed in the cache and the function ends there, without a
            // call to d2fobst_SetTextProp. The lock covers the change.
            FormsAPILocker lock(FormsAPILock());
            cache->_set_plsql_progunit(genobj, cleaned);
            return;
        }
    }
    const QByteArray bytes = W2A(cleaned);
    const d2fstatus status =
        call<d2fobst_SetTextProp_t>(*this, FormsEntry::d2fobst_SetTextProp, genobj, pnum, bytes.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set text property %1").arg(pnum), status);
}

void TFormsAPI::Generic_SetObjProp(d2fob genobj, int pnum, d2fob objectval)
{
    d2fstatus status = D2FS_SUCCESS;
    {
        // Both attempts run under one lock, so no other holder of it can act between the refused
        // call and the fallback.
        FormsAPILocker lock(FormsAPILock());
        status = call<d2fobso_SetObjProp_t>(*this, FormsEntry::d2fobso_SetObjProp, genobj, pnum, objectval);
        const qint32 nameProperty = referenceNameProperty(pnum);
        // Clearing a reference can be refused with D2FS_NULLPROP. For D2FP_CNV_OBJ set to 0, the
        // canvas name D2FP_CNV_NAM is then set to an empty text instead. The status of that second
        // call replaces the first, so a successful fallback counts as success.
        if (objectval == 0 && status == D2FS_NULLPROP && nameProperty >= 0)
            status = call<d2fobst_SetTextProp_t>(*this, FormsEntry::d2fobst_SetTextProp, genobj, nameProperty, "");
    }
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set object property %1").arg(pnum), status);
}

void TFormsAPI::Generic_SetBlobProp(d2fob genobj, int pnum, void *blobval)
{
    const d2fstatus status = call<d2fobsp_SetBlobProp_t>(*this, FormsEntry::d2fobsp_SetBlobProp, genobj, pnum, blobval);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set blob property %1").arg(pnum), status);
}

void TFormsAPI::Generic_InheritProp(d2fob genobj, int pnum)
{
    const d2fstatus status = call<d2fobip_InheritProp_t>(*this, FormsEntry::d2fobip_InheritProp, genobj, pnum);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to inherit property %1").arg(pnum), status);
}

// ---- yes/no questions
// The library answers D2FS_YES or D2FS_NO. Any other status about a property of a
// live object counts as "no", as the library means it; about an object whose
// handle the library no longer knows, it is a failure and raises.

bool TFormsAPI::Generic_HasProp(d2fob genobj, int pnum)
{
    const d2fstatus status = call<d2fobhp_HasProp_t>(*this, FormsEntry::d2fobhp_HasProp, genobj, pnum);
    return answerPropertyQuestion(*this, status, genobj, pnum);
}

bool TFormsAPI::Generic_IspropDefault(d2fob genobj, int pnum)
{
    // On versions 0 to 2 parent-module properties are reported as default without asking the
    // library, so Generic_GetPropertyStatus does not show them as changed there.
    if (l_apiversion >= 0 && l_apiversion <= 2 && isParentModuleProperty(pnum))
        return true;
    const d2fstatus status = call<d2fobid_IspropDefault_t>(*this, FormsEntry::d2fobid_IspropDefault, genobj, pnum);
    return answerPropertyQuestion(*this, status, genobj, pnum);
}

bool TFormsAPI::Generic_IspropInherited(d2fob genobj, int pnum)
{
    // These properties describe the link to the source itself, so they are not treated as values
    // received through it.
    if (isParentModuleProperty(pnum))
        return false;
    const d2fstatus status = call<d2fobii_IspropInherited_t>(*this, FormsEntry::d2fobii_IspropInherited, genobj, pnum);
    return answerPropertyQuestion(*this, status, genobj, pnum);
}

bool TFormsAPI::Generic_IsSubclassed(d2fob genobj)
{
    const d2fstatus status = call<d2fobis_IsSubclassed_t>(*this, FormsEntry::d2fobis_IsSubclassed, genobj);
    // Stricter than the property questions above: a status other than yes or no raises here, even
    // for a live object.
    if (status != D2FS_YES && status != D2FS_NO)
        RaiseFormsAPIError(QStringLiteral("failed to test subclassing"), status);
    return status == D2FS_YES;
}

// Tells whether a value set on the object hides one that subclassing would supply. It finds out by
// trying: the property is inherited for a moment, the library is asked whether it now counts as
// inherited, and the saved value is written back. The tests before the probe need no change to the
// object, so they come first and keep the probe rare.
bool TFormsAPI::Generic_IspropChangeInherited(d2fob genobj, int pnum)
{
    const QString name = propName(pnum);
    if (formsproperties::isParentModuleProperty(pnum)
        || name.endsWith(QLatin1String("_STRID"), Qt::CaseInsensitive))
        return false;
    for (const qint32 *constant : {&D2FP_NAME, &D2FP_SUBCL_SUBOBJ, &D2FP_GRA_FONT_WGHT, &D2FP_SUBCL_OBJGRP,
                                   &D2FP_QRY_DAT_SRC_NAM, &D2FP_QRY_DAT_SRC_TYP})
        if (isProp(pnum, *constant))
            return false;

    // No other thread may see the property in its probed state.
    FormsAPILocker lock(FormsAPILock());
    // A value that is already inherited or still at its default hides nothing, so the probe is
    // left to subclassed objects with a value of their own.
    if (!Generic_IsSubclassed(genobj) || Generic_IspropInherited(genobj, pnum) || Generic_IspropDefault(genobj, pnum))
        return false;
    // Property_GetPropType takes the same lock again, so this function depends on a lock that one
    // thread may hold more than once.
    const int type = Property_GetPropType(pnum);
    if (type == D2FP_TYP_OBJECT || neverChangeInherited(pnum))
        return false;

    // Probe: inherit the property and see whether the source gives it. The saved
    // value is written back exactly (texts as they were, carriage returns too); when
    // it cannot be, the probe reports a failure rather than leave the module changed.
    QVariant saved;
    try {
        // Read untranslated, so a number is saved as a number and not as a label that would have
        // to be looked up on the way back. An invalid variant means a type that Generic_SetValue
        // could not write back, so the probe stops before changing anything.
        saved = Generic_GetValue(genobj, pnum, false);
        if (!saved.isValid())
            return false;
        Generic_InheritProp(genobj, pnum);
    } catch (const FormsAPIException &) {
        return false;  // nothing was changed yet
    }
    bool inherited = false;
    // An error here must not leave the function, because the property is still in its inherited
    // state; it is turned into "no" so that the restore below runs.
    try {
        inherited = Generic_IspropInherited(genobj, pnum);
    } catch (const FormsAPIException &) {
        inherited = false;
    }
    // The record group query is written back through recgroup_qry_noparse and not through the
    // general text path.
    if (isProp(pnum, D2FP_REC_GRP_QRY)) {
        recgroup_qry_noparse(genobj, saved.toString());
    } else if (type == D2FP_TYP_TEXT) {
        // Calls the entry point directly because Generic_SetTextProp would strip carriage returns,
        // and the comparison below would then find a different text.
        const QByteArray bytes = W2A(saved.toString());
        const d2fstatus status =
            call<d2fobst_SetTextProp_t>(*this, FormsEntry::d2fobst_SetTextProp, genobj, pnum, bytes.constData());
        if (status != D2FS_SUCCESS)
            RaiseFormsAPIError(QStringLiteral("failed to set text property %1").arg(pnum), status);
    } else {
        Generic_SetValue(genobj, pnum, saved);
    }
    // Reading the value back catches a restore that the library accepted but did not carry out
    // exactly. The -1 is not a library status; it marks an error found here.
    if (Generic_GetValue(genobj, pnum, false) != saved)
        RaiseFormsAPIError(QStringLiteral("failed to restore property %1 after the inheritance test").arg(pnum), -1);
    return inherited;
}

// Combines two answers into four states: default and inherited gives ppsInherited, default alone
// ppsDefault, inherited alone ppsChangeInherited, and neither ppsChanged. Since it may run the
// probe of Generic_IspropChangeInherited, asking for the status can write to the object for a
// moment.
TPropertyStatus TFormsAPI::Generic_GetPropertyStatus(d2fob genobj, int pnum)
{
    const bool isDefault = Generic_IspropDefault(genobj, pnum);
    bool inherited = Generic_IspropInherited(genobj, pnum) || Generic_IspropChangeInherited(genobj, pnum);
    // An object without a source cannot inherit, so a "yes" from the library is dropped for one
    // that is not subclassed.
    inherited = inherited && Generic_IsSubclassed(genobj);
    if (isDefault)
        return inherited ? ppsInherited : ppsDefault;
    return inherited ? ppsChangeInherited : ppsChanged;
}

// ---- object types

int TFormsAPI::Generic_QueryType(d2fob genobj)
{
    d2fotyp type = 0;
    const d2fstatus status = call<d2fobqt_QueryType_t>(*this, FormsEntry::d2fobqt_QueryType, genobj, &type);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to query type"), status);
    if (type == D2FFO_UNDEFINED) {
        // An element of a list item has no type of its own.
        try {
            const d2fob owner = Generic_GetObjProp(genobj, D2FP_OWNER);
            d2fotyp ownerType = 0;
            // The owner's type is read with a direct call, not through this function, so a failing
            // status means "not an item" instead of an error, and the rule for list elements is
            // not applied to the owner in turn.
            if (owner != 0
                && call<d2fobqt_QueryType_t>(*this, FormsEntry::d2fobqt_QueryType, owner, &ownerType) == D2FS_SUCCESS
                && ownerType == D2FFO_ITEM)
                type = D2FFO_LIST_ELEMENT;
        } catch (const FormsAPIException &) {
            // The owner cannot be read: the type stays undefined.
        }
    }
    return type;
}

int TFormsAPI::Generic_GetConstValue(const QString &constvalue)
{
    const QByteArray name = W2A(constvalue);
    d2fotyp type = 0;
    const d2fstatus status =
        call<d2fobgcv_GetConstValue_t>(*this, FormsEntry::d2fobgcv_GetConstValue, name.constData(), &type);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get constant for ") + constvalue, status);
    return type;
}

QString TFormsAPI::Generic_GetConstName(int objtype)
{
    // Types above D2FFO_MAX get an empty name without a call to the library.
    if (objtype > D2FFO_MAX)
        return QString();
    char *name = nullptr;
    const d2fstatus status = call<d2fobgcn_GetConstName_t>(*this, FormsEntry::d2fobgcn_GetConstName, objtype, &name);
    const QByteArray bytes = take(name);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get constant name %1").arg(objtype), status);
    return A2W(bytes);
}

// ---- values as variants

QVariant TFormsAPI::Generic_GetValue(d2fob genobj, int pnum, bool translateenums)
{
    // The kind of variant follows the property type: int for numbers and object handles, text, or
    // bool. A number becomes its label if translateenums is set and one is found. An unknown type
    // gives an invalid variant, which Generic_IspropChangeInherited relies on to give up before
    // its probe.
    const int type = Property_GetPropType(pnum);
    if (type == D2FP_TYP_NUMBER) {
        const int value = Generic_GetNumProp(genobj, pnum);
        QString label;
        if (translateenums && Property_GetValueNameOrValue(pnum, value, label))
            return label;
        return value;
    }
    if (type == D2FP_TYP_OBJECT)
        return int(Generic_GetObjProp(genobj, pnum));
    if (type == D2FP_TYP_TEXT)
        return Generic_GetTextProp(genobj, pnum);
    if (type == D2FP_TYP_BOOLEAN)
        return Generic_GetBoolProp(genobj, pnum);
    return QVariant();
}

QVariant TFormsAPI::Generic_GetTranslatedValue(d2fob genobj, int pnum)
{
    const QVariant value = Generic_GetValue(genobj, pnum, false);
    if (Property_GetPropType(pnum) != D2FP_TYP_NUMBER)
        return value;
    // A number without a label is a normal case, so the exception is caught and the plain number
    // returned.
    try {
        return Property_getvaluename(pnum, value.toInt());
    } catch (const FormsAPIException &) {
        return value;
    }
}

void TFormsAPI::Generic_SetValue(d2fob genobj, int pnum, const QVariant &val)
{
    // The counterpart of Generic_GetValue. Numbers may arrive as digits, as a label or as the name
    // of a value constant, tried in that order. A property of unknown type is left unchanged
    // without an error.
    const int type = Property_GetPropType(pnum);
    if (type == D2FP_TYP_NUMBER) {
        const QString text = val.toString();
        bool converted = false;
        // The flag from toInt is needed besides the test, which accepts minus signs in other
        // places too: "1-2" passes isNumeric but does not convert, so it goes on to the label
        // search. "-5" converts and is written as it is.
        int number = isNumeric(text) ? text.toInt(&converted) : 0;
        if (!converted) {
            // A label or a value constant stands for the value it names.
            number = Property_getnamevalue(pnum, text);
            // Labels are compared exactly, constant names without regard to case. A negative
            // result from Property_getnamevalue means "no such label", so the constants are tried
            // after that. An empty text is not compared with them, so it cannot match an entry
            // that has no constant name.
            if (number < 0 && !text.isEmpty()) {
                if (const TQVARd2fc_PropVal *group = valueGroup(pnum))
                    for (const auto &entry : group->values)
                        if (entry.constname.compare(text, Qt::CaseInsensitive) == 0) {
                            number = entry.value;
                            break;
                        }
            }
            if (number < 0)
                RaiseFormsAPIError(QStringLiteral("failed to get constant value \"%1\"").arg(text), D2FS_FAIL);
        }
        Generic_SetNumProp(genobj, pnum, number);
    } else if (type == D2FP_TYP_OBJECT) {
        Generic_SetObjProp(genobj, pnum, d2fob(val.toLongLong()));
    } else if (type == D2FP_TYP_TEXT) {
        Generic_SetTextProp(genobj, pnum, val.toString());
    } else if (type == D2FP_TYP_BOOLEAN) {
        Generic_SetBoolProp(genobj, pnum, val.toBool());
    }
}

void TFormsAPI::Generic_SetTranslatedValue(d2fob genobj, int pnum, const QVariant &val)
{
    // Generic_SetValue already accepts labels, so the translated form needs no conversion of its
    // own.
    Generic_SetValue(genobj, pnum, val);
}

QVariant TFormsAPI::Generic_GetProperty(d2fob genobj, int pnum, bool translated)
{
    // Takes the type from the property table, whereas Generic_GetValue goes through
    // Property_GetPropType. The results differ too: a number comes back as text, so 3 gives "3",
    // and an unknown type gives an empty string instead of an invalid variant.
    const int type = formsobjects::propertyTableType(pnum);
    if (type == D2FP_TYP_BOOLEAN)
        return translated ? QVariant(Generic_GetBoolPropString(genobj, pnum))
                          : QVariant(Generic_GetBoolProp(genobj, pnum));
    if (type == D2FP_TYP_NUMBER) {
        const int value = Generic_GetNumProp(genobj, pnum);
        if (translated) {
            try {
                return Property_getvaluename(pnum, value);
            } catch (const FormsAPIException &) {
                // No label: the number itself.
            }
        }
        return QString::number(value);
    }
    if (type == D2FP_TYP_TEXT)
        return Generic_GetTextProp(genobj, pnum);
    if (type == D2FP_TYP_OBJECT)
        return int(Generic_GetObjProp(genobj, pnum));
    return QString();
}

void TFormsAPI::Generic_SetProperty(d2fob genobj, int pnum, const QVariant &val)
{
    const int type = formsobjects::propertyTableType(pnum);
    if (type == D2FP_TYP_BOOLEAN) {
        const QString text = val.toString();
        // The two labels are compared first, because Qt's own conversion does not know them: it
        // reads a text as false when it is empty, "0" or "false", and as true otherwise, so a
        // false label in other words would be stored as true.
        const bool value = text == BooleanTrueLabel ? true : text == BooleanFalseLabel ? false : val.toBool();
        Generic_SetBoolProp(genobj, pnum, value);
    } else if (type == D2FP_TYP_NUMBER) {
        const QString text = val.toString();
        bool converted = false;
        int number = isNumeric(text) ? text.toInt(&converted) : 0;
        if (!converted) {
            // Labels alone are accepted besides digits; names of value constants, which
            // Generic_SetValue also understands, raise here.
            number = Property_getnamevalue(pnum, text);
            // Writing -1 for a label nobody knows would corrupt the property.
            if (number < 0)
                RaiseFormsAPIError(QStringLiteral("failed to get property value for \"%1\"").arg(text), D2FS_FAIL);
        }
        Generic_SetNumProp(genobj, pnum, number);
    } else if (type == D2FP_TYP_TEXT) {
        Generic_SetTextProp(genobj, pnum, val.toString());
    } else if (type == D2FP_TYP_OBJECT) {
        Generic_SetObjProp(genobj, pnum, d2fob(val.toLongLong()));
    }
}

QString TFormsAPI::Generic_GetBoolPropString(d2fob p_obj, int p_num)
{
    return Generic_GetBoolProp(p_obj, p_num) ? BooleanTrueLabel : BooleanFalseLabel;
}

bool TFormsAPI::Generic_IsText(int pnum)
{
    return Property_GetPropType(pnum) == D2FP_TYP_TEXT;
}

bool TFormsAPI::Generic_IsBool(int pnum)
{
    return Property_GetPropType(pnum) == D2FP_TYP_BOOLEAN;
}

bool TFormsAPI::Generic_IsNum(int pnum)
{
    return Property_GetPropType(pnum) == D2FP_TYP_NUMBER;
}

bool TFormsAPI::Generic_IsObj(int pnum)
{
    return Property_GetPropType(pnum) == D2FP_TYP_OBJECT;
}

// ---- property metadata

QString TFormsAPI::Property_GetPropName(int pnum)
{
    // Gives the label from the metadata table without calling the library; Property_GetPropNameAPI
    // asks the library instead. Unlike valueGroup, this accepts property 0.
    if (pnum < 0 || pnum > D2FP_MAX || pnum >= FormsPropertyRows)
        RaiseFormsAPIError(QStringLiteral("failed to get property name %1").arg(pnum), D2FS_FAIL);
    return FormsPropertyTable[size_t(pnum)].labelname;
}

QString TFormsAPI::Property_GetPropNameAPI(int pnum)
{
    char *name = nullptr;
    const d2fstatus status = call<d2fprgn_GetName_t>(*this, FormsEntry::d2fprgn_GetName, pnum, &name);
    const QByteArray bytes = take(name);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get property name %1").arg(pnum), status);
    return A2W(bytes);
}

int TFormsAPI::Property_GetPropType(int pnum)
{
    int type = D2FP_TYP_UNKNOWN;
    {
        FormsAPILocker lock(FormsAPILock());
        // The entry point is optional here: if the library does not offer it, the type stays
        // D2FP_TYP_UNKNOWN and no error is raised. The lock covers both the lookup and the call.
        if (const auto fn = EntryAs<d2fprgt_GetType_t>(FormsEntry::d2fprgt_GetType))
            type = fn(Context(), pnum);
    }
    // Older libraries do not type the list elements of an item.
    if (type == D2FP_TYP_UNKNOWN && pnum >= 1 && pnum <= D2FP_MAX && isProp(pnum, D2FP_LIST_ELEM)
        && CurrentFormsAPIVersion >= 2)
        type = D2FP_TYP_OBJECT;
    return type;
}

int TFormsAPI::Property_getconstvalue(const QString &text)
{
    // Drops the first five characters, the length of "D2FP_", without checking them: "D2FP_NAME"
    // is looked up as "NAME". Callers must pass the full constant name. property_getconstname adds
    // the same prefix back.
    const QByteArray name = W2A(text.mid(5));
    d2fpnum pnum = 0;
    const d2fstatus status =
        call<d2fprgcv_GetConstValue_t>(*this, FormsEntry::d2fprgcv_GetConstValue, name.constData(), &pnum);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get constant value \"%1\"").arg(text), status);
    return pnum;
}

QString TFormsAPI::Property_getvaluename(int pnum, int value)
{
    // For a property with a value group the label in the metadata comes first and the library is
    // asked about values that the group lacks. Without a group a Boolean can still be named.
    // Whatever remains raises, which the translating getters above catch to fall back to the
    // number.
    if (const TQVARd2fc_PropVal *group = valueGroup(pnum)) {
        for (const auto &entry : group->values)
            if (entry.value == value)
                return entry.labelname;
        return Property_GetValueNameAPI(pnum, value);
    }
    // A Boolean's states carry the labels of D2FC_TRUE and D2FC_FALSE by their own
    // stored numbers, so a true value reads as the true label.
    if (pnum >= 1 && pnum <= D2FP_MAX && formsobjects::propertyTableType(pnum) == D2FP_TYP_BOOLEAN) {
        if (value == trueValue())
            return BooleanTrueLabel;
        if (value == falseValue())
            return BooleanFalseLabel;
    }
    RaiseFormsAPIError(QStringLiteral("Failed to get property value name %1-%2").arg(pnum).arg(value), D2FS_FAIL);
}

bool TFormsAPI::Property_GetValueNameOrValue(int pnum, int value, QString &retval)
{
    // The variant for callers that want a text in either case: true means retval is a label, false
    // means it is the number in decimal. A property without a group goes straight to the number,
    // so a Boolean's 1 gives "1" here, not its label.
    if (const TQVARd2fc_PropVal *group = valueGroup(pnum)) {
        for (const auto &entry : group->values)
            if (entry.value == value) {
                retval = entry.labelname;
                return true;
            }
        char *name = nullptr;
        // Called directly instead of through Property_GetValueNameAPI, because a value without a
        // name is an expected answer here and must not raise.
        const d2fstatus status =
            call<d2fprgvn_GetValueName_t>(*this, FormsEntry::d2fprgvn_GetValueName, pnum, qint32(value), &name);
        const QByteArray bytes = take(name);
        if (status == D2FS_SUCCESS) {
            retval = A2W(bytes);
            return true;
        }
    }
    retval = QString::number(value);
    return false;
}

QString TFormsAPI::Property_GetValueNameAPI(int pnum, int value)
{
    char *name = nullptr;
    const d2fstatus status =
        call<d2fprgvn_GetValueName_t>(*this, FormsEntry::d2fprgvn_GetValueName, pnum, qint32(value), &name);
    const QByteArray bytes = take(name);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get property value name %1-%2").arg(pnum).arg(value), status);
    return A2W(bytes);
}

bool TFormsAPI::Property_HasValueNames(int pnum)
{
    // Checked first so that a library without this entry point answers "no".
    if (!Entry(FormsEntry::d2fprgvn_GetValueName))
        return false;
    char *name = nullptr;
    const d2fstatus status =
        call<d2fprgvn_GetValueName_t>(*this, FormsEntry::d2fprgvn_GetValueName, pnum, qint32(0), &name);
    // The text itself is not needed, but the string still has to be taken over from the library.
    take(name);
    return status == D2FS_SUCCESS;
}

QString TFormsAPI::Property_GetvalueConstantName(int pnum, int value)
{
    // Looks at the metadata alone. A value without an entry comes back as its decimal text, so the
    // caller gets something printable without an error.
    if (const TQVARd2fc_PropVal *group = valueGroup(pnum))
        for (const auto &entry : group->values)
            if (entry.value == value)
                return entry.constname;
    return QString::number(value);
}

// The reverse of Property_getvaluename: finds the number that belongs to a label, compared
// exactly. It returns -1 when there is none, which the setters treat as failure, so values below 0
// are left out of the search.
int TFormsAPI::Property_getnamevalue(int pnum, const QString &s)
{
    const TQVARd2fc_PropVal *group = valueGroup(pnum);
    if (!group) {
        if (pnum < 1 || pnum > D2FP_MAX || formsobjects::propertyTableType(pnum) != D2FP_TYP_BOOLEAN)
            return -1;
        // The smaller number is tried first, to match the rule for groups below. With 0 for false
        // and 1 for true, the true label fails to match at 0 and is found at 1.
        const qint32 first = std::min(trueValue(), falseValue());
        const qint32 second = std::max(trueValue(), falseValue());
        for (const qint32 value : {first, second})
            if (value >= 0 && value <= 9000 && Property_getvaluename(pnum, value) == s)
                return value;
        return -1;
    }
    // The first value from 0 to 9000 whose label is s: the group's label where the
    // group has the value, else the library's. Values without a label are passed
    // over rather than ending the search.
    int fromGroup = -1;
    // The entries need not be in order of value, so the smallest match is kept: if the label
    // stands at 7 and at 3, fromGroup ends as 3.
    for (const auto &entry : group->values)
        if (entry.labelname == s && entry.value >= 0 && entry.value <= 9000
            && (fromGroup < 0 || entry.value < fromGroup))
            fromGroup = entry.value;
    if (!Entry(FormsEntry::d2fprgvn_GetValueName))
        return fromGroup;
    // A library label counts if its value is smaller than the group's match. With fromGroup at 3
    // the values 0 to 2 are asked; with 0 the loop does not run; without a match it goes up to
    // 9000, one library call for each value outside the group, which makes an unknown label the
    // slowest case.
    const int last = fromGroup < 0 ? 9000 : fromGroup - 1;
    for (int value = 0; value <= last; ++value) {
        // The group's own label takes precedence for its values and was already compared above, so
        // the library's text for them must not produce a match.
        if (std::any_of(group->values.begin(), group->values.end(),
                        [value](const TQVARd2fc_PropValE &entry) { return entry.value == value; }))
            continue;
        char *name = nullptr;
        const d2fstatus status =
            call<d2fprgvn_GetValueName_t>(*this, FormsEntry::d2fprgvn_GetValueName, pnum, qint32(value), &name);
        const QByteArray bytes = take(name);
        if (status == D2FS_SUCCESS && A2W(bytes) == s)
            return value;
    }
    // Reached when the library had no smaller match; still -1 if the group had none either.
    return fromGroup;
}

QString TFormsAPI::property_getconstname(int pnum)
{
    char *name = nullptr;
    const d2fstatus status = call<d2fprgcn_GetConstName_t>(*this, FormsEntry::d2fprgcn_GetConstName, pnum, &name);
    const QByteArray bytes = take(name);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get constant name for %1").arg(pnum), status);
    // The library's name comes without the prefix, so it is added here to give the form that
    // Property_getconstvalue expects.
    return QStringLiteral("D2FP_") + A2W(bytes);
}
