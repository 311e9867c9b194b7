/*
 * Splits script text into coloured token kinds, one line at a time, by looking at the first byte
 * of each token. A caller sets a line with setLine() and calls next() until eol(). Only m_range
 * outlives a line: it records which block comment is still open, so lines must be scanned in order
 * or the range set by hand first. Names are looked up in two fixed word lists that are built on
 * first use, and scanP2SLines() shows the whole sequence for a complete text.
 */
#include "script/workbench/p2sscanner.h"

#include <QStringView>

#include <algorithm>
#include <cstring>

const QString P2SDefaultIdentChars =
    QStringLiteral("_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

namespace {

// Only `a` is folded to upper case, so `upper` must already be so. When one word starts the other,
// the shorter sorts first: "index" against "IN" agrees for 2 bytes and then gives 1 because 5 > 2.
// Bytes compare as unsigned to agree with the order in which the list was sorted.
int compareIgnoringCase(const char *a, int aLength, const QByteArray &upper)
{
    const int n = std::min(aLength, int(upper.size()));
    for (int i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upper[i])
            return static_cast<unsigned char>(c) < static_cast<unsigned char>(upper[i]) ? -1 : 1;
    }
    return aLength == upper.size() ? 0 : (aLength < upper.size() ? -1 : 1);
}

// CR and LF are left out because next() makes them a token of their own.
bool isSpaceByte(unsigned char c)
{
    return c >= 1 && c <= 32 && c != 10 && c != 13;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

// Words are put in upper case before the duplicate test, so "end,END" is stored once. m_bytes is
// filled after the sort, since the byte lookup is a binary search and needs the same order.
P2SWordList::P2SWordList(const QString &commaText)
{
    for (const QString &word : commaText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString upper = word.trimmed().toUpper();
        if (!m_words.contains(upper))
            m_words.append(upper);
    }
    m_words.sort();
    for (const QString &word : m_words)
        m_bytes.push_back(word.toLatin1());
}

bool P2SWordList::contains(const QString &word) const
{
    return std::binary_search(m_words.cbegin(), m_words.cend(), word.toUpper());
}

// Binary search on the bytes as they stand in the line, so the scan need not build a QString for
// each name.
bool P2SWordList::contains(const char *word, int length) const
{
    int low = 0;
    int high = int(m_bytes.size()) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = compareIgnoringCase(word, length, m_bytes[size_t(mid)]);
        if (c == 0)
            return true;
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return false;
}

const P2SWordList &P2SKeywords()
{
    static const P2SWordList list(QStringLiteral(
        "ABSOLUTE,ABSTRACT,AND,ARRAY,AS,BEGIN,CASE,CDECL,CLASS,CONST,CONSTRUCTOR,CONTAINS,DECLARE,DEFAULT,"
        "DESTRUCTOR,DIV,DO,DOWNTO,DYNAMIC,ELSE,END,EXCEPT,EXPORT,EXTERNAL,FILE,FINAL,FINALLY,FOR,FORWARD,"
        "FUNCTION,GOTO,HIGH,IF,INTERFACE,IMPLEMENTATION,IN,INDEX,INHERITED,IS,LABEL,LOW,MOD,NAME,NEAR,NIL,"
        "NOT,OBJECT,OF,ON,OPERATOR,OR,ORD,OUT,OVERLOAD,OVERRIDE,PACKAGE,PACKED,PRED,PRIVATE,PROCEDURE,"
        "PROGRAM,PROPERTY,PROTECTED,PUBLIC,PUBLISHED,RAISE,READ,READONLY,RECORD,REPEAT,RETURN,RETURNING,"
        "SAFECALL,SEALED,SET,SHL,SHR,STDCALL,STORED,SUCC,THEN,TO,TRY,TYPE,UNIT,UNTIL,USES,VAR,VIRTUAL,"
        "WHILE,WITH,WRITE,WRITEONLY,XOR"));
    return list;
}

const P2SWordList &P2SDataTypes()
{
    static const P2SWordList list(QStringLiteral(
        "STRING,NUMBER,VARCHAR2,INTEGER,DATE,WORD,BYTE,TDATETIME,TIME,REAL,FLOAT,SINGLE,DOUBLE,EXTENDED,"
        "CURRENCY,LONGINT,POINTER,TSTRINGLIST,CHAR,PCHAR,WIDESTRING,WIDECHAR,TORASESSION,TORAQUERY,TPARAM,"
        "TFIELD,TORAPARAM,TORAFIELD,TPARAMSCREEN,TPARAMBOARD,TPARAMFIELD,TXMLNODE,TXMLPARSER,TSTRINGBUILDER,"
        "TINIFILE,TMEMSTORE,TMEMSTORECOLUMN,TORACLEFORMSCOLORAPI,TREGEXPR,VARIANT,BOOLEAN,CARDINAL,SHORTINT,"
        "SMALLINT,INT64,LONGWORD,TPLSQLPARSER"));
    return list;
}

P2SScanner::P2SScanner()
{
    setIdentChars(P2SDefaultIdentChars);
}

// The full text serves isIdentChar(), the table serves the scan. Characters from 128 up do not
// enter the table, because there it is indexed by single UTF-8 bytes. The first character of a
// name is not governed by this set: next() tests it for a letter or underscore itself.
void P2SScanner::setIdentChars(const QString &chars)
{
    m_identCharsText = chars;
    m_identBytes.fill(false);
    for (QChar c : chars)
        if (c.unicode() < 128)
            m_identBytes[c.unicode()] = true;
}

// Leaves m_range alone, which is how a block comment carries on into the next line. No token is
// ready until next() has been called.
void P2SScanner::setLine(const char *data, int length)
{
    m_data = data;
    m_length = length;
    m_pos = 0;
    m_tokenStart = 0;
    m_token = tkNull;
}

// The lead byte announces 1 to 4 bytes, but only continuation bytes that are really there are
// counted. A sequence cut off by the line's end or by an ASCII byte therefore gives a shorter
// token and swallows nothing that follows.
int P2SScanner::utf8SequenceLength(int pos) const
{
    const auto lead = static_cast<unsigned char>(m_data[pos]);
    int n = 1;
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    int length = 1;
    while (length < n && pos + length < m_length
           && (static_cast<unsigned char>(m_data[pos + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

void P2SScanner::lineEnd()
{
    m_token = tkSpace;
    if (m_data[m_pos] == '\r' && at(m_pos + 1) == '\n')
        m_pos += 2;
    else
        ++m_pos;
}

// m_range is set to the open state first and reset only when the closing mark is found. If the
// line ends before that, the state stays for the next line. The line end itself is not consumed
// and becomes a separate tkSpace token.
void P2SScanner::commentUntil(const char *close, int closeLength, TRangeState state)
{
    m_token = tkComment;
    m_range = state;
    while (m_pos < m_length && m_data[m_pos] != '\r' && m_data[m_pos] != '\n') {
        if (m_pos + closeLength <= m_length && std::memcmp(m_data + m_pos, close, size_t(closeLength)) == 0) {
            m_pos += closeLength;
            m_range = rsUnKnown;
            return;
        }
        ++m_pos;
    }
}

// Does not touch m_range, so this kind of comment ends with its line.
void P2SScanner::lineComment()
{
    m_token = tkComment;
    while (m_pos < m_length && m_data[m_pos] != '\r' && m_data[m_pos] != '\n')
        ++m_pos;
}

// An open block comment takes precedence over everything else on the line, so quotes or names
// inside it are not looked at. Otherwise blanks, the switch, numbers and names are tried in turn,
// and what is left becomes tkUnknown.
void P2SScanner::next()
{
    m_tokenStart = m_pos;
    if (m_pos >= m_length) {
        // The line's end: one token past the last character.
        m_token = tkNull;
        // Stepping past m_length is what makes eol() true.
        ++m_pos;
        return;
    }
    const char c = m_data[m_pos];
    if (m_range == rsAnsi || m_range == rsPasStyle || m_range == rsCStyle) {
        if (c == '\r' || c == '\n')
            lineEnd();
        else if (m_range == rsAnsi)
            commentUntil("*)", 2, rsAnsi);
        else if (m_range == rsPasStyle)
            commentUntil("}", 1, rsPasStyle);
        else
            commentUntil("*/", 2, rsCStyle);
        if (m_pos == m_tokenStart)
            ++m_pos;
        return;
    }
    const auto uc = static_cast<unsigned char>(c);
    if (isSpaceByte(uc)) {
        m_token = tkSpace;
        ++m_pos;
        while (m_pos < m_length && isSpaceByte(static_cast<unsigned char>(m_data[m_pos])))
            ++m_pos;
        return;
    }
    switch (c) {
    case '\r':
    case '\n':
        lineEnd();
        return;
    case '#':
        m_token = tkString;
        ++m_pos;
        while (m_pos < m_length && m_data[m_pos] >= '0' && m_data[m_pos] <= '9')
            ++m_pos;
        return;
    case '$':
        m_token = tkNumber;
        ++m_pos;
        while (m_pos < m_length && isHexDigit(m_data[m_pos]))
            ++m_pos;
        return;
    case '\'':
        m_token = tkString;
        // Two more quotes right after the opening one belong to the string, so '''a' is a single
        // token of 5 bytes. A doubled quote further on ends the token: 'it''s' comes out as the
        // two adjacent strings 'it' and 's'.
        if (at(m_pos + 1) == '\'' && at(m_pos + 2) == '\'')
            m_pos += 2;
        // Up to the next quote, or to the line's end when the string is open.
        for (;;) {
            if (m_pos >= m_length || m_data[m_pos] == '\r' || m_data[m_pos] == '\n')
                break;
            ++m_pos;
            if (at(m_pos) == '\'')
                break;
        }
        if (at(m_pos) == '\'')
            ++m_pos;
        if (m_pos == m_tokenStart)
            ++m_pos;
        return;
    case '(':
        if (at(m_pos + 1) == '*') {
            // Both bytes are skipped before the search, so the star of "(*)" cannot also serve as
            // the closing mark.
            m_pos += 2;
            commentUntil("*)", 2, rsAnsi);
        } else {
            m_token = tkSymbol;
            m_pos += at(m_pos + 1) == '.' ? 2 : 1;
        }
        return;
    case '-':
        if (at(m_pos + 1) == '-') {
            lineComment();
        } else {
            m_token = tkSymbol;
            ++m_pos;
        }
        return;
    case '/':
        if (at(m_pos + 1) == '*') {
            m_pos += 2;
            commentUntil("*/", 2, rsCStyle);
        } else if (at(m_pos + 1) == '/') {
            lineComment();
        } else {
            m_token = tkSymbol;
            ++m_pos;
        }
        return;
    case ';':
        m_token = tkSymbol;
        ++m_pos;
        return;
    case '{':
        ++m_pos;
        commentUntil("}", 1, rsPasStyle);
        return;
    default:
        break;
    }
    if (c >= '0' && c <= '9') {
        m_token = tkNumber;
        ++m_pos;
        while (m_pos < m_length) {
            const char d = m_data[m_pos];
            // Keeps a range apart from a decimal point: "1..5" stops after "1", while "1.5" is
            // read whole.
            if (d == '.' && at(m_pos + 1) == '.')
                break;
            if (!(d == '.' || (d >= '0' && d <= '9') || d == 'E' || d == 'e' || d == 'x'))
                break;
            ++m_pos;
        }
        return;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
        ++m_pos;
        while (m_pos < m_length && isIdentByte(m_data[m_pos]))
            ++m_pos;
        const int length = m_pos - m_tokenStart;
        // Keywords are tried first, so a word found in both lists would be coloured as a keyword.
        if (P2SKeywords().contains(m_data + m_tokenStart, length))
            m_token = tkKey;
        else if (P2SDataTypes().contains(m_data + m_tokenStart, length))
            m_token = tkDataType;
        else
            m_token = tkIdentifier;
        return;
    }
    m_token = tkUnknown;
    // Taking the whole UTF-8 sequence keeps a character from being split between tokens; "é" is
    // one token of 2 bytes.
    m_pos += uc >= 0x80 ? utf8SequenceLength(m_pos) : 1;
}

// Each line keeps its line end, so "a\r\nb" gives "a\r\n" and "b". A line end at the very end of
// the text adds no empty line after it, and empty text gives no lines. The closing tkNull is not
// part of the lists.
QList<QList<P2SToken>> scanP2SLines(const QString &text, TRangeState &range)
{
    QList<QList<P2SToken>> lines;
    const QByteArray bytes = text.toUtf8();
    P2SScanner scanner;
    scanner.setRange(range);
    int start = 0;
    while (start < bytes.size()) {
        int end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        if (end < bytes.size())
            end += (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
        QList<P2SToken> tokens;
        scanner.setLine(bytes.constData() + start, end - start);
        for (scanner.next(); !scanner.eol(); scanner.next())
            tokens.append({scanner.tokenKind(),
                           QString::fromUtf8(bytes.constData() + start + scanner.tokenStart(), scanner.tokenLength())});
        lines.append(tokens);
        start = end;
    }
    range = scanner.range();
    return lines;
}

QString tokenKindName(TtkTokenKind kind)
{
    // Indexed by the enum value, so the order must match TtkTokenKind.
    static const char *const names[] = {"tkComment", "tkIdentifier", "tkKey",    "tkNull",   "tkNumber",
                                        "tkDataType", "tkSpace",     "tkString", "tkSymbol", "tkUnknown"};
    return QString::fromLatin1(names[kind]);
}
