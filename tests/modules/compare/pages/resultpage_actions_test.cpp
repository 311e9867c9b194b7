// What the person does on the compare result page: filters, find, hiding rows,
// the merge editor, the end of a run without changes, cancelled and failed runs.

#include "comparepages_test_support.h"
#include "../../../shell/pages/findbar_test_support.h"

#include "model/compare/comparenodes.h"
#include "model/tree/moduleproperty.h"
#include "modules/compare/pages/devcompareparams.h"
#include "modules/compare/pages/devcomparetreemodel.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/htmlpanel.h"
#include "shell/controls/vistabutton.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace comparepagestest {
namespace {

// The helpers name rows by path text, and the tests look a row up again after each action, since a
// plain QModelIndex must not be kept while rows come and go. The standard pair gives them one row
// of each kind: EMPNO's Width goes from 10 to 12, SAL exists on the old side alone, JOB on the new
// side alone, and DEPTNO is unchanged.
class ResultPageActions : public ComparePageTest
{
protected:
    // The result can be null, so a test must assert on it before using the page.
    TFrameDevCompare *standardCompare()
    {
        return compareFiles(QString::fromUtf8(comparetest::kOldForm), QString::fromUtf8(comparetest::kNewForm));
    }

    // A panel that is already released can still be in the page's list, so it is skipped;
    // otherwise a test that expects no titles could trip over one on its way out.
    static QStringList panelTitles(const TApplicationFrame &page)
    {
        QStringList titles;
        for (const TApplicationFrameMessage *panel : page.messagePanels())
            if (!panel->isReleased())
                titles << panel->Title();
        return titles;
    }

    // isRowHidden() tells of a row's own mark and not of the rows above, so the whole chain up to
    // the top is asked. Being collapsed does not count: a row below a closed parent is still
    // visible in this sense.
    static bool visible(const TFrameDevCompare &page, const QString &path)
    {
        for (QModelIndex i = rowNamed(page, path); i.isValid(); i = i.parent())
            if (page.vt()->isRowHidden(i.row(), i.parent()))
                return false;
        // For a path without a row the loop does not run at all; this check turns that case into
        // "not visible" instead of "visible".
        return rowNamed(page, path).isValid();
    }

