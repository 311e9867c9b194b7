// The Oracle ReportsAPI library: its constants and scripts that open, change
// and save the sample report of a simulated home.
#include "oraclelibrary_test_support.h"

#include "core/text/stringcollection.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <utility>
#include <vector>

using oraclelibtest::OracleLibraryTest;
using runtimetest::noneLine;

namespace reportsapilibrarytest {

// Each test here writes its script on top of openReport(), which gives it the handle r of a
// freshly loaded report. The fixture itself makes the home current and the module on it, so the
// constants seen from C++ and those the scripts compile against come from the same tables.
class ReportsAPILibraryTest : public OracleLibraryTest
{
protected:
    // The text declares r and ends its line, so a test appends its own statements directly behind
    // it. sample() puts copies of all sample modules into the test's folder before the path is
    // filled in, so saving or renaming never touches the shared samples.
    QString openReport()
    {
        return QStringLiteral("var r: integer := RepAPI_LoadModule('%1');\r\n").arg(sample(QStringLiteral("emp_report.rdf")));
    }
};

TEST_F(ReportsAPILibraryTest, ConstantsFollowTheReportsMetadataInOrder)
{
    // The library is found by its position, so registering another one before it moves it away
    // from 6. The assertion ends the test before the next line would dereference a null entry.
    ASSERT_NE(m_module->Libraries().at(6), nullptr);
    EXPECT_EQ(m_module->Libraries().at(6)->ScriptUnitName(), QStringLiteral("Oracle ReportsAPI"));
    // The order of the add calls below is part of the expectation. A name that comes up again
    // later, in whatever case, is dropped and keeps its first value, just as a nameless row is
    // dropped without shifting the numbers of the rows after it.
    oraclelibtest::ExpectedConstants expected;
    const auto add = [&](const QString &name, qint64 value) { expected.add(name, value); };
    // The bound is inclusive: the table has a row for number 0 and one for D2RP_MAX itself, and
    // the row's index is the constant's value.
    for (int p = 0; p <= D2RP_MAX; ++p)
        add(ReportsPropertyTable[size_t(p)].propname, p);
    add(QStringLiteral("D2RP_MAX"), D2RP_MAX);
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, qint64>>{
             {"D2RP_MIN", 0}, {"D2RP_TYP_UNKNOWN", 0}, {"D2RP_TYP_BOOLEAN", 1}, {"D2RP_TYP_NUMBER", 2},
             {"D2RP_TYP_TEXT", 3}, {"D2RP_TYP_OBJECT", 4}, {"D2RP_TYP_DATE", 5}})
        add(QString::fromLatin1(name), value);
    for (const tRAPID2RC_ObjectPropVal &group : ReportsPropertyValueGroups) {
        for (const tRAPID2RC_ObjectPropValE &entry : group.Values)
            add(entry.constname, entry.constval);
    }
    for (int t = 0; t <= D2RRO_MAX; ++t)
        add(ReportsObjectTypeTable[size_t(t)].constname, t);
    add(QStringLiteral("D2RRO_MIN"), 0);
    add(QStringLiteral("D2RRO_MAX"), D2RRO_MAX);
    // The lists are compared as vectors of pairs, so a wrong value, a wrong spelling or two
    // swapped registrations all fail here.
    EXPECT_EQ(oraclelibtest::registeredConstants(*m_module, m_module->Libraries().at(6).get()), expected.list());
    // The loader's type numbers agree with the fixed ones.
    EXPECT_EQ(runLines(QStringLiteral("LogAdd(D2RP_TYP_DATE); LogAdd(D2RP_TYP_TEXT = RepProperty_GetPropType(D2RP_NAME));")),
              (QStringList{noneLine(QString::number(D2RP_TYP_DATE)), noneLine(QStringLiteral("-1"))}));
}

