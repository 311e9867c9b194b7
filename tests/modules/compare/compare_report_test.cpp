/*
 * Checks what a finished compare writes into its reports: change marks, filtering, the report data
 * tree, the text and HTML tables, and the JSON, XML and workbook exports. A test writes small form
 * descriptions to the fixture's folder, runs the compare, then reads the report data or an
 * exported file back and looks for exact texts. Filter settings and the template take effect when
 * a report is made, so tests set them after the run, while a new mode or new folders need another
 * RunCompare. The folder tests also set the kept byte budget to 0, so that the run lets go of file
 * content, and hold those reports against a run that kept it.
 */
#include "compare_module_test_support.h"

#include "core/system/systemexception.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "reporting/xlsx/xlsxworkbook.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <functional>
#include <mutex>

#include <pugixml.hpp>

namespace comparemoduletest {
namespace {

using comparetest::kNewForm;
using comparetest::kOldForm;
using comparetest::kOldSide;

// Adds readers for the two kinds of output: exportedText returns a text or HTML report as one
// string, while child, childNames and keys walk the JSON tree that GetReportData returns.
class CompareReportTest : public CompareModuleTest
{
protected:
    // Exports the current compare result under the current filter and template. Each format has
    // one fixed file name, so a second call in the same test replaces the first report; callers
    // keep the returned string, not the file.
    QString exportedText(bool html)
    {
        const QString file = dir.file(html ? QStringLiteral("r.htm") : QStringLiteral("r.txt"));
        if (html)
            module->ExportToHTML(file);
        else
            module->ExportToTEXT(file);
        return QString::fromUtf8(testsupport::readAll(file));
    }

    // The report node at a path of display names below the root.
    static const TJson *child(const TJson &node, const QStringList &path)
    {
        // Goes down one level per name and gives up with nullptr at the first name that is
        // missing. Nothing breaks out of the inner loop, so among siblings of the same name the
        // last one wins. The result points into the tree passed in, which must outlive it.
        const TJson *at = &node;
        for (const QString &name : path) {
            const TJson *found = nullptr;
            if (at->contains("children")) {
                for (const TJson &c : (*at)["children"])
                    if (c["Name"] == name.toStdString())
                        found = &c;
            }
            if (!found)
                return nullptr;
            at = found;
        }
        return at;
    }

    // Keeps the order of the children array, because one test below is about where a child is
    // placed. A node without children gives an empty list.
    static QStringList childNames(const TJson &node)
    {
        QStringList names;
        if (node.contains("children"))
            for (const TJson &c : node["children"])
                names << QString::fromStdString(c["Name"].get<std::string>());
        return names;
    }

