/*
 * Runs the template manager against a temporary base folder holding a shipped and a user tree of
 * templates. Each fixture test writes its files first and then calls the manager to look up a
 * file, expand includes, render JSON data or save a report. The remaining tests call static
 * conversions that need no folder: objects become JSON, and JSON becomes XML. XML is produced in
 * two ways, through a whole document and by appending text, and both must give the same bytes.
 */
#include "reporting_test_support.h"
#include "reportobjects_test_support.h"
#include "templates_test_support.h"

#include "reporting/reportingerrors.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "reporting/templates/reportxmlstream.h"
#include "reporting/templates/templatemanager.h"

#include "core/text/stringcollection.h"

#include <pugixml.hpp>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace {

using reportingtest::expectRaises;
using reportingtest::TemplateFolders;

class TemplateManagerTest : public testing::Test
{
protected:
    // Must stay declared before the manager, which takes its path from it: members are initialised
    // in declaration order and destroyed in reverse, so the folder also outlives the manager.
    TemplateFolders base;
    TTemplateManager manager{base.path()};
};

TEST_F(TemplateManagerTest, lookupPrefersTheUsersFilesAndFindsTheCommonPieces)
{
    base.shipped(QStringLiteral("Explorer/Default/template.htm"), "shipped");
    base.user(QStringLiteral("Explorer/Default/template.htm"), "user");
    base.shipped(QStringLiteral("_common/all.css"), "all");
    base.shipped(QStringLiteral("Search/_common/kind.css"), "kind");
    base.user(QStringLiteral("Search/Mine/only-user.txt"), "u");

    struct Case
    {
        QString fn;
        TTemplateType typ;
        QString tmpname;
        // Turns the preference round without shutting a tree out: with true the shipped file wins
        // when both exist, but only-user.txt is still found in the user's tree.
        bool forcedefloc;
        QString expected; // relative to the base, empty: not found
    };
    // The rows also fix how far a common piece reaches. all.css in the top _common folder serves
    // Batch and Compare, even for the template name Other that has no folder, while kind.css in
    // Search/_common is found for Search and not for Explorer.
    const Case cases[] = {
        {QStringLiteral("template.htm"), ttExplorer, QStringLiteral("Default"), false,
         QStringLiteral("Templates/UserTemplates/Explorer/Default/template.htm")},
        {QStringLiteral("template.htm"), ttExplorer, QStringLiteral("Default"), true,
         QStringLiteral("Templates/DefaultTemplates/Explorer/Default/template.htm")},
        {QStringLiteral("all.css"), ttBatch, QStringLiteral("Default"), false, QStringLiteral("Templates/DefaultTemplates/_common/all.css")},
        {QStringLiteral("all.css"), ttCompare, QStringLiteral("Other"), true, QStringLiteral("Templates/DefaultTemplates/_common/all.css")},
        {QStringLiteral("kind.css"), ttSearch, QStringLiteral("Default"), false, QStringLiteral("Templates/DefaultTemplates/Search/_common/kind.css")},
        {QStringLiteral("kind.css"), ttExplorer, QStringLiteral("Default"), false, QString()},
        {QStringLiteral("only-user.txt"), ttSearch, QStringLiteral("Mine"), true, QStringLiteral("Templates/UserTemplates/Search/Mine/only-user.txt")},
        {QStringLiteral("template.htm"), ttExplorer, QStringLiteral("Missing"), false, QString()},
    };
    for (const Case &c : cases) {
        // Fresh for each row, so a path found by the row before cannot hide a failed lookup that
        // should leave the result empty.
        QString found;
        const bool ok = manager.GetFileLocation(c.fn, c.typ, c.tmpname, found, c.forcedefloc);
        EXPECT_EQ(ok, !c.expected.isEmpty()) << c.fn.toStdString();
        EXPECT_EQ(found, c.expected.isEmpty() ? QString() : base.path() + QLatin1Char('/') + c.expected) << c.fn.toStdString();
    }
}

