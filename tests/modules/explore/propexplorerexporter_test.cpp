#include "explore_test_support.h"

#include "modules/explore/propexplorerexporter.h"

#include "core/plsql/highlightmarkers.h"
#include "core/tasks/joinedthread.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "core/text/stringcollection.h"
#include "oracleapi/api/formsapi.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

using exploretest::ExploreTest;
using testsupport::expectRaises;

TJson readJson(const QString &file)
{
    return TJson::parse(testsupport::readAll(file).toStdString());
}

std::vector<std::string> keysOf(const TJson &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

class ExporterTest : public ExploreTest
{
protected:
    // The sample form loaded with its canvases rendered.
    TPropExplorerExporter &loadedOrders(const QString &report = QStringLiteral("r.json"))
    {
        exporter.SetFilename(sample(QStringLiteral("orders.fmb")));
        exporter.SetExtractCanvasesFor(report);
        exporter.LoadModule();
        return exporter;
    }

    // The first property below the item, depth first, that has lines (program text), or none.
    static TOracleModuleProperty *firstPropertyWithLines(TOracleModuleBase *item)
    {
        for (TOracleModuleBase *child : item->GetAllChildObjects()) {
            if (auto *property = dynamic_cast<TOracleModuleProperty *>(child); property && property->HasLines())
                return property;
            if (TOracleModuleProperty *below = firstPropertyWithLines(child))
                return below;
        }
        return nullptr;
    }

    TPropExplorerExporter exporter;
};

TEST_F(ExporterTest, ExportToChoosesTheWriterByTheExtensionInAnyCase)
{
    loadedOrders();
    struct Case
    {
        const char *name;
        QByteArray start;
    };
    const Case cases[] = {{"r.xml", "<?xml"},
                          {"r.htm", "\xEF\xBB\xBF<!DOCTYPE html>"},
                          {"r.Html", "\xEF\xBB\xBF<!DOCTYPE html>"},
                          {"r.TXT", "Property Explorer"},
                          {"r.json", "{"},
                          {"r.XLSX", "PK"}};
    for (const Case &c : cases) {
        const QString file = out(QLatin1String(c.name));
        exporter.ExportTo(file);
        EXPECT_TRUE(testsupport::readAll(file).startsWith(c.start)) << c.name;
    }
    for (const char *name : {"r.xls", "r.csv", "r"}) {
        const QString file = out(QLatin1String(name));
        const QString suffix = QFileInfo(file).suffix();
        expectRaises<EPropExplorerError>(
            [&] { exporter.ExportTo(file); },
            QStringLiteral("[%1] is an unhandled file extension for exporting the result!")
                .arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix),
            name);
        EXPECT_FALSE(QFileInfo::exists(file)) << name;
    }
}

struct CssRule
{
    QString selector;
    QString body;
    int order = 0;
};

// (ids, classes, elements) of a simple selector list's one selector.
std::tuple<int, int, int> specificity(const QString &selector)
{
    int classes = 0;
    int elements = 0;
    for (const QString &compound : selector.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = compound.split(QLatin1Char('.'));
        elements += parts.first().isEmpty() ? 0 : 1;
        classes += int(parts.size()) - 1;
    }
    return {0, classes, elements};
}

