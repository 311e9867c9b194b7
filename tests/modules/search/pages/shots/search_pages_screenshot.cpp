// The search pages as their user sees them, written below "screenshots/" of the
// build folder: the simple search page, the result page in both views and the
// file selection panel.
#include "../searchpages_test_support.h"

#include <QLineEdit>
#include <QTreeView>

using namespace searchpagestest;

namespace {

using SearchPagesScreenshot = SearchPagesTest;

TEST_F(SearchPagesScreenshot, ParameterAndResultPages)
{
    auto *simple = showPage<TFramePowerSearchParamSimpleSearch>();
    simple->edSearch()->setText(QStringLiteral("order_total"));
    selectFiles();
    saveScreenshot(*window, QStringLiteral("search-params-simple.png"));

    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    page->Tree()->setCurrentIndex(page->Tree()->model()->index(0, 0, page->Tree()->model()->index(1, 0)));
    saveScreenshot(*window, QStringLiteral("search-result-hierarchical.png"));
    page->setShowHierarchical(false);
    saveScreenshot(*window, QStringLiteral("search-result-flat.png"));
}

TEST_F(SearchPagesScreenshot, FileSelection)
{
    TFrameFileSelection selection;
    selection.resize(700, 260);
    selection.Init(true, files.join(QStringLiteral("\r\n")), dir.path(), true, QString(),
        QStringLiteral("*.fmb;*.mmb;*.olb;*.pll;*.rdf;*.sql;*.txt;"));
    selection.AddFiles({files[1]});
    selection.show();
    saveScreenshot(selection, QStringLiteral("file-selection.png"));
}

} // namespace