TEST_F(TemplateManagerTest, templateFilesByFormat)
{
    base.shipped(QStringLiteral("Batch/Default/template.txt"), "t");
    QString found;
    // The format picks the file extension, so with template.txt as the sole file the text format
    // succeeds. A missing file is an ordinary false here, but a format that maps to no file name,
    // such as autodetect, raises an error.
    EXPECT_TRUE(manager.GetTemplateFilename(ttBatch, QStringLiteral("Default"), found, tofTXT, false));
    EXPECT_FALSE(manager.GetTemplateFilename(ttBatch, QStringLiteral("Default"), found, tofJSON, false));
    EXPECT_FALSE(manager.GetTemplateFilename(ttBatch, QStringLiteral("Default"), found, tofXML, false));
    expectRaises<EReportError>([&] { manager.GetTemplateFilename(ttBatch, QStringLiteral("Default"), found, tofAutodetect, false); },
                               QStringLiteral("unhandled template type"));
    // Reading the content has no return value to spare for failure, so the same missing file that
    // gives false above is an error here.
    expectRaises<EReportError>([&] { manager.GetTemplateContent(ttBatch, QStringLiteral("Default"), tofHTML, false); },
                               QStringLiteral("template not found"));
}

TEST_F(TemplateManagerTest, includesTakeTheUsersFileWithOnePlusAndTheShippedWithTwo)
{
    // Blanks around the name inside the braces are accepted. A piece that cannot be found does not
    // stop the report; a visible message takes its place in the text.
    base.shipped(QStringLiteral("Compare/Default/template.htm"), "[{{+ piece.htm }}|{{++piece.htm}}|{{+nothing.htm}}]");
    base.shipped(QStringLiteral("Compare/_common/piece.htm"), "shipped");
    // The piece holds an include of its own, so the expected "user inner" shows that included text
    // is expanded too, and that the search goes on from Compare/_common to the top _common folder.
    base.user(QStringLiteral("Compare/_common/piece.htm"), "user {{+inner.htm}}");
    base.user(QStringLiteral("_common/inner.htm"), "inner");
    EXPECT_EQ(manager.GetTemplateContent(ttCompare, QStringLiteral("Default"), tofHTML, false),
              QStringLiteral("[user inner|shipped|{!!!! file nothing.htm not found !!!!}]"));
}

TEST_F(TemplateManagerTest, lineBreakMarkerReplacesTheTemplatesOwnLineBreaks)
{
    // The template's own breaks, CRLF or LF, are dropped and each marker gives one CRLF. So "a",
    // CRLF, marker, LF, "b", marker, CRLF becomes "a", CRLF, "b", CRLF; a break kept as well would
    // show up as a blank line.
    base.shipped(QStringLiteral("Search/Default/template.txt"), "a\r\n{{~}}\nb{{~}}\r\n");
    EXPECT_EQ(manager.GetTemplateContent(ttSearch, QStringLiteral("Default"), tofTXT, false), QStringLiteral("a\r\nb\r\n"));
}

TEST_F(TemplateManagerTest, selfIncludesAndUnterminatedIncludesFail)
{
    // The chain runs template, a.htm, b.htm and a.htm again. The error names the file met for the
    // second time, with its full path, although the include that closes the circle stands in
    // b.htm.
    base.shipped(QStringLiteral("Search/Loop/template.htm"), "x{{+a.htm}}");
    base.shipped(QStringLiteral("Search/Loop/a.htm"), "a{{+b.htm}}");
    base.shipped(QStringLiteral("Search/Loop/b.htm"), "b{{+a.htm}}");
    base.shipped(QStringLiteral("Search/Open/template.htm"), "x{{+a.htm");
    expectRaises<EReportError>([&] { manager.GetTemplateContent(ttSearch, QStringLiteral("Loop"), tofHTML, false); },
                               QStringLiteral("Template file \"%1/Templates/DefaultTemplates/Search/Loop/a.htm\" includes itself")
                                   .arg(base.path()));
    expectRaises<EReportError>([&] { manager.GetTemplateContent(ttSearch, QStringLiteral("Open"), tofHTML, false); },
                               QStringLiteral("Unterminated include \"{{+a.htm\" in template \"Open\""));
}

