// The Reports facade of TFormsAPI: Reports modules through the same object as
// Forms modules, forwarding to the open report's REX text.
#include "oracleapi/api/formsapi.h"

#include "core/plsql/plsqlparser.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/api/loadedmodulelist.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/reports/reportsconverter.h"

#include <set>

namespace formsapireports {

// The range check comes before the table is indexed, so a number such as -1 or one past the last
// row answers false. The RepGeneric_IsText family and the object walks rely on this and pass
// numbers unchecked.
bool hasDataType(int pnum, std::initializer_list<qint32> types)
{
    if (pnum < 0 || pnum >= ReportsPropertyRows)
        return false;
    for (qint32 type : types)
        if (ReportsPropertyTable[size_t(pnum)].datatype == type)
            return true;
    return false;
}

// The objects of a chain along D2RP_NEXT, from the first target of an object property.
std::vector<d2fob> chainOf(TFormsAPI &api, d2fob parent, int property)
{
    // Only the first lookup uses the given property; each later one follows D2RP_NEXT from the
    // object just found, until a handle of 0 ends the chain. A lookup that throws passes through
    // to the caller and the part already collected is lost.
    std::vector<d2fob> chain;
    for (d2fob object = api.RepGeneric_GetObjProp(parent, property); object != 0;
         object = api.RepGeneric_GetObjProp(object, D2RP_NEXT))
        chain.push_back(object);
    return chain;
}

// The first target of an object property; a property that the text cannot answer
// (a kind this version lacks, a missing line) lists nothing.
d2fob firstTarget(TFormsAPI &api, d2fob parent, int property)
{
    // Turning the exception into 0 makes an unanswerable property look like an empty one, so a
    // scan over the whole property table can skip it and go on.
    try {
        return api.RepGeneric_GetObjProp(parent, property);
    } catch (const std::exception &) {
        return 0;
    }
}

// Works in two modes. A non-zero property lists that property's chain; 0 scans the whole property
// table for children the parent owns. Nested calls pass 0, so a chosen property narrows only the
// first level, and below it the full subtree is listed, each object ahead of its own descendants.
void addRecursive(TFormsAPI &api, TReportsObjectList &list, d2fob parent, int property, std::set<d2fob> &seen)
{
    auto add = [&](d2fob object) {
        // Marking the handle before descending lists an object once even when several properties
        // lead to it, and ends the recursion when objects refer back to each other.
        if (!seen.insert(object).second)
            return;
        // The name stays empty here; the caller fills in paths once the walk is done.
        list.append({QString(), qint64(object)});
        addRecursive(api, list, object, 0, seen);
    };
    // A property named by the caller is followed without an owner test, so objects that belong
    // elsewhere are listed too. A property that is not of object type, or that the parent lacks,
    // adds nothing.
    if (property != 0) {
        if (hasDataType(property, {D2RP_TYP_OBJECT}) && api.RepGeneric_HasProp(parent, property))
            for (d2fob object : chainOf(api, parent, property))
                add(object);
        return;
    }
    for (int p = 0; p <= D2RP_MAX && p < ReportsPropertyRows; ++p) {
        // firstTarget must come before chainOf: both make the same first lookup, but only
        // firstTarget catches its exception, so a property that throws is dropped here instead of
        // ending the walk.
        if (!hasDataType(p, {D2RP_TYP_OBJECT}) || !api.RepGeneric_HasProp(parent, p) || firstTarget(api, parent, p) == 0)
            continue;
        // An object property may also point at something outside the parent. If a chain holds A
        // owned by the parent and B owned by another object, only A is added; without the test the
        // walk would leave the subtree.
        for (d2fob object : chainOf(api, parent, p))
            if (api.RepGeneric_GetObjProp(object, D2RP_OWNER) == parent)
                add(object);
    }
}

} // namespace formsapireports

// ---- module level

d2fob TFormsAPI::RepAPI_LoadModule(const QString &filename)
{
    // Held for the whole load, because the module list is shared by the process and the entry must
    // be filled before another thread can look at it.
    FormsAPILocker lock(FormsAPILock());
    // The report is opened before a list entry is taken, so a load that throws leaves no
    // half-filled entry behind.
    const d2fob handle = OpenReportsModule(this, filename);
    const int index = ModuleList_Add();
    // The reference is taken only after ModuleList_Add, since a vector that grows would invalidate
    // an earlier one.
    tFormsAPIModuleList &entry = LoadedModuleList()[size_t(index)];
    entry.filename = filename;
    entry.keepflag = false;
    entry.basepointer = handle;
    entry.isform = false;
    return handle;
}

