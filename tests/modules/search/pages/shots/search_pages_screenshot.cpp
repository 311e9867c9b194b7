// The search pages as their user sees them, written below "screenshots/" of the
// build folder: the simple search page, the result page in both views and the
// file selection panel.
#include "../searchpages_test_support.h"

#include <QDir>
#include <QLineEdit>
#include <QTreeView>

using namespace searchpagestest;

namespace {

class SearchPagesScreenshot : public SearchPagesTest
{
protected:
    void save(QWidget &widget, const QString &name)
    {
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        processPending();
        ASSERT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name)) << name.toStdString();
    }
};

TEST_F(SearchPagesScreenshot, ParameterAndResultPages)
{
    auto *simple = showPage<TFramePowerSearchParamSimpleSearch>();
    simple->edSearch()->setText(QStringLiteral("order_total"));
    selectFiles();
    save(*window, QStringLiteral("search-params-simple.png"));

    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    page->Tree()->setCurrentIndex(page->Tree()->model()->index(0, 0, page->Tree()->model()->index(1, 0)));
    save(*window, QStringLiteral("search-result-hierarchical.png"));
    page->setShowHierarchical(false);
    save(*window, QStringLiteral("search-result-flat.png"));
}

TEST_F(SearchPagesScreenshot, FileSelection)
{
    TFrameFileSelection selection;
    selection.resize(700, 260);
    selection.Init(true, files.join(QStringLiteral("\r\n")), dir.path(), true, QString(),
        QStringLiteral("*.fmb;*.mmb;*.olb;*.pll;*.rdf;*.sql;*.txt;"));
    selection.AddFiles({files[1]});
    selection.show();
    save(selection, QStringLiteral("file-selection.png"));
}

} // namespace
