// The explorer's canvas pictures follow edits of the module: the tree's picture
// rows, the canvas viewer and the exported pictures show the module as it stands.

#include "explore_pages_test_support.h"

#include "model/canvas/modulecanvas.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/viewers/canvasshow.h"
#include "modules/viewers/canvasviewer.h"
#include "modules/viewers/viewerroutes.h"
#include "oracleapi/metadata/formsconstants.h"
#include "reporting/templates/templatemanager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>

using namespace explorepagestest;

namespace {

const QString mainCanvas = QStringLiteral("MAIN_CANVAS");

class ExplorerPicturesTest : public ExplorerPageTest
{
protected:
    void TearDown() override
    {
        SetPropExplorerViewerRoutes({}, {});
        ExplorerPageTest::TearDown();
    }

    // The picture row of a canvas.
    static QTreeWidgetItem *pictureNode(TFramePropExplorer *page, const QString &name)
    {
        return firstNodeOf<TOracleModuleCanvas>(
            page, [&](const TOracleModuleCanvas *c) { return c->DisplayName() == name; });
    }

    static const TOracleModuleCanvas *pictureOf(const TFramePropExplorer *page, const QTreeWidgetItem *node)
    {
        return dynamic_cast<const TOracleModuleCanvas *>(page->ItemOf(node));
    }

    // The row of a module object (not of a picture) of the type and name.
    static QTreeWidgetItem *objectNode(TFramePropExplorer *page, TOracleObjectType type, const QString &name)
    {
        return firstNodeOf<TOracleModuleObject>(page, [&](const TOracleModuleObject *o) {
            return !o->IsView() && o->ObjectType() == type && o->DisplayName() == name;
        });
    }

    // What the tree shows of a row, with its parents expanded and scrolled to the top.
    static QImage rowShot(TFramePropExplorer *page, QTreeWidgetItem *node)
    {
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        page->vt->scrollToItem(node, QAbstractItemView::PositionAtTop);
        waitFor([] { return true; });
        QCoreApplication::processEvents();
        return page->vt->viewport()->grab().toImage().copy(page->vt->visualItemRect(node));
    }

