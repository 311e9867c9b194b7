/*
 * Runs small documents and stylesheets through the transformation and compares the text that comes
 * out, line breaks and indentation included. `inSheet` wraps templates in a stylesheet element,
 * and `transform` parses source and sheet before running them. Further tests cover sorting in
 * called templates and the errors raised by endless recursion and by conditions without a boolean
 * result. The last fixture covers variables that a node looks up through its enclosing functions
 * and that expressions read with get and write with assign.
 */
#include "core/xml/xmlparser.h"
#include "core/xml/xpathexpression.h"

#include <gtest/gtest.h>

namespace xsltransformtest {

// The numbers keep the possible orders apart: no is 2, 10, 1 as written, 1, 10, 2 as text and 1,
// 2, 10 as numbers. A sort that is skipped or uses the wrong type therefore shows.
const char *const kOrders =
    "<orders region='north'>"
    "<order no='2' total='15.5'>Pens</order>"
    "<order no='10' total='3'>Ink</order>"
    "<order no='1' total='120'>Desk</order>"
    "</orders>";

QString transform(const char *source, const QString &stylesheet)
{
    TXMLParser doc;
    doc.Setxml(QString::fromUtf8(source));
    // EXPECT rather than ASSERT, since ASSERT returns without a value and would not compile in a
    // function returning QString.
    EXPECT_EQ(doc.parseError(), QString());
    TXMLParser sheet;
    sheet.Setxml(stylesheet);
    EXPECT_EQ(sheet.parseError(), QString());
    return doc.transformNode(sheet);
}

QString inSheet(const char *templates)
{
    return QStringLiteral("<xsl:stylesheet>") + QString::fromUtf8(templates) + QStringLiteral("</xsl:stylesheet>");
}

TEST(XslTransform, InstructionsProduceTheirText)
{
    // An element starts on a new line, and nested ones are indented by two blanks. In choose the
    // branches are tried as written, so an otherwise placed first wins, and a true when without
    // children is passed over, which leaves w3. A name in braces is evaluated, `{'item_' + @no}`
    // giving item_2; a null, unclosed or empty name writes no element. The template on totals
    // above 10 takes orders 2 (15.5) and 1 (120), hence "21".
    const struct
    {
        const char *templates;
        const char *output;
    } cases[] = {
        // The source node's name, without any line break.
        {"<xsl:template match='.'><xsl:value-of select='name'/></xsl:template>", "orders"},
        {"<xsl:template match='.'><row><xsl:attribute name='id'><xsl:value-of select='@region'/></xsl:attribute>"
         "</row></xsl:template>",
         "\r\n<row id=\"north\">\r\n</row>"},
        {"<xsl:template match='.'><row><xsl:attribute name='k'>a&amp;b</xsl:attribute>"
         "<xsl:attribute name='e'><x/></xsl:attribute><c/></row></xsl:template>",
         "\r\n<row k=\"a&amp;b\" e=\"\">\r\n  <c/>\r\n</row>"},
        // A line break after every selected node, the last one too.
        {"<xsl:template match='.'><xsl:for-each select=\"name = 'order'\"><xsl:value-of select='.'/>"
         "</xsl:for-each></xsl:template>",
         "Pens\r\nInk\r\nDesk\r\n"},
        {"<xsl:template match=\"name = 'order' and @total &gt; 10\"><xsl:value-of select='@no'/></xsl:template>",
         "21"},
        {"<xsl:template match='.'><xsl:choose><xsl:otherwise><o/></xsl:otherwise>"
         "<xsl:when test='1 = 1'><w/></xsl:when></xsl:choose></xsl:template>",
         "\r\n<o/>"},
        {"<xsl:template match='.'><xsl:choose><xsl:when test='1 = 2'><w1/></xsl:when><xsl:when test='1 = 1'/>"
         "<xsl:when test='2 = 2'><w3/></xsl:when><xsl:otherwise><o/></xsl:otherwise></xsl:choose></xsl:template>",
         "\r\n<w3/>"},
        {"<xsl:template match='.'><xsl:if test='childcount = 3'><yes/></xsl:if>"
         "<xsl:if test='childcount = 4'><no/></xsl:if><xsl:if test='1 = 1'/></xsl:template>",
         "\r\n<yes/>"},
        {"<xsl:template match=\"name = 'order'\"><xsl:element name=\"{'item_' + @no}\">t</xsl:element>"
         "</xsl:template>",
         "\r\n<item_2>t</item_2>\r\n<item_10>t</item_10>\r\n<item_1>t</item_1>"},
        {"<xsl:template match='.'><xsl:element name='{1 / 0}'/><xsl:element name='{open'/><xsl:element name=''/>"
         "<xsl:element name='fixed' ignored='1'/></xsl:template>",
         "\r\n<fixed/>"},
        {"<xsl:template match='.'><p a='x&amp;y'>1 &lt; 2</p><xsl:comment>note</xsl:comment><xsl:unknown/>"
         "</xsl:template>",
         "\r\n<p a=\"x&amp;y\"><![CDATA[1 < 2]]></p><!--note-->"},
        {"<xsl:template match='.'><a><b><xsl:value-of select='@region'/></b></a></xsl:template>",
         "\r\n<a>\r\n  <b>north\r\n  </b>\r\n</a>"},
        // An empty match or a main template without children produces nothing.
        {"<xsl:template match=''><x/></xsl:template>", ""},
        {"<xsl:template match='.'/>", ""},
        {"<other/>", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(transform(kOrders, inSheet(c.templates)), QString::fromUtf8(c.output)) << c.templates;

    // Only a stylesheet element is a stylesheet.
    EXPECT_EQ(transform(kOrders, QStringLiteral("<xsl:template match='.'><xsl:value-of select='name'/></xsl:template>")),
              QString());
}

TEST(XslTransform, CallTemplateSortsTheSelectedNodes)
{
    // Descending totals 120, 15.5 and 3 belong to the orders 1, 2 and 10. The constant key 1 makes
    // the nodes equal, so the next key, the element's text, decides: Desk, Ink, Pens.
    const struct
    {
        const char *sort;
        const char *output;
    } cases[] = {
        {"<xsl:sort select='@total' data-type='number' order='descending'/>", "1\r\n2\r\n10\r\n"},
        {"<xsl:sort select='@no'/>", "1\r\n10\r\n2\r\n"},
        {"<xsl:sort select='@no' data-type='number'/>", "1\r\n2\r\n10\r\n"},
        // Equal first keys fall through to the second.
        {"<xsl:sort select='1' data-type='number'/><xsl:sort select='value'/>", "1\r\n10\r\n2\r\n"},
        {"", "2\r\n10\r\n1\r\n"},
    };
    for (const auto &c : cases) {
        // The called template picks its nodes by its own match, and each node's text ends with a
        // line break. The call to nowhere finds no template and adds nothing.
        const QString full = QStringLiteral("<xsl:stylesheet><xsl:template match='.'><list>"
                                            "<xsl:call-template name='row'>%1</xsl:call-template>"
                                            "<xsl:call-template name='nowhere'/></list></xsl:template>"
                                            "<xsl:template name='row' match=\"name = 'order'\">"
                                            "<xsl:value-of select='@no'/></xsl:template></xsl:stylesheet>")
                                 .arg(QString::fromUtf8(c.sort));
        EXPECT_EQ(transform(kOrders, full),
                  QStringLiteral("\r\n<list>") + QString::fromUtf8(c.output) + QStringLiteral("\r\n</list>"))
            << c.sort;
    }
}

TEST(XslTransform, RunawayRecursionStopsWithAnError)
{
    // The called template matches the current node and calls itself on it, so it has no natural
    // end; the error has to arrive before the call stack runs out.
    const QString sheet = inSheet("<xsl:template match='.'><xsl:call-template name='again'/></xsl:template>"
                                  "<xsl:template name='again' match='.'><x><xsl:call-template name='again'/></x>"
                                  "</xsl:template>");
    TXMLParser doc;
    doc.Setxml(QStringLiteral("<a/>"));
    TXMLParser stylesheet;
    stylesheet.Setxml(sheet);
    EXPECT_THROW(doc.transformNode(stylesheet), EXMLError);
}

TEST(XslTransform, TestsThatAreNoBooleanRaise)
{
    TXMLParser doc;
    doc.Setxml(QStringLiteral("<a/>"));
    TXMLParser stylesheet;
    // The condition yields the element's name, a, which cannot be read as a boolean, so it raises
    // instead of counting as false.
    stylesheet.Setxml(inSheet("<xsl:template match='.'><xsl:if test='name'><x/></xsl:if></xsl:template>"));
    EXPECT_THROW(doc.transformNode(stylesheet), EXPathConversionError);
}

class XelVariables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // x is declared in the program and again in f, z in outer alone. The y inside f is no
        // variable element, so a lookup by id alone would stop at the wrong node.
        doc.Setxml(QStringLiteral(
            "<xel:program>"
            "<xel:var id='x'>program x</xel:var>"
            "<xel:var id='y'>program y</xel:var>"
            "<xel:function id='outer'>"
            "<xel:var id='z'>outer z</xel:var>"
            "<xel:function id='f'>"
            "<xel:var id='x'>function x</xel:var>"
            "<other id='y'>not a variable</other>"
            "<step/>"
            "</xel:function>"
            "</xel:function>"
            "</xel:program>"));
        ASSERT_EQ(doc.parseError(), QString());
        // The flag makes the search go below the direct children; step lies inside f, two
        // functions deep.
        step = doc.getChildByName(QStringLiteral("step"), true);
        ASSERT_TRUE(step);
    }

    XPathValue evaluate(const QString &pattern, TXMLNode *node)
    {
        TXPathExpression expression;
        expression.SetExpression(pattern);
        expression.CurrentNode = node;
        return expression.Evaluate();
    }

    TXMLParser doc;
    TXMLNode *step = nullptr;
};

TEST_F(XelVariables, LookupGoesFromTheNearestFunctionOutToTheProgram)
{
    EXPECT_EQ(step->getXELVariable(QStringLiteral("x"))->text(), QStringLiteral("function x"));
    EXPECT_EQ(step->getXELVariable(QStringLiteral("z"))->text(), QStringLiteral("outer z"));
    EXPECT_EQ(step->getXELVariable(QStringLiteral("y"))->text(), QStringLiteral("program y"));
    EXPECT_EQ(step->getXELVariable(QStringLiteral("none")), nullptr);
    // A node without a parent has no function or program around it, so the search ends with null.
    EXPECT_EQ(TXMLNode(QStringLiteral("loose")).getXELVariable(QStringLiteral("x")), nullptr);
}

TEST_F(XelVariables, AssignChangesTheVisibleVariableOnly)
{
    EXPECT_EQ(evaluate(QStringLiteral("assign('x', 5)"), step), XPathValue::fromBool(true));
    EXPECT_EQ(step->getXELVariable(QStringLiteral("x"))->text(), QStringLiteral("5"));
    EXPECT_EQ(doc.GetNode(0)->text(), QStringLiteral("program x"));
    // Both operands are text, so plus joins them and does not treat the 5 as a number.
    EXPECT_EQ(evaluate(QStringLiteral("get('x') + get('y')"), step), XPathValue::fromText(QStringLiteral("5program y")));
    // Assigning to an unknown name returns false and creates no variable, as the empty text from
    // the following get shows.
    EXPECT_EQ(evaluate(QStringLiteral("assign('none', 1)"), step), XPathValue::fromBool(false));
    EXPECT_EQ(evaluate(QStringLiteral("get('none')"), step), XPathValue::fromText(QString()));
    EXPECT_EQ(evaluate(QStringLiteral("assign('x', 1)"), nullptr), XPathValue::fromBool(false));
}

} // namespace xsltransformtest
