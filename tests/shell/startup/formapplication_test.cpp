// The application object: the command dispatch with stand-in modules, the
// answers given before an installation is chosen, titles and dropped files.
#include "../framework/framework_test_support.h"
#include "../shell_test_support.h"

#include "core/system/systemexception.h"
#include "model/compare/comparetypes.h"
#include "shell/framework/applicationframe.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/exitcode.h"
#include "shell/startup/formapplication.h"

#include <QDir>
#include <QList>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

using frameworktest::processUntil;

namespace {

// A command module whose run ends the way the test asks.
class StandInCommandModule : public TApplicationModule
{
public:
    // Each value is one way for RunFromCLI to end; the first test below pairs the first six with
    // exit codes. KeepsAPage is the one that leaves the program running.
    enum Behaviour { Succeeds, Raises, RaisesInvalidParameter, MissesRequiredParameter, SetsExitCode, HasFailedItems, KeepsAPage };

    // The count behind alive goes up here and down in the destructor, so a test can still read it
    // once the module is gone. The int has to outlive the module.
    StandInCommandModule(TApplicationManager *owner, Behaviour behaviour, int *alive)
        : TApplicationModule(owner), m_behaviour(behaviour), m_alive(alive)
    {
        ++*m_alive;
    }
    ~StandInCommandModule() override { --*m_alive; }

    // exitAfter keeps the value the caller gave it except for KeepsAPage, so the other endings
    // depend on that value and on what is thrown or marked.
    void RunFromCLI(const TCLIParser &parser, bool &exitAfter) override
    {
        switch (m_behaviour) {
        case Succeeds:
            break;
        case Raises:
            throw SystemException(QStringLiteral("the engine failed"));
        case RaisesInvalidParameter:
            throw InvalidParameterException::fromProblems({QStringLiteral("OLD is missing"), QStringLiteral("NEW is missing")});
        case MissesRequiredParameter:
            // The tests pass no OUT on the command line, so this call is expected to throw; the
            // row for it wants exit code 2, as for invalid parameters.
            parser.GetAndRemoveRequiredParameter(QStringLiteral("OUT"));
            break;
        case SetsExitCode:
            ::SetExitCode(9);
            // The code 9 is already set when this is thrown. An exception alone ends with 3, so
            // the expected 9 shows that a code set explicitly takes precedence.
            throw SystemException(QStringLiteral("failed after setting the code"));
        case HasFailedItems:
            // The run returns normally here; the mark alone has to turn the exit code from 0 into
            // 4.
            MarkItemsFailed();
            break;
        case KeepsAPage:
            // The frame gets this module as its owner and is not deleted here. Together with
            // exitAfter = false it keeps the run from finishing.
            new TApplicationFrame(this);
            exitAfter = false;
            break;
        }
    }

private:
    Behaviour m_behaviour;
    int *m_alive;
};

// One installation, active once chosen; or none.
TInstallationAccess machine(bool withInstallation, QString *active, QStringList *activations)
{
    // The lambdas copy the two pointers, not what they point to, so active and activations must
    // live as long as the access object. The fixture passes its own members for that reason.
    TInstallationAccess access;
    // Version 8 is the one version known, so API=11g on the command line finds nothing here and
    // its row expects exit code 2.
    access.contains = [=](int version) { return withInstallation && version == 8; };
    access.validLocation = [=](const QString &home) { return withInstallation && home == QLatin1String("/h12"); };
    access.enabledCount = [=] { return withInstallation ? 1 : 0; };
    // The answer is /h12 even without an installation; enabledCount is what tells the two machines
    // apart.
    access.firstEnabledHome = [] { return QStringLiteral("/h12"); };
    // Both ways of activating add to the same list, so a test can ask whether an installation was
    // chosen without caring how.
    access.activateByVersion = [=](int) { activations->append(QStringLiteral("/h12")); *active = QStringLiteral("Forms12c"); };
    access.activateByHome = [=](const QString &home) { activations->append(home); *active = QStringLiteral("Forms12c"); };
    access.currentShortName = [=] { return *active; };
    access.describeInstallations = [=] { return withInstallation ? QStringList{QStringLiteral("Forms12c")} : QStringList(); };
    return access;
}

} // namespace

class Dispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetExitCodes();
        // The registry member is constructed before SetUp runs, so the settings belong to the
        // temporary store. They have to exist before run() builds the application.
        CreateQvarSettings();
    }
    void TearDown() override
    {
        // The application goes first because freeing it frees its modules, which may still hold a
        // pointer to the journal. The settings are destroyed after it.
        m_application.reset();
        m_journal.clear();
        DestroyQvarSettings();
        ResetExitCodes();
    }

    // Starts from the standard table and replaces one factory. The factory keeps this and hands
    // out the address of m_alive, so the table must not outlive the fixture.
    TCommandTable tableWith(StandInCommandModule::Behaviour behaviour)
    {
        TCommandTable table = TCommandTable::standard();
        table.setFactory(cmdPowerSearch, [this, behaviour](TApplicationManager *manager) {
            return TApplicationModule::create<StandInCommandModule>(manager, behaviour, &m_alive);
        });
        return table;
    }

    // Runs the application's first start for the command line; returns the
    // exit code, or -1 when the run did not end.
    int run(const QStringList &arguments, TCommandTable table, bool withInstallation = true,
            TRunMode mode = TRunMode{false, true})
    {
        // The parser is process-wide and is emptied when this object goes, so it has to stay until
        // the event loop below has dispatched the command.
        const shelltest::CommandLine commandLine(arguments);
        // emplace destroys an application left by an earlier call before building the new one, so
        // a test may call run() in a loop.
        m_application.emplace(std::move(table), TApplicationVersionInfo{QStringLiteral("Quelvar"), QStringLiteral("4.1.0.1234")},
                              mode, machine(withInstallation, &m_active, &m_activations));
        processUntil([this] { return m_application->finished(); });
        return m_application->finished() ? m_application->exitCode() : -1;
    }

    // Declared first, so it is destroyed last: the environment keeps pointing at the temporary
    // folders until the other members are gone.
    shelltest::TemporaryRegistry m_registry;
    std::optional<TFormApplication> m_application;
    QString m_active;
    QStringList m_activations;
    int m_alive = 0;
    QStringList m_journal; // outlives the modules that the application frees at tear-down
};

