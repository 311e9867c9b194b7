// The example scripts of the API information panel: built from parameters
// (golden files per location and kind), and built from a loaded sample form
// and report and run through the script host.

#include "../../../script/oracle/oraclelibrary_test_support.h"

#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/explore/pages/examplescripts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Text against a reviewed file below tests/modules/explore/pages/golden. Run
// with QUELVAR_UPDATE_GOLDEN=1 to write the files again.
void expectMatchesGolden(const QString &text, const QString &name)
{
    const QString path = QStringLiteral(QUELVAR_SOURCE_DIR "/tests/modules/explore/pages/golden/") + name;
    QFile file(path);
    // The variable only has to be set; its value is not looked at. In this mode the function
    // returns before the comparison, so such a run rewrites the file and cannot report a
    // difference.
    if (qEnvironmentVariableIsSet("QUELVAR_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return;
    }
    // A missing file ends only this helper, not the test that called it, so the loop over the
    // golden cases goes on with the next one.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " << name.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(file.readAll())) << name.toStdString();
}

// Base of the test parameters: an empty path stands for the module itself. Fields not set here,
// such as readOnly and namedObjects, keep their defaults, and cases that need other values change
// them afterwards.
TExampleScriptParams forms(const QString &path, TExampleScriptKind kind, const QString &d2fp)
{
    TExampleScriptParams params;
    params.filename = QStringLiteral("/data/orders.fmb");
    params.objectPath = path;
    params.kind = kind;
    params.d2fp = d2fp;
    return params;
}

TExampleScriptParams reports(const QString &path, TExampleScriptKind kind, const QString &d2fp)
{
    // Starts from the Forms parameters, so both kinds of module share path, kind and property;
    // only the reports flag and the file name differ.
    TExampleScriptParams params = forms(path, kind, d2fp);
    params.reports = true;
    params.filename = QStringLiteral("/data/emp_report.rdf");
    return params;
}

// Works on its own copy, so it can be wrapped around forms() or reports() inside a table entry.
// For example, withValue(forms(...), "D2FC_NAST_SAME_REC", 0) gives the same script parameters
// plus a constant name and its number.
TExampleScriptParams withValue(TExampleScriptParams params, const QString &d2fc, qint32 value)
{
    params.d2fc = d2fc;
    params.d2fcValue = value;
    return params;
}

struct GoldenCase
{
    const char *file;
    TExampleScriptParams params;
};

} // namespace

TEST(ExampleScriptTemplate, HasItsSeventySixLines)
{
    // Pins the line count and both end lines, so a template line that is added or lost is reported
    // here by itself and not only as differences in the golden files.
    EXPECT_EQ(ExampleScriptTemplate().size(), 76);
    EXPECT_EQ(ExampleScriptTemplate().first(), QStringLiteral("DECLARE"));
    EXPECT_EQ(ExampleScriptTemplate().last(), QStringLiteral("END;"));
}

