// The Oracle FormsAPI library: its registration, its constants per Forms
// version, and scripts that work on the sample modules of a simulated home.
#include "oraclelibrary_test_support.h"

#include "oracleapi/api/formsapishared.h"
#include "oracleapi/metadata/formsconstants.h"
#include "script/runtime/libraries/formsapilibrary.h"
#include "script/runtime/libraries/reportsapilibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <tuple>
#include <utility>
#include <vector>

using oraclelibtest::OracleLibraryTest;
using runtimetest::noneLine;

namespace formsapilibrarytest {


// Finds a library by its script unit name. The module keeps ownership, so the plain pointer is
// good only while the module lives. Empty slots in the list are passed over, and an unknown name
// gives null.
const TScriptFunctionsUnit *libraryNamed(const TScriptApplicationModule &module, const QString &unitName)
{
    for (const auto &library : module.Libraries()) {
        if (library && library->ScriptUnitName() == unitName)
            return library.get();
    }
    return nullptr;
}

// The result is a list and not a set, so comparing it with expectedFormsConstants() checks the
// order of registration along with names and values.
oraclelibtest::ConstantList constantsOf(const TScriptApplicationModule &module, const QString &unitName)
{
    return oraclelibtest::registeredConstants(module, libraryNamed(module, unitName));
}

// Searches the functions of the whole module, not those of one library, and gives the first match
// or null. Capitals count here, so a function registered with another spelling is not found.
const script::HostFunction *functionNamed(const TScriptApplicationModule &module, const QString &name)
{
    for (const script::HostFunction &f : module.ScriptUnit().functions()) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// The constants the nine steps give for the metadata active now: names from
// the metadata with their numbers, the first of a repeated name kept.
oraclelibtest::ConstantList expectedFormsConstants()
{
    // The order of the add() calls below is part of the expectation, because the tests compare
    // whole lists. The tables are read at the moment of the call, so the result belongs to the
    // version active then; a test that switches versions has to keep the earlier list.
    oraclelibtest::ExpectedConstants expected;
    const auto add = [&](const QString &name, qint64 value) { expected.add(name, value); };
    // The row number is the constant's value, and D2FP_MAX is itself a valid row, hence the <=.
    // When a test below gives row 4 the name of row 2, that name is offered with 2 and again with
    // 4, and 2 stays.
    for (int p = 0; p <= D2FP_MAX; ++p)
        add(FormsPropertyTable[size_t(p)].propname, p);
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, qint64>>{
             {"D2FP_MAX", D2FP_MAX}, {"D2FP_MIN", D2FP_MIN}, {"D2FP_ALL_PROPERTIES", D2FP_ALL_PROPERTIES},
             {"D2FP_TYP_UNKNOWN", D2FP_TYP_UNKNOWN}, {"D2FP_TYP_BOOLEAN", D2FP_TYP_BOOLEAN},
             {"D2FP_TYP_NUMBER", D2FP_TYP_NUMBER}, {"D2FP_TYP_TEXT", D2FP_TYP_TEXT},
             {"D2FP_TYP_OBJECT", D2FP_TYP_OBJECT}, {"D2FP_UNDEFINED", D2FP_UNDEFINED}})
        add(QString::fromLatin1(name), value);
    // Object types follow the same pattern as properties: the row number is the value, and the
    // last row is included. Their limits come after the rows, so moving them would break the
    // comparison.
    for (int t = 0; t <= D2FFO_MAX; ++t)
        add(FormsObjectTypeTable[size_t(t)].constname, t);
    add(QStringLiteral("D2FFO_MIN"), D2FFO_MIN);
    add(QStringLiteral("D2FFO_MAX"), D2FFO_MAX);
    add(QStringLiteral("D2FFO_UNDEFINED"), D2FFO_UNDEFINED);
    // Two bounds are needed, because the table can have fewer rows than D2FS_MAX suggests. A test
    // below cuts it to 5 rows; the loop then ends after row 4 instead of reading past the end.
    for (int s = 0; s <= D2FS_MAX && s < int(FormsErrorTable.size()); ++s)
        add(FormsErrorTable[size_t(s)].constname, s);
    add(QStringLiteral("D2FS_MIN"), 0);
    add(QStringLiteral("D2FS_MAX"), D2FS_MAX);
    // Value names come group by group and in their stored order. A name that turns up again in a
    // later group keeps the value it had first.
    for (const TQVARd2fc_PropVal &group : FormsPropertyValueGroups) {
        for (const TQVARd2fc_PropValE &entry : group.values)
            add(entry.constname, entry.value);
    }
    // The version numbers are written out here instead of being read from the metadata. They leave
    // out 1 and end at 7, so the codes 1 and 8 that the API_BigVersion tests expect have no
    // constant.
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, qint64>>{
             {"C_API_F50", 0}, {"C_API_F60", 2}, {"C_API_F6i", 3}, {"C_API_F9i", 4}, {"C_API_F10g", 5},
             {"C_API_F10gR2", 6}, {"C_API_F11g", 7}, {"BINTOTEXT", BINTOTEXT}, {"TEXTTOBIN", TEXTTOBIN}})
        add(QString::fromLatin1(name), value);
    return expected.list();
}

