// The canvas pages on the sample form's rendered canvases and on compares of it with
// changed copies.
#include "modules/viewers/canvasshow.h"
#include "modules/viewers/diffeditor.h"
#include "modules/viewers/diffpropertyshow.h"
#include "modules/viewers/propertyshow.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"

#include "../../../oracleapi/api/standin_fixture.h"
#include "model/canvas/modulecanvas.h"
#include "model/compare/comparecanvas.h"
#include "model/compare/comparehandler.h"
#include "modules/viewers/canvasviewer.h"
#include "modules/viewers/viewerroutes.h"

#include "canvas_test_support.h"
#include "viewerpages_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QTabWidget>

namespace {

using viewerpagestest::panelTitles;

using canvaspagestest::RenderingServices;
using canvaspagestest::saveWiderCopy;

// The fixture keeps what a page test needs alive: the application manager with its front end, one
// module the pages open in, and the loader or compare whose canvases they show. The pages get
// plain pointers to those canvases, so the owners are members and outlast the test body.
class CanvasShowTest : public standinfixture::StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        activate(QStringLiteral("12c"));
        copySamples(QStringLiteral("12c"));
        CreateQvarSettings();
        module = TApplicationModule::create<viewerpagestest::ViewerModule>(&manager);
        // Closing the last page must not take the module with it, because TearDown still calls
        // dispose() on the pointer.
        module->setDestroyWhenLastFrameClosed(false);
        front.resize(900, 600);
        front.show();
        orders = m_work.file(QStringLiteral("orders.fmb"));
    }
    void TearDown() override
    {
        // The module goes first: its pages were opened on canvases that compare and loader own, so
        // these are freed only afterwards, and the settings and the base fixture last.
        module->dispose();
        compare.reset();
        loader.reset();
        DestroyQvarSettings();
        StandinTest::TearDown();
    }
    // Loads the sample with rendering on and hands out its first canvas. The loader member owns
    // it, so the pointer is valid until the next load or TearDown, and front() needs a form with
    // at least one canvas.
    TOracleModuleCanvas *firstCanvas()
    {
        loader = std::make_unique<TOracleModuleLoader>();
        // Has to be set before Load().
        loader->SetExtractCanvases(true);
        loader->Load(orders);
        return loader->Canvases().front().get();
    }
    // Compares the sample as the old side with a copy whose customer name item is 300 wide. For a
    // three-way compare the base is another copy with width 250, so base and new side differ too.
    // The returned canvas belongs to the compare member.
    TOracleModuleComparerCanvas *comparedCanvas(bool threeWay)
    {
        const QString wider = m_work.file(QStringLiteral("orders_wider.fmb"));
        saveWiderCopy(orders, wider, 300);
        // The rendering services make the compare create loaders that extract canvases; the test
        // reads Canvases() after the compare and needs one there.
        compare = std::make_unique<TOracleModuleComparerFiles>(nullptr, nullptr, std::make_shared<RenderingServices>());
        compare->SetFilenameOld(orders);
        compare->SetFilenameNew(wider);
        if (threeWay) {
            const QString base = m_work.file(QStringLiteral("orders_base.fmb"));
            saveWiderCopy(orders, base, 250);
            compare->SetFilenameBase(base);
            compare->SetIs3WayCompare(true);
        }
        compare->Compare();
        return compare->Canvases().front().get();
    }

    shelltest::TemporaryRegistry registry;
    TApplicationManager manager;
    // Takes the manager's address, so it is declared after the manager and destroyed before it.
    TPageTestFrontEnd front{&manager};
    TApplicationModule *module = nullptr;
    std::unique_ptr<TOracleModuleLoader> loader;
    std::unique_ptr<TOracleModuleComparerFiles> compare;
    QString orders;
};

