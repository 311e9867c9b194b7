#pragma once

// A search module on a temporary registry store, shown through the page test
// front end, with a folder of small text files to search.

#include "test_support.h"

#include "core/system/applicationbasedir.h"
#include "reporting/templates/templatemanager.h"

#include "model/search/powersearch.h"
#include "modules/common/fileselection/fileselectionframe.h"
#include "modules/search/pages/powersearchcommonparams.h"
#include "modules/search/pages/powersearchparampages.h"
#include "modules/search/pages/powersearchresultmodel.h"
#include "modules/search/pages/powersearchresultpage.h"
#include "core/tasks/tasklist.h"
#include "modules/search/powersearchapplicationmodule.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace searchpagestest {

// Delivers events, queued calls and deferred deletions until the condition holds
// (the engine's worker reports through queued calls), giving up after a minute.
inline bool processUntil(const std::function<bool()> &condition)
{
    return QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return condition();
    }, 60000);
}

// Delivers what is pending now.
inline void processPending()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Saves a picture of the widget below "screenshots/" of the build folder once
// what is pending is delivered.
inline void saveScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    processPending();
    ASSERT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name)) << name.toStdString();
}

class SearchPagesTest : public ::testing::Test
{
protected:
    SearchPagesTest()
    {
        CreateQvarSettings();
        CreateTemplateManager(GetApplicationBaseDir());
        window = std::make_unique<TPageTestFrontEnd>(&manager);
        window->resize(1000, 700);
        window->show();
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        module->setDestroyWhenLastFrameClosed(false);
        files << dir.write(QStringLiteral("orders.sql"), "select order_total from orders;\nupdate x set y = 1;\n")
              << dir.write(QStringLiteral("notes.txt"), "nothing here\norder total is counted\n")
              << dir.write(QStringLiteral("pkg.sql"), "begin\n  v := order_total + 1;\nend;\n");
    }
    ~SearchPagesTest() override
    {
        if (module)
            module->dispose();
        window.reset();
        processPending();
        DestroyTemplateManager();
        DestroyQvarSettings();
    }

    template <class T>
    T *showPage()
    {
        T *page = module->CreateFindFrameClass<T>();
        page->Show();
        return page;
    }

    TFramePowerSearchCommonParams *common() const { return module->CommonParamFrame(); }

    // Lists the test files on the shared options page.
    void selectFiles() { common()->FileSelection()->setFiles(files.join(QStringLiteral("\r\n"))); }

    // Starts the search of a page and waits for the engine's end.
    bool startAndWait(TFramePowerSearchParamPage *page)
    {
        bool ended = false;
        TOraclePowerSearchListener listener(nullptr, module->Search());
        listener.OnSearchEnded = [&](QObject *) { ended = true; };
        listener.OnSearchError = [&](QObject *, const std::exception *) { ended = true; };
        page->StartSearch();
        return processUntil([&] { return ended; });
    }

    // Runs a search of the test files without a parameter page and waits for
    // its result page to have handled the end of the run.
    TFramePowerSearch *runSearch(const QString &text, TPowerSearchMode mode = psSimpleSearch)
    {
        module->SetFiles(files.join(QStringLiteral("\r\n")));
        module->SetSearchText(text);
        module->SetIgnoreWildcardSeparators(false);
        EXPECT_TRUE(module->RunPowerSearch(nullptr, mode));
        auto *page = module->ContainsFrameClass<TFramePowerSearch>();
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(waitForRun(page));
        }
        return page;
    }

    bool waitForRun(TFramePowerSearch *page)
    {
        return processUntil([&] {
            return !module->Search()->Tasklist()->Running() && !page->SubTitle2().isEmpty() && !page->RowsPending();
        });
    }

    QStringList messageTexts(const TApplicationFrame *page) const
    {
        QStringList texts;
        for (TApplicationFrameMessage *panel : page->messagePanels())
            texts << panel->Title() + QStringLiteral(" | ") + panel->Description();
        return texts;
    }

    testsupport::TempDir registry;
    testsupport::ScopedEnvironmentVariable registryDir{"QUELVAR_REGISTRY_DIR", registry.path()};
    testsupport::TempDir dir;
    QStringList files;
    TApplicationManager manager;
    std::unique_ptr<TPageTestFrontEnd> window;
    TPowerSearchApplicationModule *module = nullptr;
};

} // namespace searchpagestest
