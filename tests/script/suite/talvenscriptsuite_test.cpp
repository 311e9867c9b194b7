// The partner suite model: script headers, the folder scan with its index
// files, links, the location file, icons and the problems of broken suites.
#include "suite_test_support.h"

#include "script/suite/talvenscriptsuite.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using suitetest::SuiteFolders;
using suitetest::titles;
using talven::TTalvenDirectory;
using talven::TTalvenItem;
using talven::TTalvenScript;

namespace suitetest {

// A loaded suite of a test's folders.
class SuiteLoad : public ::testing::Test
{
protected:
    // Call it after the test has laid out its files, since the scan happens here. A second call
    // destroys the suite of the first, and with it each folder, script and item a test still
    // refers to.
    talven::TTalvenSuite &load()
    {
        m_suite = std::make_unique<talven::TTalvenSuite>(m_folders.metadata());
        m_suite->Load();
        return *m_suite;
    }

    // Looks only among the root's direct folders and needs load() first. A reference has to be
    // returned even when nothing matches, so the suite, itself a directory, stands in after the
    // failure is recorded.
    TTalvenDirectory &folder(const QString &title)
    {
        for (const auto &dir : m_suite->Directories) {
            if (dir->GetTitle() == title)
                return *dir;
        }
        ADD_FAILURE() << "no folder " << title.toStdString();
        return *m_suite;
    }

    // Cuts each path down to its file name, so the expected lines do not depend on where the
    // temporary folder lies.
    QStringList problemLines() const
    {
        QStringList lines;
        for (const talven::TTalvenLoadProblem &problem : m_suite->Problems())
            lines.append(QFileInfo(problem.path).fileName() + QStringLiteral(": ") + problem.reason);
        return lines;
    }

    // Members are destroyed in reverse order: the suite goes first, then the folders it was read
    // from.
    SuiteFolders m_folders;
    std::unique_ptr<talven::TTalvenSuite> m_suite;
};

// No such file exists: the text is handed over in memory. The name still matters, because a script
// without a title or id in its header takes both from it.
inline std::unique_ptr<TTalvenScript> scriptOf(const QString &fileName, const QString &text)
{
    auto script = std::make_unique<TTalvenScript>(false);
    script->Filename = QStringLiteral("/suite/") + fileName;
    script->Script = text;
    return script;
}

} // namespace suitetest

using suitetest::scriptOf;
using suitetest::SuiteLoad;

