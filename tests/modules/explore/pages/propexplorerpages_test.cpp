// The property explorer's pages driven through their widgets on the sample
// modules of the simulated 12c home.

#include "explore_pages_test_support.h"

#include "../../../shell/pages/pages_test_support.h"
#include "../../../shell/pages/findbar_test_support.h"

#include "model/canvas/modulecanvas.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/explore/pages/apiinfopanel.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"
#include "shell/dbconnect/dbconnection.h"
#include "shell/framework/htmlpanel.h"
#include "shell/recentfiles/rcufilelist.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>

using namespace explorepagestest;

namespace {

// Counts the nodes not hidden themselves nor below a hidden node.
int visibleCount(TFramePropExplorer *page, const std::function<bool(const TOracleModuleBase *)> &kind)
{
    // The page makes tree nodes on demand, so without this call the count would cover only the
    // rows made so far.
    page->MakeAllNodes();
    int count = 0;
    for (QTreeWidgetItemIterator it(page->vt); *it; ++it) {
        bool shown = !(*it)->isHidden();
        // isHidden() tells only whether the node itself was hidden, so the parents are walked up
        // to the root. A collapsed parent does not count as hidden: the number follows the filter,
        // not the expansion state.
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            shown = shown && !p->isHidden();
        if (shown && kind(page->ItemOf(*it)))
            ++count;
    }
    return count;
}

bool isProperty(const TOracleModuleBase *item)
{
    // The cast yields null for a null item too, so a node without an item counts as no property.
    // isObject works the same way.
    return dynamic_cast<const TOracleModuleProperty *>(item) != nullptr;
}

bool isObject(const TOracleModuleBase *item)
{
    return dynamic_cast<const TOracleModuleObject *>(item) != nullptr;
}

void pressKey(TFramePropExplorer *page, Qt::Key key)
{
    // The key goes straight to the tree widget; whatever the handler queued is delivered before
    // the caller looks at the result.
    QTest::keyClick(page->vt, key);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(ExplorerPageTest, LoadShowsTheTreeWithTitlesAndCounts)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Property Explorer - orders.fmb"));
    EXPECT_EQ(page->Title(), QStringLiteral("Property Explorer"));
    EXPECT_EQ(page->SubTitle(), sample(QStringLiteral("orders.fmb")));
    EXPECT_TRUE(page->SubTitle2().startsWith(QLatin1String("Extracted "))) << page->SubTitle2().toStdString();
    EXPECT_TRUE(page->SubTitle2().contains(QLatin1String(" Objects / "))) << page->SubTitle2().toStdString();
    // This has to hold before the next lines, which use the first top-level item without a check.
    ASSERT_EQ(page->vt->topLevelItemCount(), 1);
    EXPECT_TRUE(page->vt->topLevelItem(0)->isExpanded());
    EXPECT_EQ(page->vt->headerItem()->text(0), QStringLiteral("Object/Property"));
    EXPECT_EQ(page->vt->headerItem()->text(1), QStringLiteral("Dflt."));
    EXPECT_EQ(page->vt->headerItem()->text(2), QStringLiteral("Value"));
    // Objects are bold, properties not; each item has its node.
    QTreeWidgetItem *block = nodeNamed(page, QStringLiteral("ORDERS"));
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->font(0).bold());
    QTreeWidgetItem *prop = firstNodeOf<TOracleModuleProperty>(page);
    ASSERT_TRUE(prop);
    EXPECT_FALSE(prop->font(0).bold());
    // ItemOf and NodeOf have to be each other's inverse: going from the node to its item and back
    // must end at the same node.
    EXPECT_EQ(page->NodeOf(page->ItemOf(prop)), prop);
    // The module has just been loaded and not changed, and these three actions are expected to be
    // disabled in that state.
    EXPECT_FALSE(page->actReload->isEnabled());
    EXPECT_FALSE(page->actExportExcel->isEnabled());
    EXPECT_FALSE(page->actPrint->isEnabled());
}

TEST_F(ExplorerPageTest, TheDefaultColumnShowsTheValuePictureWithItsSignAsHint)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    ASSERT_TRUE(page);
    // Counts the rows that have a picture. Without the check at the end, a tree with no pictures
    // at all would pass the loop.
    int checked = 0;
    page->MakeAllNodes();
    for (QTreeWidgetItemIterator it(page->vt); *it; ++it) {
        const TOracleModuleBase *item = page->ItemOf(*it);
        if (!item)
            continue;
        // A negative index means that the item has no value picture; 0 is already a valid one. The
        // icon of column 1 must be present in exactly those rows.
        const bool hasValuePicture = item->ImageIndexValue() >= 0;
        EXPECT_EQ(!(*it)->icon(1).isNull(), hasValuePicture) << item->DisplayName().toStdString();
        // No stand-in characters where the picture belongs.
        EXPECT_TRUE((*it)->text(1).isEmpty()) << item->DisplayName().toStdString();
        EXPECT_EQ((*it)->toolTip(1), item->ImageValueText());
        checked += hasValuePicture ? 1 : 0;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(ExplorerPageTest, FiltersHideAndShowWithoutReloading)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    // Both counts are taken before the first filter is set. They are the reference for the
    // objects-only filter, which must keep all objects, and for the return to showing everything.
    const int properties = visibleCount(page, isProperty);
    const int objects = visibleCount(page, isObject);
    ASSERT_GT(properties, 0);
    page->actObjectsOnly->trigger();
    EXPECT_TRUE(page->actObjectsOnly->isChecked());
    // Triggering one filter has to uncheck the other, and the module has to carry the same mode as
    // the checked action.
    EXPECT_FALSE(page->actShowAll->isChecked());
    EXPECT_EQ(module->FilterMode(), efmObjectsOnly);
    EXPECT_EQ(visibleCount(page, isProperty), 0);
    EXPECT_EQ(visibleCount(page, isObject), objects);
    page->actHideDefault->trigger();
    const int changed = visibleCount(page, isProperty);
    // Some properties have to disappear and some have to stay: a filter that hides none or hides
    // all of them would fail one of these two checks.
    EXPECT_LT(changed, properties);
    EXPECT_GT(changed, 0);
    page->actShowAll->trigger();
    // The full number comes back although no load was started in between, so filtering only hides
    // nodes and does not remove them.
    EXPECT_EQ(visibleCount(page, isProperty), properties);
}

