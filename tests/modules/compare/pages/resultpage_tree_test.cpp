// The rows, cells, columns and quick path of the compare result page.

#include "comparepages_test_support.h"

#include "core/plsql/highlightmarkers.h"
#include "model/compare/comparenodes.h"
#include "modules/compare/pages/devcomparetreedelegate.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/htmlpanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRect>
#include <QTreeView>

#include <algorithm>

namespace comparepagestest {
namespace {

// Builds the icon list for a set of change flags and compares it with a hand-written list. In each
// pair the first number is the image and the second the place, counted from 0 at the left.
TEST(CompareChangeIcons, OrderAndPlaces)
{
    struct Case
    {
        TOracleModuleComparerChanges changes;
        QList<TDevCompareChangeIcon> icons;
    };
    // An object's own flag wins over the same flag of its children: added together with child
    // added draws image 0 alone. Different kinds stand side by side, so deleted with child changed
    // gives image 1 at place 0 and image 6 at place 1.
    const std::vector<Case> cases{
        {{}, {}},
        {mcAdded, {{0, 0}}},
        {mcChildAdded, {{4, 0}}},
        {mcAdded | mcChildAdded, {{0, 0}}},
        {mcDeleted | mcChildChanged, {{1, 0}, {6, 1}}},
        {mcChildDeleted | mcChanged, {{5, 0}, {2, 1}}},
        {mcAdded | mcDeleted | mcChanged, {{0, 0}, {1, 1}, {2, 2}}},
        // Error and position share the place after the last drawn icon.
        {mcChanged | mcError | mcPositionChanged, {{2, 0}, {8, 1}, {3, 1}}},
        {mcChildPositionChanged, {{7, 0}}},
        {mcPositionChanged | mcChildPositionChanged, {{3, 0}}},
        {mcError, {{8, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChangeIconsOf(c.changes), c.icons) << int(c.changes);
    // The cases use images 0 to 8, so the list must hold exactly nine for each of them to have a
    // picture.
    EXPECT_EQ(DevCompareChangeImages().Count(), 9);
}

TEST(CompareCellColours, DarkenedTo97Percent)
{
    // Each channel is multiplied by 0.97 and rounded to the nearest whole number: 255 gives 247.35
    // and so 247, 242 gives 234.74 and so 235. The 50 in the last line gives 48.5 and must become
    // 49, which cutting off the fraction would miss.
    EXPECT_EQ(Darkened97(qRgb(255, 255, 255)), qRgb(247, 247, 247));
    EXPECT_EQ(Darkened97(qRgb(0xF2, 0xD9, 0xDA)), qRgb(235, 210, 211));
    EXPECT_EQ(Darkened97(qRgb(0, 17, 50)), qRgb(0, 16, 49));
}

// Adds nothing to ComparePageTest and only gives these tests a suite name of their own. Each test
// makes its own page with compareFiles and stops at once if that yields null, since everything
// after it dereferences the page.
class ResultPageRows : public ComparePageTest
{
};

TEST_F(ResultPageRows, HierarchicalRowsFollowTheCompareTree)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->treeModel()->Flat());
    // rowTexts indents a name by two spaces for each level and leaves out rows that the filter
    // hides, while rowNamed finds hidden rows too. That is why DEPTNO below is valid as an index
    // yet absent from the texts.
    const QStringList rows = rowTexts(*page);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), QStringLiteral("emp.fmb"));
    // Unchanged objects are rows of their own but hidden by the filter.
    EXPECT_TRUE(rowNamed(*page, QStringLiteral("/Blocks/DEPT/Items/DEPTNO")).isValid());
    EXPECT_FALSE(rows.contains(QStringLiteral("        DEPTNO")));
    // Eight spaces are four levels: the file at 0, then Blocks, EMP, Items and SAL.
    EXPECT_TRUE(rows.contains(QStringLiteral("        SAL"))) << rows.join('\n').toStdString();
    EXPECT_EQ(page->SubTitle(), module->FilenameOld() + QStringLiteral(" <--> ") + module->FilenameNew());
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Compare - emp.fmb<>emp.fmb"));
    // Only the start of the second subtitle is compared; the text after "Extracted " is left open.
    EXPECT_TRUE(page->SubTitle2().startsWith(QStringLiteral("Extracted "))) << page->SubTitle2().toStdString();
    EXPECT_EQ(page->treeModel()->headerData(dccValueOld, Qt::Horizontal).toString(),
              QStringLiteral("Old Module : ") + module->FilenameOld());
    // With two files there is no base side, so its value column and the second change column stay
    // hidden. The 3-way test further down expects the base column to be visible.
    EXPECT_TRUE(page->vt()->isColumnHidden(dccValueBase));
    EXPECT_TRUE(page->vt()->isColumnHidden(dccChange2));
}

TEST_F(ResultPageRows, FlatRowsStandAtOneLevelBelowTheFile)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    // Triggering the action rebuilds the view as a flat list and also changes the setting, so both
    // the model and QvarSettings are checked.
    page->acOptionShowFlat->trigger();
    EXPECT_TRUE(page->treeModel()->Flat());
    EXPECT_FALSE(QvarSettings().DevCompareShowHierarchical());
    const QStringList rows = rowTexts(*page);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), QStringLiteral("emp.fmb"));
    // Starts at 1 because row 0 is the file. Beginning with two spaces but not with three pins
    // every other row to exactly level one.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].startsWith(QStringLiteral("  ")) && !rows[i].startsWith(QStringLiteral("   ")))
            << rows[i].toStdString();
    // A deleted object and its properties, one after the other at one level.
    const qsizetype sal = rows.indexOf(QStringLiteral("  EMP.SAL"));
    // indexOf gives -1 for a missing row, and the next check reads the row after this one, so the
    // test has to end here if SAL was not found.
    ASSERT_GE(sal, 0) << rows.join('\n').toStdString();
    // Flat rows carry a dotted path instead of an indentation. The trailing dot in the prefix
    // makes sure that the next row is a property of SAL and not another item whose name merely
    // begins with SAL.
    EXPECT_TRUE(rows[sal + 1].startsWith(QStringLiteral("  EMP.SAL."))) << rows.join('\n').toStdString();
    // An unchanged object has no row at all, not even a hidden one.
    EXPECT_FALSE(rowNamed(*page, QStringLiteral("/Blocks/DEPT/Items/DEPTNO")).isValid());
    // A changed trigger text is replaced by its line rows.
    EXPECT_FALSE(rowNamed(*page, QStringLiteral("/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text")).isValid());
    // Line rows are recognised by the class of their node and not by a path. One such row anywhere
    // in the model is enough.
    bool lineRow = false;
    for (const QModelIndex &index : page->treeModel()->allRows())
        lineRow = lineRow || dynamic_cast<TOracleModuleComparerLine *>(page->treeModel()->nodeAt(index));
    EXPECT_TRUE(lineRow);
    // The flat list has no rows for unchanged objects, so the option to show them is disabled
    // there and comes back with the hierarchical view.
    EXPECT_FALSE(page->acOptionShowUnchanged->isEnabled());

    page->acOptionShowHierarchical->trigger();
    EXPECT_FALSE(page->treeModel()->Flat());
    EXPECT_TRUE(page->acOptionShowUnchanged->isEnabled());
}