TEST(TalvenScriptHeader, TakesTheTripleSlashLinesWhereverTheyStand)
{
    struct Case
    {
        const char *name;
        QString text;
        QString title;
        QString id;
        QString version;
        QString description;
    };
    // A header line is three slashes and a blank, at the start of a line or behind code. Without a
    // title the file name less its last suffix serves, so "My.Script.p2s" gives "My.Script"; ids
    // are put in capitals. The last history entry gives the version, whatever its element is
    // called: 1.0 and then 2.5 give 2.5. A description keeps its markup, while escapes such as
    // "&lt;" are resolved.
    const QList<Case> cases{
        {"no header", QStringLiteral("begin end."), QStringLiteral("My.Script"), QStringLiteral("MY.SCRIPT"), {}, {}},
        {"no blank after the slashes", QStringLiteral("///<title>T</title>\r\nbegin end."), QStringLiteral("My.Script"),
         QStringLiteral("MY.SCRIPT"), {}, {}},
        {"four slashes", QStringLiteral("//// <title>T</title>\r\nbegin end."), QStringLiteral("My.Script"),
         QStringLiteral("MY.SCRIPT"), {}, {}},
        {"block comment", QStringLiteral("{/ <title>T</title>}\r\nbegin end."), QStringLiteral("My.Script"),
         QStringLiteral("MY.SCRIPT"), {}, {}},
        {"title", QStringLiteral("/// <title>T</title>\r\nbegin end."), QStringLiteral("T"), QStringLiteral("MY.SCRIPT"),
         {}, {}},
        {"mid-script lines", QStringLiteral("begin\r\n  x := 1; /// <uniqueid>abc</uniqueid>\r\n/// <title>M</title>\r\nend."),
         QStringLiteral("M"), QStringLiteral("ABC"), {}, {}},
        {"history", suitetest::headerScript(QStringLiteral("<history>\n<v version=\"1.0\" date=\"2001\"/>\n"
                                                           "<other version=\"2.5\"/>\n</history>")),
         QStringLiteral("My.Script"), QStringLiteral("MY.SCRIPT"), QStringLiteral("2.5"), {}},
        {"markup in the description",
         suitetest::headerScript(QStringLiteral("<description>Makes <b>bold</b> text</description>")),
         QStringLiteral("My.Script"), QStringLiteral("MY.SCRIPT"), {}, QStringLiteral("Makes <b>bold</b> text")},
        {"escaped description", suitetest::headerScript(QStringLiteral("<description>a &lt; b</description>")),
         QStringLiteral("My.Script"), QStringLiteral("MY.SCRIPT"), {}, QStringLiteral("a < b")},
        {"not well-formed: what was read is kept",
         suitetest::headerScript(QStringLiteral("<title>Kept</title>\n<description>open")), QStringLiteral("Kept"),
         QStringLiteral("MY.SCRIPT"), {}, QStringLiteral("open")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto script = scriptOf(QStringLiteral("My.Script.p2s"), c.text);
        QStringList problems;
        script->ReadHeader(&problems);
        EXPECT_EQ(script->GetTitle(), c.title);
        EXPECT_EQ(script->GetUniqueID(), c.id);
        EXPECT_EQ(script->GetVersion(), c.version);
        EXPECT_EQ(script->Description, c.description);
        // This holds for the header that breaks off inside its description too: it keeps "Kept"
        // and "open" and counts as no problem.
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('|')).toStdString();
    }
}

TEST(TalvenScriptHeader, ReadsRequirementsAndReportsNumbersThatAreNone)
{
    // A "$" marks a hexadecimal number, so "$10" is 16. The "mindev" and "maxdev" values are kept
    // as texts, since "10g" is no number.
    const auto script = scriptOf(QStringLiteral("R.p2s"), suitetest::headerScript(QStringLiteral(
        "<requirements minver=\"12\" maxver=\"$10\" mindev=\"10g\" maxdev=\"12c\"/>")));
    script->ReadHeader();
    EXPECT_EQ(script->QuelvarMin, 12);
    EXPECT_EQ(script->QuelvarMax, 16);
    EXPECT_EQ(script->FormsVersionMin, QStringLiteral("10g"));
    EXPECT_EQ(script->FormsVersionMax, QStringLiteral("12c"));

    // One bad number costs only itself: "minver" stays 0, while "maxver" beside it and the title
    // are still read.
    const auto bad = scriptOf(QStringLiteral("B.p2s"), suitetest::headerScript(QStringLiteral(
        "<title>Still read</title>\n<requirements minver=\"abc\" maxver=\"7\"/>")));
    QStringList problems;
    bad->ReadHeader(&problems);
    EXPECT_EQ(bad->QuelvarMin, 0);
    EXPECT_EQ(bad->QuelvarMax, 7);
    EXPECT_EQ(bad->GetTitle(), QStringLiteral("Still read"));
    // Stops the test when the count is wrong, because the next lines index into the list.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("minver"))) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("'abc' is not a valid integer value"))) << problems[0].toStdString();
}

