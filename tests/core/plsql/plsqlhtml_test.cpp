/*
 * Checks the two ways in which TPLSQLParser presents its tokens. In the first, marker characters
 * are put into the text around tokens and hits, and free functions later turn that text into plain
 * text or HTML. In the second, HTML is made straight from the tokens, together with classes,
 * attributes and links attached to them by index. The helpers write markers in a readable form,
 * test HTML by parsing it as XML and set the shared tab width for the length of a test.
 */
#include "plsqltestutil.h"

#include "core/plsql/editortabsize.h"
#include "core/plsql/highlightmarkers.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace {

// Marker text written readably: {i} identifier, {s} string, {o} operator,
// {k} keyword, {n} number, {c} comment, {/} token end, {h} and {/h} a hit.
QString markers(QString s)
{
    s.replace(QLatin1String("{/h}"), QChar(HighlightMarker::HitEnd));
    s.replace(QLatin1String("{h}"), QChar(HighlightMarker::HitStart));
    s.replace(QLatin1String("{i}"), QChar(HighlightMarker::Identifier));
    s.replace(QLatin1String("{s}"), QChar(HighlightMarker::String));
    s.replace(QLatin1String("{o}"), QChar(HighlightMarker::Operator));
    s.replace(QLatin1String("{k}"), QChar(HighlightMarker::Keyword));
    s.replace(QLatin1String("{n}"), QChar(HighlightMarker::Number));
    s.replace(QLatin1String("{c}"), QChar(HighlightMarker::Comment));
    s.replace(QLatin1String("{/}"), QChar(HighlightMarker::TokenEnd));
    return s;
}

bool wellFormed(const QString &html)
{
    // XML allows just one outermost element, so the fragment gets a root. It also does not know
    // &nbsp;, which is therefore swapped for its numeric form; otherwise the reader would report
    // an error for good HTML.
    QString xml = QStringLiteral("<root>") + html + QStringLiteral("</root>");
    xml.replace(QLatin1String("&nbsp;"), QLatin1String("&#160;"));
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// Sets the global EditorTabSize for one scope. exchange() stores the new width and returns the old
// one in a single step, and the destructor puts that back even when a failed ASSERT leaves the
// test early.
class TabSize
{
public:
    explicit TabSize(int size) : m_saved(EditorTabSize.exchange(size)) {}
    ~TabSize() { EditorTabSize = m_saved; }

private:
    int m_saved;
};

} // namespace

TEST(HighlightMarkers, TokensOfALine)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("first\r\nx := 1; -- c\nlast 'q'"));
    // Lines count from 1 and come without their line break. Blanks and the ";" get no marker,
    // while a comment or string is marked piece by piece: "--" and " c" are separate tokens.
    EXPECT_EQ(p.GetLineHighlighted(2), markers(QStringLiteral("{i}x{/} {o}:={/} {n}1{/}; {c}--{/}{c} c{/}")));
    EXPECT_EQ(p.GetLineHighlighted(3), markers(QStringLiteral("{i}last{/} {s}'{/}{s}q{/}{s}'{/}")));
    EXPECT_EQ(p.GetLineHighlighted(9), QString());
    // The whole text keeps its line breaks just as they were, here one CR LF and one LF.
    EXPECT_EQ(p.GetSyntaxHighlighted(),
              markers(QStringLiteral("{i}first{/}\r\n{i}x{/} {o}:={/} {n}1{/}; {c}--{/}{c} c{/}\n"
                                     "{i}last{/} {s}'{/}{s}q{/}{s}'{/}")));
    // Tokens 2 to 4 are "x", the blank and ":="; "first" and its line break are 0 and 1.
    EXPECT_EQ(p.GetTokenRangeHighlighted(2, 4), markers(QStringLiteral("{i}x{/} {o}:={/}")));
    EXPECT_THROW(p.GetTokenRangeHighlighted(-1, 4), EPLSQLParser);

    TPLSQLParser empty(psPLSQL);
    EXPECT_EQ(empty.GetSyntaxHighlighted(), QString());
}

