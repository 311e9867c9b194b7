#pragma once

#include "core/system/quelvarexception.h"

// The source tokenizer: one text and the flat list of tokens that cover it,
// character for character, in one of three syntaxes (PL/SQL, the Pascal-like
// script language, plain text). Token indices count from 0, text positions and
// line numbers from 1; searches answer -1 for "not found".

#include "core/text/stringcollection.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

enum TParserSyntax : std::uint8_t { psPLSQL = 0, psPascal = 1, psText = 2 };

enum TPLSQLTokenType : std::uint8_t {
    ttIdentifier = 0,
    ttKeyword = 1,
    ttComment = 2,
    ttCommentText = 3,
    ttNumber = 4,
    ttString = 5,
    ttStringText = 6,
    ttOperator = 7,
    ttSeparator = 8,
    ttEOS = 9,
    ttEOL = 10,
    ttWhitespace = 11,
    ttUnknown = 12
};

// A set of token kinds (one bit per kind).
class TPLSQLTokenTypes
{
public:
    constexpr TPLSQLTokenTypes() = default;
    constexpr TPLSQLTokenTypes(std::initializer_list<TPLSQLTokenType> kinds)
    {
        for (TPLSQLTokenType k : kinds)
            m_bits |= bit(k);
    }
    constexpr bool contains(TPLSQLTokenType k) const { return (m_bits & bit(k)) != 0; }
    constexpr void insert(TPLSQLTokenType k) { m_bits |= bit(k); }
    constexpr bool operator==(const TPLSQLTokenTypes &) const = default;

private:
    static constexpr std::uint16_t bit(TPLSQLTokenType k) { return std::uint16_t(1u << unsigned(k)); }
    std::uint16_t m_bits = 0;
};

// Everything that carries meaning: no comments, quotes, line breaks or blanks.
inline constexpr TPLSQLTokenTypes ContentTokens{ttIdentifier, ttKeyword, ttNumber, ttStringText,
                                                ttOperator,   ttSeparator, ttEOS, ttUnknown};
// Content tokens without the text inside string literals.
inline constexpr TPLSQLTokenTypes CodeTokens{ttIdentifier, ttKeyword, ttNumber, ttOperator,
                                             ttSeparator,  ttEOS,     ttUnknown};

enum TPLSQLParamCallType : std::uint8_t { pcByPosition = 0, pcByName = 1, pcDeclaration = 2 };

enum TPLSQLTokenRangeType : std::uint8_t { trtString = 0, trtNumber = 1, trtIdentifier = 2, trtMixed = 3 };

// Word characters of the lower code range: letters, digits, "_", "$" and "#".
// A constant table, so it needs no set-up and any thread may read it.
extern const std::array<bool, 256> IdentifierChars;

class EPLSQLParser : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// A regular expression that does not compile.
class ERegularExpression : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

class TPLSQLParser;

// Which entry of its parser's HTML attribute lists a token owns, or none. Moving a
// token hands the entry on, so that no two tokens share one.
class TTokenAttributesRef
{
public:
    static constexpr int kNone = -1;

    TTokenAttributesRef() = default;
    explicit TTokenAttributesRef(int index) : m_index(index) {}
    TTokenAttributesRef(TTokenAttributesRef &&other) noexcept : m_index(std::exchange(other.m_index, kNone)) {}
    TTokenAttributesRef &operator=(TTokenAttributesRef &&other) noexcept
    {
        m_index = std::exchange(other.m_index, kNone);
        return *this;
    }
    TTokenAttributesRef(const TTokenAttributesRef &) = delete;
    TTokenAttributesRef &operator=(const TTokenAttributesRef &) = delete;

    bool isSet() const { return m_index != kNone; }
    int index() const { return m_index; }

private:
    int m_index = kNone;
};

// A token's kind and where it stands in its parser's text. A text holds millions of
// them, so the record stays small (16 bytes): its characters are read through the
// parser, and its HTML attributes are kept there too.
struct TTokenRecord
{
    TPLSQLTokenType TokenType = ttUnknown;
    int TokenPos = 0;
    int TokenLength = 0;
    // "name=value" entries for the HTML output; absent until the first one is added.
    TTokenAttributesRef HTMLAttributes;
};
static_assert(sizeof(TTokenRecord) == 16);

