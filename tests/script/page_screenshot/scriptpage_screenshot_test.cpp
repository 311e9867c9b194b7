// The script page as its user sees it after a run: the script in its editor
// and, beside it, the run log with an error entry; written to
// "screenshots/script-page.png" below the build folder.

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
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

TEST(ScriptPageScreenshot, AScriptAndItsRunLog)
{
    QTemporaryDir registry;
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toUtf8());
    CreateQvarSettings();
    QvarSettings().setScript_Autosave(false);
    SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
    RegisterScriptPage();
    {
        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(1100, 640);
        QPointer<TScriptApplicationModule> module = TApplicationModule::create<TScriptApplicationModule>(&manager);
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
        auto *page = static_cast<TFrameScript *>(module->ShowScript(nullptr));
        window.show();
        page->acRunPause->trigger();
        ASSERT_TRUE(waitUntil([&] { return !module->IsExecuting(); }));
        ASSERT_TRUE(waitUntil([&] { return page->acRunPause->text() == QStringLiteral("Execute (F9)"); }));
        ASSERT_TRUE(waitUntil([&] { return page->ExecLog()->Errors() == 1; }));

        // The run log tab is in front after the run; the shot shows it.
        QApplication::processEvents();
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window.grab().save(folder + QStringLiteral("/script-page.png")));
        page->Tabs()->setCurrentIndex(0);
        QApplication::processEvents();
        ASSERT_TRUE(window.grab().save(folder + QStringLiteral("/script-page-source.png")));
        module->dispose();
    }
    DestroyQvarSettings();
}
