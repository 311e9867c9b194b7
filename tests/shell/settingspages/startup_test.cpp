// The start-up's installation selector and its daily update check.
#include "settingspages_test_support.h"

#include "localhttpserver.h"

#include "core/system/registry.h"
#include "oracleapi/install/formsapidetecter.h"
#include "shell/apiselector/apiselector.h"
#include "shell/controls/vistabutton.h"
#include "shell/mainwindow/formmain.h"
#include "shell/startup/commandtable.h"
#include "shell/startup/exitcode.h"
#include "shell/startup/formapplication.h"
#include "shell/update/startupcheck.h"
#include "shell/update/versionchecker.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace startuptest {

using settingspagestest::processUntil;
using settingspagestest::ScopedEnvironmentVariable;

// No installation until one is activated.
TInstallationAccess machine(QString *active, QStringList *activations)
{
    TInstallationAccess access;
    access.contains = [](int) { return false; };
    access.validLocation = [](const QString &) { return false; };
    access.enabledCount = [] { return 2; };
    access.firstEnabledHome = [] { return QString(); };
    access.activateByVersion = [](int) {};
    // Records the chosen home, then names an installation. The name is the same for any home, so a
    // test must look at activations to learn which one was picked.
    access.activateByHome = [=](const QString &home) {
        activations->append(home);
        *active = QStringLiteral("Forms12c");
    };
    // Reads through the pointer on each call: empty until activateByHome has run, "Forms12c"
    // afterwards.
    access.currentShortName = [=] { return *active; };
    access.describeInstallations = [] { return QStringList(); };
    return access;
}

// Runs the real start-up with two known installations and none active, so that the selector has to
// ask. What the user chose arrives in active and activations through machine().
class StartupSelector : public ::testing::Test
{
protected:
    StartupSelector()
    {
        // The members already exist here, so the settings are created against the temporary
        // registry. The detecter is reset before its two entries are added; their order fixes the
        // selector's order, with /oracle/fr12/bin at index 1.
        ResetExitCodes();
        CreateQvarSettings();
        ResetFormsAPIDetecter();
        FormsAPIDetecter().Count();
        FormsAPIDetecter().AddAPI(7, QStringLiteral("/oracle/fr11/bin"), QStringLiteral("11.1.2"));
        FormsAPIDetecter().AddAPI(8, QStringLiteral("/oracle/fr12/bin"), QStringLiteral("12.2.1"));
        // Keeps the daily update check out of these runs, which have no server to answer it.
        QvarSettings().setOnlineVersionCheckEnabled(false);
    }
    ~StartupSelector() override
    {
        // The application goes first, while the settings and the two strings its installation
        // access points to still exist.
        application.reset();
        testsupport::clearApplicationExit();
        // The access is static and outlives the fixture. One from machine() left here would point
        // to the destroyed active and activations.
        TAPISelectorApplicationModule::Installations() = TInstallationAccess::process();
        ResetFormsAPIDetecter();
        DestroyQvarSettings();
        ResetExitCodes();
    }

    // Starts the program for the arguments with a display; whenever the
    // selector shows, act runs on its page. Once the program has gone on to
    // its first window, the window is closed, which ends the run.
    int run(const QStringList &arguments, const std::function<void(TFrameAPISelector *)> &act)
    {
        const shelltest::CommandLine commandLine(arguments);
        // A second run() in one test replaces the former application here. The members active,
        // activations and selectorShown are not reset and carry on from the run before.
        application.emplace(TCommandTable::standard(),
                            TApplicationVersionInfo{QStringLiteral("Quelvar"), QStringLiteral("4.1.0.1234")},
                            TRunMode{true, false}, machine(&active, &activations));
        // Plays the user: every 10 ms, from the event loop that the wait below keeps turning, it
        // looks at the application and takes at most one step. As a local it stops with run().
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (application->finished())
                return;
            // A window alone is not enough, since the selector has one too. Only after an
            // activation does a window count as the program's own and get closed.
            if (!active.isEmpty() && application->MainFrameCount() > 0) {
                for (TFormMain *window : application->MainForms())
                    window->close();
                return;
            }
            for (TApplicationModule *module : application->ApplicationManager()->Modules()) {
                // A page that is already closing is skipped. Otherwise later ticks would act on it
                // again and selectorShown would count ticks, not selectors.
                if (auto *page = module->ContainsFrameClass<TFrameAPISelector>(); page && !page->Closing()) {
                    ++selectorShown;
                    act(page);
                    // Leave at once: act may have closed the page and changed the module list this
                    // loop walks through.
                    return;
                }
            }
        });
        watch.start(10);
        // After 60 seconds without an end, -1 is returned in place of an exit code, so a hanging
        // start shows up as a wrong code.
        if (!QTest::qWaitFor([this] { return application->finished(); }, 60000))
            return -1;
        return application->exitCode();
    }

    // Declared first, so it is destroyed last, after the application and the changed PATH.
    shelltest::TemporaryRegistry registry;
    ScopedEnvironmentVariable path{"PATH", QStringLiteral("/nonexistent")};
    std::optional<TFormApplication> application;
    QString active;
    QStringList activations;
    int selectorShown = 0;
};

class StartupUpdateCheck : public settingspagestest::ShellPageFixture
{
protected:
    StartupUpdateCheck()
    {
        RegWriteString(QvarSettings().RegistryKey() + QStringLiteral("OnlineCheckURL"), server.base());
        // The banner hook is static and captures this fixture, so the destructor has to empty it
        // again.
        TStartupUpdateCheck::NewVersionBanner() = [this] { ++banners; };
    }
    ~StartupUpdateCheck() override { TStartupUpdateCheck::NewVersionBanner() = {}; }