TEST(HighlightMarkers, Detection)
{
    EXPECT_FALSE(HasHighlightMarkers(QString()));
    // Both characters are close to the markers in code but are none, so they must not be taken for
    // one.
    EXPECT_FALSE(HasHighlightMarkers(QStringLiteral("plain \u169f \u16b7")));
    EXPECT_TRUE(HasHighlightMarkers(QString(QChar(HighlightMarker::HitEnd))));
    // This character counts as a marker although none of the shorthands above stands for it. The
    // plain-text conversion drops it, the HTML conversion keeps it.
    EXPECT_TRUE(HasHighlightMarkers(QStringLiteral("a\u16a5")));
}

TEST(HighlightMarkers, PlainText)
{
    // Only hits leave a trace, as "<<*" and "*>>"; token markers vanish. An empty hit still gives
    // "<<**>>", whereas the HTML conversion leaves nothing for it. Nothing is escaped, so "<text>"
    // passes through.
    const struct
    {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"a{h}b{/h}", u"a<<*b*>>"},
        {u"plain <text>", u"plain <text>"},
        {u"{k}be{h}g{/h}in{/} x", u"be<<*g*>>in x"},
        {u"a\u16a5b", u"ab"},
        {u"x\u16a5y{h}zz{/h}\u16a5", u"xy<<*zz*>>"},
        {u"{h}{/h}", u"<<**>>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HighlightMarkersToPlainText(markers(QString::fromUtf16(c.in))), QString::fromUtf16(c.out));
}

TEST(HighlightMarkers, HTML)
{
    // Token markers become span elements and hits em elements, and an em always lies inside the
    // span of its token. A hit that crosses token edges is cut up for that: "{h}a {k}b{/} c{/h}"
    // gives three em elements, before, within and after the keyword's span.
    const struct
    {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"<{k}if{/}", u"&lt;<span class=\"kw\">if</span>"},
        {u"{h}a&b{/h}", u"<em class=\"hl\">a&amp;b</em>"},
        {u"{s}'\"x\"'{/}", u"<span class=\"str\">'&quot;x&quot;'</span>"},
        {u"{i}a{/} {o}<>{/} {n}1{/} {c}--{/}", u"<span class=\"idf\">a</span> <span class=\"op\">&lt;&gt;</span> "
                                               u"<span class=\"num\">1</span> <span class=\"cmt\">--</span>"},
        // text without markers is escaped; blanks that a browser would drop, those after
        // another blank and at the start of a line, become &nbsp;
        {u"  a<b\r\n  c", u"&nbsp;&nbsp;a&lt;b<br/>&nbsp;&nbsp;c"},
        {u"a  b   c d", u"a &nbsp;b &nbsp;&nbsp;c d"},
        {u"{h}x{/h}  {k}y{/} {h}z{/h}", u"<em class=\"hl\">x</em> &nbsp;<span class=\"kw\">y</span> <em class=\"hl\">z</em>"},
        {u"\t<x>\t", u"&nbsp;&nbsp;&lt;x&gt;"},
        {u"", u""},
        // markers never produced stay as they are
        {u"{h}a\u16a5{/h}", u"<em class=\"hl\">a\u16a5</em>"},
        // a hit over several tokens is closed and opened again at each token's edge
        {u"{i}order{h}_lin{/}{o}.{/}{i}es{/h}x{/}",
         u"<span class=\"idf\">order<em class=\"hl\">_lin</em></span><span class=\"op\"><em class=\"hl\">.</em></span>"
         u"<span class=\"idf\"><em class=\"hl\">es</em>x</span>"},
        {u"{h}a {k}b{/} c{/h}",
         u"<em class=\"hl\">a </em><span class=\"kw\"><em class=\"hl\">b</em></span><em class=\"hl\"> c</em>"},
        {u"{k}if{h}{/} x{/h}", u"<span class=\"kw\">if</span><em class=\"hl\"> x</em>"},
        // an unclosed hit or token ends with the text; empty ones leave nothing
        {u"{s}'a{h}b", u"<span class=\"str\">'a<em class=\"hl\">b</em></span>"},
        {u"a{h}{/h}{k}{/}b", u"ab"},
        // a blank after an unused marker still follows a blank; a line break's ">" counts as one
        {u"a \u16a5 b", u"a \u16a5&nbsp;b"},
        {u"a\r\n b", u"a<br/>&nbsp;b"},
        {u"{h}ab\u16a5cd{/h} ef", u"<em class=\"hl\">ab\u16a5cd</em> ef"},
    };
    for (const auto &c : cases) {
        // The exact text and the XML check complement each other: the second one also finds badly
        // nested tags in an expected string that was mistyped.
        const QString html = HighlightMarkersToHTML(markers(QString::fromUtf16(c.in)));
        EXPECT_EQ(html, QString::fromUtf16(c.out));
        EXPECT_TRUE(wellFormed(html)) << html.toStdString();
    }
}

