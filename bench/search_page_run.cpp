// The page run of search_page_vs_cli.sh: a simple search of every module of a
// folder shown on the search result page offscreen, hierarchical or flat, as
// when a person starts it from a parameter page. Prints the milliseconds from
// the start until the page shows the end of the run, and the hit count.
//
// With an action, every row is then selected (as Ctrl+A does) and the action
// run on them: "delete" removes them, "warnings" shows only the warnings,
// "refresh" searches every file again; the milliseconds until the page has
// done it and drawn itself follow on the line.
//
// Usage: search_page_run HOME FOLDER WORD hierarchical|flat [delete|warnings|refresh]

#include "core/startup/startuporder.h"
#include "core/system/applicationbasedir.h"
#include "core/tasks/tasklist.h"
#include "model/search/powersearch.h"
#include "modules/search/pages/powersearchresultpage.h"
#include "modules/search/powersearchapplicationmodule.h"
#include "oracleapi/install/formsapiactivation.h"
#include "reporting/templates/templatemanager.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char *action = argc == 6 ? argv[5] : "";
    if ((argc != 5 && argc != 6) || (std::strcmp(argv[4], "hierarchical") != 0 && std::strcmp(argv[4], "flat") != 0)
        || (argc == 6 && std::strcmp(action, "delete") != 0 && std::strcmp(action, "warnings") != 0
            && std::strcmp(action, "refresh") != 0)) {
        std::fprintf(stderr, "usage: search_page_run HOME FOLDER WORD hierarchical|flat [delete|warnings|refresh]\n");
        return 2;
    }
    std::optional<StartupOrder> startup;
    startup.emplace();
    QTemporaryDir registry;
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toUtf8());
    CreateQvarSettings();
    CreateTemplateManager(GetApplicationBaseDir());
    int result = 0;
    try {
        ActivateFormsAPIByHome(QString::fromLocal8Bit(argv[1]));
        const QDir folder(QString::fromLocal8Bit(argv[2]));
        QStringList files;
        for (const QString &name : folder.entryList({QStringLiteral("*.fmb")}, QDir::Files, QDir::Name))
            files << folder.filePath(name);

        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(1100, 700);
        window.show();
        QPointer<TPowerSearchApplicationModule> module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        module->setDestroyWhenLastFrameClosed(false);
        module->SetFiles(files.join(QStringLiteral("\r\n")));
        module->SetSearchText(QString::fromLocal8Bit(argv[3]));
        module->SetShowHierarchical(std::strcmp(argv[4], "hierarchical") == 0);

        QElapsedTimer timer;
        timer.start();
        if (!module->RunPowerSearch(nullptr, psSimpleSearch)) {
            std::fprintf(stderr, "search_page_run: the search was refused\n");
            return 1;
        }
        auto *page = module->ContainsFrameClass<TFramePowerSearch>();
        if (!page) {
            std::fprintf(stderr, "search_page_run: no result page\n");
            return 1;
        }
        // The page has handled the end of the run once it shows its summary and
        // has added every found row. The loop sleeps until an event comes, as an
        // application's does; the ticks only make sure the condition is looked at
        // now and then.
        QTimer tick;
        tick.start(5);
        while (module->Search()->Tasklist()->Running() || page->SubTitle2().isEmpty() || page->RowsPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 shown = timer.elapsed();
        const int hits = module->Search()->GetFindHits();
        if (*action == 0) {
            std::printf("%lld %d\n", static_cast<long long>(shown), hits);
        } else {
            QTreeView *tree = page->Tree();
            tree->setFocus();
            tree->selectAll();
            QCoreApplication::processEvents();
            timer.restart();
            if (std::strcmp(action, "delete") == 0) {
                page->acRemoveItem->trigger();
            } else if (std::strcmp(action, "warnings") == 0) {
                page->acShowWarning->trigger();
            } else {
                page->acRefreshItem->trigger();
                while (module->Search()->Tasklist()->Running() || page->RowsPending())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            // The page has done it once it has handled what it posted and drawn itself.
            QCoreApplication::processEvents();
            tree->viewport()->repaint();
            std::printf("%lld %d %lld\n", static_cast<long long>(shown), hits, static_cast<long long>(timer.elapsed()));
        }
        module->dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "search_page_run: %s\n", e.what());
        result = 3;
    }
    DestroyTemplateManager();
    DestroyQvarSettings();
    return result;
}