TEST_F(ExplorerPageTest, FindStopsOnObjectNamesOnlyWhenAsked)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    page->vt->expandAll();
    // A text that is a property value somewhere but also the name of an object.
    QTreeWidgetItem *block = nodeNamed(page, QStringLiteral("ORDERS"));
    ASSERT_TRUE(block);
    // The third flag limits the search to object names. It is true here and false in the search
    // for ORDER_ID below, which has to reach a property.
    page->FindFromStart(QStringLiteral("orders"), false, true, nullptr);
    ASSERT_TRUE(page->vt->currentItem());
    EXPECT_TRUE(isObject(page->ItemOf(page->vt->currentItem())));
    EXPECT_EQ(page->vt->selectedItems().size(), 1);
    // Names only: every stop is an object; otherwise properties stop too.
    for (int i = 0; i < 5; ++i) {
        page->FindNext();
        EXPECT_TRUE(isObject(page->ItemOf(page->vt->currentItem())));
    }
    page->FindFromStart(QStringLiteral("ORDER_ID"), true, false, nullptr);
    bool propertyHit = false;
    // At most 20 stops are examined. The current row is checked before moving on, so the hit of
    // FindFromStart itself counts, and the result is kept even though FindNext runs once more
    // after it.
    for (int i = 0; i < 20 && !propertyHit; ++i) {
        propertyHit = isProperty(page->ItemOf(page->vt->currentItem()));
        page->FindNext();
    }
    EXPECT_TRUE(propertyHit);
    // No match leaves the selection where it is.
    QTreeWidgetItem *before = page->vt->currentItem();
    page->FindNextText(QStringLiteral("no such text anywhere"), false, false, nullptr);
    EXPECT_EQ(page->vt->currentItem(), before);
}

TEST_F(ExplorerPageTest, FindFromTheBeginningCanStopOnTheFirstRow)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    QTreeWidgetItem *root = page->vt->topLevelItem(0);
    // Searches for the root's own text. A search that began behind the first row would pass the
    // root by.
    page->FindFromStart(root->text(0), true, true, nullptr);
    EXPECT_EQ(page->vt->currentItem(), root);
}

TEST_F(ExplorerPageTest, FindBackwardFromTheFirstHitWrapsToTheLast)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    page->vt->expandAll();
    // The last argument gives the helper a text that identifies the current hit. The node's
    // address serves for this, because several rows can show the same text while each has its own
    // node.
    findbartest::expectBackwardFindWrapsToTheLastHit(page, QStringLiteral("order"), true, [page] {
        return QString::number(quintptr(page->vt->currentItem()));
    });
}

TEST_F(ExplorerPageTest, FindAgainWithoutTheBarWrapsAndTellsAMiss)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    page->vt->expandAll();
    // As in the backward test, the address of the current node tells one hit from another.
    findbartest::expectFindAgainWithoutTheBarWrapsAndTellsAMiss(page, QStringLiteral("order"), true, [page] {
        return QString::number(quintptr(page->vt->currentItem()));
    });
}

TEST_F(ExplorerPageTest, FindBarIsRelabelledAndRemembersItsState)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    // The call returns the new bar, or null when the page already has one open; both results are
    // checked in this test.
    TFrameFindDialog *bar = OpenFrameFindDialog(page);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->cbWholeWords->text(), QStringLiteral("Search only Object Names"));
    EXPECT_TRUE(bar->cbWholeWords->isChecked());
    // The search is made with the names-only flag off and the bar passed in. The reopened bar has
    // to show that flag and the text, although a first bar starts with the box checked.
    page->FindFromStart(QStringLiteral("ORDERS"), false, false, bar);
    // A second bar only focuses the first.
    EXPECT_EQ(OpenFrameFindDialog(page), nullptr);
    page->actEscape->trigger();
    // Escape detaches the bar from the page. From here on the test uses only the pointer of the
    // bar that is opened next.
    EXPECT_EQ(page->FindDialog(), nullptr);
    TFrameFindDialog *again = OpenFrameFindDialog(page);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->cbWholeWords->isChecked());
    EXPECT_EQ(again->cbFind->currentText(), QStringLiteral("ORDERS"));
}

TEST_F(ExplorerPageTest, LeftAndRightWalkTheTree)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    QTreeWidgetItem *root = page->vt->topLevelItem(0);
    page->vt->setCurrentItem(root);
    page->vt->setFocus();
    // The root has no parent, so Left must leave the focus on it.
    pressKey(page, Qt::Key_Left);
    EXPECT_EQ(page->vt->currentItem(), root);
    // The root is already expanded after a load, so Right steps to a child at once and does not
    // spend the key on expanding.
    pressKey(page, Qt::Key_Right);
    QTreeWidgetItem *child = page->vt->currentItem();
    ASSERT_NE(child, root);
    EXPECT_EQ(child->parent(), root);
    pressKey(page, Qt::Key_Left);
    EXPECT_EQ(page->vt->currentItem(), root);
    // Moving by key has to take the selection along, leaving the root as the single selected row.
    EXPECT_EQ(page->vt->selectedItems(), QList<QTreeWidgetItem *>{root});
}

