// The page run of search_page_vs_cli.sh: a simple search of every module of a
// folder shown on the search result page offscreen, hierarchical or flat, as
// when a person starts it from a parameter page. Prints the milliseconds from
// the start until the page shows the end of the run, and the hit count.
//
// Usage: search_page_run HOME FOLDER WORD hierarchical|flat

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

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 5 || (std::strcmp(argv[4], "hierarchical") != 0 && std::strcmp(argv[4], "flat") != 0)) {
        std::fprintf(stderr, "usage: search_page_run HOME FOLDER WORD hierarchical|flat\n");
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
        std::printf("%lld %d\n", static_cast<long long>(timer.elapsed()), module->Search()->GetFindHits());
        module->dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "search_page_run: %s\n", e.what());
        result = 3;
    }
    DestroyTemplateManager();
    DestroyQvarSettings();
    return result;
}
