// The tokenizing rules of the three syntaxes.

#include "core/plsql/highlightmarkers.h"
#include "core/plsql/plsqlparser.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace plsql_tokenizer {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';
constexpr char16_t LineSeparator = 0x2028;

inline bool isLineBreak(char16_t c)
{
    return c == CR || c == LF || c == LineSeparator;
}

inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline bool startsWord(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// Hexadecimal letters that turn a number into an identifier ("e" keeps it a number).
inline bool isHexLetter(char16_t c)
{
    return (c >= u'a' && c <= u'd') || c == u'f' || (c >= u'A' && c <= u'D') || c == u'F';
}

// Number of code units at i that continue a word (0 when none): the word
// characters of the lower table, and letters, digits and marks of any script.
inline qsizetype wordCharLength(const QChar *s, qsizetype n, qsizetype i)
{
    const char16_t c = s[i].unicode();
    if (c < 128)
        return IdentifierChars[c] ? 1 : 0;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
        const char32_t ucs4 = QChar::surrogateToUcs4(c, s[i + 1].unicode());
        return QChar::isLetterOrNumber(ucs4) || QChar::isMark(ucs4) ? 2 : 0;
    }
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) ? 1 : 0;
}

} // namespace plsql_tokenizer

template <typename Take>
void TPLSQLParser::forEachToken(QStringView source, qsizetype start0, Take &&take) const
{
    using namespace plsql_tokenizer;
    const QChar *s = source.data();
    const qsizetype n = source.size();
    const bool pascal = fParserSyntax == psPascal;
    const bool plsql = fParserSyntax == psPLSQL;
    const bool text = fParserSyntax == psText;

    auto at = [&](qsizetype k) -> char16_t { return k < n ? s[k].unicode() : char16_t(0); };
    auto push = [&](TPLSQLTokenType kind, qsizetype from, qsizetype to) {
        if (to > from || kind == ttStringText)
            take(kind, from, to - from);
    };
    auto lineEnd = [&](qsizetype k) {
        while (k < n && !isLineBreak(s[k].unicode()))
            ++k;
        return k;
    };

    qsizetype i = start0;

    // Text between quotes up to the closing quote or the line end; the content
    // token is made by `content` (string text always, identifiers when non-empty).
    auto quoted = [&](char16_t quote, TPLSQLTokenType contentKind) {
        push(ttString, i, i + 1);
        qsizetype k = i + 1;
        while (k < n && s[k].unicode() != quote && !isLineBreak(s[k].unicode()))
            ++k;
        push(contentKind, i + 1, k);
        if (k < n && s[k].unicode() == quote) {
            push(ttString, k, k + 1);
            ++k;
        }
        i = k;
    };
    auto lineComment = [&]() {
        push(ttComment, i, i + 2);
        const qsizetype k = lineEnd(i + 2);
        push(ttCommentText, i + 2, k);
        i = k;
    };
    auto blockComment = [&](qsizetype openerLength, QStringView closer) {
        push(ttComment, i, i + openerLength);
        qsizetype k = i + openerLength;
        qsizetype segment = k;
        while (k < n) {
            const char16_t c = s[k].unicode();
            if (isLineBreak(c)) {
                push(ttCommentText, segment, k);
                const qsizetype len = (c != LF && at(k + 1) == LF) ? 2 : 1;
                push(ttEOL, k, k + len);
                k += len;
                segment = k;
            } else if (c == closer[0] && (closer.size() == 1 || at(k + 1) == closer[1].unicode())) {
                push(ttCommentText, segment, k);
                push(ttComment, k, k + closer.size());
                i = k + closer.size();
                return;
            } else {
                ++k;
            }
        }
        push(ttCommentText, segment, n);
        i = n;
    };
    auto number = [&](qsizetype from, bool startsWithDot) {
        TPLSQLTokenType kind = ttNumber;
        bool dotAllowed = !startsWithDot;
        qsizetype k = startsWithDot ? from + 1 : from;
        while (k < n) {
            const char16_t c = s[k].unicode();
            if (isDigit(c) || c == u'e' || c == u'E') {
                ++k;
            } else if (isHexLetter(c)) {
                kind = ttIdentifier;
                ++k;
            } else if (c == u'.' && dotAllowed && at(k + 1) != u'.') {
                dotAllowed = false;
                ++k;
            } else {
                break;
            }
        }
        push(kind, from, k);
        i = k;
    };
    // A one- or two-character token: two when the next character is one of `seconds`.
    auto pair = [&](QStringView seconds, TPLSQLTokenType single, TPLSQLTokenType twin) {
        if (i + 1 < n && seconds.contains(s[i + 1])) {
            push(twin, i, i + 2);
            i += 2;
        } else {
            push(single, i, i + 1);
            i += 1;
        }
    };
    auto one = [&](TPLSQLTokenType kind) {
        push(kind, i, i + 1);
        i += 1;
    };

    while (i < n) {
        const char16_t c = s[i].unicode();
        const char16_t next = at(i + 1);
        switch (c) {
        case u' ':
        case u'\t': {
            qsizetype k = i + 1;
            while (k < n && (s[k].unicode() == u' ' || s[k].unicode() == u'\t'))
                ++k;
            push(ttWhitespace, i, k);
            i = k;
            break;
        }
        case LF:
        case LineSeparator: one(ttEOL); break;
        case CR: pair(u"\n", ttEOL, ttEOL); break;
        case u';': one(ttEOS); break;
        case u',':
        case u'%': one(ttSeparator); break;
        case u':': pair(u"=", ttSeparator, ttOperator); break;
        case u'=': pair(u">", ttOperator, ttSeparator); break;
        case u'<': pair(u"<=>", ttOperator, ttOperator); break;
        case u'>': pair(u"=>", ttOperator, ttOperator); break;
        case u'!':
        case u'^': pair(u"=", ttOperator, ttOperator); break;
        case u'~': pair(u"=", ttUnknown, ttOperator); break;
        case u'|': pair(u"|", ttUnknown, ttOperator); break;
        case u'+':
        case u')':
        case u'[':
        case u']': one(ttOperator); break;
        case u'@': one(pascal ? ttOperator : ttSeparator); break;
        case u'(':
            if (pascal && next == u'*')
                blockComment(2, u"*)");
            else
                one(ttOperator);
            break;
        case u'*':
            if (next == u'/' && !text)
                pair(u"/", ttOperator, ttComment);
            else if (next == u')' && pascal)
                pair(u")", ttOperator, ttComment);
            else if (next == u'*' && plsql)
                pair(u"*", ttOperator, ttOperator);
            else
                one(ttOperator);
            break;
        case u'-':
            if (text)
                one(ttUnknown);
            else if (next == u'-')
                lineComment();
            else
                one(ttOperator);
            break;
        case u'/':
            if (pascal && next == u'/')
                lineComment();
            else if (!text && next == u'*')
                blockComment(2, u"*/");
            else
                one(ttOperator);
            break;
        case u'{':
            if (pascal)
                blockComment(1, u"}");
            else
                one(ttUnknown);
            break;
        case u'.':
            if (next == u'.') {
                push(ttOperator, i, i + 2);
                i += 2;
            } else if (isDigit(next)) {
                number(i, true);
            } else {
                one(ttSeparator);
            }
            break;
        case u'\'':
            if (text)
                one(ttUnknown);
            else
                quoted(u'\'', ttStringText);
            break;
        case u'"':
            if (plsql)
                quoted(u'"', ttIdentifier);
            else
                one(ttString);
            break;
        default:
            if (isDigit(c)) {
                number(i, false);
            } else if (startsWord(c)) {
                qsizetype k = i + 1;
                while (k < n) {
                    const qsizetype len = wordCharLength(s, n, k);
                    if (len == 0)
                        break;
                    k += len;
                }
                const bool keyword = isKeyword(QStringView(s + i, k - i));
                push(keyword ? ttKeyword : ttIdentifier, i, k);
                i = k;
            } else if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(next)) {
                // Keep a character outside the basic plane in one token.
                push(ttUnknown, i, i + 2);
                i += 2;
            } else {
                one(ttUnknown);
            }
            break;
        }
    }
}