TEST_F(ExplorerPageTest, PathBarLinksFollowNodesAndIgnoreRemovedOnes)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    QTreeWidgetItem *block = nodeNamed(page, QStringLiteral("ORDERS"));
    ASSERT_TRUE(block);
    page->vt->setCurrentItem(block);
    // The path bar is filled some time after the current row changes, so its text is waited for
    // and not read straight away.
    ASSERT_TRUE(waitFor([&] { return page->PathBarHtml().contains(QLatin1String("ORDERS</a>")); }));
    const QString html = page->PathBarHtml();
    EXPECT_TRUE(html.contains(QLatin1String(" &gt; "))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("<img src=\"frmicon://"))) << html.toStdString();
    // The link of the root node brings the focus and selection there.
    const qsizetype start = html.indexOf(QLatin1String("<a href=\"")) + 9;
    // The 9 added above is the length of the opening text up to and including the quote. For <a
    // href="x"> at position 0 the link starts at 9, the next quote is at 10, and mid(9, 1) gives
    // x. The first link in the bar belongs to the root.
    const QString rootLink = html.mid(start, html.indexOf(QLatin1Char('"'), start) - start);
    page->PathLinkClicked(rootLink);
    EXPECT_EQ(page->vt->currentItem(), page->vt->topLevelItem(0));
    // A link to a node that is gone does nothing.
    page->vt->setCurrentItem(block);
    // Waits for the text to end with the block's link, since the bar may still show the path of
    // the root that was focused a moment ago.
    ASSERT_TRUE(waitFor([&] { return page->PathBarHtml().endsWith(QLatin1String("ORDERS</a>")); }));
    const QString blockHtml = page->PathBarHtml();
    // The last link is the block's own, as the path runs from the root down to the focused row.
    const qsizetype last = blockHtml.lastIndexOf(QLatin1String("<a href=\"")) + 9;
    const QString blockLink = blockHtml.mid(last, blockHtml.indexOf(QLatin1Char('"'), last) - last);
    auto *obj = dynamic_cast<TOracleModuleObject *>(page->ItemOf(block));
    ASSERT_TRUE(obj);
    // After the next two calls neither obj nor block may be used any more. Only the link text
    // copied before is needed, and it has to lead nowhere now.
    obj->DeleteObject(nullptr);
    obj->Free();
    EXPECT_EQ(nodeNamed(page, QStringLiteral("ORDERS")), nullptr);
    page->vt->setCurrentItem(page->vt->topLevelItem(0));
    page->PathLinkClicked(blockLink);
    EXPECT_EQ(page->vt->currentItem(), page->vt->topLevelItem(0));
}

TEST_F(ExplorerPageTest, PanelFieldsFollowTheFocusedItem)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    page->actShowApiInfo->trigger();
    EXPECT_TRUE(page->apiPanel->isVisible());
    EXPECT_TRUE(QvarSettings().PropExplorerPrgInfo());
    TApiInfoPanel *panel = page->apiPanel;

    // A property of a block.
    QTreeWidgetItem *block = nodeNamed(page, QStringLiteral("ORDERS"));
    ASSERT_TRUE(block);
    QTreeWidgetItem *prop = nullptr;
    // Looks for the first property directly below the block. The children exist because nodeNamed
    // has made all nodes. Without a hit prop stays null and the check below ends the test.
    for (int i = 0; i < block->childCount() && !prop; ++i)
        if (isProperty(page->ItemOf(block->child(i))))
            prop = block->child(i);
    ASSERT_TRUE(prop);
    page->vt->setCurrentItem(prop);
    // The panel is filled with a delay after the focus moves, so the first filled field is awaited
    // before the others are read.
    ASSERT_TRUE(waitFor([&] { return !panel->edD2FP->text().isEmpty(); }));
    EXPECT_TRUE(panel->edD2FP->text().startsWith(QLatin1String("D2FP_")));
    EXPECT_EQ(panel->edD2FFO->text(), QStringLiteral("D2FFO_BLOCK"));
    EXPECT_TRUE(panel->edType->text().startsWith(QLatin1String("D2FP_TYP_")));
    // The focused row is a property, but the script fetches the block, the object the property
    // belongs to.
    EXPECT_TRUE(panel->edScript->text().contains(QLatin1String("Generic_FindObj(frm, 'ORDERS',D2FFO_BLOCK);")))
        << panel->edScript->text().toStdString();
    EXPECT_TRUE(page->btnEditProperty->isEnabled());
    EXPECT_TRUE(panel->btnD2FP->isEnabled());
    EXPECT_TRUE(panel->lblScripts->isEnabled());
    panel->btnD2FFO->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("D2FFO_BLOCK"));

    // The block itself.
    page->vt->setCurrentItem(block);
    // edD2FFO reads D2FFO_BLOCK for the property and for the block alike, so it cannot show that
    // the panel was refreshed. edType can: it is filled for the property and empty for an object.
    ASSERT_TRUE(waitFor([&] { return panel->edType->text().isEmpty(); }));
    EXPECT_EQ(panel->edD2FFO->text(), QStringLiteral("D2FFO_BLOCK"));
    EXPECT_EQ(panel->edD2FP->text(), QStringLiteral("D2FP_BLOCK"));
    EXPECT_FALSE(panel->btnType->isEnabled());
    EXPECT_FALSE(panel->lblType->isEnabled());
    EXPECT_FALSE(page->btnEditProperty->isEnabled());
    EXPECT_FALSE(panel->edScript->text().contains(QLatin1String("logadd")));

    // A child list of the block.
    QTreeWidgetItem *list = firstNodeOf<TOracleModuleNode>(page, [](const TOracleModuleNode *n) {
        // Empty lists and lists of other objects are passed over, because the test needs a list
        // that belongs to ORDERS and has entries.
        return !n->Objects().empty() && n->ParentObject() && n->ParentObject()->DisplayName() == QLatin1String("ORDERS");
    });
    ASSERT_TRUE(list);
    page->vt->setCurrentItem(list);
    // Only the script of a list walks siblings in a while loop, so this text tells that the panel
    // has moved on from the block.
    ASSERT_TRUE(waitFor([&] { return panel->edScript->text().contains(QLatin1String("while vObj<>0 do")); }));
    EXPECT_FALSE(panel->edD2FP->text().isEmpty());
    EXPECT_FALSE(panel->edD2FFO->text().isEmpty());
    EXPECT_TRUE(panel->edScript->text().contains(QLatin1String("d2fp_next")));
}

TEST_F(ExplorerPageTest, ReportsModulesUseTheReportsLabels)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("emp_report.rdf")));
    // The labels are checked without focusing a row: loading a Reports module is enough to change
    // them.
    EXPECT_EQ(page->apiPanel->lblD2FP->text(), QStringLiteral("D2RP:"));
    EXPECT_EQ(page->apiPanel->lblD2FFO->text(), QStringLiteral("D2RRO:"));
    EXPECT_EQ(page->apiPanel->lblD2FC->text(), QStringLiteral("D2RC:"));
    page->vt->setCurrentItem(page->vt->topLevelItem(0));
    // Selecting the root gives a module level script. It is filled in later, hence the wait before
    // its text is examined.
    ASSERT_TRUE(waitFor([&] { return !page->apiPanel->edScript->text().isEmpty(); }));
    EXPECT_TRUE(page->apiPanel->edScript->text().contains(QLatin1String("rep := RepAPI_LoadModule(")));
}

