/*
 * Publishes the Reports API to scripts as constants and functions. Init first registers the
 * constants, partly from the metadata tables, then one handler for each function name, and last
 * the descriptions. A handler runs later, when a script calls it: it reads its arguments by name,
 * turns them into handles, property numbers or plain values, calls API() and converts the result
 * back for the script. Property numbers named pnum pass through propertyArg, which keeps them
 * within the range of the metadata tables. Parameter names are the only link between a declaration
 * and its handler, so both must be spelled alike.
 */
#include "script/runtime/libraries/reportsapilibrary.h"

#include "core/plsql/plsqlparser.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using script::HostCall;

namespace reportsapilib {

// A Reports property number of a property call: the metadata tables are
// indexed by it, so a number outside 0..D2RP_MAX is refused here.
int propertyArg(const HostCall &call, const QString &param)
{
    // The check is made on the 64-bit value, before it is narrowed. Narrowed first, 4294967297
    // would become 1 and pass as a valid property number. Both ends are allowed, 0 and D2RP_MAX
    // itself.
    const qint64 value = call.asInteger(param);
    if (value < 0 || value > D2RP_MAX)
        throw script::HostError(u"Reports property number %1 is out of range"_s.arg(value));
    return int(value);
}

} // namespace reportsapilib

// Registers the names scripts use in place of numbers: property numbers, property types, the
// values of enumerated properties and object types. Names from the metadata tables appear only
// when their rows are filled, while the ones written out here are registered in any case.
void TScriptFunctions_ReportsAPI::exposeConstants()
{
    using namespace oraclelibs;
    // Rows without a name (no metadata loaded, or numbers the file leaves out)
    // are skipped.
    const auto expose = [this](const QString &name, qint64 value) {
        if (!name.isEmpty())
            ExposeConstant(name, value);
    };
    // The row index is the constant's value: a name in row 12 becomes a constant equal to 12. The
    // upper bound is the smaller of the highest property number and the last row, so the loop
    // neither reads past the table nor publishes a number that propertyArg would refuse.
    for (int p = 0; p <= std::min(D2RP_MAX, ReportsPropertyRows - 1); ++p)
        expose(ReportsPropertyTable[size_t(p)].propname, p);
    ExposeConstant(u"D2RP_MAX"_s, D2RP_MAX);
    ExposeConstant(u"D2RP_MIN"_s, 0);
    // These type numbers are fixed here and do not come from the metadata. Scripts compare them
    // with the result of RepProperty_GetPropType.
    ExposeConstant(u"D2RP_TYP_UNKNOWN"_s, 0);
    ExposeConstant(u"D2RP_TYP_BOOLEAN"_s, 1);
    ExposeConstant(u"D2RP_TYP_NUMBER"_s, 2);
    ExposeConstant(u"D2RP_TYP_TEXT"_s, 3);
    ExposeConstant(u"D2RP_TYP_OBJECT"_s, 4);
    ExposeConstant(u"D2RP_TYP_DATE"_s, 5);
    // Unlike the two tables indexed by number, each entry here carries its own value in constval,
    // so its place in the group has no meaning.
    for (const tRAPID2RC_ObjectPropVal &group : ReportsPropertyValueGroups) {
        for (const tRAPID2RC_ObjectPropValE &entry : group.Values)
            expose(entry.constname, entry.constval);
    }
    // Works as the property loop does: the row index is the object type number, and the bound is
    // the smaller of D2RRO_MAX and the last row.
    for (int t = 0; t <= std::min(D2RRO_MAX, ReportsObjectTypeRows - 1); ++t)
        expose(ReportsObjectTypeTable[size_t(t)].constname, t);
    ExposeConstant(u"D2RRO_MIN"_s, 0);
    ExposeConstant(u"D2RRO_MAX"_s, D2RRO_MAX);
}

