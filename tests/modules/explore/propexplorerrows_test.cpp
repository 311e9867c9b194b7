// The report rows and report objects of a small tree made in memory: filter
// modes, unnamed objects, multi-line values in HTML and wrapped text.
#include "../../model/tree/fakemodulehost.h"
#include "explore_test_support.h"

#include "modules/explore/propexplorerexporter.h"

#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "core/text/stringcollection.h"
#include "reporting/exportbuilder/exportbuilder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using treetest::FakeModuleHost;

// emp.fmb with a block EMP (a changed name, a default width) holding an item
// without a name (a changed height), and a trigger with a three-line text.
class ReportRows : public ::testing::Test
{
protected:
    ReportRows()
    {
        treetest::loadMetadata11g(true);
        host.extractLines = true;
        host.statuses[{2, D2FP_NAME}] = opctChanged;
        host.statuses[{3, D2FP_HEIGHT}] = opctChanged;
        host.statuses[{4, D2FP_NAME}] = opctChanged;
        host.statuses[{4, D2FP_TRG_TXT}] = opctInherited;
        root = std::make_unique<TOracleModuleFile>(&host, 1);
        TOracleModuleObject *block = root->AddNode(ootD2FFO_BLOCK, D2FP_BLOCK)->AddObject(2);
        block->AddProperty(D2FP_NAME, QStringLiteral("EMP"));
        block->AddProperty(D2FP_WIDTH, 100);
        TOracleModuleObject *unnamed = block->AddNode(ootD2FFO_ITEM, D2FP_ITEM)->AddObject(3);
        unnamed->AddProperty(D2FP_HEIGHT, 5);
        TOracleModuleObject *trigger = root->AddNode(ootD2FFO_TRIGGER, D2FP_TRIGGER)->AddObject(4);
        trigger->AddProperty(D2FP_NAME, QStringLiteral("ON-<X>"));
        trigger->AddProperty(D2FP_TRG_TXT, QStringLiteral("begin\n  a := 'x&y';\nend;"));
    }

    // The rows of the tree through a CONTENTROW part of the given text.
    QString rows(const QString &row, TOraclePropertyFilterMode mode, bool html) const
    {
        TExportBuilder builder;
        builder.AddTextPart(QStringLiteral("CONTENTROW"), row);
        PropExplorerAddRows(builder, root.get(), mode, html);
        return builder.GetText();
    }

    FakeModuleHost host;
    std::unique_ptr<TOracleModuleFile> root;
};

const QString plainRow = QStringLiteral("{#ROWLEVELCLASS}|{#ROWCLASS}|{#OBJECTNAME}|{#PROPINH}|{#PROPVAL}\r\n");