TEST_F(ExplorerPageTest, DeleteObjectRemovesItsNodesAndAViewerRouteStaysSafe)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    // A viewer stands for the property it shows; the route remembers it.
    TOracleModuleProperty *shown = nullptr;
    // The lambda writes to the local variable shown, so the routes are set back to empty ones
    // further down, while that variable still exists.
    SetPropExplorerViewerRoutes([&](TApplicationModule *, TOracleModuleProperty *prop, int) { shown = prop; }, {});
    QTreeWidgetItem *block = nodeNamed(page, QStringLiteral("ORDERS"));
    ASSERT_TRUE(block);
    QTreeWidgetItem *prop = nullptr;
    for (int i = 0; i < block->childCount() && !prop; ++i)
        if (isProperty(page->ItemOf(block->child(i))))
            prop = block->child(i);
    ASSERT_TRUE(prop);
    page->vt->setCurrentItem(prop);
    page->vt->setFocus();
    pressKey(page, Qt::Key_Return);
    // Enter on a property row has to hand the route the very item behind that row. This is
    // compared before the block is deleted, because shown, prop and block must not be used
    // afterwards.
    EXPECT_EQ(shown, page->ItemOf(prop));

    // ContextMenuFor also sets the enabled state of the actions for the given node, so they are
    // checked only after this call. The test deletes the menu it gets back.
    QMenu *menu = page->ContextMenuFor(block);
    EXPECT_TRUE(page->actDeleteObject->isEnabled());
    EXPECT_FALSE(page->actCreateObject->isEnabled());
    EXPECT_FALSE(page->actInheritProperty->isEnabled());
    page->actDeleteObject->trigger();
    delete menu;
    EXPECT_EQ(nodeNamed(page, QStringLiteral("ORDERS")), nullptr);
    EXPECT_TRUE(module->ModuleLoader()->IsChanged());
    SetPropExplorerViewerRoutes({}, {});

    // The property menu: no delete, inherit and value copy offered.
    QTreeWidgetItem *other = firstNodeOf<TOracleModuleProperty>(page);
    ASSERT_TRUE(other);
    menu = page->ContextMenuFor(other);
    EXPECT_FALSE(page->actDeleteObject->isEnabled());
    EXPECT_TRUE(page->actInheritProperty->isEnabled());
    EXPECT_TRUE(page->actCopyValue->isEnabled());
    page->actCopyPath->trigger();
    // The copied path is compared with the item's own path, using a backslash between the parts.
    EXPECT_EQ(QApplication::clipboard()->text(), page->ItemOf(other)->GetPath(true, false, QLatin1Char('\\')));
    delete menu;
}

TEST_F(ExplorerPageTest, SaveAsWritesTheChosenFileAndReportsIt)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    const QString target = out(QStringLiteral("copy.fmb"));
    QString title;
    // The answer has to be arranged before SaveModuleAs is called, since that call does not return
    // until the dialog is closed.
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        dialog->selectFile(target);
        // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class.
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_TRUE(page->SaveModuleAs());
    EXPECT_EQ(title, QStringLiteral("Save file as .. "));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(messageTitles(page).contains(QStringLiteral("Module saved successfully")));
    // The page names the file it is now showing.
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Property Explorer - copy.fmb"));
    EXPECT_EQ(page->SubTitle(), target);
}

// The module's file written by someone else after the page read it: the page says
// so, once, when it comes to the front; Save asks first. Cancel keeps the edit and
// the other writer's bytes; Overwrite writes the page's module.
TEST_F(ExplorerPageTest, SaveAsksBeforeItReplacesAModuleChangedOnDisk)
{
    // Counts the panels and does not just look for one, so that a second, repeated notice would be
    // noticed.
    const auto changedPanels = [](const TFramePropExplorer *page) {
        return int(messageTitles(page).count(QStringLiteral("Changed on disk")));
    };
    const QString file = out(QStringLiteral("orders.fmb"));
    // The test overwrites its module, so it works on a copy in the output folder and leaves the
    // sample as it is.
    ASSERT_TRUE(QFile::copy(sample(QStringLiteral("orders.fmb")), file));
    TFramePropExplorer *page = open(file);
    auto *obj = dynamic_cast<TOracleModuleObject *>(page->ItemOf(nodeNamed(page, QStringLiteral("ORDERS"))));
    ASSERT_TRUE(obj);
    obj->DeleteObject(nullptr);
    obj->Free();
    ASSERT_TRUE(module->ModuleLoader()->IsChanged());
    // The original bytes plus a suffix: the content certainly differs from what the page has read,
    // and the later comparisons can tell whether the file was written again.
    const QByteArray theirs = testsupport::readAll(file) + QByteArray("written by a colleague");
    {
        // The inner scope closes the file, which flushes the bytes to disk before the page looks
        // at it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(theirs);
    }
    // Shown twice on purpose: the first time has to bring up the notice, the second must not add
    // another.
    page->TriggerDoShow();
    page->TriggerDoShow();
    EXPECT_EQ(changedPanels(page), 1);
    {
        // The answer applies for as long as this object lives, and asked collects the files the
        // page asked about. The block ends before the next one sets a different answer.
        pagestest::ScopedDiskChangeAnswer question(TDiskChangeAnswer::Cancel);
        page->actSave->trigger();
        EXPECT_EQ(question.asked, QStringList{file});
        EXPECT_EQ(testsupport::readAll(file), theirs);
        EXPECT_TRUE(module->ModuleLoader()->IsChanged());
        EXPECT_FALSE(messageTitles(page).contains(QStringLiteral("Module saved successfully")));
    }
    {
        pagestest::ScopedDiskChangeAnswer question(TDiskChangeAnswer::Overwrite);
        page->actSave->trigger();
        EXPECT_EQ(question.asked, QStringList{file});
        // The saved module lacks the deleted block and the appended text, so the bytes must differ
        // from the other writer's. Only now may the change flag go back to false.
        EXPECT_NE(testsupport::readAll(file), theirs);
        EXPECT_FALSE(module->ModuleLoader()->IsChanged());
        EXPECT_TRUE(messageTitles(page).contains(QStringLiteral("Module saved successfully")));
    }
    // Saved, the file is the page's again: the next save asks nothing.
    pagestest::ScopedDiskChangeAnswer question(TDiskChangeAnswer::Cancel);
    // The answer stays Cancel, but it is not needed: an empty list proves that the question was
    // not put at all.
    page->actSave->trigger();
    EXPECT_TRUE(question.asked.isEmpty());
}