namespace reportsapilib {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"RepAPI_LoadModule", "Opens the report file filename and returns its handle; db is not used."},
    {"RepAPI_DestroyModule", "Closes the report."},
    {"RepAPI_FreeModule", "Closes the report (as RepAPI_DestroyModule)."},
    {"RepAPI_SaveModule", "Writes the report to the file filename."},
    {"RepAPI_SaveRex", "Writes the report's text form to the file filename."},
    {"RepAPI_GenerateModule", "Generates the runtime file of the report file filename; True when that succeeded."},
    {"RepAPI_GenerateModuleLog", "Generates the runtime file of the report file filename and returns the converter's log."},
    {"RepAPI_Version", "The builder's version number (as API_Version)."},
    {"RepAPI_ConvertFile", "Converts a report or library file to its counterpart form beside it."},
    {"RepAPI_CloneDisplayTag", "Copies the display tag of the object parentobj."},
    {"RepAPI_GetPLSQL", "The PL/SQL or query text of the report object."},
    {"RepAPI_SetPLSQL", "Replaces the PL/SQL or query text of the report object by src."},
    {"RepAPI_GetPLSQLParser", "A new PL/SQL parser holding the report object's PL/SQL or query text."},
    {"RepAPI_SetPLSQLParser", "Replaces the PL/SQL or query text of the report object by the text of the parser src."},
    {"RepAPI_GetModuleFilename", "The file the report was opened from."},
    {"RepProperty_PropertyIsReadOnly", "Whether the property pnum of the report object cannot be changed."},
    {"RepProperty_GetPropName", "The name of the report property pnum."},
    {"RepProperty_GetPropType", "The type of the report property pnum: one of the D2RP_TYP constants."},
    {"Repproperty_GetConstValue", "The value whose label is text, among the values of the property pnum (-1: of every property)."},
    {"RepProperty_GetConstName", "The D2RP constant name of the report property pnum."},
    {"RepProperty_GetValueName", "The label of the value of the enumerated report property pnum."},
    {"RepProperty_HasValueNames", "Whether the values of the report property pnum have labels."},
    {"RepGeneric_GetBoolProp", "The value of the Boolean property pnum of the report object."},
    {"RepGeneric_GetNumProp", "The value of the number property pnum of the report object."},
    {"RepGeneric_GetTextProp", "The value of the text property pnum of the report object."},
    {"RepGeneric_GetObjProp", "The object that the object property pnum of the report object holds."},
    {"RepGeneric_GetBlobProp", "The binary property pnum of the report object; always 0, as binary values are not available."},
    {"RepGeneric_SetDateProp", "Not available for reports: raises REP-0099."},
    {"RepGeneric_GetDateProp", "The value of the date property pnum of the report object."},
    {"RepGeneric_SetBoolProp", "Sets the Boolean property pnum of the report object to boolval."},
    {"RepGeneric_SetNumProp", "Sets the number property pnum of the report object to numval."},
    {"RepGeneric_SetTextProp", "Sets the text property pnum of the report object to textval."},
    {"RepGeneric_SetObjProp", "Sets the object property pnum of the report object to objectval."},
    {"RepGeneric_SetBlobProp", "Not available for reports: raises REP-0099."},
    {"RepGeneric_Create", "Makes a new report object of the type objtyp named objname below genobj_parent and returns it."},
    {"RepGeneric_FindObj", "The child of genobj_parent named text of the D2RRO type d2fotyp."},
    {"RepGeneric_Destroy", "Deletes the report object."},
    {"RepGeneric_HasProp", "Whether the report object has the property pnum."},
    {"RepGeneric_QueryType", "The report object's type, a D2RRO constant."},
    {"RepGeneric_IspropDefault", "Whether the property has its default value; always False for reports."},
    {"RepGeneric_GetConstValue", "Not available for reports: raises REP-0099."},
    {"RepGeneric_GetConstName", "The D2RRO constant name of a report object type, without its D2RRO_ prefix; empty for an unknown type."},
    {"RepGeneric_IsText", "Whether the report property pnum is a text property."},
    {"RepGeneric_IsBool", "Whether the report property pnum is a Boolean property."},
    {"RepGeneric_IsNum", "Whether the report property pnum is a number property."},
    {"RepGeneric_IsDate", "Whether the report property pnum is a date property."},
    {"RepGeneric_IsObj", "Whether the report property pnum is an object property."},
    {"RepGeneric_GetValue", "The value of the property pnum of the report object, whatever its type; translateenums gives labels."},
    {"RepGeneric_SetValue", "Sets the property pnum of the report object to val, whatever its type."},
    {"RepGeneric_GetTranslatedValue", "The value of the property pnum of the report object, enumerated values as their labels."},
    {"RepGeneric_Replicate", "Copies genobj_src below genobj_newparent as newname, keeping it subclassed; returns the copy."},
    {"RepGeneric_Duplicate", "Copies genobj_src below genobj_newparent as newname; returns the copy."},
    {"RepAPI_AttachLib", "Attaches the PL/SQL library filename to the report and returns the attached library."},
    {"RepAPI_DetachLib", "Detaches the attached library from its report."},
    {"RepAPI_GetSubObjects", "A new string list of the children of parentobject through the property prop_num; withnames gives names."},
    {"RepAPI_GetSubObjectsrecursive", "A new string list of every object below ParentObject through prop_num, depth first."},
    {"RepAPI_GetAllItemObjects", "A new string list of every field of the report."},
    {"RepAPI_GetAllBoilerObjects", "A new string list of every boilerplate object of the report."},
    {"RepAPI_GetAllUserParams", "A new string list of every user parameter of the report."},
    {"RepAPI_GetObjectName", "The report object's name; empty when it has none."},
    {"RepAPI_GetObjectPath", "The report object's path with its type labels; getshortpath leaves out the report."},
    {"RepAPI_GetAllSourceObjects", "A new string list of the report's objects that hold PL/SQL or query text."},
    {"RepAPI_GetAllObjects", "A new string list of the report and every object in it."},
    {"RepAPI_GetObject", "The object reached from the report rep by the path fullpath."},
    {"D2RP_MAX", "The highest report property number."},
    {"D2RP_MIN", "The lowest report property number."},
    {"D2RP_TYP_UNKNOWN", "Report property type: unknown."},
    {"D2RP_TYP_BOOLEAN", "Report property type: Boolean."},
    {"D2RP_TYP_NUMBER", "Report property type: number."},
    {"D2RP_TYP_TEXT", "Report property type: text."},
    {"D2RP_TYP_OBJECT", "Report property type: object."},
    {"D2RP_TYP_DATE", "Report property type: date."},
    {"D2RRO_MIN", "The lowest report object type number."},
    {"D2RRO_MAX", "The highest report object type number."},
};

} // namespace reportsapilib