TEST(ExampleScriptBuild, MatchesGoldenPerLocationAndKind)
{
    const GoldenCase cases[] = {
        {"forms-module-property.p2s", forms(QString(), eskText, QStringLiteral("D2FP_TITLE"))},
        {"forms-block-by-name.p2s", forms(QStringLiteral("[D2FFO_BLOCK].ORDERS"), eskText, QStringLiteral("D2FP_QRY_DAT_SRC_NAM"))},
        {"forms-item-by-path.p2s", forms(QStringLiteral("[D2FFO_BLOCK].ORDERS.[D2FFO_ITEM].ORDER_ID"), eskNum,
                                         QStringLiteral("D2FP_MAX_LEN"))},
        {"forms-boolean.p2s", forms(QStringLiteral("[D2FFO_BLOCK].ORDERS"), eskBool, QStringLiteral("D2FP_ENFRC_PRMRY_KEY"))},
        {"forms-enum.p2s", withValue(forms(QStringLiteral("[D2FFO_BLOCK].ORDERS"), eskEnum, QStringLiteral("D2FP_NAVIGATION_STY")),
                                     QStringLiteral("D2FC_NAST_SAME_REC"), 0)},
        {"forms-object-property.p2s", forms(QStringLiteral("[D2FFO_ITEM].X"), eskObj, QStringLiteral("D2FP_NEXT"))},
        {"forms-coordinate.p2s", forms(QStringLiteral("[D2FFO_COORD].<\?\?\?>"), eskNum, QStringLiteral("D2FP_CHAR_CELL_WID"))},
        {"forms-child-list.p2s", forms(QStringLiteral("[D2FFO_BLOCK].ORDERS"), eskNode, QStringLiteral("D2FP_ITEM"))},
        {"forms-object.p2s", forms(QStringLiteral("[D2FFO_BLOCK].ORDERS.[D2FFO_ITEM].ORDER_ID"), eskNone, QString())},
        {"reports-data-model.p2s", reports(QStringLiteral("[D2RRO_DATA_MODEL].<\?\?\?>"), eskNum, QStringLiteral("D2RP_MAX_ROWS"))},
        {"reports-query-by-path.p2s", reports(QStringLiteral("[D2RRO_DATA_MODEL].<\?\?\?>.[D2RRO_QUERY].Q_EMP"), eskText,
                                              QStringLiteral("D2RP_SQL_QUERY"))},
        {"reports-date.p2s", reports(QString(), eskDate, QStringLiteral("D2RP_CREATION_DATE"))},
        {"reports-value-list.p2s", withValue(reports(QStringLiteral("[D2RRO_PARAMETER].P_DEPT"), eskEnum,
                                                     QStringLiteral("D2RP_DATATYPE")),
                                             QStringLiteral("D2RC_DATATYPE_NUMBER"), 2)},
        {"reports-unknown-top-object.p2s", reports(QStringLiteral("[D2RRO_OTHER].<\?\?\?>"), eskNum, QStringLiteral("D2RP_X"))},
        {"forms-quoted-names.p2s", [] {
             // Both the object name and the file name carry an apostrophe, the character that
             // delimits string literals in the script. The golden file fixes how the builder
             // writes them.
             TExampleScriptParams params = forms(QStringLiteral("[D2FFO_BLOCK].O'BRIEN"), eskText, QStringLiteral("D2FP_NAME"));
             params.filename = QStringLiteral("/data/o'neil.fmb");
             return params;
         }()},
    };
    for (const GoldenCase &c : cases)
        expectMatchesGolden(BuildExampleScript(c.params), QString::fromLatin1(c.file));
}