TEST_F(ResultPageRows, CellColoursAndTheSeparatorLine)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    // Despite the variable's name this is the palette's Base colour, the background of item views,
    // and not its Window colour.
    const QRgb window = QApplication::palette().base().color().rgb();
    // The expected colours are read from the settings and not written out, so the test holds for
    // whatever colours are configured.
    const QRgb deleted = TColorToQColor(QvarSettings().DevCompareDeleteColor()).rgb();
    const QRgb inserted = TColorToQColor(QvarSettings().DevCompareInsertColor()).rgb();
    const QRgb changed = TColorToQColor(QvarSettings().DevCompareChangeColor()).rgb();
    struct Case
    {
        const char *path;
        int column;
        QRgb colour;
    };
    // SAL exists only in the old form and JOB only in the new one. The insert colour therefore
    // marks the side that has a value, whichever side that is: SAL shows it under the old value,
    // JOB under the new.
    const std::vector<Case> cases{
        // The side that has the item alone is added, the empty side deleted.
        {"/Blocks/EMP/Items/SAL/Width", dccValueOld, inserted},
        {"/Blocks/EMP/Items/SAL/Width", dccValueNew, deleted},
        {"/Blocks/EMP/Items/JOB/Width", dccValueNew, inserted},
        {"/Blocks/EMP/Items/EMPNO/Width", dccValueOld, changed},
        {"/Blocks/EMP/Items/EMPNO/Width", dccValueNew, changed},
        {"/Blocks/EMP/Items/EMPNO/Width", dccName, window},
        // Object rows are darkened in every column.
        {"/Blocks/EMP/Items/SAL", dccValueOld, Darkened97(inserted)},
        {"/Blocks/EMP/Items/SAL", dccName, Darkened97(window)},
    };
    for (const Case &c : cases) {
        const QModelIndex index = rowNamed(*page, QString::fromLatin1(c.path));
        // An ASSERT inside the loop ends the whole test, so a missing row is reported by its path
        // before its node is used.
        ASSERT_TRUE(index.isValid()) << c.path;
        EXPECT_EQ(DevCompareCellColour(page->treeModel()->nodeAt(index), c.column), c.colour)
            << c.path << " " << c.column;
    }
    // The last visible child before a next row gets the line, others do not.
    const TDevCompareTreeDelegate &delegate = *page->treeDelegate();
    const QModelIndex salWidth = rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/SAL/Width"));
    const QModelIndex salName = rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/SAL/Name"));
    ASSERT_TRUE(salWidth.isValid() && salName.isValid());
    // The test does not rely on the order in which the model lists Name and Width. It compares
    // their row numbers and takes the higher one as the last child: with Name at row 0 and Width
    // at row 3, Width must have the line and Name must not.
    const QModelIndex last = salWidth.row() > salName.row() ? salWidth : salName;
    const QModelIndex first = salWidth.row() > salName.row() ? salName : salWidth;
    EXPECT_TRUE(delegate.HasSeparatorLine(last));
    EXPECT_FALSE(delegate.HasSeparatorLine(first));
    // The object row is followed by its own children, so no line is drawn under it.
    EXPECT_FALSE(delegate.HasSeparatorLine(rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/SAL"))));
}

// The person widens "Value Old" by 40 pixels: its weight becomes its width, the
// other value columns lose 40 (2-way) or 20 each (3-way), and all are fitted.
void expectWeightsAfterWidening(TFrameDevCompare &page, bool threeWay)
{
    EXPECT_EQ(page.vt()->isColumnHidden(dccValueBase), !threeWay);
    QHeaderView *header = page.vt()->header();
    // Fitting first brings the sections in line with the starting weights. Otherwise the sizes
    // read below could still be those from before the layout.
    page.FitValueColumns();
    // The room to share out is what the viewport has left after the name column and the change
    // columns, of which a 3-way compare shows two.
    const int room = page.vt()->viewport()->width() - header->sectionSize(dccName) - header->sectionSize(dccChange)
                     - (threeWay ? header->sectionSize(dccChange2) : 0);
    const int count = threeWay ? 3 : 2;
    // Every value column starts with weight 150, so they share the room equally. A room of 600
    // gives 300 each for two columns and 200 each for three.
    EXPECT_EQ(header->sectionSize(dccValueOld), room * 150 / (150 * count));
    // Resizing the section from code stands in for dragging its edge. The page answers the
    // header's signal at once, so the weights can be read in the next lines without running
    // events.
    header->resizeSection(dccValueOld, header->sectionSize(dccValueOld) + 40);
    const int oldWeight = room * 150 / (150 * count) + 40;
    EXPECT_EQ(page.columnWeight(dccValueOld), oldWeight);
    // The 40 pixels are taken from the others' weights of 150: one other column drops to 110, two
    // drop by 20 each to 130.
    EXPECT_EQ(page.columnWeight(dccValueNew), threeWay ? 130 : 110);
    if (threeWay) {
        EXPECT_EQ(page.columnWeight(dccValueBase), 130);
    }
    const int sum = oldWeight + page.columnWeight(dccValueNew) + (threeWay ? page.columnWeight(dccValueBase) : 0);
    // The column does not keep the dragged width, because the new weights are spread over the
    // whole room again. With room 600 in a 2-way compare the weights are 340 and 110, the sum is
    // 450 and the widths become 453 and 146. The 64-bit product keeps the multiplication from
    // overflowing before the division.
    EXPECT_EQ(header->sectionSize(dccValueOld), int(qint64(room) * oldWeight / sum));
    EXPECT_EQ(header->sectionSize(dccValueNew), int(qint64(room) * page.columnWeight(dccValueNew) / sum));
}

TEST_F(ResultPageRows, ValueColumnsFollowTheirWeights2Way)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    expectWeightsAfterWidening(*page, false);
}

