// Editing text and tokens together, removing and blanking kinds of tokens,
// reading and rewriting call arguments, and commenting code out.

#include "core/plsql/plsqlparser.h"
#include "core/system/widemask.h"

#include <utility>
#include <vector>

namespace plsql_edit {

constexpr auto kNoParameter = u"No parameter for identifier found";

bool isWordToken(const TTokenRecord &t)
{
    return t.TokenType == ttIdentifier || t.TokenType == ttKeyword;
}

} // namespace plsql_edit

// ---------------------------------------------------------------------------
// Replacing

void TPLSQLParser::ReplaceFindResults(const QString &s)
{
    // Works from the last hit to the first, because each replacement can change the number of
    // tokens behind it and so shift the later indexes. The count is read again on every pass, as
    // SetToken edits the same result list.
    for (int i = FindCount() - 1; i >= 0; --i)
        if (i < FindCount())
            SetToken(fFindResults[std::size_t(i)], s);
}

void TPLSQLParser::ReplaceIdentifiers(const QString &findstr, const QString &rplc)
{
    // The search leaves its hits in fFindResults, and that list is what the next call rewrites, so
    // nothing may change it in between.
    FindIdentifiers(findstr);
    ReplaceFindResults(rplc);
}

// ---------------------------------------------------------------------------
// Editing text and tokens

void TPLSQLParser::SetToken(int i, const QString &Value)
{
    // Once token i is deleted, index i names the token that followed it, so inserting before i
    // puts the new text in the old place. If i was the last token, InsertBefore appends instead.
    // An empty Value only deletes, without tokenizing the text again.
    checkIndex(i);
    Delete(i);
    if (!Value.isEmpty())
        InsertBefore(Value, i);
}

void TPLSQLParser::ChangeTokenNoParse(int idx, const QString &s)
{
    // The token keeps its type whatever s contains; only its length and the positions behind it
    // are corrected. With a 3-character token at position 5 replaced by 5 characters, delta is 2
    // and the token at 8 moves to 10.
    checkIndex(idx);
    TTokenRecord &token = fTokens[std::size_t(idx)];
    ftext.replace(token.TokenPos - 1, token.TokenLength, s);
    const int delta = int(s.size()) - token.TokenLength;
    token.TokenLength = int(s.size());
    for (std::size_t k = std::size_t(idx) + 1; k < fTokens.size(); ++k)
        fTokens[k].TokenPos += delta;
}

void TPLSQLParser::InsertMarkersNoParse(const std::vector<TTextMarker> &markers)
{
    // Markers must come in ascending order: text and markers are merged in a single pass, and
    // `next` never goes back. Token types are left as they are.
    if (markers.empty() || Count() == 0)
        return;
    QString text;
    text.reserve(ftext.size() + qsizetype(markers.size()));
    std::size_t next = 0;
    int copied = 1; // the first position of the old text not yet copied
    int added = 0;  // markers written so far
    for (TTokenRecord &token : fTokens) {
        const int start = token.TokenPos;
        const int end = start + token.TokenLength;
        text += QStringView(ftext).mid(copied - 1, start - copied);
        copied = start;
        const int before = added;
        for (; next < markers.size(); ++next) {
            const TTextMarker &marker = markers[next];
            // The anchor is the character the marker belongs to, and it decides which token grows.
            // With tokens at 1..2 and 3..4, a marker at position 3 has anchor 2 and ends the first
            // token if AfterPrevious is set; otherwise it has anchor 3 and starts the second.
            const int anchor = marker.AfterPrevious ? marker.Position - 1 : marker.Position;
            if (anchor >= end)
                break;
            // The anchor lies in a stretch of text that no token covers, so the marker is dropped.
            // Markers anchored behind the last token are never reached and are dropped too.
            if (anchor < start)
                continue;
            text += QStringView(ftext).mid(copied - 1, marker.Position - copied);
            text += QChar(marker.Marker);
            copied = marker.Position;
            ++added;
        }
        text += QStringView(ftext).mid(copied - 1, end - copied);
        copied = end;
        // The start moves by the markers written before this token, and the length grows by those
        // written inside it. Both are needed to keep the token on its own characters.
        token.TokenPos = start + before;
        token.TokenLength += added - before;
    }
    // Text behind the last token is still part of ftext and has to be carried over.
    text += QStringView(ftext).mid(copied - 1);
    ftext = std::move(text);
}