TEST_F(ExplorerPageTest, CanCloseAsksAndACancelledSaveKeepsThePage)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    auto *obj = dynamic_cast<TOracleModuleObject *>(page->ItemOf(nodeNamed(page, QStringLiteral("ORDERS"))));
    ASSERT_TRUE(obj);
    obj->DeleteObject(nullptr);
    obj->Free();
    ASSERT_TRUE(module->ModuleLoader()->IsChanged());
    QString question;
    // Two dialogs follow each other inside CanClose. The first handler answers the question and,
    // while doing so, arranges the answer to the save dialog.
    answerNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_TRUE(box);
        question = box->text();
        // Yes opens the save dialog, which is cancelled.
        answerNextModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
        // The second answer is arranged before this click. Its timer can fire only after this
        // handler has returned, when the message box is closed and the save dialog is the active
        // one.
        box->button(QMessageBox::Yes)->click();
    });
    // A cancelled save counts as a refusal to close, so the tree has to stay filled as well.
    EXPECT_FALSE(page->CanClose());
    EXPECT_EQ(question, QStringLiteral("There are unsaved changes. Do you want to save them?"));
    EXPECT_GT(page->vt->topLevelItemCount(), 0);

    // Answering No gives up the changes: CanClose allows closing without opening a save dialog.
    answerNextModal([](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::No)->click(); });
    EXPECT_TRUE(page->CanClose());
}

TEST_F(ExplorerPageTest, ExportsWriteTheirFilesAndReportThem)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    const struct
    {
        QAction *action;
        const char *file;
        const char *title;
    } cases[] = {
        {page->actExportHTML, "r.htm", "Module exported to HTML"},
        {page->actExportText, "r.txt", "Module exported to TXT"},
        {page->actExportXML, "r.xml", "Module exported to XML"},
        {page->actExportJSON, "r.json", "Module exported to JSON"},
    };
    for (const auto &c : cases) {
        const QString file = out(QLatin1String(c.file));
        // The action selects the format and the path is given directly, so no dialog opens here.
        // The dialog route is covered by the next test.
        page->ExportTo(c.action, file);
        EXPECT_TRUE(QFile::exists(file)) << c.file;
        EXPECT_TRUE(messageTitles(page).contains(QLatin1String(c.title))) << c.title;
    }
}

TEST_F(ExplorerPageTest, ExportActionsAskForTheFileAndReportOnlyWhatWasWritten)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    const QString target = out(QStringLiteral("asked.xml"));
    QString title;
    QStringList filters;
    // The title and filters are copied while the dialog is open, since the dialog must not be
    // touched once the export has returned.
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->selectFile(target);
        static_cast<QDialog *>(dialog)->accept();
    });
    page->actExportXML->trigger();
    EXPECT_EQ(title, QStringLiteral("Export to XML"));
    EXPECT_EQ(filters, (QStringList{"XML Files(*.xml) (*.XML *.xml)", "All Files (*.*)"}));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(messageTitles(page).contains(QStringLiteral("Module exported to XML")));

    // A cancelled dialog writes nothing and reports nothing.
    page->ClearMessages();
    answerNextModal([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    page->actExportHTML->trigger();
    EXPECT_TRUE(messageTitles(page).isEmpty());

    // A file that cannot be written is an error, never a success.
    const QString unwritable = out(QStringLiteral("missing/folder/r.htm"));
    // The folders in this path do not exist. The export has to throw and must neither create them
    // nor leave a success message.
    EXPECT_ANY_THROW(page->ExportTo(page->actExportHTML, unwritable));
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_FALSE(messageTitles(page).contains(QStringLiteral("Module exported to HTML")));
}

TEST_F(ExplorerPageTest, AFailedLoadReturnsToTheFileSelectionWithTheError)
{
    const QString broken = m_work.write(QStringLiteral("broken.fmb"), "damaged");
    module->setFilename(broken);
    module->LoadAndShowModule(nullptr);
    TFramePropExplorerParam *param = nullptr;
    // The condition also stores the page it finds, so param is set when the wait succeeds. The
    // load runs in the background, so its failure shows only after events are delivered.
    ASSERT_TRUE(waitFor([&] { return (param = module->ContainsFrameClass<TFramePropExplorerParam>()) != nullptr; }));
    EXPECT_TRUE(messageTitles(param).contains(QStringLiteral("Error loading the module")));
    EXPECT_EQ(module->MainFrame(), param);
    // The tree page goes later than the file selection page appears, which is why its absence is
    // awaited separately.
    ASSERT_TRUE(waitFor([&] { return module->ContainsFrameClass<TFramePropExplorer>() == nullptr; }));
}

TEST_F(ExplorerPageTest, CancelAndCloseDuringALoadAreClean)
{
    // Cancelled: back to the file selection page with the warning.
    module->setFilename(sample(QStringLiteral("orders.fmb")));
    module->LoadAndShowModule(nullptr);
    module->ModuleLoader()->CancelLoad();
    TFramePropExplorerParam *param = nullptr;
    // The load may end before the cancel takes effect. Either outcome ends the wait: the file
    // selection page is there, or the tree page is there with its load finished.
    ASSERT_TRUE(waitFor([&] {
        return (param = module->ContainsFrameClass<TFramePropExplorerParam>()) != nullptr
               || (!module->ModuleLoader()->IsRunning() && module->ContainsFrameClass<TFramePropExplorer>()
                   && module->ContainsFrameClass<TFramePropExplorer>()->Title2().isEmpty());
    }));
    // Null when the load was quicker than the cancel; there is no warning to expect in that case.
    if (param) {
        EXPECT_TRUE(messageTitles(param).contains(QStringLiteral("Extraction canceled ..")));
    }

    // Closed while loading: the load is stopped before the page goes.
    module->setFilename(sample(QStringLiteral("orders.fmb")));
    module->LoadAndShowModule(nullptr);
    // QPointer turns null when the page is destroyed, so the wait below can detect the deletion
    // without using a stale pointer.
    QPointer<TFramePropExplorer> page = module->ContainsFrameClass<TFramePropExplorer>();
    ASSERT_TRUE(page);
    page->CloseForced();
    ASSERT_TRUE(waitFor([&] { return page.isNull(); }));
    EXPECT_FALSE(module->ModuleLoader()->IsRunning());
}

TEST_F(ExplorerPageTest, FileSelectionStartsOrShowsTheProblems)
{
    TApplicationFrame *start = module->Start();
    auto *param = qobject_cast<TFramePropExplorerParam *>(start);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->Title(), QStringLiteral("Property Explorer - File Selection"));
    EXPECT_EQ(param->lblRecent->text(), QStringLiteral("Recent Files ... "));
    // The second sidebar entry switches the page already open to its directory list; the same
    // label then shows the other heading.
    module->SidebarMenuItems()[1]->ModuleProcedure(nullptr);
    EXPECT_EQ(param->lblRecent->text(), QStringLiteral("Recent Directories ... "));

    param->edFilename->setText(out(QStringLiteral("missing.fmb")));
    // The name of a missing file is reported on this page, and no tree page may be opened for it.
    param->Start();
    EXPECT_TRUE(messageTitles(param).contains(QStringLiteral("One or more invalid parameters:")));
    EXPECT_EQ(module->ContainsFrameClass<TFramePropExplorer>(), nullptr);

    param->edFilename->setText(sample(QStringLiteral("orders.fmb")));
    param->Start();
    // The accepted file name is in the settings as soon as Start returns, before the load has
    // ended.
    EXPECT_EQ(QvarSettings().PropExplorerFilename(), sample(QStringLiteral("orders.fmb")));
    TFramePropExplorer *page = module->ContainsFrameClass<TFramePropExplorer>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return !module->ModuleLoader()->IsRunning() && page->Title2().isEmpty(); }));
    EXPECT_EQ(m_front->tabs()->indexOf(page), 0);
}