TEST(HighlightMarkers, HighlightedLineConvertsToWellFormedHTML)
{
    TPLSQLParser p(psPLSQL);
    // The characters that HTML reserves appear as an operator, inside a string and in a comment,
    // so a single one left unescaped in the last two would already break the XML.
    p.SetText(QStringLiteral("IF a < b AND c = '<&\">' THEN -- a & b"));
    const QString html = HighlightMarkersToHTML(p.GetLineHighlighted(1));
    EXPECT_TRUE(wellFormed(html)) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"str\">&lt;&amp;&quot;&gt;</span>")));
}

TEST(TokenHTML, KindsAndEscaping)
{
    // The tab after IF becomes four blanks, the full width, and is not filled up to the next tab
    // stop, which would be two.
    TabSize tabs(4);
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("IF\ta < 'x&y' THEN -- \"c\"\n  p;"));
    // Unlike the marker conversion, this one writes a line break as "<br>" and leaves blanks as
    // they are.
    EXPECT_EQ(p.GetTokenRangeHTML(0, p.Count() - 1),
              QStringLiteral("<span class=\"kw\">IF</span>    <span class=\"idf\">a</span> <span class=\"op\">&lt;</span> "
                             "<span class=\"str\">'</span><span class=\"str\">x&amp;y</span><span class=\"str\">'</span> "
                             "<span class=\"kw\">THEN</span> <span class=\"cmt\">--</span><span class=\"cmt\"> &quot;c&quot;</span>"
                             "<br>  <span class=\"idf\">p</span>;"));
    // A range whose end lies before its start is empty and gives an empty string; an index equal
    // to Count() is one past the last token and raises.
    EXPECT_EQ(p.GetTokenRangeHTML(3, 2), QString());
    EXPECT_THROW(p.GetTokenRangeHTML(0, p.Count()), EPLSQLParser);

    TPLSQLParser amp(psPLSQL);
    amp.SetText(QStringLiteral("&x"));
    EXPECT_EQ(amp.GetTokenRangeHTML(0, 1), QStringLiteral("&amp;<span class=\"idf\">x</span>"));
}

