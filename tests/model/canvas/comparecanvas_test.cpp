// Canvas nodes of a compare tree, from real loads of the sample form and of copies
// changed through the API layer.

#include "../loader/loader_test_support.h"

#include "model/canvas/modulecanvas.h"
#include "model/compare/compareloaderadapter.h"
#include "model/compare/comparehandler.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace comparecanvastest {

// The module loader as a compare run uses it, rendering the canvases of its loads.
class RenderingCompareLoader : public TOracleModuleCompareLoaderAdapter
{
public:
    RenderingCompareLoader() { Loader().SetExtractCanvases(true); }
};

class RenderingServices : public TOracleModuleCompareServices
{
public:
    std::unique_ptr<TOracleModuleCompareLoader> CreateLoader() override
    {
        return std::make_unique<RenderingCompareLoader>();
    }
};

// One change of a copy of the sample form: an object below the form (a path of
// names with their object types) gets a number or a text.
struct FormEdit
{
    QList<QPair<QString, int>> path;
    int property;
    QVariant value;
};

void saveChangedCopy(const QString &from, const QString &to, const QList<FormEdit> &edits)
{
    TFormsAPI api;
    const d2fob form = api.API_LoadModule(from, false, true);
    for (const FormEdit &edit : edits) {
        d2fob object = form;
        for (const auto &[name, type] : edit.path)
            object = api.Generic_FindObj(object, name, type);
        ASSERT_NE(object, d2fob(0));
        if (edit.value.typeId() == QMetaType::QString)
            api.Generic_SetTextProp(object, edit.property, edit.value.toString());
        else
            api.Generic_SetNumProp(object, edit.property, edit.value.toInt());
    }
    api.API_SaveModule(form, to, false);
    api.API_DestroyModule(form);
}

QStringList canvasNames(const TOracleModuleComparerBaseHandler &compare)
{
    QStringList names;
    for (const auto &canvas : compare.Canvases())
        names << canvas->DisplayName();
    return names;
}

// The smallest rectangle that holds every pixel the two pictures differ in.
QRect differingArea(const QImage &a, const QImage &b)
{
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

class CompareCanvasTest : public loadertest::LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        activate(QStringLiteral("12c"));
        copySamples(QStringLiteral("12c"));
        orders = m_work.file(QStringLiteral("orders.fmb"));
    }
    // The customer name item, one of the main canvas, 60 points wider.
    FormEdit widerCustomerName() const
    {
        return {{{QStringLiteral("ORDERS"), D2FFO_BLOCK}, {QStringLiteral("CUSTOMER_NAME"), D2FFO_ITEM}},
                D2FP_WIDTH, 300};
    }

    QString orders;
};

} // namespace comparecanvastest

using namespace comparecanvastest;

TEST_F(CompareCanvasTest, TwoWayCompareMarksTheChangedCanvasOnly)
{
    const QString wider = m_work.file(QStringLiteral("orders_wider.fmb"));
    saveChangedCopy(orders, wider, {widerCustomerName()});
    TOracleModuleComparerFiles compare(nullptr, nullptr, std::make_shared<RenderingServices>());
    compare.SetFilenameOld(orders);
    compare.SetFilenameNew(wider);
    compare.Compare();

    ASSERT_EQ(canvasNames(compare), (QStringList{QStringLiteral("MAIN_CANVAS"),
                                                 QStringLiteral("DETAIL_TABS_PAGE_LINES"),
                                                 QStringLiteral("DETAIL_TABS_PAGE_NOTES")}));
    const TOracleModuleComparerCanvas &main = *compare.Canvases()[0];
    EXPECT_TRUE(main.Changes() & mcChanged);
    EXPECT_EQ(main.Parent(), main.CanvasObject()->Parent());
    for (size_t i = 1; i < 3; ++i) {
        const TOracleModuleComparerCanvas &page = *compare.Canvases()[i];
        EXPECT_FALSE(page.Changes() & mcChanged) << i;
        EXPECT_FALSE(CanvasImagesDiffer(page.Image(), page.CanvasOld()->Image())) << i;
    }

    // The picture is the new canvas with the pixels that changed tinted; they lie
    // where the item grew: right of its old end (at 450 points), on its row (52 to
    // 72 points).
    ASSERT_NE(main.CanvasOld(), nullptr);
    ASSERT_NE(main.CanvasNew(), nullptr);
    EXPECT_FALSE(CanvasImagesDiffer(main.Image(), main.CanvasNew()->CompareTo(*main.CanvasOld())));
    const QRect changed = differingArea(main.Image(), main.CanvasNew()->Image());
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(QRect(QPoint(590, 60), QPoint(690, 100)).contains(changed)) << changed.x() << "," << changed.y()
                                                                           << " " << changed.width() << "x"
                                                                           << changed.height();

    // The canvas object node and a tab page node find their compared canvases.
    TOracleModuleComparerCanvas *found = nullptr;
    EXPECT_TRUE(compare.TryGetCanvasForObject(main.CanvasObject(), found));
    EXPECT_EQ(found, &main);
    EXPECT_TRUE(compare.TryGetCanvasForObject(compare.Canvases()[2]->TabObject(), found));
    EXPECT_EQ(found, compare.Canvases()[2].get());
    const auto *file = dynamic_cast<TOracleModuleComparerObject *>(compare.ModuleObject());
    EXPECT_FALSE(compare.TryGetCanvasForObject(file, found));
    EXPECT_EQ(found, nullptr);

    // Exports write the difference picture.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    main.SaveAsPNGToStream(png);
    EXPECT_EQ(QImage::fromData(png.data(), "PNG").size(), main.Image().size());
    EXPECT_ANY_THROW(main.SaveAsPNG(m_work.file(QStringLiteral("no/such/folder/main.png"))));

    // A new run starts from no canvases.
    compare.Reload();
    EXPECT_EQ(compare.Canvases().size(), 3u);
}