// A character to put into the text without parsing it again: before the character
// at Position (1-based), or, when AfterPrevious is set, after the one before it, so
// that it ends the token that character belongs to.
struct TTextMarker
{
    int Position = 0;
    char16_t Marker = 0;
    bool AfterPrevious = false;
};

// Where a piece lies in one of several strings: the string's index, the piece's 0-based
// start in it and its length.
struct TTextSpan
{
    int Text = 0;
    qsizetype Start = 0;
    qsizetype Length = 0;
};

// The token kind's highlight marker (a character of HighlightMarker), or 0 for kinds
// shown unmarked.
char16_t TokenHighlightMarker(TPLSQLTokenType kind);

struct findexrec
{
    int pos = 0; // 1-based position of the match in the text
    int len = 0;
    QString match;
};

class TPLSQLParser
{
public:
    explicit TPLSQLParser(TParserSyntax PSyntax, bool readonly = false);
    virtual ~TPLSQLParser();
    TPLSQLParser(const TPLSQLParser &) = delete;
    TPLSQLParser &operator=(const TPLSQLParser &) = delete;

    // --- text and word lists ---
    virtual void SetText(const QString &Value);
    virtual void Clear();
    const QString &Text() const { return ftext; }
    // Reads the file (encoding from its leading bytes) and tokenizes it.
    void LoadFromFile(const QString &filename);
    void SaveToFile(const QString &filename, TSaveEncodingMode SaveMode) const;
    int Add(const QString &s);

    TParserSyntax ParserSyntax() const { return fParserSyntax; }
    void SetParserSyntax(TParserSyntax Value);
    void AddKeyword(const QString &s);
    void AddDatatype(const QString &s);
    void AddOperator(const QString &s);
    bool TokenIsDatatype(int idx) const;

    // --- tokens ---
    int Count() const { return int(fTokens.size()); }
    QString GetToken(int i) const;
    TPLSQLTokenType GetTokenType(int i) const;
    int GetTokenPosition(int i) const;
    void SetTokenType(int idx, TPLSQLTokenType Value);
    int GetTokenLength(int idx) const;
    int GetTokenLine(int i) const;
    int GetTokenColumn(int i) const;
    QChar *GetTokenPointer(int idx);
    bool TokenIs(int idx, const QString &s, bool CaseSensitive) const;
    bool TokenIdentifierIs(int idx, const QString &s, bool CaseSensitive) const;
    bool TokenTypeIs(int idx, TPLSQLTokenType typ) const;
    bool TokenTypeIsIn(int idx, TPLSQLTokenTypes typs) const;
    QString GetTokenRange(int idx, int idx2) const;
    QString GetTokenRangeWithNoComments(int idx, int idx2) const;

    // --- lines and positions ---
    int GetLineCount() const;
    int LineCount() const { return GetLineCount(); }
    int GetStartTokenForLine(int lin) const;
    int GetEndTokenForLine(int lin) const;
    QString GetLine(int lin) const;
    QString LineOfToken(int idx) const;
    int RowColumnToPos(int row, int column) const;
    int GetTokenIndexAtPosition(int position, bool ignoreEOL) const;
    int GetTokenIndexAtRowColumn(int row, int column, bool ignoreEOL) const;

    // --- navigation ---
    virtual int NextIdentifier(int idx) const;
    virtual int PreviousIdentifier(int idx) const;
    int FirstIdentifier() const { return NextIdentifier(-1); }
    int LastIdentifier() const { return PreviousIdentifier(Count()); }
    bool NextIdentifierIsEqual(const QString &s, int &idx) const;
    int NextEOL(int idx) const;
    int NextEOS(int idx) const;
    int PreviousSOL(int idx) const;
    int PreviousEOL(int idx) const { return PreviousSOL(idx) - 1; }
    int PreviousSOS(int idx) const;
    int PreviousEOS(int idx) const { return PreviousSOS(idx) - 1; }

    // --- find results (token indices) ---
    int FindCount() const { return int(fFindResults.size()); }
    void FindResultsClear();
    int FindResultsExists(int idx) const;
    int FindResultsAdd(int idx);
    void FindResultsDelete(int i);
    int GetFindResults(int i) const;
    void SetFindResults(int i, int Value);