// Every row's name cell is indented by its level: its level class has a rule
// setting the indentation that wins over every other padding rule for cells.
TEST_F(ExporterTest, HtmlRowsAreIndentedByTheirLevel)
{
    loadedOrders();
    exporter.SetFilterMode(efmAll);
    const QString file = out(QStringLiteral("tree.htm"));
    exporter.ExportTo(file);
    const QString html = QString::fromUtf8(testsupport::readAll(file));
    const qsizetype styleStart = html.indexOf(QStringLiteral("<style>"));
    const qsizetype styleEnd = html.indexOf(QStringLiteral("</style>"));
    ASSERT_TRUE(styleStart >= 0 && styleEnd > styleStart);
    std::vector<CssRule> rules;
    static const QRegularExpression rulePattern(QStringLiteral(R"(([^{}]+)\{([^}]*)\})"));
    for (auto it = rulePattern.globalMatch(html.mid(styleStart + 7, styleEnd - styleStart - 7)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rules.push_back({m.captured(1).trimmed(), m.captured(2), int(rules.size())});
    }
    static const QRegularExpression paddingLeft(QStringLiteral(R"(padding(-left)?\s*:\s*([^;]+))"));
    // The cell rule that sets the left padding of a name cell of a level class.
    const auto winner = [&](const QString &levelClass) -> const CssRule * {
        const CssRule *best = nullptr;
        for (const CssRule &rule : rules) {
            const QString last = rule.selector.split(QLatin1Char(' ')).last();
            const bool applies = last == QLatin1String("td") || last == QLatin1String("td.") + levelClass
                                 || last == QLatin1String("td.name");
            if (!applies || !rule.body.contains(paddingLeft) || rule.selector.startsWith(QLatin1String("tr.")))
                continue;
            if (!best || specificity(rule.selector) >= specificity(best->selector))
                best = &rule;
        }
        return best;
    };
    static const QRegularExpression rowPattern(QStringLiteral(R"x(<tr class="[^"]*"[^>]*><td class="name (lvl(\d+))">)x"));
    std::set<int> levels;
    int rows = 0;
    for (auto it = rowPattern.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++rows;
        levels.insert(m.captured(2).toInt());
    }
    ASSERT_GT(rows, 10);
    ASSERT_GT(levels.size(), 3u);
    // Deeper trees than the sample's have their levels styled too.
    for (int level = 0; level <= 16; ++level)
        levels.insert(level);
    QString previous;
    for (const int level : levels) {
        const QString levelClass = QStringLiteral("lvl%1").arg(level);
        const CssRule *rule = winner(levelClass);
        ASSERT_NE(rule, nullptr) << level;
        EXPECT_TRUE(rule->selector.endsWith(QLatin1String("td.") + levelClass)) << level << " " << rule->selector.toStdString();
        const QString padding = paddingLeft.match(rule->body).captured(2).trimmed();
        EXPECT_NE(padding, previous) << level;
        previous = padding;
    }
}

// Whether an object item of a report's JSON, or one below it, has no name.
bool hasBlankObject(const TJson &item)
{
    if (item.contains("Name") && item["Name"].get<std::string>().empty())
        return true;
    if (item.contains("children"))
        for (const TJson &child : item["children"])
            if (hasBlankObject(child))
                return true;
    return false;
}

// The coordinate object has no name: like the tree, no export gives it a row
// of its own; its properties stand below the node that holds it.
TEST_F(ExporterTest, NoFormatWritesABlankRowForAnUnnamedObject)
{
    loadedOrders();
    exporter.SetFilterMode(efmAll);
    const QString json = out(QStringLiteral("blank.json"));
    exporter.ExportTo(json);
    const TJson data = readJson(json);
    EXPECT_FALSE(hasBlankObject(data["ModuleObject"]));
    EXPECT_TRUE(testsupport::readAll(json).contains("Coordinate System"));

    const struct
    {
        const char *name;
        const char *blankRow;
    } cases[] = {{"blank.txt", R"(\r\n +\r\n)"}, {"blank.htm", R"(<td class="name lvl\d+">(<img[^>]*>)?\s*</td>)"}};
    for (const auto &c : cases) {
        const QString file = out(QLatin1String(c.name));
        exporter.ExportTo(file);
        const QString text = QString::fromUtf8(testsupport::readAll(file));
        const qsizetype from = text.indexOf(QStringLiteral("Coordinate System"));
        ASSERT_GE(from, 0) << c.name;
        const QRegularExpressionMatch blank = QRegularExpression(QLatin1String(c.blankRow)).match(text, from);
        EXPECT_FALSE(blank.hasMatch()) << c.name << ": " << text.mid(blank.capturedStart() - 200, 400).toStdString();
    }
}

// JSON and XML reports name exactly the pictures written beside them; the
// workbook names none, and a load without canvas rendering has none to name.
TEST_F(ExporterTest, JsonAndXmlReportsListThePicturesWrittenBesideThem)
{
    loadedOrders(QStringLiteral("r.xml"));
    // The first export of the loaded module is an XML one.
    const QString xml = out(QStringLiteral("r.xml"));
    exporter.ExportTo(xml);
    const QByteArray xmlText = testsupport::readAll(xml);
    EXPECT_TRUE(xmlText.contains("HasCanvases=\"True\"")) << xmlText.left(400).toStdString();
    EXPECT_TRUE(xmlText.contains("r_DETAIL_TABS_PAGE_NOTES.png"));

    // A report of another name gets pictures of its own: those of the XML
    // report stay as it names them.
    const QString json = out(QStringLiteral("j.json"));
    exporter.ExportTo(json);
    const TJson data = readJson(json);
    EXPECT_EQ(keysOf(data), (std::vector<std::string>{"ModuleInfo", "SystemInfo", "HasCanvases", "Canvases",
                                                      "ModuleObject"}));
    const QStringList names = {QStringLiteral("MAIN_CANVAS"), QStringLiteral("DETAIL_TABS_PAGE_LINES"),
                               QStringLiteral("DETAIL_TABS_PAGE_NOTES")};
    ASSERT_EQ(data["Canvases"].size(), size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TJson &canvas = data["Canvases"][size_t(i)];
        EXPECT_EQ(keysOf(canvas), (std::vector<std::string>{"name", "filename", "filenameshort"}));
        EXPECT_EQ(QString::fromStdString(canvas["name"]), names[i]);
        const QString picture = QString::fromStdString(canvas["filename"]);
        EXPECT_EQ(picture, out(QStringLiteral("j_") + names[i] + QStringLiteral(".png")));
        EXPECT_EQ(QString::fromStdString(canvas["filenameshort"]), QFileInfo(picture).fileName());
        EXPECT_EQ(QImage(picture).format() == QImage::Format_Invalid, false) << picture.toStdString();
    }

    // The report written item by item is the report data, in the same key order.
    const TJson reportData = exporter.GetReportData(true);
    EXPECT_TRUE(data["ModuleObject"] == reportData["ModuleObject"]);
    EXPECT_TRUE(data["Canvases"] == reportData["Canvases"]);
    EXPECT_TRUE(data["ModuleInfo"] == reportData["ModuleInfo"]);
    // Byte for byte, the escapes of the module's texts too (the report date may differ).
    EXPECT_TRUE(testsupport::readAll(json).endsWith(
        QByteArray::fromStdString(R"(,"ModuleObject":)" +
                                  reportData["ModuleObject"].dump(-1, ' ', false, TJson::error_handler_t::replace) +
                                  "}")));
    exporter.SetFilterMode(efmChangedPropsOnly);
    exporter.ExportTo(json);
    EXPECT_TRUE(readJson(json)["ModuleObject"] == exporter.GetReportData(true)["ModuleObject"]);

    const QString xlsx = out(QStringLiteral("w.xlsx"));
    exporter.ExportTo(xlsx);
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("w_MAIN_CANVAS.png"))));
    EXPECT_FALSE(exporter.GetReportData(false).contains("Canvases"));

    TPropExplorerExporter plain;
    plain.SetFilename(sample(QStringLiteral("orders.fmb")));
    plain.LoadModule();
    const QString bare = out(QStringLiteral("bare.json"));
    plain.ExportTo(bare);
    EXPECT_FALSE(readJson(bare).contains("HasCanvases"));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("bare_MAIN_CANVAS.png"))));
}