// Every element of both libraries, with the defaults left out; nothing runs.
const char *const EveryElementScript = R"(
var h: FormsObject; var i: integer; var s: string; var b: boolean; var v: variant; var d: TDateTime;
var sl: TStringList; var p: TPLSQLParser; var c: TOracleFormsColorAPI; var st: TPropertyStatus;
if False then begin
  h := API_LoadModule(s); API_DestroyModule(h); API_FreeModule(h); i := API_SaveModule(h, s);
  i := API_ModuleVersion(s); s := API_ModuleVersionString(s); s := API_ModuleVersionToString(i);
  i := API_ModuleVersionCompatibility(s); h := API_GetModule(h); sl := API_GetAllObjects(h);
  s := API_GetObjectPath(h); s := API_GetObjectFullPath(h); h := API_GetObject(h, s); s := API_GetObjectName(h);
  s := API_Connection; s := API_OracleNLS; s := API_Language; s := API_Territory; s := API_CharacterSet;
  b := API_GenerateModule(h); s := API_GenerateModuleLog(h); API_Connect(s); i := API_Version; API_Disconnect;
  API_ConvertFile(s); sl := API_GetBuiltIns; sl := API_GetSubObjects(h, i); sl := API_GetAllSourceObjects(h);
  sl := API_GetSubobjectsRecursive(h, i); sl := API_GetAllItemObjects(h); s := API_GetPLSQL(h);
  p := API_GetPLSQLParser(h); API_SetPLSQL(h, s); API_SetPLSQLParser(h, p); s := API_GetFormsPath;
  API_SetFormsPath(s); h := Form_Create(s); Form_Destroy(h); Form_Delete(s); h := Form_Duplicate(h, s);
  Form_Compile(h); h := Form_Load(s); Form_Save(h, s); i := Form_GetFileVersion(s, b);
  sl := API_GetCanvasItems(h); Generic_Reattach(h); Graphic_ImportImage(h, s, i); h := Menu_Load(s);
  Menu_Save(h, s); Menu_AddRole(h, i, s); Menu_RemoveRole(h, i); s := Menu_GetRole(h, i);
  i := Menu_FileVersion(s); MenuItem_AddRole(h, i, s); MenuItem_RemoveRole(h, i); s := MenuItem_GetRole(h, i);
  MenuParam_AddAssocMenu(h, i, s); MenuParam_RemoveAssocMenu(h, i); s := MenuParam_GetAssocMenu(h, i);
  h := ObjectLib_Load(s); ObjectLib_Save(h, s); i := ObjectLib_FileVersion(s); s := Generic_GetTextProp(h, i);
  Generic_SetTextProp(h, i, s); i := Generic_GetNumProp(h, i); Generic_SetNumProp(h, i, i);
  s := Generic_GetBoolPropString(h, i); h := PLSQLLib_Load(s); PLSQLLib_Save(h, s); h := PLSQLLib_Attach(h, s);
  PLSQLLib_Detach(h); Item_InsertListElement(h, i, s, s); Item_DeleteListElement(h, i);
  Item_GetListElement(h, i, s, s); Relation_Update(h); i := Generic_GetBlobProp(h, i);
  Generic_SetBlobProp(h, i, i); h := Generic_GetObjProp(h, i); Generic_SetObjProp(h, i, h);
  b := Generic_GetBoolProp(h, i); Generic_SetBoolProp(h, i, b); Generic_Destroy(h); h := Generic_FindObj(h, s, i);
  h := Generic_FindObjByType(h, s, i, i, i); h := Generic_Create(h, s, i); v := Generic_GetValue(h, i);
  v := Generic_GetTranslatedValue(h, i); Generic_SetValue(h, i, v); b := Generic_IsText(i); b := Generic_IsBool(i);
  b := Generic_IsNum(i); b := Generic_IsObj(i); Generic_Move(h, h); i := Generic_GetConstValue(s);
  s := Generic_GetConstName(i); h := Generic_Replicate(h, h, s); h := Generic_Duplicate(h, h, s);
  st := Generic_GetPropertyStatus(h, i); PropClass_RemoveProp(h, i); RecGroup_Qry_NoParse(h, s);
  RecGroup_InsertRow(h, i, s, s); RecGroup_DeleteRow(h, i); s := RecGroup_GetRow(h, i);
  s := API_GetModuleFilename(h); h := API_GetCoord(h); h := Coord_Create; Coord_Extract(h, h); Coord_Apply(h, h);
  Generic_SubClass(h, h); Generic_UnSubClass(h); h := DataSourceArgument_Create(h, i);
  h := DataSourceColumn_Create(h, i); h := ObjectLib_AddObj(h, h, h, b); ObjectLib_RemoveObj(h, h);
  ObjectLib_SetDesc(h, h, s); s := ObjectLib_GetDesc(h, h); s := ObjectLib_ObjTabname(h, h);
  b := Generic_HasProp(h, i); Generic_InheritProp(h, i); b := Generic_IsPropInherited(h, i);
  b := Generic_IsPropChangeInherited(h, i); b := Generic_IsSubclassed(h); b := Generic_IsPropDefault(h, i);
  i := Generic_QueryType(h); h := ObjectLib_FindObjByPos(h, i); h := ObjectLib_FindObjByName(h, s);
  Font_Extract(h, h, i); Font_Apply(h, h, i); s := Property_GetPropName(i); i := Property_GetPropType(i);
  i := Property_GetConstValue(s); s := Property_GetConstName(i); s := Property_GetValueName(i, i);
  ObjectLib_SetSmartclass(h, h, b); b := ObjectLib_IsSmartclassed(h, h); h := ObjectLibTab_Findobjbypos(h, i);
  API_PopulateObjectNames(sl); i := API_GetLastErrorCode; API_IgnoreMissingReferences;
  Font_CharSize(i, i, h, h, i, i); Font_StringSize(s, h, h, i, i); h := API_GetFont(h, i); h := Font_Create;
  s := API_VersionString; i := API_BigVersion; API_FlushAPIContext; c := API_GetFormsmoduleColors(s);
  c.LoadForm(s); c.SaveForm(s); c.SaveAsFMT(s); c.SaveOriginalFMT(s); c.SaveColors(s); c.LoadColors(s);
  i := c.Count; s := c.ColorName[i]; c.ColorName[i] := s; i := c.Red[i]; c.Red[i] := i;
  c.Blue[i] := c.Green[i]; c.Green[i] := i; c.Destroy;
  i := RepAPI_LoadModule(s); RepAPI_DestroyModule(i); RepAPI_FreeModule(i); RepAPI_SaveModule(i, s);
  RepAPI_SaveRex(i, s); b := RepAPI_GenerateModule(s); s := RepAPI_GenerateModuleLog(s); i := RepAPI_Version;
  RepAPI_ConvertFile(s); RepAPI_CloneDisplayTag(i); s := RepAPI_GetPLSQL(i); RepAPI_SetPLSQL(i, s);
  p := RepAPI_GetPLSQLParser(h); RepAPI_SetPLSQLParser(h, p); s := RepAPI_GetModuleFilename(i);
  b := RepProperty_PropertyIsReadOnly(i, i); s := RepProperty_GetPropName(i); i := RepProperty_GetPropType(i);
  i := Repproperty_GetConstValue(s); s := RepProperty_GetConstName(i); s := RepProperty_GetValueName(i, i);
  b := RepProperty_HasValueNames(i); b := RepGeneric_GetBoolProp(i, i); i := RepGeneric_GetNumProp(i, i);
  s := RepGeneric_GetTextProp(i, i); i := RepGeneric_GetObjProp(i, i); i := RepGeneric_GetBlobProp(i, i);
  RepGeneric_SetDateProp(i, i, d); d := RepGeneric_GetDateProp(i, i); RepGeneric_SetBoolProp(i, i, b);
  RepGeneric_SetNumProp(i, i, i); RepGeneric_SetTextProp(i, i, s); RepGeneric_SetObjProp(i, i, i);
  RepGeneric_SetBlobProp(i, i, i); i := RepGeneric_Create(i, s, i); i := RepGeneric_FindObj(i, s, i);
  RepGeneric_Destroy(i); b := RepGeneric_HasProp(i, i); i := RepGeneric_QueryType(i);
  b := RepGeneric_IspropDefault(i, i); i := RepGeneric_GetConstValue(s); s := RepGeneric_GetConstName(i);
  b := RepGeneric_IsText(i); b := RepGeneric_IsBool(i); b := RepGeneric_IsNum(i); b := RepGeneric_IsDate(i);
  b := RepGeneric_IsObj(i); v := RepGeneric_GetValue(i, i); RepGeneric_SetValue(i, i, v);
  v := RepGeneric_GetTranslatedValue(i, i); i := RepGeneric_Replicate(i, i, s); i := RepGeneric_Duplicate(i, i, s);
  i := RepAPI_AttachLib(i, s); RepAPI_DetachLib(i); sl := RepAPI_GetSubObjects(i, i);
  sl := RepAPI_GetSubObjectsrecursive(i, i); sl := RepAPI_GetAllItemObjects(i); sl := RepAPI_GetAllBoilerObjects(i);
  sl := RepAPI_GetAllUserParams(i); s := RepAPI_GetObjectName(i); s := RepAPI_GetObjectPath(i);
  sl := RepAPI_GetAllSourceObjects(i); sl := RepAPI_GetAllObjects(i);
end;
)";

class FormsAPILibraryTest : public OracleLibraryTest
{
};

// Runs its tests against the 6i home. The key is the one difference from the plain fixture, so the
// same check can be repeated with other metadata by repeating the test under this class.
class FormsAPILibrary6iTest : public OracleLibraryTest
{
protected:
    QString homeKey() const override { return QStringLiteral("6i"); }
};