TEST_F(TemplateManagerTest, reportsRenderTheDataAndRefuseDataThatDoesNotParse)
{
    // The value is escaped for HTML, but the width of 6 counts the raw text: "a<b" has 3
    // characters and gets 3 blanks. Counting the escaped "a&lt;b", which is 6 long, would add
    // none.
    base.shipped(QStringLiteral("Explorer/Default/template.htm"), "<b>{{Name}}</b>{{@6:Name}}|{{$fmt Name}}");
    // Not just the triple braces give raw text here: the padded and the $fmt forms also stay
    // unescaped, so escaping follows the output format.
    base.shipped(QStringLiteral("Explorer/Default/template.txt"), "{{{Name}}}{{@6:Name}}|{{$fmt Name}}");
    const QString json = QStringLiteral(R"({"Name":"a<b"})");
    EXPECT_EQ(manager.RunReport(ttExplorer, json, QStringLiteral("Default"), tofHTML),
              QStringLiteral("<b>a&lt;b</b>a&lt;b   |$fmt:a&lt;b"));
    EXPECT_EQ(manager.RunReport(ttExplorer, json, QStringLiteral("Default"), tofTXT), QStringLiteral("a<ba<b   |$fmt:a<b"));
    expectRaises<EReportError>([&] { manager.RunReport(ttExplorer, QStringLiteral("{broken"), QStringLiteral("Default"), tofHTML); },
                               QStringLiteral("The report data is not valid JSON"));
}

TEST_F(TemplateManagerTest, htmlReportsBringTheFilesTheyName)
{
    // Names are picked out of the finished text whether quoted either way or bare. pics/Logo.PNG
    // brings logo.png, so folder and letter case do not count in the match, and the copy lands
    // directly beside the report.
    base.shipped(QStringLiteral("Explorer/Default/template.htm"),
                 "<link href=\"style.css\"><img src='pics/Logo.PNG'> report.htm data.css");
    base.shipped(QStringLiteral("Explorer/Default/style.css"), "shipped style");
    base.user(QStringLiteral("Explorer/_common/style.css"), "user common style");
    base.shipped(QStringLiteral("_common/logo.png"), "png");
    base.shipped(QStringLiteral("_common/a.css"), "never named whole");
    base.shipped(QStringLiteral("_common/report.htm"), "must not replace the report");
    const QString out = base.file(QStringLiteral("out/report.htm"));
    // An older copy beside the report is replaced when a template folder has the file. data.css is
    // in no template folder, so the one already there must survive.
    base.write(QStringLiteral("out/style.css"), "old");
    base.write(QStringLiteral("out/data.css"), "data");

    manager.SaveReportHTML(ttExplorer, QStringLiteral("{}"), out, QStringLiteral("Default"), true);

    // The saved HTML starts with the three bytes of the UTF-8 byte order mark, and the shipped
    // report.htm has not been copied over the report of the same name.
    EXPECT_TRUE(testsupport::readAll(out).startsWith("\xEF\xBB\xBF<link"));
    // The user's folders are read after the shipped ones.
    EXPECT_EQ(testsupport::readAll(base.file(QStringLiteral("out/style.css"))), QByteArray("user common style"));
    EXPECT_EQ(testsupport::readAll(base.file(QStringLiteral("out/logo.png"))), QByteArray("png"));
    // "a.css" is the tail of "data.css" in the text, so a plain substring search would have copied
    // it.
    EXPECT_FALSE(QFileInfo::exists(base.file(QStringLiteral("out/a.css"))));
    EXPECT_EQ(testsupport::readAll(base.file(QStringLiteral("out/data.css"))), QByteArray("data"));
}

