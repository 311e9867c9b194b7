// The search report: its data, its text exports and the checks of a command-line
// run, on a small search over module trees built in the test and real text files.

#include "powersearch_module_test_support.h"

#include "../../model/search/powersearch_test_support.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "model/search/powersearchmodule.h"
#include "reporting/reportingerrors.h"
#include "reporting/templates/templatemanager.h"
#include "shell/startup/exitcode.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace searchmoduletest {

using searchtest::addObject;
using searchtest::addProperty;
using searchtest::FakeModuleHost;
using searchtest::TreeLoader;
using testsupport::expectRaises;

// A module (named as a SQL file, so that no installation is needed) with the block DEPTS (its where clause and a trigger of three lines) and
// an unnamed block whose query source names the table.
void reportForm(FakeModuleHost &host, TOracleModuleFile &root)
{
    TOracleModuleNode *blocks = root.AddNode(ootD2FFO_BLOCK, D2FP_BLOCK);
    TOracleModuleObject *emps = addObject(host, blocks, 10, QStringLiteral("DEPTS"));
    // The clause holds one hit, inside the longer word emp_no, and the characters < and &, which
    // HTML has to escape and plain text has to keep.
    addProperty(host, emps, D2FP_WHERE_CLAUSE, QStringLiteral("emp_no <= 0 & 1"), opctChanged);
    TOracleModuleObject *trigger =
        addObject(host, emps->AddNode(ootD2FFO_TRIGGER, D2FP_TRIGGER), 30, QStringLiteral("WHEN-NEW-RECORD-INSTANCE"));
    // Only the middle line holds the search term. Lines are counted from 0 in the report, so this
    // hit appears as "Trigger Text 1".
    addProperty(host, trigger, D2FP_TRG_TXT, QStringLiteral("begin\n  select 1 into x from emp;\nend;"), opctChanged);
    // Added directly instead of through addObject, which takes a name; the object type is
    // therefore set by hand. Its query source is the third hit of the form, after the where clause
    // and the trigger line.
    TOracleModuleObject *unnamed = blocks->AddObject(12);
    unnamed->SetObjectType(ootD2FFO_BLOCK);
    addProperty(host, unnamed, D2FP_QRY_DAT_SRC_NAM, QStringLiteral("emp"), opctInherited);
    // Names stay when the search prunes the name properties, as a module loader's do.
    emps->DisplayName();
    trigger->DisplayName();
}

// A module whose block and trigger have names that JSON escapes or writes in
// several bytes each.
void escapedNamesForm(FakeModuleHost &host, TOracleModuleFile &root)
{
    TOracleModuleNode *blocks = root.AddNode(ootD2FFO_BLOCK, D2FP_BLOCK);
    // The name mixes a quote, a backslash and a tab, which JSON escapes, with UTF-8 characters of
    // three and four bytes, which the report writes unescaped.
    TOracleModuleObject *block = addObject(host, blocks, 10, QString::fromUtf8("D\"E\\P\tT \xE2\x82\xAC\xF0\x9F\x98\x80"));
    addProperty(host, block, D2FP_WHERE_CLAUSE, QStringLiteral("emp_no > 0"), opctChanged);
    // The name ends in a backslash, so its escaped form stands right before the closing quote of
    // the JSON string.
    TOracleModuleObject *trigger = addObject(host, block->AddNode(ootD2FFO_TRIGGER, D2FP_TRIGGER), 30,
                                             QString::fromUtf8("\xC3\x84-\"x\"\\"));
    addProperty(host, trigger, D2FP_TRG_TXT, QStringLiteral("select 1 from emp;"), opctChanged);
    block->DisplayName();
    trigger->DisplayName();
}

