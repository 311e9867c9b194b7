// The tutorial list file and the HTML of the tutorial and getting-started
// pages: reading the list, filtering and marking, escaping, and the shipped
// list with its scripts.
#include "test_support.h"

#include "core/system/quelvarexception.h"
#include "core/text/stringcollection.h"
#include "script/startpages/tutorialscripts.h"
#include "shared_resources/formsharedcomponents.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Three categories with two, one and no scripts. Between them stand things the reader has to pass
// over: comments, a processing instruction and a Note element. The description sits inside Notes
// for Simple.p2s but directly under File for Export.p2s, and Bare.p2s has nothing except its name.
const char *const listXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a comment before the first category -->
<Tutorials>
  <?editor keep-going?>
  <Category Text="Basics &amp; more">
    <Info><CategoryDesc>First &lt;steps&gt;</CategoryDesc></Info>
    <File Text="Simple.p2s" Features="API_LoadModule" Version="1.0" VersionDate="2026-01-02">
      <Notes><Desc>Renames a module</Desc></Notes>
    </File>
    <Note Text="not a file"/>
    <!-- a comment between files -->
    <File Text="Bare.p2s"/>
  </Category>
  <Category Text="Files and XML">
    <File Text="sub/Export.p2s" Features="TXMLParser, SaveXML" Version="2" VersionDate="2026-03-04">
      <Desc>Writes an XML file</Desc>
    </File>
  </Category>
  <Category Text="Empty"/>
</Tutorials>
)";

class TutorialList : public ::testing::Test
{
protected:
    // The list goes through a real file in the temporary folder, while "/base/" only serves as the
    // start of the expected script paths.
    TDemoScriptList load(const char *xml)
    {
        return LoadDemoScripts(m_dir.write(QStringLiteral("p2files.xml"), QByteArray(xml)), QStringLiteral("/base/"));
    }

    testsupport::TempDir m_dir;
};

// Gives the full names in the order the category holds them, so that one comparison checks both
// content and order.
QStringList namesOf(const TDemoScriptCategory &category)
{
    QStringList names;
    for (const TDemoScript *script : category.Scripts)
        names.append(script->Filename);
    return names;
}

} // namespace

TEST_F(TutorialList, ReadsCategoriesAndScriptsInFileOrder)
{
    const TDemoScriptList list = load(listXml);
    ASSERT_EQ(list.ScriptCategories.size(), 3u);
    // The flat list runs across the categories: 2 + 1 + 0 scripts. The Note element adds nothing
    // to it.
    ASSERT_EQ(list.Scripts.size(), 3u);
    const TDemoScriptCategory &basics = *list.ScriptCategories[0];
    EXPECT_EQ(basics.Name, QStringLiteral("Basics & more"));
    EXPECT_EQ(basics.Description, QStringLiteral("First <steps>"));
    // A name is the base, then "Scripts/", then the Text attribute. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(namesOf(basics), (QStringList{QStringLiteral("/base/Scripts/Simple.p2s"), QStringLiteral("/base/Scripts/Bare.p2s")}));
    EXPECT_EQ(namesOf(*list.ScriptCategories[1]), QStringList{QStringLiteral("/base/Scripts/sub/Export.p2s")});
    EXPECT_TRUE(list.ScriptCategories[2]->Scripts.isEmpty());
    // Qt treats null and empty strings as equal, so this accepts either one for a missing
    // description.
    EXPECT_EQ(list.ScriptCategories[2]->Description, QString());

    const TDemoScript &simple = *list.Scripts[0];
    EXPECT_EQ(simple.Description, QStringLiteral("Renames a module"));
    EXPECT_EQ(simple.Features, QStringLiteral("API_LoadModule"));
    EXPECT_EQ(simple.Version, QStringLiteral("1.0"));
    EXPECT_EQ(simple.VersionDate, QStringLiteral("2026-01-02"));
    const TDemoScript &bare = *list.Scripts[1];
    // The five texts are joined because the result is empty only if each of them is.
    EXPECT_EQ(bare.Description + bare.Features + bare.Version + bare.VersionDate + bare.Script, QString());
    EXPECT_EQ(bare.Filesize, 0);
}