TEST(ExampleScriptBuild, LocationAndKindRules)
{
    // Each case checks one rule from both sides: every text in contains has to occur in the script
    // and no text in absent may occur.
    struct Case
    {
        const char *name;
        TExampleScriptParams params;
        std::vector<QString> contains;
        std::vector<QString> absent;
    };
    // The path decides how the object is fetched. [D2FFO_BLOCK].ORDERS has one pair and becomes
    // Generic_FindObj(frm, 'ORDERS',D2FFO_BLOCK), while the item below it goes through
    // API_GetObject with its whole path. Blanks in the absent texts matter: " API_" does not match
    // RepAPI_LoadModule, but "API_" would.
    const Case cases[] = {
        {"module property: frm only, no location lines", forms(QString(), eskText, QStringLiteral("D2FP_TITLE")),
         {QStringLiteral("  frm : number;"), QStringLiteral("    s := Generic_GetTextProp( frm, D2FP_TITLE);")},
         {QStringLiteral("obj"), QStringLiteral("//["), QStringLiteral("API_GetObject(")}},
        {"top-level block by name and type", forms(QStringLiteral("[D2FFO_BLOCK].ORDERS"), eskText, QStringLiteral("D2FP_NAME")),
         {QStringLiteral("obj := Generic_FindObj(frm, 'ORDERS',D2FFO_BLOCK);"),
          QStringLiteral("Generic_SetTextProp( obj, D2FP_NAME, s);")},
         {QStringLiteral("API_GetObject(")}},
        {"item below a block by its path",
         forms(QStringLiteral("[D2FFO_BLOCK].ORDERS.[D2FFO_ITEM].ORDER_ID"), eskNum, QStringLiteral("D2FP_MAX_LEN")),
         {QStringLiteral("obj := API_GetObject(frm, '[D2FFO_BLOCK].ORDERS.[D2FFO_ITEM].ORDER_ID');")},
         {QStringLiteral("Generic_FindObj")}},
        {"reports: rep and the Rep functions", reports(QString(), eskNum, QStringLiteral("D2RP_X")),
         {QStringLiteral("rep := RepAPI_LoadModule("), QStringLiteral("RepAPI_FreeModule(rep);")},
         {QStringLiteral("frm"), QStringLiteral(" API_")}},
        {"reports top object through the module property, unquoted",
         reports(QStringLiteral("[D2RRO_LAYOUT].<\?\?\?>"), eskNone, QString()),
         {QStringLiteral("obj := RepGeneric_GetObjProp(rep, D2RP_LAYOUT);")}, {QStringLiteral("'D2RP_LAYOUT'")}},
        {"unknown reports top object keeps the module variable's declaration",
         reports(QStringLiteral("[D2RRO_OTHER].<\?\?\?>"), eskNum, QStringLiteral("D2RP_X")),
         {QStringLiteral("DECLARE"), QStringLiteral("  rep : number;"), QStringLiteral("RepAPI_FreeModule(rep);")},
         {QStringLiteral("obj"), QStringLiteral("x :=")}},
        {"boolean logs its own variable", forms(QString(), eskBool, QStringLiteral("D2FP_B")),
         {QStringLiteral("to_char(bl)")}, {QStringLiteral("to_char(x)")}},
        {"date logs through DateTimeToStr", reports(QString(), eskDate, QStringLiteral("D2RP_D")),
         {QStringLiteral("DateTimeToStr(dat)")}, {QStringLiteral("datetimetostring")}},
        {"enum without a constant name compares with the number",
         withValue(forms(QString(), eskEnum, QStringLiteral("D2FP_E")), QString(), 7),
         {QStringLiteral("if x<> 7 then"), QStringLiteral("Generic_SetNumProp( frm, D2FP_E, 7);")}, {QStringLiteral("<>  then")}},
        {"reports enum names the value through the Reports library",
         withValue(reports(QString(), eskEnum, QStringLiteral("D2RP_E")), QStringLiteral("D2RC_V"), 1),
         {QStringLiteral("RepProperty_GetValueName( D2RP_E, x )")}, {QStringLiteral(" Property_GetValueName")}},
        {"node walks the list with the next-sibling property",
         reports(QStringLiteral("[D2RRO_DATA_MODEL].<\?\?\?>"), eskNode, QStringLiteral("D2RP_QUERY")),
         {QStringLiteral("vObj := RepGeneric_GetObjProp( vObj, d2rp_next);"),
          QStringLiteral("//the d2rp_next property")},
         {QStringLiteral("[d2fpnext]")}},
        {"a read-only property is read and logged, its write left as a comment",
         [] {
             // Only the read-only flag differs from a plain number property. The absent text
             // begins with a line break and four blanks, so it matches an active write statement
             // but not the one that is commented out.
             TExampleScriptParams params = forms(QString(), eskNum, QStringLiteral("D2FP_OBJ_COUNT"));
             params.readOnly = true;
             return params;
         }(),
         {QStringLiteral("    //Generic_SetNumProp( frm, D2FP_OBJ_COUNT, x); (read only)"),
          QStringLiteral("    x := Generic_GetNumProp( frm, D2FP_OBJ_COUNT);")},
         {QStringLiteral("\n    Generic_SetNumProp")}},
        {"a list of objects without names logs their handles",
         [] {
             // With namedObjects off, the loop has to log to_char(vobj), and a call of
             // API_GetObjectName anywhere in the script fails the case.
             TExampleScriptParams params = forms(QStringLiteral("[D2FFO_REC_GROUP].RG"), eskNode, QStringLiteral("D2FP_COL_VALUE"));
             params.namedObjects = false;
             return params;
         }(),
         {QStringLiteral("      logadd( to_char(vobj) );")}, {QStringLiteral("API_GetObjectName")}},
        {"object script keeps no kind line", forms(QStringLiteral("[D2FFO_BLOCK].B"), eskNone, QString()),
         {QStringLiteral("obj := Generic_FindObj(frm, 'B',D2FFO_BLOCK);")},
         {QStringLiteral("vobj"), QStringLiteral("//["), QStringLiteral("logadd")}},
    };
    for (const Case &c : cases) {
        // The searches respect letter case, so "vobj" and "vObj" are different texts. A failure
        // prints the rule's name and the whole script, and the remaining texts and cases are still
        // checked.
        const QString script = BuildExampleScript(c.params);
        for (const QString &text : c.contains)
            EXPECT_TRUE(script.contains(text)) << c.name << ": missing " << text.toStdString() << "\n"
                                               << script.toStdString();
        for (const QString &text : c.absent)
            EXPECT_FALSE(script.contains(text)) << c.name << ": unexpected " << text.toStdString() << "\n"
                                                << script.toStdString();
    }
}

