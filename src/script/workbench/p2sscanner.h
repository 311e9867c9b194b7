#pragma once

// The token scanner of the script language's highlighter. It works on the
// UTF-8 bytes of one line (line end included, as the editor holds it), so the
// editor's byte positions need no conversion: a character outside ASCII is
// never part of a keyword, a number or a symbol, and its whole byte sequence
// is one token. Every token takes at least one byte, so a scan always ends.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

enum TtkTokenKind : std::uint8_t {
    tkComment,
    tkIdentifier,
    tkKey,
    tkNull,
    tkNumber,
    tkDataType,
    tkSpace,
    tkString,
    tkSymbol,
    tkUnknown
};

// The state carried from one line into the next.
enum TRangeState : std::uint8_t { rsANil, rsAnsi, rsPasStyle, rsCStyle, rsUnKnown };

// The identifier characters the highlighter starts with.
extern const QString P2SDefaultIdentChars;

// A sorted word list looked up ignoring case; the texts fill it from a
// comma-separated list, duplicates ignored.
class P2SWordList
{
public:
    explicit P2SWordList(const QString &commaText);
    const QStringList &words() const { return m_words; }
    bool contains(const QString &word) const;
    // The ASCII bytes of a word, compared ignoring case.
    bool contains(const char *word, int length) const;

private:
    QStringList m_words;            // upper case, sorted
    std::vector<QByteArray> m_bytes; // the same words as bytes, for the scan
};

const P2SWordList &P2SKeywords();
const P2SWordList &P2SDataTypes();

class P2SScanner
{
public:
    P2SScanner();

    // The line's bytes stay owned by the caller while the scan runs.
    void setLine(const char *data, int length);
    void next();
    bool eol() const { return m_pos > m_length; }

    TtkTokenKind tokenKind() const { return m_token; }
    int tokenStart() const { return m_tokenStart; }
    int tokenLength() const { return m_pos - m_tokenStart; }

    TRangeState range() const { return m_range; }
    void setRange(TRangeState range) { m_range = range; }
    void resetRange() { m_range = rsUnKnown; }

    const QString &identChars() const { return m_identCharsText; }
    void setIdentChars(const QString &chars);
    bool isIdentChar(QChar c) const { return m_identCharsText.contains(c); }

private:
    char at(int pos) const { return pos < m_length ? m_data[pos] : '\0'; }
    bool isIdentByte(char c) const { return m_identBytes[static_cast<unsigned char>(c)]; }
    void commentUntil(const char *close, int closeLength, TRangeState state);
    void lineComment();
    void lineEnd();
    int utf8SequenceLength(int pos) const;

    const char *m_data = nullptr;
    int m_length = 0;
    int m_pos = 0;
    int m_tokenStart = 0;
    TtkTokenKind m_token = tkNull;
    TRangeState m_range = rsUnKnown;
    QString m_identCharsText;
    std::array<bool, 256> m_identBytes{};
};

struct P2SToken
{
    TtkTokenKind kind;
    QString text;
    bool operator==(const P2SToken &) const = default;
};

// The tokens of a text's lines (split after each line end), starting in
// `range`; the state at the end is left in `range`. For tests and tools.
QList<QList<P2SToken>> scanP2SLines(const QString &text, TRangeState &range);
QString tokenKindName(TtkTokenKind kind);