void TPLSQLParser::tokenizeFrom(qsizetype start0)
{
    tokensChanged();
    forEachToken(ftext, start0,
               [this](TPLSQLTokenType kind, qsizetype start, qsizetype length) { appendToken(kind, start, length); });
    if (fParserSyntax == psText)
        plainTextPass();
}

namespace plsql_tokenizer {

// Hands tokens on to take as plainTextPass leaves them: words become string text,
// single sentence marks separators, and adjacent words one token.
template <typename Take>
class PlainTextTokens
{
public:
    PlainTextTokens(QStringView text, Take &take) : m_text(text), m_take(take) {}

    void push(TPLSQLTokenType kind, qsizetype start, qsizetype length)
    {
        if (kind != ttEOL && kind != ttWhitespace) {
            const char16_t c = length == 1 ? m_text[start].unicode() : u'\0';
            const bool punctuation = c == u';' || c == u'.' || c == u',' || c == u'?' || c == u'!';
            kind = punctuation ? ttSeparator : ttStringText;
        }
        if (m_pending && m_kind == ttStringText && kind == ttStringText && m_start + m_length == start) {
            m_length += length;
            return;
        }
        flush();
        m_pending = true;
        m_kind = kind;
        m_start = start;
        m_length = length;
    }

    void flush()
    {
        if (m_pending)
            m_take(m_kind, m_start, m_length);
        m_pending = false;
    }

private:
    QStringView m_text;
    Take &m_take;
    bool m_pending = false;
    TPLSQLTokenType m_kind = ttUnknown;
    qsizetype m_start = 0;
    qsizetype m_length = 0;
};

// Writes the highlighted text of chosen lines as the tokens of their text come (see
// AppendLinesHighlighted): each token of a chosen line with its kind's marker around it
// and the hit markers inside it, placed as InsertMarkersNoParse places them.
class LineHighlighter
{
public:
    LineHighlighter(QStringView text, const std::vector<TTextMarker> &markers, const std::vector<int> &lines,
                    std::vector<QString> &out, std::vector<TTextSpan> &spans)
        : m_text(text.utf16()), m_textSize(text.size()), m_markers(markers), m_lines(lines), m_out(out),
          m_spans(spans)
    {
    }