    // --- mask search (whole token text, "*" and "?") ---
    bool Find(const QString &findstr);
    bool FindIdentifiers(const QString &findstr);
    int FindFirst(const QString &s) const { return FindNext(s, -1); }
    int FindNext(const QString &s, int idx) const;
    int FindPrevious(const QString &s, int idx) const;
    int FindFirstIdentifier(const QString &s) const { return FindNextIdentifier(s, -1); }
    int FindNextIdentifier(const QString &s, int idx) const;
    int FindPreviousIdentifier(const QString &s, int idx) const;
    bool TokenIsLike(int idx, const QString &s, bool CaseSensitive) const;
    bool TokenIdentifierIsLike(int idx, const QString &s, bool CaseSensitive) const;

    // --- regular-expression search ---
    bool FindEx(const QString &Expression, bool IgnoreComments, bool IgnoreStrings);
    bool FindEx(const QRegularExpression &regex, bool ignoreComments, bool ignoreStrings);
    int FindExCount() const { return int(fFindExResults.size()); }
    void FindExResultsClear();
    void FindExResultsDelete(int i);
    QString GetFindExResults(int i) const;
    int GetFindExResultsPos(int i) const;
    int GetFindExResultsLen(int i) const;

    // --- parentheses ---
    int FindOpeningParen(int idx) const;
    int FindClosingParen(int idx) const;

    // --- editing ---
    void ReplaceFindResults(const QString &s);
    void ReplaceIdentifiers(const QString &findstr, const QString &rplc);
    void SetToken(int i, const QString &Value);
    void ChangeTokenNoParse(int idx, const QString &s);
    // Puts every marker into the token it belongs to, in one pass over the text; the
    // markers are in text order (at one place, in the order given). Markers outside the
    // text are left out.
    void InsertMarkersNoParse(const std::vector<TTextMarker> &markers);
    void DeleteNoAdjust(int idx);
    void Delete(int idx);
    void DeleteRange(int iFrom, int iTo);
    int InsertBefore(const QString &s, int idx);
    int InsertAfter(const QString &s, int idx) { return InsertBefore(s, idx >= Count() ? Count() : idx + 1); }
    void InsertText(const QString &s, int ps);
    void DeleteText(int posStart, int posEnd);

    // --- stripping and blanking ---
    void StripComments();
    void StripWhitespaces();
    void StripStrings();
    void StripInfoTokens();
    void MergeDotInIdentifiers();
    void BlendoutComments();
    void BlendoutStrings();

    // --- call analysis ---
    TPLSQLParamCallType GetIdentifierCallType(int idx) const;
    int GetIdentifierParamCount(int idx) const;
    void GetIdentifierParamValueRange(int idx, int Par, const QString &ParName, int &idxs, int &idxe) const;
    QString GetIdentifierParamValue(int idx, int Par, const QString &ParName, bool IncludeWhitespace) const;
    void SetIdentifierParamValue(int idx, int Par, const QString &ParName, const QString &ParValue);
    TPLSQLTokenType GetIdentifierParamType(int idx, int Par, const QString &ParName) const;
    TPLSQLTokenRangeType GetTokenRangeValue(int idx, int idx2, QString &s) const;
    bool IdentifierInStatment(int idx, const QString &s) const;

    // --- commenting out ---
    void CommentOutRange(int iFrom, int iTo);
    void CommentOutPLSQLLineOfToken(int idx);

    // --- highlight markers and HTML ---
    QString GetTokenRangeHighlighted(int idx, int idx2) const;
    QString GetSyntaxHighlighted() const;
    QString GetLineHighlighted(int lin) const;
    // Tokenizes text in this parser's syntax and words without keeping it or its tokens,
    // and writes the highlighted text of the chosen lines (0-based, ascending, lines
    // ending at "\n") one after another into strings it appends to out, each of a size
    // the heap reuses; spans receives the place of each line. A line reads as
    // GetLineHighlighted gives it after SetText(text) and InsertMarkersNoParse(markers),
    // where its line break is the only one before the next "\n" (a lone CR or a line
    // separator stays text of its line). One pass that keeps no token list of millions
    // of records, for a long text shown in full.
    void AppendLinesHighlighted(QStringView text, const std::vector<TTextMarker> &markers,
                                const std::vector<int> &lines, std::vector<QString> &out,
                                std::vector<TTextSpan> &spans) const;
    void AddHTMLAttribute(int idx, const QString &nm, const QString &val);
    void AddHTMLClass(int idx, const QString &cssclass);
    void AddHTMLBefore(int idx, const QString &html);
    void AddHTMLAfter(int idx, const QString &html);
    void AddHTMLLink(int fromidx, int toidx, const QString &url);
    void AddHTMLLinkAnchor(int idx, const QString &anchorname);
    QString GetTokenRangeHTML(int idx, int idx2) const;
    QString GetHtmlLine(int lin) const;
    QString GetHtml() const;
    QString Html() const { return GetHtml(); }

private:

