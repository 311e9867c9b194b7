// Finding tokens: the list of found token indices, mask and regular-expression
// searches and matching parentheses.

#include "core/plsql/plsqlparser.h"
#include "core/system/widemask.h"

namespace plsql_search {

constexpr auto kResultIndexOutOfRange = u"Result index out of range!";

// The negative test comes first, so the cast to an unsigned type sees no value below zero. Both
// result lists go through this check before an entry is touched.
void checkResultIndex(int i, std::size_t size)
{
    if (i < 0 || std::size_t(i) >= size)
        throw EPLSQLParser(QString::fromUtf16(kResultIndexOutOfRange));
}

// The characters of a token, each but TAB turned into a blank.
void blankSpan(QString &s, int pos, int length)
{
    // pos is 1-based. Nothing here checks the span, so pos and length must lie inside s.
    QChar *d = s.data() + (pos - 1);
    for (int k = 0; k < length; ++k)
        if (d[k] != u'\t')
            d[k] = u' ';
}

} // namespace plsql_search

// ---------------------------------------------------------------------------
// Find results

void TPLSQLParser::FindResultsClear()
{
    fFindResults.clear();
}

// The answer is a place within the list, not a token index; -1 means idx is absent.
int TPLSQLParser::FindResultsExists(int idx) const
{
    auto it = std::find(fFindResults.begin(), fFindResults.end(), idx);
    return it == fFindResults.end() ? -1 : int(it - fFindResults.begin());
}

// Keeps the list free of duplicates: a known index gives back its existing place, a new one goes
// to the end. Adding 7 to the list 3, 7 returns 1 and changes nothing.
int TPLSQLParser::FindResultsAdd(int idx)
{
    const int existing = FindResultsExists(idx);
    if (existing >= 0)
        return existing;
    if (fFindResults.size() == fFindResults.capacity())
        fFindResults.reserve(fFindResults.size() + 64);
    fFindResults.push_back(idx);
    return int(fFindResults.size()) - 1;
}

// Entries behind i move down by one, so a loop that deletes while walking has to run from the end.
void TPLSQLParser::FindResultsDelete(int i)
{
    plsql_search::checkResultIndex(i, fFindResults.size());
    fFindResults.erase(fFindResults.begin() + i);
}

int TPLSQLParser::GetFindResults(int i) const
{
    plsql_search::checkResultIndex(i, fFindResults.size());
    return fFindResults[std::size_t(i)];
}

// Overwrites an existing entry; i equal to the list size throws, so the list cannot grow here.
void TPLSQLParser::SetFindResults(int i, int Value)
{
    plsql_search::checkResultIndex(i, fFindResults.size());
    fFindResults[std::size_t(i)] = Value;
}

// ---------------------------------------------------------------------------
// Mask search

bool TPLSQLParser::Find(const QString &findstr)
{
    // The old hits go first, so a false answer also means an empty list. FindIdentifiers fills the
    // same list and replaces these hits.
    fFindResults.clear();
    const TWideMask mask(findstr, false);
    for (int i = 0; i < Count(); ++i)
        if (ContentTokens.contains(tok(i).TokenType) && mask.Match(tokenView(i).toString()))
            FindResultsAdd(i);
    return !fFindResults.empty();
}

bool TPLSQLParser::FindIdentifiers(const QString &findstr)
{
    fFindResults.clear();
    const TWideMask mask(findstr, false);
    for (int i = 0; i < Count(); ++i)
        if (CodeTokens.contains(tok(i).TokenType) && mask.Match(tokenView(i).toString()))
            FindResultsAdd(i);
    return !fFindResults.empty();
}

// Returns a token index and leaves the result list alone, so it can be called while walking the
// hits of Find.
int TPLSQLParser::FindNext(const QString &s, int idx) const
{
    const TWideMask mask(s, false);
    TPLSQLTokenTypes kinds = ContentTokens;
    // Inserted into a local copy: comment text is searched here whatever ContentTokens holds, and
    // the shared set stays unchanged.
    kinds.insert(ttCommentText);
    for (int i = indexAfter(idx); i < Count(); ++i)
        if (kinds.contains(tok(i).TokenType) && mask.Match(tokenView(i).toString()))
            return i;
    return -1;
}

int TPLSQLParser::FindPrevious(const QString &s, int idx) const
{
    const TWideMask mask(s, false);
    for (int i = indexBefore(idx); i >= 0; --i)
        if (ContentTokens.contains(tok(i).TokenType) && mask.Match(tokenView(i).toString()))
            return i;
    return -1;
}

int TPLSQLParser::FindNextIdentifier(const QString &s, int idx) const
{
    const TWideMask mask(s, false);
    for (int i = indexAfter(idx); i < Count(); ++i)
        if (CodeTokens.contains(tok(i).TokenType) && mask.Match(tokenView(i).toString()))
            return i;
    return -1;
}

int TPLSQLParser::FindPreviousIdentifier(const QString &s, int idx) const
{
    const TWideMask mask(s, false);
    for (int i = indexBefore(idx); i >= 0; --i)
        if (CodeTokens.contains(tok(i).TokenType) && mask.Match(tokenView(i).toString()))
            return i;
    return -1;
}

bool TPLSQLParser::TokenIsLike(int idx, const QString &s, bool CaseSensitive) const
{
    checkIndex(idx);
    return MatchesWideMask(tokenView(idx).toString(), s, CaseSensitive);
}

bool TPLSQLParser::TokenIdentifierIsLike(int idx, const QString &s, bool CaseSensitive) const
{
    checkIndex(idx);
    // The kind is tested first, so a token outside CodeTokens gives false without a mask match.
    return CodeTokens.contains(tok(idx).TokenType) && TokenIsLike(idx, s, CaseSensitive);
}