TEST_F(ExplorerPageTest, FileNameTakesTheKeysAndReturnStartsTheExplorer)
{
    m_front->activateWindow();
    // Qt reports a focus widget only for an active window, so the checks and key presses below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_front.get()));
    auto *param = qobject_cast<TFramePropExplorerParam *>(module->Start());
    ASSERT_TRUE(param);
    QCoreApplication::processEvents();
    param->edFilename->clear();
    ASSERT_EQ(QApplication::focusWidget(), param->edFilename);
    // The keys go to whichever widget has the focus, not directly to the field. This way the test
    // also fails when the page puts the focus elsewhere.
    QTest::keyClicks(QApplication::focusWidget(), out(QStringLiteral("missing.fmb")));
    EXPECT_EQ(param->edFilename->text(), out(QStringLiteral("missing.fmb")));
    // The start button is the page's default button, framed while idle.
    EXPECT_EQ(param->DefaultButton(), param->btnStart);
    EXPECT_TRUE(param->btnStart->Default());
    // Return is pressed in the edit field, not on the button. It has to reach the default button,
    // which the message about the invalid name proves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(messageTitles(param).contains(QStringLiteral("One or more invalid parameters:")));
    EXPECT_EQ(module->ContainsFrameClass<TFramePropExplorer>(), nullptr);
}

TEST_F(ExplorerPageTest, RecentListsAreStoredAtOnceAndOpenFromTheirRows)
{
    const QString orders = sample(QStringLiteral("orders.fmb"));
    const QString folder = QFileInfo(orders).absolutePath();
    auto *param = qobject_cast<TFramePropExplorerParam *>(module->Start());
    ASSERT_TRUE(param);
    param->edFilename->setText(orders);
    param->Start();
    TFramePropExplorer *tree = module->ContainsFrameClass<TFramePropExplorer>();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(waitFor([&] { return !module->ModuleLoader()->IsRunning() && tree->Title2().isEmpty(); }));

    // A new page lists the file and its folder; a pin reaches the store without another save.
    param = qobject_cast<TFramePropExplorerParam *>(module->ShowParam(tree));
    ASSERT_TRUE(param);
    TRCUFileList &files = *param->RecentFiles();
    TRCUFileList &folders = *param->RecentDirectories();
    ASSERT_EQ(files.FileCount(), 1);
    ASSERT_EQ(folders.FileCount(), 1);
    EXPECT_EQ(folders.Files(0).FileName, folder);
    folders.PinEntry(folders.Entry(0), true);
    // A fresh settings object is used to read what has been stored, rather than the shared one.
    // The pinned folder has to come first, followed by *-1*.
    EXPECT_TRUE(TQvarSettings().PropExplorerRCUDirs().startsWith(folder + QStringLiteral("*-1*")));

    // Finds the button of the first entry by its caption, because a row may hold other buttons
    // too. The result is null when no caption matches, so it is checked before each click.
    const auto entryButton = [](const TRCUFileList &list) -> TVistaButton * {
        for (TVistaButton *button : list.EntryRow(list.Entry(0))->findChildren<TVistaButton *>())
            if (button->Caption() == list.Files(0).FileName)
                return button;
        return nullptr;
    };
    // A recent folder opens the browse dialog there and starts nothing.
    param->ShowRecentDirectories();
    // isVisibleTo tells whether the list would be seen within the page, so it does not depend on
    // the state of the window around it.
    EXPECT_TRUE(param->scDirectories->isVisibleTo(param));
    EXPECT_FALSE(param->scFiles->isVisibleTo(param));
    QString browsed;
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_TRUE(dialog);
        browsed = dialog->directory().absolutePath();
        dialog->reject();
    });
    ASSERT_TRUE(entryButton(folders));
    // The click returns only after the dialog was rejected, so browsed is already filled on the
    // next line.
    entryButton(folders)->Click();
    EXPECT_EQ(browsed, folder);
    EXPECT_EQ(module->ContainsFrameClass<TFramePropExplorer>(), nullptr);

    // A recent file starts at once.
    param->edFilename->clear();
    ASSERT_TRUE(entryButton(files));
    entryButton(files)->Click();
    EXPECT_EQ(param->edFilename->text(), orders);
    tree = module->ContainsFrameClass<TFramePropExplorer>();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(waitFor([&] { return !module->ModuleLoader()->IsRunning() && tree->Title2().isEmpty(); }));
}