void TFormsAPI::RepAPI_SaveModule(d2fob frm, const QString &filename)
{
    // Saving comes first: if it throws, the list keeps the previous file name.
    ReportFromHandle(frm)->Save(filename);
    RecordModuleFileName(frm, filename);
}

void TFormsAPI::RepAPI_SaveRex(d2fob frm, const QString &filename)
{
    SaveReportsRex(frm, filename);
}

bool TFormsAPI::RepAPI_GenerateModule(const QString &filename)
{
    return GenerateReportsModule(filename, fConnection);
}

QString TFormsAPI::RepAPI_GenerateModuleLog(const QString &filename)
{
    return GenerateReportsModuleLog(filename, fConnection);
}

void TFormsAPI::RepAPI_DestroyModule(d2fob frm)
{
    RepGeneric_Destroy(frm);
}

int TFormsAPI::RepAPI_Version()
{
    return API_Version();
}

QString TFormsAPI::RepAPI_ConvertFile(const QString &filename)
{
    return ConvertReportsFile(filename, fConnection);
}

QString TFormsAPI::RepAPI_ConvertFileXML(const QString &filename)
{
    return ConvertReportsFileXML(filename, fConnection);
}

QString TFormsAPI::RepAPI_GetModuleFilename(d2fob frm)
{
    return ReportsFileName(frm);
}

d2fob TFormsAPI::RepAPI_AttachLib(d2fob rep, const QString &filename)
{
    return ReportFromHandle(rep)->AttachLibrary(rep, filename);
}

void TFormsAPI::RepAPI_DetachLib(d2fob lib)
{
    // Detaching destroys the attached library's object, so the handle must not be used afterwards.
    RepGeneric_Destroy(lib);
}

void TFormsAPI::RepAPI_CloneDisplayTag(d2fob parentobj)
{
    ReportFromHandle(parentobj)->CloneDisplayTag(parentobj);
}

d2fob TFormsAPI::RepAPI_GetObject(d2fob rep, const QString &pth)
{
    return ReportsObjectByPath(rep, pth);
}

QString TFormsAPI::RepAPI_GetObjectName(d2fob obj)
{
    return ReportsObjectName(obj);
}

QString TFormsAPI::RepAPI_TryGetObjectName(d2fob obj)
{
    // A failed name lookup becomes a null string, which lets a listing continue past objects that
    // cannot give a name.
    try {
        return ReportsObjectName(obj);
    } catch (const std::exception &) {
        return QString();
    }
}

QString TFormsAPI::RepAPI_getobjectpath(d2fob obj, bool getshortpath, bool rawconstants)
{
    return ReportsObjectPath(obj, getshortpath, rawconstants);
}

TReportsObjectList TFormsAPI::RepAPI_getallobjects(d2fob frm, bool withpaths)
{
    return ReportsAllObjects(frm, withpaths);
}

TReportsObjectList TFormsAPI::RepAPI_getallsourceobjects(d2fob module, bool withpaths)
{
    return ReportsSourceObjects(module, withpaths);
}

TReportsObjectList TFormsAPI::RepAPI_getallitemObjects(d2fob module, bool withpaths)
{
    return ReportsColumnObjects(module, withpaths);
}

TReportsObjectList TFormsAPI::RepAPI_getallBoilerObjects(d2fob module, bool withpaths)
{
    return ReportsBoilerplateObjects(module, withpaths);
}

TReportsObjectList TFormsAPI::RepAPI_getallUserParams(d2fob module, bool withpaths)
{
    return ReportsUserParameters(module, withpaths);
}

