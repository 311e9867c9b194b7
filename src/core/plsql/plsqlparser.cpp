/*
 * Keeps a text together with the list of tokens that index into it, and answers questions about
 * tokens, lines and positions from that list. Setting the syntax picks the word lists, so it comes
 * before any text is tokenized; SetText and Add then store characters in ftext and tokenize the
 * new part. Tokens hold only a kind, a 1-based position and a length, and their characters are
 * read from ftext on demand. Line queries go through an index of line-break tokens that is rebuilt
 * after the token list changes. TPLSQLLineResume works apart from the parser, on a bare text view.
 */
#include "core/plsql/plsqlparser.h"

#include "core/plsql/plsqlwords.h"
#include "core/text/unitscan.h"

#include <algorithm>
#include <limits>

namespace plsql_parser {

// Being constexpr, the table is filled at compile time, so IdentifierChars is ready before the
// run-time initialisers of other globals.
constexpr std::array<bool, 256> makeIdentifierChars()
{
    std::array<bool, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[std::size_t(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        t[std::size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        t[std::size_t(c)] = true;
    t['_'] = t['$'] = t['#'] = true;
    return t;
}

// Sums of positions and columns taken from callers, kept within int.
int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

constexpr auto kIndexOutOfRange = u"Token index out of range!";

} // namespace plsql_parser

const std::array<bool, 256> IdentifierChars = plsql_parser::makeIdentifierChars();

// ---------------------------------------------------------------------------
// Creation, text and word lists

TPLSQLParser::TPLSQLParser(TParserSyntax PSyntax, bool /*readonly: has no effect*/)
{
    SetParserSyntax(PSyntax);
}

TPLSQLParser::~TPLSQLParser() = default;

// The old tokens go first because their positions refer to the old ftext. The reservation guesses
// one token per three characters plus a margin: 3000 characters reserve 2024 records.
void TPLSQLParser::SetText(const QString &Value)
{
    Clear();
    fTokens.reserve(std::size_t(Value.size() / 3 + 1024));
    ftext = Value;
    tokenizeFrom(0);
}

// Tokens and HTML attribute lists go together, since a token refers to its list by index. Neither
// ftext nor the word lists are touched.
void TPLSQLParser::Clear()
{
    fTokens.clear();
    fHTMLAttributes.clear();
    fFindResults.clear();
    fFindExResults.clear();
    tokensChanged();
}

void TPLSQLParser::LoadFromFile(const QString &filename)
{
    SetText(StringCollection ? StringCollection->LoadStr(filename) : TStringCollection().LoadStr(filename));
}

void TPLSQLParser::SaveToFile(const QString &filename, TSaveEncodingMode SaveMode) const
{
    if (StringCollection)
        StringCollection->SaveStr(ftext, filename, SaveMode);
    else
        TStringCollection().SaveStr(ftext, filename, SaveMode);
}

// Returns the token count from before the append, which is the index of the first token of s. The
// old text length is also taken first, so that tokenizing starts at the first character of s.
int TPLSQLParser::Add(const QString &s)
{
    const int first = Count();
    const qsizetype start = ftext.size();
    ftext += s;
    tokenizeFrom(start);
    return first;
}

// Replaces all word lists, so words put in by AddKeyword, AddDatatype or AddOperator are lost and
// must be added again. Tokens already in the list keep their kinds.
void TPLSQLParser::SetParserSyntax(TParserSyntax Value)
{
    fParserSyntax = Value;
    fillWordLists();
}

namespace {

// The keyword and data type sets of one syntax, built once per process: a tokenizer
// shares them until it adds words of its own (every search item makes a tokenizer).
struct SyntaxWords
{
    // Both sets hold lower-case words; lookups must fold their argument the same way.
    QSet<QString> keywords;
    int keywordMaxLength = 0;
    QSet<QString> datatypes;
};

SyntaxWords makeSyntaxWords(bool pascal)
{
    SyntaxWords words;
    words.keywords.reserve(200);
    const auto addKeyword = [&words](const QString &w) {
        words.keywords.insert(w.toLower());
        words.keywordMaxLength = std::max(words.keywordMaxLength, int(w.size()));
    };
    for (const QString &w : plsqlwords::commonKeywords())
        addKeyword(w);
    for (const QString &w : pascal ? plsqlwords::pascalKeywords() : plsqlwords::plsqlKeywords())
        addKeyword(w);
    for (const QString &w : pascal ? plsqlwords::pascalDatatypes() : plsqlwords::plsqlDatatypes())
        words.datatypes.insert(w.toLower());
    return words;
}

const SyntaxWords &syntaxWords(bool pascal)
{
    // The first call builds both sets, whichever syntax it asks for. Initialisation of local
    // statics is thread-safe, and the sets are only read afterwards.
    static const SyntaxWords plsql = makeSyntaxWords(false);
    static const SyntaxWords pascalWords = makeSyntaxWords(true);
    return pascal ? pascalWords : plsql;
}

} // namespace

void TPLSQLParser::fillWordLists()
{
    fKeywords.clear();
    fKeywordMaxLength = 0;
    fOperators.clear();
    fDatatypes.clear();
    // Plain text leaves the lists empty and the maximum length 0, so isKeyword answers false for
    // every word.
    if (fParserSyntax == psText)
        return;
    const SyntaxWords &words = syntaxWords(fParserSyntax == psPascal);
    // QSet is implicitly shared: this assignment copies no words, and a later AddKeyword detaches
    // this parser's set without changing the one shared by the process.
    fKeywords = words.keywords;
    fKeywordMaxLength = words.keywordMaxLength;
    fDatatypes = words.datatypes;
}

void TPLSQLParser::AddKeyword(const QString &s)
{
    fKeywords.insert(s.toLower());
    // The maximum must grow with the set, because isKeyword rejects longer words without a lookup.
    fKeywordMaxLength = std::max(fKeywordMaxLength, int(s.size()));
}

void TPLSQLParser::AddDatatype(const QString &s)
{
    fDatatypes.insert(s.toLower());
}

void TPLSQLParser::AddOperator(const QString &s)
{
    // Kept sorted; the tokenizer's operators are fixed by its rules.
    fOperators.insert(std::lower_bound(fOperators.begin(), fOperators.end(), s), s);
}

bool TPLSQLParser::TokenIsDatatype(int idx) const
{
    checkIndex(idx);
    return fDatatypes.contains(GetToken(idx).toLower());
}

bool TPLSQLParser::isKeyword(QStringView word) const
{
    if (word.size() > fKeywordMaxLength || fKeywords.isEmpty())
        return false;
    // Called for every identifier of a text: fold plain ASCII words on the stack
    // and look them up without allocating. Other words take the full casing.
    QChar folded[64];
    // The loop stops at the first non-ASCII character, and the half-filled buffer is then ignored.
    // "Select" becomes "select", as 'S' is 83 and 83 + 32 is 's'. The QString made over the buffer
    // owns nothing, which is enough for a lookup that ends before the buffer does.
    if (word.size() <= qsizetype(std::size(folded))) {
        bool ascii = true;
        for (qsizetype i = 0; i < word.size() && ascii; ++i) {
            const char16_t c = word[i].unicode();
            ascii = c < 128;
            folded[i] = (c >= u'A' && c <= u'Z') ? QChar(c + 32) : QChar(c);
        }
        if (ascii)
            return fKeywords.contains(QString::fromRawData(folded, word.size()));
    }
    return fKeywords.contains(word.toString().toLower());
}

// ---------------------------------------------------------------------------
// Token list housekeeping

void TPLSQLParser::checkIndex(int idx) const
{
    if (idx < 0 || idx >= Count())
        throw EPLSQLParser(QString::fromUtf16(plsql_parser::kIndexOutOfRange));
}

// The view points into ftext and is valid only until the text changes. Position 5 with length 3
// covers the 0-based offsets 4 to 6. The index is not checked here.
QStringView TPLSQLParser::tokenView(int idx) const
{
    const TTokenRecord &t = tok(idx);
    return QStringView(ftext).mid(t.TokenPos - 1, t.TokenLength);
}

// Takes a 0-based start and stores a 1-based position. Capacity grows by 2048 records up to 4096
// tokens and by half beyond that. The line-break index is not dropped here, so tokensChanged has
// to be called for the change as well.
void TPLSQLParser::appendToken(TPLSQLTokenType kind, qsizetype start0, qsizetype length)
{
    // Grow in large steps: a token list can hold as many tokens as characters.
    if (fTokens.size() + 1 >= fTokens.capacity())
        fTokens.reserve(std::max(fTokens.size() + 2048, fTokens.size() * 3 / 2));
    TTokenRecord &t = fTokens.emplace_back();
    t.TokenType = kind;
    t.TokenPos = int(start0 + 1);
    t.TokenLength = int(length);
}

// Must follow every change to the number, order or kind of tokens, since the index stores token
// indices and would otherwise give wrong lines.
void TPLSQLParser::tokensChanged()
{
    fEolIndexValid = false;
    fEolIndex.clear();
}

// Both ends are included: 2 to 4 removes three tokens. The indices must be valid; ftext, the
// positions of the remaining tokens and the find results stay as they are.
void TPLSQLParser::removeTokens(int from, int to)
{
    fTokens.erase(fTokens.begin() + from, fTokens.begin() + to + 1);
    tokensChanged();
}

// Fills mutable members from a const method, so threads sharing one parser need their own locking
// even for line queries. The reference must not be used after the token list changes.
const std::vector<int> &TPLSQLParser::eolIndex() const
{
    if (!fEolIndexValid) {
        fEolIndex.clear();
        for (int i = 0; i < Count(); ++i)
            if (tok(i).TokenType == ttEOL)
                fEolIndex.push_back(i);
        fEolIndexValid = true;
    }
    return fEolIndex;
}

// ---------------------------------------------------------------------------
// Tokens

QString TPLSQLParser::GetToken(int i) const
{
    checkIndex(i);
    return tokenView(i).toString();
}

TPLSQLTokenType TPLSQLParser::GetTokenType(int i) const
{
    checkIndex(i);
    return tok(i).TokenType;
}

int TPLSQLParser::GetTokenPosition(int i) const
{
    checkIndex(i);
    return tok(i).TokenPos;
}

void TPLSQLParser::SetTokenType(int idx, TPLSQLTokenType Value)
{
    checkIndex(idx);
    fTokens[std::size_t(idx)].TokenType = Value;
    // A change to or from ttEOL moves line numbers, so the index is dropped.
    tokensChanged();
}

int TPLSQLParser::GetTokenLength(int idx) const
{
    checkIndex(idx);
    return tok(idx).TokenLength;
}

int TPLSQLParser::GetTokenLine(int i) const
{
    checkIndex(i);
    const std::vector<int> &eols = eolIndex();
    return 1 + int(std::lower_bound(eols.begin(), eols.end(), i) - eols.begin());
}

int TPLSQLParser::GetTokenColumn(int i) const
{
    checkIndex(i);
    const std::vector<int> &eols = eolIndex();
    auto it = std::lower_bound(eols.begin(), eols.end(), i);
    if (it == eols.begin())
        return tok(i).TokenPos;
    const TTokenRecord &eol = tok(*(it - 1));
    // The column counts from the character after the previous break. A break at position 10 with
    // length 2 puts a token at position 12 in column 12 - 12 + 1 = 1.
    return tok(i).TokenPos - (eol.TokenPos + eol.TokenLength) + 1;
}

// For changing characters in place. The non-const data() detaches ftext from copies held
// elsewhere. Writes must stay within the token's length, do not update its kind, and the pointer
// ends with the next change of the text.
QChar *TPLSQLParser::GetTokenPointer(int idx)
{
    checkIndex(idx);
    return ftext.data() + (tok(idx).TokenPos - 1);
}

bool TPLSQLParser::TokenIs(int idx, const QString &s, bool CaseSensitive) const
{
    checkIndex(idx);
    if (s.size() != tok(idx).TokenLength)
        return false;
    return tokenView(idx).compare(s, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool TPLSQLParser::TokenIdentifierIs(int idx, const QString &s, bool CaseSensitive) const
{
    checkIndex(idx);
    // Text inside comments and string literals never matches, even when it reads the same.
    if (!CodeTokens.contains(tok(idx).TokenType))
        return false;
    return tokenView(idx).compare(s, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool TPLSQLParser::TokenTypeIs(int idx, TPLSQLTokenType typ) const
{
    // Unlike the getters, an index outside the list answers false instead of throwing, so callers
    // can probe neighbours freely.
    return idx >= 0 && idx < Count() && tok(idx).TokenType == typ;
}

bool TPLSQLParser::TokenTypeIsIn(int idx, TPLSQLTokenTypes typs) const
{
    return idx >= 0 && idx < Count() && typs.contains(tok(idx).TokenType);
}

QString TPLSQLParser::GetTokenRange(int idx, int idx2) const
{
    if (Count() == 0)
        return {};
    checkIndex(idx);
    QString r;
    // Only the start index is checked; an end past the list is cut to the last token, and an end
    // before the start gives an empty string.
    const int last = std::min(idx2, Count() - 1);
    for (int i = idx; i <= last; ++i)
        r += tokenView(i);
    return r;
}

QString TPLSQLParser::GetTokenRangeWithNoComments(int idx, int idx2) const
{
    if (Count() == 0)
        return {};
    checkIndex(idx);
    QString r;
    const int last = std::min(idx2, Count() - 1);
    for (int i = idx; i <= last; ++i) {
        const TTokenRecord &t = tok(i);
        // Comments turn into as many blanks as they had characters, so offsets in the result still
        // match those of the plain range.
        if (t.TokenType == ttComment || t.TokenType == ttCommentText)
            r += QString(t.TokenLength, QLatin1Char(' '));
        else
            r += tokenView(i);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Lines and positions

int TPLSQLParser::GetLineCount() const
{
    // A final line break opens no further line here: "a\n" has one line, though
    // GetStartTokenForLine(2) answers Count() for it.
    return Count() == 0 ? 0 : GetTokenLine(Count() - 1);
}

int TPLSQLParser::GetStartTokenForLine(int lin) const
{
    if (lin <= 1)
        return Count() == 0 ? -1 : 0;
    const std::vector<int> &eols = eolIndex();
    if (std::size_t(lin - 1) > eols.size())
        return -1;
    // Line n starts after break n - 1, which is entry n - 2. When the text ends with that break
    // the result equals Count(), so callers must check it before reading a token.
    return eols[std::size_t(lin - 2)] + 1;
}

int TPLSQLParser::GetEndTokenForLine(int lin) const
{
    const int start = GetStartTokenForLine(lin);
    if (start < 0 || start >= Count())
        return -1;
    // NextEOL looks strictly after its argument, so without this test an empty line would end at
    // the break of the following line.
    if (tok(start).TokenType == ttEOL)
        return start;
    return NextEOL(start);
}

// Yields an inclusive range without the line break. An empty line gives last = first - 1 and a
// line that does not exist gives 0 and -1, so callers test last < first for both.
void TPLSQLParser::lineTokenRange(int lin, int &first, int &last) const
{
    first = GetStartTokenForLine(lin);
    last = GetEndTokenForLine(lin);
    if (first < 0 || last < 0) {
        first = 0;
        last = -1;
        return;
    }
    if (tok(last).TokenType == ttEOL)
        --last;
}

QString TPLSQLParser::GetLine(int lin) const
{
    int first, last;
    lineTokenRange(lin, first, last);
    if (last < first)
        return {};
    return GetTokenRange(first, last);
}

QString TPLSQLParser::LineOfToken(int idx) const
{
    if (idx < 0 || idx >= Count())
        return {};
    const int last = tok(idx).TokenType == ttEOL ? idx : NextEOL(idx);
    QString r = GetTokenRange(PreviousSOL(idx), last);
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}

int TPLSQLParser::RowColumnToPos(int row, int column) const
{
    if (row <= 1)
        return column;
    // A start equal to Count() is the empty row after a final break, placed one past the text: for
    // "a\n", row 2 column 1 is position 3.
    const int start = GetStartTokenForLine(row);
    qint64 rowStart = 1;
    if (start >= 0 && start < Count())
        rowStart = tok(start).TokenPos;
    else if (start >= 0)
        rowStart = ftext.size() + 1;
    // Added in 64 bits and then clamped: row start 10 with column 2147483647 would overflow int
    // and gives 2147483647 instead.
    return plsql_parser::clampToInt(rowStart + column - 1);
}

int TPLSQLParser::GetTokenIndexAtPosition(int position, bool ignoreEOL) const
{
    if (position < 1 || Count() == 0)
        return -1;
    int found = -1;
    // Every position from the start of the last token on, even past the end of the text, belongs
    // to that token. Below it a binary search relies on tokens being in text order, and a position
    // that no token covers stays at -1.
    if (position >= tok(Count() - 1).TokenPos) {
        found = Count() - 1;
    } else {
        int low = 0;
        int high = Count() - 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            const TTokenRecord &t = tok(mid);
            if (position < t.TokenPos)
                high = mid - 1;
            else if (position >= t.TokenPos + t.TokenLength)
                low = mid + 1;
            else {
                found = mid;
                break;
            }
        }
    }
    // A position right at a line break also marks the end of the token before it. In "ab\n",
    // position 3 gives the break, or "ab" with ignoreEOL.
    if (found > 0 && ignoreEOL && tok(found).TokenType == ttEOL && tok(found).TokenPos == position)
        return found - 1;
    return found;
}

int TPLSQLParser::GetTokenIndexAtRowColumn(int row, int column, bool ignoreEOL) const
{
    // The column is not held to the row's length, so a large one lands on a later line.
    return GetTokenIndexAtPosition(plsql_parser::clampToInt(qint64(RowColumnToPos(row, 1)) + column - 1), ignoreEOL);
}

// ---------------------------------------------------------------------------
// Navigation

int TPLSQLParser::NextIdentifier(int idx) const
{
    // Stops at any content token, thus also at operators, separators and numbers. The search
    // excludes idx itself, and a negative idx starts at token 0, which FirstIdentifier uses.
    for (int i = indexAfter(idx); i < Count(); ++i)
        if (ContentTokens.contains(tok(i).TokenType))
            return i;
    return -1;
}

int TPLSQLParser::PreviousIdentifier(int idx) const
{
    for (int i = indexBefore(idx); i >= 0; --i)
        if (ContentTokens.contains(tok(i).TokenType))
            return i;
    return -1;
}

// Moves idx only on a match, so calls can be chained to test a sequence of words: after a mismatch
// idx still stands on the last word that matched.
bool TPLSQLParser::NextIdentifierIsEqual(const QString &s, int &idx) const
{
    const int next = idx < 0 ? FirstIdentifier() : NextIdentifier(idx);
    if (next < 0 || tokenView(next).compare(s, Qt::CaseInsensitive) != 0)
        return false;
    idx = next;
    return true;
}

// Without a later break the answer is the last token, or -1 for an empty list, so the result need
// not be a ttEOL.
int TPLSQLParser::NextEOL(int idx) const
{
    if (idx >= Count() - 1)
        return Count() - 1;
    const std::vector<int> &eols = eolIndex();
    auto it = std::upper_bound(eols.begin(), eols.end(), idx);
    return it == eols.end() ? Count() - 1 : *it;
}

int TPLSQLParser::NextEOS(int idx) const
{
    if (idx >= Count() - 1)
        return Count() - 1;
    for (int i = std::max(idx + 1, 0); i < Count(); ++i)
        if (tok(i).TokenType == ttEOS)
            return i;
    return Count() - 1;
}

int TPLSQLParser::PreviousSOL(int idx) const
{
    if (idx < 0)
        return 0;
    // Allows idx to be Count() while keeping idx - 1 valid. Looking only at the token before makes
    // a break part of the line it ends: with a break at token 3, index 6 gives 4 and index 3 gives
    // 0.
    idx = std::min(idx, Count());
    while (idx > 0 && tok(idx - 1).TokenType != ttEOL)
        --idx;
    return idx;
}

int TPLSQLParser::PreviousSOS(int idx) const
{
    if (idx <= 0)
        return 0;
    // As with lines, a ttEOS token counts to the statement it ends.
    idx = std::min(idx, Count());
    while (idx > 0 && tok(idx - 1).TokenType != ttEOS)
        --idx;
    return idx;
}

// ---------------------------------------------------------------------------
// Resuming the tokenizer at a line start

bool TPLSQLLineResume::CanResumeAt(qsizetype lineStart)
{
    if (lineStart > m_scanned) {
        const QStringView part = m_text.sliced(m_scanned, lineStart - m_scanned);
        const auto next = [&part](qsizetype from) { return unitscan::indexOfAny(part, from, u'/', u'\r', u'\x2028'); };
        for (qsizetype at = next(0); at >= 0; at = next(at + 1))
            note(m_scanned + at);
        m_scanned = lineStart;
    }
    // Lines agree while no U+2028 and no CR without LF has come. When the last "/*"
    // before the line start is followed by a "*/" before it, no comment is open there,
    // whether or not that "/*" opened one (it may stand in a string).
    if (m_disagreeAt < lineStart)
        return false;
    // Earlier calls may have read past this line start, so openers at or beyond it are left out.
    const auto after = std::lower_bound(m_openers.begin(), m_openers.end(), lineStart);
    if (after == m_openers.begin())
        return true;
    const qsizetype closer = closerOf(*(after - 1));
    return closer >= 0 && closer + 2 <= lineStart;
}

// Shares m_scanned with CanResumeAt: breaks that a CanResumeAt call has already passed are not
// counted here. With 100 units read, asking for 80 gives 0.
qsizetype TPLSQLLineResume::CountLineBreaks(qsizetype to)
{
    to = std::min(to, m_text.size());
    if (to <= m_scanned)
        return 0;
    const qsizetype count = unitscan::countOfVisitingAny(
        m_text, m_scanned, to, u'\n', [this](qsizetype at) { note(at); }, u'/', u'\r', u'\x2028');
    m_scanned = to;
    return count;
}

// Must be called with ascending offsets, since CanResumeAt searches m_openers by bisection.
void TPLSQLLineResume::note(qsizetype at)
{
    const bool followed = at + 1 < m_text.size();
    switch (m_text[at].unicode()) {
    case u'/':
        if (followed && m_text[at + 1] == u'*')
            m_openers.push_back(at);
        break;
    case u'\r':
        // A CR at the very end of the text has no LF after it and counts as a lone one.
        if (!(followed && m_text[at + 1] == u'\n'))
            m_disagreeAt = std::min(m_disagreeAt, at);
        break;
    default: m_disagreeAt = std::min(m_disagreeAt, at); break;
    }
}

qsizetype TPLSQLLineResume::closerOf(qsizetype opener)
{
    if (opener == m_closerFrom)
        return m_closer;
    // The first "*/" after an earlier "/*" is the first after this one as well when it
    // lies past this one, and none after the earlier one means none after this one:
    // asked in order, the text is searched once.
    const bool known = m_closerFrom >= 0 && opener > m_closerFrom && (m_closer < 0 || m_closer >= opener + 2);
    if (!known)
        m_closer = m_text.indexOf(QStringView(u"*/"), opener + 2);
    m_closerFrom = opener;
    return m_closer;
}
