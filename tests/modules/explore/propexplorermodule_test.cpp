/*
 * Drives the explorer module through its command line entry and checks the resulting state, error
 * messages and files. The fixture gives every test its own module, and run() turns a list of
 * options into a parsed command line for it. Tests then read the module's getters and list the
 * output folder. Refused input and failed loads are told apart by exception type, and both must
 * leave that folder empty. Validation and the workbook export are also called directly, without a
 * command line.
 */
#include "explore_test_support.h"

#include "modules/explore/propexplorermodule.h"

#include "core/cli/cliparser.h"
#include "core/system/systemexception.h"
#include "model/loader/moduleloader.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using exploretest::ExploreTest;
using testsupport::expectRaises;

class ExploreModuleTest : public ExploreTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the module exists only while the
        // base's folders and samples are ready.
        ExploreTest::SetUp();
        module = TApplicationModule::create<TPropExplorerApplicationModule>(nullptr);
    }
    void TearDown() override
    {
        module->dispose();
        ExploreTest::TearDown();
    }

    // Runs "EXPLORE" with the arguments; answers exitAfter.
    bool run(const QStringList &arguments)
    {
        // Starts as true, so a false answer can only come from RunFromCLI writing it. When
        // RunFromCLI throws, the value is lost with this frame, and a test that needs it then has
        // to make the call itself.
        bool exitAfter = true;
        module->RunFromCLI(TCLIParser(QStringList{QStringLiteral("EXPLORE")} + arguments), exitAfter);
        return exitAfter;
    }

    // Bare names, not paths. Folders are listed too, so a stray subfolder also counts as output;
    // without NoDotAndDotDot the list would hold "." and ".." and never compare equal to an empty
    // one.
    QStringList outFiles() const { return QDir(m_out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    TPropExplorerApplicationModule *module = nullptr;
};

TEST_F(ExploreModuleTest, InitSetsTheTitleSideBarAndDefaults)
{
    EXPECT_EQ(module->Title(), QStringLiteral("Property Explorer"));
    // Fatal on purpose: the lines below index items 0 and 1 and would read past the end of a
    // shorter list.
    ASSERT_EQ(module->SidebarMenuItems().size(), 2u);
    EXPECT_EQ(module->SidebarMenuItems()[0]->Caption, QStringLiteral("Recent files"));
    EXPECT_EQ(module->SidebarMenuItems()[0]->ImageIndex, 25);
    EXPECT_EQ(module->SidebarMenuItems()[1]->Caption, QStringLiteral("Recent directories"));
    EXPECT_EQ(module->SidebarMenuItems()[1]->ImageIndex, 26);
    EXPECT_EQ(module->FilterMode(), efmAll);
    EXPECT_EQ(module->Filename(), QString());
    EXPECT_EQ(module->GetTemplateType(), ttExplorer);
    EXPECT_EQ(module->ReportTemplate(), QStringLiteral("Default"));
}

TEST_F(ExploreModuleTest, OptionsAreReadIntoTheModule)
{
    const QString orders = sample(QStringLiteral("orders.fmb"));
    const struct
    {
        // The row with "/filter=Changed" must give efmChangedPropsOnly just as an upper-case name
        // would, so the leading slash is optional and letter case does not matter.
        QStringList arguments;
        TOraclePropertyFilterMode mode;
        QString connection;
        bool showProgInfo;
    } cases[] = {
        {{}, efmAll, QString(), false},
        {{QStringLiteral("FILTER=objects")}, efmObjectsOnly, QString(), false},
        {{QStringLiteral("/filter=Changed"), QStringLiteral("SHOWPROGINFO"), QStringLiteral("NOSTAT")},
         efmChangedPropsOnly, QString(), true},
        {{QStringLiteral("FILTER=ALL"), QStringLiteral("USERID=scott/tiger@orcl")}, efmAll,
         QStringLiteral("scott/tiger@orcl"), false},
    };
    // One module serves all rows, so an option left out must fall back to its default.
    // SHOWPROGINFO turns the flag on in the third row, and the fourth, which omits it, expects
    // false again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const QString report = out(QStringLiteral("r.json"));
        EXPECT_TRUE(run(QStringList{QStringLiteral("MODULE=") + orders, QStringLiteral("OUT=") + report} + c.arguments));
        EXPECT_EQ(module->FilterMode(), c.mode);
        EXPECT_EQ(module->DBConnection(), c.connection);
        EXPECT_EQ(module->ShowProgrammerInfo(), c.showProgInfo);
        EXPECT_EQ(module->Filename(), orders);
        EXPECT_TRUE(module->RunningFromCLI());
        EXPECT_TRUE(QFileInfo::exists(report));
    }
}