    // Runs a context-menu entry of the tree on a node.
    static void runMenuEntry(TFramePropExplorer *page, QTreeWidgetItem *node, QAction *TFramePropExplorer::*entry)
    {
        std::unique_ptr<QMenu> menu(page->ContextMenuFor(node));
        QAction *action = page->*entry;
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    // The item ID's Back Color, which the main canvas's drawing uses: red, its own.
    static TOracleModuleProperty *idBackColor(TFramePropExplorer *page)
    {
        QTreeWidgetItem *node = objectNode(page, ootD2FFO_ITEM, QStringLiteral("ID"));
        const auto *item = node ? dynamic_cast<const TOracleModuleObject *>(page->ItemOf(node)) : nullptr;
        return item ? item->GetProperty(D2FP_BACK_COLOR) : nullptr;
    }

    // The sample form with a gray Back Color on the property class PC_TEXT_ITEM and
    // a red one of its own on the item ID, which inherits from that class.
    QString redIdForm()
    {
        const QString file = sample(QStringLiteral("orders.fmb"));
        TOracleModuleLoader form;
        form.Load(file);
        const auto named = [&](TOracleObjectType type, const QString &name) -> TOracleModuleObject * {
            for (TOracleModuleObject *object : form.GetAllObjects())
                if (object->ObjectType() == type && object->DisplayName() == name)
                    return object;
            return nullptr;
        };
        TOracleModuleObject *propertyClass = named(ootD2FFO_PROP_CLASS, QStringLiteral("PC_TEXT_ITEM"));
        TOracleModuleObject *id = named(ootD2FFO_ITEM, QStringLiteral("ID"));
        EXPECT_TRUE(propertyClass && id);
        if (!propertyClass || !id)
            return file;
        form.SetTextProp(propertyClass->OracleObject(), D2FP_BACK_COLOR, QStringLiteral("gray"));
        form.SetTextProp(id->OracleObject(), D2FP_BACK_COLOR, QStringLiteral("red"));
        form.SetIsChanged(true);
        form.Save();
        return file;
    }

    static QImage comparable(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

    static QStringList exportedCanvasNames(const QString &json)
    {
        QStringList names;
        const TJson data = TJson::parse(testsupport::readAll(json).toStdString());
        if (data.contains("Canvases"))
            for (const TJson &canvas : data["Canvases"])
                names << QString::fromStdString(canvas["name"].get<std::string>());
        return names;
    }
};

} // namespace

// The edits of one turn of the event loop are drawn once, after that turn; the
// picture row then shows the new drawing.
TEST_F(ExplorerPicturesTest, PictureRowFollowsAnEditOnceTheEventLoopTurns)
{
    TFramePropExplorer *page = open(redIdForm());
    QTreeWidgetItem *picture = pictureNode(page, mainCanvas);
    ASSERT_TRUE(picture);
    const TOracleModuleCanvas *canvas = pictureOf(page, picture);
    const QImage before = canvas->Image();
    const quint64 revision = canvas->Revision();
    const QImage rowBefore = rowShot(page, picture);

    TOracleModuleProperty *color = idBackColor(page);
    ASSERT_TRUE(color);
    ASSERT_EQ(color->DisplayValue(), QStringLiteral("red"));
    runMenuEntry(page, page->MakeNodeOf(color), &TFramePropExplorer::actInheritProperty);
    ASSERT_EQ(color->DisplayValue(), QStringLiteral("gray"));
    EXPECT_FALSE(messageTitles(page).contains(QStringLiteral("Error")));
    // A second edit in the same turn.
    color->SetValue(nullptr, QStringLiteral("green"));
    EXPECT_EQ(canvas->Revision(), revision) << "drawn before the turn ended";

    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->Revision(), revision + 1);
    EXPECT_NE(comparable(canvas->Image()), comparable(before));
    EXPECT_FALSE(canvas->IsOutOfDate());
    ASSERT_EQ(pictureNode(page, mainCanvas), picture);
    EXPECT_NE(rowShot(page, picture), rowBefore);
}

// An export right after an edit writes the picture of the module as it stands,
// whether or not the event loop turned in between.
TEST_F(ExplorerPicturesTest, ExportedPicturesShowTheEditedModule)
{
    TFramePropExplorer *page = open(redIdForm());
    const QString first = out(QStringLiteral("before.json"));
    page->ExportTo(page->actExportJSON, first);
    const QImage before(out(QStringLiteral("before_MAIN_CANVAS.png")));
    ASSERT_FALSE(before.isNull());

    TOracleModuleProperty *color = idBackColor(page);
    ASSERT_TRUE(color);
    ASSERT_EQ(color->DisplayValue(), QStringLiteral("red"));
    color->InheritProperty(nullptr);
    ASSERT_EQ(color->DisplayValue(), QStringLiteral("gray"));
    const QString second = out(QStringLiteral("after.json"));
    page->ExportTo(page->actExportJSON, second);
    const QImage after(out(QStringLiteral("after_MAIN_CANVAS.png")));
    ASSERT_FALSE(after.isNull());
    EXPECT_NE(comparable(after), comparable(before));
    const QTreeWidgetItem *picture = pictureNode(page, mainCanvas);
    ASSERT_TRUE(picture);
    EXPECT_EQ(comparable(after), comparable(pictureOf(page, picture)->Image()));
}

// A deleted canvas leaves the exports (no entry, no picture) and its viewer closes;
// the other canvases stay.
TEST_F(ExplorerPicturesTest, ADeletedCanvasLeavesTheExportsAndClosesItsViewer)
{
    SetPropExplorerViewerRoutes({}, [](TApplicationModule *m, TOracleModuleCanvas *c) { ShowCanvasViewer(m, c); });
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    QTreeWidgetItem *picture = pictureNode(page, mainCanvas);
    ASSERT_TRUE(picture);
    page->vt->setCurrentItem(picture);
    page->vt->setFocus();
    QTest::keyClick(page->vt, Qt::Key_Return);
    QPointer<TFrameCanvasShow> viewer = module->ContainsFrameClass<TFrameCanvasShow>();
    ASSERT_TRUE(viewer);
    ASSERT_EQ(viewer->ModuleCanvas(), pictureOf(page, picture));

    const QString first = out(QStringLiteral("before.json"));
    page->ExportTo(page->actExportJSON, first);
    const QStringList canvasesBefore = exportedCanvasNames(first);
    ASSERT_TRUE(canvasesBefore.contains(mainCanvas));

    QTreeWidgetItem *canvasNode = objectNode(page, ootD2FFO_CANVAS, mainCanvas);
    ASSERT_TRUE(canvasNode);
    runMenuEntry(page, canvasNode, &TFramePropExplorer::actDeleteObject);
    EXPECT_FALSE(messageTitles(page).contains(QStringLiteral("Error")));
    EXPECT_EQ(pictureNode(page, mainCanvas), nullptr);
    EXPECT_TRUE(!viewer || viewer->Closing());

    const QString second = out(QStringLiteral("after.json"));
    page->ExportTo(page->actExportJSON, second);
    QStringList expected = canvasesBefore;
    expected.removeAll(mainCanvas);
    EXPECT_EQ(exportedCanvasNames(second), expected);
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("after_MAIN_CANVAS.png"))));
    const QStringList written = QDir(QFileInfo(second).path()).entryList({QStringLiteral("after_*.png")});
    EXPECT_EQ(written.size(), expected.size()) << written.join(QLatin1Char(' ')).toStdString();

    EXPECT_TRUE(waitFor([&] { return viewer.isNull(); }));
    EXPECT_EQ(module->ContainsFrameClass<TFrameCanvasShow>(), nullptr);
}