// Lists one level only. With property 0 it goes through the object properties and calls itself for
// each one that leads to a child; those inner calls pass withnames as false, so names are looked
// up once, at the end of the outer call.
TReportsObjectList TFormsAPI::RepAPI_getsubobjects(d2fob parentobject, int prop_num, bool withnames)
{
    using namespace formsapireports;
    TReportsObjectList list;
    if (prop_num == 0) {
        for (int p = 0; p <= D2RP_MAX && p < ReportsPropertyRows; ++p) {
            if (!hasDataType(p, {D2RP_TYP_OBJECT}) || !RepGeneric_HasProp(parentobject, p))
                continue;
            const d2fob target = firstTarget(*this, parentobject, p);
            // Ownership is judged by the first target alone, and then the whole chain is taken;
            // the recursive listing tests each object of the chain instead. The owner property is
            // checked for existence before it is read.
            if (target != 0 && RepGeneric_HasProp(target, D2RP_OWNER)
                && RepGeneric_GetObjProp(target, D2RP_OWNER) == parentobject)
                list += RepAPI_getsubobjects(parentobject, p, false);
        }
    } else if (RepGeneric_HasProp(parentobject, prop_num) && hasDataType(prop_num, {D2RP_TYP_OBJECT})) {
        // A property asked for by number is listed whatever the owner of its targets.
        for (d2fob object : chainOf(*this, parentobject, prop_num))
            list.append({QString(), qint64(object)});
    }
    // Objects without a name of their own (the data model, the layout) list with
    // an empty name.
    if (withnames)
        for (auto &entry : list)
            entry.first = RepAPI_TryGetObjectName(d2fob(entry.second));
    return list;
}

TReportsObjectList TFormsAPI::RepAPI_getsubobjectsrecursive(d2fob parentobject, int prop_num, bool withpaths)
{
    TReportsObjectList list;
    // Seeding the set with the starting object keeps it out of its own list when a descendant
    // refers back to it.
    std::set<d2fob> seen{parentobject};
    formsapireports::addRecursive(*this, list, parentobject, prop_num, seen);
    // The second member of an entry is the handle widened to qint64, so it is narrowed back for
    // the lookup. An exception from a path lookup is not caught here and ends the whole call.
    if (withpaths)
        for (auto &entry : list)
            entry.first = RepAPI_getobjectpath(d2fob(entry.second), false, false);
    return list;
}

QString TFormsAPI::RepAPI_GetPLSQL(d2fob obj)
{
    // The object type selects the property that holds the source: D2RP_PGU_TXT for a program unit,
    // D2RP_QRY_TXT for a query. Other types raise an exception with code 1 and the type number in
    // its message.
    const int type = RepGeneric_QueryType(obj);
    if (type == D2RRO_PROG_UNIT)
        return RepGeneric_GetTextProp(obj, D2RP_PGU_TXT);
    if (type == D2RRO_QUERY)
        return RepGeneric_GetTextProp(obj, D2RP_QRY_TXT);
    throw FormsAPIException(
        QStringLiteral("This objecttype(%1) is not handled by RepAPI_GetPLSQL function!").arg(type), 1);
}

void TFormsAPI::RepAPI_SetPLSQL(d2fob obj, const QString &src)
{
    // Must accept the same types and properties as RepAPI_GetPLSQL, or text that was read could
    // not be written back.
    const int type = RepGeneric_QueryType(obj);
    if (type == D2RRO_PROG_UNIT)
        RepGeneric_SetTextProp(obj, D2RP_PGU_TXT, src);
    else if (type == D2RRO_QUERY)
        RepGeneric_SetTextProp(obj, D2RP_QRY_TXT, src);
    else
        throw FormsAPIException(QStringLiteral("This objecttype is not handled by RepAPI_SetPLSQL function!"), 1);
}

std::unique_ptr<TPLSQLParser> TFormsAPI::RepAPI_GetPLSQLParser(d2fob obj)
{
    // The parser works on text already read out, so edits made in it reach the report only through
    // RepAPI_SetPLSQLParser.
    auto parser = std::make_unique<TPLSQLParser>(psPLSQL);
    parser->SetText(RepAPI_GetPLSQL(obj));
    return parser;
}

void TFormsAPI::RepAPI_SetPLSQLParser(d2fob obj, const TPLSQLParser &src)
{
    RepAPI_SetPLSQL(obj, src.Text());
}

int TFormsAPI::RepAPI_GetTitleValue(const QString &val)
{
    return ReportsPropertyByTitle(val);
}

bool TFormsAPI::RepAPI_IsSourceCodeProperty(int pnum)
{
    return IsReportsSourceCodeProperty(pnum);
}

// ---- objects and values