void TPLSQLParser::DeleteNoAdjust(int idx)
{
    // Takes the characters and the token out together and closes the gap in the positions, without
    // tokenizing again. The find results still hold the old indexes; a caller that needs them must
    // correct them, as Delete does.
    checkIndex(idx);
    const TTokenRecord &t = tok(idx);
    const int length = t.TokenLength;
    ftext.remove(t.TokenPos - 1, length);
    for (std::size_t k = std::size_t(idx) + 1; k < fTokens.size(); ++k)
        fTokens[k].TokenPos -= length;
    removeTokens(idx, idx);
}

void TPLSQLParser::Delete(int idx)
{
    DeleteNoAdjust(idx);
    adjustFindResults(idx, idx);
}

void TPLSQLParser::DeleteRange(int iFrom, int iTo)
{
    // A reversed range is an empty one and changes nothing; otherwise both ends are checked before
    // any token goes.
    if (iTo < iFrom)
        return;
    checkIndex(iFrom);
    checkIndex(iTo);
    removeTokens(iFrom, iTo);
    adjustFindResults(iFrom, iTo);
}

void TPLSQLParser::adjustFindResults(int a, int b)
{
    // Both ends are removed, hence the + 1. With a = 4 and b = 6, a result 9 becomes 6, results 5
    // and 6 are dropped, and a result 4 stays, now naming the token that moved into that place.
    const int removed = b - a + 1;
    std::vector<int> kept;
    kept.reserve(fFindResults.capacity());
    for (int r : fFindResults) {
        if (r > b)
            kept.push_back(r - removed);
        else if (r <= a)
            kept.push_back(r);
        // Results a + 1 .. b named removed tokens.
    }
    fFindResults = std::move(kept);
}

int TPLSQLParser::InsertBefore(const QString &s, int idx)
{
    // An index at or past the end means appending, which also covers a text without tokens.
    if (idx >= Count())
        return Add(s);
    checkIndex(idx);
    // The position is taken before the tokens are rebuilt. The returned index is looked up again
    // from it, since s may join with its neighbours and idx need not name the new token any more.
    const int position = tok(idx).TokenPos;
    ftext.insert(position - 1, s);
    retokenizeAll();
    return GetTokenIndexAtPosition(position, false);
}

void TPLSQLParser::InsertText(const QString &s, int ps)
{
    // Positions count from 1, and size + 1 stands for the end of the text, so out-of-range values
    // go to the nearest end. The edit is made on a copy because retokenizeAfterEdit still needs
    // the tokens of the old text.
    const int position = int(std::clamp<qsizetype>(ps, 1, ftext.size() + 1));
    QString newText = ftext;
    newText.insert(position - 1, s);
    retokenizeAfterEdit(position, newText);
}

void TPLSQLParser::DeleteText(int posStart, int posEnd)
{
    // posEnd is exclusive: in "abcdef", 2 and 4 remove "bc". Its lower bound is the clamped start,
    // so a reversed range is empty.
    const qsizetype from = std::clamp<qsizetype>(posStart, 1, ftext.size() + 1);
    const qsizetype to = std::clamp<qsizetype>(posEnd, from, ftext.size() + 1);
    if (to == from)
        return;
    QString newText = ftext;
    newText.remove(from - 1, to - from);
    retokenizeAfterEdit(int(from), newText);
}

void TPLSQLParser::retokenizeAll()
{
    // Tokens refer to their HTML attributes by index into fHTMLAttributes, so the two lists must
    // be emptied together. Attributes added earlier are lost with every full pass.
    fTokens.clear();
    fHTMLAttributes.clear();
    // Room for about one token per three characters, plus a fixed reserve for short texts.
    fTokens.reserve(std::size_t(ftext.size() / 3 + 1024));
    tokenizeFrom(0);
}