TEST_F(ExplorerPageTest, ANameThatNamesNoFileJoinsNoRecentList)
{
    const QString orders = sample(QStringLiteral("orders.fmb"));
    auto *param = qobject_cast<TFramePropExplorerParam *>(module->Start());
    ASSERT_TRUE(param);
    // Another letter case names another file, which does not exist.
    param->edFilename->setText(QFileInfo(orders).absolutePath() + QStringLiteral("/ORDERS.fmb"));
    // Start may throw or return normally; both are accepted. What counts is that neither list
    // gained an entry.
    try {
        param->Start();
    } catch (const std::exception &) {
        // The page tells why; the lists are what is looked at here.
    }
    // If Start began a load, it has to end before the lists are checked, as an entry could
    // otherwise be added later.
    ASSERT_TRUE(waitFor([&] { return !module->ModuleLoader()->IsRunning(); }));
    EXPECT_EQ(param->RecentFiles()->FileCount(), 0);
    EXPECT_EQ(param->RecentDirectories()->FileCount(), 0);
}

TEST_F(ExplorerPageTest, CanvasRowShowsTheWholePictureAcrossTheRow)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    ASSERT_TRUE(page);
    QTreeWidgetItem *node = firstNodeOf<TOracleModuleCanvas>(
        page, [](const TOracleModuleCanvas *c) { return c->DisplayName() == QLatin1String("MAIN_CANVAS"); });
    ASSERT_TRUE(node);
    const QImage picture = static_cast<const TOracleModuleCanvas *>(page->ItemOf(node))->Image();
    // All parents have to be expanded, because a row below a collapsed one has no rectangle to
    // measure.
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    page->vt->scrollToItem(node, QAbstractItemView::PositionAtTop);
    waitFor([] { return true; });
    // The scroll position and row layout have to be settled before the geometry is read below.
    QCoreApplication::processEvents();

    const QRect row = page->vt->visualItemRect(node);
    const int left = page->vt->visualRect(page->vt->indexFromItem(node, TFramePropExplorer::colName)).left();
    const int rowHeight = page->vt->fontMetrics().height() + 4;
    // Width left for the picture: from the start of the name column to the viewport's edge, less
    // one text row's height.
    const int room = page->vt->viewport()->width() - left - rowHeight;
    ASSERT_GT(room, 0);
    // Scaled down to the tree's width, never up.
    const int shownWidth = std::min(room, int(picture.width()));
    // Keeps the proportions. With 600 pixels of room, a picture of 853 x 480 is shown 600 wide and
    // 480 * 600 / 853 = 337 high. The product is formed in 64 bits so that it cannot overflow an
    // int.
    const int shownHeight = int(qint64(picture.height()) * shownWidth / picture.width());
    EXPECT_GE(row.height(), shownHeight + rowHeight);

    const QImage shot = page->vt->viewport()->grab().toImage();
    // The logo, a dark blue box at the picture's right (747..832 of 853 pixels),
    // shows at its scaled place, far right of the first column.
    const int firstColumnEnd = page->vt->header()->sectionViewportPosition(TFramePropExplorer::colName) +
                               page->vt->header()->sectionSize(TFramePropExplorer::colName);
    // With the same 600 of 853 pixels the scale is about 0.703, which puts the box at 525 to 585.
    // Two pixels are cut off on both sides, so blurred edges do not matter.
    const double scale = double(shownWidth) / picture.width();
    const int logoLeft = left + int(747 * scale) + 2;
    const int logoRight = left + int(832 * scale) - 2;
    // The box has to begin beyond the first column; otherwise its pixels would not prove that the
    // picture runs across the columns.
    ASSERT_GT(logoLeft, firstColumnEnd);
    int darkBlue = 0;
    // Both loops stop at the edge of the grabbed image, because the row can be taller than the
    // visible part of the tree.
    for (int y = row.top(); y <= row.bottom() && y < shot.height(); ++y)
        for (int x = logoLeft; x <= logoRight && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Limits instead of one exact colour, as scaling mixes neighbouring pixels. More than
            // 50 hits are required, so a few stray ones are not enough.
            if (c.blue() > 90 && c.red() < 40 && c.green() < 40)
                ++darkBlue;
        }
    EXPECT_GT(darkBlue, 50);
}

// A picture row shows its canvas and holds nothing below it (the canvas's own row
// holds its properties); Enter on it opens its viewer as a double click does.
TEST_F(ExplorerPageTest, PictureRowsAreLeavesThatEnterOpens)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    ASSERT_TRUE(page);
    // Makes sure that the loop has seen at least one canvas, since without any the leaf check
    // would pass unnoticed.
    int pictures = 0;
    page->MakeAllNodes();
    for (QTreeWidgetItemIterator it(page->vt); *it; ++it)
        if (const auto *canvas = dynamic_cast<const TOracleModuleCanvas *>(page->ItemOf(*it))) {
            ++pictures;
            EXPECT_EQ((*it)->childCount(), 0) << canvas->DisplayName().toStdString();
        }
    EXPECT_GT(pictures, 0);

    QTreeWidgetItem *node = firstNodeOf<TOracleModuleCanvas>(
        page, [](const TOracleModuleCanvas *c) { return c->DisplayName() == QLatin1String("MAIN_CANVAS"); });
    ASSERT_TRUE(node);
    const TOracleModuleCanvas *opened = nullptr;
    // The second route receives canvases. It stores the pointer in a local variable and is cleared
    // right after the key press.
    SetPropExplorerViewerRoutes({}, [&](TApplicationModule *, TOracleModuleCanvas *canvas) { opened = canvas; });
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    page->vt->setCurrentItem(node);
    page->vt->setFocus();
    pressKey(page, Qt::Key_Return);
    SetPropExplorerViewerRoutes({}, {});
    // The module is still loaded, so both pointers can be compared: Enter has to pass on the
    // canvas of this very row.
    EXPECT_EQ(opened, page->ItemOf(node));
}

namespace {

// Counts the nodes that exist and, unlike visibleCount, makes none. It serves as an independent
// check on the page's own NodeCount.
int nodeCount(const TFramePropExplorer *page)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(page->vt); *it; ++it)
        ++count;
    return count;
}

} // namespace