TEST(TokenHTML, AttributesClassesAndLinks)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("fld := a.b; c"));
    // tokens: 0 fld, 1 ws, 2 :=, 3 ws, 4 a, 5 ., 6 b, 7 ;, 8 ws, 9 c
    p.AddHTMLClass(0, QStringLiteral("x"));
    // The added text goes in front of the span and is not escaped, so it may hold tags; attribute
    // values are escaped, as the title of token 9 shows.
    p.AddHTMLBefore(0, QStringLiteral("<b>"));
    p.AddHTMLAttribute(0, QStringLiteral("title"), QStringLiteral("t"));
    EXPECT_EQ(p.GetTokenRangeHTML(0, 0), QStringLiteral("<b><span class=\"idf x\" title=\"t\">fld</span>"));

    // The link opens before token 2 and closes after token 4, around the spans of the tokens
    // between them.
    p.AddHTMLLink(2, 4, QStringLiteral("u"));
    EXPECT_EQ(p.GetTokenRangeHTML(2, 4),
              QStringLiteral("<a href=\"u\"><span class=\"op\">:=</span> <span class=\"idf\">a</span></a>"));

    p.AddHTMLLinkAnchor(9, QStringLiteral("n"));
    p.AddHTMLAttribute(9, QStringLiteral("title"), QStringLiteral("say \"hi\" = <ok>"));
    // The "." is written without a span, so there is nothing to carry the class and it leaves no
    // trace.
    p.AddHTMLClass(5, QStringLiteral("ignored"));
    EXPECT_EQ(p.GetTokenRangeHTML(5, 9),
              QStringLiteral(".<span class=\"idf\">b</span>; "
                             "<a name=\"n\"><span class=\"idf\" title=\"say &quot;hi&quot; = &lt;ok&gt;\">c</span></a>"));

    // Setting even the same text builds new tokens, so whatever was attached to the old ones is
    // gone.
    p.SetText(p.Text());
    EXPECT_EQ(p.GetTokenRangeHTML(0, 0), QStringLiteral("<span class=\"idf\">fld</span>")) << "new tokens, no attributes";
}

TEST(TokenHTML, AttributesStayWithTheirTokenWhenOthersAreRemoved)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("a b c"));
    // tokens: 0 a, 1 ws, 2 b, 3 ws, 4 c
    p.AddHTMLClass(2, QStringLiteral("x"));
    p.AddHTMLClass(4, QStringLiteral("y"));
    // The blanks at 1 and 3 go, so "b" moves from index 2 to 1 and "c" from 4 to 2; each must take
    // its class along.
    p.StripWhitespaces();
    // tokens: 0 a, 1 b, 2 c
    EXPECT_EQ(p.GetTokenRangeHTML(0, 2), QStringLiteral("<span class=\"idf\">a</span><span class=\"idf x\">b</span>"
                                                        "<span class=\"idf y\">c</span>"));
    p.DeleteRange(0, 0);
    // tokens: 0 b, 1 c; a token added to later gets a list of its own.
    p.AddHTMLClass(0, QStringLiteral("z"));
    // The new class joins the one "b" already had, and "c" must not receive it.
    EXPECT_EQ(p.GetTokenRangeHTML(0, 1),
              QStringLiteral("<span class=\"idf x z\">b</span><span class=\"idf y\">c</span>"));
}

TEST(TokenHTML, WholeTextAndLines)
{
    TabSize tabs(3);
    TPLSQLParser p(psPLSQL);
    // The block comment runs over a line break, which is where tags could end up spanning two
    // lines.
    p.SetText(QStringLiteral("a\r\n\tb /* x\ny */"));
    EXPECT_EQ(p.GetHtmlLine(1), QStringLiteral("<span class=\"idf\">a</span>"));
    EXPECT_EQ(p.GetHtmlLine(7), QString());
    const QString html = p.GetHtml();
    // The comment's span is closed before the break and opened again on the next line, so each
    // line is complete by itself. Each line ends in "<br/>" and CR LF, the last one included,
    // whichever line break the source had. The tab turns into three blanks.
    EXPECT_EQ(html, QStringLiteral("<span class=\"idf\">a</span><br/>\r\n"
                                   "   <span class=\"idf\">b</span> <span class=\"cmt\">/*</span><span class=\"cmt\"> x</span><br/>\r\n"
                                   "<span class=\"cmt\">y </span><span class=\"cmt\">*/</span><br/>\r\n"));
    EXPECT_TRUE(wellFormed(html));
}