TEST_F(ReportsAPILibraryTest, ElementsAreRegisteredInTheTablesOrder)
{
    const TScriptFunctionsUnit *library = m_module->Libraries().at(6).get();
    QStringList names;
    QStringList deprecated;
    // The loop must take the functions by reference. FunctionMap is keyed by the address of the
    // registered element, so a copy would not be found and its library would come back as null.
    for (const script::HostFunction &f : m_module->ScriptUnit().functions()) {
        if (m_module->ScriptUnit().FunctionMap.value(&f) != library)
            continue;
        names.append(f.name);
        if (!f.deprecated.isEmpty())
            deprecated.append(f.name + QLatin1Char(':') + f.deprecated);
    }
    // Joining the names makes one text of order and spelling. Irregular capitals such as those of
    // Repproperty_GetConstValue are therefore expected exactly as registered.
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral(
                  "RepAPI_LoadModule RepAPI_DestroyModule RepAPI_FreeModule RepAPI_SaveModule RepAPI_SaveRex "
                  "RepAPI_GenerateModule RepAPI_GenerateModuleLog RepAPI_Version RepAPI_ConvertFile "
                  "RepAPI_CloneDisplayTag RepAPI_GetPLSQL RepAPI_SetPLSQL RepAPI_GetPLSQLParser RepAPI_SetPLSQLParser "
                  "RepAPI_GetModuleFilename RepProperty_PropertyIsReadOnly RepProperty_GetPropName "
                  "RepProperty_GetPropType Repproperty_GetConstValue RepProperty_GetConstName RepProperty_GetValueName "
                  "RepProperty_HasValueNames RepGeneric_GetBoolProp RepGeneric_GetNumProp RepGeneric_GetTextProp "
                  "RepGeneric_GetObjProp RepGeneric_GetBlobProp RepGeneric_SetDateProp RepGeneric_GetDateProp "
                  "RepGeneric_SetBoolProp RepGeneric_SetNumProp RepGeneric_SetTextProp RepGeneric_SetObjProp "
                  "RepGeneric_SetBlobProp RepGeneric_Create RepGeneric_FindObj RepGeneric_Destroy RepGeneric_HasProp "
                  "RepGeneric_QueryType RepGeneric_IspropDefault RepGeneric_GetConstValue RepGeneric_GetConstName "
                  "RepGeneric_IsText RepGeneric_IsBool RepGeneric_IsNum RepGeneric_IsDate RepGeneric_IsObj "
                  "RepGeneric_GetValue RepGeneric_SetValue RepGeneric_GetTranslatedValue RepGeneric_Replicate "
                  "RepGeneric_Duplicate RepAPI_AttachLib RepAPI_DetachLib RepAPI_GetSubObjects "
                  "RepAPI_GetSubObjectsrecursive RepAPI_GetAllItemObjects RepAPI_GetAllBoilerObjects "
                  "RepAPI_GetAllUserParams RepAPI_GetObjectName RepAPI_GetObjectPath RepAPI_GetAllSourceObjects "
                  "RepAPI_GetAllObjects RepAPI_GetObject"));
    // Since the whole list is compared, a second deprecated function fails the test as much as a
    // changed message does.
    EXPECT_EQ(deprecated, QStringList{QStringLiteral("RepGeneric_GetTranslatedValue:use RepGeneric_GetValue() instead")});
}

TEST_F(ReportsAPILibraryTest, ReportsAreChangedSavedAndWrittenAsText)
{
    const QString saved = m_files.file(QStringLiteral("emp_report2.rdf"));
    const QString rex = m_files.file(QStringLiteral("emp_report2.rex"));
    // The script frees r and loads the saved file again before it looks for BEFORE_RUN, so the
    // rename must have reached the file and not just the module in memory. True is logged as -1.
    // The two paths go in through one arg call, which replaces both markers in a single pass, so a
    // percent sign in the first path cannot be taken for the second marker.
    EXPECT_EQ(runLines(openReport() + QStringLiteral(
                           "LogAdd(RepAPI_GetObjectName(r));\r\n"
                           "var q: integer := RepGeneric_FindObj(r, 'BEFOREREPORT', D2RRO_PROG_UNIT);\r\n"
                           "LogAdd(RepAPI_GetObjectName(q)); LogAdd(RepGeneric_QueryType(q) = D2RRO_PROG_UNIT);\r\n"
                           "RepGeneric_SetTextProp(q, D2RP_NAME, 'BEFORE_RUN');\r\n"
                           "RepAPI_SaveModule(r, '%1'); RepAPI_SaveRex(r, '%2'); RepAPI_FreeModule(r);\r\n"
                           "r := RepAPI_LoadModule('%1');\r\n"
                           "LogAdd(RepGeneric_FindObj(r, 'BEFORE_RUN', D2RRO_PROG_UNIT) <> 0);\r\n"
                           "LogAdd(RepGeneric_GetConstName(D2RRO_PROG_UNIT));\r\n"
                           "RepAPI_DestroyModule(r);\r\n")
                                          .arg(saved, rex)),
              (QStringList{noneLine(QStringLiteral("EMP_REPORT")), noneLine(QStringLiteral("BEFOREREPORT")),
                           noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                           noneLine(QStringLiteral("PROG_UNIT"))}));
    // The text file was written after the rename, so it must hold the new name and no longer the
    // old one.
    const QString text = StringCollection->LoadStr(rex);
    EXPECT_TRUE(text.contains(QStringLiteral("<<\"BEFORE_RUN\">>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<<\"BEFOREREPORT\">>")));
}