// A large module shows at once: the page makes the nodes of the rows shown and
// makes the others when they are expanded, found or expanded all.
class ExplorerLargeModuleTest : public ExplorerPageTest
{
protected:
    // A generated form of about the number of objects.
    QString largeForm(int objects)
    {
        // The form comes from a separate program. The fixed seed keeps its input the same from run
        // to run, and the object count is passed on as given.
        QProcess generator;
        generator.start(QStringLiteral(QUELVAR_BINARY_DIR "/standin/bin/standin_samples"),
                        {QStringLiteral("--out"), out(QStringLiteral("large")), QStringLiteral("--saved-by"),
                         QStringLiteral("122010400"), QStringLiteral("--synthetic"), QStringLiteral("1"),
                         QString::number(objects), QStringLiteral("--seed"), QStringLiteral("3")});
        // Waits up to two minutes. A timeout or a bad exit code is recorded as a failure, and the
        // path is returned in either case.
        EXPECT_TRUE(generator.waitForFinished(120000));
        EXPECT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
        return out(QStringLiteral("large/synth_0001.fmb"));
    }

    // The rows the page shows once loaded: the module's row and its children.
    static int topRows(const TFramePropExplorer *page)
    {
        // An empty tree gives 0, so the result can be compared without checking for a root first.
        const QTreeWidgetItem *root = page->vt->topLevelItem(0);
        return root ? 1 + root->childCount() : 0;
    }
};

TEST_F(ExplorerLargeModuleTest, OpeningMakesOnlyTheTopRows)
{
    TFramePropExplorer *page = open(largeForm(600));
    ASSERT_TRUE(page);
    const TOracleModuleFile *root = module->ModuleLoader()->ModuleObject();
    ASSERT_TRUE(root);
    // The small node counts below mean something only if the module really is large, so this is
    // required first.
    ASSERT_GE(root->ObjectCount(), 600);
    EXPECT_TRUE(page->vt->topLevelItem(0)->isExpanded());
    // The tree and the page's counter have to agree that only the root and its direct children
    // were made.
    EXPECT_EQ(nodeCount(page), topRows(page));
    EXPECT_EQ(page->NodeCount(), topRows(page));
    EXPECT_LT(page->NodeCount(), 100);
    // Rows with children not made yet still show that they can be expanded.
    int expandable = 0;
    for (int i = 0; i < page->vt->topLevelItem(0)->childCount(); ++i)
        if (page->vt->topLevelItem(0)->child(i)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
            ++expandable;
    EXPECT_GT(expandable, 0);
}

TEST_F(ExplorerLargeModuleTest, ExpandingAndFindingMakeOnlyThePathsTheyShow)
{
    TFramePropExplorer *page = open(largeForm(600));
    ASSERT_TRUE(page);
    const int atStart = page->NodeCount();
    // A row expanded by hand gets its children, no more.
    QTreeWidgetItem *first = nullptr;
    // Takes the first child row that shows an expand mark. Its children are not made yet, so
    // expanding it has to add nodes.
    for (int i = 0; i < page->vt->topLevelItem(0)->childCount() && !first; ++i)
        if (page->vt->topLevelItem(0)->child(i)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
            first = page->vt->topLevelItem(0)->child(i);
    ASSERT_TRUE(first);
    first->setExpanded(true);
    EXPECT_GT(first->childCount(), 0);
    // The exact sum shows that expanding makes one level only: with 20 rows at the start and 5
    // children, 25 nodes are expected.
    EXPECT_EQ(page->NodeCount(), atStart + first->childCount());
    // A find reaches rows not made yet and makes the path to the row it stops on.
    const int beforeFind = page->NodeCount();
    ASSERT_TRUE(page->FindFromStart(QStringLiteral("ITEM_"), false, false, nullptr));
    QTreeWidgetItem *found = page->vt->currentItem();
    ASSERT_TRUE(found);
    EXPECT_TRUE(page->ItemOf(found)->DisplayName().startsWith(QLatin1String("ITEM_")));
    // The node made for the hit has to be registered for its item, so that both directions lead to
    // the same row.
    EXPECT_EQ(page->NodeOf(page->ItemOf(found)), found);
    EXPECT_GT(page->NodeCount(), beforeFind);
    // Far below the size of a full tree; it fails if the search makes nodes for the rows it merely
    // passes.
    EXPECT_LT(page->NodeCount(), beforeFind + 1000);
    // A search for what no row holds makes nothing.
    const int afterFind = page->NodeCount();
    // The search has to look at the items and not at nodes, since a miss may not add a single row.
    EXPECT_FALSE(page->FindNextText(QStringLiteral("no such text anywhere"), false, false, nullptr));
    EXPECT_EQ(page->NodeCount(), afterFind);
}

TEST_F(ExplorerLargeModuleTest, ExpandAllMakesEveryRowAndEscapeStopsIt)
{
    TFramePropExplorer *page = open(largeForm(600));
    ASSERT_TRUE(page);
    QTreeWidgetItem *top = page->vt->topLevelItem(0);
    const int atStart = page->NodeCount();
    // Escape before the first part of the rows is made stops the run.
    page->ExpandAll(top);
    // The run has only been started here; the rows are made later while events are processed,
    // which leaves time for Escape.
    EXPECT_TRUE(page->ExpandingAll());
    page->actEscape->trigger();
    EXPECT_FALSE(page->ExpandingAll());
    // Delivers whatever the stopped run had queued. If it were still alive, it would add rows now
    // and the count below would differ.
    QCoreApplication::processEvents();
    // Objects released with deleteLater are not removed by a plain processEvents call at this
    // level, so their deletion is sent explicitly before the panels are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->NodeCount(), atStart);
    EXPECT_FALSE(messageTitles(page).contains(QStringLiteral("Expanding all rows ..")));

    page->vt->setCurrentItem(top);
    top->setSelected(true);
    // The button is tried with the root as current and selected row, so that the whole tree is
    // expanded.
    page->btnExpandAll->click();
    EXPECT_TRUE(messageTitles(page).contains(QStringLiteral("Expanding all rows ..")));
    ASSERT_TRUE(waitFor([&] { return !page->ExpandingAll(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(messageTitles(page).contains(QStringLiteral("Expanding all rows ..")));
    const int expanded = nodeCount(page);
    // nodeCount walks the tree and NodeCount is the page's own figure; after the run both have to
    // give the same total.
    EXPECT_EQ(expanded, page->NodeCount());
    for (QTreeWidgetItemIterator it(page->vt); *it; ++it)
        if ((*it)->childCount() > 0) {
            EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
        }
    // Every row is there: making all nodes adds none.
    page->MakeAllNodes();
    EXPECT_EQ(page->NodeCount(), expanded);
    // Guards against a run that ends early: the total has to be more than ten times the rows shown
    // at the start.
    EXPECT_GT(expanded, 10 * atStart);
}