TEST_F(SuiteLoad, ReadsFoldersIndexesScriptsAndLinksInNameOrder)
{
    m_folders.writeSample();
    // The scan gives the items in a fixed order that the lists below rely on: folders first, then
    // the scripts of merged folders, then the folder's own scripts.
    talven::TTalvenSuite &suite = load();
    EXPECT_TRUE(suite.Problems().isEmpty()) << problemLines().join(QLatin1Char('|')).toStdString();
    // The suite's folder ends in a slash, and the line break in the location file is not part of
    // it.
    EXPECT_EQ(suite.GetSuiteFolder(), m_folders.root() + QLatin1Char('/'));

    // "~Shared" is merged: its script comes after the folders' own and
    // before the root's scripts.
    EXPECT_EQ(titles(suite.GetAllItems()), (QStringList{QStringLiteral("Forms Tools"), QStringLiteral("Lists"),
                                                        QStringLiteral("Secret"), QStringLiteral("Common"),
                                                        QStringLiteral("Top Script")}));
    // The recursive list starts with the suite itself, titled by its folder's name, and puts each
    // folder before its contents. Links follow the folder's own scripts, in the order of the index
    // file. The empty title is the link to "NOSUCH", and a hidden folder is listed with its
    // script: hiding is only a flag.
    QList<TTalvenItem *> all;
    suite.GetAllItemsRecursive(all);
    EXPECT_EQ(titles(all), (QStringList{QStringLiteral("suite"), QStringLiteral("Forms Tools"),
                                        QStringLiteral("Rename Items"), QStringLiteral("zeta"), QStringLiteral("Lists"),
                                        QStringLiteral("Alpha List"), QStringLiteral("Rename Items"), QString(),
                                        QStringLiteral("Secret"), QStringLiteral("Hidden"), QStringLiteral("Common"),
                                        QStringLiteral("Top Script")}));

    TTalvenDirectory &forms = folder(QStringLiteral("Forms Tools"));
    EXPECT_EQ(forms.Description, QStringLiteral("Tools for <b>forms</b>"));
    EXPECT_EQ(forms.IconFileName, QStringLiteral("index.png"));
    EXPECT_FALSE(forms.Hidden);
    EXPECT_TRUE(folder(QStringLiteral("Secret")).Hidden);
    // "Rename.p2s" sorts before "zeta.P2S", so it is at index 0. The reference stays good as long
    // as load() is not called again.
    const TTalvenScript &rename = *forms.Scripts[0];
    EXPECT_EQ(rename.GetUniqueID(), QStringLiteral("RENAME"));
    // The header lists 1.0 and then 1.1; the last one counts.
    EXPECT_EQ(rename.GetVersion(), QStringLiteral("1.1"));
    EXPECT_EQ(rename.Description, QStringLiteral("Renames <items>"));
    EXPECT_EQ(rename.RTF, QStringLiteral("{\\rtf1\\ansi Renames {\\b items}.}"));
    EXPECT_EQ(rename.GetBaseDir(), m_folders.path(QStringLiteral("Forms")));
    EXPECT_TRUE(rename.Script.startsWith(QStringLiteral("/// <title>")));

    // The link written in another case finds its script and takes it over;
    // the link to an unknown id stays empty.
    TTalvenDirectory &lists = folder(QStringLiteral("Lists"));
    // One script of its own and two links make three; the <other> element in the index file makes
    // none. The count is asserted because indexes 1 and 2 are used below.
    ASSERT_EQ(lists.Scripts.size(), 3u);
    const TTalvenScript &link = *lists.Scripts[1];
    EXPECT_TRUE(link.IsLinkScript);
    EXPECT_EQ(link.Filename, rename.Filename);
    EXPECT_EQ(link.Script, rename.Script);
    EXPECT_EQ(link.RTF, rename.RTF);
    EXPECT_EQ(link.UniqueID, QStringLiteral("RENAME"));
    EXPECT_EQ(link.GetVersion(), QStringLiteral("1.1"));
    EXPECT_EQ(link.History.size(), 2);
    // The base folder is that of the script linked to, "Forms", and not "Lists", where the link
    // stands.
    EXPECT_EQ(link.GetBaseDir(), m_folders.path(QStringLiteral("Forms")));
    // A link without a target is kept as an empty item and is not counted as a problem, as the
    // check for an empty problem list above shows.
    const TTalvenScript &unknown = *lists.Scripts[2];
    EXPECT_TRUE(unknown.IsLinkScript);
    EXPECT_TRUE(unknown.GetTitle().isEmpty());
    EXPECT_TRUE(unknown.Script.isEmpty());
}