// Tokens before the restart token keep their meaning after an edit behind them,
// provided the restart token does not depend on what precedes it: the content of
// a string or of a quoted identifier does, and so does a token behind a gap.
int TPLSQLParser::safeRestartToken(int p) const
{
    // Walks back from one word to the next until one qualifies. Token 0 has no predecessor to
    // check, so a result below 1 means that there is no restart point and the whole text must be
    // read again.
    int a = PreviousIdentifier(p);
    while (a >= 1) {
        const TTokenRecord &t = tok(a);
        const TTokenRecord &before = tok(a - 1);
        const bool insideQuotes = before.TokenType == ttString
                                  || (fParserSyntax != psText && t.TokenType == ttStringText);
        const bool afterGap = before.TokenPos + before.TokenLength != t.TokenPos;
        if (!insideQuotes && !afterGap)
            break;
        a = PreviousIdentifier(a);
    }
    return a;
}

void TPLSQLParser::retokenizeAfterEdit(int position, const QString &newText)
{
    // Looked up in the old tokens, which still describe the text before the edit.
    const int p = GetTokenIndexAtPosition(position, false);
    const int a = p < 0 ? -1 : safeRestartToken(p);
    if (a < 1) {
        SetText(newText);
        return;
    }
    // The restart position has to be read before its token is removed. Tokens before a stay
    // untouched, which is what makes a small edit in a long text cheap.
    const int restart = tok(a).TokenPos;
    removeTokens(a, Count() - 1);
    ftext = newText;
    // TokenPos counts from 1, while tokenizeFrom takes an offset from 0.
    tokenizeFrom(restart - 1);
}

// ---------------------------------------------------------------------------
// Stripping and blanking

template<typename Keep>
void TPLSQLParser::stripTokens(Keep keep)
{
    // Only the token list shrinks. ftext and the positions of the remaining tokens stay, so each
    // still points at its own characters, with gaps where tokens were dropped.
    fTokens.erase(std::remove_if(fTokens.begin(), fTokens.end(), [&](const TTokenRecord &t) { return !keep(t); }),
                  fTokens.end());
    tokensChanged();
}

void TPLSQLParser::StripComments()
{
    stripTokens([](const TTokenRecord &t) { return t.TokenType != ttComment && t.TokenType != ttCommentText; });
}

void TPLSQLParser::StripWhitespaces()
{
    stripTokens([](const TTokenRecord &t) { return t.TokenType != ttEOL && t.TokenType != ttWhitespace; });
}

void TPLSQLParser::StripStrings()
{
    stripTokens([](const TTokenRecord &t) { return t.TokenType != ttString && t.TokenType != ttStringText; });
}

void TPLSQLParser::StripInfoTokens()
{
    // ttStringText is left out on purpose of this set: the quotes go, but the content of a string
    // stays as a token.
    static constexpr TPLSQLTokenTypes info{ttComment, ttCommentText, ttString, ttEOL, ttWhitespace};
    stripTokens([](const TTokenRecord &t) { return !info.contains(t.TokenType); });
}

void TPLSQLParser::MergeDotInIdentifiers()
{
    using plsql_edit::isWordToken;
    // Tests the character in the text as well as the type, since other separators share
    // ttSeparator.
    auto isJoiner = [this](const TTokenRecord &t) {
        if (t.TokenType != ttSeparator || t.TokenLength != 1)
            return false;
        const QChar c = ftext.at(t.TokenPos - 1);
        return c == u'.' || c == u'%';
    };
    auto follows = [](const TTokenRecord &a, const TTokenRecord &b) { return a.TokenPos + a.TokenLength == b.TokenPos; };

    const std::size_t n = fTokens.size();
    std::size_t out = 0;
    std::size_t k = 0;
    // Compacts the list in place: `out` never passes k, so no token is overwritten before it has
    // been read.
    while (k < n) {
        if (out != k)
            fTokens[out] = std::move(fTokens[k]);
        ++k;
        TTokenRecord &merged = fTokens[out];
        // Only directly adjacent tokens merge, so the merged token names exactly
        // the characters of the dotted name.
        while (isWordToken(merged) && k + 1 < n && isJoiner(fTokens[k]) && isWordToken(fTokens[k + 1])
               && follows(merged, fTokens[k]) && follows(fTokens[k], fTokens[k + 1])) {
            // The merged token is tested again as the left side, so chains collapse step by step.
            // For "a.b%type" the length goes from 1 to 3 (3 + 1 - 1) and then to 8 (5 + 4 - 1),
            // and five tokens become one.
            merged.TokenLength = fTokens[k + 1].TokenPos + fTokens[k + 1].TokenLength - merged.TokenPos;
            // A name that began with a keyword becomes an identifier as soon as it is joined.
            merged.TokenType = ttIdentifier;
            k += 2;
        }
        ++out;
    }
    fTokens.erase(fTokens.begin() + qsizetype(out), fTokens.end());
    tokensChanged();
}

