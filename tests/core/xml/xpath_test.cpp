/*
 * Checks XPath handling from pattern text to result. A pattern is cut into tokens, put into
 * postfix order and then evaluated on a value stack; the first tests look at the postfix and the
 * tokens, the later ones at the value for one node or at the nodes a pattern selects. The fixture
 * parses one small document afresh for each of its tests. Date texts depend on the process's
 * default locale, so their table rows name one.
 */
#include "core/xml/xmlparser.h"
#include "core/xml/xpathexpression.h"

#include "../text/text_test_support.h"

#include <gtest/gtest.h>

namespace xpathtest {

// Joins the postfix tokens with blanks. Literals come out without their quotes, so 'a' and the
// word a look alike in the expected texts; a pattern without tokens gives an empty text.
QString postfixOf(const QString &pattern)
{
    TXPathExpression expression;
    expression.SetExpression(pattern);
    QStringList list;
    expression.getPostFix(list);
    return list.join(QLatin1Char(' '));
}

TEST(XPathCompile, PostfixOrderFollowsLevelsAndParentheses)
{
    // Operators of equal level are taken from the left, as in `a - b + c`. In `mid(value, 1 + 1,
    // 2)` the waiting plus lands behind both later operands, so it adds the second 1 and the 2.
    // The # is skipped and the scan goes on to b, while ! ends it.
    const struct
    {
        const char *pattern;
        const char *postfix;
    } cases[] = {
        {"left(name, 3)", "name 3 left"},
        {"a = b and c > 1", "a b = c 1 > and"},
        {"a - b + c", "a b - c +"},
        // "/" binds less tightly than "*".
        {"a / b * c", "a b c * /"},
        {"(name = 'a' or name = 'b') and @x = '1'", "name a = name b = or x 1 = and"},
        {"mid(value, 2, 1 + 1)", "value 2 1 1 + mid"},
        // Commas produce nothing, so an operator inside an earlier argument waits.
        {"mid(value, 1 + 1, 2)", "value 1 1 2 + mid"},
        {"x like 'a%' or y in 'p,q'", "x a% like y p,q in or"},
        {"@id<>'7'", "id 7 <>"},
        {"a >= 1 # b <= 2", "a 1 b >= 2 <="},
        // An unterminated literal stops the scan before it.
        {"'abc", ""},
        {"name = 'abc", "name ="},
        // Numbers have no sign: "-" is always the binary operator.
        {"floor(-1)", "1 - floor"},
        {"a = 1 ! b", "a 1 ="},
        {"a <", "a"},
        // An unbalanced parenthesis stops the conversion where it is found.
        {"a + 1)", "a 1 +"},
        {"(a + 1", "a 1 +"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(postfixOf(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.postfix)) << c.pattern;
}

TEST(XPathCompile, TokensCarryKindOperatorAndLevel)
{
    TTokenList tokens;
    TXPathTokenizer tokenizer;
    // Six tokens: an attribute or axis step keeps its @ part in one token, LEFT is recognised
    // despite its capitals, and pi counts as a number.
    EXPECT_TRUE(tokenizer.Tokenize(QStringLiteral("@a.b Child::x@y LEFT 2.5 pi foo"), tokens));
    EXPECT_EQ(tokenizer.TokenCount(), 6);
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[0]->operatorKind, TTokenOperator::toAttribute);
    EXPECT_EQ(tokens[0]->name, QStringLiteral("a.b"));
    EXPECT_EQ(tokens[1]->operatorKind, TTokenOperator::toAxis);
    EXPECT_EQ(tokens[2]->tokenkind, TTokenKind::tkOperator);
    EXPECT_EQ(tokens[2]->operatorKind, TTokenOperator::toLeft);
    EXPECT_EQ(tokens[2]->level, 7);
    EXPECT_EQ(tokens[3]->value, XPathValue::fromReal(2.5));
    EXPECT_EQ(tokens[4]->operatorKind, TTokenOperator::toNumber);
    EXPECT_EQ(tokens[5]->operatorKind, TTokenOperator::toElement);
    // Pins the enumerator's number, so inserting another one before toGet fails here.
    EXPECT_EQ(static_cast<int>(TTokenOperator::toGet), 65);

    TXPathExpression part;
    // Both indexes are inclusive: 2 to 3 takes LEFT and 2.5 and leaves out pi.
    part.GetTokenList(tokens, 2, 3);
    QStringList infix;
    part.getInFix(infix);
    EXPECT_EQ(infix, QStringList({"LEFT", "2.5"}));
}

class XPathOnDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.Setxml(QStringLiteral(
            "<root>"
            "<item id='7'><sub/></item>"
            "<item id='8'/>"
            "<a x='1'>has ABC text</a>"
            "<b x='1'/>"
            "<A x='2'/>"
            "<xsl:thing xmlns:xsl='urn:t'/>"
            "<c id='c'><item id='9' code='X'>first</item><item id='10' code='Y'/></c>"
            "<d id='d'><item id='11' code='Y'/></d>"
            "</root>"));
        ASSERT_EQ(doc.parseError(), QString());
    }