TEST_F(ReportsAPILibraryTest, RefusalsAndUnimplementedCallsReachTheScript)
{
    // The declarations stand before the try block that scriptError writes, so d and the loaded
    // report are ready when the statement runs. An error while loading would thus not be reported
    // as the statement's own.
    const QString open = openReport() + QStringLiteral("var d: TDateTime := 0;");
    const QString outOfRange = QStringLiteral("Reports property number %1 is out of range");
    // The number 4294967296 is 2 to the power of 32. Cut to 32 bits, 4294967296 + D2RP_NAME would
    // become the valid D2RP_NAME, so the message must carry the full 64-bit number. The last case
    // is the counter-check: a permitted call on the same declarations gives "no error".
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("RepGeneric_GetNumProp(r, D2RP_MAX + 1)"), outOfRange.arg(D2RP_MAX + 1)},
        {QStringLiteral("RepProperty_GetPropName(-5)"), outOfRange.arg(-5)},
        {QStringLiteral("RepGeneric_GetValue(r, 4294967296 + D2RP_NAME)"), outOfRange.arg(4294967296LL + D2RP_NAME)},
        {QStringLiteral("Repproperty_GetConstValue('x', -2)"), outOfRange.arg(-2)},
        {QStringLiteral("RepGeneric_SetDateProp(r, D2RP_NAME, d)"), QStringLiteral("REP-0099:Function is not yet implemented!")},
        {QStringLiteral("RepGeneric_GetConstValue('D2RRO_QUERY')"), QStringLiteral("REP-0099:Function is not yet implemented!")},
        {QStringLiteral("RepAPI_GetObjectName(r)"), QStringLiteral("no error")},
    };
    for (const auto &[statement, message] : cases) {
        SCOPED_TRACE(statement.toStdString());
        EXPECT_EQ(scriptError(open, statement), message);
    }
}

TEST_F(ReportsAPILibraryTest, ListsOfReportObjectsCarryTheirHandles)
{
    // The handles in Objects are passed straight back to the API. Exactly one parameter must be
    // named P_DEPTNO, and the list of all objects must also contain nameless ones. IndexOfObject
    // finds the program unit only if the list holds the same handle that RepGeneric_FindObj
    // returns. The parser n is declared but never assigned, so it is nil and the call is refused
    // with the parameter's name.
    EXPECT_EQ(runLines(openReport() + QStringLiteral(
                           "var params: TStringList := RepAPI_GetAllUserParams(r);\r\n"
                           "var i: integer; var named: integer := 0;\r\n"
                           "for i := 0 to params.Count - 1 do\r\n"
                           "  if RepAPI_GetObjectName(params.Objects[i]) = 'P_DEPTNO' then named := named + 1;\r\n"
                           "LogAdd(named);\r\n"
                           "var all: TStringList := RepAPI_GetAllObjects(r, True);\r\n"
                           "var unnamed: integer := 0;\r\n"
                           "for i := 0 to all.Count - 1 do\r\n"
                           "  if RepAPI_GetObjectName(all.Objects[i]) = '' then unnamed := unnamed + 1;\r\n"
                           "LogAdd(unnamed > 0); LogAdd(all.Count > params.Count);\r\n"
                           "var src: TStringList := RepAPI_GetAllSourceObjects(r);\r\n"
                           "LogAdd(src.IndexOfObject(RepGeneric_FindObj(r, 'BEFOREREPORT', D2RRO_PROG_UNIT)) >= 0);\r\n"
                           "var p: TPLSQLParser := RepAPI_GetPLSQLParser(RepGeneric_FindObj(r, 'BEFOREREPORT', D2RRO_PROG_UNIT));\r\n"
                           "var n: TPLSQLParser;\r\n"
                           "try RepAPI_SetPLSQLParser(r, n); except LogAdd(GetError(ErrPlain)); end;\r\n")),
              (QStringList{noneLine(QStringLiteral("1")), noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                           noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("Parameter \"src\" must not be nil"))}));
}

} // namespace reportsapilibrarytest