TEST_F(SuiteLoad, MergesEveryTildeFolderIntoItsParent)
{
    m_folders.install();
    m_folders.script(QStringLiteral("~One/X.p2s"), QStringLiteral("begin end."));
    // A folder inside a tilde folder moves up with it: "Sub" becomes a folder of the root and
    // keeps Y to itself, so Y is missing from the list below.
    m_folders.script(QStringLiteral("~Two/Sub/Y.p2s"), QStringLiteral("begin end."));
    // A merged folder has no row of its own, so the title in its index file has no place to
    // appear.
    m_folders.write(QStringLiteral("~Two/index.xml"), "<f><title>Never shown</title></f>");
    m_folders.script(QStringLiteral("Z.p2s"), QStringLiteral("begin end."));
    talven::TTalvenSuite &suite = load();
    EXPECT_EQ(titles(suite.GetAllItems()), (QStringList{QStringLiteral("Sub"), QStringLiteral("X"), QStringLiteral("Z")}));
}

TEST_F(SuiteLoad, ReadsEachFolderOnceWhenLinksGoRoundInCycles)
{
    m_folders.install();
    m_folders.script(QStringLiteral("A/One.p2s"), QStringLiteral("begin end."));
    // "back" leads from A to the root and "self" from A to A. A scan that followed them would go
    // through A/back/A/back without end.
    m_folders.link(m_folders.root(), QStringLiteral("A/back"));
    m_folders.link(m_folders.path(QStringLiteral("A")), QStringLiteral("A/self"));
    talven::TTalvenSuite &suite = load();
    QList<TTalvenItem *> all;
    suite.GetAllItemsRecursive(all);
    // Neither link shows up, not even as an empty folder, and leaving them out is reported as no
    // problem.
    EXPECT_EQ(titles(all), (QStringList{QStringLiteral("suite"), QStringLiteral("A"), QStringLiteral("One")}));
    EXPECT_TRUE(suite.Problems().isEmpty()) << problemLines().join(QLatin1Char('|')).toStdString();
}

TEST_F(SuiteLoad, LoadsTheRestOfABrokenSuiteAndListsEveryProblem)
{
    m_folders.install();
    // This id and the "SAME" of Two.p2s are one id once both are in capitals, which makes the
    // later script the duplicate.
    m_folders.script(QStringLiteral("A/One.p2s"), suitetest::headerScript(QStringLiteral("<uniqueid>same</uniqueid>")));
    m_folders.script(QStringLiteral("B/Two.p2s"), suitetest::headerScript(QStringLiteral("<uniqueid>SAME</uniqueid>")));
    m_folders.script(QStringLiteral("B/Bad.p2s"),
                     suitetest::headerScript(QStringLiteral("<title>Bad Number</title>\n<requirements maxver=\"x1\"/>")));
    m_folders.link(m_folders.path(QStringLiteral("gone.p2s")), QStringLiteral("B/Broken.p2s"));
    // The folder has to be there before the link is made in it, as link() creates no folders.
    m_folders.folder(QStringLiteral("C"));
    m_folders.link(m_folders.path(QStringLiteral("gone.xml")), QStringLiteral("C/index.xml"));
    m_folders.write(QStringLiteral("Links/index.xml"), "<f><linkedscripts><link uniqueid=\"same\"/></linkedscripts></f>");
    load();

    const QStringList problems = problemLines();
    // One problem for each broken thing: the number, the script that cannot be opened, the index
    // file and the duplicate id. The link to the duplicated id adds none.
    ASSERT_EQ(problems.size(), 4) << problems.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("Bad.p2s: requirement \"maxver\""))) << problems[0].toStdString();
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("Broken.p2s: "))) << problems[1].toStdString();
    EXPECT_TRUE(problems[2].startsWith(QStringLiteral("index.xml: "))) << problems[2].toStdString();
    // The duplicate comes last, after the index file of C, although Two.p2s lies in B. The message
    // names the later script first and then the one that keeps the id.
    EXPECT_EQ(problems[3], QStringLiteral("Two.p2s: duplicate script id SAME (also %1)")
                               .arg(m_folders.path(QStringLiteral("A/One.p2s"))));

    // The unreadable script is left out, the rest is there; the link goes to
    // the first script of the id in tree order.
    EXPECT_EQ(titles(folder(QStringLiteral("B")).GetAllItems()),
              (QStringList{QStringLiteral("Bad Number"), QStringLiteral("Two")}));
    // The value "x1" is dropped and the limit stays 0, while the script itself is kept.
    EXPECT_EQ(folder(QStringLiteral("B")).Scripts[0]->QuelvarMax, 0);
    EXPECT_EQ(folder(QStringLiteral("Links")).Scripts[0]->Filename, m_folders.path(QStringLiteral("A/One.p2s")));
}