d2fob TFormsAPI::RepGeneric_Create(d2fob genobj_parent, const QString &objname, int objtyp)
{
    // The handle serves twice, here and in the calls below: first to find the open report it
    // belongs to, then to name the object inside that report.
    return ReportFromHandle(genobj_parent)->CreateObject(genobj_parent, objname, objtyp);
}

void TFormsAPI::RepGeneric_Destroy(d2fob genobj)
{
    // The list is updated only after the object is gone, so a destroy that throws keeps the module
    // listed. The call is made for every object, not just modules, since RepAPI_DestroyModule and
    // RepAPI_DetachLib also end here.
    DestroyReportsObject(genobj);
    ModuleList_delete(genobj, false);
}

d2fob TFormsAPI::RepGeneric_Duplicate(d2fob genobj_newparent, d2fob genobj_src, const QString &newname)
{
    return DuplicateReportsObject(genobj_newparent, genobj_src, newname);
}

d2fob TFormsAPI::RepGeneric_Replicate(d2fob genobj_newparent, d2fob genobj_src, const QString &newname)
{
    // For Reports objects replicating and duplicating are the same operation.
    return DuplicateReportsObject(genobj_newparent, genobj_src, newname);
}

d2fob TFormsAPI::RepGeneric_FindObj(d2fob genobj_parent, const QString &text, int d2fotyp)
{
    return ReportFromHandle(genobj_parent)->FindObject(genobj_parent, text, d2fotyp);
}

int TFormsAPI::RepGeneric_QueryType(d2fob genobj)
{
    return ReportFromHandle(genobj)->ObjectType(genobj);
}

bool TFormsAPI::RepGeneric_HasProp(d2fob genobj, int pnum)
{
    return ReportsHasProperty(genobj, pnum);
}

bool TFormsAPI::RepGeneric_GetBoolProp(d2fob genobj, int pnum)
{
    return ReportFromHandle(genobj)->GetBoolProp(genobj, pnum);
}

int TFormsAPI::RepGeneric_GetNumProp(d2fob genobj, int pnum)
{
    return ReportFromHandle(genobj)->GetNumProp(genobj, pnum);
}

QString TFormsAPI::RepGeneric_GetTextProp(d2fob genobj, int pnum)
{
    return ReportFromHandle(genobj)->GetTextProp(genobj, pnum);
}

QDateTime TFormsAPI::RepGeneric_GetDateProp(d2fob genobj, int pnum)
{
    return ReportFromHandle(genobj)->GetDateProp(genobj, pnum);
}

d2fob TFormsAPI::RepGeneric_GetObjProp(d2fob genobj, int pnum)
{
    return ReportFromHandle(genobj)->GetObjProp(genobj, pnum);
}

QString TFormsAPI::RepGeneric_GetBoolPropString(d2fob p_obj, int p_num)
{
    // Gives the metadata's label for the value, not a fixed "true" or "false"; TryStrToBoolText
    // reads non-empty labels back.
    return RepGeneric_GetBoolProp(p_obj, p_num) ? BooleanTrueLabel : BooleanFalseLabel;
}

void *TFormsAPI::RepGeneric_GetBlobProp(d2fob, int)
{
    // The answer is null for every object and property, and the handle is not looked at.
    return nullptr;
}

void TFormsAPI::RepGeneric_SetBoolProp(d2fob genobj, int pnum, bool boolval)
{
    ReportFromHandle(genobj)->SetBoolProp(genobj, pnum, boolval);
}

void TFormsAPI::RepGeneric_SetNumProp(d2fob genobj, int pnum, int numval)
{
    ReportFromHandle(genobj)->SetNumProp(genobj, pnum, numval);
}

void TFormsAPI::RepGeneric_SetTextProp(d2fob genobj, int pnum, const QString &textval)
{
    ReportFromHandle(genobj)->SetTextProp(genobj, pnum, textval);
}

void TFormsAPI::RepGeneric_SetObjProp(d2fob genobj, int pnum, d2fob objectval)
{
    ReportFromHandle(genobj)->SetObjProp(genobj, pnum, objectval);
}

void TFormsAPI::RepGeneric_SetDateProp(d2fob genobj, int, const QDateTime &)
{
    // The result is dropped, but an exception from the lookup would come ahead of the REP-0099
    // one.
    ReportFromHandle(genobj);
    throw ReportsAPIException(QStringLiteral("REP-0099:Function is not yet implemented!"));
}