// Selects the home 52, whose version code 1 is one of those without a constant.
class FormsAPILibrary52Test : public OracleLibraryTest
{
protected:
    QString homeKey() const override { return QStringLiteral("52"); }
};


TEST_F(FormsAPILibraryTest, ElementsAreRegisteredInTheirOrderWithTheirParameters)
{
    const TScriptFunctionsUnit *library = libraryNamed(*m_module, QStringLiteral("Oracle FormsAPI"));
    ASSERT_NE(library, nullptr);
    // The library's place among the module's libraries is fixed as well; one inserted before it
    // would shift the index and fail here.
    EXPECT_EQ(m_module->Libraries().at(5).get(), library);
    QStringList names;
    // The loop variable has to be a reference: FunctionMap is keyed by the address of the
    // registered function, so the address of a copy would not be found and the list of names would
    // stay empty.
    for (const script::HostFunction &f : m_module->ScriptUnit().functions()) {
        if (m_module->ScriptUnit().FunctionMap.value(&f) == library)
            names.append(f.name);
    }
    const QString expected = QStringLiteral(
        "API_LoadModule API_DestroyModule API_FreeModule API_SaveModule API_ModuleVersion API_ModuleVersionString "
        "API_ModuleVersionToString API_ModuleVersionCompatibility API_GetModule API_GetAllObjects API_GetObjectPath "
        "API_GetObjectFullPath API_GetObject API_GetObjectName API_Connection API_OracleNLS API_Language API_Territory "
        "API_CharacterSet API_GenerateModule API_GenerateModuleLog API_Connect API_Version API_Disconnect "
        "API_ConvertFile API_GetBuiltIns API_GetSubObjects API_GetAllSourceObjects API_GetSubobjectsRecursive "
        "API_GetAllItemObjects API_GetPLSQL API_GetPLSQLParser API_SetPLSQL API_SetPLSQLParser API_GetFormsPath "
        "API_SetFormsPath Form_Create Form_Destroy Form_Delete Form_Duplicate Form_Compile Form_Load Form_Save "
        "Form_GetFileVersion API_GetCanvasItems Generic_Reattach Graphic_ImportImage Menu_Load Menu_Save Menu_AddRole "
        "Menu_RemoveRole Menu_GetRole Menu_FileVersion MenuItem_AddRole MenuItem_RemoveRole MenuItem_GetRole "
        "MenuParam_AddAssocMenu MenuParam_RemoveAssocMenu MenuParam_GetAssocMenu ObjectLib_Load ObjectLib_Save "
        "ObjectLib_FileVersion Generic_GetTextProp Generic_SetTextProp Generic_GetNumProp Generic_SetNumProp "
        "Generic_GetBoolPropString PLSQLLib_Load PLSQLLib_Save PLSQLLib_Attach PLSQLLib_Detach Item_InsertListElement "
        "Item_DeleteListElement Item_GetListElement Relation_Update Generic_GetBlobProp Generic_SetBlobProp "
        "Generic_GetObjProp Generic_SetObjProp Generic_GetBoolProp Generic_SetBoolProp Generic_Destroy Generic_FindObj "
        "Generic_FindObjByType Generic_Create Generic_GetValue Generic_GetTranslatedValue Generic_SetValue "
        "Generic_IsText Generic_IsBool Generic_IsNum Generic_IsObj Generic_Move Generic_GetConstValue "
        "Generic_GetConstName Generic_Replicate Generic_Duplicate Generic_GetPropertyStatus PropClass_RemoveProp "
        "RecGroup_Qry_NoParse RecGroup_InsertRow RecGroup_DeleteRow RecGroup_GetRow API_GetModuleFilename API_GetCoord "
        "Coord_Create Coord_Extract Coord_Apply Generic_SubClass Generic_UnSubClass DataSourceArgument_Create "
        "DataSourceColumn_Create ObjectLib_AddObj ObjectLib_RemoveObj ObjectLib_SetDesc ObjectLib_GetDesc "
        "ObjectLib_ObjTabname Generic_HasProp Generic_InheritProp Generic_IsPropInherited "
        "Generic_IsPropChangeInherited Generic_IsSubclassed Generic_IsPropDefault Generic_QueryType "
        "ObjectLib_FindObjByPos ObjectLib_FindObjByName Font_Extract Font_Apply Property_GetPropName "
        "Property_GetPropType Property_GetConstValue Property_GetConstName Property_GetValueName "
        "ObjectLib_SetSmartclass ObjectLib_IsSmartclassed ObjectLibTab_Findobjbypos API_PopulateObjectNames "
        "API_GetLastErrorCode API_IgnoreMissingReferences Font_CharSize Font_StringSize API_GetFont Font_Create "
        "API_VersionString API_BigVersion API_FlushAPIContext API_GetFormsmoduleColors");
    // One joined string checks names, capitals, order and completeness together. A function that
    // is added, dropped or moved shows up as a difference, so a new one must be entered above at
    // its place of registration.
    EXPECT_EQ(names.join(QLatin1Char(' ')), expected);
    // The library registers an enumeration besides its functions, and the unit must name this
    // library as its owner too.
    EXPECT_EQ(m_module->ScriptUnit().EnumerationOwner(QStringLiteral("TPropertyStatus")), library);

    // Parameters whose registration is easy to get wrong.
    const auto param = [&](const char *function, int index) -> const script::HostParam * {
        // A missing function and an index behind the last parameter both end in null, so the
        // helpers below can report a failure instead of reading outside the list. Indexes count
        // from 0.
        const script::HostFunction *f = functionNamed(*m_module, QString::fromLatin1(function));
        return f && index < f->params.size() ? &f->params.at(index) : nullptr;
    };
    // The lambda returns nothing, which ASSERT_NE needs. A failed assertion leaves only this
    // lambda, so the parameters after it are still checked, and the trace tells which function the
    // failure belongs to.
    const auto noDefault = [&](const char *function, int index, const char *name) {
        SCOPED_TRACE(function);
        const script::HostParam *p = param(function, index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name.toStdString(), name);
        EXPECT_FALSE(p->hasDefault);
    };
    // A script must write these arguments out. A default added by mistake would let shorter calls
    // compile, such as API_GetObject(h), which a later test expects to be refused.
    noDefault("Form_GetFileVersion", 1, "db");
    noDefault("ObjectLib_AddObj", 3, "replace");
    noDefault("API_GetObject", 1, "fullpath");
    // Checks the value and not just the presence of a default, because a script that leaves the
    // argument out depends on what it gets instead.
    const auto withDefault = [&](const char *function, int index, const char *name, const QVariant &value) {
        SCOPED_TRACE(function);
        const script::HostParam *p = param(function, index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name.toStdString(), name);
        EXPECT_TRUE(p->hasDefault);
        EXPECT_EQ(p->defaultValue, value);
    };
    withDefault("API_GetCanvasItems", 1, "tab", qint64(0));
    // This default is what lets a later test call ObjectLib_FindObjByName(o, 'STD_BUTTON') with
    // two arguments and find an entry of any type.
    withDefault("ObjectLib_FindObjByName", 2, "objtyp", qint64(D2FFO_ANY));
    withDefault("API_IgnoreMissingReferences", 0, "Ignore", true);
    withDefault("API_GenerateModule", 1, "compileall", true);
    withDefault("API_GenerateModuleLog", 1, "compileall", true);
    withDefault("API_LoadModule", 2, "ignoremisslib", false);
    // These parameters carry results back to the script. In another mode the call could still be
    // made, but the script's variables would not receive the values, so the mode is checked along
    // with the name.
    for (const auto &[function, index, name] : std::initializer_list<std::tuple<const char *, int, const char *>>{
             {"Item_GetListElement", 2, "OutLabel"}, {"Item_GetListElement", 3, "OutText"},
             {"Font_CharSize", 4, "char_width"}, {"Font_CharSize", 5, "char_height"},
             {"Font_StringSize", 3, "width"}, {"Font_StringSize", 4, "height"}}) {
        SCOPED_TRACE(function);
        const script::HostParam *p = param(function, index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name.toStdString(), name);
        EXPECT_EQ(p->mode, script::ParamMode::Var);
    }
}


