// The property search page and its criteria editor as their user sees them,
// written below "screenshots/" of the build folder.
#include "../propertysearch_test_support.h"
#include "../searchpages_test_support.h"

#include "modules/search/pages/propertysearcheditor.h"
#include "modules/search/pages/propertysearchpages.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace propertysearchtest;
using namespace searchpagestest;

namespace {

class PropertySearchScreenshot : public SearchPagesTest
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

TEST_F(PropertySearchScreenshot, SummaryAndEditor)
{
    loadMetadata();
    TOraclePowerSearchProperties *criteria = module->SearchProperties();
    criteria->Add(criterion(QStringLiteral("*ObjectType"), QStringLiteral("="), {QStringLiteral("Item")}));
    criteria->Add(criterion(QStringLiteral("Name"), QStringLiteral("in"),
                            {QStringLiteral("ORDER_ID"), QStringLiteral("TOTAL"), QStringLiteral("CUSTOMER_ID")}));
    criteria->Add(criterion(QStringLiteral("Width"), QStringLiteral("between"), {50, 120}, QStringLiteral("Self")));
    auto *page = module->ShowPropertySearchParam(nullptr);
    selectFiles();
    save(*window, QStringLiteral("search-property.png"));

    page->EditProperties();
    processPending();
    save(*window, QStringLiteral("search-property-editor.png"));
}

} // namespace