TEST_F(Dispatch, CommandRunsEndWithTheirExitCodeAndFreeTheModule)
{
    using B = StandInCommandModule;
    // The rows run the same SEARCH line, so a difference in the exit code comes from the module's
    // behaviour alone.
    const struct
    {
        const char *name;
        B::Behaviour behaviour;
        int exitCode;
    } cases[] = {
        {"success", B::Succeeds, 0},
        {"exception", B::Raises, 3},
        {"invalid parameters", B::RaisesInvalidParameter, 2},
        {"missing required parameter", B::MissesRequiredParameter, 2},
        {"SetExitCode wins", B::SetsExitCode, 9},
        {"failed items", B::HasFailedItems, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp clears the codes once per test, but the rows share them. Without this, the 9 set
        // by one row could still win in the next, which expects 4.
        ResetExitCodes();
        EXPECT_EQ(run({QStringLiteral("SEARCH")}, tableWith(c.behaviour)), c.exitCode);
        // The application still exists at this point, so a count of 0 means that the end of the
        // run freed the module, not the application's destructor.
        EXPECT_EQ(m_alive, 0);
        EXPECT_TRUE(m_application->ApplicationManager()->Modules().isEmpty());
        // The version 4.1.0.1234 shows as V4.1(1234, and the short name of the active installation
        // is put inside the same parentheses.
        EXPECT_EQ(m_application->ApplicationTitle(), QStringLiteral("Quelvar V4.1(1234 using Forms12c)"));
    }
}

TEST_F(Dispatch, AModuleThatKeepsPagesKeepsTheProgramOpen)
{
    // The -1 comes from run() when finished() is still false. The module is then alive, and
    // resetting the application has to free it together with its page.
    EXPECT_EQ(run({QStringLiteral("SEARCH")}, tableWith(StandInCommandModule::KeepsAPage)), -1);
    EXPECT_EQ(m_alive, 1);
    m_application.reset();
    EXPECT_EQ(m_alive, 0);
}

TEST_F(Dispatch, AnswersWithoutAnInstallation)
{
    // Pairs the exit code with whether an installation was activated. HELP and an unknown word end
    // before the choice, while BATCH is refused with 3 after it. An empty command line succeeds
    // with an installation and gives 3 without one.
    const struct
    {
        QStringList arguments;
        bool withInstallation;
        int exitCode;
        bool chosen;
    } cases[] = {
        {{QStringLiteral("HELP")}, true, 0, false},
        {{QStringLiteral("?")}, false, 0, false},
        {{QStringLiteral("REPORT")}, true, 0, false},
        {{QStringLiteral("NOSUCHWORD")}, true, 2, false},
        {{QStringLiteral("SEARCH")}, false, 3, false},
        {{}, false, 3, false},
        {{QStringLiteral("BATCH")}, true, 3, true},
        {{}, true, 0, true},
        {{QStringLiteral("SEARCH"), QStringLiteral("API=11g")}, true, 2, false},
        {{QStringLiteral("SEARCH"), QStringLiteral("APILOCATION=/nowhere")}, true, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // The fixture's machine state carries over between rows, so an activation by one row would
        // otherwise count for the next.
        m_active.clear();
        m_activations.clear();
        EXPECT_EQ(run(c.arguments, tableWith(StandInCommandModule::Succeeds), c.withInstallation), c.exitCode);
        EXPECT_EQ(!m_activations.isEmpty(), c.chosen);
        EXPECT_EQ(m_alive, 0);
    }
}

// HELP with a display opens the command-line help page through the program's one
// opener of addresses (the desktop's, started without a fork of this process).
TEST_F(Dispatch, HelpWithADisplayOpensTheCommandLinePageThroughTheFramesOpener)
{
    // The opener holds a reference to this local list, so it has to be taken out again before the
    // test returns.
    QList<QUrl> opened;
    SetFrameUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // The first flag of the run mode is true here and false in run()'s default; that is what makes
    // HELP open the page.
    EXPECT_EQ(run({QStringLiteral("HELP")}, tableWith(StandInCommandModule::Succeeds), true, TRunMode{true, true}), 0);
    // Done before the ASSERT below, which returns at once when it fails and would leave the opener
    // pointing at a dead list.
    SetFrameUrlOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().isLocalFile());
    EXPECT_TRUE(opened.first().toLocalFile().endsWith(QStringLiteral("/Help/commandline.htm")));
}

TEST_F(Dispatch, DroppedFilesGoToTheirModulesWithTheSettingsInMemory)
{
    // Each opener writes command:files:page, with 1 when a page was passed and 0 when not, so the
    // checks see the command, the file names and the use of the page in one string.
    QStringList opened;
    TCommandTable table = TCommandTable::standard();
    for (TCLICommand command : {cmdScriptRun, cmdModExplorer, cmdDevCompare}) {
        table.find(command)->openDropped = [&opened, command](TApplicationManager *, const QStringList &files,
                                                              TApplicationFrame *frame) {
            opened.append(QStringLiteral("%1:%2:%3").arg(int(command)).arg(files.join(QLatin1Char(','))).arg(frame != nullptr));
        };
    }
    // The run without arguments ends, but the application object stays, and drops can be sent to
    // it directly.
    run({}, std::move(table));
    TApplicationManager *manager = m_application->ApplicationManager();
    frameworktest::JournalModule *owner = TApplicationModule::create<frameworktest::JournalModule>(manager, &m_journal);
    TApplicationFrame *page = new TApplicationFrame(owner);
    // This is the process-wide settings object, through which a drop passes its file names to the
    // module it opens.
    TQvarSettings &settings = QvarSettings();
    testsupport::TempDir dir;
    const QString folder = dir.path();

    // Two scripts give two separate openings: the first takes the page it was dropped on, the
    // second gets none. The extension matches in either case.
    m_application->HandleFileDrop({QStringLiteral("a.p2s"), QStringLiteral("b.P2S")}, page, nullptr);
    EXPECT_EQ(opened, QStringList({QStringLiteral("%1:a.p2s:1").arg(int(cmdScriptRun)),
                                   QStringLiteral("%1:b.P2S:0").arg(int(cmdScriptRun))}));
    opened.clear();
    m_application->HandleFileDrop({QStringLiteral("a.fmb")}, page, nullptr);
    EXPECT_EQ(settings.PropExplorerFilename(), QStringLiteral("a.fmb"));
    // The file list is empty here, because the name travels through the settings checked above.
    EXPECT_EQ(opened, QStringList{QStringLiteral("%1::1").arg(int(cmdModExplorer))});

    // Two names starting with an existing folder select a directory comparison, with the first as
    // old and the second as new.
    m_application->HandleFileDrop({folder, QStringLiteral("/other")}, page, nullptr);
    EXPECT_EQ(settings.DevCompareDirectoryOld(), folder);
    EXPECT_EQ(settings.DevCompareDirectoryNew(), QStringLiteral("/other"));
    EXPECT_EQ(settings.DevCompareLastCompareMode(), int(mcmDirectory2Way));
    // With three files the last one becomes the base and the mode changes to three-way; no page is
    // needed for that.
    m_application->HandleFileDrop({QStringLiteral("1.fmb"), QStringLiteral("2.fmb"), QStringLiteral("b.fmb")}, nullptr, nullptr);
    EXPECT_EQ(settings.DevCompareFilenameBase(), QStringLiteral("b.fmb"));
    EXPECT_EQ(settings.DevCompareLastCompareMode(), int(mcmFiles3Way));
    opened.clear();
    // Four names fit no comparison and an empty drop has nothing to open, so neither may reach an
    // opener.
    m_application->HandleFileDrop({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, page, nullptr);
    m_application->HandleFileDrop({}, page, nullptr);
    EXPECT_TRUE(opened.isEmpty());
    // None of it was saved.
    EXPECT_EQ(TQvarSettings().PropExplorerFilename(), QString());
}

TEST(ApplicationTexts, VersionTitleAndUpdateCheck)
{
    // The first two parts and the last one are shown and the third is left out: 4.1.0.1234 gives
    // V4.1(1234).
    EXPECT_EQ(ApplicationVersionText(QStringLiteral("4.1.0.1234")), QStringLiteral("V4.1(1234)"));
    EXPECT_EQ(ApplicationBuildNumber(QStringLiteral("4.1.0.1234")), 1234);
    EXPECT_EQ(ApplicationTitleText(QStringLiteral("Quelvar"), QStringLiteral("V4.1(1234)"), QString()),
              QStringLiteral("Quelvar V4.1(1234)"));
    EXPECT_EQ(ApplicationTitleText(QStringLiteral("Quelvar"), QStringLiteral("V4.1(1234))"), QStringLiteral("Forms11g")),
              QStringLiteral("Quelvar V4.1(1234 using Forms11g)"));

    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
    // The limit lies between 23 and 25 hours and counts in both directions, so a last check dated
    // 25 hours ahead, as after a clock change, is due as well.
    EXPECT_FALSE(IsUpdateCheckDue(now, now.addSecs(-23 * 3600)));
    EXPECT_FALSE(IsUpdateCheckDue(now, now.addSecs(23 * 3600)));
    EXPECT_TRUE(IsUpdateCheckDue(now, now.addSecs(-25 * 3600)));
    EXPECT_TRUE(IsUpdateCheckDue(now, now.addSecs(25 * 3600)));
    // A stored value of 0.0 lies far more than a day from now, so it makes the check due.
    EXPECT_TRUE(IsUpdateCheckDue(now, TDateTimeToQDateTime(0.0)));
    EXPECT_EQ(TDateTimeToQDateTime(QDateTimeToTDateTime(now)), now);
}