TEST_F(TemplateManagerTest, htmlReportInsideItsTemplateFolderKeepsItsFiles)
{
    // Source and target of style.css are the same file here. Removing the target before copying,
    // or opening it for writing first, would lose the content.
    base.shipped(QStringLiteral("Explorer/Default/template.htm"), "<link href=\"style.css\">");
    base.shipped(QStringLiteral("Explorer/Default/style.css"), "style");
    const QString out = base.file(QStringLiteral("Templates/DefaultTemplates/Explorer/Default/report.htm"));
    manager.SaveReportHTML(ttExplorer, QStringLiteral("{}"), out, QStringLiteral("Default"), true);
    EXPECT_EQ(testsupport::readAll(base.file(QStringLiteral("Templates/DefaultTemplates/Explorer/Default/style.css"))),
              QByteArray("style"));
}

TEST(ReportJson, objectPropertiesInDeclarationOrderByTheirTypes)
{
    TTestReportObject obj;
    TTestReportItem child;
    child.Name = QStringLiteral("c");
    obj.Child = &child;
    TTestReportItem first;
    first.Name = QStringLiteral("i1");
    // Its Name is left unset and is then missing from the JSON, which is why the second item is
    // expected as an empty object.
    TTestReportItem second;
    obj.Items = {&first, &second};
    const TJson json = TTemplateManager::ObjectToJSON(&obj);
    TJson expected = TJson::parse(R"({"Count":3,"Title":"T","Created":"","Kind":"Explorer","Options":"opFirst,opThird",
        "Enabled":true,"Ratio":0.5,"Child":{"Name":"c"},"Lines":["a","b"],"Items":[{"Name":"i1"},{}]})");
    // The empty Created in the parsed text only holds the place of the key; the real moment is
    // filled in here because it differs from run to run.
    expected["Created"] = StringCollection->DateTimeShortOracle(obj.Created).toStdString();
    EXPECT_EQ(json, expected) << json.dump();
    // Sorted keys would put "Child" first, so this shows that the declaration order is kept.
    EXPECT_EQ(json.begin().key(), "Count");
}

TEST(ReportJson, onlyListsBecomeArrays)
{
    expectRaises<EReportError>([] { TTemplateManager::ArrayToJSON(QVariant(42)); },
                               QStringLiteral("invalid array-object, can not convert to json : int"));
}

TEST(ReportJson, systemInfoCarriesNameVersionAndMoment)
{
    TReportingSystemInfo info;
    const TJson json = TTemplateManager::ObjectToJSON(&info);
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    // An assertion rather than an expectation, because keys[0] is read next and must exist.
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(keys[0], "ApplicationName");
    EXPECT_EQ(json["ApplicationName"], "Quelvar");
    EXPECT_TRUE(QString::fromStdString(json["ApplicationVersion"].get<std::string>())
                    .contains(QRegularExpression(QStringLiteral(R"(^V\d+\.\d+\(\d+\)$)"))))
        << json.dump();
    // Holds when all three fields describe one moment; separate readings of the clock could fall
    // on either side of a tick.
    EXPECT_EQ(json["ReportDateTime"], json["ReportDate"].get<std::string>() + " " + json["ReportTime"].get<std::string>());
    EXPECT_FALSE(json["UserName"].get<std::string>().empty());
}