TEST_F(TutorialList, AnythingButACategoryAtTheTopFails)
{
    // The File follows a valid category, so the check has to cover later top-level elements as
    // well as the first one.
    testsupport::expectRaises<QuelvarException>(
        [&] { load("<Tutorials><Category Text=\"a\"/><File Text=\"x.p2s\"/></Tutorials>"); },
        QStringLiteral("unknown nodetype in p2files.xml!"));
    // This file is never written; a list that cannot be opened must raise the same exception class
    // as a malformed one.
    EXPECT_THROW(LoadDemoScripts(m_dir.file(QStringLiteral("missing.xml")), QStringLiteral("/base/")), QuelvarException);
}

TEST_F(TutorialList, TheListHtmlIsBuiltPieceByPiece)
{
    // The expected pieces include the exact CR LF line ends, so a change of line ends in the
    // generator breaks these checks too.
    const TDemoScriptList list = load(listXml);
    const QString html = DemoScriptListHTML(list, QString());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\r\n<header>\r\n<style>\r\n  .funkyheader { border:1px solid #c0c0c0;")))
        << html.left(200).toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("  .hl {background-color: #EFE410;}\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("</style>\r\n</header>\r\n<body>\r\n<div class=\"funkyheader\">")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("<br><br></body>\r\n</html>\r\n")));
    // One whole entry, from its category header to the end of its table. The name was decoded to
    // "Basics & more" on reading and is escaped again here. The title shows just Simple.p2s,
    // whereas the link carries the full path.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<div class=\"funkyheader\"><span class=\"subheader\">Basics &amp; more</span><br>First &lt;steps&gt;</div><br><br>"
        "<table class=\"grayhover\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-bottom:16px\">"
        "<tr><td><span class=\"subheader\">Simple.p2s </span><span class=\"mgray\">(Version 1.0 from 2026-01-02)</span>"
        "</td><td align=\"right\" valign=\"top\" style=\"padding-left:12px\"><a href=\"script:/base/Scripts/Simple.p2s\" "
        "class=\"button\">Open Script</a></td></tr><tr><td colspan=\"2\">Renames a module</td></tr><tr><td "
        "colspan=\"2\"><table cellspacing=\"0\" cellpadding=\"2\"><tr><td class=\"mgray\">Features:</td><td "
        "class=\"mgray\">API_LoadModule</td></tr></table></td></tr></table>\r\n")))
        << html.toStdString();
    // A category without scripts has no header.
    EXPECT_FALSE(html.contains(QStringLiteral(">Empty<")));
}

// Laid out as the page shows it: "Open Script" stands apart from the version
// text, and a script's features line keeps a gap to the next script's title.
TEST_F(TutorialList, TheEntriesAreLaidOutApart)
{
    const TDemoScriptList list = load(listXml);
    QTextDocument document;
    // Must come before setHtml: a default style sheet applies only to HTML set after it.
    document.setDefaultStyleSheet(TFormSharedComponents::RichTextCSSStyle());
    document.setHtml(DemoScriptListHTML(list, QString()));
    // A fixed width makes the positions measurable, since the 100% wide tables are laid out
    // against it.
    document.setTextWidth(700);
    // Finds the first block holding the text. A missing text is reported with EXPECT because
    // ASSERT cannot be used in a lambda that returns a value.
    const auto blockOf = [&document](const QString &text) {
        const QTextCursor found = document.find(text);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        return found.block();
    };
    const auto rectOf = [&document](const QTextBlock &block) {
        return document.documentLayout()->blockBoundingRect(block);
    };
    const QTextBlock version = blockOf(QStringLiteral("(Version 1.0 from 2026-01-02)"));
    const QTextBlock button = blockOf(QStringLiteral("Open Script"));
    // The version text ends its block and the button text fills its own, which shows that they are
    // in separate table cells and do not run together.
    EXPECT_TRUE(version.text().endsWith(QLatin1String("2026-01-02)"))) << version.text().toStdString();
    EXPECT_EQ(button.text(), QLatin1String("Open Script"));
    // The x of a place in a block, in the document.
    const auto xAt = [&rectOf](const QTextBlock &block, int position) {
        // cursorToX counts from the origin of the block's layout, so that origin is worked out
        // first. With a block left of 10, a layout left of 4 and a cursor x of 30, the result is
        // 36. Only the first line of the block is measured.
        return rectOf(block).left() - block.layout()->boundingRect().left()
            + block.layout()->lineAt(0).cursorToX(position);
    };
    const QFontMetrics metrics(document.defaultFont());
    // Compares the start of the button with the end of the version text; at least one average
    // character must lie between them.
    EXPECT_GE(xAt(button, 0), xAt(version, int(version.text().size())) + metrics.averageCharWidth());
    const QTextBlock features = blockOf(QStringLiteral("API_LoadModule"));
    const QTextBlock nextTitle = blockOf(QStringLiteral("Bare.p2s"));
    // Measured from the bottom of the features line to the top of the next title, with half a text
    // line as the least gap. Using font metrics keeps the check independent of the font in use.
    EXPECT_GE(rectOf(nextTitle).top() - rectOf(features).bottom(), metrics.height() / 2);
}