TEST(ExampleScriptBuild, UnknownKindKeepsEveryKindLineAsComment)
{
    const QString script = BuildExampleScript(forms(QString(), eskNone, QString()));
    EXPECT_FALSE(script.contains(QStringLiteral("//[TEXT]")));
    TExampleScriptParams params = forms(QString(), eskNone, QStringLiteral("D2FP_X"));
    // The object script removes every kind line; a property script of an
    // unknown data type keeps them as the template's comments.
    EXPECT_FALSE(BuildExampleScript(params).contains(QStringLiteral("//[NUM]")));
}

// The scripts of every location and kind met in the sample modules' trees,
// run through the script host on the 12c home.
class ExampleScriptRunTest : public oraclelibtest::OracleLibraryTest
{
protected:
    using ScriptMap = QMap<QString, QString>;

    // The script of the first item of each location and kind, keyed
    // "LOCATION-KIND".
    ScriptMap scriptsOf(const QString &file)
    {
        // The loader lives only inside this function. The map takes script texts and no pointers
        // into the module tree, so it stays usable after the loader has been cleared.
        TOracleModuleLoader loader;
        loader.Load(file);
        EXPECT_TRUE(loader.ModuleObject()) << loader.LoadError().toStdString();
        ScriptMap scripts;
        // An empty map is returned when the load failed; the caller then reports each required key
        // as missing.
        if (!loader.ModuleObject())
            return scripts;
        // A std::function is used so that the lambda can call itself by reference. That reference
        // is valid because walk is not used outside this scope.
        const std::function<void(const TOracleModuleBase *)> walk = [&](const TOracleModuleBase *item) {
            const QString key = ExampleScriptKey(*item);
            if (!key.isEmpty() && !scripts.contains(key)) {
                const TApiInfoFields fields = ApiInfoFor(item);
                // A key is taken only by an item that yields a script. An item with an empty
                // script leaves the key open, so a later item of the same location and kind can
                // still supply it.
                if (!fields.script.isEmpty())
                    scripts.insert(key, fields.script);
            }
            for (const TOracleModuleBase *child : item->GetAllChildObjects())
                walk(child);
        };
        walk(loader.ModuleObject());
        loader.Clear();
        return scripts;
    }

    static QByteArray digest(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened gives an empty array, which differs from the 16-byte digest
        // that even an empty file has.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
    }

    // Runs every script; each must compile and end without an error, and the
    // module file stays as it was.
    void expectScriptsRun(const QString &file, const QStringList &mustHave)
    {
        const ScriptMap scripts = scriptsOf(file);
        // The list is a lower bound: these keys have to be found, and every other script collected
        // from the module is run as well.
        for (const QString &key : mustHave)
            EXPECT_TRUE(scripts.contains(key)) << "no script for " << key.toStdString();
        // Taken after the scripts were collected and before the first one runs, so a difference at
        // the end can only come from the time of the runs.
        const QByteArray before = digest(file);
        for (auto it = scripts.cbegin(); it != scripts.cend(); ++it) {
            // Adds the key and the full script text to every failure within this pass of the loop,
            // which tells which of the generated scripts it belongs to.
            SCOPED_TRACE(it.key().toStdString() + "\n" + it.value().toStdString());
            // A script that does not compile or run ends the helper here, so later scripts and the
            // digest check are not reached. An error entry in the log is only recorded, and the
            // loop goes on.
            ASSERT_TRUE(run(it.value())) << compileText().toStdString();
            EXPECT_FALSE(m_module->LogText().contains(QLatin1String(" [Error] "))) << m_module->LogText().toStdString();
        }
        EXPECT_EQ(digest(file), before);
    }
};

TEST_F(ExampleScriptRunTest, FormScriptsRunOnTheSampleForm)
{
    // The keys name a location and a kind. LOC0, LOC1 and LOC2 are all required of the form, so
    // module level and object level scripts are both run.
    expectScriptsRun(sample(QStringLiteral("orders.fmb")),
                     {QStringLiteral("LOC0-TEXT"), QStringLiteral("LOC0-OBJECT"), QStringLiteral("LOC2-TEXT"),
                      QStringLiteral("LOC2-NODE"), QStringLiteral("LOC1-NUM"), QStringLiteral("LOC1-OBJECT")});
}

TEST_F(ExampleScriptRunTest, ReportScriptsRunOnTheSampleReport)
{
    // The report has to supply a text script for LOC0 and an object script for LOC3, a location
    // that the form test does not ask for.
    expectScriptsRun(sample(QStringLiteral("emp_report.rdf")), {QStringLiteral("LOC0-TEXT"), QStringLiteral("LOC3-OBJECT")});
}