TEST_F(CompareCanvasTest, ThreeWayCompareTellsTheSidesApart)
{
    const QString old = m_work.file(QStringLiteral("orders_old.fmb"));
    const QString changed = m_work.file(QStringLiteral("orders_new.fmb"));
    saveChangedCopy(orders, old, {widerCustomerName()});
    // The new side moves the box of the notes page and renames the lines page, so
    // that the lines page of old and base has no counterpart there.
    const QList<QPair<QString, int>> tabs{{QStringLiteral("DETAIL_TABS"), D2FFO_CANVAS}};
    saveChangedCopy(orders, changed,
                    {{tabs + QList<QPair<QString, int>>{{QStringLiteral("PAGE_NOTES"), D2FFO_TAB_PAGE},
                                                        {QStringLiteral("NOTES_BOX"), D2FFO_GRAPHIC}},
                      D2FP_X_POS, 40},
                     {tabs + QList<QPair<QString, int>>{{QStringLiteral("PAGE_LINES"), D2FFO_TAB_PAGE}}, D2FP_NAME,
                      QStringLiteral("PAGE_ITEMS")}});
    TOracleModuleComparerFiles compare(nullptr, nullptr, std::make_shared<RenderingServices>());
    compare.SetIs3WayCompare(true);
    compare.SetFilenameOld(old);
    compare.SetFilenameNew(changed);
    compare.SetFilenameBase(orders);
    compare.Compare();

    QMap<QString, const TOracleModuleComparerCanvas *> byName;
    for (const auto &canvas : compare.Canvases())
        byName.insert(canvas->DisplayName(), canvas.get());
    ASSERT_EQ(byName.keys(), (QStringList{QStringLiteral("DETAIL_TABS_PAGE_ITEMS"),
                                          QStringLiteral("DETAIL_TABS_PAGE_LINES"),
                                          QStringLiteral("DETAIL_TABS_PAGE_NOTES"), QStringLiteral("MAIN_CANVAS")}));

    struct Expected
    {
        const char *name;
        bool oldChanged;
        bool newChanged;
    } cases[] = {{"MAIN_CANVAS", true, false},
                 {"DETAIL_TABS_PAGE_NOTES", false, true},
                 {"DETAIL_TABS_PAGE_LINES", false, false}};
    for (const Expected &c : cases) {
        const TOracleModuleComparerCanvas *canvas = byName.value(QLatin1String(c.name));
        EXPECT_EQ(bool(canvas->Changes() & mcChanged), c.oldChanged) << c.name;
        EXPECT_EQ(bool(canvas->Changes2() & mcChanged), c.newChanged) << c.name;
    }

    // Old against base in red, new against base in green over it.
    const TOracleModuleComparerCanvas *notes = byName.value(QStringLiteral("DETAIL_TABS_PAGE_NOTES"));
    const TOracleModuleComparerCanvas *main = byName.value(QStringLiteral("MAIN_CANVAS"));
    const QImage &base = notes->CanvasBase()->Image();
    ASSERT_FALSE(differingArea(notes->Image(), base).isEmpty());
    int greener = 0;
    int tinted = 0;
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            if (notes->Image().pixel(x, y) != base.pixel(x, y)) {
                ++tinted;
                greener += qGreen(notes->Image().pixel(x, y)) > qRed(notes->Image().pixel(x, y));
            }
    EXPECT_EQ(greener, tinted);
    if (qEnvironmentVariableIsSet("QUELVAR_KEEP_PICTURES")) {
        notes->SaveAsPNG(qEnvironmentVariable("QUELVAR_KEEP_PICTURES") + QStringLiteral("/notes3.png"));
        main->SaveAsPNG(qEnvironmentVariable("QUELVAR_KEEP_PICTURES") + QStringLiteral("/main3.png"));
    }
    EXPECT_FALSE(CanvasImagesDiffer(main->Image(), main->CanvasBase()->CompareTo(*main->CanvasOld())));

    // The lines page is gone on the new side; the renamed one is new there only and
    // shows its own picture.
    const TOracleModuleComparerCanvas *lines = byName.value(QStringLiteral("DETAIL_TABS_PAGE_LINES"));
    EXPECT_EQ(lines->CanvasNew(), nullptr);
    EXPECT_FALSE(CanvasImagesDiffer(lines->Image(), lines->CanvasOld()->CompareTo(*lines->CanvasBase())));
    const TOracleModuleComparerCanvas *items = byName.value(QStringLiteral("DETAIL_TABS_PAGE_ITEMS"));
    ASSERT_NE(items->CanvasNew(), nullptr);
    EXPECT_EQ(items->ModuleObjectCount(), 1);
    EXPECT_TRUE(items->Changes2() & mcAdded);
    EXPECT_FALSE(CanvasImagesDiffer(items->Image(), items->CanvasNew()->Image()));
}