// Without the line of the report's moment, which two writes of one report do not share.
QByteArray withoutSystemInfo(QByteArray xml)
{
    const qsizetype from = xml.indexOf("\n  <SystemInfo ");
    if (from >= 0)
        xml.remove(from, xml.indexOf('\n', from + 1) - from);
    return xml;
}

// The XML and text reports, written item by item, are byte for byte what the
// whole report data and the whole built text give, in every filter mode.
TEST_F(ExporterTest, ReportsWrittenItemByItemAreTheWholeReports)
{
    loadedOrders(QStringLiteral("r.xml"));
    for (const TOraclePropertyFilterMode mode : {efmAll, efmChangedPropsOnly, efmObjectsOnly}) {
        SCOPED_TRACE(int(mode));
        exporter.SetFilterMode(mode);
        const QString xml = out(QStringLiteral("r.xml"));
        exporter.ExportTo(xml);
        const QByteArray whole = TTemplateManager::XMLToBytes(*TTemplateManager::JSONToXML(exporter.GetReportData(true)));
        const QByteArray written = testsupport::readAll(xml);
        ASSERT_TRUE(written.contains("  <ModuleObject Index=\"0\""));
        EXPECT_EQ(withoutSystemInfo(written).toStdString(), withoutSystemInfo(whole).toStdString());

        const QString txt = out(QStringLiteral("r.txt"));
        exporter.ExportTo(txt);
        const QString text = QString::fromUtf8(testsupport::readAll(txt));
        TExportBuilder builder;
        builder.LoadDefaultTemplate(QStringLiteral("PropExplorer.txt"));
        PropExplorerAddRows(builder, exporter.ModuleLoader().ModuleObject(), mode, false);
        const QString rows = builder.GetText();
        ASSERT_GT(rows.size(), 1000);
        EXPECT_TRUE(text.contains(rows));
    }
}

