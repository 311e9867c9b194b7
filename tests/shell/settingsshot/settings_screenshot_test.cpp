// The settings, API selector, update and about pages shown by the test front end
// and written below "screenshots/" of the build folder.
#include "localhttpserver.h"

#include "core/system/registry.h"
#include "core/tasks/tasklist.h"
#include "oracleapi/install/formsapidetecter.h"
#include "shell/apiselector/apiselector.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"
#include "shell/settingspages/settingsmodule.h"
#include "shell/settingspages/settingspages.h"
#include "shell/update/updatemodules.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace settingsshot {

// Shows the page in its own front end window and saves the window's picture.
void shoot(TApplicationManager &manager, TPageTestFrontEnd &window, TApplicationFrame *page, const QString &name)
{
    // Every caller passes the manager, but the picture needs only the window and the page.
    Q_UNUSED(manager);
    // The page must be shown and be the current tab before the window is grabbed, or the picture
    // would show another tab. A failed ASSERT leaves only this function; the test then goes on
    // with the next page.
    page->Show();
    window.tabs()->setCurrentWidget(page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Handles the events still waiting, such as layout and painting, before the picture is taken.
    QTest::qWait(0);
    const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QLatin1Char('/') + name;
    ASSERT_TRUE(window.grab().save(file)) << file.toStdString();
    std::printf("%s\n", qPrintable(file));
}

} // namespace settingsshot

TEST(SettingsScreenshot, SettingsSelectorUpdateAndAbout)
{
    QTemporaryDir registry;
    // Must be set before the settings are created, so that they use the temporary folder and not
    // the user's own values.
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toLocal8Bit());
    qputenv("PATH", "/nonexistent");
    CreateQvarSettings();
    LocalHttpServer server;
    // The build is high enough to count as newer, and several entries in two builds give the
    // update page a log worth picturing.
    server.queue(200, "<?xml version=\"1.0\"?>\n<Quelvar build=\"99999\" downloadlink=\"/download/quelvar.zip\" "
                      "version=\"4.2\">\n <ChangeLog>\n"
                      "  <Build version=\"4.2\" date=\"3/11/2026\" build=\"99999\" downloadlink=\"/download/quelvar.zip\">\n"
                      "   <Entry change=\"Compare, faster for big folder trees\"/>\n"
                      "   <Entry change=\"Search, regular expressions over PL/SQL libraries\"/>\n"
                      "   <Entry change=\"Fixed the tab order of the settings pages\"/>\n"
                      "  </Build>\n"
                      "  <Build version=\"4.1\" date=\"20/1/2026\" build=\"1234\" downloadlink=\"/download/q41.zip\">\n"
                      "   <Entry change=\"Batch, compile reports with their libraries\"/>\n"
                      "  </Build>\n </ChangeLog>\n</Quelvar>\n");
    RegWriteString(QvarSettings().RegistryKey() + QStringLiteral("OnlineCheckURL"), server.base());
    ResetFormsAPIDetecter();
    FormsAPIDetecter().Count();
    // Two usable installations and one for the wrong platform, so the selector's picture shows
    // both kinds.
    FormsAPIDetecter().AddAPI(7, QStringLiteral("/opt/oracle/forms11/bin"), QStringLiteral("11.1.2"));
    FormsAPIDetecter().AddAPI(8, QStringLiteral("/opt/oracle/forms12/bin"), QStringLiteral("12.2.1"));
    FormsAPIDetecter().AddWrongPlatformAPI(6, QStringLiteral("/opt/oracle/forms10/bin"), QStringLiteral("10.1.2"));
    {
        // The block ends the window and then the manager before the detecter and the settings are
        // torn down below.
        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(1000, 700);
        window.show();

        auto *settings = TApplicationModule::create<TSettingsApplicationModule>(&manager);
        settingsshot::shoot(manager, window, settings->Start(), QStringLiteral("settings.png"));
        // Finds the editor page in the running settings module or creates it, so both settings
        // pictures come from one module.
        auto *editor = settings->CreateFindFrameClass<TFrameSettingsEditor>();
        settingsshot::shoot(manager, window, editor, QStringLiteral("settings-editor.png"));

        auto *selector = TApplicationModule::create<TAPISelectorApplicationModule>(&manager);
        settingsshot::shoot(manager, window, selector->Start(), QStringLiteral("api-selector.png"));

        auto *update = TApplicationModule::create<TUpdateApplicationModule>(&manager);
        auto *updatePage = dynamic_cast<TFrameUpdate *>(update->Start());
        // Without this wait the picture could show the page before its answer has arrived.
        ASSERT_TRUE(QTest::qWaitFor([updatePage] { return updatePage->tasks()->Finished(); }, 60000));
        settingsshot::shoot(manager, window, updatePage, QStringLiteral("update.png"));

        auto *about = TApplicationModule::create<TAboutApplicationModule>(&manager);
        settingsshot::shoot(manager, window, about->Start(), QStringLiteral("about.png"));
        // Takes the first module anew each time, because dispose() takes it out of the list. The
        // pages are thus gone before the window and the manager are.
        while (!manager.Modules().isEmpty())
            manager.Modules().first()->dispose();
    }
    ResetFormsAPIDetecter();
    DestroyQvarSettings();
}