void TPLSQLParser::blendout(TPLSQLTokenType kind)
{
    // Overwrites characters one for one, so no position or length changes and the tokens stay
    // valid. Tabs are kept so that the columns behind them do not move.
    for (const TTokenRecord &t : fTokens) {
        if (t.TokenType != kind)
            continue;
        QChar *d = ftext.data() + (t.TokenPos - 1);
        for (int k = 0; k < t.TokenLength; ++k)
            if (d[k] != u'\t')
                d[k] = u' ';
    }
}

void TPLSQLParser::BlendoutComments()
{
    // Only the content is blanked. The delimiters have a type of their own and stay, so the text
    // still reads as a comment.
    blendout(ttCommentText);
}

void TPLSQLParser::BlendoutStrings()
{
    blendout(ttStringText);
}

// ---------------------------------------------------------------------------
// Call analysis

TPLSQLParamCallType TPLSQLParser::GetIdentifierCallType(int idx) const
{
    checkIndex(idx);
    // The word before the name tells a declaration from a call, and this is settled before the
    // parentheses are looked at.
    const int p = PreviousIdentifier(idx);
    if (p >= 0 && (TokenIsLike(p, QStringLiteral("PROCEDURE"), false) || TokenIsLike(p, QStringLiteral("FUNCTION"), false)))
        return pcDeclaration;
    const int o = FindOpeningParen(idx);
    if (o < 0)
        return pcByPosition;
    const int c = FindClosingParen(o);
    // An unclosed list gives a negative index and counts as positional.
    if (c < o)
        return pcByPosition;
    // Named notation of this call only: an "=>" inside a nested call does not count.
    return countTopLevel(o, c, u"=>") > 0 ? pcByName : pcByPosition;
}

int TPLSQLParser::GetIdentifierParamCount(int idx) const
{
    // Counts separating commas, not values: f(a, g(b, c), d) has two at the top level and gives 3.
    // No parameter list gives 0, and an unclosed one is counted to the end of the tokens.
    const int o = FindOpeningParen(idx);
    if (o < 0)
        return 0;
    int c = FindClosingParen(o);
    if (c < 0)
        c = Count();
    return 1 + countTopLevel(o, c, u",");
}

int TPLSQLParser::countTopLevel(int o, int c, QStringView text) const
{
    // Looks strictly between o and c, so the outer parentheses do not affect the depth. Kinds
    // outside CodeTokens are passed over, which keeps a comma in a comment from counting. In f(a,
    // g(b, c), d) the comma after b is met at depth 1 and ignored.
    int count = 0;
    int depth = 0;
    for (int k = o + 1; k < c; ++k) {
        if (!CodeTokens.contains(tok(k).TokenType))
            continue;
        const QStringView t = tokenView(k);
        if (t == u"(")
            ++depth;
        else if (t == u")")
            --depth;
        else if (t == text && depth == 0)
            ++count;
    }
    return count;
}

