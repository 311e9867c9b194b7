#include "core/text/texterror.h"
#include "core/xml/xmlparser.h"
#include "core/xml/xmltext.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

namespace xmlparsertest {

const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");

// Parsing and writing back gives exactly the fixed layout: two blanks per
// level, CR LF, escaped values, CDATA where the text needs it.
TEST(XmlParser, GoldenRoundTrip)
{
    TXMLParser doc;
    doc.Setxml(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<root  a=\"1\" b='two &amp; &quot;three&quot;'>\n"
        "  head text\n"
        "  <!-- a comment people leave in hand-edited files -->\n"
        "  <item id=\"x\" cond=\"a > b\">v &lt;1&gt;</item>\n"
        "  <empty/>\n"
        "  <ns:group xmlns:ns='urn:x'>\n"
        "    <leaf>it's</leaf>\n"
        "    <code><![CDATA[ if a < b then ]]></code>\n"
        "  </ns:group>\n"
        "</root>\n"
        "trailing text is not read"));
    ASSERT_EQ(doc.parseError(), QString());
    EXPECT_EQ(doc.Getxml(),
              kDecl
                  + QStringLiteral("<root a=\"1\" b=\"two &amp; &quot;three&quot;\">head text\r\n"
                                   "  <item id=\"x\" cond=\"a &gt; b\"><![CDATA[v <1>]]></item>\r\n"
                                   "  <empty/>\r\n"
                                   "  <ns:group xmlns:ns=\"urn:x\">\r\n"
                                   "    <leaf>it&apos;s</leaf>\r\n"
                                   "    <code><![CDATA[if a < b then]]></code>\r\n"
                                   "  </ns:group>\r\n"
                                   "</root>"));
    EXPECT_EQ(doc.name(), QStringLiteral("root"));
    EXPECT_EQ(doc.getAttribute(QStringLiteral("b")), QStringLiteral("two & \"three\""));
    EXPECT_EQ(doc.getChildByName(QStringLiteral("item"))->getAttribute(QStringLiteral("cond")),
              QStringLiteral("a > b"));

    // Writing the result again and parsing it is stable.
    TXMLParser again;
    again.Setxml(doc.Getxml());
    EXPECT_EQ(again.parseError(), QString());
    EXPECT_EQ(again.Getxml(), doc.Getxml());
}

TEST(XmlParser, AcceptedDialect)
{
    struct Case
    {
        const char *source;
        const char *written; // after the declaration line
    };
    const Case cases[] = {
        // Text after an element's first child is dropped.
        {"<a><b/>tail</a>", "<a>\r\n  <b/>\r\n</a>"},
        {"<a>x &amp; y</a>", "<a>x &amp; y</a>"},
        {"<a>1 &lt; 2</a>", "<a><![CDATA[1 < 2]]></a>"},
        // The end tag's name is not checked.
        {"<a></b>", "<a/>"},
        {"<A x=\"1\"><B>t</B></A>", "<A x=\"1\">\r\n  <B>t</B>\r\n</A>"},
        // Unknown entities and character references stay as written.
        {"<a>&#65; &copy;</a>", "<a>&amp;#65; &amp;copy;</a>"},
        // Attributes of the same name: the later value wins.
        {"<a x='1' x='2'/>", "<a x=\"2\"/>"},
        // Tag names end at any blank, line breaks included.
        {"<a\r\n  x='1'\r\n/>", "<a x=\"1\"/>"},
        // Nothing after the root element is read.
        {"<a/><b/>", "<a/>"},
        {"<!-- lead --><a>t<!-- mid -->u</a>", "<a>tu</a>"},
        // A CDATA section holding "]]>"-free text without markup is plain text.
        {"<a><![CDATA[plain]]></a>", "<a>plain</a>"},
    };
    for (const Case &c : cases) {
        TXMLParser doc;
        doc.Setxml(QString::fromUtf8(c.source));
        EXPECT_EQ(doc.parseError(), QString()) << c.source;
        EXPECT_EQ(doc.Getxml(), kDecl + QString::fromUtf8(c.written)) << c.source;
    }
}