TEST_F(CanvasShowTest, OneCanvasOpensOnceZoomsAndSavesByExtension)
{
    TOracleModuleCanvas *canvas = firstCanvas();
    auto *page = dynamic_cast<TFrameCanvasShow *>(ShowCanvasViewer(module, canvas));
    ASSERT_NE(page, nullptr);
    // A second request for the same canvas finds the open page instead of adding one.
    EXPECT_EQ(ShowCanvasViewer(module, canvas), page);
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Canvas Viewer - ") + canvas->DisplayName());
    EXPECT_EQ(page->SubTitle2(), orders);
    EXPECT_EQ(page->ZoomText(), QStringLiteral("Zoom: 100%"));

    page->acZoomIn->trigger();
    EXPECT_EQ(page->ZoomText(), QStringLiteral("Zoom: 125%"));
    // A menu value between the steps: the next step up, not an end.
    page->ZoomMenu()->actions().at(8)->trigger();
    EXPECT_EQ(page->ZoomText(), QStringLiteral("Zoom: 110%"));
    page->acZoomIn->trigger();
    // 110% is a menu value and not a step, so Zoom In goes from there to 125%, the same value it
    // reached from 100%.
    EXPECT_EQ(page->ZoomText(), QStringLiteral("Zoom: 125%"));

    struct Case
    {
        const char *name;
        bool saved;
        const char *format;
    };
    // The extension picks the format without regard to case, as p.JPG shows, but p.jpeg is not
    // accepted and must leave no file behind.
    const Case cases[] = {{"p.JPG", true, "JPG"}, {"p.png", true, "PNG"}, {"p.bmp", true, "BMP"},
                          {"p.gif", true, "GIF"}, {"p.jpeg", false, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_work.file(QString::fromLatin1(c.name));
        EXPECT_EQ(page->SavePicture(file), c.saved);
        EXPECT_EQ(QFileInfo::exists(file), c.saved);
        if (c.format) {
            // The page stands at 125% here, yet the file has the size of the canvas image itself:
            // the zoom does not go into the saved picture.
            EXPECT_EQ(QImage(file, c.format).size(), canvas->Image().size());
        }
    }
    // This panel comes from the p.jpeg case, the one save that is refused.
    EXPECT_TRUE(panelTitles(*page).contains(QStringLiteral("Save as ... failed.")));
}

TEST_F(CanvasShowTest, TwoWayCompareShowsOldAndNewWithTheNewInFront)
{
    TOracleModuleComparerCanvas *canvas = comparedCanvas(false);
    auto *page = dynamic_cast<TFrameDiffCanvasShow *>(ShowCanvasViewer(module, canvas));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->VisibleTabCaptions(), (QStringList{QStringLiteral("Old Module"), QStringLiteral("New Module")}));
    EXPECT_EQ(page->ActiveViewer(), page->ViewerNew());
    EXPECT_EQ(page->ViewerOld()->DiffMapCount(), 1);
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Difference Canvas Viewer - ") + canvas->DisplayName());

    // The viewers keep the same zoom; Zoom In acts on the tab in front.
    page->acZoomIn->trigger();
    EXPECT_EQ(page->ViewerOld()->Zoom(), 125);
    EXPECT_EQ(page->ViewerNew()->Zoom(), 125);
    // Tab 0 is the old module. The subtitle follows the tab in front, and the ending tells the
    // files apart, since orders_wider.fmb does not end in orders.fmb.
    page->Tabs()->setCurrentIndex(0);
    EXPECT_EQ(page->ActiveViewer(), page->ViewerOld());
    EXPECT_TRUE(page->SubTitle2().endsWith(QStringLiteral("orders.fmb")));

    // One toggle reaches the viewers and the stored setting together.
    page->acDiffMapVisible->setChecked(true);
    EXPECT_TRUE(page->ViewerNew()->DiffMapsVisible());
    EXPECT_TRUE(QvarSettings().DevCompareDiffMapVisible());
}

TEST_F(CanvasShowTest, ThreeWayCompareShowsTheBaseInFront)
{
    TOracleModuleComparerCanvas *canvas = comparedCanvas(true);
    auto *page = dynamic_cast<TFrameDiffCanvasShow *>(ShowCanvasViewer(module, canvas));
    ASSERT_NE(page, nullptr);
    // With a base the outer tabs are numbered instead of being called old and new, and the base
    // stands between them.
    EXPECT_EQ(page->VisibleTabCaptions(),
              (QStringList{QStringLiteral("Module #1"), QStringLiteral("Base Module"), QStringLiteral("Module #2")}));
    EXPECT_EQ(page->ActiveViewer(), page->ViewerBase());
    EXPECT_EQ(ShowCanvasViewer(module, canvas), page);
}

} // namespace