// Compiles the script of every element; the compile warnings it gave.
QStringList everyElementWarnings(TScriptApplicationModule &module, const QString &text)
{
    // Setting the text and compiling it are separate steps, and the messages belong to the last
    // compile, so they are read after it.
    module.SetScript(text);
    const bool compiled = module.Compile();
    QStringList warnings;
    QStringList errors;
    for (const TCompileErrorEntry &entry : module.CompileErrors()) {
        // Warnings are kept as bare text so that they can be compared directly. Errors get their
        // line number in front, because they serve only to explain a failed compile; other kinds
        // of message are ignored.
        if (entry.MessageType() == smWarning)
            warnings.append(entry.Error());
        if (entry.MessageType() == smError)
            errors.append(QStringLiteral("%1: %2").arg(entry.Line()).arg(entry.Error()));
    }
    // EXPECT lets the function go on and return its warnings; ASSERT could not be used in a
    // function that yields a value.
    EXPECT_TRUE(compiled) << errors.join(QLatin1Char('\n')).toStdString();
    return warnings;
}

// The order is that of the calls in EveryElementScript, where the Generic_ call comes before the
// RepGeneric_ one. The tests compare the whole list, so a third warning fails them just as a
// missing or reworded one does.
const QStringList TheTwoDeprecations{
    QStringLiteral("\"Generic_GetTranslatedValue\" is deprecated: use Generic_GetValue() function with the new "
                   "translateeenums parameter."),
    QStringLiteral("\"RepGeneric_GetTranslatedValue\" is deprecated: use RepGeneric_GetValue() instead")};

// The installation's environment variable, put back after the test.
class SavedEnvironment
{
public:
    // Takes the value at construction, so the object must be made before the test or its script
    // changes the variable. Whether it was set is asked separately, because an unset variable and
    // an empty one both read as empty.
    explicit SavedEnvironment(const char *name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)),
                                                  m_value(qgetenv(name)) {}
    ~SavedEnvironment()
    {
        // A variable that did not exist before is removed again; writing back an empty value would
        // leave it set.
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept and it is used again in the destructor, so the name must live as
    // long as this object; a string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_value;
};

TEST_F(FormsAPILibraryTest, EveryElementCompilesWithExactlyTheTwoDeprecationWarnings)
{
    EXPECT_EQ(everyElementWarnings(*m_module, QString::fromLatin1(EveryElementScript)), TheTwoDeprecations);
    // fullpath has no default: a call without it does not compile.
    m_module->SetScript(QStringLiteral("var h: FormsObject; h := API_GetObject(h);"));
    // Everything else in this call is in order, so the missing argument is the one reason left for
    // the compile to fail.
    EXPECT_FALSE(m_module->Compile());
}

TEST_F(FormsAPILibrary6iTest, EveryElementCompilesWithExactlyTheTwoDeprecationWarnings)
{
    // The same script must compile for the older version as well: the set of functions and classes
    // may not depend on which home is active, although the constants do.
    EXPECT_EQ(everyElementWarnings(*m_module, QString::fromLatin1(EveryElementScript)), TheTwoDeprecations);
}

