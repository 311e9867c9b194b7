// The first main window of an interactive start as its user sees it: the start
// page with its tiles and the update banner, a second tab beside it.
#include "core/cli/cliparser.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/mainwindow/formmain.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startpage/newapplicationmodule.h"
#include "shell/startup/formapplication.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

// Overrides nothing; it only gives the plain frame in the second tab a module to belong to.
class ShotModule : public TApplicationModule
{
    Q_OBJECT
public:
    explicit ShotModule(TApplicationManager *owner) : TApplicationModule(owner) {}
};

// The queries answer with fixed values and the activate calls do nothing, so the picture does not
// depend on the installations of the machine that runs the test.
TInstallationAccess oneInstallation()
{
    TInstallationAccess access;
    access.contains = [](int version) { return version == 8; };
    access.validLocation = [](const QString &) { return false; };
    access.enabledCount = [] { return 1; };
    access.firstEnabledHome = [] { return QStringLiteral("/h12"); };
    access.activateByVersion = [](int) {};
    access.activateByHome = [](const QString &) {};
    access.currentShortName = [] { return QStringLiteral("Forms12c"); };
    access.describeInstallations = [] { return QStringList{QStringLiteral("Forms12c")}; };
    return access;
}

} // namespace

TEST(StartPageScreenshot, FirstWindow)
{
    // The variable is set before the settings are created and unset only after they are destroyed,
    // so it covers their whole life.
    QTemporaryDir registry;
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toLocal8Bit());
    CreateCLIParser(QStringList());
    CreateQvarSettings();
    // 1300 is above 1234, the build in the version given to the application below; with an equal
    // build the banner would stay hidden.
    QvarSettings().setOnlineCheckLatestBuild(1300);
    {
        // The inner block destroys the application before DestroyQvarSettings() runs.
        TFormApplication application(TCommandTable::standard(), {QStringLiteral("Quelvar"), QStringLiteral("1.0.0.1234")},
                                     TRunMode{true, false}, oneInstallation());
        // The window appears while events are processed. The limit of 1000 rounds turns a start
        // that never opens one into a failed assertion instead of a hang.
        for (int round = 0; round < 1000 && application.MainFrameCount() == 0; ++round)
            QCoreApplication::processEvents();
        ASSERT_EQ(application.MainFrameCount(), 1);
        TFormMain *window = application.MainForms().first();
        auto *start = qobject_cast<TFrameNew *>(window->GetCurrentFrame());
        ASSERT_NE(start, nullptr);

        auto *module = TApplicationModule::create<ShotModule>(application.ApplicationManager());
        auto *other = TApplicationFrame::create<TApplicationFrame>(module);
        other->setTitle(QStringLiteral("Compare orders.fmb"));
        window->AddTab(other->TabTitle(), other);
        // Whichever tab AddTab() left current, the picture needs the start page in front.
        window->ActivateTab(0);
        start->ShowNewVersionAvailable();

        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // At this width three tile columns fit, since 1062 div 340 is 3.
        window->resize(1062, 707);
        // Lets the resize, the new tile layout and the banner settle before the window is grabbed.
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        // mkpath() also succeeds when the folder is already there, so repeated runs work.
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/start-page.png");
        ASSERT_TRUE(window->grab().save(file));
        std::printf("start page: %s\n", qPrintable(file));
    }
    DestroyQvarSettings();
    qunsetenv("QUELVAR_REGISTRY_DIR");
}

#include "startpage_screenshot_test.moc"