// The viewers on properties of the sample form: list-valued and read-only ones.
namespace {

// Uses the canvas fixture for its module and sample form, but loads the form through load() and
// looks at properties instead of canvases.
class FormPropertiesTest : public CanvasShowTest
{
protected:
    // Returns the first match in the loader's order, or null if none fits, which the tests assert
    // against. load() must have run, as the loader is null before it.
    TOracleModuleProperty *findProperty(const std::function<bool(TOracleModuleProperty *)> &matches)
    {
        for (TOracleModuleProperty *prop : loader->GetAllProperties())
            if (matches(prop))
                return prop;
        return nullptr;
    }
    static bool listValued(TOracleModuleProperty *prop)
    {
        TOraclePropertyValueList values;
        // A list with a single value does not count, because the test has to pick a different one.
        return prop->GetValidValues(values) && values.size() > 1;
    }
    // Replaces the loader, so properties found through an earlier one are no longer valid.
    void load(bool readOnly)
    {
        loader = std::make_unique<TOracleModuleLoader>();
        if (readOnly)
            loader->LoadReadOnly(orders);
        else
            loader->Load(orders);
    }
};

TEST_F(FormPropertiesTest, AListValuedPropertyChangesOnlyThroughItsList)
{
    load(false);
    TOracleModuleProperty *prop =
        findProperty([](TOracleModuleProperty *p) { return listValued(p) && p->CanEdit() == opcYes; });
    ASSERT_NE(prop, nullptr);
    TFramePropertyShow *page = ShowPropertyViewer(module, prop, 0);
    EXPECT_FALSE(page->ValuesPanel()->isHidden());
    EXPECT_TRUE(page->Editor()->isReadOnly());
    QComboBox *box = page->ValuesBox();
    ASSERT_GE(box->currentIndex(), 0);
    EXPECT_EQ(box->currentText(), prop->EditValue());
    // Picks an entry other than the current one: from 0 it goes to 1, from 3 to 0. listValued()
    // asked for at least two values.
    const int other = box->currentIndex() == 0 ? 1 : 0;
    const QString chosen = box->itemText(other);
    box->setCurrentIndex(other);
    // QComboBox sends activated() only for a user's choice, not for setCurrentIndex(), so the test
    // sends it itself.
    emit box->activated(other);
    EXPECT_EQ(page->Editor()->text(), chosen);
    EXPECT_TRUE(page->PropertyChanged());
    ASSERT_TRUE(page->Apply());
    // Until Apply() the choice stands only in the editor and marks the page as changed; now the
    // property holds it.
    EXPECT_EQ(prop->EditValue(), chosen);
    EXPECT_EQ(box->currentText(), chosen);
}

TEST_F(FormPropertiesTest, AReadOnlyPropertyNeverCountsAsChanged)
{
    load(true);
    // Takes a text property with a value that cannot be edited, so that the typed text really
    // differs from it.
    TOracleModuleProperty *prop = findProperty([](TOracleModuleProperty *p) {
        return p->DataType() == odtText && p->CanEdit() == opcNo && !p->EditValue().isEmpty();
    });
    ASSERT_NE(prop, nullptr);
    TFramePropertyShow *page = ShowPropertyViewer(module, prop, 0);
    EXPECT_EQ(page->Title3(), QStringLiteral("(Read Only)"));
    // Setting the text from code gets past the read-only state. The page shows its notice, but
    // does not count a change and closes freely.
    page->Editor()->setText(QStringLiteral("typed"));
    EXPECT_FALSE(page->ChangedPanel()->isHidden());
    EXPECT_EQ(page->ChangedCaption(), QStringLiteral(" *(Read Only - Changes can't be saved ...)"));
    EXPECT_FALSE(page->ApplyButton()->isEnabled());
    EXPECT_FALSE(page->PropertyChanged());
    EXPECT_TRUE(page->CanClose());

    // The difference viewer on the same property twice: both sides read-only.
    auto *diff = TApplicationFrame::create<TFrameDiffPropertyShow>(module);
    // The same property serves as old and new side, and the first two flags mark these sides
    // read-only.
    diff->ShowProperties(prop, prop, nullptr, true, true, false);
    module->ShowFrame(diff);
    EXPECT_EQ(diff->ChangeCaption(0), QStringLiteral(" *Read Only"));
    EXPECT_FALSE(diff->ApplyButton(0)->isEnabled());
    EXPECT_FALSE(diff->RevertButton(0)->isEnabled());
    diff->Memo(0)->setText(QStringLiteral("typed"));
    EXPECT_EQ(diff->ChangeCaption(0), QStringLiteral(">> Property is read only!"));
    EXPECT_FALSE(diff->IsChanged(0));
    EXPECT_TRUE(diff->CanClose());
    // Not source code: the whitespace and comment options are off and disabled.
    EXPECT_FALSE(diff->acIgnoreWhitespace->isEnabled());
    EXPECT_FALSE(diff->acIgnoreWhitespace->isChecked());
    EXPECT_FALSE(diff->acIgnoreComments->isChecked());
    diff->free();
    // A comparison's worker can outlive its page, so the test waits before the fixture is torn
    // down.
    TSilentCompare::waitForAllWorkers();
}

} // namespace