    static void lastCheck(const QDateTime &when, int build)
    {
        // Sets up the settings as if the last check had been at the given time and had found the
        // given build; 0 stands for no build known. Nothing is saved here, so a test that reads
        // stored values must call SaveSettings() itself.
        QvarSettings().setOnlineVersionCheckEnabled(true);
        QvarSettings().setOnlineLastCheckDate(QDateTimeToTDateTime(when));
        QvarSettings().setOnlineCheckLatestBuild(build);
    }

    LocalHttpServer server;
    int banners = 0;
};

} // namespace startuptest

using namespace startuptest;

TEST_F(StartupSelector, TheChoiceInTheSelectorIsUsed)
{
    // The selector's window is the only one: no empty window opens beside it,
    // which would stay behind with the program's title and keep it running.
    QList<int> windowsShown;
    // The values are appended, so a second call of act would leave four numbers and fail the
    // comparison with {1, 1} as well.
    const int code = run({}, [&](TFrameAPISelector *page) {
        int shown = 0;
        for (TFormMain *window : application->MainForms())
            shown += window->isVisible() ? 1 : 0;
        windowsShown << application->MainFrameCount() << shown;
        page->entries.at(1)->Click();
    });
    EXPECT_EQ(windowsShown, (QList<int>{1, 1}));
    EXPECT_EQ(code, ExitSuccess);
    EXPECT_EQ(selectorShown, 1);
    EXPECT_EQ(activations, QStringList{QStringLiteral("/oracle/fr12/bin")});
    EXPECT_EQ(application->ApplicationAPIName(), QStringLiteral("Forms12c"));
}

TEST_F(StartupSelector, ClosingTheSelectorWithoutAChoiceEndsTheProgram)
{
    const auto close = [](TFrameAPISelector *page) { page->CloseForced(); };
    EXPECT_EQ(run({}, close), ExitSuccess);
    EXPECT_TRUE(activations.isEmpty());
    // Checked between the two runs because the counter goes on counting in the next one.
    EXPECT_EQ(selectorShown, 1);
    // with a command given the run fails, and the command does not run
    EXPECT_EQ(run({QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=x")}, close), ExitRunFailed);
    EXPECT_TRUE(activations.isEmpty());
}

TEST_F(StartupUpdateCheck, TheCheckRunsOnceADayAndFeedsTheBanner)
{
    // One queued answer serves both cases that fetch.
    server.queue(200, "<?xml version=\"1.0\"?><Q build=\"4321\" downloadlink=\"/d.zip\" version=\"5.0\"/>");
    const QDateTime now = QDateTime::currentDateTime();
    // A check is due when the last one is a day or more away from now in either direction. One
    // hour ago and 23 hours ahead are not due; two days ago is, and so is two days ahead, so a
    // date left by a wrong clock cannot block the check.
    const struct
    {
        QDateTime last;
        bool fetch;
    } cases[] = {
        {now.addSecs(-3600), false},
        {now.addDays(-2), true},
        {now.addDays(2), true},
        {now.addSecs(23 * 3600), false},
    };
    for (const auto &c : cases) {
        lastCheck(c.last, 7);
        banners = 0;
        TStartupUpdateCheck check;
        EXPECT_EQ(check.Run(now), c.fetch) << c.last.toString().toStdString();
        if (c.fetch) {
            // Had the known build 7 been shown before the fetch, this wait would end at once and
            // the build below would not yet be 4321.
            ASSERT_TRUE(QTest::qWaitFor([&] { return banners == 1; }, 60000));
            // A newly made settings object is asked, not the one in use, to show that the result
            // was really stored.
            EXPECT_EQ(TQvarSettings().OnlineCheckLatestBuild(), 4321);
            EXPECT_EQ(TQvarSettings().OnlineCheckLatestVersion(), QStringLiteral("5.0"));
        } else {
            EXPECT_EQ(banners, 1) << "a known build goes to the banner at once";
        }
    }

    // switched off, or nothing known yet and not due: no banner
    lastCheck(now, 0);
    TStartupUpdateCheck quiet;
    banners = 0;
    EXPECT_FALSE(quiet.Run(now));
    EXPECT_EQ(banners, 0);
    QvarSettings().setOnlineVersionCheckEnabled(false);
    // The date 0 is far more than a day away, so the check would be due; only the switch explains
    // the refusal.
    QvarSettings().setOnlineLastCheckDate(0);
    EXPECT_FALSE(quiet.Run(now));
}

TEST_F(StartupUpdateCheck, WithoutAnAddressNoCheckIsMade)
{
    RegWriteString(QvarSettings().RegistryKey() + QStringLiteral("OnlineCheckURL"), QString());
    // Three days make the check due, so the refusal comes from the empty address alone.
    lastCheck(QDateTime::currentDateTime().addDays(-3), 0);
    TStartupUpdateCheck check;
    EXPECT_FALSE(check.Run());
    EXPECT_EQ(check.Checker(), nullptr);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(StartupUpdateCheck, AFailedCheckKeepsTheSettings)
{
    server.queue(200, "<html>busy</html>");
    lastCheck(QDateTime::currentDateTime().addDays(-3), 99);
    // Stores build 99 first, because the last line reads the settings anew and would not see a
    // value held only in memory.
    QvarSettings().SaveSettings();
    TStartupUpdateCheck check;
    // True means that a check was started, not that it succeeded; the failure arrives later in the
    // checker's ErrorMessage.
    ASSERT_TRUE(check.Run());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !check.Checker()->Running() && !check.Checker()->ErrorMessage.isEmpty(); }, 60000));
    EXPECT_EQ(banners, 0);
    EXPECT_EQ(TQvarSettings().OnlineCheckLatestBuild(), 99);
}