// A new load of the file frees the pictures of the load before: an open viewer lets
// go of its canvas and closes instead of showing a freed picture, and the new
// load's picture opens a viewer of its own.
TEST_F(ExplorerPicturesTest, ANewLoadClosesTheViewerOfAPictureItFrees)
{
    SetPropExplorerViewerRoutes({}, [](TApplicationModule *m, TOracleModuleCanvas *c) { ShowCanvasViewer(m, c); });
    const QString file = sample(QStringLiteral("orders.fmb"));
    const auto openViewer = [this](TFramePropExplorer *page) -> TFrameCanvasShow * {
        QTreeWidgetItem *picture = pictureNode(page, mainCanvas);
        if (!picture)
            return nullptr;
        page->vt->setCurrentItem(picture);
        page->vt->setFocus();
        QTest::keyClick(page->vt, Qt::Key_Return);
        return module->ContainsFrameClass<TFrameCanvasShow>();
    };
    TFramePropExplorer *first = open(file);
    QPointer<TFrameCanvasShow> viewer = openViewer(first);
    ASSERT_TRUE(viewer);

    // The file selection page takes the tree page's place and starts the new load.
    const QPointer<TFramePropExplorer> replaced(first);
    TApplicationFrame *param = module->ShowParam(first);
    ASSERT_TRUE(waitFor([&] { return replaced.isNull(); }));
    module->LoadAndShowModule(param);
    TFramePropExplorer *page = module->ContainsFrameClass<TFramePropExplorer>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return !module->ModuleLoader()->IsRunning() && page->Title2().isEmpty(); }));
    QCoreApplication::processEvents();
    if (viewer && !viewer->Closing()) {
        ADD_FAILURE() << "the viewer of a freed picture stayed open";
        // Coming to the front, it reads its picture again.
        viewer->Show();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitFor([&] { return viewer.isNull(); }));

    const TFrameCanvasShow *fresh = openViewer(page);
    ASSERT_TRUE(fresh);
    const QTreeWidgetItem *picture = pictureNode(page, mainCanvas);
    ASSERT_TRUE(picture);
    EXPECT_EQ(fresh->ModuleCanvas(), pictureOf(page, picture));
    EXPECT_EQ(fresh->Viewer()->Picture(), pictureOf(page, picture)->Image());
}

// A tab canvas shows itself through its pages: each page's picture is a leaf row
// below the page's own row.
TEST_F(ExplorerPicturesTest, ATabPagesPictureHangsBelowThePage)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    for (const QString &name : {QStringLiteral("DETAIL_TABS_PAGE_LINES"), QStringLiteral("DETAIL_TABS_PAGE_NOTES")}) {
        const QTreeWidgetItem *picture = pictureNode(page, name);
        ASSERT_TRUE(picture) << name.toStdString();
        const TOracleModuleCanvas *canvas = pictureOf(page, picture);
        ASSERT_TRUE(canvas->TabObject());
        EXPECT_EQ(page->ItemOf(picture->parent()), canvas->TabObject()) << name.toStdString();
        EXPECT_EQ(picture->childCount(), 0) << name.toStdString();
    }
}
