// A property search started from its page on the sample order form, read by the
// module loaders of the simulated 12c home.

#include "searchpages_test_support.h"

#include "../../../oracleapi/api/standin_fixture.h"

#include "model/search/powersearchmodule.h"
#include "modules/search/pages/propertysearchpages.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/helptopics.h"

using namespace searchpagestest;

namespace {

// Builds the same manager, window and module as SearchPagesTest, but in SetUp rather than in a
// constructor, so that the base fixture and the 12c home are in place before the settings and the
// module are created.
class PropertySearchSampleTest : public standinfixture::StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        activate(QStringLiteral("12c"));
        CreateQvarSettings();
        CreateTemplateManager(GetApplicationBaseDir());
        window = std::make_unique<TPageTestFrontEnd>(&manager);
        window->resize(1000, 700);
        window->show();
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        // The module must survive the change from parameter page to result page, since the test
        // reads it through a raw pointer afterwards.
        module->setDestroyWhenLastFrameClosed(false);
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: deferred deletions of pages are delivered while the template
        // manager and the settings still exist.
        module->dispose();
        window.reset();
        processPending();
        DestroyTemplateManager();
        DestroyQvarSettings();
        StandinTest::TearDown();
    }

    TApplicationManager manager;
    std::unique_ptr<TPageTestFrontEnd> window;
    TPowerSearchApplicationModule *module = nullptr;
};

TEST_F(PropertySearchSampleTest, StartSearchFindsTheItemsOfTheOrderForm)
{
    // The form refers to the library and the object library beside it.
    copySamples(QStringLiteral("12c"));
    const QString form = m_work.file(QStringLiteral("orders.fmb"));
    auto condition = std::make_unique<TOraclePowerSearchProperty>();
    condition->SetPropertyName(QStringLiteral("*ObjectType"));
    condition->SetValue(QStringLiteral("Item"));
    // Ownership moves to the module's list, so condition is empty from here on.
    module->SearchProperties()->Add(std::move(condition));

    auto *page = module->ShowPropertySearchParam(nullptr);
    processPending();
    // Set after the page is shown, because the first page loads the shared options from the
    // settings.
    module->CommonParamFrame()->FileSelection()->setFiles(form);
    bool ended = false;
    TOraclePowerSearchListener listener(nullptr, module->Search());
    listener.OnSearchEnded = [&](QObject *) { ended = true; };
    // An error ends the wait as well, so a failed run reaches the checks below at once instead of
    // using up the minute.
    listener.OnSearchError = [&](QObject *, const std::exception *) { ended = true; };
    page->StartButton()->Click();
    ASSERT_TRUE(processUntil([&] { return ended; }));

    ASSERT_EQ(module->Search()->Modules().size(), 1u);
    const TOraclePowerSearchModule *file = module->Search()->Modules().front();
    EXPECT_EQ(file->ItemState(), pisSuccess) << file->DisplayGrayText().toStdString();
    EXPECT_GT(file->FindHits(), 3);
    const std::string report = module->GetReportData().dump();
    for (const char *item : {"TOTAL", "SCANNER"})
        EXPECT_NE(report.find(item), std::string::npos) << item;
    // A new settings object reads the store, which shows that the mode was saved and not just held
    // in memory.
    EXPECT_EQ(TQvarSettings().PowerSearchLastSearchMode(), int(psPropertySearch));
    // F1 on the results opens the help of the search that found them.
    ASSERT_NE(module->MainFrame(), nullptr);
    EXPECT_NE(module->MainFrame(), page);
    EXPECT_EQ(module->MainFrame()->HelpContext, helpcontext::PropertySearch);
}

} // namespace
