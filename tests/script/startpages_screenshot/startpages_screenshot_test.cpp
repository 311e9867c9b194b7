// The tutorial scripts page as its user reaches it: a script module started in
// the first main window, its side bar's "Tutorial Scripts" entry clicked; then
// the list filtered through the find bar; then the other start pages.
#include "core/cli/cliparser.h"
#include "script/page/scriptpageregistration.h"
#include "script/runtime/scriptmodule.h"
#include "script/startpages/frmscripttutorials.h"
#include "script/startpages/scriptstartpages.h"
#include "script/workbench/synhighlighterp2s.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationmanager.h"
#include "shell/mainwindow/formmain.h"
#include "shell/pages/framebars.h"
#include "shell/recentfiles/rcufilelist.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/formapplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Answers the installation questions from fixed lambdas, so the application starts the same way on
// a machine without any Oracle home: one enabled home, version 8 as the one version contained, and
// activation calls that do nothing.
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

// Handling one event can post others, such as a layout followed by a repaint, so a single pass may
// leave the window half drawn. The twenty passes wait on no condition.
void settle()
{
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
}

// Returns void because the ASSERT macros need it. They leave this helper alone, so after a failed
// save the calling test is marked as failed but still goes on to its next picture.
void shoot(QWidget *window, const char *name)
{
    const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QLatin1Char('/') + QLatin1String(name);
    ASSERT_TRUE(window->grab().save(file));
    std::printf("tutorial scripts: %s\n", qPrintable(file));
}

} // namespace

TEST(ScriptStartPagesScreenshot, TutorialScripts)
{
    QTemporaryDir registry;
    // Set before CreateQvarSettings and unset after DestroyQvarSettings, so the variable covers
    // the whole life of the settings object.
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toLocal8Bit());
    CreateCLIParser(QStringList());
    CreateQvarSettings();
    // Two recent scripts and their folder, so the recent page shows its lists.
    {
        TRCUFileList files;
        TRCUFileList folders;
        for (const char *name : {"/home/dev/scripts/rename_blocks.p2s", "/home/dev/scripts/check_prompts.p2s"}) {
            files.AddFile(QLatin1String(name));
            folders.AddDirectory(QStringLiteral("/home/dev/scripts"));
        }
        QvarSettings().setScriptRCUFiles(files.Text());
        QvarSettings().setScriptRCUDirs(folders.Text());
    }
    SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
    RegisterScriptPage();
    RegisterScriptStartPages();
    {
        // The inner block destroys the application and its windows before the factories are
        // emptied and the settings destroyed below.
        TFormApplication application(TCommandTable::standard(), {QStringLiteral("Quelvar"), QStringLiteral("1.0.0.1234")},
                                     TRunMode{true, false}, oneInstallation());
        // The main frame appears through the event loop. The bound of 1000 passes lets a failed
        // start end in the assertion below instead of hanging.
        for (int round = 0; round < 1000 && application.MainFrameCount() == 0; ++round)
            QCoreApplication::processEvents();
        ASSERT_EQ(application.MainFrameCount(), 1);
        TFormMain *window = application.MainForms().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(1062, 707);

        auto *module = TApplicationModule::create<TScriptApplicationModule>(application.ApplicationManager());
        module->StartReplace(window->GetCurrentFrame(), true);
        settle();
        // Entry 2 is the tutorial page; the cast below gives null if the click led to another
        // page.
        window->SideBarClick(2);
        settle();
        auto *page = qobject_cast<TFrameScriptTutorials *>(window->GetCurrentFrame());
        ASSERT_NE(page, nullptr);
        shoot(window, "script-tutorials.png");

        TFrameFindDialog *bar = OpenFrameFindDialog(page);
        ASSERT_NE(bar, nullptr);
        // Changes the combo box text as typing would, so the list is filtered through the find bar
        // and not by calling the page.
        bar->cbFind->setEditText(QStringLiteral("xml"));
        settle();
        shoot(window, "script-tutorials-filtered.png");

        // The other start pages through their side-bar entries.
        const char *const others[] = {"script-recent.png", "script-wizard.png", nullptr, "script-getting-started.png"};
        // The index is also the side-bar entry to click. Entry 2 holds a null name because the
        // tutorial page has already been photographed, so files come from entries 0, 1 and 3.
        for (int item = 0; item < 4; ++item) {
            if (!others[item])
                continue;
            window->SideBarClick(item);
            settle();
            shoot(window, others[item]);
        }
    }
    SetScriptStartPages({});
    SetScriptPageFactory({});
    DestroyQvarSettings();
    qunsetenv("QUELVAR_REGISTRY_DIR");
}