TEST(XmlParser, ReadingErrorsGiveTheirTextPositionAndPartialTree)
{
    struct Case
    {
        const char *source;
        const char *error;
    };
    const Case cases[] = {
        {"", "Missing < near \r\nError position=1\r\n<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n</>"},
        {"<a x=1/>", "missing value delimiter when parsing attributes near <a x=1/>\r\nError position=9\r\n"
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<a/>"},
        {"<a x='1/>", "Expected closing ' when parsing attributes near <a x='1/>\r\nError position=10\r\n"
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<a/>"},
        {"<?xml version=\"1.0\"<a/>", "Missing ?> in xml declaration."},
        {"<a><b>x</b>", "Missing < near <a><b>x</b>\r\nError position=12\r\n"
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<a>\r\n  <b>x</b>\r\n</a>"},
    };
    for (const Case &c : cases) {
        TXMLParser doc;
        doc.Setxml(QString::fromUtf8(c.source));
        EXPECT_EQ(doc.parseError(), QString::fromUtf8(c.error)) << c.source;
    }

    const struct
    {
        const char *source;
        const char *message;
    } messages[] = {
        {"<a", "Missing > near"},
        {"<a>text", "Expected < when parsing text near"},
        {"<a><![CDATA[x</a>", "Expected ]]> when parsing CDATA section near"},
        {"<a x>", "missing = when parsing attributes near"},
        {"<a x=\"1>", "Expected closing \" when parsing attributes near"},
        {"<!DOCTYPE a><a/>", "missing = when parsing attributes near"},
        {"<a><!-- open", "Expected --> when parsing comment near"},
    };
    for (const auto &m : messages) {
        TXMLParser doc;
        doc.Setxml(QString::fromUtf8(m.source));
        EXPECT_TRUE(doc.parseError().startsWith(QString::fromUtf8(m.message))) << m.source << " gave "
                                                                               << doc.parseError().toStdString();
    }
}

TEST(XmlParser, ErrorExcerptStartsTwentyCharactersBeforeThePosition)
{
    TXMLParser doc;
    const QString source = QStringLiteral("<a>") + QString(40, QLatin1Char('x')) + QStringLiteral("<b q></b></a>");
    doc.Setxml(source);
    const int position = doc.parsePosition();
    EXPECT_EQ(position, source.indexOf(QStringLiteral("</b>")) + 1);
    EXPECT_TRUE(doc.parseError().startsWith(QStringLiteral("missing = when parsing attributes near ")
                                            + source.mid(position - 21, 50) + QStringLiteral("\r\n")));
    EXPECT_TRUE(doc.parseError().contains(QStringLiteral("Error position=%1\r\n").arg(position)));
}

TEST(XmlParser, AttributeValuesAreDecodedOnce)
{
    TXMLParser doc;
    doc.Setxml(QStringLiteral("<a v=\"&amp;lt;\"/>"));
    EXPECT_EQ(doc.getAttribute(QStringLiteral("v")), QStringLiteral("&lt;"));
    EXPECT_EQ(doc.Getxml(), kDecl + QStringLiteral("<a v=\"&amp;lt;\"/>"));

    TXMLParser built;
    built.Setname(QStringLiteral("a"));
    built.setAttribute(QStringLiteral("v"), QStringLiteral("a<b"));
    EXPECT_EQ(built.Getxml(), kDecl + QStringLiteral("<a v=\"a&lt;b\"/>"));
    TXMLParser reread;
    reread.Setxml(built.Getxml());
    EXPECT_EQ(reread.getAttribute(QStringLiteral("v")), QStringLiteral("a<b"));
}

TEST(XmlParser, DeclarationAttributesAreReplacedByNameAndOnlyVersionAndEncodingWritten)
{
    TXMLParser doc;
    doc.Setxml(QStringLiteral("<?xml version=\"1.1\" standalone='yes' ?><a/>"));
    ASSERT_EQ(doc.parseError(), QString());
    EXPECT_EQ(doc.declaration().getAttribute(QStringLiteral("standalone")), QStringLiteral("yes"));
    EXPECT_EQ(doc.Getxml(), QStringLiteral("<?xml version=\"1.1\" encoding=\"UTF-8\" ?>\r\n<a/>"));

    doc.Setxml(QStringLiteral("<?xml encoding='ISO-8859-1'?><b/>"));
    EXPECT_EQ(doc.Getxml(), QStringLiteral("<?xml version=\"1.1\" encoding=\"ISO-8859-1\" ?>\r\n<b/>"));

    // Declaration values are escaped like any other, so the line reads back.
    doc.Setxml(QStringLiteral("<?xml version='1\"0'?><b/>"));
    EXPECT_EQ(doc.Getxml(), QStringLiteral("<?xml version=\"1&quot;0\" encoding=\"ISO-8859-1\" ?>\r\n<b/>"));
}

TEST(XmlParser, EveryFullParseStartsFromAnEmptyDocument)
{
    TXMLParser doc;
    doc.Setxml(QStringLiteral("<x:a k='1'>t<b/></x:a>"));
    doc.Setxml(QStringLiteral("<c/>"));
    EXPECT_EQ(doc.name(), QStringLiteral("c"));
    EXPECT_EQ(doc.nameSpace(), QString());
    EXPECT_EQ(doc.Getattributecount(), 0);
    EXPECT_EQ(doc.text(), QString());
    EXPECT_TRUE(doc.nodes().isEmpty());
}

TEST(XmlParser, NodeXmlReadsAndReplacesOneSubtree)
{
    TXMLParser doc;
    doc.Setxml(QStringLiteral("<a><b keep='1'>old<c/></b><d/></a>"));
    TXMLNode *b = doc.getChildByName(QStringLiteral("b"));
    EXPECT_EQ(doc.getNodeXML(b), QStringLiteral("<b keep=\"1\">old\r\n  <c/>\r\n</b>"));
    EXPECT_EQ(doc.getNodeXML(nullptr), QString());

    doc.setNodeXML(b, QStringLiteral("<e new='2'>fresh<f/><g/></e><ignored/>"));
    EXPECT_EQ(doc.parseError(), QString());
    EXPECT_EQ(doc.Getxml(), kDecl
                                + QStringLiteral("<a>\r\n  <e keep=\"1\" new=\"2\">fresh\r\n    <f/>\r\n    <g/>\r\n"
                                                 "  </e>\r\n  <d/>\r\n</a>"));
    EXPECT_EQ(b->parentNode(), &doc);

    doc.setNodeXML(nullptr, QStringLiteral("<x/>"));
    EXPECT_EQ(doc.parseError(), QStringLiteral("Invalid parameter pNode"));

    doc.setNodeXML(b, QStringLiteral("<e x=1/>"));
    EXPECT_TRUE(doc.parseError().startsWith(QStringLiteral("missing value delimiter when parsing attributes near ")));
}

// Deep structures are read, written, copied and freed without recursion.
TEST(XmlParser, DeepDocumentsDoNotExhaustTheStack)
{
    const int depth = 3000;
    QString source;
    for (int i = 0; i < depth; ++i)
        source += QStringLiteral("<n>");
    for (int i = 0; i < depth; ++i)
        source += QStringLiteral("</n>");
    TXMLParser doc;
    doc.Setxml(source);
    ASSERT_EQ(doc.parseError(), QString());
    const QString written = doc.Getxml();
    EXPECT_TRUE(written.endsWith(QStringLiteral("\r\n</n>")));
    // Two blanks a level down to the deepest indented level, whose indent the
    // deeper lines keep: the text grows with the depth, not with its square.
    const QString deepest(2 * xmltext::kIndentedLevels, QLatin1Char(' '));
    EXPECT_TRUE(written.contains(QStringLiteral("\r\n") + deepest + QStringLiteral("<n/>")));
    EXPECT_TRUE(written.contains(QStringLiteral("\r\n") + QString(2 * (xmltext::kIndentedLevels - 1), QLatin1Char(' '))
                                 + QStringLiteral("<n>\r\n") + deepest + QStringLiteral("<n>")));
    EXPECT_FALSE(written.contains(deepest + QLatin1Char(' ')));
    EXPECT_LT(written.size(), qsizetype(depth) * 2 * (deepest.size() + 8));

    auto chain = std::make_unique<TXMLNode>(QStringLiteral("top"));
    TXMLNode *tip = chain.get();
    for (int i = 0; i < 200000; ++i)
        tip = tip->addChildByName(QStringLiteral("n"));
    TXMLNodeRefList all;
    chain->listChildren(all);
    EXPECT_EQ(all.size(), 200000);
    std::unique_ptr<TXMLNode> copy = chain->cloneNode();
    EXPECT_EQ(copy->getChildByName(QStringLiteral("missing"), true), nullptr);
    chain.reset();
    copy.reset();
}

class XmlFiles : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
};

TEST_F(XmlFiles, LoadJoinsLinesWithCrLfAndHonoursByteOrderMarks)
{
    TXMLParser doc;
    doc.LoadXML(dir.write(QStringLiteral("lf.xml"), QByteArray("<a>\n<b>\xC3\xA9</b>\r</a>")));
    EXPECT_EQ(doc.parseError(), QString());
    EXPECT_EQ(doc.source(), QStringLiteral("<a>\r\n<b>\u00E9</b>\r\n</a>\r\n"));

    QByteArray utf16("\xFF\xFE");
    const QString text = QStringLiteral("<a>\u0416</a>");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    doc.LoadXML(dir.write(QStringLiteral("u16.xml"), utf16));
    EXPECT_EQ(doc.text(), QStringLiteral("\u0416"));

    doc.LoadXML(dir.write(QStringLiteral("bom.xml"), QByteArray("\xEF\xBB\xBF<a>\xC3\xA9</a>")));
    EXPECT_EQ(doc.text(), QStringLiteral("\u00E9"));

    // Older files hold ANSI bytes under a declaration that names UTF-8 (here
    // the Windows code page, as where the locale's is UTF-8).
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("1252"));
    doc.LoadXML(dir.write(QStringLiteral("ansi.xml"), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><a>\xE9\x80</a>")));
    EXPECT_EQ(doc.text(), QStringLiteral("\u00E9\u20AC"));

    EXPECT_THROW(doc.LoadXML(dir.file(QStringLiteral("missing.xml"))), TextFileError);
}

TEST_F(XmlFiles, SaveWritesTheEncodingTheDeclarationNames)
{
    TXMLParser doc;
    doc.Setxml(QStringLiteral("<a>caf\u00E9 \u20AC</a>"));
    const QString utf8 = dir.file(QStringLiteral("utf8.xml"));
    doc.SaveXML(utf8);
    EXPECT_EQ(testsupport::readAll(utf8),
              QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<a>caf\xC3\xA9 \xE2\x82\xAC</a>"));

    doc.declaration().setAttribute(QStringLiteral("encoding"), QStringLiteral("windows-1252"));
    const QString ansi = dir.file(QStringLiteral("ansi.xml"));
    doc.SaveXML(ansi);
    EXPECT_EQ(testsupport::readAll(ansi),
              QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n<a>caf\xE9 \x80</a>"));
    TXMLParser reread;
    reread.LoadXML(ansi);
    EXPECT_EQ(reread.text(), doc.text());

    // Text the named encoding cannot hold is refused and the old file kept.
    doc.declaration().setAttribute(QStringLiteral("encoding"), QStringLiteral("ISO-8859-1"));
    EXPECT_THROW(doc.SaveXML(ansi), TextError);
    doc.declaration().setAttribute(QStringLiteral("encoding"), QStringLiteral("no-such-charset"));
    EXPECT_THROW(doc.SaveXML(ansi), TextError);
    doc.declaration().setAttribute(QStringLiteral("encoding"), QStringLiteral("UTF-8"));
    EXPECT_THROW(doc.SaveXML(dir.file(QStringLiteral("no/such/folder/x.xml"))), TextFileError);
    EXPECT_TRUE(testsupport::readAll(ansi).contains("windows-1252"));
}

// The document the round trips save: a declaration naming the encoding, nested
// elements, attributes, escaped characters and a CDATA section, plus text in
// the encoding's own script.
void fillRoundTripDocument(TXMLParser &doc, const QString &encoding, const QString &script)
{
    doc.Setxml(QStringLiteral("<root kind='test' quote=\"it&apos;s\"><item id='1'>a &amp; b</item>"
                              "<item id='2'><![CDATA[1 < 2]]></item><empty/></root>"));
    if (!encoding.isNull())
        doc.declaration().setAttribute(QStringLiteral("encoding"), encoding);
    doc.GetNode(0)->Settext(script);
    doc.GetNode(0)->setAttribute(QStringLiteral("script"), script);
}

TEST_F(XmlFiles, EveryEncodingSaveWritesLoadsBackToTheSameTree)
{
    const struct
    {
        const char *encoding; // null: no encoding in the declaration
        QString script;
    } cases[] = {
        {nullptr, QStringLiteral("caf\u00E9")},
        {"UTF-8", QStringLiteral("\u0416\u65E5\u00E9")},
        {"utf8", QStringLiteral("\u0416")},
        {"UTF-16", QStringLiteral("\u0416\u65E5")},
        {"UTF-16LE", QStringLiteral("\u0416\u65E5")},
        {"UTF-16BE", QStringLiteral("\u0416\u65E5")},
        {"utf-16be", QString::fromUcs4(U"\U0001F600")},
        {"UTF-32", QStringLiteral("\u0416\u65E5")},
        {"UTF-32LE", QStringLiteral("\u0416\u65E5")},
        {"UTF-32BE", QString::fromUcs4(U"\U0001F600")},
        {"windows-1252", QStringLiteral("caf\u00E9 \u20AC")},
        {"ISO-8859-1", QStringLiteral("caf\u00E9")},
        {"ISO-8859-15", QStringLiteral("\u20AC")},
        {"windows-1250", QStringLiteral("\u0141\u00F3d\u017A")},
        {"KOI8-R", QStringLiteral("\u0416")},
        {"Shift_JIS", QStringLiteral("\u65E5\u672C")},
        {"EUC-JP", QStringLiteral("\u65E5\u672C")},
        {"GB18030", QStringLiteral("\u4E2D\u6587")},
        {"Big5", QStringLiteral("\u4E2D\u6587")},
        {"EUC-KR", QStringLiteral("\uD55C")},
        {"US-ASCII", QStringLiteral("plain")},
    };
    const QString fn = dir.file(QStringLiteral("round.xml"));
    for (const auto &c : cases) {
        TXMLParser doc;
        fillRoundTripDocument(doc, c.encoding ? QString::fromLatin1(c.encoding) : QString(), c.script);
        ASSERT_EQ(doc.parseError(), QString());
        doc.SaveXML(fn);
        TXMLParser reread;
        reread.LoadXML(fn);
        EXPECT_EQ(reread.parseError(), QString()) << c.encoding;
        EXPECT_EQ(reread.Getxml(), doc.Getxml()) << c.encoding;
    }
}

// Over every encoding the converter library knows, a save either writes what
// loads back as the same tree or is refused with the old file kept.
TEST_F(XmlFiles, SaveInAnyEncodingLoadsBackOrIsRefused)
{
    const QString fn = dir.file(QStringLiteral("any.xml"));
    const QByteArray old("old content");
    int written = 0;
    const int32_t count = ucnv_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        const QString encoding = QString::fromLatin1(ucnv_getAvailableName(i));
        TXMLParser doc;
        fillRoundTripDocument(doc, encoding, QStringLiteral("caf\u00E9"));
        dir.write(QStringLiteral("any.xml"), old);
        try {
            doc.SaveXML(fn);
        } catch (const TextError &) {
            EXPECT_EQ(testsupport::readAll(fn), old) << encoding.toStdString();
            continue;
        }
        ++written;
        TXMLParser reread;
        reread.LoadXML(fn);
        EXPECT_EQ(reread.parseError(), QString()) << encoding.toStdString();
        EXPECT_EQ(reread.Getxml(), doc.Getxml()) << encoding.toStdString();
    }
    // The table above names the encodings that must be written; this only
    // guards the sweep against refusing everything.
    EXPECT_GT(written, 40);
}

} // namespace xmlparsertest

namespace xmlparsertest {

// The metadata files shipped beside the programs are read by this model:
// every one parses cleanly and writes back to a text that reads the same.
TEST(XmlParser, ShippedMetadataFilesParseAndRoundTrip)
{
    const QDir data(QStringLiteral(QUELVAR_SOURCE_DIR "/data"));
    const QStringList files = data.entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        TXMLParser doc;
        doc.LoadXML(data.filePath(file));
        EXPECT_EQ(doc.parseError(), QString()) << file.toStdString();
        EXPECT_FALSE(doc.nodes().isEmpty()) << file.toStdString();
        TXMLParser again;
        again.Setxml(doc.Getxml());
        EXPECT_EQ(again.Getxml(), doc.Getxml()) << file.toStdString();
    }
}

} // namespace xmlparsertest