TEST_F(ReportRows, TextRowsPerFilterModeLiftTheChildrenOfUnnamedObjects)
{
    const struct
    {
        TOraclePropertyFilterMode mode;
        QString rows;
    } cases[] = {
        {efmAll, QStringLiteral("lvl0|obj|emp.fmb||\r\n"
                                "lvl1|nod|  Blocks||\r\n"
                                "lvl2|obj|    EMP||\r\n"
                                "lvl3|nod|      Items||\r\n"
                                "lvl4|prop|        Height|+|5\r\n"
                                "lvl3|prop|      Name|+|EMP\r\n"
                                "lvl3|prop|      Width|-|100\r\n"
                                "lvl1|nod|  Triggers||\r\n"
                                "lvl2|obj|    ON-<X>||\r\n"
                                "lvl3|prop|      Name|+|ON-<X>\r\n"
                                "lvl3|prop|      Trigger Text|=|begin\r\n  a := 'x&y';\r\nend;\r\n")},
        // The default width goes, its object stays.
        {efmChangedPropsOnly, QStringLiteral("lvl0|obj|emp.fmb||\r\n"
                                             "lvl1|nod|  Blocks||\r\n"
                                             "lvl2|obj|    EMP||\r\n"
                                             "lvl3|nod|      Items||\r\n"
                                             "lvl4|prop|        Height|+|5\r\n"
                                             "lvl3|prop|      Name|+|EMP\r\n"
                                             "lvl1|nod|  Triggers||\r\n"
                                             "lvl2|obj|    ON-<X>||\r\n"
                                             "lvl3|prop|      Name|+|ON-<X>\r\n"
                                             "lvl3|prop|      Trigger Text|=|begin\r\n  a := 'x&y';\r\nend;\r\n")},
        {efmObjectsOnly, QStringLiteral("lvl0|obj|emp.fmb||\r\n"
                                        "lvl1|nod|  Blocks||\r\n"
                                        "lvl2|obj|    EMP||\r\n"
                                        "lvl3|nod|      Items||\r\n"
                                        "lvl1|nod|  Triggers||\r\n"
                                        "lvl2|obj|    ON-<X>||\r\n")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(plainRow, c.mode, false), c.rows) << c.mode;
}

TEST_F(ReportRows, HtmlRowsEscapeModuleTextAndListTheLinesOfMultiLineValues)
{
    const QString html = rows(QStringLiteral("{#OBJECTNAME}|{#OBJECTIMAGE}|{#OBJECTIMAGEURL}|{#PROPINHIMAGE}|"
                                             "{#PROPINHURL}|{#PROPINH}|{#PROPVAL}\r\n"),
                              efmChangedPropsOnly, true);
    EXPECT_EQ(html, QStringLiteral("emp.fmb|<img src=\"frmrdf_93.gif\" />|frmrdf_93.gif||||\r\n"
                                   "Blocks|<img src=\"frmrdf_4.gif\" />|frmrdf_4.gif||||\r\n"
                                   "EMP||||||\r\n"
                                   "Items|<img src=\"frmrdf_5.gif\" />|frmrdf_5.gif||||\r\n"
                                   "Height|||<img src=\"frmrdf_54.gif\" />|frmrdf_54.gif|+|5\r\n"
                                   "Name|||<img src=\"frmrdf_54.gif\" />|frmrdf_54.gif|+|EMP\r\n"
                                   "Triggers|<img src=\"frmrdf_1.gif\" />|frmrdf_1.gif||||\r\n"
                                   "ON-&lt;X&gt;||||||\r\n"
                                   "Name|||<img src=\"frmrdf_54.gif\" />|frmrdf_54.gif|+|ON-&lt;X&gt;\r\n"
                                   "Trigger Text|||<img src=\"frmrdf_60.gif\" />|frmrdf_60.gif|=|"
                                   "<dl class=\"mlprop\"><dt>0001:</dt><dd>begin&nbsp;</dd>\r\n"
                                   "<dt>0002:</dt><dd>&nbsp;&nbsp;a := 'x&amp;y';&nbsp;</dd>\r\n"
                                   "<dt>0003:</dt><dd>end;&nbsp;</dd>\r\n</dl>\r\n"));
}

// A multi-line value in HTML rows lists its lines numbered and escaped as
// TextToHTML escapes them, whether the row writes it straight or through a
// token with options; the row after it has its own value.
TEST(ReportRowsHtml, MultiLineValuesListTheirLinesEscapedAndTheNextRowHasItsOwnValue)
{
    treetest::loadMetadata11g(true);
    const QStringList lines = {QStringLiteral("begin"),
                               QStringLiteral("  lead"),
                               QStringLiteral("trail "),
                               QStringLiteral("a\tb"),
                               QStringLiteral("x&<>\"y"),
                               QString::fromUtf16(u"Gr\u00FC\u00DFe \u20AC"),
                               QString(),
                               QString::fromUtf16(u"\u1AFEz"),
                               QStringLiteral("end;")};
    FakeModuleHost host;
    host.extractLines = true;
    host.statuses[{2, D2FP_TRG_TXT}] = opctChanged;
    host.statuses[{2, D2FP_NAME}] = opctChanged;
    TOracleModuleFile file(&host, 1);
    TOracleModuleObject *trigger = file.AddNode(ootD2FFO_TRIGGER, D2FP_TRIGGER)->AddObject(2);
    trigger->AddProperty(D2FP_TRG_TXT, lines.join(QLatin1Char('\n')));
    trigger->AddProperty(D2FP_NAME, QStringLiteral("T<1>"));

    QString listed = QStringLiteral("<dl class=\"mlprop\">");
    for (qsizetype i = 0; i < lines.size(); ++i)
        listed += QStringLiteral("<dt>%1:</dt><dd>").arg(i + 1, 4, 10, QLatin1Char('0')) + TextToHTML(lines.at(i)) +
                  QStringLiteral("&nbsp;</dd>\r\n");
    listed += QStringLiteral("</dl>");
    for (const QString &row : {QStringLiteral("{#ROWCLASS}:{#PROPVAL}\r\n"),
                               QStringLiteral("{#ROWCLASS}:{#PROPVAL NULLVALUE=-}\r\n")}) {
        TExportBuilder builder;
        builder.AddTextPart(QStringLiteral("CONTENTROW"), row);
        PropExplorerAddRows(builder, &file, efmChangedPropsOnly, true);
        EXPECT_TRUE(builder.GetText().endsWith(QStringLiteral("prop:") + listed +
                                               QStringLiteral("\r\nprop:T&lt;1&gt;\r\n")))
            << row.toStdString() << " gives " << builder.GetText().toStdString();
    }
}

// Tokens with options next to plain ones in HTML rows: each takes its own
// slot's value, whether that value is made once per image or per level.
TEST_F(ReportRows, HtmlRowTokensWithOptionsTakeTheirSlotsValues)
{
    const QString html = rows(QStringLiteral("{#OBJECTIMAGE PREFIX=[ NULLVALUE=none}|{#OBJECTIMAGEURL}|"
                                             "{#ROWLEVELCLASS POSTFIX=!}|{#PROPINHURL NULLVALUE=-}\r\n"),
                              efmObjectsOnly, true);
    EXPECT_EQ(html, QStringLiteral("[<img src=\"frmrdf_93.gif\" />|frmrdf_93.gif|lvl0!|-\r\n"
                                   "[<img src=\"frmrdf_4.gif\" />|frmrdf_4.gif|lvl1!|-\r\n"
                                   "none||lvl2!|-\r\n"
                                   "[<img src=\"frmrdf_5.gif\" />|frmrdf_5.gif|lvl3!|-\r\n"
                                   "[<img src=\"frmrdf_1.gif\" />|frmrdf_1.gif|lvl1!|-\r\n"
                                   "none||lvl2!|-\r\n"))
        << html.toStdString();
}

// HTML rows write an object's name and a property's value escaped as
// TextToHTML escapes them, whether the text needs no escape (written as it
// is), has a character to escape anywhere, or starts or ends with a blank.
TEST_F(ReportRows, HtmlRowsEscapeNamesAndValuesAsTextToHtml)
{
    const struct
    {
        QString value;
        QString html;
    } cases[] = {
        {QStringLiteral("EMP_1"), QStringLiteral("EMP_1")},
        {QStringLiteral("a&b<c>\"d\""), QStringLiteral("a&amp;b&lt;c&gt;&quot;d&quot;")},
        {QStringLiteral("&lead"), QStringLiteral("&amp;lead")},
        {QStringLiteral("trail>"), QStringLiteral("trail&gt;")},
        {QStringLiteral(" two"), QStringLiteral("&nbsp;two")},
        {QStringLiteral("two "), TextToHTML(QStringLiteral("two "))},
        {QStringLiteral("a\tb"), TextToHTML(QStringLiteral("a\tb"))},
        {QString::fromUtf16(u"Gr\u00FC\u00DFe \u20AC"), QString::fromUtf16(u"Gr\u00FC\u00DFe \u20AC")},
        {QString::fromUtf16(u"\u00E9<\u00E8"), QString::fromUtf16(u"\u00E9&lt;\u00E8")},
        {QString::fromUtf16(u"x\u1AFEy"), TextToHTML(QString::fromUtf16(u"x\u1AFEy"))},
        {QStringLiteral(""), QStringLiteral("")},
        // Plain texts of eight units and more, and characters to escape in
        // their blocks of eight and in what is left after them.
        {QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")},
        {QStringLiteral("abcdefghi"), QStringLiteral("abcdefghi")},
        {QStringLiteral("abcdefghijklmnopq"), QStringLiteral("abcdefghijklmnopq")},
        {QStringLiteral("abcdefghijklmnop>"), QStringLiteral("abcdefghijklmnop&gt;")},
        {QStringLiteral("abcdefghij\"klmnop"), QStringLiteral("abcdefghij&quot;klmnop")},
        {QStringLiteral("abcdefghijklmno\tp"), TextToHTML(QStringLiteral("abcdefghijklmno\tp"))},
        {QString::fromUtf16(u"abcdefg\u00E9"), QString::fromUtf16(u"abcdefg\u00E9")},
        {QString::fromUtf16(u"abcdefghijklmno\u00E9<"), QString::fromUtf16(u"abcdefghijklmno\u00E9&lt;")},
        // Leading blanks, each "&nbsp;", with characters to escape after them,
        // and the texts whose blanks or marks TextToHTML takes otherwise.
        {QStringLiteral("    a := 'x&y' < \"z\";"),
         QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;a := 'x&amp;y' &lt; &quot;z&quot;;")},
        {QString::fromUtf16(u"  \u00E9t\u00E9 > 0"), QString::fromUtf16(u"&nbsp;&nbsp;\u00E9t\u00E9 &gt; 0")},
        {QStringLiteral("  a\tb"), TextToHTML(QStringLiteral("  a\tb"))},
        {QStringLiteral(" \tb"), TextToHTML(QStringLiteral(" \tb"))},
        {QString::fromUtf16(u"  \u1AFEx"), TextToHTML(QString::fromUtf16(u"  \u1AFEx"))},
        {QStringLiteral("  a\x01b"), TextToHTML(QStringLiteral("  a\x01b"))},
        {QStringLiteral("  a "), TextToHTML(QStringLiteral("  a "))},
        {QStringLiteral("   "), TextToHTML(QStringLiteral("   "))},
    };
    for (const auto &c : cases) {
        FakeModuleHost valueHost;
        valueHost.statuses[{2, D2FP_NAME}] = opctChanged;
        TOracleModuleFile file(&valueHost, 1);
        file.AddNode(ootD2FFO_BLOCK, D2FP_BLOCK)->AddObject(2)->AddProperty(D2FP_NAME, c.value);
        TExportBuilder builder;
        builder.AddTextPart(QStringLiteral("CONTENTROW"), QStringLiteral("{#ROWCLASS}:{#PROPVAL}\r\n"));
        PropExplorerAddRows(builder, &file, efmChangedPropsOnly, true);
        EXPECT_TRUE(builder.GetText().endsWith(QStringLiteral("prop:") + c.html + QStringLiteral("\r\n")))
            << c.value.toStdString() << " gives " << builder.GetText().toStdString();
        EXPECT_EQ(c.html, TextToHTML(c.value)) << c.value.toStdString();
    }
}

// Numbered lines of width - 5 characters with five-blank continuations, broken
// at blanks so that a name stays whole; a width
// that leaves no room for text numbers the lines without wrapping them, so the
// export ends.
TEST_F(ReportRows, TextRowsWrapMultiLineValuesToThePropvalWidth)
{
    const struct
    {
        int width;
        QString trigger;
    } cases[] = {
        {3, QStringLiteral("[000]\r\n 1:b \r\n egi \r\n n   \r\n 000 \r\n 2:  \r\n  a  \r\n :=  \r\n 'x& \r\n y'; \r\n"
                           " 000 \r\n 3:e \r\n nd; \r\n")},
        // Broken before blanks, which start the continuations, a word cut only where
        // it alone is longer than the room.
        {10, QStringLiteral("[0001:begin]\r\n 0002:  a   \r\n       :=   \r\n       'x&y \r\n      ';    \r\n"
                            " 0003:end;  \r\n")},
        {40, QStringLiteral("[0001:begin                              ]\r\n"
                            " 0002:  a := 'x&y';                       \r\n"
                            " 0003:end;                                \r\n")},
    };
    for (const auto &c : cases) {
        const QString text = rows(QStringLiteral("[{#PROPVAL WIDTH=%1}]\r\n").arg(c.width), efmAll, false);
        const qsizetype at = text.lastIndexOf(QStringLiteral("\r\n[")) + 2;
        EXPECT_EQ(text.mid(at), c.trigger) << c.width;
    }
}

// A value line wrapped in a text report keeps every character: the blank of the
// break starts the continuation, where the column's padding cannot hide it. Both
// a one-line value in a word-wrapped column and a line of a multi-line value.
TEST(ReportRowsWrap, AWrappedLineKeepsTheBlankOfItsBreak)
{
    treetest::loadMetadata11g(true);
    const struct
    {
        const char *text;
        const char *rows;
    } cases[] = {
        {"order_id = :orders.id;", "[order_id =       ]\r\n  :orders.id;      \r\n"},
        {"begin\norder_id = :orders.id;\nend;", "[0001:begin       ]\r\n 0002:order_id =   \r\n"
                                                  "       :orders.id; \r\n 0003:end;         \r\n"},
    };
    for (const auto &c : cases) {
        FakeModuleHost host;
        host.extractLines = true;
        TOracleModuleFile root(&host, 1);
        TOracleModuleObject *trigger = root.AddNode(ootD2FFO_TRIGGER, D2FP_TRIGGER)->AddObject(2);
        trigger->AddProperty(D2FP_NAME, QStringLiteral("POST-QUERY"));
        trigger->AddProperty(D2FP_TRG_TXT, QString::fromLatin1(c.text));
        TExportBuilder builder;
        builder.AddTextPart(QStringLiteral("CONTENTROW"), QStringLiteral("[{#PROPVAL WIDTH=17 wrap=words}]\r\n"));
        PropExplorerAddRows(builder, &root, efmAll, false);
        const QString text = builder.GetText();
        EXPECT_EQ(text.mid(text.lastIndexOf(QStringLiteral("\r\n[")) + 2), QLatin1String(c.rows)) << c.text;
    }
}

TEST_F(ReportRows, ReportObjectsSortFilterAndLiftTheChildrenOfUnnamedObjects)
{
    const struct
    {
        TOraclePropertyFilterMode mode;
        QString outline;
    } cases[] = {
        {efmAll, QStringLiteral("emp.fmb\n  Triggers\n    ON-<X>\n      Name [+] ON-<X>\n"
                                "      Trigger Text [=] 1:begin|2:  a := 'x&y';|3:end;|\n"
                                "  Blocks\n    EMP\n      Items\n        Height [+] 5\n      Name [+] EMP\n"
                                "      Width [-] 100\n")},
        {efmChangedPropsOnly, QStringLiteral("emp.fmb\n  Triggers\n    ON-<X>\n      Name [+] ON-<X>\n"
                                             "      Trigger Text [=] 1:begin|2:  a := 'x&y';|3:end;|\n"
                                             "  Blocks\n    EMP\n      Items\n        Height [+] 5\n"
                                             "      Name [+] EMP\n")},
        // No properties; the item's node keeps no child and says so.
        {efmObjectsOnly, QStringLiteral("emp.fmb\n  Triggers\n    ON-<X>\n  Blocks\n    EMP\n      Items\n")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exploretest::reportOutline(PropExplorerItemObject(root.get(), c.mode)), c.outline) << c.mode;

    const TJson items = PropExplorerItemObject(root.get(), efmObjectsOnly)["children"][1]["children"][0]["children"][0];
    EXPECT_EQ(items.dump(), R"({"Index":3,"Name":"Items","NameIndented":"      Items","IMG":"frmrdf_5.gif",)"
                            R"("ValueIMG":"","ValueIMGTXT":"","bold":true,"HasChildren":false})");
    const TJson trigger = PropExplorerItemObject(root.get(), efmAll)["children"][0]["children"][0]["children"][1];
    EXPECT_EQ(trigger["Lines"][1].dump(),
              R"({"Pos":2,"Text":"  a := 'x&y';","HTML":"&nbsp;&nbsp;<span class=\"idf\">a</span> )"
              R"(<span class=\"op\">:=</span> <span class=\"str\">'</span><span class=\"str\">x&amp;y</span>)"
              R"(<span class=\"str\">'</span>;"})");
}

} // namespace