void TFormsAPI::RepGeneric_SetBlobProp(d2fob genobj, int, void *)
{
    ReportFromHandle(genobj);
    throw ReportsAPIException(QStringLiteral("REP-0099:Function is not yet implemented!"));
}

bool TFormsAPI::RepGeneric_IspropDefault(d2fob, int)
{
    // Callers are told that no Reports property is at its default, whatever its value.
    return false;
}

int TFormsAPI::RepGeneric_GetConstValue(const QString &)
{
    throw ReportsAPIException(QStringLiteral("REP-0099:Function is not yet implemented!"));
}

QString TFormsAPI::RepGeneric_GetConstName(int objtype)
{
    // Both upper limits are needed: the type must be a known constant and also have a row in the
    // table. Otherwise the result is a null string.
    if (objtype < 0 || objtype > D2RRO_MAX || objtype >= ReportsObjectTypeRows)
        return QString();
    // Drops the six characters of the prefix, so a constname of "D2RRO_QUERY" gives "QUERY".
    return ReportsObjectTypeTable[size_t(objtype)].constname.mid(6);
}

QVariant TFormsAPI::RepGeneric_GetValue(d2fob genobj, int pnum, bool translateenums)
{
    return ReportsGetValue(genobj, pnum, translateenums);
}

QVariant TFormsAPI::RepGeneric_GetTranslatedValue(d2fob genobj, int pnum)
{
    return ReportsGetValue(genobj, pnum, true);
}

void TFormsAPI::RepGeneric_SetValue(d2fob genobj, int pnum, const QVariant &val)
{
    ReportsSetValue(genobj, pnum, val);
}

bool TFormsAPI::RepGeneric_IsText(int pnum)
{
    return formsapireports::hasDataType(pnum, {D2RP_TYP_TEXT});
}

bool TFormsAPI::RepGeneric_IsNum(int pnum)
{
    return formsapireports::hasDataType(pnum, {D2RP_TYP_NUMBER});
}

bool TFormsAPI::RepGeneric_IsDate(int pnum)
{
    return formsapireports::hasDataType(pnum, {D2RP_TYP_DATE});
}

bool TFormsAPI::RepGeneric_IsObj(int pnum)
{
    return formsapireports::hasDataType(pnum, {D2RP_TYP_OBJECT});
}

bool TFormsAPI::RepGeneric_IsBool(int pnum)
{
    // Two data types count as Boolean, so testing for D2RP_TYP_BOOLEAN alone would miss the
    // D2RP_TYP_NBOOLEAN properties.
    return formsapireports::hasDataType(pnum, {D2RP_TYP_BOOLEAN, D2RP_TYP_NBOOLEAN});
}

// ---- property metadata

QString TFormsAPI::RepProperty_GetPropName(int pnum)
{
    return ReportsPropertyName(pnum);
}

QString TFormsAPI::RepProperty_getconstname(int pnum)
{
    // Gives the constant's name as the table holds it, such as D2RP_PGU_TXT, and a null string
    // outside the table.
    return pnum < 0 || pnum >= ReportsPropertyRows ? QString() : ReportsPropertyTable[size_t(pnum)].propname;
}

int TFormsAPI::RepProperty_GetPropType(int pnum)
{
    return ReportsPropertyType(pnum);
}

bool TFormsAPI::RepProperty_HasValueNames(int pnum)
{
    // A negative enumeration marks a property without named values; 0 is a valid one.
    return pnum >= 0 && pnum < ReportsPropertyRows && ReportsPropertyTable[size_t(pnum)].enumeration >= 0;
}

QString TFormsAPI::RepProperty_getvaluename(int pnum, int value)
{
    return ReportsValueLabel(pnum, value);
}

QString TFormsAPI::RepProperty_GetvalueConstantName(int pnum, int value)
{
    return ReportsValueConstantName(pnum, value);
}

int TFormsAPI::Repproperty_GetConstValue(const QString &text, int pnum)
{
    // The text comes first and the property number second, the opposite order to the two functions
    // above.
    return ReportsValueByLabel(text, pnum);
}

bool TFormsAPI::RepProperty_PropertyIsReadOnly(d2fob obj, int pnum)
{
    return ReportFromHandle(obj)->PropertyIsReadOnly(obj, pnum);
}