    // Gives one entry per selected node, its name followed by its id, so the c element reads "cc".
    // With `single`, a match on c hides items 9 and 10 below it, but item 11 is still reached
    // because d itself is no match.
    QStringList selected(const QString &pattern, bool single = false)
    {
        TXMLNodeRefList nodes;
        doc.selectNodes(doc, nodes, pattern, single);
        QStringList result;
        for (const TXMLNode *node : nodes)
            result << node->name() + node->Getid();
        return result;
    }

    // Compiles into a fresh expression, so no state passes from case to case. The node may be null
    // when the pattern uses literals alone.
    XPathValue evaluate(const QString &pattern, TXMLNode *node)
    {
        TXPathExpression expression;
        expression.SetExpression(pattern);
        expression.CurrentNode = node;
        return expression.Evaluate();
    }

    // The result as text; a null result is "<null>".
    QString resultText(const QString &pattern, TXMLNode *node)
    {
        const XPathValue value = evaluate(pattern, node);
        return value.isNull() ? QStringLiteral("<null>") : value.toText();
    }

    TXMLParser doc;
};

TEST_F(XPathOnDocument, SelectsTheNodesThePatternHoldsFor)
{
    // Comparison with = heeds case, so 'a' leaves out A, whereas like finds abc in "has ABC text".
    // `@x = 2` compares the attribute's text as a number. The x in `parent::x@id` does not narrow
    // the match: items 9 and 10 have a parent named c.
    const struct
    {
        const char *pattern;
        QStringList names;
    } cases[] = {
        {"name = 'item'", {"item7", "item8", "item9", "item10", "item11"}},
        {"@id = '7' and childcount > 0", {"item7"}},
        {"(name = 'a' or name = 'b') and @x = '1'", {"a", "b"}},
        {"value like '%abc%'", {"a"}},
        {"name in 'a,b'", {"a", "b"}},
        {"child::item@code = 'X'", {"cc"}},
        {"child::item = 'first'", {"cc"}},
        {"parent::x@id = 'c'", {"item9", "item10"}},
        {"length(name) > 3 and left(name, 3) = 'xsl'", {"xsl:thing"}},
        {"namespace = 'xsl' and basename = 'thing' and namespaceuri = 'urn:t'", {"xsl:thing"}},
        {"parentname = 'd'", {"item11"}},
        {"hasattribute('code') and not(haschild('x'))", {"item9", "item10", "item11"}},
        // Function words group from the left: "not" takes what lies before "haschild".
        {"hasattribute('code') and not haschild('x')", {}},
        {"haschild('sub')", {"item7"}},
        {"@x = 2", {"A"}},
        {"name = &apos;A&apos;", {"A"}},
        {"'abc", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(selected(QString::fromUtf8(c.pattern)), c.names) << c.pattern;

    // With `single` the descendants of a match are not visited.
    EXPECT_EQ(selected(QStringLiteral("name = 'c' or name = 'item'"), true),
              QStringList({"item7", "item8", "cc", "item11"}));
}

TEST_F(XPathOnDocument, OperatorsAndFunctions)
{
    // The element with id 7, whose name gives `length(name)` its 4.
    TXMLNode *item = doc.GetNode(0);
    // Some rows follow from the levels: `8 / 2 * 2` is 8 / 4, and `not 1 = 2` applies not to the 1
    // before comparing. On integers `and` works bit by bit, so 6 (110) and 3 (011) give 2 (010). A
    // % in the middle of a like pattern is no wildcard, and in does not trim its list entries.
    // `floor(-1.2)` is null because the minus finds no left operand.
    const struct
    {
        const char *pattern;
        const char *text; // the result as text; null results are "<null>"
    } cases[] = {
        {"7 - 2 + 1", "6"},
        {"8 / 2 * 2", "2"},
        {"7 / 2", "3.5"},
        {"1 / 0", "<null>"},
        {"'a' + 'b'", "ab"},
        {"'2' + 3", "5"},
        {"'x' + 3", "<null>"},
        {"'x' = 3", "<null>"},
        {"'B' < 'a'", "True"},
        {"'abc' = 'ABC'", "False"},
        {"pi > 3.14 and pi < 3.15", "True"},
        {"sqrt(16) + sqr(3)", "13"},
        {"ceil(1.2) + floor(0 - 1.2)", "0"},
        {"floor(-1.2)", "<null>"},
        {"6 and 3", "2"},
        {"'true' or 0", "True"},
        {"not 1 = 2", "False"},
        {"'ABC' like 'a%'", "True"},
        {"'xabc' like '%BC'", "True"},
        {"'abc' like 'a%c'", "False"},
        {"'b' in 'a,b,c'", "True"},
        {"'b' in 'a, b'", "False"},
        {"upper('abc\u00e4') + lower('XY')", "ABC\u00e4xy"},
        {"trim('  x  ')", "x"},
        {"length(name)", "4"},
        {"mid('abcdef', 2, 3)", "bcd"},
        {"mid('abc', 0, 2)", "ab"},
        {"right('abc', 5) + left('abc', 0)", "abc"},
        {"substr_after('Key=Value', 'KEY=')", "Value"},
        {"substr_before('a.b', 'x')", ""},
        {"replace('aXbx', 'x', '-')", "a-b-"},
        {"fix(3.14159, 2)", "3.14"},
        {"trunc('abc', 2)", "abc"},
        {"fix(1, 99)", "1.00000000000000000000"},
        {"format(42, '%5d')", "   42"},
        {"format(255, 'x=%x')", "x=FF"},
        {"format('ab', '%-4s')", "ab  "},
        {"format(3.14159, '%.2f')", "3.14"},
        {"format(1234567.891, '%.1n')", "1,234,567.9"},
        {"format(1234.5, '%e')", "1.23450000000000E+003"},
        {"format(5, '%s%s')", "5"},
        {"format('x', '%d')", "x"},
        {"format(7, '')", "7"},
        {"format(1, '%.99f')", "1.000000000000000000000000000000"},
        {"format(1, '%999d')", "<width>"},
        {"asnumber('x')", "0"},
        {"asnumber(' 2.5 ') * 2", "5"},
        {"parsefloat('EUR 1.5')", "1.5"},
        {"isnumeric('1.5')", "True"},
        {"isnumeric('1,5')", "False"},
        {"isdate('2024/02/29')", "True"},
        {"isdate('2023-02-29')", "False"},
        {"soundex('Robert')", "195772"},
        {"soundex('Rupert') = soundex('Robert')", "True"},
        {"soundex('Ashcraft') = soundex('Ashkraft')", "True"},
        {"soundex('')", "0"},
        {"undefinedword = ''", "True"},
        {"@missing = ''", "True"},
        {"isdate(date) and length(time) = 8", "True"},
    };
    for (const auto &c : cases) {
        const QString expected = QString::fromUtf8(c.text);
        // "<width>" is a marker, not an expected text: the width of 999 is cut to 256 characters,
        // and just that length is checked.
        if (expected == QLatin1String("<width>"))
            EXPECT_EQ(evaluate(QString::fromUtf8(c.pattern), item).toText().size(), 256) << c.pattern;
        else
            EXPECT_EQ(resultText(QString::fromUtf8(c.pattern), item), expected) << c.pattern;
    }
}

// Date texts are read and written in the process's short date format (the
// default locale's, with four-digit years); ISO dates are read in every locale.
TEST_F(XPathOnDocument, DateFunctionsFollowTheProcessDateFormat)
{
    TXMLNode *item = doc.GetNode(0);
    // Weeks begin on Sunday, in the Swedish rows too, and the one holding 1 January is week 1:
    // Saturday 2022-01-01 is in week 1, the next day in week 2. Adding a month clamps the day, so
    // 31 January becomes 29 February 2024. The parentheses in `(0 - 1)` finish the subtraction
    // before the date argument arrives; without them the minus would wait behind it.
    const struct
    {
        const char *locale;
        const char *pattern;
        const char *text;
    } cases[] = {
        // A locale whose short dates are ISO dates.
        {"sv_SE", "year('2024-07-09') + month('2024-07-09') + day('2024-07-09')", "2040"},
        {"sv_SE", "year('x')", "0"},
        {"sv_SE", "asdate('2024-07-09') + 1", "2024-07-10"},
        {"sv_SE", "weeknumber('2023-01-01')", "1"},
        {"sv_SE", "weeknumber('2023-01-08')", "2"},
        {"sv_SE", "weeknumber('2022-01-01')", "1"},
        {"sv_SE", "weeknumber('2022-01-02')", "2"},
        {"sv_SE", "weeknumber('2024-12-31')", "53"},
        {"sv_SE", "easter(2024)", "2024-03-31"},
        {"sv_SE", "easter(2025)", "2025-04-20"},
        {"sv_SE", "easter('x')", ""},
        {"sv_SE", "dateadd('m', 1, '2024-01-31')", "2024-02-29"},
        {"sv_SE", "dateadd('y', 1, '2024-02-29')", "2024-02-29"},
        {"sv_SE", "dateadd('W', 2, '2024-01-01')", "2024-01-15"},
        {"sv_SE", "dateadd('q', (0 - 1), '2024-05-15')", "2024-02-15"},
        {"sv_SE", "dateadd('z', 3, '2024-01-01')", "2024-01-01"},
        {"sv_SE", "dateadd('d', 1, 'nope')", "nope"},
        // American: month first; the locale's two-digit years are read too.
        {"en_US", "asdate('3/31/2024') = asdate('2024-03-31')", "True"},
        {"en_US", "asdate('3/31/2024') + 1", "4/1/2024"},
        {"en_US", "asdate('31/3/2024')", "0"},
        {"en_US", "year('3/31/2024') + month('3/31/2024') + day('3/31/2024')", "2058"},
        {"en_US", "year('3/31/24')", "2024"},
        {"en_US", "weeknumber('1/8/2023')", "2"},
        {"en_US", "easter(2024)", "3/31/2024"},
        {"en_US", "dateadd('m', 1, '1/31/2024')", "2/29/2024"},
        {"en_US", "dateadd('d', 1, '2024-12-31')", "1/1/2025"},
        {"en_US", "day(dateadd('d', 1, easter(2024)))", "1"},
        // German: day first, separated by dots.
        {"de_DE", "easter(2025)", "20.04.2025"},
        {"de_DE", "day('1.4.2024') + month('1.4.2024')", "5"},
        {"de_DE", "dateadd('y', 1, '29.02.2024')", "29.02.2024"},
        {"de_DE", "asdate('31.03.24') + 0", "31.03.2024"},
        {"de_DE", "month('3/31/2024')", "0"},
        // The C locale writes the month's short name.
        {"C", "easter(2024)", "31 Mar 2024"},
        {"C", "month(easter(2024)) + weeknumber(easter(2024))", "17"},
        {"C", "year('2024-07-09')", "2024"},
    };
    for (const auto &c : cases) {
        // Must be alive during the evaluation, because the arguments are read and the result is
        // written in this locale. It ends with each pass, before the next row's locale is set.
        const texttests::LocaleScope locale{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(resultText(QString::fromUtf8(c.pattern), item), QString::fromUtf8(c.text))
            << c.locale << ": " << c.pattern;
    }
}

TEST(XPathSoundex, CodesFollowTheLetterGroups)
{
    // Value = ((((L*26 + d1)*7 + d2)*7 + d3)*9 + 4 for the code L d1 d2 d3.
    auto value = [](char letter, int d1, int d2, int d3) {
        // Robert has the code R163: 17 * 26 + 1 = 443, 443 * 7 + 6 = 3107, 3107 * 7 + 3 = 21752,
        // and 21752 * 9 + 4 = 195772, the number the operator table expects.
        return ((((letter - 'A') * 26 + d1) * 7 + d2) * 7 + d3) * 9 + 4;
    };
    // The c and z share a group and count once; the a between z and k lets the k add a second 2.
    EXPECT_EQ(xpatheval::soundexValue(QStringLiteral("Tymczak")), value('T', 5, 2, 2));
    // The f is in the same group as the initial P, so it adds no digit.
    EXPECT_EQ(xpatheval::soundexValue(QStringLiteral("Pfister")), value('P', 2, 3, 6));
    // The h does not part s from c, so the two give a single 2.
    EXPECT_EQ(xpatheval::soundexValue(QStringLiteral("Ashcraft")), value('A', 2, 6, 1));
    EXPECT_EQ(xpatheval::soundexValue(QStringLiteral("Lee")), value('L', 0, 0, 0));
}

TEST_F(XPathOnDocument, TestNodeConvertsTheResultToABoolean)
{
    TXPathParser parser;
    const struct
    {
        const char *pattern;
        bool result;
    } cases[] = {{"'TRUE'", true}, {"'false'", false}, {"'0'", false}, {"2", true}, {"0", false},
                 {"1 / 0", false}, {"", false}};
    for (const auto &c : cases) {
        parser.Setpattern(QString::fromUtf8(c.pattern));
        EXPECT_EQ(parser.testNode(&doc), c.result) << c.pattern;
    }
    // The result is the element's name, a text that cannot be read as a boolean, so it raises; a
    // null or empty result counts as false instead.
    parser.Setpattern(QStringLiteral("name"));
    EXPECT_THROW(parser.testNode(&doc), EXPathConversionError);
    TXMLNodeRefList nodes;
    EXPECT_THROW(doc.selectNodes(nodes, QStringLiteral("'abc'")), EXPathConversionError);
}

TEST_F(XPathOnDocument, AttributeHandlerCanDecline)
{
    TXPathExpression expression;
    // Declining means leaving `handled` alone. No CurrentNode is set, and the declined @other then
    // evaluates to its own name, which is why it equals 'other'.
    expression.onGetAttribute = [](TXPathExpression &, const QString &name, XPathValue &value, bool &handled) {
        if (name == QLatin1String("known")) {
            value = XPathValue::fromInt(5);
            handled = true;
        }
    };
    expression.SetExpression(QStringLiteral("@known + 1 = 6 and @other = 'other'"));
    EXPECT_EQ(expression.Evaluate(), XPathValue::fromBool(true));
}

TEST_F(XPathOnDocument, ValueStackGrowsAsNeeded)
{
    QString pattern;
    const int count = 400;
    // Each open parenthesis holds back its plus, so the postfix begins with 401 ones and the stack
    // must hold them together before the first addition. Their sum is 401.
    for (int i = 0; i < count; ++i)
        pattern += QStringLiteral("1 + (");
    pattern += QStringLiteral("1") + QString(count, QLatin1Char(')'));
    EXPECT_EQ(evaluate(pattern, nullptr), XPathValue::fromInt(count + 1));
}

TEST_F(XPathOnDocument, DocumentCachesCompiledPatternsUntilTheNextParse)
{
    // Equal addresses show that the second request reuses the compiled object. The key is the
    // exact text, so NAME gets an entry of its own.
    TXPathParser *first = doc.getXPathParser(QStringLiteral("name = 'a'"));
    EXPECT_EQ(doc.getXPathParser(QStringLiteral("name = 'a'")), first);
    EXPECT_NE(doc.getXPathParser(QStringLiteral("NAME = 'a'")), first);
    EXPECT_EQ(first->pattern(), QStringLiteral("name = 'a'"));

    TXMLNodeRefList nodes;
    doc.selectNodes(doc, nodes, QStringLiteral("name = 'a'"));
    EXPECT_EQ(nodes.size(), 1);

    // From here on `first` is not used and no address is compared: a new parser could land where a
    // freed one was.
    doc.Setxml(QStringLiteral("<a/>"));
    TXPathParser *recompiled = doc.getXPathParser(QStringLiteral("name = 'a'"));
    EXPECT_TRUE(recompiled->testNode(&doc));
}

} // namespace xpathtest