TEST_F(FormsAPILibraryTest, ConstantsFollowTheMetadataOfTheActiveVersionInOrder)
{
    EXPECT_EQ(constantsOf(*m_module, QStringLiteral("Oracle FormsAPI")), expectedFormsConstants());
    // The registered constant is compared with what the API finds under the same name, which ties
    // the two sources together. A script writes a true comparison as -1 and a false one as 0, so
    // -1 in the expected lines of this file often stands for "yes".
    EXPECT_EQ(runLines(QStringLiteral("LogAdd(D2FP_NAME = Property_GetConstValue('D2FP_NAME'));"
                                      "LogAdd(D2FFO_BLOCK = Generic_GetConstValue('D2FFO_BLOCK'));")),
              (QStringList{noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1"))}));
}

TEST_F(FormsAPILibrary6iTest, ConstantsFollowTheMetadataOfTheActiveVersionInOrder)
{
    // The expectation is built from the tables of the version active now, so this is a check of
    // its own and not a repeat of the same numbers.
    EXPECT_EQ(constantsOf(*m_module, QStringLiteral("Oracle FormsAPI")), expectedFormsConstants());
}

TEST_F(FormsAPILibraryTest, AVersionActivatedLaterChangesNoConstant)
{
    // The constants and both limits are stored before the switch, because D2FS_MAX and D2FFO_MAX
    // are read again from the active version afterwards.
    const auto before = constantsOf(*m_module, QStringLiteral("Oracle FormsAPI"));
    const qint64 lastStatus = D2FS_MAX;
    const qint64 lastType = D2FFO_MAX;
    ActivateFormsAPIByHome(oraclelibtest::homeOf(QStringLiteral("6i")));
    // Without a real difference between the versions the next check would prove nothing, so the
    // test stops here if their lists are equal.
    ASSERT_NE(expectedFormsConstants(), before);
    // The module was set up under the first version, and its constants were fixed at that point.
    // The script below confirms it from the inside: it still prints the old limits.
    EXPECT_EQ(constantsOf(*m_module, QStringLiteral("Oracle FormsAPI")), before);
    EXPECT_EQ(runLines(QStringLiteral("LogAdd(D2FS_MAX); LogAdd(D2FFO_MAX);")),
              (QStringList{noneLine(QString::number(lastStatus)), noneLine(QString::number(lastType))}));
}

TEST_F(FormsAPILibraryTest, MissingRowsAreSkippedAndTheFirstOfARepeatedNameStays)
{
    // Metadata with holes and a repeated name, put back afterwards.
    const auto properties = FormsPropertyTable;
    // Both tables are copied whole before they are changed. The copy of the statuses is also
    // needed further down, for the name of a row that the shortened table no longer has.
    const auto statuses = FormsErrorTable;
    const QString repeated = FormsPropertyTable[2].propname;
    // Row 3 loses its name and must be skipped. Row 4 gets the name of row 2, so the same name now
    // stands for 2 and for 4.
    FormsPropertyTable[3].propname.clear();
    FormsPropertyTable[4].propname = repeated;
    // Rows 0 to 4 remain, so the status in row 4 is the last one that may be registered.
    FormsErrorTable.resize(5);
    // Constants are registered when a module is set up, so the changed tables show only in a new
    // module; m_module still has those from before.
    TScriptApplicationModule *module = otherModule();
    const oraclelibtest::ConstantList constants = constantsOf(*module, QStringLiteral("Oracle FormsAPI"));
    // The expectation must be built while the changed tables are in place. They are put back right
    // after it and before the first check, so later code sees the real metadata.
    const oraclelibtest::ConstantList expected = expectedFormsConstants();
    FormsPropertyTable = properties;
    FormsErrorTable = statuses;
    EXPECT_EQ(constants, expected);
    // Gives -1 for a name that is not in the list, which cannot be mixed up with the values 2 and
    // 4 looked for below.
    const auto valueOf = [&](const QString &name) {
        for (const auto &[n, v] : constants) {
            if (n == name)
                return v;
        }
        return qint64(-1);
    };
    // Row 2 wins over row 4, the last remaining status keeps its row number 4, and the status of
    // the cut row 5 is gone.
    EXPECT_EQ(valueOf(repeated), 2);
    EXPECT_EQ(valueOf(statuses.at(4).constname), 4);
    EXPECT_EQ(valueOf(statuses.at(5).constname), -1);
}

TEST_F(FormsAPILibraryTest, WithoutAnActiveVersionOnlyTheFixedConstantsExistAndCallsFail)
{
    // The version is cleared first and the module made afterwards, because registration looks at
    // the active version at that moment.
    CurrentFormsAPIVersion = -1;
    TScriptApplicationModule *module = otherModule();
    QSet<QString> names;
    for (const auto &[name, value] : constantsOf(*module, QStringLiteral("Oracle FormsAPI")))
        names.insert(name);
    EXPECT_TRUE(names.contains(QStringLiteral("C_API_F11g")));
    // The fixed part holds the limits and version numbers, which need no metadata rows. The names
    // that come from rows, such as D2FP_NAME, must be missing.
    EXPECT_TRUE(names.contains(QStringLiteral("D2FP_MAX")));
    EXPECT_FALSE(names.contains(QStringLiteral("D2FP_NAME")));
    EXPECT_FALSE(names.contains(QStringLiteral("D2FFO_BLOCK")));
    // The functions are registered all the same, so a script compiles without an active version
    // and fails only when it makes a call.
    EXPECT_NE(functionNamed(*module, QStringLiteral("API_FlushAPIContext")), nullptr);
    module->SetScript(QStringLiteral("try API_LoadModule('x.fmb'); LogAdd('loaded'); except LogAdd('failed'); end;"));
    ASSERT_TRUE(module->Execute());
    // The run goes on after Execute() returns, so the log is read only once it has ended. The
    // script catches the failed load itself, which is why "failed" is looked for in the log and
    // not in an error.
    module->WaitForRunEnd();
    EXPECT_TRUE(module->LogText().contains(QStringLiteral("failed"))) << module->LogText().toStdString();
}

TEST_F(FormsAPILibrary52Test, BigVersionTellsCodesThatHaveNoConstant)
{
    // The code 1 lies between C_API_F50 = 0 and C_API_F60 = 2. A script cannot compare it with a
    // named constant, but it still gets the number and a version text that is not empty.
    EXPECT_EQ(runLines(QStringLiteral("LogAdd(API_BigVersion); LogAdd(API_VersionString <> '');")),
              (QStringList{noneLine(QStringLiteral("1")), noneLine(QStringLiteral("-1"))}));
}

TEST_F(FormsAPILibraryTest, BigVersionTellsCodesThatHaveNoConstant)
{
    // The code 8 lies one above C_API_F11g = 7, the highest of the version constants. The version
    // text is compared with the active description, so it follows the home in use.
    EXPECT_EQ(runLines(QStringLiteral("LogAdd(API_BigVersion); LogAdd(API_VersionString);")),
              (QStringList{noneLine(QStringLiteral("8")), noneLine(CurrentFormsAPIDescription)}));
}

TEST_F(FormsAPILibraryTest, ModulesAreChangedAndSavedIntoFoldersMadeForThem)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    const QString menu = sample(QStringLiteral("orders_menu.mmb"));
    // Both targets lie in subfolders that the test does not make itself, and the first of them is
    // two levels deep, so the save has to create the whole path.
    const QString saved = m_files.file(QStringLiteral("out/deeper/orders2.fmb"));
    const QString savedMenu = m_files.file(QStringLiteral("menus/orders_menu2.mmb"));
    // The saved form refers to the sample modules beside the original.
    SavedEnvironment formsPath("FORMS_PATH");
    // The first half changes a prompt, saves and frees the form, then loads the saved file, so the
    // prompt read back comes from disk and not from the old handle. The second half saves a menu
    // through Form_Save and loads it again with API_LoadModule, which shows that the save works
    // for a module that is not a form. The five texts go in with a single arg() call, so a percent
    // sign in a path is not taken for a placeholder.
    EXPECT_EQ(runLines(QStringLiteral(
                  "API_SetFormsPath('%5');\r\n"
                  "var f: FormsObject := API_LoadModule('%1');\r\n"
                  "var blk: FormsObject := Generic_FindObj(f, 'ORDERS', D2FFO_BLOCK);\r\n"
                  "var itm: FormsObject := Generic_FindObj(blk, 'ID', D2FFO_ITEM);\r\n"
                  "Generic_SetTextProp(itm, D2FP_PRMPT, 'Order number');\r\n"
                  "LogAdd(API_SaveModule(f, '%2'));\r\n"
                  "API_FreeModule(f);\r\n"
                  "f := Form_Load('%2');\r\n"
                  "LogAdd(Generic_GetTextProp(Generic_FindObj(Generic_FindObj(f, 'ORDERS', D2FFO_BLOCK), 'ID', D2FFO_ITEM), D2FP_PRMPT));\r\n"
                  "LogAdd(API_GetModuleFilename(f) = '%2');\r\n"
                  "API_DestroyModule(f);\r\n"
                  "var m: FormsObject := Menu_Load('%3');\r\n"
                  "Form_Save(m, '%4');\r\n"
                  "API_DestroyModule(m);\r\n"
                  "m := API_LoadModule('%4');\r\n"
                  "LogAdd(Generic_QueryType(m) = D2FFO_MENU_MODULE);\r\n"
                  "LogAdd(API_GetObjectName(m));\r\n")
                  .arg(form, saved, menu, savedMenu, m_files.path())),
              (QStringList{noneLine(QStringLiteral("0")), noneLine(QStringLiteral("Order number")),
                           noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                           noneLine(QStringLiteral("ORDERS_MENU"))}));
    // The script's own answers could come from memory in part, so the files are also looked for
    // from outside.
    EXPECT_TRUE(QFileInfo(saved).isFile());
    EXPECT_TRUE(QFileInfo(savedMenu).isFile());
}

TEST_F(FormsAPILibraryTest, ASaveThatFailsLeavesItsTargetAsItWas)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    const QString target = m_files.write(QStringLiteral("target.fmb"), QByteArray("old content"));
    // A plain file where the path needs a folder: "blocker/sub" cannot be created, whatever rights
    // the test runs with.
    const QString blocker = m_files.write(QStringLiteral("blocker"), QByteArray("a file, not a folder"));
    const QString load = QStringLiteral("var f: FormsObject := API_LoadModule('%1');").arg(form);
    // The folder cannot be made below a file: the system's text, nothing saved.
    EXPECT_EQ(scriptError(load, QStringLiteral("API_SaveModule(f, '%1/sub/x.fmb')").arg(blocker)),
              QStringLiteral("Not a directory"));
    // The two ways of saving are separate script functions, so both are tried; they must give the
    // same text.
    EXPECT_EQ(scriptError(load, QStringLiteral("Form_Save(f, '%1/sub/x.fmb')").arg(blocker)),
              QStringLiteral("Not a directory"));
    {
        // The variable is taken over before it is set, and the inner block ends before the target
        // is read, so the simulated failure does not reach beyond these two calls.
        SavedEnvironment saved("STANDIN_FAIL");
        qputenv("STANDIN_FAIL", "d2ffmdsv_Save");
        for (const QString &call : {QStringLiteral("API_SaveModule(f, '%1')"), QStringLiteral("Form_Save(f, '%1')")}) {
            SCOPED_TRACE(call.toStdString());
            // Here the path is good and the save itself fails. The first check shows that an error
            // was raised at all, the second that it comes from the API layer and not from the file
            // system.
            const QString error = scriptError(load, call.arg(target));
            EXPECT_NE(error, QStringLiteral("no error"));
            EXPECT_TRUE(error.contains(QStringLiteral("API-00"))) << error.toStdString();
        }
    }
    // Checked after both failed calls: neither may have emptied or replaced the file on its way to
    // the error.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old content"));
}

TEST_F(FormsAPILibraryTest, ObjectsPropertiesAndTheirStatusThroughScripts)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    // The script logs sixteen lines, which the list below gives in the same order. Objects are
    // plain handles: an item that does not exist and a property without an object both give 0 and
    // raise nothing. The object's full path leads back to the same handle, and so does asking for
    // its module. The variables for Item_GetListElement start as 'keep', so that a value written
    // by mistake can be seen.
    const QStringList lines = runLines(QStringLiteral(
        "var f: FormsObject := API_LoadModule('%1');\r\n"
        "var blk: FormsObject := Generic_FindObj(f, 'ORDERS', D2FFO_BLOCK);\r\n"
        "var itm: FormsObject := Generic_FindObj(blk, 'STATUS', D2FFO_ITEM);\r\n"
        "LogAdd(Generic_FindObj(blk, 'NO_SUCH_ITEM', D2FFO_ITEM));\r\n"
        "LogAdd(Generic_GetObjProp(itm, D2FP_LOV_OBJ));\r\n"
        "LogAdd(Generic_GetPropertyStatus(itm, D2FP_VISIBLE) = ppsDefault);\r\n"
        "LogAdd(Ord(Generic_GetPropertyStatus(itm, D2FP_VISIBLE)));\r\n"
        "LogAdd(Generic_GetTranslatedValue(itm, D2FP_ITM_TYP) = Generic_GetValue(itm, D2FP_ITM_TYP, True));\r\n"
        "LogAdd(Generic_GetValue(itm, D2FP_ITM_TYP, True) = Property_GetValueName(D2FP_ITM_TYP, Generic_GetNumProp(itm, D2FP_ITM_TYP)));\r\n"
        "LogAdd(Generic_GetValue(itm, D2FP_ITM_TYP) = Generic_GetNumProp(itm, D2FP_ITM_TYP));\r\n"
        "LogAdd(Generic_GetTranslatedValue(itm, D2FP_WIDTH) = Generic_GetValue(itm, D2FP_WIDTH, True));\r\n"
        "var t: string := Generic_GetValue(itm, D2FP_WIDTH, True); LogAdd(t);\r\n"
        "t := Generic_GetTranslatedValue(itm, D2FP_NAME); LogAdd(t);\r\n"
        "LogAdd(API_GetObject(f, API_GetObjectFullPath(itm)) = itm);\r\n"
        "LogAdd(API_GetModule(itm) = f);\r\n"
        "LogAdd(API_GenerateModule(123456789));\r\n"
        "var lbl: string := 'keep'; var txt: string := 'keep';\r\n"
        "Item_GetListElement(itm, 1, lbl, txt); LogAdd(lbl + '=' + txt);\r\n"
        "lbl := 'keep'; txt := 'keep';\r\n"
        "try Item_GetListElement(itm, 99, lbl, txt); except LogAdd('raised'); end;\r\n"
        "LogAdd(lbl + '=' + txt);\r\n")
                                           .arg(form));
    // The unknown handle 123456789 gives the 0 in the thirteenth line: API_GenerateModule answers
    // false instead of raising. List element 1 writes both variables, "Open" and "O". Element 99
    // raises, and the last line shows that it left both at 'keep'.
    EXPECT_EQ(lines, (QStringList{noneLine(QStringLiteral("0")), noneLine(QStringLiteral("0")),
                                  noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("0")),
                                  noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                                  noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                                  noneLine(QStringLiteral("120")), noneLine(QStringLiteral("STATUS")),
                                  noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                                  noneLine(QStringLiteral("0")), noneLine(QStringLiteral("Open=O")),
                                  noneLine(QStringLiteral("raised")), noneLine(QStringLiteral("keep=keep"))}));
}