// The expected text of a golden file beside this test, with line breaks as written.
void expectGolden(const QString &name, const QString &actual)
{
    const QString path = QStringLiteral(QUELVAR_SOURCE_DIR "/tests/modules/search/golden/") + name;
    // With this variable set, even to an empty value, the golden file is overwritten and nothing
    // is compared. Such a run passes whatever the output is, so the changed file has to be read
    // before it is kept.
    if (qEnvironmentVariableIsSet("QUELVAR_WRITE_GOLDEN")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(actual.toUtf8());
        return;
    }
    EXPECT_EQ(actual.toStdString(), testsupport::readAll(path).toStdString()) << name.toStdString();
}

// Three files cover the three outcomes: a form with hits, a text without any and a file that fails
// to load. What the search finds in the form comes from the tree built by the loader, not from the
// text on disk.
class SearchReportTest : public SearchModuleTest
{
protected:
    // The constructor already uses dir and module, so the base class must have both ready when its
    // own constructor ends.
    SearchReportTest()
    {
        form = dir.write(QStringLiteral("a_form.sql"), "emp");
        skipped = dir.write(QStringLiteral("b_skipped.txt"), "nothing to find\n");
        broken = dir.write(QStringLiteral("c_broken.sql"), "emp");
        // The factory compares the file name with the member form at each call. Only that file
        // gets a tree; any other one gets an empty builder and a failed load.
        module->Search()->SetLoaderFactory([this](const QString &fn, TFormsAPI *) {
            const bool ok = fn == form;
            return std::make_unique<TreeLoader>(ok ? TreeLoader::Builder(reportForm) : TreeLoader::Builder(),
                                                ok ? searchtest::LoadStatus::Success : searchtest::LoadStatus::Failed,
                                                searchtest::VersionCompatibility::Same);
        });
    }

    // Runs the search over the three files as a command line would, with these options added.
    void search(const QStringList &options = {})
    {
        // ReadCommandLine needs this output argument, but its value is not looked at here.
        QString out;
        module->ReadCommandLine(TCLIParser(QStringList{QStringLiteral("SEARCH"),
                                                       QStringLiteral("FILES=") + form + QLatin1Char(',') + skipped
                                                           + QLatin1Char(',') + broken,
                                                       QStringLiteral("SEARCHTERM=emp")}
                                           + options),
                                out);
        module->Search()->Run();
    }

    // A text export through a template that writes every parameter.
    QString exportWith(bool html)
    {
        // The order of the columns is relied on elsewhere: the tests pick header columns by number
        // (7 to 9, counted from 0, are MODE, MODECONST and OPTIONS), and the token list of the row
        // test repeats the order of the content row. A new column in the middle shifts them all.
        const QString templ = dir.write(QStringLiteral("all.txt"),
                                        "===#HEADER#===\n"
                                        "{#TITLE}|{#FILTERMODE}|{#MODULECOUNT}|{#FINDHITS}|{#DBCONNECTION}|{#SEARCHTEXT}|"
                                        "{#REPLACEWITH}|{#MODE}|{#MODECONST}|{#OPTIONS}|{#OPTIONSHTML}\n"
                                        "===#HEADER#===\n"
                                        "===#CONTENTROW#===\n"
                                        "{#ROWCLASS}|{#ROWLEVELCLASS}|{#OBJECTNAME}|{#OBJECTNAMEGRAY}|{#OBJECTNAMEALL}|"
                                        "{#PROPVAL}|{#PROPVALGRAY}|{#PROPVALALL}|{#PROPVALHTML}|{#PROPINHIMAGE}|"
                                        "{#PROPINHURL}|{#PROPINH}|{#OBJECTIMAGE}|{#OBJECTIMAGEURL}\n"
                                        "===#CONTENTROW#===\n"
                                        "===#FOOTER#===\n"
                                        "end\n"
                                        "===#FOOTER#===\n");
        // The template stays set on the module after the export, so a test that wants another one
        // must set it after calling this method.
        module->SetTemplateFilename(templ);
        const QString out = dir.file(html ? QStringLiteral("r.htm") : QStringLiteral("r.txt"));
        if (html)
            module->ExportToHTML(out);
        else
            module->ExportToTEXT(out);
        // The temporary directory has another path in each run. Writing it as "D" lets the result
        // be compared with a fixed golden file.
        return StringCollection->LoadStr(out).replace(dir.path(), QStringLiteral("D"));
    }