// The HTML of highlighted lines in a JSON report is HighlightMarkersToHTML's,
// whether the report writes it straight or makes it whole: tokens, hits that
// span tokens, blanks in a row, entities, escapes, and the texts whose ends,
// tabs, line breaks or surrogates TextToHTML changes.
TEST_F(ExporterTest, HighlightedLinesAreWrittenAsTheirHtml)
{
    loadedOrders();
    TOracleModuleProperty *code = firstPropertyWithLines(exporter.ModuleLoader().ModuleObject());
    ASSERT_NE(code, nullptr);
    // Identifier, string, operator, keyword, number, comment, token end; hits;
    // U+16A5 is a marker that opens nothing.
    const char16_t *const cases[] = {
        u"\u16B3BEGIN\u16B6 \u16B0x\u16B6 \u16B2:=\u16B6 \u16B41\u16B6\u16B2;\u16B6",
        u"\u16B3IF\u16B6  \u16B0a\u16B6   \u16B2<\u16B6 \u16B1'x&y\"z>'\u16B6",
        u"\u16B0ab\u16A0c\u16B6 \u16B3de\u16B6\u16AF f",
        u"x \u16A0\u16B0yy\u16B6 z",
        u"a \u16A5 b \u16A5\u16A5 \u16A5c\u16B6",
        u"\u16B1'a\\b\u0001c\u001F'\u16B6",
        u"\u16B5-- caf\u00E9 \u00FC\u16A5\u00E0\u16B6 x",
        u"\u16B0a\u16B6\u16B0b\u16B6\u16B0c",
        u"\u16A0\u16AF",
        u"  \u16B3END\u16B6;",
        u"    \u16B0x\u16B6  \u16A0y\u16AF \u16B2&\u16B6",
        u" \u0001\u16B3x\u16B6",
        u"   ",
        u"\t\u16B3x\u16B6",
        u"\u16B3x\u16B6\ty",
        u"\u16B3x\u16B6 ",
        u"\u16B3x\u16B6\r\ny\u16B6",
        u"\u16B5--\U0001F600\u16B6",
        u"\u1AFE\u16B3x\u16B6",
        u"\u0001\u16B3x\u16B6",
    };
    int number = int(code->Lines().size());
    for (const char16_t *highlighted : cases) {
        code->AddLine(QStringLiteral("line %1").arg(number), QString::fromUtf16(highlighted), number);
        ++number;
    }

    const QString json = out(QStringLiteral("r.json"));
    exporter.ExportTo(json);
    const QByteArray written = testsupport::readAll(json);
    for (const char16_t *highlighted : cases) {
        const std::string html =
            TJson(HighlightMarkersToHTML(QString::fromUtf16(highlighted)).toStdString()).dump(-1, ' ', false,
                                                                                           TJson::error_handler_t::replace);
        EXPECT_TRUE(written.contains(QByteArray::fromStdString(R"("HTML":)" + html)))
            << html << " of " << QString::fromUtf16(highlighted).toStdString();
    }
    EXPECT_TRUE(written.endsWith(QByteArray::fromStdString(
        R"(,"ModuleObject":)" +
        exporter.GetReportData(true)["ModuleObject"].dump(-1, ' ', false, TJson::error_handler_t::replace) + "}")));
}