    void operator()(TPLSQLTokenType kind, qsizetype start, qsizetype length)
    {
        m_position = start;
        const qsizetype end = start + length;
        // The token that holds a "\n" ends the line and is no part of it.
        const bool lineBreak = kind == ttEOL && length > 0 && m_text[end - 1] == u'\n';
        const bool write = !lineBreak && chosen();
        const char16_t marker = write ? TokenHighlightMarker(kind) : 0;
        if (write)
            reserve(length + 2);
        if (marker)
            m_data[m_used++] = marker;
        qsizetype copied = start;
        // Positions count from 1; a marker belongs to the token its anchor lies in.
        for (; m_next < m_markers.size(); ++m_next) {
            const TTextMarker &hit = m_markers[m_next];
            const qsizetype position = qsizetype(hit.Position) - 1;
            const qsizetype anchor = hit.AfterPrevious ? position - 1 : position;
            if (anchor >= end)
                break;
            if (anchor < start || !write)
                continue;
            reserve(end - copied + 2);
            copy(copied, position);
            m_data[m_used++] = hit.Marker;
            copied = position;
        }
        if (write) {
            copy(copied, end);
            if (marker)
                m_data[m_used++] = HighlightMarker::TokenEnd;
        }
        if (lineBreak)
            endLine();
    }

    // Ends the last line, which no line break ends, and gives the last string its
    // length, without the room it did not need.
    void finish()
    {
        if (chosen())
            endLine();
        if (m_chunk >= 0) {
            m_out[size_t(m_chunk)].resize(m_used);
            m_out[size_t(m_chunk)].squeeze();
        }
    }

private:
    // Units a string holds: a block the heap takes from memory it used before, where
    // one string for all lines would be mapped afresh, one page fault a page.
    static constexpr qsizetype kChunkUnits = 128 * 1024;

    bool chosen() const { return m_nextLine < m_lines.size() && m_lines[m_nextLine] == m_line; }

    // Room for n more units in the current string; a line that does not fit moves on
    // to a new string. The strings are written through a pointer, a token being a few
    // units long, and given their lengths when full.
    void reserve(qsizetype n)
    {
        if (m_used + n > m_limit)
            moveOn(n);
    }