// Registers the whole library with the script unit. Nothing is called in the Reports API here; the
// lambdas are only stored, and each calls API() afresh when a script runs it.
void TScriptFunctions_ReportsAPI::Init()
{
    using namespace oraclelibs;
    SetScriptUnitName(u"Oracle ReportsAPI"_s);
    exposeConstants();

    using reportsapilib::propertyArg;
    // Parameter declarations shared by several functions below. The text in each one is the name
    // its handlers ask for, so renaming one here means changing the string in every handler that
    // reads it. Report and object handles are mostly declared as Integer, as scripts hold them as
    // plain numbers.
    const Param filename{u"filename"_s, String};
    const Param frm{u"frm"_s, Integer};
    const Param genobj{u"genobj"_s, Integer};
    const Param pnum{u"pnum"_s, Integer};
    // The third value is the default: a script that leaves the argument out gets False.
    const Param withpaths{u"withpaths"_s, Boolean, false};
    const Param module{u"Module"_s, Integer};
    // Short readers for the handlers: h for handles, n for integers, s for text, b for Booleans
    // and p for the property number. The handlers capture them by value, because they run after
    // Init has returned and references to these locals would then dangle. They also capture this,
    // so the library object has to outlive the registered functions.
    const auto h = [](const HostCall &call, const QString &param) { return handleArg(call, param); };
    const auto n = [](const HostCall &call, const QString &param) { return intArg(call, param); };
    const auto s = [](const HostCall &call, const QString &param) { return call.asString(param); };
    const auto b = [](const HostCall &call, const QString &param) { return call.asBoolean(param); };
    // Reads the parameter named pnum and no other, so it fits only functions that declare that
    // parameter. Functions that call it prop_num have to use n.
    const auto p = [](const HostCall &call) { return propertyArg(call, u"pnum"_s); };

    // db is accepted for the Forms calls' shape; reports are always files.
    Expose(u"RepAPI_LoadModule"_s, Integer, {filename, {u"db"_s, Boolean, false}}, [=, this](HostCall &c) {
        // The API's handle is passed through widen to become the integer a script holds; h does
        // the reverse when the script hands it back. The same pair is used for the other functions
        // that return objects.
        c.setResult(widen(API().RepAPI_LoadModule(s(c, u"filename"_s))));
    });
    // One handler serves both names, so RepAPI_DestroyModule and RepAPI_FreeModule cannot drift
    // apart. It works for both because both declare their parameter as modobj.
    const script::HostHandler destroyModule = [=, this](HostCall &c) { API().RepAPI_DestroyModule(h(c, u"modobj"_s)); };
    Expose(u"RepAPI_DestroyModule"_s, QString(), {{u"modobj"_s, Integer}}, destroyModule);
    Expose(u"RepAPI_FreeModule"_s, QString(), {{u"modobj"_s, Integer}}, destroyModule);
    // The empty result type marks a function that returns nothing; its handler sets no result. The
    // same form is used for the other procedures below.
    Expose(u"RepAPI_SaveModule"_s, QString(), {frm, filename}, [=, this](HostCall &c) {
        API().RepAPI_SaveModule(h(c, u"frm"_s), s(c, u"filename"_s));
    });
    Expose(u"RepAPI_SaveRex"_s, QString(), {frm, filename}, [=, this](HostCall &c) {
        API().RepAPI_SaveRex(h(c, u"frm"_s), s(c, u"filename"_s));
    });
    // This function and RepAPI_GenerateModuleLog take a file name and no handle, so a script need
    // not load the report first. They differ in the answer: success as a Boolean here, the log as
    // text there.
    Expose(u"RepAPI_GenerateModule"_s, Boolean, {filename}, [=, this](HostCall &c) {
        c.setResult(API().RepAPI_GenerateModule(s(c, u"filename"_s)));
    });
    Expose(u"RepAPI_GenerateModuleLog"_s, String, {filename}, [=, this](HostCall &c) {
        c.setResult(API().RepAPI_GenerateModuleLog(s(c, u"filename"_s)));
    });
    Expose(u"RepAPI_Version"_s, Integer, {}, [this](HostCall &c) { c.setResult(qint64(API().RepAPI_Version())); });
    Expose(u"RepAPI_ConvertFile"_s, QString(), {filename}, [=, this](HostCall &c) {
        API().RepAPI_ConvertFile(s(c, u"filename"_s));
    });
    Expose(u"RepAPI_CloneDisplayTag"_s, QString(), {{u"parentobj"_s, Integer}}, [=, this](HostCall &c) {
        API().RepAPI_CloneDisplayTag(h(c, u"parentobj"_s));
    });
    Expose(u"RepAPI_GetPLSQL"_s, String, {{u"obj"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(API().RepAPI_GetPLSQL(h(c, u"obj"_s)));
    });
    // The text is handed to the API as the script gave it; this handler does not parse or check
    // it.
    Expose(u"RepAPI_SetPLSQL"_s, QString(), {{u"obj"_s, Integer}, {u"src"_s, String}}, [=, this](HostCall &c) {
        API().RepAPI_SetPLSQL(h(c, u"obj"_s), s(c, u"src"_s));
    });
    // Here obj is declared as Handle, while RepAPI_GetPLSQL declares it as Integer. The same
    // reader h serves both declarations.
    Expose(u"RepAPI_GetPLSQLParser"_s, Parser, {{u"obj"_s, Handle}}, [=, this](HostCall &c) {
        setParserResult(c, API().RepAPI_GetPLSQLParser(h(c, u"obj"_s)));
    });
    Expose(u"RepAPI_SetPLSQLParser"_s, QString(), {{u"obj"_s, Handle}, {u"src"_s, Parser}}, [=, this](HostCall &c) {
        // The API takes the parser by reference, so nil has to be turned into an error before the
        // pointer is dereferenced. As this test comes first, a nil src is reported before the
        // handle in obj is even read.
        const TPLSQLParser *parser = parserArg(c, u"src"_s);
        if (!parser)
            raiseNilParameter(u"src"_s);
        API().RepAPI_SetPLSQLParser(h(c, u"obj"_s), *parser);
    });
    Expose(u"RepAPI_GetModuleFilename"_s, String, {frm}, [=, this](HostCall &c) {
        c.setResult(API().RepAPI_GetModuleFilename(h(c, u"frm"_s)));
    });
    // Asks about a property on a particular object, so it needs a handle and a property number,
    // whereas the functions that follow describe the property alone and take no object.
    Expose(u"RepProperty_PropertyIsReadOnly"_s, Boolean, {{u"obj"_s, Integer}, pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepProperty_PropertyIsReadOnly(h(c, u"obj"_s), p(c)));
    });
    Expose(u"RepProperty_GetPropName"_s, String, {pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepProperty_GetPropName(p(c)));
    });
    Expose(u"RepProperty_GetPropType"_s, Integer, {pnum}, [=, this](HostCall &c) {
        c.setResult(qint64(API().RepProperty_GetPropType(p(c))));
    });
    // -1 searches every value group.
    Expose(u"Repproperty_GetConstValue"_s, Integer, {{u"text"_s, String}, {u"pnum"_s, Integer, qint64(-1)}},
           [=, this](HostCall &c) {
               // The test for -1 must come before p, which refuses negative numbers. So -1 goes
               // through as it is, -2 raises the out of range error, and 12 is checked and passed
               // on. As -1 is also the default, a script that gives only the text searches without
               // limiting the property.
               const int property = c.asInteger(u"pnum"_s) == -1 ? -1 : p(c);
               c.setResult(qint64(API().Repproperty_GetConstValue(s(c, u"text"_s), property)));
           });
    Expose(u"RepProperty_GetConstName"_s, String, {pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepProperty_getconstname(p(c)));
    });
    // Only pnum is held to the range of the metadata tables. The value itself is read as a plain
    // integer, since its meaning depends on the property.
    Expose(u"RepProperty_GetValueName"_s, String, {pnum, {u"value"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(API().RepProperty_getvaluename(p(c), n(c, u"value"_s)));
    });
    Expose(u"RepProperty_HasValueNames"_s, Boolean, {pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepProperty_HasValueNames(p(c)));
    });
    // The typed getters share one shape: a handle and a checked property number go in, and the API
    // method for that type supplies the result. The script picks the function that fits the type;
    // the handler does not compare it with the property's own type.
    Expose(u"RepGeneric_GetBoolProp"_s, Boolean, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepGeneric_GetBoolProp(h(c, u"genobj"_s), p(c)));
    });
    Expose(u"RepGeneric_GetNumProp"_s, Integer, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(qint64(API().RepGeneric_GetNumProp(h(c, u"genobj"_s), p(c))));
    });
    Expose(u"RepGeneric_GetTextProp"_s, String, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepGeneric_GetTextProp(h(c, u"genobj"_s), p(c)));
    });
    Expose(u"RepGeneric_GetObjProp"_s, Integer, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(widen(API().RepGeneric_GetObjProp(h(c, u"genobj"_s), p(c))));
    });
    Expose(u"RepGeneric_GetBlobProp"_s, Integer, {genobj, pnum}, [=, this](HostCall &c) {
        // The pointer is turned into an integer of its own size first and then widened to the
        // script's 64-bit integer. A null pointer arrives in the script as 0.
        c.setResult(qint64(quintptr(API().RepGeneric_GetBlobProp(h(c, u"genobj"_s), p(c)))));
    });
    // Scripts hold a date as a floating point number, so it is read with asFloat and converted by
    // fromScriptDate before the API sees it. RepGeneric_GetDateProp converts the other way with
    // toScriptDate.
    Expose(u"RepGeneric_SetDateProp"_s, QString(), {genobj, pnum, {u"datval"_s, DateTime}}, [=, this](HostCall &c) {
        API().RepGeneric_SetDateProp(h(c, u"genobj"_s), p(c), fromScriptDate(c.asFloat(u"datval"_s)));
    });
    Expose(u"RepGeneric_GetDateProp"_s, DateTime, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(toScriptDate(API().RepGeneric_GetDateProp(h(c, u"genobj"_s), p(c))));
    });
    // The typed setters mirror the getters, with the new value as a third parameter whose name
    // differs by type: boolval, numval, textval, objectval. The string in the handler has to
    // follow that name.
    Expose(u"RepGeneric_SetBoolProp"_s, QString(), {genobj, pnum, {u"boolval"_s, Boolean}}, [=, this](HostCall &c) {
        API().RepGeneric_SetBoolProp(h(c, u"genobj"_s), p(c), b(c, u"boolval"_s));
    });
    Expose(u"RepGeneric_SetNumProp"_s, QString(), {genobj, pnum, {u"numval"_s, Integer}}, [=, this](HostCall &c) {
        API().RepGeneric_SetNumProp(h(c, u"genobj"_s), p(c), n(c, u"numval"_s));
    });
    Expose(u"RepGeneric_SetTextProp"_s, QString(), {genobj, pnum, {u"textval"_s, String}}, [=, this](HostCall &c) {
        API().RepGeneric_SetTextProp(h(c, u"genobj"_s), p(c), s(c, u"textval"_s));
    });
    Expose(u"RepGeneric_SetObjProp"_s, QString(), {genobj, pnum, {u"objectval"_s, Integer}}, [=, this](HostCall &c) {
        // Both the object changed and the value assigned are handles, so both are read with h and
        // not as plain integers.
        API().RepGeneric_SetObjProp(h(c, u"genobj"_s), p(c), h(c, u"objectval"_s));
    });
    Expose(u"RepGeneric_SetBlobProp"_s, QString(), {genobj, pnum, {u"blobval"_s, Integer}}, [=, this](HostCall &c) {
        // The script's integer is taken as an address, the reverse of the conversion in
        // RepGeneric_GetBlobProp; 0 becomes a null pointer.
        auto *blob = reinterpret_cast<void *>(quintptr(c.asInteger(u"blobval"_s)));
        API().RepGeneric_SetBlobProp(h(c, u"genobj"_s), p(c), blob);
    });
    const Param parent{u"genobj_parent"_s, Integer};
    // The parent comes first, then the name, then the type as a D2RRO number. The type is read as
    // a plain integer and goes to the API without a range check in this handler. The returned
    // handle refers to the new object and can be passed to the other functions.
    Expose(u"RepGeneric_Create"_s, Integer, {parent, {u"objname"_s, String}, {u"objtyp"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(widen(API().RepGeneric_Create(h(c, u"genobj_parent"_s), s(c, u"objname"_s), n(c, u"objtyp"_s))));
    });
    // The type parameter is named d2fotyp although it takes a D2RRO number, as in
    // RepGeneric_Create. Scripts that should find the object they created have to pass the same
    // type and parent again.
    Expose(u"RepGeneric_FindObj"_s, Integer, {parent, {u"text"_s, String}, {u"d2fotyp"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(widen(API().RepGeneric_FindObj(h(c, u"genobj_parent"_s), s(c, u"text"_s), n(c, u"d2fotyp"_s))));
    });
    Expose(u"RepGeneric_Destroy"_s, QString(), {genobj}, [=, this](HostCall &c) {
        API().RepGeneric_Destroy(h(c, u"genobj"_s));
    });
    Expose(u"RepGeneric_HasProp"_s, Boolean, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepGeneric_HasProp(h(c, u"genobj"_s), p(c)));
    });
    // The result is a number of the same kind as the D2RRO constants, so a script can compare it
    // with them or turn it into a name through RepGeneric_GetConstName.
    Expose(u"RepGeneric_QueryType"_s, Integer, {genobj}, [=, this](HostCall &c) {
        c.setResult(qint64(API().RepGeneric_QueryType(h(c, u"genobj"_s))));
    });
    Expose(u"RepGeneric_IspropDefault"_s, Boolean, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepGeneric_IspropDefault(h(c, u"genobj"_s), p(c)));
    });
    Expose(u"RepGeneric_GetConstValue"_s, Integer, {{u"constvalue"_s, String}}, [=, this](HostCall &c) {
        c.setResult(qint64(API().RepGeneric_GetConstValue(s(c, u"constvalue"_s))));
    });
    // The type number is not checked in the handler, unlike a property number, so numbers outside
    // the D2RRO range reach the API too.
    Expose(u"RepGeneric_GetConstName"_s, String, {{u"objtype"_s, Integer}}, [=, this](HostCall &c) {
        c.setResult(API().RepGeneric_GetConstName(n(c, u"objtype"_s)));
    });
    // These five tests take only a property number: they tell the type of the property, not
    // whether a given object has it. RepGeneric_HasProp answers that second question.
    Expose(u"RepGeneric_IsText"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().RepGeneric_IsText(p(c))); });
    Expose(u"RepGeneric_IsBool"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().RepGeneric_IsBool(p(c))); });
    Expose(u"RepGeneric_IsNum"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().RepGeneric_IsNum(p(c))); });
    Expose(u"RepGeneric_IsDate"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().RepGeneric_IsDate(p(c))); });
    Expose(u"RepGeneric_IsObj"_s, Boolean, {pnum}, [=, this](HostCall &c) { c.setResult(API().RepGeneric_IsObj(p(c))); });
    // The result is a Variant because its type follows the property. With translateenums left out
    // the script gets the value itself; with True an enumerated value comes as its label.
    Expose(u"RepGeneric_GetValue"_s, Variant, {genobj, pnum, {u"translateenums"_s, Boolean, false}},
           [=, this](HostCall &c) {
               c.setResult(API().RepGeneric_GetValue(h(c, u"genobj"_s), p(c), b(c, u"translateenums"_s)));
           });
    Expose(u"RepGeneric_SetValue"_s, QString(), {genobj, pnum, {u"val"_s, Variant}}, [=, this](HostCall &c) {
        // The value is handed over as a Variant, so the handler makes no choice by type; that is
        // left to the API.
        API().RepGeneric_SetValue(h(c, u"genobj"_s), p(c), c.asVariant(u"val"_s));
    });
    // Calls the same API method as RepGeneric_GetValue, with the translation fixed to True. A
    // script gets the same result from RepGeneric_GetValue(genobj, pnum, True).
    Expose(u"RepGeneric_GetTranslatedValue"_s, Variant, {genobj, pnum}, [=, this](HostCall &c) {
        c.setResult(API().RepGeneric_GetValue(h(c, u"genobj"_s), p(c), true));
    }).setDeprecated(u"use RepGeneric_GetValue() instead"_s);
    // Shared by RepGeneric_Replicate and RepGeneric_Duplicate. The new parent is declared before
    // the source, and both are integers, so a script that swaps them is not stopped by the
    // parameter types.
    const Param newParent{u"genobj_newparent"_s, Integer};
    const Param source{u"genobj_src"_s, Integer};
    const Param newname{u"newname"_s, String};
    Expose(u"RepGeneric_Replicate"_s, Integer, {newParent, source, newname}, [=, this](HostCall &c) {
        c.setResult(widen(API().RepGeneric_Replicate(h(c, u"genobj_newparent"_s), h(c, u"genobj_src"_s), s(c, u"newname"_s))));
    });
    Expose(u"RepGeneric_Duplicate"_s, Integer, {newParent, source, newname}, [=, this](HostCall &c) {
        c.setResult(widen(API().RepGeneric_Duplicate(h(c, u"genobj_newparent"_s), h(c, u"genobj_src"_s), s(c, u"newname"_s))));
    });
    // Returns the handle of the attached library, which is what RepAPI_DetachLib expects; the
    // handle of the report is not needed again to detach it.
    Expose(u"RepAPI_AttachLib"_s, Integer, {{u"rep"_s, Integer}, filename}, [=, this](HostCall &c) {
        c.setResult(widen(API().RepAPI_AttachLib(h(c, u"rep"_s), s(c, u"filename"_s))));
    });
    Expose(u"RepAPI_DetachLib"_s, QString(), {{u"lib"_s, Integer}}, [=, this](HostCall &c) {
        API().RepAPI_DetachLib(h(c, u"lib"_s));
    });
    // The number is read with n because the parameter is named prop_num, not pnum. The Boolean
    // here is withnames, while the recursive function below declares withpaths, so the two cannot
    // share one declaration.
    Expose(u"RepAPI_GetSubObjects"_s, StringList,
           {{u"parentobject"_s, Integer}, {u"prop_num"_s, Integer}, {u"withnames"_s, Boolean, false}},
           [=, this](HostCall &c) {
               setListResult(c, API().RepAPI_getsubobjects(h(c, u"parentobject"_s), n(c, u"prop_num"_s),
                                                           b(c, u"withnames"_s)));
           });
    // The spelling ParentObject has to match between the declaration and the handler, and differs
    // in case from parentobject in the function above.
    Expose(u"RepAPI_GetSubObjectsrecursive"_s, StringList,
           {{u"ParentObject"_s, Integer}, {u"prop_num"_s, Integer}, withpaths}, [=, this](HostCall &c) {
               setListResult(c, API().RepAPI_getsubobjectsrecursive(h(c, u"ParentObject"_s), n(c, u"prop_num"_s),
                                                                    b(c, u"withpaths"_s)));
           });
    // This function and the next two have the same parameters and differ only in the API method
    // they call, and so in the kind of object listed. The handle comes from the parameter Module,
    // with a capital M, while withpaths may be left out.
    Expose(u"RepAPI_GetAllItemObjects"_s, StringList, {module, withpaths}, [=, this](HostCall &c) {
        setListResult(c, API().RepAPI_getallitemObjects(h(c, u"Module"_s), b(c, u"withpaths"_s)));
    });
    Expose(u"RepAPI_GetAllBoilerObjects"_s, StringList, {module, withpaths}, [=, this](HostCall &c) {
        setListResult(c, API().RepAPI_getallBoilerObjects(h(c, u"Module"_s), b(c, u"withpaths"_s)));
    });
    Expose(u"RepAPI_GetAllUserParams"_s, StringList, {module, withpaths}, [=, this](HostCall &c) {
        setListResult(c, API().RepAPI_getallUserParams(h(c, u"Module"_s), b(c, u"withpaths"_s)));
    });
    // Objects without a name give an empty name, never an error: also those
    // whose kind lists the name property while the report holds none for them.
    Expose(u"RepAPI_GetObjectName"_s, String, {{u"obj"_s, Integer}}, [=, this](HostCall &c) {
        QString name;
        // Asking first keeps kinds without a name property away from the getter. This call stands
        // outside the try block, so an error it raises reaches the script instead of becoming an
        // empty name.
        if (API().RepGeneric_HasProp(h(c, u"obj"_s), D2RP_NAME)) {
            // The getter can still raise for an object that passed the test. Only
            // ReportsAPIException is turned into an empty name; other exceptions go on to the
            // caller.
            try {
                name = API().RepGeneric_GetTextProp(h(c, u"obj"_s), D2RP_NAME);
            } catch (const ReportsAPIException &) {
                name.clear();
            }
        }
        c.setResult(name);
    });
    Expose(u"RepAPI_GetObjectPath"_s, String, {{u"obj"_s, Integer}, {u"getshortpath"_s, Boolean, false}},
           [=, this](HostCall &c) {
               // The API's last argument is fixed to False and is not offered to scripts; only
               // getshortpath can be chosen.
               c.setResult(API().RepAPI_getobjectpath(h(c, u"obj"_s), b(c, u"getshortpath"_s), false));
           });
    Expose(u"RepAPI_GetAllSourceObjects"_s, StringList, {module, withpaths}, [=, this](HostCall &c) {
        setListResult(c, API().RepAPI_getallsourceobjects(h(c, u"Module"_s), b(c, u"withpaths"_s)));
    });
    // The report handle is named frm here, not Module as in the other list functions, so this
    // declaration and its handler use the frm parameter.
    Expose(u"RepAPI_GetAllObjects"_s, StringList, {frm, withpaths}, [=, this](HostCall &c) {
        setListResult(c, API().RepAPI_getallobjects(h(c, u"frm"_s), b(c, u"withpaths"_s)));
    });
    // An object of the report by the path RepAPI_GetObjectPath gives.
    Expose(u"RepAPI_GetObject"_s, Integer, {{u"rep"_s, Integer}, {u"fullpath"_s, String}}, [=, this](HostCall &c) {
        c.setResult(widen(API().RepAPI_GetObject(h(c, u"rep"_s), s(c, u"fullpath"_s))));
    });
    // The descriptions are tied to the elements by name, including spellings such as
    // Repproperty_GetConstValue. An element renamed above needs the same change in its row of the
    // table.
    Describe(reportsapilib::Descriptions);
}