TEST_F(SuiteLoad, FindsTheRootThroughTheLocationFile)
{
    struct Case
    {
        const char *name;
        QString location; // "<root>" stands for the root folder; null: no file
        bool packaged;
        // "present" and "found" differ: either installation file makes a suite present, whatever
        // it says, but the root is found only through a location file that names an existing
        // folder. A root ending in "/nowhere" is present and not found.
        bool present;
        bool found;
    };
    const QList<Case> cases{
        {"ended by a line break", QStringLiteral("<root>\n"), false, true, true},
        {"blanks and CR LF around it", QStringLiteral("  <root>/\r\n\r\n"), false, true, true},
        {"a folder that does not exist", QStringLiteral("<root>/nowhere\n"), false, true, false},
        {"an empty file", QString(QLatin1String("")), false, true, false},
        {"only the packaged form", QString(), true, true, false},
        {"nothing installed", QString(), false, false, false},
    };
    // Written once, before the loop, so the root folder exists in each case and only the
    // installation files change.
    m_folders.script(QStringLiteral("One.p2s"), QStringLiteral("begin end."));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one metadata folder, so files of the case before have to go first, or
        // "nothing installed" would still find a suite. Removing a file that is not there does no
        // harm.
        QFile::remove(m_folders.metadata() + QStringLiteral("/talvendevloc.txt"));
        QFile::remove(m_folders.metadata() + QStringLiteral("/talven.xml"));
        // The test is for null, not for empty: an empty location still writes a file, while a null
        // one leaves the folder without it.
        if (!c.location.isNull())
            m_folders.locate(QString(c.location).replace(QStringLiteral("<root>"), m_folders.root()));
        if (c.packaged) {
            // The braces close the file before the suite is looked for.
            QFile packaged(m_folders.metadata() + QStringLiteral("/talven.xml"));
            ASSERT_TRUE(packaged.open(QIODevice::WriteOnly));
            packaged.write("<suite/>");
        }
        EXPECT_EQ(talven::IsTalvenSuitePresent(m_folders.metadata()), c.present);
        talven::TTalvenSuite &suite = load();
        EXPECT_EQ(suite.GetSuiteFolder().isEmpty(), !c.found);
        EXPECT_EQ(suite.GetAllItems().size(), c.found ? 1 : 0);
        // A root that is not found leaves an empty suite and is not listed as a problem.
        EXPECT_TRUE(suite.Problems().isEmpty());
    }
}