TEST_F(ResultPageRows, ValueColumnsFollowTheirWeights3Way)
{
    // The third text is what makes this a 3-way compare, and the helper checks that by the visible
    // base column.
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldSide),
                                          QString::fromUtf8(comparetest::kNewForm),
                                          QString::fromUtf8(comparetest::kOldForm));
    ASSERT_NE(page, nullptr);
    expectWeightsAfterWidening(*page, true);
}

TEST_F(ResultPageRows, NoValueColumnFallsBelow30Pixels)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    QHeaderView *header = page->vt()->header();
    // The first pull alone would take the new column's weight from 150 to -150, so the lower limit
    // has to act at once and hold through the four further pulls.
    for (int i = 0; i < 5; ++i)
        header->resizeSection(dccValueOld, header->sectionSize(dccValueOld) + 300);
    // Weight and width need separate checks, since fitting can shrink a column below its weight:
    // weights of 600 and 30 in a room of 600 would give the smaller one only 28 pixels.
    EXPECT_GE(page->columnWeight(dccValueNew), 30);
    EXPECT_GE(header->sectionSize(dccValueNew), 30);
}

TEST_F(ResultPageRows, TheNameColumnKeepsItsShareOfTheTreeUntilThePersonSizesIt)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    // Qt holds back resize events for a hidden widget, so the page must be shown before a resize
    // can reach the tree.
    page->show();
    QHeaderView *header = page->vt()->header();
    // The share depends on the view: 30 percent for the flat list with its long dotted names, 20
    // percent for the tree.
    const int percent = page->treeModel()->Flat() ? 30 : 20;
    // The widths go up and then down again, so the column is seen to follow in both directions.
    // The check is a lower bound because long names may make the column wider than its share.
    for (const int width : {700, 1300, 900}) {
        page->resize(width, 600);
        QCoreApplication::processEvents();
        EXPECT_GE(header->sectionSize(dccName), page->vt()->viewport()->width() * percent / 100) << width;
    }
    // Sized by the person, it keeps that size.
    header->resizeSection(dccName, 333);
    page->resize(1200, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(dccName), 333);
}