TEST_F(TutorialList, AFilterShowsMatchingScriptsWithEveryOccurrenceMarked)
{
    const TDemoScriptList list = load(listXml);
    // The lower-case filter has to find "XML", and the marked text must keep its own case.
    const QString html = DemoScriptListHTML(list, QStringLiteral("xml"));
    // A category in which no script matches loses its header along with its entries.
    EXPECT_FALSE(html.contains(QStringLiteral("Basics"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("Simple.p2s")));
    // Found in one piece, so the category name is shown without marks even though it contains the
    // filter text.
    EXPECT_TRUE(html.contains(QStringLiteral("Files and XML")));
    EXPECT_TRUE(html.contains(QStringLiteral("Writes an <span class=\"hl\">XML</span> file</td>")));
    // Two hits in one field, both inside longer words: matching is by substring and does not stop
    // at the first hit.
    EXPECT_TRUE(html.contains(QStringLiteral("T<span class=\"hl\">XML</span>Parser, Save<span class=\"hl\">XML</span>")));
    // The folder of the file name is no match and keeps its link unmarked.
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"script:/base/Scripts/sub/Export.p2s\"")));
    // One entry table means one script shown. Including the class attribute in the search keeps
    // style rules of that name out of the count.
    EXPECT_EQ(html.count(QStringLiteral("class=\"grayhover\"")), 1);
}

