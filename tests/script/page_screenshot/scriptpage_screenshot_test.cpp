// The script page as its user sees it after a run: the script in its editor
// and, beside it, the run log with an error entry; written to
// "screenshots/script-page.png" below the build folder; and the page with
// its built-ins and the module log a script filled.

#include "script/page/editorpage.h"
#include "script/page/frmscript.h"
#include "script/page/scriptexecutionlog.h"
#include "script/page/scriptpageregistration.h"
#include "script/runtime/scriptmodule.h"
#include "script/workbench/synhighlighterp2s.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QSplitter>
#include <QTabBar>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Keeps the event loop turning while it waits, so that work queued for the page can be delivered.
// The condition is tested before the deadline, so one that already holds returns true without
// handling an event, and false means that 60 seconds went by.
bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Without the WaitForMoreEvents flag this returns once the queue is empty, so the
        // condition is soon tested again. The 5 ms limit keeps a steady stream of events from
        // holding up that test.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

TEST(ScriptPageScreenshot, AScriptAndItsRunLog)
{
    // Declared outside the inner block, so the folder is removed only after DestroyQvarSettings
    // has run.
    QTemporaryDir registry;
    // Set before the settings are created, so that a lookup of the folder at that point already
    // finds the temporary one.
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toUtf8());
    CreateQvarSettings();
    QvarSettings().setScript_Autosave(false);
    // The factory captures nothing, so it stays valid if it remains registered after this test has
    // returned.
    SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
    RegisterScriptPage();
    {
        // The inner block destroys the window and then the manager it points to, both before the
        // settings are destroyed below.
        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(1100, 640);
        QPointer<TScriptApplicationModule> module = TApplicationModule::create<TScriptApplicationModule>(&manager);
        // The loop logs five info entries and leaves count at 5, so the last entry reads "5 blocks
        // done". The script has exactly one LogError call, which the wait for Errors() == 1 relies
        // on; its #13#10 puts ORDERS_OLD on a second line of that same entry.
        module->SetScript(QStringLiteral("// Lists the blocks of an order form and counts them.\r\n"
                                         "var i, count: Integer;\r\n"
                                         "begin\r\n"
                                         "  count := 0;\r\n"
                                         "  for i := 1 to 5 do\r\n"
                                         "  begin\r\n"
                                         "    LogAdd('Block ' + IntToStr(i) + ' checked', LogInfo);\r\n"
                                         "    count := count + 1;\r\n"
                                         "  end;\r\n"
                                         "  LogAdd('Block 3 has no items', LogWarning);\r\n"
                                         "  LogAdd('Block 4 is based on a missing table' + #13#10 + 'ORDERS_OLD', LogError);\r\n"
                                         "  LogAdd(IntToStr(count) + ' blocks done');\r\n"
                                         "end.\r\n"));
        // The cast is unchecked and holds only while the page made for the module is a
        // TFrameScript.
        auto *page = static_cast<TFrameScript *>(module->ShowScript(nullptr));
        window.show();
        page->acRunPause->trigger();
        // The three waits are separate because a module that has stopped executing does not prove
        // that the page has restored its action text or that the log has counted the error. A
        // picture taken too early could show a half updated page.
        ASSERT_TRUE(waitUntil([&] { return !module->IsExecuting(); }));
        ASSERT_TRUE(waitUntil([&] { return page->acRunPause->text() == QStringLiteral("Execute (F9)"); }));
        ASSERT_TRUE(waitUntil([&] { return page->ExecLog()->Errors() == 1; }));

        // The run log tab is in front after the run; the shot shows it.
        QApplication::processEvents();
        // QUELVAR_BINARY_DIR must expand to a string literal, since it is joined to the suffix at
        // compile time.
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        // mkpath also succeeds when the folder is already there, so the test can be repeated in
        // the same build folder.
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window.grab().save(folder + QStringLiteral("/script-page.png")));
        page->Tabs()->setCurrentIndex(0);
        // Lets events queued by the tab change run before the second picture is taken.
        QApplication::processEvents();
        ASSERT_TRUE(window.grab().save(folder + QStringLiteral("/script-page-source.png")));
        // The module is disposed of while the window and the manager still exist.
        module->dispose();
    }
    DestroyQvarSettings();
}