    QString form;
    QString skipped;
    QString broken;
};

TEST_F(SearchReportTest, ReportDataOfASmallSearch)
{
    search();
    // A copy that can be changed, as the system data are taken out of it below.
    TJson data = module->GetReportData();
    ASSERT_TRUE(data.contains("SystemInfo"));
    EXPECT_TRUE(data["SystemInfo"].contains("ApplicationName"));
    // The system data are only checked for being there; they describe the running program and do
    // not belong in a fixed golden file.
    data.erase("SystemInfo");
    expectGolden(QStringLiteral("report.json"), QString::fromStdString(data.dump(1)).replace(dir.path(), QStringLiteral("D")));
}

TEST_F(SearchReportTest, TextExportsOfASmallSearch)
{
    // The option and the connection fill header columns that a plain search would leave without
    // these values. The connection is set after the run, since only the exports show it here.
    search({QStringLiteral("CASESENSITIVE")});
    module->SetDBConnection(QStringLiteral("scott/tiger"));
    expectGolden(QStringLiteral("export.txt"), exportWith(false));
    expectGolden(QStringLiteral("export.htm"), exportWith(true));
}

// The JSON report written as the files come holds the report data's tree byte
// for byte, from the search term on (the head's date and time may differ).
void expectJsonReportIsTheTree(TPowerSearchApplicationModule &module, const QString &file)
{
    module.ExportToJSON(file);
    const QByteArray written = testsupport::readAll(file);
    const QByteArray tree = TTemplateManager::JSONToString(module.GetReportData()).toUtf8();
    const QByteArray from = "\"SearchTerm\"";
    // The key must be found before the cut, as a position of -1 would make mid return the whole
    // text, head included.
    ASSERT_GE(written.indexOf(from), 0) << written.toStdString();
    EXPECT_EQ(written.mid(written.indexOf(from)).toStdString(), tree.mid(tree.indexOf(from)).toStdString());
}

TEST_F(SearchReportTest, TheJsonReportHoldsTheReportData)
{
    search();
    expectJsonReportIsTheTree(*module, dir.file(QStringLiteral("all.json")));
    // The filter works on the finished results, so the second report needs no new search.
    module->SetFilterMode(psfNotFound);
    expectJsonReportIsTheTree(*module, dir.file(QStringLiteral("none.json")));
}

TEST_F(SearchReportTest, NamesThatJsonEscapesAreIndentedInTheJsonReportAsInTheTree)
{
    // Replaces the factory set by the fixture's constructor, and must do so before the search
    // loads the form.
    module->Search()->SetLoaderFactory([this](const QString &fn, TFormsAPI *) {
        const bool ok = fn == form;
        return std::make_unique<TreeLoader>(ok ? TreeLoader::Builder(escapedNamesForm) : TreeLoader::Builder(),
                                            ok ? searchtest::LoadStatus::Success : searchtest::LoadStatus::Failed,
                                            searchtest::VersionCompatibility::Same);
    });
    search();
    const QString file = dir.file(QStringLiteral("names.json"));
    expectJsonReportIsTheTree(*module, file);
    const QByteArray written = testsupport::readAll(file);
    // The indentation is part of the value, inside the quotes: four spaces before the block's name
    // and eight before the trigger's. The name D"E\P becomes D\"E\\P, the tab becomes \t, and the
    // longer UTF-8 characters keep their bytes.
    EXPECT_TRUE(written.contains("\"    D\\\"E\\\\P\\tT \xE2\x82\xAC\xF0\x9F\x98\x80\"")) << written.toStdString();
    EXPECT_TRUE(written.contains("\"        \xC3\x84-\\\"x\\\"\\\\\"")) << written.toStdString();
}