TEST_F(FormsAPILibraryTest, SizesAreWrittenBackOnlyWhenTheCallSucceeds)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    // Each variable starts at -7, a value no size can have, so "greater than 0" shows that it was
    // written. The measured width and height then serve as input for Font_CharSize. In the second
    // half the font handle is 0, both calls raise, and the sum of the four untouched variables is
    // 4 * -7 = -28.
    EXPECT_EQ(runLines(QStringLiteral(
                  "var f: FormsObject := API_LoadModule('%1');\r\n"
                  "var blk: FormsObject := Generic_FindObj(f, 'ORDERS', D2FFO_BLOCK);\r\n"
                  "var fnt: FormsObject := API_GetFont(Generic_FindObj(blk, 'ID', D2FFO_ITEM), D2FC_VATY_COMMON);\r\n"
                  "var crd: FormsObject := API_GetCoord(f);\r\n"
                  "var w: integer := -7; var h: integer := -7;\r\n"
                  "Font_StringSize('Order number', fnt, crd, w, h); LogAdd((w > 0) and (h > 0));\r\n"
                  "var cw: integer := -7; var ch: integer := -7;\r\n"
                  "Font_CharSize(w, h, fnt, crd, cw, ch); LogAdd((cw > 0) and (ch > 0));\r\n"
                  "w := -7; h := -7; cw := -7; ch := -7;\r\n"
                  "try Font_StringSize('x', 0, crd, w, h); except LogAdd('raised'); end;\r\n"
                  "try Font_CharSize(10, 10, 0, crd, cw, ch); except LogAdd('raised'); end;\r\n"
                  "LogAdd(w + h + cw + ch);\r\n")
                  .arg(form)),
              (QStringList{noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                           noneLine(QStringLiteral("raised")), noneLine(QStringLiteral("raised")),
                           noneLine(QStringLiteral("-28"))}));
}

TEST_F(FormsAPILibraryTest, ObjectLibraryEntriesAreFoundByNameOfAnyType)
{
    const QString library = sample(QStringLiteral("standard.olb"));
    // No object type is given, so the search falls back to the default that accepts any type. The
    // handle found this way is then good for the other library calls, which answer that the entry
    // is a smart class and give its description.
    EXPECT_EQ(runLines(QStringLiteral(
                  "var o: FormsObject := ObjectLib_Load('%1');\r\n"
                  "var b: FormsObject := ObjectLib_FindObjByName(o, 'STD_BUTTON');\r\n"
                  "LogAdd(Generic_GetTextProp(b, D2FP_NAME)); LogAdd(ObjectLib_IsSmartclassed(o, b));\r\n"
                  "LogAdd(ObjectLib_GetDesc(o, b));\r\n")
                  .arg(library)),
              (QStringList{noneLine(QStringLiteral("STD_BUTTON")), noneLine(QStringLiteral("-1")),
                           noneLine(QStringLiteral("Standard push button"))}));
}