TEST(ReportXml, objectsBecomeElementsAndScalarsAttributes)
{
    const TJson json = TJson::parse(R"({"Title":"a\nb\tc\r\nd","N":1.5,"Ok":true,"No":false,"Z":null,
        "Bad":"x\u0001y","Sub":{"K":"v"},"Modules":[{"Name":"m1"},{"Name":"m2"}],"Nums":[1,"s",null,[true]]})");
    const QByteArray xml = TTemplateManager::XMLToBytes(*TTemplateManager::JSONToXML(json));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.toStdString();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size())));
    const pugi::xml_node root = doc.child("Root");
    // XML parsers turn raw line breaks and tabs in attribute values into blanks, so these
    // characters survive only if they were written as character references.
    EXPECT_STREQ(root.attribute("Title").value(), "a\nb\tc\r\nd");
    EXPECT_STREQ(root.attribute("N").value(), "1.5");
    EXPECT_STREQ(root.attribute("Ok").value(), "True");
    EXPECT_STREQ(root.attribute("No").value(), "False");
    // Tests that the attribute exists, not its value: a null must not make the key vanish.
    EXPECT_TRUE(root.attribute("Z"));
    // U+0001 is not allowed in XML 1.0, so U+FFFD, the bytes EF BF BD in UTF-8, stands in its
    // place.
    EXPECT_STREQ(root.attribute("Bad").value(), "x\xEF\xBF\xBDy");
    EXPECT_STREQ(root.child("Sub").attribute("K").value(), "v");
    const pugi::xml_node modules = root.child("Modules");
    EXPECT_STREQ(modules.first_child().attribute("Name").value(), "m1");
    EXPECT_STREQ(modules.last_child().attribute("Name").value(), "m2");
    EXPECT_EQ(std::distance(modules.begin(), modules.end()), 2);
    const pugi::xml_node nums = root.child("Nums");
    std::vector<std::string> texts;
    for (const pugi::xml_node item : nums.children("item"))
        texts.push_back(item.text().get());
    // Array entries without names become item elements. The null gives an empty one, and the
    // nested [true] has no text of its own because its value sits in a further item inside it.
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "s", "", ""}));
    EXPECT_STREQ(nums.last_child().child("item").text().get(), "True");
}

// The XML written element by element is the text of the whole document, byte
// for byte: escapes in attributes and in texts, empty objects and arrays,
// null and empty items, texts that are not plain ASCII.
TEST(ReportXml, elementsAppendedOneByOneMatchTheWholeDocument)
{
    // Includes keys that are not valid XML names, one with blanks and one starting with a digit,
    // so both ways of writing must treat them alike.
    const char *const cases[] = {
        R"({})",
        R"({"A":"","B":null,"C":0,"D":-2.25})",
        R"({"Esc":"&<>\"' \t\n\r\u0001 \u00e9\u20ac \ud83d\ude00 \uffff","Key with space":"x","1st":"y"})",
        R"({"Sub":{},"Arr":[],"Items":["", null, "a<b>&c\t", 7, {}, [], [[]], {"K":[{"L":"\n"}]}]})",
        R"({"ModuleObject":{"Index":0,"Name":"F","bold":true,"children":[{"Index":1,"Lines":[{"Pos":1,"Text":"a & b"}],
            "HasLines":true}],"HasChildren":true}})",
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (const char *text : cases) {
        const TJson json = TJson::parse(text);
        std::string streamed = declaration;
        AppendJSONAsXMLElement(streamed, "Root", json, 0);
        EXPECT_EQ(streamed, TTemplateManager::XMLToBytes(*TTemplateManager::JSONToXML(json)).toStdString()) << text;

        // The same element opened, its own child elements added by hand, and closed.
        std::string opened = declaration;
        TJson scalars = TJson::object();
        TJson structured = TJson::object();
        // Scalars go into the start tag as attributes and must all be known before it is closed;
        // objects and arrays follow as child elements one level deeper.
        for (const auto &item : json.items())
            (item.value().is_structured() ? structured : scalars)[item.key()] = item.value();
        AppendJSONAsXMLStartTag(opened, "Root", scalars, 0);
        for (const auto &item : structured.items())
            AppendJSONAsXMLElement(opened, item.key(), item.value(), 1);
        AppendXMLEndTag(opened, "Root", 0);
        // An element without children is left out of the comparison, since a separate start and
        // end tag need not match the form the whole document uses for it.
        if (!structured.empty()) {
            EXPECT_EQ(opened, streamed) << text;
        }
    }
}

TEST_F(TemplateManagerTest, jsonIsSavedWithoutByteOrderMark)
{
    const QString out = base.file(QStringLiteral("r.json"));
    manager.SaveJSONAsJSON(TJson::parse(R"({"a":"\u00e9"})"), out);
    // Comparing the whole file shows more than the missing mark: the JSON is compact, has no line
    // break at its end, and keeps the accented letter as plain UTF-8 instead of an escape.
    EXPECT_EQ(testsupport::readAll(out), QByteArray("{\"a\":\"\xC3\xA9\"}"));
}

} // namespace
