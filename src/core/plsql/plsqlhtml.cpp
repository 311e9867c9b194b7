// Token ranges as highlight-marker text and as HTML.

#include "core/plsql/editortabsize.h"
#include "core/plsql/highlightmarkers.h"
#include "core/plsql/plsqlparser.h"

namespace plsql_html {

// The CSS class of a token kind, or empty for kinds written without a span.
QLatin1String classOf(TPLSQLTokenType kind)
{
    switch (kind) {
    case ttIdentifier: return QLatin1String("idf");
    case ttKeyword: return QLatin1String("kw");
    // Delimiters and content are separate tokens but share a class, so a comment or string looks
    // uniform.
    case ttComment:
    case ttCommentText: return QLatin1String("cmt");
    case ttNumber: return QLatin1String("num");
    case ttString:
    case ttStringText: return QLatin1String("str");
    case ttOperator: return QLatin1String("op");
    default: return QLatin1String();
    }
}

// Token text is source code, not HTML: escape it so that a "<" operator or a
// string literal cannot break the page.
void appendEscaped(QString &out, QStringView text)
{
    for (QChar c : text) {
        // Each source character is looked at once, so the "&" of an entity just written is not
        // escaped again.
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c; break;
        }
    }
}

// Longest attribute value, in UTF-16 units before escaping, that is taken over into the HTML; the
// rest is cut off.
constexpr qsizetype kMaxAttributeValue = 20000;

} // namespace plsql_html

// ---------------------------------------------------------------------------
// Highlight markers

char16_t TokenHighlightMarker(TPLSQLTokenType kind)
{
    // The kinds pair up with those in classOf, so that both ways to HTML give a token the same
    // class. 0 means no marker, and callers test for it.
    switch (kind) {
    case ttIdentifier: return HighlightMarker::Identifier;
    case ttKeyword: return HighlightMarker::Keyword;
    case ttComment:
    case ttCommentText: return HighlightMarker::Comment;
    case ttNumber: return HighlightMarker::Number;
    case ttString:
    case ttStringText: return HighlightMarker::String;
    case ttOperator: return HighlightMarker::Operator;
    default: return 0;
    }
}

QString TPLSQLParser::GetTokenRangeHighlighted(int idx, int idx2) const
{
    // Must come before the index check: for a text without tokens GetSyntaxHighlighted passes 0
    // and -1, and no index would be valid.
    if (Count() == 0)
        return {};
    checkIndex(idx);
    return tokenRangeMarked(idx, idx2);
}

QString TPLSQLParser::tokenRangeMarked(int idx, int idx2) const
{
    // idx2 may lie past the last token, but idx must already be valid, as this method does not
    // check it.
    const int last = std::min(idx2, Count() - 1);
    // Sized first: a loaded module keeps the highlighted text of every line, and a
    // text grown piece by piece would keep the room it grew by.
    qsizetype size = 0;
    for (int i = idx; i <= last; ++i)
        size += tokenView(i).size() + (TokenHighlightMarker(tok(i).TokenType) ? 2 : 0);
    QString r;
    r.reserve(size);
    for (int i = idx; i <= last; ++i) {
        const char16_t marker = TokenHighlightMarker(tok(i).TokenType);
        if (marker) {
            r += QChar(marker);
            r += tokenView(i);
            r += QChar(HighlightMarker::TokenEnd);
        } else {
            r += tokenView(i);
        }
    }
    return r;
}

QString TPLSQLParser::GetSyntaxHighlighted() const
{
    return GetTokenRangeHighlighted(0, Count() - 1);
}

QString TPLSQLParser::GetLineHighlighted(int lin) const
{
    int first, last;
    lineTokenRange(lin, first, last);
    // A line without tokens is reported as a last index below the first.
    return last < first ? QString() : tokenRangeMarked(first, last);
}

// ---------------------------------------------------------------------------
// HTML attributes of tokens

void TPLSQLParser::AddHTMLAttribute(int idx, const QString &nm, const QString &val)
{
    checkIndex(idx);
    TTokenAttributesRef &ref = fTokens[std::size_t(idx)].HTMLAttributes;
    // Most tokens have no attributes, so a token gets its list only with the first one. The index
    // is taken before the list is appended and therefore names the new element: with three lists
    // present it is 3.
    if (!ref.isSet()) {
        ref = TTokenAttributesRef(int(fHTMLAttributes.size()));
        fHTMLAttributes.emplace_back();
    }
    // Stored as one string and split at its first "=" when the HTML is written, so val may contain
    // "=" but nm may not.
    fHTMLAttributes[std::size_t(ref.index())].append(nm + QLatin1Char('=') + val);
}

void TPLSQLParser::AddHTMLClass(int idx, const QString &cssclass)
{
    AddHTMLAttribute(idx, QStringLiteral("class"), cssclass);
}