// The texts of a JSON report written item by item are escaped as the whole
// report data's text escapes them, and their HTML is the whole report data's:
// texts of plain ASCII in blocks of eight units and what is left after them,
// quotes, backslashes and control characters in any block, text beyond
// ASCII, and the texts whose HTML differs from them, tabs and blanks in a row
// within a line of program text among them.
TEST_F(ExporterTest, JsonTextsAreEscapedAsTheWholeReport)
{
    loadedOrders();
    TOracleModuleProperty *code = firstPropertyWithLines(exporter.ModuleLoader().ModuleObject());
    ASSERT_NE(code, nullptr);
    const char16_t *const cases[] = {
        u"abcdefg",
        u"abcdefgh",
        u"abcdefghi",
        u"abcdefghijklmnop",
        u"abcdefghijklmnopq",
        u"\"abcdefghijklmnop",
        u"abcdefgh\\ijklmnop",
        u"abcdefghijklmno\"",
        u"abcdefghijklmnopqrstuvw\u0001",
        u"abc\u0002defghijklmnopq",
        u"abcdefghij\u007Fklmnop",
        u"caf\u00E9 au lait, s'il vous pla\u00EEt",
        u"abcdefghijklmno\u20AC",
        u"abcdefgh\U0001F600ijklmnop",
        u"x < y && y > \"z\" or not",
        u"  indented text of a line",
        u"trailing blank ",
        u"\u1AFEmarked text of a line",
        u"v_total  :=  0;",
        u"  x\t:= 1;",
        u"caf\u00E9  au lait",
    };
    int number = int(code->Lines().size());
    for (const char16_t *text : cases) {
        code->AddLine(QString::fromUtf16(text), QString::fromUtf16(text), number);
        ++number;
    }

    const QString json = out(QStringLiteral("r.json"));
    exporter.ExportTo(json);
    const QByteArray written = testsupport::readAll(json);
    for (const char16_t *text : cases) {
        const auto quoted = [](const QString &s) {
            return TJson(s.toStdString()).dump(-1, ' ', false, TJson::error_handler_t::replace);
        };
        const QString line = QString::fromUtf16(text);
        EXPECT_TRUE(written.contains(
            QByteArray::fromStdString(R"("Text":)" + quoted(line) + R"(,"HTML":)" + quoted(HighlightMarkersToHTML(line)))))
            << line.toStdString();
    }
    EXPECT_TRUE(written.endsWith(QByteArray::fromStdString(
        R"(,"ModuleObject":)" +
        exporter.GetReportData(true)["ModuleObject"].dump(-1, ' ', false, TJson::error_handler_t::replace) + "}")));
}

// Whatever has a picture's name (a folder, a file of the user's, a picture of
// an earlier export) stays: the picture takes the next free name, which the
// report lists.
TEST_F(ExporterTest, APictureNeverReplacesWhatHasItsName)
{
    loadedOrders();
    ASSERT_TRUE(QDir().mkpath(out(QStringLiteral("r_MAIN_CANVAS.png"))));
    const QString mine = m_out.write(QStringLiteral("r_DETAIL_TABS_PAGE_LINES.png"), "my notes\n");
    m_out.write(QStringLiteral("r_DETAIL_TABS_PAGE_LINES_2.png"), "more notes\n");
    const QString json = out(QStringLiteral("r.json"));
    exporter.ExportTo(json);
    EXPECT_TRUE(QFileInfo(out(QStringLiteral("r_MAIN_CANVAS.png"))).isDir());
    EXPECT_EQ(testsupport::readAll(mine), QByteArray("my notes\n"));
    EXPECT_EQ(testsupport::readAll(out(QStringLiteral("r_DETAIL_TABS_PAGE_LINES_2.png"))), QByteArray("more notes\n"));
    std::map<std::string, QString> listed;
    const TJson report = readJson(json);
    for (const TJson &canvas : report["Canvases"])
        listed[canvas["name"].get<std::string>()] = QString::fromStdString(canvas["filename"].get<std::string>());
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed["MAIN_CANVAS"], out(QStringLiteral("r_MAIN_CANVAS_2.png")));
    EXPECT_EQ(listed["DETAIL_TABS_PAGE_LINES"], out(QStringLiteral("r_DETAIL_TABS_PAGE_LINES_3.png")));
    for (const auto &[name, file] : listed)
        EXPECT_FALSE(QImage(file).isNull()) << name;
}

// A report that cannot be written takes its pictures with it, and only them.
TEST_F(ExporterTest, AFailedReportLeavesNoPictures)
{
    loadedOrders();
    const QString mine = m_out.write(QStringLiteral("r_MAIN_CANVAS.png"), "my notes\n");
    ASSERT_TRUE(QDir().mkpath(out(QStringLiteral("r.json"))));
    EXPECT_THROW(exporter.ExportTo(out(QStringLiteral("r.json"))), QuelvarException);
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), QStringList{QStringLiteral("r_MAIN_CANVAS.png")});
    EXPECT_EQ(testsupport::readAll(mine), QByteArray("my notes\n"));
    EXPECT_TRUE(exporter.CanvasPictures().empty());
}