void TPLSQLParser::GetIdentifierParamValueRange(int idx, int Par, const QString &ParName, int &idxs, int &idxe) const
{
    // Without a name only the position can decide, even if the call uses named notation. With a
    // name and a call in named notation, Par is ignored.
    TPLSQLParamCallType t = GetIdentifierCallType(idx);
    if (ParName.isEmpty())
        t = pcByPosition;
    const int o = FindOpeningParen(idx);
    if (o < 0)
        throw EPLSQLParser(QString::fromUtf16(plsql_edit::kNoParameter));
    int c = FindClosingParen(o);
    if (c < 0)
        c = Count(); // an unclosed list runs to the end
    const bool positional = t == pcByPosition || t == pcDeclaration;
    const TWideMask nameMask(ParName, false);
    // These defaults are the whole list; the loop narrows them. Par counts from 0, so the first
    // positional value is found before the loop starts, and the last one keeps c - 1 as its end.
    // For empty parentheses the range has its end before its start, which callers must expect.
    int start = o + 1;
    int end = c - 1;
    bool found = positional && Par == 0;
    int depth = 0;
    int n = 0;
    for (int k = o + 1; k < c; ++k) {
        if (!CodeTokens.contains(tok(k).TokenType))
            continue;
        const QStringView text = tokenView(k);
        if (text == u"(") {
            ++depth;
        } else if (text == u")") {
            --depth;
        } else if (text == u"=>" && t == pcByName && depth == 0) {
            const int name = PreviousIdentifier(k);
            if (name >= 0 && nameMask.Match(tokenView(name).toString())) {
                found = true;
                start = k + 1;
            }
        } else if (text == u"," && depth == 0) {
            // The end test must come before the start test; otherwise the comma that opens a value
            // would close it at once. For f(a, b) and Par 1, the comma is met with n = 0, so n + 1
            // matches and the value starts behind it.
            if (found) {
                end = k - 1;
                break;
            }
            if (positional && n + 1 == Par) {
                start = k + 1;
                found = true;
            }
            ++n;
        }
    }
    if (!found)
        throw EPLSQLParser(QString::fromUtf16(plsql_edit::kNoParameter));
    idxs = start;
    idxe = end;
}

QString TPLSQLParser::GetIdentifierParamValue(int idx, int Par, const QString &ParName, bool IncludeWhitespace) const
{
    int first = 0, last = -1;
    GetIdentifierParamValueRange(idx, Par, ParName, first, last);
    if (last < first)
        return {};
    // With white space the tokens come back exactly as written; without it comments are left out
    // and the ends trimmed.
    if (IncludeWhitespace)
        return GetTokenRange(first, last);
    return GetTokenRangeWithNoComments(first, last).trimmed();
}

void TPLSQLParser::SetIdentifierParamValue(int idx, int Par, const QString &ParName, const QString &ParValue)
{
    checkIndex(idx);
    // A name without a list gets an empty one first, so that the lookup below has a range to
    // return. Only the first parameter can be created this way.
    if (Par == 0 && FindOpeningParen(idx) < 0)
        InsertAfter(QStringLiteral("()"), idx);
    int first = 0, last = -1;
    GetIdentifierParamValueRange(idx, Par, ParName, first, last);
    const int textEnd = int(ftext.size()) + 1;
    // An empty range has no token to replace, so `to` equals `from` and the value is inserted
    // there: f() with 1 becomes f(1). A start past the last token means the end of the text.
    const int from = first < Count() ? tok(first).TokenPos : textEnd;
    const int to = last >= first ? tok(last).TokenPos + tok(last).TokenLength : from;
    // The range includes the blank behind the comma, so setting Par 1 of f(a, b) to x gives
    // f(a,x).
    ftext.replace(from - 1, to - from, ParValue);
    retokenizeAll();
}

TPLSQLTokenType TPLSQLParser::GetIdentifierParamType(int idx, int Par, const QString &ParName) const
{
    int first = 0, last = -1;
    GetIdentifierParamValueRange(idx, Par, ParName, first, last);
    TPLSQLTokenTypes kinds;
    for (int k = first; k <= last; ++k) {
        const TPLSQLTokenType kind = tok(k).TokenType;
        if (kind != ttComment && kind != ttCommentText && kind != ttEOL && kind != ttWhitespace)
            kinds.insert(kind);
    }
    // A literal normally has quote and content tokens; one without content has only the quotes.
    // The set must match exactly, so a mixed expression such as 1 + x falls through to ttUnknown,
    // as does an empty value.
    if (kinds == TPLSQLTokenTypes{ttString, ttStringText} || kinds == TPLSQLTokenTypes{ttString})
        return ttString;
    if (kinds == TPLSQLTokenTypes{ttNumber})
        return ttNumber;
    if (kinds == TPLSQLTokenTypes{ttIdentifier})
        return ttIdentifier;
    return ttUnknown;
}