// The page after a script filled its module log: above, the source with the
// side bar's built-ins; below, the "Module Log" tab with its rows, columns
// and counters. Written to "screenshots/script-module-log.png".
TEST(ScriptPageScreenshot, TheBuiltinsAndTheModuleLog)
{
    QTemporaryDir registry;
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toUtf8());
    CreateQvarSettings();
    QvarSettings().setScript_Autosave(false);
    // Set before ShowScript, so the setting is in place when the page is made.
    QvarSettings().setScriptSidebar(1);
    SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
    RegisterScriptPage();
    {
        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(1100, 560);
        QPointer<TScriptApplicationModule> module = TApplicationModule::create<TScriptApplicationModule>(&manager);
        // Each pass adds one task with two info items. Data1 becomes 3, 5, 7 and 9, and the case
        // gives each form another state: completed, completed with warnings, error and, through
        // the else branch for i = 3, processing at 40.
        module->SetScript(QStringLiteral(
            "// Checks the forms of a release and records what it found.\r\n"
            "ModuleLogShowColumn(1, 'Blocks', 70);\r\n"
            "ModuleLogShowColumn(2, 'Owner', -20);\r\n"
            "var forms := ['orders.fmb', 'customers.fmb', 'invoices.fmb', 'stock.fmb'];\r\n"
            "var i: Integer;\r\n"
            "for i := 0 to 3 do begin\r\n"
            "  var t := ModuleLogAddTaskItem(forms[i], '', '<b>' + forms[i] + '</b>', 'release 4.2', mliFileFMB);\r\n"
            "  t.Data1 := IntToStr(3 + i * 2); t.Data2 := 'SALES'; t.Data2Note := '(schema)';\r\n"
            "  t.AddInfoItem('', 'Block <i>ORDERS</i> checked', '', mliBlock);\r\n"
            "  t.AddInfoItem('', 'Trigger WHEN-VALIDATE-ITEM uses a <u>deprecated</u> call', 'line 12', mliWarning);\r\n"
            "  case i of\r\n"
            "    0: ModuleLogSetTaskProgress(forms[i], mltsCompleted, 'compiled', 'in 1.2 s');\r\n"
            "    1: ModuleLogSetTaskProgress(forms[i], mltsCompletedWarning, '2 warnings');\r\n"
            "    2: ModuleLogSetTaskProgress(forms[i], mltsError, 'failed', 'ORA-00942');\r\n"
            "  else ModuleLogSetTaskProgress(forms[i], mltsProcessing, 'compiling', '', 40);\r\n"
            "  end;\r\n"
            "end;\r\n"));
        auto *page = static_cast<TFrameScript *>(module->ShowScript(nullptr));
        window.show();
        page->acRunPause->trigger();
        ASSERT_TRUE(waitUntil([&] { return !module->IsExecuting(); }));
        ASSERT_TRUE(waitUntil([&] { return page->acRunPause->text() == QStringLiteral("Execute (F9)"); }));
        ASSERT_EQ(page->Tabs()->tabText(1), QStringLiteral("Module Log"));
        QApplication::processEvents();
        // The test does not select the log tab itself; this grabs whichever tab is current after
        // the run. It must come before the switch to tab 0, as the pixmap keeps the pixels of this
        // moment.
        const QPixmap moduleLog = window.grab();

        // The source tab shows the side bar; some groups open.
        page->Tabs()->setCurrentIndex(0);
        QTreeView *builtins = page->BuiltinsTree();
        const QModelIndex functions = builtins->model()->index(0, 0);
        // Compares only the direct children of the first top level row; groups nested deeper would
        // not be found.
        for (int row = 0; row < builtins->model()->rowCount(functions); ++row) {
            const QModelIndex group = builtins->model()->index(row, 0, functions);
            if (group.data().toString() == QStringLiteral("ModuleLog"))
                builtins->expand(group);
        }
        QApplication::processEvents();
        const QPixmap source = window.grab();

        // Both pictures come from the same window, so the source's width serves for both and only
        // the heights add up: two grabs of 1100 by 560 pixels give 1100 by 1120.
        QPixmap both(source.width(), source.height() + moduleLog.height());
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, source);
        painter.drawPixmap(0, source.height(), moduleLog);
        // Ended by hand because the painter would otherwise still be active on the pixmap when it
        // is saved.
        painter.end();
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(both.save(folder + QStringLiteral("/script-module-log.png")));
        module->dispose();
    }
    DestroyQvarSettings();
}