TEST_F(ExporterTest, CanvasPictureNamesStayBesideTheReportAndApart)
{
    struct Case
    {
        const char *what;
        QStringList names;
        QStringList files;
    };
    const Case cases[] = {
        {"plain", {QStringLiteral("MAIN")}, {QStringLiteral("/d/r._MAIN.png")}},
        {"slash and control characters",
         {QStringLiteral("A/B"), QStringLiteral("C\tD\x01")},
         {QStringLiteral("/d/r._A_B.png"), QStringLiteral("/d/r._C_D_.png")}},
        {"dot names", {QStringLiteral("."), QStringLiteral("..")}, {QStringLiteral("/d/r.__.png"), QStringLiteral("/d/r.___2.png")}},
        {"duplicates in any case",
         {QStringLiteral("T_P"), QStringLiteral("t_p"), QStringLiteral("T_P"), QStringLiteral("T_P_2")},
         {QStringLiteral("/d/r._T_P.png"), QStringLiteral("/d/r._t_p_2.png"), QStringLiteral("/d/r._T_P_3.png"),
          QStringLiteral("/d/r._T_P_2_2.png")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetCanvasFilenames(QStringLiteral("/d/r..json"), c.names), c.files) << c.what;
    EXPECT_EQ(GetCanvasFilename(QStringLiteral("/d.x/report"), QStringLiteral("C")), QStringLiteral("/d.x/report_C.png"));
}

TEST_F(ExporterTest, FilterObjectByMode)
{
    loadedOrders();
    const TOracleModuleFile *root = exporter.ModuleLoader().ModuleObject();
    ASSERT_NE(root, nullptr);
    const TOracleModuleProperty *defaulted = nullptr;
    const TOracleModuleProperty *changed = nullptr;
    const TOracleModuleLine *line = nullptr;
    for (const TOracleModuleProperty *property : exporter.ModuleLoader().GetAllProperties()) {
        if (!defaulted && property->ChangeType() == opctDefault)
            defaulted = property;
        if (!changed && property->ChangeType() == opctChanged)
            changed = property;
        if (!line && property->HasLines())
            line = property->Lines().front().get();
    }
    ASSERT_TRUE(defaulted && changed && line);
    struct Case
    {
        TOraclePropertyFilterMode mode;
        bool object, node, defaulted, changed, line;
    };
    const Case cases[] = {{efmAll, true, true, true, true, true},
                          {efmChangedPropsOnly, true, true, false, true, true},
                          {efmObjectsOnly, true, true, false, false, false}};
    for (const Case &c : cases) {
        exporter.SetFilterMode(c.mode);
        EXPECT_EQ(exporter.FilterObject(root), c.object) << c.mode;
        EXPECT_EQ(exporter.FilterObject(root->Nodes().front().get()), c.node) << c.mode;
        EXPECT_EQ(exporter.FilterObject(defaulted), c.defaulted) << c.mode;
        EXPECT_EQ(exporter.FilterObject(changed), c.changed) << c.mode;
        EXPECT_EQ(exporter.FilterObject(line), c.line) << c.mode;
    }
    exporter.SetFilterMode(TOraclePropertyFilterMode(3));
    expectRaises<EPropExplorerError>([&] { exporter.FilterObject(root); },
                                     QStringLiteral("unknown filtermode for propexplorer"));
    expectRaises<EPropExplorerError>([&] { exporter.GetReportData(true); }, QStringLiteral("unknown filter mode"));
    expectRaises<EPropExplorerError>([&] { exporter.ExportToTEXT(out(QStringLiteral("f.txt"))); },
                                     QStringLiteral("unknown filtermode"));
}

// A load that ends without a usable module raises, so that nothing is exported.
TEST_F(ExporterTest, AFailedLoadRaises)
{
    const QString broken = m_work.write(QStringLiteral("broken.fmb"), "not a module");
    for (const QString &file : {broken, sample(QStringLiteral("db_lib.pll"))}) {
        TPropExplorerExporter failing;
        failing.SetFilename(file);
        EXPECT_THROW(failing.LoadModule(), QuelvarException) << file.toStdString();
    }
    // The same library loads once connected.
    TPropExplorerExporter connected;
    connected.SetFilename(sample(QStringLiteral("db_lib.pll")));
    connected.SetDBConnection(QStringLiteral("scott/tiger@orcl"));
    connected.LoadModule();
    EXPECT_NE(connected.ModuleLoader().ModuleObject(), nullptr);
}

// Load and export run on a worker thread through an API object the caller owns.
TEST_F(ExporterTest, RunsOnAWorkerThreadWithTheCallersApiObject)
{
    TFormsAPI api;
    const QString report = out(QStringLiteral("w.json"));
    bool usedCallersApi = false;
    QString error;
    TJoinedThread worker([&] {
        try {
            TPropExplorerExporter onWorker(&api);
            onWorker.SetFilename(sample(QStringLiteral("orders.fmb")));
            onWorker.SetExtractCanvasesFor(report);
            onWorker.LoadModule();
            usedCallersApi = onWorker.ModuleLoader().API() == &api;
            onWorker.ExportTo(report);
            onWorker.ExportTo(out(QStringLiteral("w.htm")));
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    });
    worker.start();
    worker.join();
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(usedCallersApi);
    EXPECT_EQ(readJson(report)["Canvases"].size(), 3u);
    EXPECT_TRUE(testsupport::readAll(out(QStringLiteral("w.htm"))).contains("MAIN_CANVAS"));
}

} // namespace

namespace {

// The text export with the module's folder, the dates and the build's version masked.
QString maskedText(const QString &file, const QString &folder)
{
    static const QRegularExpression date(QStringLiteral("\\d\\d-[A-Z][a-z][a-z]-\\d{4} \\d{1,2}:\\d\\d [AP]M"));
    QString text = QString::fromUtf8(testsupport::readAll(file));
    text.replace(folder, QStringLiteral("<folder>"));
    text.replace(date, QStringLiteral("<date>"));
    text.replace(TReportingSystemInfo().ApplicationVersion(), QStringLiteral("<version>"));
    return text;
}

// The rows of a text export: every line below the header that starts a row.
QStringList rowLines(const QString &text)
{
    QStringList rows;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("orders.fmb")) || line.startsWith(QStringLiteral("  ")))
            rows << line;
    return rows;
}

// The sample form's report objects and text exports against reviewed ones: the
// objects-only and changed-only filters in full; all properties are the
// changed-only rows with the default properties added.
TEST_F(ExporterTest, SampleFormReportsPerFilterMatchTheReviewedOnes)
{
    loadedOrders();
    const struct
    {
        TOraclePropertyFilterMode mode;
        const char *name;
    } cases[] = {{efmChangedPropsOnly, "changed"}, {efmObjectsOnly, "objects"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exporter.SetFilterMode(c.mode);
        const QString name = QStringLiteral("orders_%1").arg(QLatin1String(c.name));
        exploretest::expectMatchesGolden(exploretest::reportOutline(exporter.GetReportData(false)["ModuleObject"]),
                                         name + QStringLiteral("_outline.txt"));
        const QString text = out(name + QStringLiteral(".txt"));
        exporter.ExportTo(text);
        exploretest::expectMatchesGolden(maskedText(text, m_work.path()), name + QStringLiteral(".txt"));
    }

    exporter.SetFilterMode(efmChangedPropsOnly);
    exporter.ExportTo(out(QStringLiteral("changed.txt")));
    exporter.SetFilterMode(efmAll);
    exporter.ExportTo(out(QStringLiteral("all.txt")));
    const QStringList changed = rowLines(maskedText(out(QStringLiteral("changed.txt")), m_work.path()));
    const QStringList all = rowLines(maskedText(out(QStringLiteral("all.txt")), m_work.path()));
    int defaults = 0;
    for (const TOracleModuleProperty *property : exporter.ModuleLoader().GetAllProperties())
        defaults += property->ChangeType() == opctDefault ? 1 : 0;
    // Every changed-only row is there in the same order; the others are default properties.
    qsizetype next = 0;
    int added = 0;
    for (const QString &row : all) {
        if (next < changed.size() && row == changed.at(next)) {
            ++next;
        } else {
            ++added;
            EXPECT_EQ(row.mid(51, 1), QStringLiteral("-")) << row.toStdString();
        }
    }
    EXPECT_EQ(next, changed.size());
    EXPECT_EQ(added, defaults);
}

} // namespace
