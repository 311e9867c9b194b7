// The state of the page around the edits of the merge editor: its actions after a
// run, a rename shown at once, the focus after hiding rows.

#include "comparepages_test_support.h"

#include "model/compare/comparenodes.h"
#include "modules/compare/pages/devcompareeditor.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

namespace comparepagestest {
namespace {

// Fixture for tests that compare two small form texts and then drive the finished page as a user
// would: they put the focus on a row, rename or hide it, and check that actions, tree model and
// merge editor agree.
class ResultPageMergeEdits : public ComparePageTest
{
protected:
    TFrameDevCompare *standardCompare()
    {
        return compareFiles(QString::fromUtf8(comparetest::kOldForm), QString::fromUtf8(comparetest::kNewForm));
    }

    // A failed ASSERT here leaves only this helper, so the calling test still runs on after a path
    // that matches no row.
    static void focusRow(TFrameDevCompare &page, const QString &path)
    {
        const QModelIndex index = rowNamed(page, path);
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        page.vt()->setCurrentIndex(index);
        page.vt()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        pagestest::processPending();
    }

};

TEST_F(ResultPageMergeEdits, ReloadAndExportsAreOnOnceARunEnded)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->acReload->isEnabled());
    for (QAction *action : {page->acExportHTML, page->acExportTXT, page->acExportXML, page->acExportJSON})
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    // Nothing has been edited yet, so there is nothing to save.
    EXPECT_FALSE(page->acSave->isEnabled());
}

TEST_F(ResultPageMergeEdits, ARenameIsShownAtOnce)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    // An item of one side only: the rename pairs it with nothing new.
    focusRow(*page, QStringLiteral("/Blocks/EMP/Items/JOB"));
    const TDevCompareEditorRow &row = page->dcEditor()->row2(omotNew);
    int repaints = 0;
    // Connected after the row got its focus, so only signals from the rename onwards are counted.
    QObject::connect(page->treeModel(), &QAbstractItemModel::dataChanged, page, [&] { ++repaints; });
    // Taken before the rename, because the old path finds nothing afterwards; the persistent index
    // stays with the row even if it moves.
    const QPersistentModelIndex job = rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/JOB"));
    row.edit->setText(QStringLiteral("TITLE"));
    // setText only fills the field; this call carries out the rename.
    page->dcEditor()->ApplyEdit(row.edit);
    EXPECT_TRUE(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/TITLE")).isValid());
    EXPECT_EQ(page->treeModel()->cellText(page->treeModel()->nodeAt(job), dccName), QStringLiteral("TITLE"));
    // The right text in the model is not enough: without dataChanged the view would keep painting
    // the old name.
    EXPECT_GT(repaints, 0);
}

TEST_F(ResultPageMergeEdits, HidingTheFocusedRowNeverFocusesAHiddenOne)
{
    TFrameDevCompare *page = standardCompare();
    ASSERT_NE(page, nullptr);
    // The last shown row: the rows after it in the tree are hidden by the filter.
    QModelIndex last;
    for (const QModelIndex &index : page->treeModel()->allRows()) {
        bool hidden = false;
        // isRowHidden tells only about the row itself, so a row counts as shown only when no
        // ancestor is hidden either.
        for (QModelIndex i = index; i.isValid(); i = i.parent())
            hidden = hidden || page->vt()->isRowHidden(i.row(), i.parent());
        if (!hidden)
            last = index;
    }
    ASSERT_TRUE(last.isValid());
    const QString lastPath = page->treeModel()->nodeAt(last)->GetPath(true, false, QStringLiteral("/"));
    focusRow(*page, lastPath);
    page->sbRemoveItem()->click();
    pagestest::processPending();
    const QModelIndex current = page->vt()->currentIndex();
    for (QModelIndex i = current; i.isValid(); i = i.parent())
        EXPECT_FALSE(page->vt()->isRowHidden(i.row(), i.parent()));
    const TOracleModuleComparerBase *shown = page->dcEditor()->CompareObject();
    // The editor must hold the node of the current row, or the next edit would change a different
    // object than the one in focus.
    EXPECT_EQ(shown, page->treeModel()->nodeAt(current));
}

} // namespace
} // namespace comparepagestest