// Every refusal comes before the module is loaded or anything is written.
TEST_F(ExploreModuleTest, BadInputIsRefusedBeforeTheLoad)
{
    const QString orders = QStringLiteral("MODULE=") + sample(QStringLiteral("orders.fmb"));
    const QString notes = m_work.write(QStringLiteral("notes.txt"), "text\n");
    // A template whose only part is HEADER, holding the line "h", so the check for parts has to
    // stop at CONTENTROW.
    const QString noParts = m_work.write(QStringLiteral("parts.htm"), "===#HEADER#===\nh\n===#HEADER#===\n");
    const QString json = QStringLiteral("OUT=") + out(QStringLiteral("r.json"));
    const struct
    {
        QStringList arguments;
        // Compared in full. Problems found together are listed in one message, each on its own
        // line: an empty MODULE= with USERID=scott reports both the filename and the password. A
        // rejected filter or extension is quoted in upper case, so "FILTER=none" comes back as
        // "/FILTER=NONE".
        QString message;
    } cases[] = {
        {{json}, QStringLiteral("Command line parameter MODULE= is required but was not found")},
        {{orders, json, QStringLiteral("FILTER=none")},
         QStringLiteral("Property Explorer Invalid Parameter value <\"/FILTER=NONE\">")},
        {{QStringLiteral("MODULE=") + m_work.file(QStringLiteral("missing.fmb")), json},
         QStringLiteral("Invalid parameter: \n\u25B8 File \"%1\" does not exist").arg(m_work.file(QStringLiteral("missing.fmb")))},
        {{QStringLiteral("MODULE=") + m_work.path(), json},
         QStringLiteral("Invalid parameter: \n\u25B8 \"%1\" is a folder, not a module file").arg(m_work.path())},
        {{QStringLiteral("MODULE="), json, QStringLiteral("USERID=scott")},
         QStringLiteral("Invalid parameter: \n\u25B8 Filename is required\n\u25B8 No database password specified!")},
        {{orders, QStringLiteral("OUT=") + out(QStringLiteral("r.xls"))},
         QStringLiteral("Export failed, unhandled file extension <\".XLS\">")},
        {{orders, QStringLiteral("OUT=") + out(QStringLiteral("r.htm")), QStringLiteral("TEMPLATE=") + noParts},
         QStringLiteral("The template \"%1\" has no part \"CONTENTROW\"").arg(noParts)},
        {{QStringLiteral("MODULE=") + notes, QStringLiteral("OUT=") + notes},
         QStringLiteral("The report file \"%1\" is one of the files to process").arg(notes)},
    };
    for (const auto &c : cases) {
        const std::string trace = c.arguments.join(QLatin1Char(' ')).toStdString();
        expectRaises<InvalidParameterException>([&] { run(c.arguments); }, c.message, trace);
        EXPECT_EQ(module->ModuleLoader()->ModuleObject(), nullptr) << trace;
        EXPECT_EQ(outFiles(), QStringList()) << trace;
    }
    // The last row names this file as both module and report, so unchanged content shows that the
    // refusal came before the report was opened for writing.
    EXPECT_EQ(testsupport::readAll(notes), QByteArray("text\n"));
}

