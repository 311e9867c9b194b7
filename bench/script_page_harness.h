#pragma once

// Runs one script file on the script page offscreen, as a person would with
// F9, and prints the milliseconds from the start of the run until the page
// shows what the caller waits for. The programs of script_page_vs_cli.sh and
// script_modulelog_vs_cli.sh, the counterparts of "quelvar SCRIPT RUN=file".

#include "core/startup/startuporder.h"
#include "script/page/frmscript.h"
#include "script/page/scriptpageregistration.h"
#include "script/runtime/scriptmodule.h"
#include "script/workbench/synhighlighterp2s.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

// Once the run has ended (the page turned F9 back), shown tells whether the
// page shows all of it; failed, asked after that, whether the run did not
// do what the benchmark expects. The exit code is 1 then, 2 for bad usage.
inline int RunScriptOnPage(int argc, char **argv, const char *program,
                           const std::function<bool(TFrameScript &, TScriptApplicationModule &)> &shown,
                           const std::function<bool(TFrameScript &, TScriptApplicationModule &)> &failed)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", program);
        return 2;
    }
    std::optional<StartupOrder> startup;
    startup.emplace();
    QTemporaryDir registry;
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toUtf8());
    CreateQvarSettings();
    QvarSettings().setScript_Autosave(false);
    QvarSettings().setScript_AutosaveLog(false);
    SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
    RegisterScriptPage();
    int result = 0;
    {
        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(1100, 700);
        QPointer<TScriptApplicationModule> module = TApplicationModule::create<TScriptApplicationModule>(&manager);
        module->Load(QString::fromLocal8Bit(argv[1]));
        auto *page = static_cast<TFrameScript *>(module->ShowScript(nullptr));
        window.show();
        QElapsedTimer timer;
        timer.start();
        page->acRunPause->trigger();
        const auto done = [&] {
            if (module->IsExecuting() || page->acRunPause->text() != QStringLiteral("Execute (F9)"))
                return false;
            return shown(*page, *module);
        };
        qint64 runEnded = -1;
        // The loop sleeps until an event comes, as an application's does; the
        // ticks only make sure the conditions are looked at now and then.
        QTimer tick;
        tick.start(5);
        while (!done()) {
            if (runEnded < 0 && !module->IsExecuting())
                runEnded = timer.elapsed();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        std::printf("%lld\n", static_cast<long long>(timer.elapsed()));
        std::fprintf(stderr, "run ended after %lld ms\n", static_cast<long long>(runEnded));
        if (failed(*page, *module))
            result = 1;
        module->dispose();
    }
    DestroyQvarSettings();
    return result;
}