TEST_F(FormsAPILibraryTest, RenewingTheAPIObjectInvalidatesOldHandlesOnlyWhenTheValueChanges)
{
    // Made before the first script runs, because API_SetFormsPath writes the process's environment
    // and the change would otherwise reach later tests.
    SavedEnvironment saved("FORMS_PATH");
    const QString form = sample(QStringLiteral("orders.fmb"));
    const QString load = QStringLiteral("var f: FormsObject := API_LoadModule('%1');\r\n").arg(form);
    // The same path renews nothing: the handle still works.
    EXPECT_EQ(runLines(QStringLiteral("LogAdd(API_Version > 0);")), QStringList{noneLine(QStringLiteral("-1"))});
    FormsAPILogClear();
    // Loading, setting the path and using the handle happen in one script, so the name can be read
    // only if the handle has outlived the call in between.
    EXPECT_EQ(runLines(load + QStringLiteral("API_SetFormsPath(API_GetFormsPath); LogAdd(API_GetObjectName(f));")),
              QStringList{noneLine(QStringLiteral("ORDERS"))});
    EXPECT_FALSE(FormsAPILog().contains(QStringLiteral("creating TFormsAPI object"))) << FormsAPILog().toStdString();
    // A new path and a flush each renew the object, and an old handle fails
    // with the API layer's error.
    for (const QString &renew : {QStringLiteral("API_SetFormsPath('%1')").arg(m_files.path()),
                                 QStringLiteral("API_FlushAPIContext")}) {
        SCOPED_TRACE(renew.toStdString());
        // The log is emptied for each way of renewing, so the line looked for below must come from
        // this round.
        FormsAPILogClear();
        // The renewal belongs to the preparation and the use of the old handle is the call under
        // test, so the error reported is that of API_GetObjectName.
        const QString error = scriptError(load + renew + QStringLiteral(";"), QStringLiteral("API_GetObjectName(f)"));
        EXPECT_TRUE(error.contains(QStringLiteral("API-00"))) << error.toStdString();
        EXPECT_TRUE(FormsAPILog().contains(QStringLiteral("creating TFormsAPI object")));
    }
    // After the loop the new path is still in force: the flush made a new object but kept the
    // setting, both in the environment and for scripts.
    EXPECT_EQ(qgetenv("FORMS_PATH"), m_files.path().toLocal8Bit());
    EXPECT_EQ(runLines(QStringLiteral("LogAdd(API_GetFormsPath);")), QStringList{noneLine(m_files.path())});
}

TEST_F(FormsAPILibraryTest, PaletteCellsKeepSixteenBitsAndTrimmedNames)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    const QString copy = m_files.file(QStringLiteral("recoloured.fmb"));
    // Colour cells keep the low 16 bits without a sign: 70000 - 65536 = 4464, 65536 + 7 becomes 7,
    // and -1 becomes 65535. The brackets around the name show that its outer spaces are gone.
    // Saving and opening the copy again proves that the cut value and the trimmed name are what
    // reaches the file.
    EXPECT_EQ(runLines(QStringLiteral(
                  "var c: TOracleFormsColorAPI := API_GetFormsmoduleColors('%1');\r\n"
                  "LogAdd(c.Count); LogAdd(c.ColorName[2]);\r\n"
                  "c.Red[2] := 70000; c.Blue[2] := 65536 + 7; c.Green[2] := -1;\r\n"
                  "LogAdd(c.Red[2]); LogAdd(c.Blue[2]); LogAdd(c.Green[2]);\r\n"
                  "c.ColorName[3] := '  lime  '; LogAdd('[' + c.ColorName[3] + ']');\r\n"
                  "c.SaveForm('%2'); c.Destroy;\r\n"
                  "c := API_GetFormsmoduleColors('%2');\r\n"
                  "LogAdd(c.Red[2]); LogAdd(c.ColorName[3]);\r\n")
                  .arg(form, copy)),
              (QStringList{noneLine(QStringLiteral("8")), noneLine(QStringLiteral("red")),
                           noneLine(QStringLiteral("4464")), noneLine(QStringLiteral("7")),
                           noneLine(QStringLiteral("65535")), noneLine(QStringLiteral("[lime]")),
                           noneLine(QStringLiteral("4464")), noneLine(QStringLiteral("lime"))}));
    const QString open = QStringLiteral("var c: TOracleFormsColorAPI := API_GetFormsmoduleColors('%1');").arg(form);
    // The three calls try a read and a write, too high and below zero. The last index is 2^32 + 2:
    // cut to 32 bits it would be 2, a valid cell, so the range has to be checked on the full
    // number.
    for (const QString &access : {QStringLiteral("LogAdd(c.Red[256])"), QStringLiteral("c.Blue[-1] := 3"),
                                  QStringLiteral("LogAdd(c.ColorName[4294967298])")}) {
        SCOPED_TRACE(access.toStdString());
        EXPECT_EQ(scriptError(open, access), QStringLiteral("Color index out of range!"));
    }
    // Opening the palette is the call under test here, so there is nothing to prepare and the
    // first argument is empty.
    EXPECT_EQ(scriptError(QString(), QStringLiteral("API_GetFormsmoduleColors('%1')").arg(m_files.file(QStringLiteral("none.fmb")))),
              QStringLiteral("Error loading Forms module!"));
}