TEST_F(SearchReportTest, ARowShowsTheSameValuesWhateverElseItsTemplateShows)
{
    search();
    // The same order as the content row in exportWith, because a token's index here is the number
    // of its column there.
    const QStringList tokens = {"ROWCLASS", "ROWLEVELCLASS", "OBJECTNAME", "OBJECTNAMEGRAY", "OBJECTNAMEALL",
                                "PROPVAL", "PROPVALGRAY", "PROPVALALL", "PROPVALHTML", "PROPINHIMAGE",
                                "PROPINHURL", "PROPINH", "OBJECTIMAGE", "OBJECTIMAGEURL"};
    // The tokens are chosen out of their usual order, so a value that depends on its neighbours
    // would show. The first set, for example, takes columns 4, 11 and 7 of the full row.
    const QList<QStringList> shown = {
        {"OBJECTNAMEALL", "PROPINH", "PROPVALALL"},
        {"PROPVALHTML", "OBJECTIMAGEURL"},
        {"ROWLEVELCLASS", "PROPVAL", "OBJECTNAME"},
        {"OBJECTNAMEGRAY", "PROPINHIMAGE", "ROWCLASS"},
    };
    for (const bool html : {false, true}) {
        // The rows of the template that shows every token, between the head's line and the foot
        // (the template's lines end in CR LF).
        const QStringList all = exportWith(html).remove(QLatin1Char('\r')).split(QLatin1Char('\n')).mid(1);
        for (const QStringList &some : shown) {
            QString row;
            // Joins the tokens with bars; the second set gives "{#PROPVALHTML}|{#OBJECTIMAGEURL}".
            for (const QString &token : some)
                row += (row.isEmpty() ? QString() : QStringLiteral("|")) + QStringLiteral("{#") + token + QLatin1Char('}');
            // This must follow exportWith, which sets its own template. The head is one line in
            // both templates, so dropping the first line leaves the rows of both exports at the
            // same index.
            module->SetTemplateFilename(dir.write(QStringLiteral("some.txt"),
                                                  ("===#HEADER#===\nhead\n===#HEADER#===\n===#CONTENTROW#===\n" + row
                                                   + "\n===#CONTENTROW#===\n===#FOOTER#===\nend\n===#FOOTER#===\n")
                                                      .toUtf8()));
            // The text export cannot be called some.txt, as that is the template it is made from.
            const QString out = dir.file(html ? QStringLiteral("some.htm") : QStringLiteral("some.txt.out"));
            if (html)
                module->ExportToHTML(out);
            else
                module->ExportToTEXT(out);
            const QStringList rows =
                StringCollection->LoadStr(out).replace(dir.path(), QStringLiteral("D")).remove(QLatin1Char('\r'))
                    .split(QLatin1Char('\n'))
                    .mid(1);
            // The loop below reads all[r] for indexes of rows, so the test ends here if the sizes
            // differ.
            ASSERT_EQ(rows.size(), all.size()) << some.join(QLatin1Char(' ')).toStdString();
            // Stops at the foot's line "end", and in any case before the last element, which is
            // the empty text after the final line break.
            for (qsizetype r = 0; r + 1 < rows.size() && all[r] != QLatin1String("end"); ++r) {
                // Cutting at the bars works only while no value of the test form holds a bar
                // itself.
                const QStringList values = all[r].split(QLatin1Char('|'));
                QStringList expected;
                for (const QString &token : some)
                    expected << values.value(tokens.indexOf(token));
                EXPECT_EQ(rows[r], expected.join(QLatin1Char('|')))
                    << (html ? "HTML " : "text ") << some.join(QLatin1Char(' ')).toStdString();
            }
        }
    }
}