    // A missing path is a fatal failure, but the ASSERT returns from this helper and not from the
    // calling test, which goes on with the focus where it was.
    void focusRow(TFrameDevCompare &page, const QString &path)
    {
        const QModelIndex index = rowNamed(page, path);
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        page.vt()->setCurrentIndex(index);
        // Current row and selection are two things in Qt. Setting both leaves exactly this one row
        // selected, whatever was selected before.
        page.vt()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // What the focus change has queued runs here, so that callers can read the editor right
        // after the call.
        pagestest::processPending();
    }
};

// The shortcuts are sent to the tree itself, so the test covers the way from key to action, from
// there to the module's filter mode, and on to the rows the view hides.
TEST_F(ResultPageActions, FiltersFollowTheActionsAndTheSettings)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    // Unchanged items hidden: "Hide Default Properties" is the checked filter.
    EXPECT_TRUE(page->acOptionHideDefProp->isChecked());
    EXPECT_FALSE(visible(*page, QStringLiteral("/Blocks/DEPT/Items/DEPTNO")));
    EXPECT_TRUE(visible(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width")));

    QTest::keyClick(page->vt(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(module->FilterMode(), efmObjectsOnly);
    // Width is a property row and goes, while the object that holds it, EMPNO, stays.
    EXPECT_FALSE(visible(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width")));
    EXPECT_TRUE(visible(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO")));

    QTest::keyClick(page->vt(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(module->FilterMode(), efmAll);
    EXPECT_TRUE(page->acOptionShowAll->isChecked());
    EXPECT_TRUE(visible(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width")));

    // Unchanged rows have a switch of their own beside the filter mode. It has to reach the
    // module, which filters by it, and the stored settings.
    QTest::keyClick(page->vt(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(module->ShowUnchangedObjAndProps());
    EXPECT_TRUE(QvarSettings().DevCompareShowUnchangedObjAndProps());
    EXPECT_TRUE(visible(*page, QStringLiteral("/Blocks/DEPT/Items/DEPTNO")));

    // Flat and hierarchical exclude each other, so the second key must undo the first; the setting
    // is read after the switch back.
    QTest::keyClick(page->vt(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(page->treeModel()->Flat());
    QTest::keyClick(page->vt(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(page->treeModel()->Flat());
    EXPECT_TRUE(QvarSettings().DevCompareShowHierarchical());
}

// Each filter shows exactly the rows it keeps whose rows above are kept too; a row
// below a hidden one is hidden with it and not marked itself, so that the view keeps
// no mark for it that every insertion or removal of rows must walk through.
TEST_F(ResultPageActions, FiltersMarkOnlyTheTopmostRowOfWhatTheyHide)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    const TDevCompareTreeModel &model = *page->treeModel();
    // The last entry repeats the first on purpose: the first is triggered while that filter is
    // already on, the last comes from "show all" and has to put its marks back.
    const struct
    {
        const char *name;
        QAction *action;
        TOraclePropertyFilterMode mode;
    } filters[] = {
        {"hide default properties", page->acOptionHideDefProp, efmChangedPropsOnly},
        {"objects only", page->acOptionObjectsOnly, efmObjectsOnly},
        {"show all", page->acOptionShowAll, efmAll},
        {"hide default properties again", page->acOptionHideDefProp, efmChangedPropsOnly},
    };
    for (const auto &filter : filters) {
        SCOPED_TRACE(filter.name);
        filter.action->trigger();
        // The row checks below ask the module's current filter, so with the wrong mode they would
        // measure something else; the test stops here instead.
        ASSERT_EQ(module->FilterMode(), filter.mode);
        int marked = 0;
        int hidden = 0;
        for (const QModelIndex &row : model.allRows()) {
            bool keptWithAncestors = true;
            bool ancestorMarked = false;
            // The walk starts at the row itself, for the filter's verdict, but collects marks from
            // the rows above it only. For EMPNO/Width under "objects only" the filter refuses
            // Width and keeps the rows above, so no ancestor is marked and Width must carry the
            // mark itself.
            for (QModelIndex i = row; i.isValid(); i = i.parent()) {
                keptWithAncestors = keptWithAncestors && module->FilterObject(model.nodeAt(i));
                if (i != row)
                    ancestorMarked = ancestorMarked || page->vt()->isRowHidden(i.row(), i.parent());
            }
            const bool rowMarked = page->vt()->isRowHidden(row.row(), row.parent());
            // A row is out of sight through its own mark or one above it, and that must agree with
            // the filter refusing the row or one of its ancestors.
            EXPECT_EQ(rowMarked || ancestorMarked, !keptWithAncestors)
                << model.nodeAt(row)->GetPath(true, false, QStringLiteral("/")).toStdString();
            EXPECT_FALSE(rowMarked && ancestorMarked)
                << model.nodeAt(row)->GetPath(true, false, QStringLiteral("/")).toStdString();
            marked += rowMarked;
            hidden += !keptWithAncestors;
        }
        if (filter.mode != efmAll) {
            // Strictly fewer marks than hidden rows means that at least one row is hidden by an
            // ancestor alone. "Show all" is left out because with nothing hidden the test would be
            // 0 < 0.
            EXPECT_LT(marked, hidden) << "every hidden row was marked";
        }
    }
}

TEST_F(ResultPageActions, FindWithAndWithoutObjectNamesOnly)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    // The root row has no parent and is told by its display name, other rows by their path;
    // without a current node the text is empty.
    const auto focused = [&] {
        const TOracleModuleComparerBase *node = page->treeModel()->nodeAt(page->vt()->currentIndex());
        if (!node)
            return QString();
        return node->Parent() ? node->GetPath(true, false, QStringLiteral("/")) : node->DisplayName();
    };
    // Object names only: a value never matches.
    page->FindFromStart(QStringLiteral("12"), false, true, nullptr);
    // "12" is EMPNO's new Width and part of no object name, so the search misses and the root row
    // is the current one.
    EXPECT_EQ(focused(), QStringLiteral("emp.fmb")) << focused().toStdString();
    page->FindFromStart(QStringLiteral("empno"), false, true, nullptr);
    EXPECT_EQ(focused(), QStringLiteral("/Blocks/EMP/Items/EMPNO"));
    // Any side's value matches otherwise.
    page->FindNextText(QStringLiteral("12"), false, false, nullptr);
    // The search goes on from EMPNO, and the Width row below it holds 12 on its new side.
    EXPECT_EQ(focused(), QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"));
    // Case sensitive: no match keeps the row.
    page->FindNextText(QStringLiteral("Empno"), true, true, nullptr);
    EXPECT_EQ(focused(), QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"));
    page->FindPreviousText(QStringLiteral("EMPNO"), true, true, nullptr);
    // Going back from Width, the nearest object name that matches in exact case is the row just
    // above.
    EXPECT_EQ(focused(), QStringLiteral("/Blocks/EMP/Items/EMPNO"));
    // From the start, the first visible row is tested too.
    page->FindFromStart(QStringLiteral("emp.fmb"), false, true, nullptr);
    EXPECT_EQ(focused(), QStringLiteral("emp.fmb"));
}

TEST_F(ResultPageActions, FindBackwardFromTheFirstHitWrapsToTheLast)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    // The shared helper knows nothing of this tree; the callback gives it a text by which it can
    // tell on which row a search has landed.
    findbartest::expectBackwardFindWrapsToTheLastHit(page, QStringLiteral("emp"), true, [page] {
        const TOracleModuleComparerBase *node = page->treeModel()->nodeAt(page->vt()->currentIndex());
        return node ? node->GetPath(true, false, QStringLiteral("/")) : QString();
    });
}

TEST_F(ResultPageActions, FindAgainWithoutTheBarWrapsAndTellsAMiss)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    findbartest::expectFindAgainWithoutTheBarWrapsAndTellsAMiss(page, QStringLiteral("emp"), true, [page] {
        const TOracleModuleComparerBase *node = page->treeModel()->nodeAt(page->vt()->currentIndex());
        return node ? node->GetPath(true, false, QStringLiteral("/")) : QString();
    });
}

TEST_F(ResultPageActions, FindBarIsDockedOnceAndEscapeClosesIt)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    auto *bar = OpenFrameFindDialog(page);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(page->FindDialog(), bar);
    // The bar's whole-words box serves another purpose on this page, with its own caption, and
    // starts out checked.
    EXPECT_EQ(bar->cbWholeWords->text(), QStringLiteral("Search only Object Names"));
    EXPECT_TRUE(bar->cbWholeWords->isChecked());
    // Null is the answer when the bar is already open, so a caller must not take it for a new bar.
    EXPECT_EQ(OpenFrameFindDialog(page), nullptr);
    page->acCloseDialogs->trigger();
    pagestest::processPending();
    EXPECT_FALSE(page->HasDialogs());
}

TEST_F(ResultPageActions, HidingTheRowTheEditorShowsForgetsItEverywhere)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    focusRow(*page, QStringLiteral("/Blocks/EMP/Items/SAL/Width"));
    ASSERT_NE(page->dcEditor()->CompareObject(), nullptr);
    EXPECT_GT(page->dcEditor()->neededHeight(), 0);
    const QString pathBefore = page->lbPath()->toPlainText();
    EXPECT_TRUE(pathBefore.contains(QStringLiteral("SAL")));
    // The focus moves from the property to its object, so that the button removes SAL together
    // with the rows below it.
    focusRow(*page, QStringLiteral("/Blocks/EMP/Items/SAL"));
    const TOracleModuleComparerBase *salNode = page->dcEditor()->CompareObject();
    ASSERT_NE(salNode, nullptr);
    // The id has to be read while the row exists; the link followed later carries it after the row
    // is gone. That call has no expectation of its own: coming back from it is the check.
    const quint64 salId = page->treeModel()->idOf(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/SAL")));
    page->sbRemoveItem()->click();
    pagestest::processPending();
    // The editor moved on with the focus to a row that is still there.
    EXPECT_NE(page->dcEditor()->CompareObject(), salNode);
    EXPECT_EQ(page->dcEditor()->CompareObject(), page->currentNode());
    EXPECT_FALSE(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/SAL")).isValid());
    EXPECT_FALSE(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/SAL/Width")).isValid());
    // A quick-path link to the hidden row does nothing.
    page->followPathLink(QStringLiteral("row:%1").arg(salId));
    // The hidden object is gone from the exports too.
    const QString html = dir.file(QStringLiteral("out.htm"));
    page->ExportTo(QStringLiteral("HTML"), html);
    EXPECT_FALSE(QString::fromUtf8(testsupport::readAll(html)).contains(QStringLiteral("SAL")));
    // Without this, an empty export would pass the check for the missing SAL as well.
    EXPECT_TRUE(QString::fromUtf8(testsupport::readAll(html)).contains(QStringLiteral("EMPNO")));
    EXPECT_TRUE(panelTitles(*page).contains(QStringLiteral("Compare exported to HTML")));
}

TEST_F(ResultPageActions, IdenticalFormsSayThereAreNoChanges)
{
    TFrameDevCompare *page =
        compareFiles(QString::fromUtf8(comparetest::kOldForm), QString::fromUtf8(comparetest::kOldForm));
    ASSERT_NE(page, nullptr);
    TApplicationFrameMessage *panel = messagePanel(*page, QStringLiteral("Compare detected no changes!"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Description(), QStringLiteral("The 2 files seem to be identical, there are no changes to display!"));
    EXPECT_EQ(panel->AutohideDelay(), 0);
    ASSERT_EQ(panel->buttons().size(), 2);
    EXPECT_EQ(panel->buttons()[0]->Caption(), QStringLiteral("Close"));
    EXPECT_EQ(panel->buttons()[1]->Caption(), QStringLiteral("Return to start screen"));
    EXPECT_EQ(panel->buttons()[1]->width(), 170);

    // The run compared two files, but the setting now says three-way. The button must open the
    // three-way page, which shows that it goes by the stored mode and not by the run it leaves.
    QvarSettings().setDevCompareLastCompareMode(mcmFiles3Way);
    panel->buttons()[1]->Click();
    pagestest::processPending();
    auto *start = dynamic_cast<TFrameDevCompareParam3WayFile *>(frontEnd->currentPage());
    ASSERT_NE(start, nullptr);
    // The start page comes with a module of its own, not the one of the finished run.
    EXPECT_NE(start->Module(), module);
}

TEST_F(ResultPageActions, CancelledRunReturnsToItsParameterPage)
{
    module->setFilenameOld(dir.write(QStringLiteral("old/emp.fmb"), "SLOW\nform EMP\n"));
    module->setFilenameNew(dir.write(QStringLiteral("new/emp.fmb"), comparetest::kNewForm));
    module->setCompareMode(mcmFiles2Way);
    // The run is started by hand here because the cancel has to come while it is still loading;
    // RunCompare() hands back the page before the run has ended.
    auto *page = dynamic_cast<TFrameDevCompare *>(module->RunCompare(nullptr));
    ASSERT_NE(page, nullptr);
    module->ModuleComparer()->CancelLoad();
    TApplicationFrame *back = nullptr;
    // The page change comes through the event loop, so it is polled for up to 60 seconds. The
    // lambda leaves the page it finds in "back" for the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        back = module->ContainsFrameClass<TFrameDevCompareParamFile>();
        return back != nullptr;
    }, 60000));
    pagestest::processPending();
    EXPECT_EQ(module->GetMainFrame(), nullptr);
    // last() must not be called on an empty list, so the test ends here if there is no panel.
    ASSERT_FALSE(back->messagePanels().isEmpty());
    const TApplicationFrameMessage *panel = back->messagePanels().last();
    EXPECT_EQ(panel->Title(), QStringLiteral("Compare canceled .."));
    EXPECT_EQ(panel->Description(), QStringLiteral("You canceled the compare process by pressing the abort button."));
    EXPECT_EQ(panel->AutohideDelay(), 3000);
    EXPECT_EQ(panel->MessageType(), fmtWarning);
}

TEST_F(ResultPageActions, FailedRunReturnsWithTheError)
{
    module->setFilenameOld(dir.write(QStringLiteral("old/emp.fmb"), "DAMAGED\n"));
    module->setFilenameNew(dir.write(QStringLiteral("new/emp.fmb"), comparetest::kNewForm));
    module->setCompareMode(mcmFiles2Way);
    ASSERT_NE(module->RunCompare(nullptr), nullptr);
    TApplicationFrame *back = nullptr;
    // The wait covers the panel as well as the page, which is why last() can be called below
    // without another check.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        back = module->ContainsFrameClass<TFrameDevCompareParamFile>();
        return back != nullptr && !back->messagePanels().isEmpty();
    }, 60000));
    const TApplicationFrameMessage *panel = back->messagePanels().last();
    EXPECT_EQ(panel->Title(), QStringLiteral("Error comparing the modules"));
    EXPECT_TRUE(panel->Description().startsWith(QStringLiteral("Error: "))) << panel->Description().toStdString();
    EXPECT_EQ(panel->MessageType(), fmtError);
}

TEST_F(ResultPageActions, EditInPlaceAppliesWithEnter)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    focusRow(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"));
    TFrameDevCompareEditor *editor = page->dcEditor();
    ASSERT_NE(editor->CompareObject(), nullptr);
    const TDevCompareEditorRow &row = editor->row2(omotNew);
    EXPECT_EQ(row.edit->text(), QStringLiteral("12"));
    // isHidden() tells whether the button itself was hidden; isVisible() would also be false when
    // a parent window is not shown.
    EXPECT_TRUE(row.apply->isHidden());
    EXPECT_TRUE(editor->bt2OldNew->isEnabled());
    EXPECT_TRUE(editor->bt2NewOld->isEnabled());
    // With everything selected the typing replaces the text; otherwise the digits would be added
    // to the 12 that is there.
    row.edit->selectAll();
    QTest::keyClicks(row.edit, QStringLiteral("10"));
    EXPECT_FALSE(row.apply->isHidden());
    QTest::keyClick(row.edit, Qt::Key_Return);
    const auto *width = dynamic_cast<TOracleModuleComparerProperty *>(
        page->treeModel()->nodeAt(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"))));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->ValueNew(), QStringLiteral("10"));
    // 10 is the old side's value, so with the edit applied the two sides agree and the change flag
    // has to go.
    EXPECT_FALSE(width->Changes() & mcChanged);
}

TEST_F(ResultPageActions, RenameToASiblingsNameIsRefused)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    focusRow(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO"));
    const TDevCompareEditorRow &row = page->dcEditor()->row2(omotNew);
    ASSERT_FALSE(row.edit->isReadOnly());
    row.edit->setText(QStringLiteral("ENAME"));
    page->dcEditor()->ApplyEdit(row.edit);
    // This refusal arrives as an error message, unlike a refused copy by button, which ends on a
    // panel of the page.
    EXPECT_EQ(messages->errors,
              QStringList{QStringLiteral("An object by that name already exists, you can't use that name!")});
    // The refused name stays in the field; it is not set back to EMPNO.
    EXPECT_EQ(row.edit->text(), QStringLiteral("ENAME"));
}

TEST_F(ResultPageActions, MergeRefusalsAreErrorPanels)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    TFrameDevCompareEditor *editor = page->dcEditor();
    editor->setCompareObject(nullptr);
    // MergeValues() is called directly, so the exception itself arrives here; a click on the copy
    // button shows a panel instead.
    testsupport::expectRaises<QuelvarException>([&] { editor->MergeValues(omotOld, omotNew); },
                                                QStringLiteral("Internal Error: Current CompareObject is NIL"));
    focusRow(*page, QStringLiteral("/Blocks/EMP/Items/JOB/Width"));
    testsupport::expectRaises<QuelvarException>([&] { editor->MergeValues(omotOld, omotNew); },
                                                QStringLiteral("Internal Error: Source ModuleObject is NIL"));
    // JOB has no old side, so there is nothing to copy from old to new. The buttons say the same
    // as the exception: that direction is off, the other one is on.
    EXPECT_FALSE(editor->bt2OldNew->isEnabled());
    EXPECT_TRUE(editor->bt2NewOld->isEnabled());
    // The root row stands for the file: the editor takes no height for it, and deleting it is
    // refused.
    page->vt()->setCurrentIndex(page->treeModel()->index(0, 0));
    pagestest::processPending();
    EXPECT_EQ(editor->neededHeight(), 0);
    testsupport::expectRaises<QuelvarException>([&] { editor->DeleteModuleObject(omotOld); },
                                                QStringLiteral("Deleting files is not yet implemented!"));
}

TEST_F(ResultPageActions, CopyButtonTakesOverAValueWithoutARebuild)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    // A persistent index follows its row and becomes invalid once the row is removed, so a rebuild
    // of the tree would show even if the new rows looked the same.
    const QPersistentModelIndex empno = rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO"));
    focusRow(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"));
    const int rowsBefore = page->treeModel()->rowCountTotal();
    page->dcEditor()->bt2OldNew->click();
    pagestest::processPending();
    // The rows are still the same rows: nothing was rebuilt.
    EXPECT_TRUE(empno.isValid());
    EXPECT_EQ(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO")), QModelIndex(empno));
    EXPECT_EQ(page->treeModel()->rowCountTotal(), rowsBefore);
    const TOracleModuleComparerBase *width =
        page->treeModel()->nodeAt(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width")));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->ValueNew(), QStringLiteral("10"));
    // Both values are 10 now, yet the node still counts as changed: IsChanged() does not tell
    // whether the two sides differ at this moment.
    EXPECT_TRUE(width->IsChanged());
    // The editor shows the node again with its new value.
    EXPECT_EQ(page->dcEditor()->row2(omotNew).edit->text(), QStringLiteral("10"));
    EXPECT_TRUE(panelTitles(*page).isEmpty());
}

TEST_F(ResultPageActions, ARefusedCopyIsAnErrorPanelAndChangesNothing)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    focusRow(*page, QStringLiteral("/Blocks/EMP/Items/SAL/Width"));
    const int rowsBefore = page->treeModel()->rowCountTotal();
    // This module host cannot create objects: the model refuses the copy.
    page->dcEditor()->bt2OldNew->click();
    pagestest::processPending();
    EXPECT_TRUE(panelTitles(*page).contains(QStringLiteral("Error!")));
    EXPECT_EQ(page->treeModel()->rowCountTotal(), rowsBefore);
    const TOracleModuleComparerBase *sal =
        page->treeModel()->nodeAt(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/SAL")));
    ASSERT_NE(sal, nullptr);
    // The new side must still have no SAL, not even an empty one left over from the attempt to
    // copy its Width.
    EXPECT_EQ(sal->ModuleObjectNew(), nullptr);
    EXPECT_TRUE(messages->errors.isEmpty());
}

} // namespace
} // namespace comparepagestest

namespace comparepagestest {
namespace {

TEST_F(ResultPageActions, ASecondRunClosesThePagesOfTheFirst)
{
    TFrameDevCompare *first = standardCompare();
    ASSERT_NE(first, nullptr);
    // The first page's editor is left showing a node of the first run, so closing that page has to
    // cope with an editor in use.
    focusRow(*first, QStringLiteral("/Blocks/EMP/Items/SAL/Width"));
    ASSERT_NE(first->dcEditor()->CompareObject(), nullptr);
    // A QPointer turns null when its object is deleted, which lets the test see the page and the
    // engine go without touching them.
    QPointer<TFrameDevCompare> earlier = first;
    QPointer<TOracleModuleComparerBaseHandler> earlierEngine = module->ModuleComparer();

    // The second run is started from a parameter page on the same module, with the same two files,
    // because it is the module that has to clear away its earlier run.
    auto *params = TApplicationFrame::create<TFrameDevCompareParamFile>(module);
    module->ShowFrame(params);
    params->sides()[0].edit->setText(module->FilenameOld());
    params->sides()[1].edit->setText(module->FilenameNew());
    params->startButton()->Click();
    auto *second = dynamic_cast<TFrameDevCompare *>(frontEnd->currentPage());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    waitForRun(second);
    // The deletion need not have happened when the second run ends, so both are waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return earlier.isNull() && earlierEngine.isNull(); }, 60000));
    // The earlier engine is gone by now, so the one found here belongs to the second run.
    EXPECT_NE(module->ModuleComparer(), nullptr);
    EXPECT_TRUE(rowNamed(*second, QStringLiteral("/Blocks/EMP/Items/SAL")).isValid());
}

} // namespace
} // namespace comparepagestest