TEST_F(FormsAPILibraryTest, ListsCarryHandlesAndAreNamedInPlace)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    // Each list carries a handle beside its text, so entries are looked up by object.
    // API_PopulateObjectNames accepts an empty list and otherwise replaces the texts where they
    // stand: 'x' and 'y' become the names, the handle of the second entry is still blk, and a
    // second call with True turns the names into paths. Counts are compared with a lower bound,
    // which leaves room for changes in the sample form.
    const QStringList lines = runLines(QStringLiteral(
        "var f: FormsObject := API_LoadModule('%1');\r\n"
        "var all: TStringList := API_GetAllObjects(f);\r\n"
        "LogAdd(all.Objects[0] = f); LogAdd(all.Count > 20);\r\n"
        "var items: TStringList := API_GetAllItemObjects(f);\r\n"
        "var blk: FormsObject := Generic_FindObj(f, 'ORDERS', D2FFO_BLOCK);\r\n"
        "LogAdd(items.IndexOfObject(Generic_FindObj(blk, 'STATUS', D2FFO_ITEM)) >= 0);\r\n"
        "var names: TStringList := TStringList.Create;\r\n"
        "API_PopulateObjectNames(names); LogAdd(names.Count);\r\n"
        "names.AddObject('x', Generic_FindObj(blk, 'STATUS', D2FFO_ITEM)); names.AddObject('y', blk);\r\n"
        "API_PopulateObjectNames(names); LogAdd(names.CommaText);\r\n"
        "LogAdd(names.Objects[1] = blk);\r\n"
        "API_PopulateObjectNames(names, True);\r\n"
        "LogAdd(names[0] = API_GetObjectPath(Generic_FindObj(blk, 'STATUS', D2FFO_ITEM)));\r\n"
        "var builtins: TStringList := API_GetBuiltIns; LogAdd(builtins.IndexOfObject(0) = 0);\r\n"
        "var cnv: FormsObject := Generic_FindObj(f, 'MAIN_CANVAS', D2FFO_CANVAS);\r\n"
        "var shown: TStringList := API_GetCanvasItems(cnv);\r\n"
        "LogAdd(shown.IndexOfObject(Generic_FindObj(blk, 'STATUS', D2FFO_ITEM)) >= 0);\r\n"
        "var src: TStringList := API_GetAllSourceObjects(f, True); LogAdd(src.Count > 0);\r\n"
        "var sub: TStringList := API_GetSubObjects(f, D2FP_BLOCK, True); LogAdd(sub.IndexOf('ORDERS') >= 0);\r\n"
        "var tree: TStringList := API_GetSubobjectsRecursive(blk, 0); LogAdd(tree.Count > items.Count div 2);\r\n")
                                           .arg(form));
    // The 0 in the fourth line is the count of the list that was still empty, not a false answer.
    // The fifth line shows the two replaced names in their old order; the other ten are
    // comparisons that must hold.
    EXPECT_EQ(lines, (QStringList{noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                                  noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("0")),
                                  noneLine(QStringLiteral("STATUS,ORDERS")), noneLine(QStringLiteral("-1")),
                                  noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                                  noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                                  noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1"))}));
}

TEST_F(FormsAPILibraryTest, NilListsAndParsersAreRefused)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    // p and l are declared and not assigned, so they are nil when they reach the calls. pu is a
    // real object, which leaves the parser as the only thing that can be refused.
    const QString load = QStringLiteral(
        "var f: FormsObject := API_LoadModule('%1');\r\n"
        "var pu: FormsObject := Generic_FindObj(f, 'CHECK_ORDER', D2FFO_PROG_UNIT);\r\n"
        "var p: TPLSQLParser; var l: TStringList;").arg(form);
    // The message names the parameter as it was registered, so a renamed parameter changes this
    // text too.
    EXPECT_EQ(scriptError(load, QStringLiteral("API_PopulateObjectNames(l)")),
              QStringLiteral("Parameter \"objlist\" must not be nil"));
    EXPECT_EQ(scriptError(load, QStringLiteral("API_SetPLSQLParser(pu, p)")),
              QStringLiteral("Parameter \"src\" must not be nil"));
    // A parser read from one unit writes the same text into another.
    EXPECT_EQ(runLines(load + QStringLiteral(
                                  "\r\nvar other: FormsObject := Generic_Create(f, 'COPY_OF_CHECK', D2FFO_PROG_UNIT);\r\n"
                                  "API_SetPLSQLParser(other, API_GetPLSQLParser(pu));\r\n"
                                  "LogAdd(API_GetPLSQL(other) = API_GetPLSQL(pu)); LogAdd(API_GetPLSQL(pu) <> '');\r\n")),
              (QStringList{noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1"))}));
}


TEST_F(FormsAPILibraryTest, APaletteWhoseAPIObjectWasRenewedRaises)
{
    SavedEnvironment saved("FORMS_PATH");
    const QString form = sample(QStringLiteral("orders.fmb"));
    // Opening the palette and renewing the API object are joined into the preparation below, so
    // the palette is older than the renewal when it is used.
    const QString open = QStringLiteral("var c: TOracleFormsColorAPI := API_GetFormsmoduleColors('%1');\r\n").arg(form);
    // a new forms path and a flush each renew the API object the palette was made with
    const struct
    {
        // The statement that replaces the API object while the palette is still held.
        QString renew;
        // The palette call that must then be refused.
        QString use;
    } cases[] = {
        {QStringLiteral("API_SetFormsPath('%1');").arg(m_files.path()),
         QStringLiteral("c.SaveForm('%1')").arg(m_files.file(QStringLiteral("copy.fmb")))},
        {QStringLiteral("API_FlushAPIContext;"), QStringLiteral("c.SaveForm('%1')").arg(m_files.file(QStringLiteral("copy.fmb")))},
        {QStringLiteral("API_FlushAPIContext;"), QStringLiteral("c.LoadForm('%1')").arg(form)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.renew + c.use).toStdString());
        EXPECT_EQ(scriptError(open + c.renew, c.use),
                  QStringLiteral("The Forms API of this palette was renewed: get the palette again"));
    }
    // The refusal has to come before the file is made: not even an empty copy may be left behind.
    EXPECT_FALSE(QFileInfo::exists(m_files.file(QStringLiteral("copy.fmb"))));
    // what the palette holds itself still answers
    EXPECT_EQ(runLines(open + QStringLiteral("API_FlushAPIContext; LogAdd(c.ColorName[2]);")),
              QStringList{noneLine(QStringLiteral("red"))});
}

TEST_F(FormsAPILibraryTest, AReadOnlyModuleIsNotReplaced)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    const QString target = m_files.write(QStringLiteral("locked.fmb"), QByteArray("old content"));
    // The test stops if the rights cannot be changed, because a target that is still writable
    // would simply be replaced. The rights left are for reading, so the content can be compared
    // later.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString load = QStringLiteral("var f: FormsObject := API_LoadModule('%1');").arg(form);
    // Both ways of saving have to respect the protection; one that replaced the file by renaming a
    // new one over it would not be stopped by the file's own rights.
    for (const QString &call : {QStringLiteral("API_SaveModule(f, '%1')"), QStringLiteral("Form_Save(f, '%1')")}) {
        SCOPED_TRACE(call.toStdString());
        const QString error = scriptError(load, call.arg(target));
        EXPECT_TRUE(error.contains(QStringLiteral("is read-only"))) << error.toStdString();
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused saves must not have touched the content either.
    EXPECT_EQ(file.readAll(), QByteArray("old content"));
}

TEST_F(FormsAPILibraryTest, ObjectsWithoutANameGetAnEmptyOne)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    // The count is taken before the names are filled in, so a call that dropped the objects
    // without a name would be noticed. An entry with an empty text must exist, and a named one,
    // ORDERS, shows that the call did fill in names.
    EXPECT_EQ(runLines(QStringLiteral("var f: FormsObject := API_LoadModule('%1');\r\n"
                                      "var all: TStringList := API_GetAllObjects(f); var n := all.Count;\r\n"
                                      "API_PopulateObjectNames(all, False);\r\n"
                                      "LogAdd(all.Count = n); LogAdd(all.IndexOf('ORDERS') >= 0); LogAdd(all.IndexOf('') >= 0);\r\n")
                          .arg(form)),
              (QStringList{noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1"))}));
}

TEST_F(FormsAPILibraryTest, AModuleLogOfCodeThatDoesNotCompileHoldsTheCompilersMessages)
{
    const QString form = sample(QStringLiteral("orders.fmb"));
    // The trigger text opens a block and an "if" and closes neither, so it cannot compile.
    // API_GenerateModuleLog does not raise for that but returns the log. Positions count from 1,
    // so the first check wants the error heading at the very start, and the second wants the
    // trigger named somewhere in the text.
    const QStringList lines = runLines(
        QStringLiteral("var f: FormsObject := API_LoadModule('%1');\r\n"
                       "var t: FormsObject := Generic_FindObj(f, 'WHEN-NEW-FORM-INSTANCE', D2FFO_TRIGGER);\r\n"
                       "API_SetPLSQL(t, 'begin' + #10 + '  if x then null;' + #10);\r\n"
                       "var log := API_GenerateModuleLog(f);\r\n"
                       "LogAdd(Pos('##Compile Error:', log) = 1); LogAdd(Pos('WHEN-NEW-FORM-INSTANCE', log) > 0);\r\n")
            .arg(form));
    EXPECT_EQ(lines, (QStringList{noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1"))}));
}

} // namespace formsapilibrarytest