    // Lists the keys in the order the object iterates them. The expected lists start with
    // SystemInfo, Is3Way, IsFiles, which is not alphabetical, so these checks hold only while
    // TJson keeps insertion order.
    static QStringList keys(const TJson &node)
    {
        QStringList names;
        for (auto it = node.begin(); it != node.end(); ++it)
            names << QString::fromStdString(it.key());
        return names;
    }
};

// One set of change flags with the four texts expected for it: the text report's character, the
// HTML picture, the HTML class attribute, and the bare class words. The words also label a failing
// row.
struct FlagCase
{
    // Several flags may be set at once; the combined rows are the ones that tell the different
    // priority orders apart.
    TOracleModuleComparerChanges changes;
    const char *txt;
    const char *html;
    const char *cls;
    const char *words;
};

// The three single-mark texts rank the flags differently, so they can't share one lookup. For
// changed with error the character is the error's star, while picture and class are those of the
// change. For position with error the character is again the star, the picture is the position's,
// but the class is the error's. Child flags alone give no mark, just words.
TEST_F(CompareReportTest, ChangeFlagTextsTakeTheFirstFlagOfTheirOwnOrder)
{
    const FlagCase cases[] = {
        {{}, " ", "", "", ""},
        {mcAdded, "+", "<img src=\"changes_add.gif\">", " class=\"add\"", "add"},
        {mcDeleted, "-", "<img src=\"changes_del.gif\">", " class=\"del\"", "del"},
        {mcChanged, "\u2260", "<img src=\"changes_mod.gif\">", " class=\"mod\"", "mod"},
        {mcPositionChanged, "\u2195", "<img src=\"changes_pos.gif\">", " class=\"pos\"", "pos"},
        {mcError, "*", "<img src=\"frmrdf_89.gif\">", " class=\"err\"", "err"},
        {mcChildAdded | mcChildDeleted, " ", "", "", "addchld delchld"},
        {mcChildChanged | mcChildError | mcChildPositionChanged, " ", "", "", "modchld errchld poschld"},
        {mcChanged | mcError, "*", "<img src=\"changes_mod.gif\">", " class=\"mod\"", "mod err"},
        {mcPositionChanged | mcError, "*", "<img src=\"changes_pos.gif\">", " class=\"err\"", "err pos"},
        {mcChanged | mcPositionChanged, "\u2260", "<img src=\"changes_mod.gif\">", " class=\"mod\"", "mod pos"},
        {mcAdded | mcDeleted | mcChildAdded, "+", "<img src=\"changes_add.gif\">", " class=\"add\"", "add del addchld"},
    };
    for (const FlagCase &c : cases) {
        // Unlike the other three, this text keeps every flag that is set, in a fixed order: add,
        // del, mod, err, pos, then the child words in the same order. Position with error
        // therefore reads "err pos".
        const QString what = TDevCompareApplicationModule::ChangeKindToHTMLClass2(c.changes);
        EXPECT_EQ(TDevCompareApplicationModule::ChangeKindToTXTChar(c.changes), QString::fromUtf8(c.txt)) << c.words;
        EXPECT_EQ(TDevCompareApplicationModule::ChangeKindToHTML(c.changes), QString::fromUtf8(c.html)) << c.words;
        EXPECT_EQ(TDevCompareApplicationModule::ChangeKindToHTMLClass(c.changes), QString::fromUtf8(c.cls)) << c.words;
        EXPECT_EQ(what, QString::fromUtf8(c.words));
    }
}

TEST_F(CompareReportTest, FilterObjectByModeAndKind)
{
    compareFiles(QStringLiteral("form F\nblock B\n  item I width=1 !height=2 x=3\n  item U width=1\n"),
                 QStringLiteral("form F\nblock B\n  item I width=2 !height=3 x=3\n  item U width=1\n"));
    // Finds a comparer node by its slash-separated path, using a worklist: take the first pending
    // node, test its path, otherwise let it add its children to the same list. A path that is not
    // found records a failure and returns null; the cast there is needed because both returns of
    // the lambda must have one type.
    const auto node = [&](const char *path) {
        QList<TOracleModuleComparerBase *> pending{module->ModuleComparer()->ModuleObject()};
        while (!pending.isEmpty()) {
            TOracleModuleComparerBase *n = pending.takeFirst();
            if (n->GetPath(true, false, QStringLiteral("/")) == QLatin1String(path))
                return n;
            n->AddChildObjects(pending);
        }
        ADD_FAILURE() << path;
        return static_cast<TOracleModuleComparerBase *>(nullptr);
    };
    TOracleModuleComparerBase *item = node("/Blocks/B/Items/I");
    TOracleModuleComparerBase *width = node("/Blocks/B/Items/I/Width");
    TOracleModuleComparerBase *height = node("/Blocks/B/Items/I/Height");
    TOracleModuleComparerBase *same = node("/Blocks/B/Items/I/X Position");
    TOracleModuleComparerBase *unchanged = node("/Blocks/B/Items/U");
    // A missing node would otherwise be handed to FilterObject as null in each case below.
    ASSERT_TRUE(item && width && height && same && unchanged);
    struct Case
    {
        TOraclePropertyFilterMode mode;
        bool showUnchanged;
        std::array<bool, 5> expected; // item, width, height (default), same, unchanged item
    };
    // The mode and the unchanged switch act separately. Changed-only drops height although it went
    // from 2 to 3, because it is a default, yet with unchanged shown it lets x through, which did
    // not change. Objects-only drops every property even with unchanged shown, and just item U
    // comes back.
    const Case cases[] = {
        {efmAll, false, {true, true, true, false, false}},
        {efmAll, true, {true, true, true, true, true}},
        {efmChangedPropsOnly, false, {true, true, false, false, false}},
        {efmChangedPropsOnly, true, {true, true, false, true, true}},
        {efmObjectsOnly, false, {true, false, false, false, false}},
        {efmObjectsOnly, true, {true, false, false, false, true}},
    };
    // The compare is not run again between cases: FilterObject answers from the module's settings
    // at the time of the call, so both have to be set before the five questions.
    for (const Case &c : cases) {
        module->setFilterMode(c.mode);
        module->setShowUnchangedObjAndProps(c.showUnchanged);
        const std::array<bool, 5> got{module->FilterObject(item), module->FilterObject(width),
                                      module->FilterObject(height), module->FilterObject(same),
                                      module->FilterObject(unchanged)};
        EXPECT_EQ(got, c.expected) << c.mode << " " << c.showUnchanged;
    }
}

TEST_F(CompareReportTest, TwoWayFileReportData)
{
    // Both files are written as emp.fmb in different folders, which is why the title below shows
    // the same name on both sides.
    compareFiles(QLatin1String(kOldForm), QLatin1String(kNewForm));
    const TJson data = module->GetReportData();
    // The whole key list is compared, so a 2-way report that gained a ModuleInfo3 would fail here
    // as well as one whose keys changed order.
    EXPECT_EQ(keys(data), (QStringList{QStringLiteral("SystemInfo"), QStringLiteral("Is3Way"), QStringLiteral("IsFiles"),
                                       QStringLiteral("ModuleInfo1"), QStringLiteral("ModuleInfo2"),
                                       QStringLiteral("Title"), QStringLiteral("Tree")}));
    EXPECT_EQ(data["Is3Way"], false);
    EXPECT_EQ(data["IsFiles"], true);
    EXPECT_EQ(data["Title"], "emp.fmb<>emp.fmb");
    EXPECT_EQ(data["ModuleInfo2"]["Filename"], module->FilenameNew().toStdString());
    const TJson &tree = data["Tree"];
    // Index is the depth below the root, which counts as 0. The path to SAL's Name goes through
    // Blocks 1, EMP 2, Items 3 and SAL 4, so the property has Index 5, and its indented name
    // starts with two blanks per level, ten in all.
    EXPECT_EQ(tree["Index"], 0);
    EXPECT_EQ(tree["bold"], true);

    // SAL is gone from the new side: its property keeps its own changes for
    // side 2; JOB is new: side 1 has no object and reads as deleted.
    const TJson *salName = child(tree, {"Blocks", "EMP", "Items", "SAL", "Name"});
    // Stops the test before the pointer is used; child returns null when a name on the path is
    // missing.
    ASSERT_NE(salName, nullptr);
    EXPECT_EQ((*salName)["Index"], 5);
    EXPECT_EQ((*salName)["NameIndented"], "          Name");
    EXPECT_EQ((*salName)["bold"], false);
    EXPECT_EQ((*salName)["ChangeClass2"], " class=\"del\"");
    EXPECT_EQ((*salName)["Value1"], "SAL");
    EXPECT_EQ((*salName)["Value2"], "");
    EXPECT_EQ((*salName)["ValueIMG2"], "");
    EXPECT_EQ((*salName)["HasChildren"], false);
    // A side that lacks the object is marked as deleted and the side that has it as added, so for
    // a new item the two classes are the reverse of what the file order suggests.
    const TJson *jobName = child(tree, {"Blocks", "EMP", "Items", "JOB", "Name"});
    ASSERT_NE(jobName, nullptr);
    EXPECT_EQ((*jobName)["ChangeClass1"], " class=\"del\"");
    EXPECT_EQ((*jobName)["ChangeClassTXT1"], "del");
    EXPECT_EQ((*jobName)["ChangeClass2"], " class=\"add\"");
    EXPECT_FALSE(jobName->contains("ValueHTML3"));

    // A value of several lines is one short line, and its HTML stays whole.
    const TJson *text = child(tree, {"Blocks", "DEPT", "Triggers", "WHEN-NEW-BLOCK-INSTANCE", "Trigger Text"});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ((*text)["IsCode"], true);
    const QString html = QString::fromStdString((*text)["ValueHTML1"].get<std::string>());
    // The highlighted code is shortened, as the dots checked next show. A cut between an opening
    // span and its end would leave the counts unequal and spill the colour into the cells that
    // follow.
    EXPECT_EQ(html.count(QStringLiteral("<span")), html.count(QStringLiteral("</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("...")));
    // Each line break becomes one blank and the indentation stays: a break followed by two blanks
    // of indent reads as three blanks, while the unindented "end;" has just one before it.
    EXPECT_EQ((*text)["Value1"], "begin   go_item('DNAME');   null; end;");
    const TJson &line = (*text)["children"][0];
    EXPECT_EQ(line["IsLine"], true);
    EXPECT_EQ(line["Pos1"], 2);
    EXPECT_EQ(line["Value2"], "  go_item('LOC');");
}

TEST_F(CompareReportTest, ThreeWayFileReportNamesBaseSecond)
{
    // The helper takes old, new, base, but the report numbers the sides old, base, new. kOldForm
    // is the base here and becomes number 2, and the new file moves to number 3.
    compareFiles(QLatin1String(kOldSide), QLatin1String(kNewForm), QLatin1String(kOldForm));
    const TJson data = module->GetReportData();
    // Skips SystemInfo at the front and stops at Title, so the six keys show that ModuleInfo3
    // stands between the second file and the title.
    EXPECT_EQ(keys(data).mid(1, 6), (QStringList{QStringLiteral("Is3Way"), QStringLiteral("IsFiles"),
                                                 QStringLiteral("ModuleInfo1"), QStringLiteral("ModuleInfo2"),
                                                 QStringLiteral("ModuleInfo3"), QStringLiteral("Title")}));
    EXPECT_EQ(data["ModuleInfo2"]["Filename"], module->FilenameBase().toStdString());
    EXPECT_EQ(data["ModuleInfo3"]["Filename"], module->FilenameNew().toStdString());
    // COMM exists on the old side only: base and new sides read as deleted.
    const TJson *comm = child(data["Tree"], {"Blocks", "EMP", "Items", "COMM"});
    // With three sides the class follows each side's own presence: the one file that has COMM is
    // marked as added, the two without it as deleted.
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ((*comm)["ChangeClass1"], " class=\"add\"");
    EXPECT_EQ((*comm)["ChangeClass2"], " class=\"del\"");
    EXPECT_EQ((*comm)["ChangeClass3"], " class=\"del\"");
}

TEST_F(CompareReportTest, DirectoryReportsNameTheirFolders)
{
    // The first folder is given with a trailing slash on purpose. Directory1 has to repeat it as
    // it was set, while the title has to show the bare folder name "one".
    for (const char *folder : {"one/", "base", "two"})
        write(QLatin1String(folder) + QStringLiteral("/emp.fmb"), QLatin1String(kOldForm));
    // Overwrites the copy in "two", so that the folders differ and the reports below have a row
    // for emp.fmb.
    write(QStringLiteral("two/emp.fmb"), QLatin1String(kNewForm));
    module->setDirectoryOld(dir.file(QStringLiteral("one/")));
    module->setDirectoryNew(dir.file(QStringLiteral("two")));
    module->setDirectoryBase(dir.file(QStringLiteral("base")));
    module->setCompareMode(mcmDirectory3Way);
    module->RunCompare();
    TJson data = module->GetReportData();
    EXPECT_EQ(keys(data).mid(1), (QStringList{QStringLiteral("Is3Way"), QStringLiteral("IsFiles"),
                                              QStringLiteral("Directory1"), QStringLiteral("DirectoryShort1"),
                                              QStringLiteral("Directory2"), QStringLiteral("DirectoryShort2"),
                                              QStringLiteral("Directory3"), QStringLiteral("DirectoryShort3"),
                                              QStringLiteral("Title"), QStringLiteral("Tree")}));
    EXPECT_EQ(data["Is3Way"], true);
    EXPECT_EQ(data["IsFiles"], false);
    EXPECT_EQ(data["Directory1"], dir.file(QStringLiteral("one/")).toStdString());
    EXPECT_EQ(data["Title"], "one<>base<>two");

    // The base folder stays set from the first run. The mode alone decides whether it takes part,
    // so Directory3 and the middle name of the title must be gone after this run.
    module->setCompareMode(mcmDirectory2Way);
    module->RunCompare();
    data = module->GetReportData();
    EXPECT_EQ(data["Title"], "one<>two");
    EXPECT_FALSE(data.contains("Directory3"));
    const QString text = exportedText(false);
    EXPECT_TRUE(text.contains(QStringLiteral("emp.fmb"))) << text.toStdString();
    const QString html = exportedText(true);
    EXPECT_TRUE(html.contains(QStringLiteral("<tr class=\"dir lvl0\">"))) << html.toStdString();
}

TEST_F(CompareReportTest, UnnamedChildrenTakeTheirParentsPlaceAtTheEnd)
{
    // The block's name is written as two adjacent literals because two question marks followed by
    // a closing angle bracket form a trigraph, which a compiler that still replaces trigraphs
    // would turn into a brace.
    compareFiles(QStringLiteral("form F\nblock <??" "?>\n  item X width=1\nblock A\n  item Y width=1\n"),
                 QStringLiteral("form F\nblock <??" "?>\n  item X width=2\nblock A\n  item Y width=2\n"));
    const TJson data = module->GetReportData();
    const TJson *blocks = child(data["Tree"], {"Blocks"});
    ASSERT_NE(blocks, nullptr);
    // The unnamed block comes first in the file, but its Items list takes the block's level and
    // goes behind A in the data tree. Its Index is 2, the depth the block itself would have had:
    // root 0, Blocks 1.
    EXPECT_EQ(childNames(*blocks), (QStringList{QStringLiteral("A"), QStringLiteral("Items")}));
    EXPECT_EQ((*blocks)["children"][1]["Index"], 2);
    // The text report orders this differently from the data tree. The search below ties the names
    // to a line break and twelve blanks, so A's own Items list, which is indented further, can't
    // be mistaken for the one that moved up.
    const QString text = exportedText(false);
    EXPECT_FALSE(text.contains(QStringLiteral("<??" "?>")));
    // The rows skip the unnamed object in place: its list follows its parent's.
    EXPECT_LT(text.indexOf(QStringLiteral("\r\n") + QString(12, QLatin1Char(' ')) + QStringLiteral("Items")),
              text.indexOf(QStringLiteral("\r\n") + QString(12, QLatin1Char(' ')) + QStringLiteral("A ")))
        << text.toStdString();
}

TEST_F(CompareReportTest, ObjectsOnlyLeavesPropertiesAndLinesOut)
{
    compareFiles(QLatin1String(kOldForm), QLatin1String(kNewForm));
    // Set after the compare: the result still holds the properties and code lines, and the filter
    // keeps them out while the report is made.
    module->setFilterMode(efmObjectsOnly);
    const QString json = QString::fromStdString(module->GetReportData().dump());
    EXPECT_FALSE(json.contains(QStringLiteral("\"IsLine\"")));
    EXPECT_FALSE(json.contains(QStringLiteral("\"IsCode\"")));
    const QString html = exportedText(true);
    // The closing quote is left off so that rows whose class goes on with further words after
    // "prop" or "lin" are found too.
    EXPECT_FALSE(html.contains(QStringLiteral("class=\"prop")));
    EXPECT_FALSE(html.contains(QStringLiteral("class=\"lin")));
    EXPECT_TRUE(html.contains(QStringLiteral("SAL")));
}

TEST_F(CompareReportTest, UnchangedCompareWritesHeaderAndFooterOnly)
{
    // The same description on both sides leaves nothing to show as long as unchanged objects are
    // hidden. Only the five non-empty lines of head and foot may remain, the first naming the
    // filter in use.
    compareFiles(QLatin1String(kOldForm), QLatin1String(kOldForm));
    const QString text = exportedText(false);
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 5) << text.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Compare (All Properties), ")));
    const QString html = exportedText(true);
    EXPECT_FALSE(html.contains(QStringLiteral("<tr class=")));
    EXPECT_TRUE(html.contains(QStringLiteral("</html>")));
}

TEST_F(CompareReportTest, ValuesOfSeveralLinesAreAlignedRowByRow)
{
    // A trigger only in the old file and one only in the new file: no line
    // rows, so the values themselves are aligned.
    compareFiles(QStringLiteral("form F\nblock B\n  trigger T1 text=a|b|c\n"),
                 QStringLiteral("form F\nblock B\n  trigger T2 text=long+line|b\n"));
    // In the descriptions a bar separates the lines of a trigger and a plus stands for a blank, so
    // "long+line|b" is two lines, "long line" and "b". In the report each line carries its sign
    // and a four-digit number.
    const QString text = exportedText(false);
    EXPECT_TRUE(text.contains(QStringLiteral("-0001:a")) && text.contains(QStringLiteral("-0003:c"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("+0001:long line"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("+0001:a")));

    // HTML puts a picture where the text report has a plus or minus sign; number and line text
    // stay the same.
    const QString html = exportedText(true);
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"line_del.gif\">0001:a<br/>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"line_add.gif\">0001:long line<br/>")));
}

TEST_F(CompareReportTest, ThreeWayAlignmentPadsTheSidesOfARowToOneWidth)
{
    // The trigger exists in file #1 alone: no line rows, its value is aligned
    // against the empty base, and every side's rows are as wide as the widest.
    compareFiles(QStringLiteral("form F\nblock B\n  trigger T text=a|bbbbbbbb|c\n"), QStringLiteral("form F\nblock B\n"),
                 QStringLiteral("form F\nblock B\n"));
    // A marker both opens and closes its part. Head and foot are left empty and the row part puts
    // the three values between brackets and bars, so every padding blank of a cell can be checked.
    module->setTemplateFilename(write(QStringLiteral("raw.txt"),
                                      QStringLiteral("===#HEADER#===\n===#HEADER#===\n===#CONTENTROW#===\n"
                                                     "{#OBJECTNAME}=[{#VALOLD}|{#VALBASE}|{#VALNEW}]\n"
                                                     "===#CONTENTROW#===\n===#FOOTER#===\n===#FOOTER#===\n")));
    // Line by line the widest cells are "+0001:a" with 7 characters, "+0002:bbbbbbbb" with 14 and
    // "+0003:c" with 7. The empty base and new cells must therefore hold rows of 7, 14 and 7
    // blanks, each ended by its line break.
    const QString text = exportedText(false);
    // Each row's three cells are padded to the widest of that row.
    const QString blanks = QStringLiteral("       \r\n              \r\n       \r\n");
    EXPECT_TRUE(text.contains(QStringLiteral("Trigger Text=[+0001:a\r\n+0002:bbbbbbbb\r\n+0003:c\r\n|") + blanks
                              + QLatin1Char('|') + blanks + QLatin1Char(']')))
        << text.toStdString();
}

TEST_F(CompareReportTest, HtmlEscapesModuleText)
{
    // The old prompt holds all three characters that would break the table's markup if they were
    // written as they are: both angle brackets and the ampersand.
    compareFiles(QStringLiteral("form F\nblock B\n  item I prompt=a<b>&c\n"),
                 QStringLiteral("form F\nblock B\n  item I prompt=x\"y\n"));
    const QString html = exportedText(true);
    EXPECT_TRUE(html.contains(QStringLiteral("a&lt;b&gt;&amp;c"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("a<b>")));
}

// A text report says which files or folders it compares.
TEST_F(CompareReportTest, TextReportsNameWhatTheyCompare)
{
    compareFiles(QStringLiteral("form F\nblock B\n  trigger T text=a\n  item I prompt=x\n"),
                 QStringLiteral("form F\nblock B\n  trigger T text=b\n  item I prompt=y\n"));
    QString text = exportedText(false);
    EXPECT_TRUE(text.contains(QStringLiteral("Old  : ") + module->FilenameOld())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("New  : ") + module->FilenameNew())) << text.toStdString();

    // Both folders hold the same form, so the folder names have to come from the report's head and
    // not from a compared row.
    for (const char *folder : {"left", "right"})
        write(QLatin1String(folder) + QStringLiteral("/emp.fmb"), QLatin1String(kOldForm));
    module->setDirectoryOld(dir.file(QStringLiteral("left")));
    module->setDirectoryNew(dir.file(QStringLiteral("right")));
    module->setCompareMode(mcmDirectory2Way);
    module->RunCompare();
    text = exportedText(false);
    EXPECT_TRUE(text.contains(QStringLiteral("Old  : ") + dir.file(QStringLiteral("left")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("New  : ") + dir.file(QStringLiteral("right")))) << text.toStdString();
}

// The inheritance sign stands in its own cell, apart from the value it marks,
// so a value that starts with a sign of its own reads as it is.
TEST_F(CompareReportTest, HtmlKeepsTheInheritanceSignApartFromTheValue)
{
    const struct
    {
        const char *oldValue;
        const char *newValue;
    } cases[] = {{"-1", "7"}, {"x-1", "-2"}};
    // The value that begins with a minus stands once on the old side and once on the new side;
    // "x-1" checks that a minus inside a value stays in place as well.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oldValue);
        compareFiles(QStringLiteral("form F\nblock B\n  item I prompt=%1\n").arg(QLatin1String(c.oldValue)),
                     QStringLiteral("form F\nblock B\n  item I prompt=%1\n").arg(QLatin1String(c.newValue)));
        const QString html = exportedText(true);
        // Matches a sign cell directly followed by its value cell and captures both texts. Neither
        // capture can run past a tag, so a pair can't stretch over two columns.
        static const QRegularExpression cells(
            QStringLiteral(R"(<td class="inh[^"]*">([^<]*)</td><td class="val[^"]*">([^<]*)</td>)"));
        QStringList signs;
        QStringList values;
        for (auto it = cells.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            signs << m.captured(1);
            values << m.captured(2);
        }
        EXPECT_TRUE(values.contains(QLatin1String(c.oldValue))) << html.toStdString();
        EXPECT_TRUE(values.contains(QLatin1String(c.newValue))) << html.toStdString();
        // A sign cell is empty or holds one character. A longer text would mean that part of the
        // value had slipped into it.
        for (const QString &sign : signs)
            EXPECT_LE(sign.size(), 1) << sign.toStdString();
        EXPECT_TRUE(signs.contains(QStringLiteral("+"))) << html.toStdString();
    }
}

// Every mark the compare table shows (change and line pictures, inheritance
// signs, cell colours) is explained in the report's legend.
TEST_F(CompareReportTest, HtmlExplainsEveryMarkItUses)
{
    compareFiles(QStringLiteral("form F\nblock B\n  trigger T1 text=a|b|c\n  item I prompt=x\n  item J prompt=j\n"),
                 QStringLiteral("form F\nblock B\n  trigger T1 text=a|B|c|d\n  trigger T2 text=p|q\n  item I prompt=y\n"
                                "  item K prompt=k\n"));
    const QString html = exportedText(true);
    // The legend follows the compare table, so cutting the page here keeps the legend's own
    // samples from being counted as marks in use.
    const qsizetype legendAt = html.indexOf(QStringLiteral("<table class=\"legend\">"));
    ASSERT_GE(legendAt, 0) << html.toStdString();
    const QString table = html.left(legendAt);
    const QString legend = html.mid(legendAt);

    QStringList used;
    // The raw strings here use the delimiter "re" because this pattern and the colour pattern
    // contain a closing bracket followed by a quote, which would end a plain raw string early.
    static const QRegularExpression pictures(QStringLiteral(R"re(<img src="((changes|line)_[a-z]+\.gif)")re"));
    for (auto it = pictures.globalMatch(table); it.hasNext();)
        used << QStringLiteral("<img src=\"%1\"").arg(it.next().captured(1));
    // Takes cells with exactly one character that is not a blank; an empty sign cell needs no
    // explanation in the legend.
    static const QRegularExpression signs(QStringLiteral(R"re(<td class="inh[^"]*">([^< ])</td>)re"));
    for (auto it = signs.globalMatch(table); it.hasNext();)
        used << QStringLiteral("<td class=\"inh\">%1</td>").arg(it.next().captured(1));
    // The colour class is the second word of a sign or value cell's class in the table, but the
    // legend is expected to show it as the sole class of a sample cell.
    static const QRegularExpression colours(QStringLiteral(R"re(class="(?:inh|val) (cmp[A-Za-z]+)")re"));
    for (auto it = colours.globalMatch(table); it.hasNext();)
        used << QStringLiteral("<td class=\"%1\">").arg(it.next().captured(1));
    // Has to come before the counts below, which are meant as numbers of different marks; one
    // picture repeated in three rows would otherwise satisfy the first of them.
    used.removeDuplicates();
    // The sample shows each kind of mark.
    EXPECT_GE(used.filter(QStringLiteral("changes_")).size(), 3) << used.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(used.filter(QStringLiteral("line_")).size(), 1) << used.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(used.filter(QStringLiteral("class=\"inh\"")).size(), 1) << used.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(used.filter(QStringLiteral("cmp")).size(), 2) << used.join(QLatin1Char('\n')).toStdString();
    for (const QString &mark : used)
        EXPECT_TRUE(legend.contains(mark)) << mark.toStdString();
}

// A directory run that let go of its compared files' content reports them as a run that
// kept everything does: each file is loaded for its rows and let go of again after them.
TEST_F(CompareReportTest, FilesARunLetGoOfReportAsKeptOnes)
{
    for (const char *name : {"a", "b", "c"}) {
        write(QStringLiteral("left/%1.fmb").arg(QLatin1String(name)), QLatin1String(kOldForm));
        write(QStringLiteral("right/%1.fmb").arg(QLatin1String(name)), QLatin1String(kNewForm));
    }
    module->setDirectoryOld(dir.file(QStringLiteral("left")));
    module->setDirectoryNew(dir.file(QStringLiteral("right")));
    module->setCompareMode(mcmDirectory2Way);
    // Looks at the root folder's files alone, which is enough because this test creates no
    // subfolders. The cast relies on the folder mode, in which the root node is a directory.
    const auto releasedFiles = [&] {
        int released = 0;
        const auto *root = static_cast<const TOracleModuleComparerDirectory *>(module->ModuleComparer()->ModuleObject());
        for (const auto &file : root->Files())
            released += file->IsContentReleased() ? 1 : 0;
        return released;
    };
    // Runs the compare under a budget and returns the text, HTML and data reports with their dates
    // blanked. The released files are counted before and after the exports: equal counts show that
    // files loaded again for their rows were let go of afterwards.
    const auto reports = [&](qint64 budget, int released) {
        module->setKeptByteBudget(budget);
        module->RunCompare();
        EXPECT_EQ(releasedFiles(), released);
        // Only the Tree of the report data is taken, so SystemInfo stays out of the comparison.
        QStringList out{exportedText(false), exportedText(true),
                        QString::fromStdString(module->GetReportData()["Tree"].dump())};
        EXPECT_EQ(releasedFiles(), released);
        // The date is the one part that may differ between two runs.
        static const QRegularExpression date(QStringLiteral(R"(\d\d[-./]\w+[-./]\d{2,4}[ T]?[\d:]*)"));
        for (QString &report : out)
            report.replace(date, QStringLiteral("DATE"));
        return out;
    };
    // A budget of -1 keeps every file's content and 0 keeps none, so the expected counts are 0 and
    // 3 for the three file pairs.
    const QStringList kept = reports(-1, 0);
    const QStringList released = reports(0, 3);
    ASSERT_EQ(released.size(), kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(released[i].toStdString(), kept[i].toStdString());
    // Two reports that were both empty would also be equal; this shows that there were rows to
    // compare.
    EXPECT_TRUE(kept[0].contains(QStringLiteral("a.fmb"))) << kept[0].toStdString();
}

// The command's folder compare writes the rows of the files it let go of from what its
// run kept of them: under a budget that keeps no file, each file is loaded once, by the
// run, and every format writes what a run that kept every file writes.
TEST_F(CompareReportTest, TheCommandLoadsEachFileOnceUnderAnyBudget)
{
    // One file lies in a subfolder, so the loads and the released files are checked below the root
    // as well.
    for (const char *name : {"a.fmb", "b.fmb", "sub/c.fmb"}) {
        write(QStringLiteral("left/") + QLatin1String(name), QLatin1String(kOldForm));
        write(QStringLiteral("right/") + QLatin1String(name), QLatin1String(kNewForm));
    }
    // A std::function rather than auto, because the lambda calls itself for each subfolder and
    // needs a name with a known type to capture.
    const std::function<int(const TOracleModuleComparerDirectory &)> releasedFiles =
        [&](const TOracleModuleComparerDirectory &folder) {
            int released = 0;
            for (const auto &file : folder.Files())
                released += file->IsContentReleased() ? 1 : 0;
            for (const auto &sub : folder.Directories())
                released += releasedFiles(*sub);
            return released;
        };
    // The extension of the output name selects the format. The last two rows repeat text and HTML
    // with options that change which rows appear, so the rows kept by the run must follow those
    // options too.
    const struct
    {
        const char *out;
        QStringList options;
        // A workbook is a zip archive with times in it: its loads are checked alone.
        bool sameBytes;
    } cases[] = {
        {"r.txt", {}, true},
        {"r.htm", {}, true},
        {"r.json", {}, true},
        {"r.xml", {}, true},
        {"r.xlsx", {}, false},
        {"r.txt", {QStringLiteral("FILTER=OBJECTS")}, true},
        {"r.htm", {QStringLiteral("FILTER=CHANGED"), QStringLiteral("ADJOININGLINES=1")}, true},
    };
    for (const auto &c : cases) {
        const QString out = dir.file(QLatin1String(c.out));
        // One run of the command under a budget: empties the services' list of loads, runs, and
        // hands back the sorted loads and the report with its dates blanked. The inner braces
        // release the mutex before the run fills the list again.
        const auto run = [&](qint64 budget, QStringList &loads) {
            module->setKeptByteBudget(budget);
            {
                std::lock_guard lock(services->mutex);
                services->loaded.clear();
            }
            runFromCLI(QStringList{QStringLiteral("DIRECTORY1=") + dir.file(QStringLiteral("left")),
                                   QStringLiteral("DIRECTORY2=") + dir.file(QStringLiteral("right")),
                                   QStringLiteral("OUT=") + out}
                       + c.options);
            loads = services->loadedFiles();
            // The check is about which files were loaded and how often, not in what order.
            loads.sort();
            QString report = QString::fromUtf8(testsupport::readAll(out));
            // The date is the one part that may differ between two runs.
            static const QRegularExpression date(QStringLiteral(R"(\d\d[-./]\w+[-./]\d{2,4}[ T]?[\d:]*)"));
            report.replace(date, QStringLiteral("DATE"));
            // Both runs write to the same path; with the file gone, the second can't be compared
            // with what the first one left behind.
            QFile::remove(out);
            return report;
        };
        QStringList keptLoads;
        const QString kept = run(-1, keptLoads);
        QStringList releasedLoads;
        const QString released = run(0, releasedLoads);
        // The budget of 0 ran last, so the module still holds that run's tree and the count must
        // show all three files as released, the one in the subfolder included.
        const auto *root = static_cast<const TOracleModuleComparerDirectory *>(module->ModuleComparer()->ModuleObject());
        EXPECT_EQ(releasedFiles(*root), 3) << c.out;
        // Three file pairs make six loads. A file read again for its report rows would raise the
        // number above six.
        EXPECT_EQ(releasedLoads.size(), 6) << c.out << ": " << releasedLoads.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(releasedLoads.join(QLatin1Char(' ')).toStdString(), keptLoads.join(QLatin1Char(' ')).toStdString())
            << c.out;
        EXPECT_FALSE(kept.isEmpty()) << c.out;
        // For the workbook just the loads and a non-empty file are checked; its bytes may differ
        // between two equal runs.
        if (c.sameBytes) {
            EXPECT_EQ(released.toStdString(), kept.toStdString()) << c.out;
        }
    }
}

// A file replaced on disk after the run compared and let go of it is not read again
// for the report under the run's marks: the report names the change instead.
TEST_F(CompareReportTest, AFileReplacedAfterARunLetGoOfItIsNamedAsChanged)
{
    for (const char *name : {"a", "b"}) {
        write(QStringLiteral("left/%1.fmb").arg(QLatin1String(name)), QLatin1String(kOldForm));
        write(QStringLiteral("right/%1.fmb").arg(QLatin1String(name)), QLatin1String(kNewForm));
    }
    module->setDirectoryOld(dir.file(QStringLiteral("left")));
    module->setDirectoryNew(dir.file(QStringLiteral("right")));
    module->setCompareMode(mcmDirectory2Way);
    // Keeps no file's content, so the report has to go back to the disk for the rows of both
    // files.
    module->setKeptByteBudget(0);
    module->RunCompare();
    // Someone saves the old content over the new file: reading it again would show no change.
    write(QStringLiteral("right/b.fmb"), QLatin1String(kOldForm) + QStringLiteral("block MORE\n"));
    const QString text = exportedText(false);
    // The value column wraps the message after its first words; it stands on b.fmb's row alone.
    const QString changed = QStringLiteral("The file changed on disk after it was compared");
    // One occurrence means that b.fmb was noticed and a.fmb, which nobody touched, was not
    // reported as changed. The position found next relies on there being exactly one.
    ASSERT_EQ(text.count(changed), 1) << text.toStdString();
    const qsizetype at = text.indexOf(changed);
    // Steps back to the line break before the message, so the piece examined is the start of that
    // same row, where the file name stands.
    const qsizetype row = text.lastIndexOf(QLatin1Char('\n'), at);
    EXPECT_TRUE(text.mid(row, at - row).contains(QStringLiteral("b.fmb"))) << text.toStdString();
    // The untouched file still reports its compared rows.
    EXPECT_TRUE(text.contains(QStringLiteral("DNAME"))) << text.toStdString();
}

// In a 3-way folder compare the change marks of #1 and #2 stand in columns of their
// own: a file that fails to load carries its error mark in the column of its side,
// in every report the run's data makes.
TEST_F(CompareReportTest, AThreeWayLoadErrorIsMarkedOnTheFailedSide)
{
    // Each row damages one folder's file and gives the marks expected for #1 and #2. Both sides
    // are compared with the base, so a damaged base marks both columns, while a damaged side marks
    // its own and leaves a blank in the other.
    const struct
    {
        const char *damaged;
        const char *first;
        const char *second;
    } cases[] = {{"one", "*", " "}, {"two", " ", "*"}, {"base", "*", "*"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.damaged);
        // Writes all three files anew for each case, which also repairs the one damaged in the
        // case before.
        for (const char *folder : {"one", "base", "two"})
            write(QLatin1String(folder) + QStringLiteral("/x.fmb"), QLatin1String(kOldForm));
        write(QLatin1String(c.damaged) + QStringLiteral("/x.fmb"), QStringLiteral("DAMAGED\n"));
        module->setDirectoryOld(dir.file(QStringLiteral("one")));
        module->setDirectoryNew(dir.file(QStringLiteral("two")));
        module->setDirectoryBase(dir.file(QStringLiteral("base")));
        module->setCompareMode(mcmDirectory3Way);
        module->RunCompare();
        const TJson data = module->GetReportData();
        const TJson *file = nullptr;
        // Searches the whole tree by name, so the test does not depend on how deep the file's node
        // lies. The pointer it sets leads into data, which lives until the end of the case.
        std::function<void(const TJson &)> find = [&](const TJson &node) {
            if (node.contains("Name") && node["Name"] == "x.fmb")
                file = &node;
            if (node.contains("children"))
                for (const TJson &child : node["children"])
                    find(child);
        };
        find(data["Tree"]);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ((*file)["ChangesTXT"], c.first);
        EXPECT_EQ((*file)["Changes2TXT"], c.second);
    }
}

TEST_F(CompareReportTest, FrameworkExportsCarryNoCanvasesAndReadBack)
{
    compareFiles(QLatin1String(kOldForm), QLatin1String(kNewForm));
    const QString json = dir.file(QStringLiteral("r.json"));
    module->ExportToJSON(json);
    // Read after the export: the option must have the value false by then.
    EXPECT_EQ(module->GetExportOptions(QStringLiteral("WithCanvases"))->Value, QVariant(false));
    const TJson parsed = TJson::parse(testsupport::readAll(json).toStdString());
    EXPECT_EQ(parsed["Title"], "emp.fmb<>emp.fmb");

    const QString xml = dir.file(QStringLiteral("r.xml"));
    module->ExportToXML(xml);
    pugi::xml_document doc;
    // pugixml takes a narrow path here, hence the local 8-bit form. The parse result converts to
    // true only if the file was found and is well-formed.
    EXPECT_TRUE(doc.load_file(xml.toLocal8Bit().constData()));

    const QString xlsx = dir.file(QStringLiteral("r.xlsx"));
    module->ExportToExcel(xlsx);
    TXlsxWorkbook workbook;
    workbook.Load(xlsx);
    ASSERT_EQ(workbook.SheetCount(), 1);
    EXPECT_EQ(workbook.CellText(0, 0, 0), QStringLiteral("Compare emp.fmb<>emp.fmb"));
    bool sawJob = false;
    // Object names stand in the second column and may be indented by depth, so they are trimmed
    // before the comparison.
    for (const auto &[row, cells] : workbook.Rows(0))
        sawJob = sawJob || workbook.CellText(0, row, 1).trimmed() == QLatin1String("JOB");
    EXPECT_TRUE(sawJob);
}

TEST_F(CompareReportTest, ShippedMustacheReportsRender)
{
    compareFiles(QLatin1String(kOldForm), QLatin1String(kNewForm));
    const QString htm = dir.file(QStringLiteral("m.htm"));
    // RunExportToFile with HTML or TXT takes another way than ExportToHTML and ExportToTEXT used
    // by exportedText, so these templates need a test of their own.
    module->RunExportToFile(htm, tofHTML);
    const QString html = QString::fromUtf8(testsupport::readAll(htm));
    // The title's angle brackets must be escaped in HTML, whereas the text report below has to
    // show them unchanged.
    EXPECT_TRUE(html.contains(QStringLiteral("Compare emp.fmb&lt;&gt;emp.fmb"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("NEWBLOCK")));
    const QString txt = dir.file(QStringLiteral("m.txt"));
    module->RunExportToFile(txt, tofTXT);
    const QString text = QString::fromUtf8(testsupport::readAll(txt));
    EXPECT_TRUE(text.contains(QStringLiteral("Compare emp.fmb<>emp.fmb"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("JOB")));
}

// A report format, the file it is written to, and a regular expression that its text must contain.
// The version is matched by its shape, so a new version number does not break the test.
struct SystemInfoCase
{
    const char *file;
    TOutputFormat format;
    const char *pattern;
};

TEST_F(CompareReportTest, EveryFormatNamesTheProductAndItsVersion)
{
    compareFiles(QLatin1String(kOldForm), QLatin1String(kNewForm));
    // The JSON and XML patterns expect name and version side by side and in this order, with no
    // blank after the JSON comma. They use the raw string delimiter "x" because a closing bracket
    // followed by a quote occurs inside them.
    const SystemInfoCase cases[] = {
        {"s.htm", tofHTML, R"(Quelvar V\d+\.\d+\(\d+\))"},
        {"s.txt", tofTXT, R"(Quelvar V\d+\.\d+\(\d+\), )"},
        {"s.json", tofJSON, R"x("ApplicationName":"Quelvar","ApplicationVersion":"V\d+\.\d+\(\d+\)")x"},
        {"s.xml", tofXML, R"x(ApplicationName="Quelvar" ApplicationVersion="V\d+\.\d+\(\d+\)")x"},
    };
    for (const SystemInfoCase &c : cases) {
        const QString file = dir.file(QLatin1String(c.file));
        module->RunExportToFile(file, c.format);
        const QString text = QString::fromUtf8(testsupport::readAll(file));
        EXPECT_TRUE(text.contains(QRegularExpression(QLatin1String(c.pattern)))) << c.file << "\n" << text.toStdString();
    }
}

} // namespace
} // namespace comparemoduletest

namespace comparemoduletest {
namespace {

// Needs neither module nor settings and therefore does without the fixture; it reads the pictures
// the HTML report refers to from the application's own folder.
TEST(CompareReportPictures, ShippedPicturesAreReadableImages)
{
    for (const char *name : {"changes_add.gif", "changes_del.gif", "changes_mod.gif", "changes_pos.gif", "line_add.gif",
                             "line_del.gif", "line_mod.gif"}) {
        // The folder name is appended directly, so the base directory has to end with a separator.
        // QImage reports a missing or unreadable file as a null image instead of throwing.
        const QImage image(GetApplicationBaseDir() + QStringLiteral("HTMLPictures/") + QLatin1String(name));
        EXPECT_FALSE(image.isNull()) << name;
        // Without an alpha channel a picture could not let the background colour of its table cell
        // show through.
        EXPECT_TRUE(image.hasAlphaChannel()) << name;
    }
}

} // namespace
} // namespace comparemoduletest