    void moveOn(qsizetype n)
    {
        const qsizetype partial = m_used - m_lineStart;
        // Enough for the rest of the text as program text mostly takes it (a marker pair
        // for every few units), up to the size of a string.
        const qsizetype rest = 2 * (m_textSize - m_position) + 2 * qsizetype(m_markers.size() - m_next) + 16;
        QString next(std::max(std::min(kChunkUnits, rest), 2 * (partial + n)), Qt::Uninitialized);
        if (m_chunk >= 0) {
            QString &full = m_out[size_t(m_chunk)];
            std::copy_n(full.constData() + m_lineStart, partial, next.data());
            full.resize(m_lineStart);
            full.squeeze();
        }
        m_out.push_back(std::move(next));
        m_chunk = int(m_out.size()) - 1;
        m_data = reinterpret_cast<char16_t *>(m_out.back().data());
        m_limit = m_out.back().size();
        m_used = partial;
        m_lineStart = 0;
    }

    void copy(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i)
            m_data[m_used++] = m_text[i];
    }

    void endLine()
    {
        if (chosen()) {
            if (m_chunk < 0)
                moveOn(0); // an empty first line still names a string
            m_spans.push_back({m_chunk, m_lineStart, m_used - m_lineStart});
            ++m_nextLine;
        }
        ++m_line;
        m_lineStart = m_used;
    }

    const char16_t *m_text;
    qsizetype m_textSize;
    qsizetype m_position = 0; // where the token being written starts
    const std::vector<TTextMarker> &m_markers;
    const std::vector<int> &m_lines;
    std::vector<QString> &m_out;
    std::vector<TTextSpan> &m_spans;
    int m_chunk = -1; // the string of m_out being written, none yet
    char16_t *m_data = nullptr;
    qsizetype m_used = 0;      // the units of that string written
    qsizetype m_limit = 0;     // the units it holds
    qsizetype m_lineStart = 0; // where the current line starts in it
    std::size_t m_next = 0;     // the first marker not yet placed or passed
    std::size_t m_nextLine = 0; // the first chosen line not yet written
    int m_line = 0;
};

} // namespace plsql_tokenizer

void TPLSQLParser::AppendLinesHighlighted(QStringView text, const std::vector<TTextMarker> &markers,
                                          const std::vector<int> &lines, std::vector<QString> &out,
                                          std::vector<TTextSpan> &spans) const
{
    plsql_tokenizer::LineHighlighter highlighter(text, markers, lines, out, spans);
    if (fParserSyntax == psText) {
        plsql_tokenizer::PlainTextTokens plain(text, highlighter);
        forEachToken(text, 0, [&plain](TPLSQLTokenType kind, qsizetype start, qsizetype length) {
            plain.push(kind, start, length);
        });
        plain.flush();
    } else {
        forEachToken(text, 0, highlighter);
    }
    highlighter.finish();
}

void TPLSQLParser::plainTextPass()
{
    for (TTokenRecord &t : fTokens) {
        if (t.TokenType == ttEOL || t.TokenType == ttWhitespace)
            continue;
        bool punctuation = false;
        if (t.TokenLength == 1) {
            const char16_t c = ftext.at(t.TokenPos - 1).unicode();
            punctuation = c == u';' || c == u'.' || c == u',' || c == u'?' || c == u'!';
        }
        t.TokenType = punctuation ? ttSeparator : ttStringText;
    }
    // Merge runs of adjacent words; tokens with a gap between them (removed
    // tokens) stay apart so that every token still names its own characters.
    std::size_t out = 0;
    for (std::size_t k = 0; k < fTokens.size(); ++k) {
        TTokenRecord &t = fTokens[k];
        if (out > 0) {
            TTokenRecord &prev = fTokens[out - 1];
            if (prev.TokenType == ttStringText && t.TokenType == ttStringText
                && prev.TokenPos + prev.TokenLength == t.TokenPos) {
                prev.TokenLength += t.TokenLength;
                continue;
            }
        }
        if (out != k)
            fTokens[out] = std::move(t);
        ++out;
    }
    fTokens.erase(fTokens.begin() + qsizetype(out), fTokens.end());
    tokensChanged();
}