TEST_F(SuiteLoad, LooksIconsUpBesideTheItemFirstAndTriesEachOnce)
{
    m_folders.install();
    // The root, Forms and Pic get pictures of different colours, so a pixel tells which file an
    // icon came from. Plain gets none.
    m_folders.write(QStringLiteral("index.png"), suitetest::pngBytes(Qt::blue));
    m_folders.write(QStringLiteral("Forms/index.png"), suitetest::pngBytes(Qt::red, 32));
    m_folders.script(QStringLiteral("Forms/Pic.p2s"), QStringLiteral("begin end."));
    m_folders.write(QStringLiteral("Forms/Pic.png"), suitetest::pngBytes(Qt::green));
    m_folders.script(QStringLiteral("Forms/Plain.p2s"), QStringLiteral("begin end."));
    m_folders.write(QStringLiteral("Bad/index.png"), "not a picture");
    talven::TTalvenSuite &suite = load();

    TTalvenDirectory &forms = folder(QStringLiteral("Forms"));
    const int formsIcon = suite.GetIconIndex(forms);
    ASSERT_GE(formsIcon, 0);
    const QImage formsImage = suite.CustomImageList().Image(formsIcon);
    // The picture was written at 32 by 32 pixels and is held at 16 by 16. The pixel in the middle
    // is compared, away from the edges.
    EXPECT_EQ(formsImage.size(), QSize(16, 16));
    EXPECT_EQ(formsImage.pixelColor(8, 8), QColor(Qt::red));
    const int picIcon = suite.GetIconIndex(*forms.Scripts[0]);
    ASSERT_GE(picIcon, 0);
    EXPECT_EQ(suite.CustomImageList().Image(picIcon).pixelColor(8, 8), QColor(Qt::green));
    // Plain has no picture beside it and does not borrow that of its folder or of the root; a
    // negative index means no icon.
    EXPECT_LT(suite.GetIconIndex(*forms.Scripts[1]), 0);
    // Asked again, the same index, and no second picture.
    EXPECT_EQ(suite.GetIconIndex(forms), formsIcon);
    // The two are red and green. The root's blue picture is not among them, as its icon has not
    // been asked for.
    EXPECT_EQ(suite.CustomImageList().Count(), 2);

    TTalvenDirectory &bad = folder(QStringLiteral("Bad"));
    EXPECT_LT(suite.GetIconIndex(bad), 0);
    // The failed try is remembered in the item. The good picture written next therefore changes
    // nothing: the index stays negative and the list stays at two.
    EXPECT_EQ(bad.Icon, TTalvenItem::IconMissing);
    m_folders.write(QStringLiteral("Bad/index.png"), suitetest::pngBytes(Qt::red));
    EXPECT_LT(suite.GetIconIndex(bad), 0);
    EXPECT_EQ(suite.CustomImageList().Count(), 2);
}

// The suite the build lays out for the stand-in installation loads whole: each
// kind of item it shows is read as its files mean it.
TEST_F(SuiteLoad, LoadsThePartnerSuiteOfTheStandInInstallation)
{
    // Only the location file lies in the temporary folder; it points to the suite in the build's
    // own folder. No line break follows the path here, unlike in install().
    m_folders.locate(QStringLiteral(QUELVAR_PARTNER_SUITE));
    talven::TTalvenSuite &suite = load();
    EXPECT_TRUE(suite.Problems().isEmpty()) << problemLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(titles(suite.GetAllItems()), (QStringList{QStringLiteral("File Tools"), QStringLiteral("Internal"),
                                                        QStringLiteral("Module Tools"), QStringLiteral("Shared Script")}));
    EXPECT_TRUE(folder(QStringLiteral("Internal")).Hidden);

    TTalvenDirectory &files = folder(QStringLiteral("File Tools"));
    // Hello stands before Count Lines, so scripts are not ordered by their titles. Index 1 below
    // depends on this order.
    EXPECT_EQ(titles(files.GetAllItems()), (QStringList{QStringLiteral("Hello"), QStringLiteral("Count Lines")}));
    const TTalvenScript &count = *files.Scripts[1];
    EXPECT_EQ(count.GetVersion(), QStringLiteral("1.1"));
    EXPECT_TRUE(count.Description.contains(QStringLiteral("<b>text file</b>")));
    EXPECT_TRUE(count.RTF.contains(QStringLiteral("HYPERLINK")));
    EXPECT_TRUE(count.Script.contains(QStringLiteral("parFilename")));

    // The mid-script header names its script; the links bring in a script of
    // a visible folder and one of the hidden folder.
    TTalvenDirectory &modules = folder(QStringLiteral("Module Tools"));
    EXPECT_EQ(titles(modules.GetAllItems()), (QStringList{QStringLiteral("Module Version"),
                                                          QStringLiteral("Count Lines"),
                                                          QStringLiteral("Suite Maintenance")}));
}