TEST_F(ExploreModuleTest, ValidateWithoutAPageRaisesEveryProblem)
{
    const struct
    {
        QString file;
        QString connection;
        // Empty means Validate must return true. Otherwise the order counts, because the texts are
        // joined into one expected message: a folder with "scott@orcl" gives the folder problem
        // first, then the missing password. An empty connection passes, and so does "scott/tiger"
        // without a database.
        QStringList problems;
    } cases[] = {
        {sample(QStringLiteral("orders.fmb")), QString(), {}},
        {sample(QStringLiteral("orders.fmb")), QStringLiteral("scott/tiger"), {}},
        {QString(), QString(), {QStringLiteral("Filename is required")}},
        {m_work.path(), QStringLiteral("scott@orcl"),
         {QStringLiteral("\"%1\" is a folder, not a module file").arg(m_work.path()),
          QStringLiteral("No database password specified!")}},
        {m_work.file(QStringLiteral("nofile.fmb")), QString(),
         {QStringLiteral("File \"%1\" does not exist").arg(m_work.file(QStringLiteral("nofile.fmb")))}},
    };
    for (const auto &c : cases) {
        module->setFilename(c.file);
        module->setDBConnection(c.connection);
        if (c.problems.isEmpty())
            EXPECT_TRUE(module->Validate(nullptr)) << c.file.toStdString();
        else
            expectRaises<InvalidParameterException>([&] { module->Validate(nullptr); },
                                                    InvalidParameterException::fromProblems(c.problems).message(),
                                                    c.file.toStdString());
    }
}

// Runs that fail after the checks raise the run-failure kind and write nothing.
TEST_F(ExploreModuleTest, FailedLoadsAndTheInteractiveRoadFailTheRun)
{
    // Both files exist, so they pass the filename checks and fail only later: one holds damaged
    // bytes, the other is a library sample.
    const QString broken = m_work.write(QStringLiteral("broken.fmb"), "damaged");
    for (const QString &file : {broken, sample(QStringLiteral("db_lib.pll"))}) {
        // Handlers are tried in order, so the refusal type stands first and is reported as a
        // failure; other QuelvarException kinds are the expected outcome.
        try {
            run({QStringLiteral("MODULE=") + file, QStringLiteral("OUT=") + out(QStringLiteral("r.json"))});
            ADD_FAILURE() << "no failure for " << file.toStdString();
        } catch (const InvalidParameterException &e) {
            ADD_FAILURE() << e.what();
        } catch (const QuelvarException &) {
        }
        EXPECT_EQ(outFiles(), QStringList()) << file.toStdString();
    }
    // Without OUT= the call must throw, yet still clear exitAfter before it does. The variable
    // lives here so that it can be read after the throw.
    bool exitAfter = true;
    EXPECT_THROW(module->RunFromCLI(TCLIParser({QStringLiteral("EXPLORE"),
                                                QStringLiteral("MODULE=") + sample(QStringLiteral("orders.fmb"))}),
                                    exitAfter),
                 SystemException);
    EXPECT_FALSE(exitAfter);
}

// The single exports set the option the report data reads: an XML export first
// lists the canvases as a JSON one does, a workbook none.
TEST_F(ExploreModuleTest, ExportsSetTheCanvasOptionOfTheReportData)
{
    const QString report = out(QStringLiteral("r.xml"));
    ASSERT_TRUE(run({QStringLiteral("MODULE=") + sample(QStringLiteral("orders.fmb")), QStringLiteral("OUT=") + report}));
    EXPECT_TRUE(module->GetExportOptions(QStringLiteral("WithCanvases"))->Value.toBool());
    EXPECT_EQ(module->GetReportData()["Canvases"].size(), 3u);
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("r_MAIN_CANVAS.png"))));
    // The image name is the report path without its extension, an underscore and the canvas name:
    // r.xml gives r_DETAIL_TABS_PAGE_LINES.png in the same folder.
    EXPECT_EQ(module->GetCanvasFilename(report, module->ModuleLoader()->Canvases()[1].get()),
              out(QStringLiteral("r_DETAIL_TABS_PAGE_LINES.png")));

    // Reuses the module loaded by the XML run, whose option is still true, so the export itself
    // has to switch it off. The key must then be absent from the data, not just an empty list.
    module->ExportToEXCEL(out(QStringLiteral("r.xlsx")));
    EXPECT_FALSE(module->GetExportOptions(QStringLiteral("WithCanvases"))->Value.toBool());
    EXPECT_FALSE(module->GetReportData().contains("Canvases"));
}

} // namespace