// ---------------------------------------------------------------------------
// Regular-expression search

bool TPLSQLParser::FindEx(const QString &Expression, bool IgnoreComments, bool IgnoreStrings)
{
    // This overload fixes case-insensitive matching; callers who need other options pass a ready
    // QRegularExpression. A malformed pattern is caught by the other overload.
    const QRegularExpression regex(Expression, QRegularExpression::CaseInsensitiveOption);
    return FindEx(regex, IgnoreComments, IgnoreStrings);
}

bool TPLSQLParser::FindEx(const QRegularExpression &regex, bool ignoreComments, bool ignoreStrings)
{
    // Cleared before the pattern check, so an invalid expression leaves an empty list behind the
    // exception.
    fFindExResults.clear();
    if (!regex.isValid())
        throw ERegularExpression(QStringLiteral("Invalid regular expression at offset %1: %2")
                                     .arg(regex.patternErrorOffset())
                                     .arg(regex.errorString()));

    // Blanking keeps every character in place, so match positions refer to the text.
    QString search = ftext;
    if (ignoreComments || ignoreStrings) {
        for (const TTokenRecord &t : fTokens) {
            const bool isComment = t.TokenType == ttComment || t.TokenType == ttCommentText;
            if ((ignoreStrings && t.TokenType == ttStringText) || (ignoreComments && isComment))
                plsql_search::blankSpan(search, t.TokenPos, t.TokenLength);
        }
    }

    // The engine checks the whole text before every match unless told not to:
    // checked once here, the search stays linear in the length of the text.
    const QRegularExpression::MatchOptions options = QStringView(search).isValidUtf16()
        ? QRegularExpression::DontCheckSubjectStringMatchOption
        : QRegularExpression::NoMatchOption;
    qsizetype offset = 0;
    // An offset equal to the size is allowed because an empty match can sit at the very end. With
    // a* on "baa" the loop stores position 1 length 0, position 2 length 2 and position 4 length
    // 0; offset 4 then ends it.
    while (offset <= search.size()) {
        // The whole text is passed with an offset, not a cut-off tail, so a look-behind still sees
        // the characters before it.
        const QRegularExpressionMatch m = regex.match(search, offset, QRegularExpression::NormalMatch, options);
        if (!m.hasMatch())
            break;
        // Qt counts from 0, the stored position from 1. The stored text comes from the blanked
        // copy, so ignored comments and literals appear in it as blanks.
        fFindExResults.push_back({int(m.capturedStart() + 1), int(m.capturedLength()), m.captured()});
        qsizetype next = m.capturedEnd();
        // An empty match (or one that ends before the offset) moves on by one
        // character, so that the search always ends.
        if (next <= offset || m.capturedLength() == 0) {
            next = std::max(next, offset) + 1;
            // A step must not land inside a surrogate pair: after an empty match at 3, with a pair
            // at 3 and 4, the search goes on at 5.
            if (next < search.size() && search.at(next - 1).isHighSurrogate() && search.at(next).isLowSurrogate())
                ++next;
        }
        offset = next;
    }
    return !fFindExResults.empty();
}

void TPLSQLParser::FindExResultsClear()
{
    fFindExResults.clear();
}

void TPLSQLParser::FindExResultsDelete(int i)
{
    plsql_search::checkResultIndex(i, fFindExResults.size());
    fFindExResults.erase(fFindExResults.begin() + i);
}

QString TPLSQLParser::GetFindExResults(int i) const
{
    plsql_search::checkResultIndex(i, fFindExResults.size());
    return fFindExResults[std::size_t(i)].match;
}

int TPLSQLParser::GetFindExResultsPos(int i) const
{
    plsql_search::checkResultIndex(i, fFindExResults.size());
    return fFindExResults[std::size_t(i)].pos;
}

int TPLSQLParser::GetFindExResultsLen(int i) const
{
    plsql_search::checkResultIndex(i, fFindExResults.size());
    return fFindExResults[std::size_t(i)].len;
}

// ---------------------------------------------------------------------------
// Parentheses

int TPLSQLParser::FindOpeningParen(int idx) const
{
    static constexpr TPLSQLTokenTypes skipped{ttComment, ttCommentText, ttString, ttEOL, ttWhitespace};
    if (idx >= Count())
        return -1;
    for (int i = indexAfter(idx); i < Count(); ++i) {
        if (skipped.contains(tok(i).TokenType))
            continue;
        const QStringView t = tokenView(i);
        // The first token that is not skipped decides. A comment between a name and its paren is
        // passed over, but a second name there ends the search with -1.
        return (t == u"(" || t == u"[") ? i : -1;
    }
    return -1;
}

int TPLSQLParser::FindClosingParen(int idx) const
{
    checkIndex(idx);
    const QStringView open = tokenView(idx);
    // idx must be the opening paren itself, as FindOpeningParen returns it when it finds one.
    if (open != u"(" && open != u"[")
        throw EPLSQLParser(QStringLiteral("Invalid/unknown paren at start index!"));
    // Starts at 1 for the paren at idx; round and square ones share the counter. For "(a(b)c)" it
    // runs 1, 2, 1, 0, and the last paren is returned.
    int depth = 1;
    for (int i = idx + 1; i < Count(); ++i) {
        if (!CodeTokens.contains(tok(i).TokenType))
            continue;
        const QStringView t = tokenView(i);
        if (t == u"(" || t == u"[") {
            ++depth;
        } else if (t == u")" || t == u"]") {
            if (--depth == 0)
                return i;
        }
    }
    // The tokens ran out before the depth came back to 0, so the paren is not closed.
    return -1;
}