void TPLSQLParser::AddHTMLBefore(int idx, const QString &html)
{
    // The leading colon marks a pseudo-attribute: tokenRangeHTML writes its value as markup in
    // front of the token's span instead of as an attribute.
    AddHTMLAttribute(idx, QStringLiteral(":before"), html);
}

void TPLSQLParser::AddHTMLAfter(int idx, const QString &html)
{
    AddHTMLAttribute(idx, QStringLiteral(":after"), html);
}

void TPLSQLParser::AddHTMLLink(int fromidx, int toidx, const QString &url)
{
    // Checked before anything is added, so that a rejected end does not leave an opened link
    // without its closing tag.
    checkIndex(toidx);
    AddHTMLBefore(fromidx, QStringLiteral("<a href=\"") + url + QStringLiteral("\">"));
    AddHTMLAfter(toidx, QStringLiteral("</a>"));
}

void TPLSQLParser::AddHTMLLinkAnchor(int idx, const QString &anchorname)
{
    AddHTMLBefore(idx, QStringLiteral("<a name=\"") + anchorname + QStringLiteral("\">"));
    AddHTMLAfter(idx, QStringLiteral("</a>"));
}

// ---------------------------------------------------------------------------
// HTML

QString TPLSQLParser::GetTokenRangeHTML(int idx, int idx2) const
{
    // An empty range returns before the checks, which would have no valid index to accept in a
    // text without tokens.
    if (idx2 < idx)
        return {};
    checkIndex(idx);
    checkIndex(idx2);
    return tokenRangeHTML(idx, idx2);
}

QString TPLSQLParser::tokenRangeHTML(int idx, int idx2) const
{
    using plsql_html::appendEscaped;
    QString r;
    // Read once, so that one call uses the same width throughout; a negative width counts as 0.
    // Each tab becomes this fixed number of blanks, whatever its column.
    const QString tab(std::max(0, EditorTabSize.load()), QLatin1Char(' '));
    for (int i = idx; i <= idx2; ++i) {
        const TTokenRecord &t = tok(i);
        const QStringView text = tokenView(i);
        const QLatin1String cssClass = plsql_html::classOf(t.TokenType);
        if (t.TokenType == ttEOL) {
            r += QLatin1String("<br>");
        } else if (t.TokenType == ttWhitespace) {
            for (QChar c : text)
                if (c == u'\t')
                    r += tab;
                else
                    r += c;
        } else if (cssClass.isEmpty()) {
            // Kinds without a class get no span. Attributes are read only in the branch below, so
            // those added to such a token, to white space or to a line end are not written.
            appendEscaped(r, text);
        } else {
            QString classes = cssClass;
            QString attributes, before, after;
            if (t.HTMLAttributes.isSet()) {
                for (const QString &entry : fHTMLAttributes[std::size_t(t.HTMLAttributes.index())]) {
                    // Splits at the first "=" only: "title=a=b" gives the name title and the value
                    // a=b.
                    const qsizetype eq = entry.indexOf(QLatin1Char('='));
                    const QStringView name = QStringView(entry).left(eq < 0 ? entry.size() : eq);
                    const QStringView value =
                        eq < 0 ? QStringView() : QStringView(entry).mid(eq + 1).left(plsql_html::kMaxAttributeValue);
                    if (name == u"class") {
                        // An element can have only one class attribute, so added classes join the
                        // one of the token's kind: a keyword with class x gets "kw x".
                        classes += QLatin1Char(' ');
                        appendEscaped(classes, value);
                    } else if (name == u":before") {
                        // Taken over unescaped, because it holds tags. Several entries are joined
                        // in the order they were added.
                        before += value;
                    } else if (name == u":after") {
                        after += value;
                    } else {
                        attributes += QLatin1Char(' ');
                        attributes += name;
                        attributes += QLatin1String("=\"");
                        appendEscaped(attributes, value);
                        attributes += QLatin1Char('"');
                    }
                }
            }
            // Both additions stand outside the span, so a link may open before one token and close
            // behind a later one without crossing any span.
            r += before;
            r += QLatin1String("<span class=\"");
            r += classes;
            r += QLatin1Char('"');
            r += attributes;
            r += QLatin1Char('>');
            appendEscaped(r, text);
            r += QLatin1String("</span>");
            r += after;
        }
    }
    return r;
}

QString TPLSQLParser::GetHtmlLine(int lin) const
{
    int first, last;
    lineTokenRange(lin, first, last);
    return last < first ? QString() : tokenRangeHTML(first, last);
}

QString TPLSQLParser::GetHtml() const
{
    QString r;
    const int lines = GetLineCount();
    // Lines count from 1. A line without tokens adds no text but still gets its break, which keeps
    // the line numbering of the page in step with the source.
    for (int lin = 1; lin <= lines; ++lin) {
        r += GetHtmlLine(lin);
        r += QLatin1String("<br/>\r\n");
    }
    return r;
}