// The name column is wide enough for every shown name, painted bold after its
// image, while the value columns have room; in a narrow page the value columns
// keep at least half of the width.
TEST_F(ResultPageRows, TheNameColumnFitsItsNamesWhenThereIsRoom)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    page->show();
    QTreeView *tree = page->vt();
    QHeaderView *header = tree->header();
    const TDevCompareTreeModel &model = *page->treeModel();
    ASSERT_FALSE(model.Flat());
    // Names are measured in bold because bold text is usually wider; the tree's plain font would
    // let a cut-off name pass.
    QFont bold = tree->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int imageWidth = FormSharedComponents().ImageListFormsReports().Width();
    page->resize(800, 600);
    QCoreApplication::processEvents();
    // The right edge is taken in viewport coordinates, the same ones visualRect uses below, so the
    // two can be compared directly.
    const int columnEnd = header->sectionViewportPosition(dccName) + header->sectionSize(dccName);
    int widest = 0;
    for (const QModelIndex &index : model.allRows()) {
        // Hidden rows and rows under a collapsed parent have no valid rectangle. They are skipped
        // because they need no room.
        const QRect cell = tree->visualRect(index);
        if (!cell.isValid())
            continue;
        const QString name = model.cellText(model.nodeAt(index), dccName);
        // The left edge of the cell already contains the indentation. Then come 2 pixels, the
        // image, 4 pixels and the text: a cell at 40 with an image of 16 and a text of 70 ends at
        // 132.
        const int end = cell.left() + 2 + imageWidth + 4 + metrics.horizontalAdvance(name);
        EXPECT_LE(end, columnEnd) << name.toStdString();
        widest = std::max(widest, end);
    }
    // Guards the loop above: if every name fitted into the plain 20 percent, or no row had been
    // measured, the loop would pass without showing that the column grew.
    EXPECT_GT(widest, tree->viewport()->width() * 20 / 100) << "the names need more than the share";
    page->resize(360, 600);
    QCoreApplication::processEvents();
    // In a narrow page the name column may take half of what the change column leaves, or its 20
    // percent share if that is more. A viewport of 340 with a change column of 40 leaves 300, so
    // the limit is 150 and not 68.
    const int room = tree->viewport()->width() - header->sectionSize(dccChange);
    EXPECT_LE(header->sectionSize(dccName), std::max(tree->viewport()->width() * 20 / 100, room / 2));
}