TPLSQLTokenRangeType TPLSQLParser::GetTokenRangeValue(int idx, int idx2, QString &s) const
{
    s.clear();
    // s collects the range without comments and layout, while `value` also leaves out quotes and
    // operators. Which of the two the caller gets depends on the counts at the end.
    int words = 0, numbers = 0, strings = 0;
    QString value;
    if (Count() > 0) {
        checkIndex(idx);
        const int last = std::min(idx2, Count() - 1);
        for (int k = idx; k <= last; ++k) {
            const TPLSQLTokenType kind = tok(k).TokenType;
            const QStringView text = tokenView(k);
            if (kind == ttIdentifier || kind == ttKeyword)
                ++words;
            else if (kind == ttNumber)
                ++numbers;
            else if (kind == ttStringText)
                ++strings;
            else if (kind == ttSeparator && (text == u"." || text == u"%"))
                --words; // a dotted name is one word
            if (kind == ttComment || kind == ttCommentText || kind == ttEOL || kind == ttWhitespace || kind == ttUnknown)
                continue;
            s += text;
            if (kind != ttOperator && kind != ttString)
                value += text;
        }
    }
    // Only string content was found, so the caller gets it without quotes and operators: 'a' ||
    // 'b' yields ab.
    if (words + numbers + strings > 0 && words == 0 && numbers == 0) {
        s = value;
        return trtString;
    }
    if (strings == 0 && words == 0)
        return trtNumber;
    if (strings == 0 && words == 1 && numbers == 0)
        return trtIdentifier;
    return trtMixed;
}

bool TPLSQLParser::IdentifierInStatment(int idx, const QString &s) const
{
    // idx may be any token of the statement; the search covers it from its start to its end and
    // ignores case.
    const int last = NextEOS(idx);
    for (int k = PreviousSOS(idx); k <= last && k < Count(); ++k)
        if (CodeTokens.contains(tok(k).TokenType) && tokenView(k).compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Commenting out

void TPLSQLParser::CommentOutRange(int iFrom, int iTo)
{
    if (Count() == 0)
        return;
    checkIndex(iFrom);
    // An end past the last token is cut back, while a bad start is left to checkIndex.
    iTo = std::min(iTo, Count() - 1);
    static constexpr TPLSQLTokenTypes layout{ttComment, ttCommentText, ttEOL, ttWhitespace};
    int f = iFrom;
    // The comment is to open directly before the first code token. A range with nothing but layout
    // and comments is left unchanged.
    while (f <= iTo && layout.contains(tok(f).TokenType))
        ++f;
    if (f > iTo)
        return;
    // Work on the text in one go: comment delimiters inside the range are
    // defused first ("/*" becomes "~*", "*/" becomes "*~", same lengths), so
    // they cannot end the new comment; then the range is wrapped.
    QString text = ftext;
    for (int a = f; a <= iTo; ++a) {
        const TTokenRecord &t = tok(a);
        if (t.TokenType != ttComment)
            continue;
        const QStringView delimiter = tokenView(a);
        if (delimiter == u"/*")
            text.replace(t.TokenPos - 1, 2, QStringLiteral("~*"));
        else if (delimiter == u"*/")
            text.replace(t.TokenPos - 1, 2, QStringLiteral("*~"));
    }
    // Positions from the token list still fit `text`, because the replacements above kept every
    // length.
    const int start = tok(f).TokenPos;
    const int end = tok(iTo).TokenPos + tok(iTo).TokenLength;
    text.insert(end - 1, QStringLiteral("*/"));
    text.insert(start - 1, QStringLiteral("/*"));
    ftext = text;
    retokenizeAll();
}

void TPLSQLParser::CommentOutPLSQLLineOfToken(int idx)
{
    // Reaches from the start to the end of the statement around idx, which may span several lines.
    checkIndex(idx);
    CommentOutRange(PreviousSOS(idx), NextEOS(idx));
}