    void checkIndex(int idx) const;
    // The neighbours of any index, kept within -1..Count() without overflow.
    int indexAfter(int idx) const { return idx < 0 ? 0 : (idx >= Count() ? Count() : idx + 1); }
    int indexBefore(int idx) const { return idx <= 0 ? -1 : std::min(idx, Count()) - 1; }
    const TTokenRecord &tok(int idx) const { return fTokens[std::size_t(idx)]; }
    QStringView tokenView(int idx) const;
    // How often the code token text stands between the tokens o and c, outside nested parentheses.
    int countTopLevel(int o, int c, QStringView text) const;
    void appendToken(TPLSQLTokenType kind, qsizetype start0, qsizetype length);
    void tokenizeFrom(qsizetype start0);
    // The tokenizing rules: calls take(kind, start0, length) for every token of text
    // from offset start0 on, before plainTextPass merges the words of plain text.
    template <typename Take>
    void forEachToken(QStringView text, qsizetype start0, Take &&take) const;
    void plainTextPass();
    bool isKeyword(QStringView word) const;
    void fillWordLists();
    void tokensChanged();
    void removeTokens(int from, int to);
    void retokenizeAll();
    void retokenizeAfterEdit(int position, const QString &newText);
    int safeRestartToken(int p) const;
    void adjustFindResults(int a, int b);
    template<typename Keep>
    void stripTokens(Keep keep);
    void blendout(TPLSQLTokenType kind);
    const std::vector<int> &eolIndex() const;
    QString tokenRangeMarked(int idx, int idx2) const;
    QString tokenRangeHTML(int idx, int idx2) const;
    void lineTokenRange(int lin, int &first, int &last) const;

    QString ftext;
    QSet<QString> fKeywords;
    int fKeywordMaxLength = 0;
    std::vector<TTokenRecord> fTokens;
    // The HTML attribute lists of the tokens that have any, by TTokenAttributesRef.
    std::vector<QStringList> fHTMLAttributes;
    std::vector<int> fFindResults;
    TParserSyntax fParserSyntax = psPLSQL;
    std::vector<findexrec> fFindExResults;
    QStringList fOperators;
    QSet<QString> fDatatypes;

    // Token indices of the line breaks, built on demand and dropped on any change
    // of the token list, so that line queries stay fast on large units.
    mutable std::vector<int> fEolIndex;
    mutable bool fEolIndexValid = false;
};

// Finds the line starts of a PL/SQL text from which the tokenizer may start afresh:
// tokenizing the rest of the text from there gives the same tokens, and the same line
// numbers counted from there, as tokenizing the whole text. Only a block comment
// carries the tokenizer's state over a line break, and only "\n" and "\r\n" must end
// the lines before it for the line numbers to agree. Lets a caller that shows a few
// lines of a long text tokenize just those lines.
class TPLSQLLineResume
{
public:
    explicit TPLSQLLineResume(QStringView text) : m_text(text) {}
    // lineStart: 0 or an offset just after a "\n". The text is read up to the furthest
    // line start asked so far, once.
    bool CanResumeAt(qsizetype lineStart);
    // The number of "\n" in the text from where it was read so far up to `to`, reading on
    // the way what CanResumeAt needs: one pass for a caller that counts lines anyway.
    // Counts nothing when `to` lies before where it was read so far.
    qsizetype CountLineBreaks(qsizetype to);

private:
    // Takes in one unit the scans look for, other than "\n".
    void note(qsizetype at);
    // The first "*/" after the "/*" at opener; -1 when none.
    qsizetype closerOf(qsizetype opener);

    QStringView m_text;
    qsizetype m_scanned = 0;
    // Offsets of every "/*" before m_scanned, in order.
    std::vector<qsizetype> m_openers;
    // The first unit after which the lines no longer agree (a CR without LF, U+2028).
    qsizetype m_disagreeAt = std::numeric_limits<qsizetype>::max();
    // The last opener whose closer was looked for, and that closer.
    qsizetype m_closerFrom = -1;
    qsizetype m_closer = -1;
};