TEST_F(ResultPageRows, QuickPathListsEveryAncestorAsALink)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    const QModelIndex width = rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"));
    ASSERT_TRUE(width.isValid());
    const QString html = page->QuickPathHTML(width);
    // The separator is a greater-than sign escaped for HTML, so splitting at it cannot cut a tag.
    // The row itself is the last of the six parts, after its five ancestors.
    const QStringList parts = html.split(QStringLiteral(" &gt; "));
    ASSERT_EQ(parts.size(), 6) << html.toStdString();
    const QStringList names{"emp.fmb", "Blocks", "EMP", "Items", "EMPNO", "Width"};
    // The name may follow its opening tag directly, or stand at the end of the link with something
    // else before it; both forms are accepted.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(parts[i].contains(QStringLiteral(">") + names[i] + QStringLiteral("</a>"))
                    || parts[i].endsWith(names[i] + QStringLiteral("</a>")))
            << parts[i].toStdString();

    // A click on a link focuses its row; a link to a row that is gone does nothing.
    const QModelIndex empno = rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO"));
    // A link carries the model's id of a row behind "row:", so the test can build one without
    // taking the HTML apart.
    const quint64 id = page->treeModel()->idOf(empno);
    page->followPathLink(QStringLiteral("row:%1").arg(id));
    // The current index may lie in any column of the row, so it is moved to column 0 before it is
    // compared.
    EXPECT_EQ(page->vt()->currentIndex().siblingAtColumn(0), empno);
    page->followPathLink(QStringLiteral("row:999999"));
    EXPECT_EQ(page->vt()->currentIndex().siblingAtColumn(0), empno);
    // The tree's current index has moved already, but the page's current node and the path label
    // are checked only after the pending events have run.
    pagestest::processPending();
    EXPECT_EQ(page->currentNode(), page->treeModel()->nodeAt(empno));
    EXPECT_TRUE(page->lbPath()->toHtml().contains(QStringLiteral("EMPNO")));
}

// A cell shows a value of several lines on its one line with each break marked, so
// that the lines of code do not run together; marked (highlighted) text keeps its markers.
TEST(DevCompareCellLine, MarksEveryLineBreak)
{
    // The sign put in place of a break is U+21B5, the arrow of the return key.
    const QString mark(QChar(0x21B5));
    const QString token = QChar(HighlightMarker::Keyword);
    const QString end = QChar(HighlightMarker::TokenEnd);
    // A carriage return with its line feed counts as one break, and either of them alone is one as
    // well. So "a;\n\r\nb;\n" gets two marks in the middle, one for the empty line, and one at the
    // end. The mark stands between highlighted tokens and never inside their markers.
    const struct
    {
        QString value;
        QString shown;
    } cases[] = {
        {QStringLiteral("RETURN VARCHAR2 IS\nBEGIN"),
         QStringLiteral("RETURN VARCHAR2 IS") + mark + QStringLiteral("BEGIN")},
        {QStringLiteral("a;\r\nb;"), QStringLiteral("a;") + mark + QStringLiteral("b;")},
        {QStringLiteral("a;\rb;"), QStringLiteral("a;") + mark + QStringLiteral("b;")},
        {QStringLiteral("a;\n\r\nb;\n"), QStringLiteral("a;") + mark + mark + QStringLiteral("b;") + mark},
        {token + QStringLiteral("IS") + end + QStringLiteral("\n") + token + QStringLiteral("BEGIN") + end,
         token + QStringLiteral("IS") + end + mark + token + QStringLiteral("BEGIN") + end},
        {QStringLiteral("one line"), QStringLiteral("one line")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DevCompareCellLine(c.value), c.shown) << c.value.toStdString();
}

} // namespace
} // namespace comparepagestest
