// The property search page and its criteria editor as their user sees them,
// written below "screenshots/" of the build folder.
#include "../propertysearch_test_support.h"
#include "../searchpages_test_support.h"

#include "modules/search/pages/propertysearcheditor.h"
#include "modules/search/pages/propertysearchpages.h"

#include <QLineEdit>
#include <QPushButton>

using namespace propertysearchtest;
using namespace searchpagestest;

namespace {

using PropertySearchScreenshot = SearchPagesTest;

// Criteria go straight into the module, so the shots depend on no typing in the editor. The body
// checks nothing itself; what it yields is the two images.
TEST_F(PropertySearchScreenshot, SummaryAndEditor)
{
    loadMetadata();
    TOraclePowerSearchProperties *criteria = module->SearchProperties();
    // The three criteria differ in shape: one value, a list of three, and a pair of numbers that
    // also passes "Self" as a fourth argument.
    criteria->Add(criterion(QStringLiteral("*ObjectType"), QStringLiteral("="), {QStringLiteral("Item")}));
    criteria->Add(criterion(QStringLiteral("Name"), QStringLiteral("in"),
                            {QStringLiteral("ORDER_ID"), QStringLiteral("TOTAL"), QStringLiteral("CUSTOMER_ID")}));
    criteria->Add(criterion(QStringLiteral("Width"), QStringLiteral("between"), {50, 120}, QStringLiteral("Self")));
    auto *page = module->ShowPropertySearchParam(nullptr);
    selectFiles();
    saveScreenshot(*window, QStringLiteral("search-property.png"));

    page->EditProperties();
    // Pending events run first, so that the second shot can show what EditProperties() opened.
    processPending();
    saveScreenshot(*window, QStringLiteral("search-property-editor.png"));
}

} // namespace