TEST_F(SearchReportTest, ATemplateWithoutRowsIsRefusedAtTheFirstRow)
{
    search();
    module->SetTemplateFilename(
        dir.write(QStringLiteral("norows.txt"), "===#HEADER#===\nhead\n===#HEADER#===\n===#FOOTER#===\nend\n===#FOOTER#===\n"));
    const QString out = dir.file(QStringLiteral("norows.out"));
    // The template is accepted when it is set; the missing part is noticed only while exporting,
    // when the first row needs it.
    expectRaises<EExportBuilderError>([&] { module->ExportToTEXT(out); },
                                      QStringLiteral("Textpart of the name <\"CONTENTROW\"> not found."));
    // Although the head comes before the rows, the failed export leaves no file behind.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(SearchReportTest, TheShippedReportTemplatesRenderTheWholeTree)
{
    search();
    // No template is set here, so the exports use the ones that come with the application. The
    // Excel file is only checked for being there, the other two also for their contents.
    for (const auto &[name, format] : {std::pair{"m.htm", tofHTML}, std::pair{"m.txt", tofTXT}, std::pair{"m.xlsx", tofExcel}}) {
        const QString file = dir.file(QLatin1String(name));
        module->RunExportToFile(file, format);
        ASSERT_TRUE(QFile::exists(file)) << name;
    }
    const QString html = StringCollection->LoadStr(dir.file(QStringLiteral("m.htm")));
    // Only the found part of the word is marked, so the tag closes in the middle of emp_no.
    EXPECT_TRUE(html.contains(QStringLiteral("<em class=\"hl\">emp</em>_no"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("WHEN-NEW-RECORD-INSTANCE")));
    EXPECT_TRUE(html.contains(QStringLiteral("c_broken.sql")));
    const QString text = StringCollection->LoadStr(dir.file(QStringLiteral("m.txt")));
    // The text export marks a hit with <<* and *>> and leaves < and & as they are. The [+] stands
    // for the property's changed state.
    EXPECT_TRUE(text.contains(QStringLiteral("      Where Clause [+]: <<*emp*>>_no <= 0 & 1"))) << text.toStdString();
    // One space follows the colon; the other two are the indentation of the trigger's own line.
    EXPECT_TRUE(text.contains(QStringLiteral("Trigger Text 1:   select 1 into x from <<*emp*>>;")));
}

TEST_F(SearchReportTest, TheFilterChoosesTheFilesWhileTheCountsCoverAll)
{
    search();
    module->SetFilterMode(psfFound);
    const TJson data = module->GetReportData();
    // The counts still cover the three files of the search, although the filter leaves one entry
    // in the list.
    EXPECT_EQ(data["SearchModuleCount"], 3);
    EXPECT_EQ(data["SearchModuleHits"], 1);
    ASSERT_EQ(data["Modules"].size(), 1u);
    // The three hits are the where clause, the trigger's middle line and the query source of the
    // unnamed block.
    EXPECT_EQ(data["Modules"][0]["ModuleObject"]["NameGray"], "(3 hits)");
    const QString text = exportWith(false);
    // The two equal numbers are different counts: three files searched, then three hits found.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Search|Files with search hits only|3|3|"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("b_skipped")));

    // Under "Warnings only" the files pass with their whole trees; here none has a warning.
    module->SetFilterMode(psfError);
    const TJson errors = module->GetReportData();
    ASSERT_EQ(errors["Modules"].size(), 1u);
    // The one entry is the file whose loader fails.
    EXPECT_EQ(errors["Modules"][0]["ModuleValue"], "Error");
}

TEST_F(SearchReportTest, ModeTextsAndTheActiveOptions)
{
    const struct
    {
        QStringList options;
        // The report data and the templates word some modes differently, as with "Search &
        // Replace" here and "Search and Replace" in the header, so each case gives both texts.
        const char *reportMode;
        bool hasReplace;
        const char *header; // MODE|MODECONST|OPTIONS
    } cases[] = {
        {{}, "Simple Search", false, "Simple Search|SIMPLESEARCH|SmartWhitespace"},
        {{"MODE=MULTI", "ALLOWSEPWILDCARD", "WHOLEWORDS", "IGNORESTRINGS"}, "Multi Search", false,
         "Multi Search|MULTISEARCH|SmartWhitespace, SmartWildcard, WholeWords, IgnoreStrings"},
        {{"MODE=REGEXPRESSION", "CASESENSITIVE", "IGNORECOMMENTS", "IGNOREINHERITEDPROPS"},
         "Advanced Search (Regular Expression Search)", false,
         "Advanced Regular Expression Search|ADVANCEDSEARCH|CaseSensitive, IgnoreComments, IgnoreSubclassed"},
        {{"MODE=REPLACE", "REPLACEWITH=dept", "TARGETDIR=/never/used"}, "Search & Replace", true,
         "Search and Replace|SEARCHREPLACE|"},
    };
    // One module reads all the command lines in turn, so the cases also show that options do not
    // carry over: WholeWords of the second is gone in the third. Nothing is run, so the target
    // directory is never touched.
    for (const auto &c : cases) {
        const std::string trace = c.options.join(QLatin1Char(' ')).toStdString();
        QString out;
        module->ReadCommandLine(TCLIParser(QStringList{QStringLiteral("SEARCH"), QStringLiteral("FILES=") + skipped,
                                                       QStringLiteral("SEARCHTERM=emp")}
                                           + c.options),
                                out);
        const TJson data = module->GetReportData();
        EXPECT_EQ(data["SearchMode"], c.reportMode) << trace;
        EXPECT_EQ(data.contains("SearchReplace"), c.hasReplace) << trace;
        if (c.hasReplace) {
            EXPECT_EQ(data["SearchReplace"], "dept");
        }
        const QStringList header = exportWith(false).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('|'));
        // Columns 7, 8 and 9, counted from 0, hold the mode, its constant and the options.
        EXPECT_EQ(QStringList(header.mid(7, 3)).join(QLatin1Char('|')).trimmed(), QLatin1String(c.header)) << trace;
    }
    // A property search never names whole words.
    module->SetSearchMode(psPropertySearch);
    // Whole words are switched on and still must not be named, while the case option next to it
    // must be.
    module->SetWholeWordsOnly(true);
    module->SetIgnoreCase(false);
    const QString options = exportWith(false).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('|'), 9, 9);
    EXPECT_TRUE(options.contains(QStringLiteral("CaseSensitive"))) << options.toStdString();
    EXPECT_FALSE(options.contains(QStringLiteral("WholeWords"))) << options.toStdString();
    // The last command line set the term to emp, but in this mode the report shows asterisks
    // instead.
    EXPECT_EQ(module->GetReportData()["SearchTerm"], "***");
}