TEST_F(TutorialList, EveryTextIsEscapedAndTheFilterMatchesThePlainText)
{
    // The root element is T here, so its name does not matter to the reader. After parsing, the
    // file name is a<b>.p2s and the description is: Uses <b> &amp;
    const TDemoScriptList list = load(R"(<T><Category Text="C">
  <File Text="a&lt;b&gt;.p2s" Features="x &amp; &lt;y&gt;" Version="&quot;1&quot;" VersionDate="d">
    <Desc>Uses &lt;b&gt; &amp;amp;</Desc></File></Category></T>)");
    QString html = DemoScriptListHTML(list, QString());
    EXPECT_TRUE(html.contains(QStringLiteral("a&lt;b&gt;.p2s </span>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"script:/base/Scripts/a&lt;b&gt;.p2s\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("(Version &quot;1&quot; from d)")));
    // The source has &amp;amp; which the XML reader turns into &amp; and the HTML escaping turns
    // back into &amp;amp; so a text that already looks escaped is shown literally.
    EXPECT_TRUE(html.contains(QStringLiteral("Uses &lt;b&gt; &amp;amp;</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));

    // The filter is matched against the plain text and the hit is escaped afterwards, inside the
    // mark. Escaping first would let a mark cut an entity in two.
    html = DemoScriptListHTML(list, QStringLiteral("<b>"));
    EXPECT_TRUE(html.contains(QStringLiteral("Uses <span class=\"hl\">&lt;b&gt;</span> &amp;amp;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("a<span class=\"hl\">&lt;b&gt;</span>.p2s")));
    // "lt;" stands only in the escaped text: no match.
    html = DemoScriptListHTML(list, QStringLiteral("lt;"));
    EXPECT_FALSE(html.contains(QStringLiteral("grayhover\""))) << html.toStdString();
}

TEST(GettingStarted, HeadingNamesTheRunningProgramsVersion)
{
    // The version belongs to the whole process, so it is put back at the end for later tests. The
    // checks in between are EXPECTs, which do not leave the function early.
    const QString saved = QCoreApplication::applicationVersion();
    const struct {
        const char *version;
        const char *heading;
    } cases[] = {
        {"1.0.0.1234", "Quelvar V1.0 Scripting"},
        {"4.12.3.0", "Quelvar V4.12 Scripting"},
        {"", "Quelvar Scripting"},
    };
    for (const auto &c : cases) {
        QCoreApplication::setApplicationVersion(QLatin1String(c.version));
        const QString html = GettingStartedHTML(QStringLiteral("/opt/"));
        EXPECT_TRUE(html.contains(QLatin1String(c.heading))) << c.version;
        // None of the cases yields 3.0, so finding it would mean that the heading holds a fixed
        // version.
        EXPECT_FALSE(html.contains(QLatin1String("V3.0"))) << c.version;
    }
    QCoreApplication::setApplicationVersion(saved);
}

TEST(GettingStarted, LinksTheFirstTutorialsTheHelpTopicsAndSupport)
{
    // The base path contains a space, which the script links are expected to keep as it is.
    const QString html = GettingStartedHTML(QStringLiteral("/opt/quel var/"));
    for (const char *piece :
         {"  .header2 { font-size:200%; font-weight: bold; }", "Getting Started with",
          "href=\"script:/opt/quel var/Scripts/Simple_QVAR.p2s\"", "href=\"script:/opt/quel var/Scripts/ListBlocks.p2s\"",
          "href=\"script:/opt/quel var/Scripts/FontSizes.p2s\"", "href=\"help:21\"", "href=\"help:20\"", "href=\"help:12\"",
          "Introduction to scripting", "Learning the basics", "Getting help", "The Language", "The Forms API",
          "The Built-ins", "Online Forums", "By Email", "Consulting"})
        EXPECT_TRUE(html.contains(QLatin1String(piece))) << piece;
    // Every web and mail link goes to the reserved example domain.
    for (const QString &part : html.split(QStringLiteral("href=\"")).mid(1)) {
        // Each part begins with a link target, so everything up to the next quote is the target,
        // such as help:21. Script and help links then skip the domain check.
        const QString link = part.left(part.indexOf(QLatin1Char('"')));
        if (link.startsWith(QLatin1String("http")) || link.startsWith(QLatin1String("mailto:"))) {
            EXPECT_TRUE(link.contains(QLatin1String("example.com"))) << link.toStdString();
        }
    }
    EXPECT_TRUE(html.endsWith(QStringLiteral("</body>\r\n</html>\r\n")));
}

TEST(ShippedTutorials, TheListNamesEveryShippedScriptWithItsFacts)
{
    // The test program finds the shipped files beside itself, as the program does.
    const QString base = QStringLiteral(QUELVAR_BINARY_DIR "/tests/");
    const TDemoScriptList list = LoadDemoScripts(base + QStringLiteral("p2files.xml"), base);
    // Lower bounds rather than exact counts, so tutorials can be added without changing the test.
    EXPECT_GE(list.ScriptCategories.size(), 3u);
    EXPECT_GE(list.Scripts.size(), 8u);
    QSet<QString> listed;
    for (const auto &script : list.Scripts) {
        // Adds the script's name to each failure below, which would otherwise not show the entry
        // concerned.
        SCOPED_TRACE(script->Filename.toStdString());
        EXPECT_TRUE(QFileInfo(script->Filename).isFile());
        EXPECT_FALSE(script->Description.isEmpty());
        EXPECT_FALSE(script->Features.isEmpty());
        EXPECT_FALSE(script->Version.isEmpty());
        EXPECT_FALSE(script->VersionDate.isEmpty());
        // Kept without the folder, to be comparable with the names that entryList returns below.
        listed.insert(QFileInfo(script->Filename).fileName());
    }
    // These are the three scripts that the getting-started page links to.
    for (const char *name : {"Simple_QVAR.p2s", "ListBlocks.p2s", "FontSizes.p2s"})
        EXPECT_TRUE(listed.contains(QLatin1String(name))) << name;
    // The opposite direction: the loop above shows that each listed script exists, this one that
    // each script file in the folder is listed. entryList does not go into subfolders.
    for (const QString &name : QDir(base + QStringLiteral("Scripts")).entryList({QStringLiteral("*.p2s")}, QDir::Files))
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is not listed";
}