TEST_F(SearchReportTest, AFailureMessageIsEscapedInEveryHtmlValue)
{
    // The exception leaves the tree builder while a file is being loaded. The search takes it as
    // that file's failure and goes on, so the report can still be made.
    module->Search()->SetLoaderFactory([](const QString &, TFormsAPI *) {
        return std::make_unique<TreeLoader>([](FakeModuleHost &, TOracleModuleFile &) {
            throw PowerSearchException(QStringLiteral("<b>bad</b> & \"worse\""));
        }, searchtest::LoadStatus::Success, searchtest::VersionCompatibility::Same);
    });
    search();
    const TJson data = module->GetReportData();
    // The message is the gray text of the file's row.
    const TJson &row = data["Modules"][0];
    EXPECT_EQ(row["ModuleValue"], "Error");
    // The plain value keeps the message as thrown; only the HTML value below escapes it, inside
    // the report's own span.
    EXPECT_EQ(row["ModuleObject"]["Value"], "Error (<b>bad</b> & \"worse\")");
    EXPECT_EQ(row["ModuleObject"]["ValueHTML"],
              "Error <span class=\"graytext\">(&lt;b&gt;bad&lt;/b&gt; &amp; &quot;worse&quot;)</span>");
    expectJsonReportIsTheTree(*module, dir.file(QStringLiteral("failed.json")));
    const QString html = exportWith(true);
    EXPECT_TRUE(html.contains(QStringLiteral("(&lt;b&gt;bad&lt;/b&gt; &amp; &quot;worse&quot;)"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
}

TEST_F(SearchReportTest, UnknownModesAndFiltersAreRefused)
{
    search();
    // A number outside the handled modes, set after a normal search so that only the report meets
    // it.
    module->SetSearchMode(TPowerSearchMode(8));
    expectRaises<PowerSearchException>([&] { module->GetReportData(); }, QStringLiteral("unhandled Search type"));
    expectRaises<PowerSearchException>([&] { exportWith(false); }, QStringLiteral("unhandled Search type"));
    // This is the file exportWith(false) writes to; the refusal comes before it exists.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("r.txt"))));
}

// Runs "SEARCH" over the three files with these options, as the dispatch does.
class SearchRunTest : public SearchReportTest
{
protected:
    // Unlike search(), this adds no search term, so each caller passes its own. When the run
    // throws, the check of exitAfter is not reached.
    void runCommand(const QStringList &options)
    {
        bool exitAfter = true;
        module->RunFromCLI(TCLIParser(QStringList{QStringLiteral("SEARCH"),
                                                  QStringLiteral("FILES=") + form + QLatin1Char(',') + skipped
                                                      + QLatin1Char(',') + broken}
                                      + options),
                           exitAfter);
        EXPECT_TRUE(exitAfter);
    }
    // Also true for an empty list, so it holds as well when a run is refused before its files are
    // listed.
    bool nothingSearched() const
    {
        for (const TOraclePowerSearchModule *item : module->Search()->Modules())
            if (item->ItemState() != pisNone)
                return false;
        return true;
    }
};

TEST_F(SearchRunTest, BadRunsAreRefusedBeforeAnyFileIsSearchedOrWritten)
{
    const QString report = QStringLiteral("OUT=") + dir.file(QStringLiteral("r.htm"));
    const struct
    {
        QStringList options;
        // Only the start of the message is compared, so a case can leave out an ending such as the
        // reason why a template cannot be read.
        QString message;
    } cases[] = {
        {{"SEARCHTERM=emp", "OUT=" + dir.file("r.csv")}, "Export failed, unhandled file extension <\".CSV\">"},
        {{"SEARCHTERM=emp", "OUT=" + skipped}, "The report file \"" + skipped + "\" is one of the files to process"},
        {{"SEARCHTERM=emp", report, "TEMPLATE=" + dir.file("none.htm")},
         "The template \"" + dir.file("none.htm") + "\" cannot be read: "},
        {{"SEARCHTERM=(emp", "MODE=REGEXPRESSION", report}, "missing closing parenthesis at offset 4"},
        {{"SEARCHTERM=emp", "MODE=REPLACE", "REPLACEWITH=dept", "TARGETDIR=" + dir.path(), report},
         "The target directory " + dir.path() + " holds searched files: choose another one"},
    };
    for (const auto &c : cases) {
        const std::string trace = c.options.join(QLatin1Char(' ')).toStdString();
        // Each case gets a new module, so nothing read by the case before remains. The new module
        // lacks the fixture's loader factory, which does no harm as long as no file is loaded.
        module->dispose();
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        try {
            runCommand(c.options);
            ADD_FAILURE() << trace << ": not refused";
        } catch (const InvalidParameterException &e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << trace << ": " << e.message().toStdString();
        }
        EXPECT_TRUE(nothingSearched()) << trace;
        // The three files are those the constructor wrote; a report written in spite of the
        // refusal would be a fourth.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << trace;
    }
}

TEST_F(SearchRunTest, ARunWritesItsReportAndMarksTheFailedFile)
{
    runCommand({QStringLiteral("SEARCHTERM=emp"), QStringLiteral("OUT=") + dir.file(QStringLiteral("r.json"))});
    const TJson report = TJson::parse(testsupport::readAll(dir.file(QStringLiteral("r.json"))).toStdString());
    // The failed file does not stop the run: the report holds all hits and all three files, and
    // the failure is told apart afterwards by ItemsFailed().
    EXPECT_EQ(report["SearchTotalHits"], 3);
    EXPECT_EQ(report["Modules"].size(), 3u);
    EXPECT_TRUE(ItemsFailed());
}

} // namespace searchmoduletest
