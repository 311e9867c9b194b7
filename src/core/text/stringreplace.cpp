// Replacing, tokens, splitting and words.

#include "core/text/stringcollection.h"
#include "core/text/textkit.h"

#include <algorithm>
#include <optional>

using namespace textkit;

namespace textkit {

// U+0000 counts as a separator whatever the set holds. ExtractWord relies on this, because its
// charAt yields U+0000 for positions outside the text, which ends a word at both edges.
bool isWordSeparator(QChar c, const charArray &separators)
{
    return c.isNull() || inSet(c, separators);
}

// Whether a hit of length len at index i (0-based) in text stands as a whole
// word; `before` is the character in front of it, when it does not start the text.
bool acceptsWholeWord(std::optional<QChar> before, const QString &text, qsizetype i, qsizetype len,
                      const charArray &delims)
{
    // A set of exactly one delimiter switches the boundary test off, so each hit passes.
    if (delims.size() == 1)
        return true;
    // No character in front means the hit starts the text, which is a boundary by itself.
    if (before && !inSet(*before, delims))
        return false;
    // The end of the text is a boundary too: in "a cat" the hit "cat" has i = 2 and len = 3, so
    // after = 5 equals the size and passes.
    const qsizetype after = i + len;
    return after >= text.size() || inSet(text[after], delims);
}

} // namespace textkit

const charArray &TStringCollection::WordSeparators()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const charArray separators{u'\t', u'\r', u'\n', u' ', u';', u'-', u'+', u'*', u'/', u'=', u'(',
                                      u')',  u'[',  u']',  u'.', u',', u'"', u':', u'<', u'>', u'\''};
    return separators;
}

// Takes one token off the front of s and writes the remainder back to s, so repeated calls walk
// through the text.
QString TStringCollection::Parse(const QString &SubStr, QString &s, int Position) const
{
    // An empty separator takes the whole text as the token.
    const QString rest = (!SubStr.isEmpty() && IsSameFirst(SubStr, s)) ? After(SubStr, s, Position) : s;
    // Only the token is cut from rest, not the separator behind it. That is why the next call
    // first tests for a leading separator and drops it.
    const QString token = Before(SubStr, rest, Position);
    s = DelIfFirst(token, rest);
    return token;
}

// Works like the string version, but a single character from cSet is the separator. Only the first
// character of s is tested for one.
QString TStringCollection::Parse(const charArray &cSet, QString &s) const
{
    const QString rest = (!s.isEmpty() && inSet(s.front(), cSet)) ? After(cSet, s) : s;
    const QString token = Before(cSet, rest);
    s = DelIfFirst(token, rest);
    return token;
}

stringArray TStringCollection::Split(const QString &s, QChar splitchar) const
{
    // Empty parts are kept so that field numbers stay stable: "a,,b" split at a comma gives three
    // parts, the middle one empty.
    return s.split(splitchar, Qt::KeepEmptyParts);
}

QString TStringCollection::FirstWord(const QString &s) const
{
    return ExtractWord(s, 1, WordSeparators());
}

QString TStringCollection::LastWord(const QString &s) const
{
    // Trailing separators are skipped first, then the word is walked back to its start. For "one
    // two. " end moves from 9 to 7 and start stops at 4, giving "two". A text of separators only
    // gives an empty result.
    const charArray &separators = WordSeparators();
    qsizetype end = s.size();
    while (end > 0 && inSet(s[end - 1], separators))
        --end;
    qsizetype start = end;
    while (start > 0 && !inSet(s[start - 1], separators))
        --start;
    return s.mid(start, end - start);
}

// ps is a 1-based position inside the wanted word, and values below 2 mean the first character.
// The word is widened from there in both directions: for "ab cd" and ps = 4, start stays at 4, end
// moves to 5 and "cd" is returned.
QString TStringCollection::ExtractWord(const QString &s, int ps, const charArray &seperators) const
{
    const auto charAt = [&s](qsizetype pos) { return (pos >= 1 && pos <= s.size()) ? s[pos - 1] : QChar(0); };
    qsizetype start = ps < 2 ? 1 : ps;
    while (start > 1 && !isWordSeparator(charAt(start - 1), seperators))
        --start;
    qsizetype end = start;
    while (end + 1 <= s.size() && !isWordSeparator(charAt(end + 1), seperators))
        ++end;
    return copyOf(s, start, end - start + 1);
}

// col is added without the -1 that LineColToPos applies, so col 0 names the first character of the
// line.
QString TStringCollection::ExtractWordAt(const QString &s, int lin, int col, const charArray &seperators) const
{
    return ExtractWord(s, LineToPos(s, lin) + col, seperators);
}

QString TStringCollection::RepeatChar(QChar c, int Count) const
{
    // Zero and negative counts give an empty string, so IndentBlock can pass its size on
    // unchecked.
    return Count <= 0 ? QString() : QString(Count, c);
}

QString TStringCollection::StringOfChar(QChar Ch, int Len) const
{
    return RepeatChar(Ch, Len);
}

QString TStringCollection::RepeatString(const QString &s, int Count) const
{
    return Count <= 0 ? QString() : s.repeated(Count);
}

QString TStringCollection::Sort(const QString &s) const
{
    QStringList lines = splitLines(s);
    // A stable sort keeps lines that compare equal in their original order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString &a, const QString &b) { return compareTextLocale(a, b) < 0; });
    QString r;
    // Each line gets a CR LF, the last one included, even if s did not end with a break: "b\na"
    // becomes "a\r\nb\r\n".
    for (const QString &line : lines)
        r += line + QLatin1String("\r\n");
    return r;
}

QString TStringCollection::nvl(const QString &s1, const QString &s2) const
{
    return s1.isEmpty() ? s2 : s1;
}

QString TStringCollection::nvl(const QString &s1, const QString &s2, const QString &s3) const
{
    return !s1.isEmpty() ? s1 : (!s2.isEmpty() ? s2 : s3);
}

QString TStringCollection::IfThenElse(bool cond, const QString &s1, const QString &s2) const
{
    return cond ? s1 : s2;
}

QString TStringCollection::Replace(const QString &FindStr, const QString &ReplaceWith, const QString &InStr) const
{
    return Replace(FindStr, ReplaceWith, InStr, false, true, {});
}

QString TStringCollection::Replace(const QString &FindStr, const QString &ReplaceWith, const QString &InStr,
                                   bool CaseSensitive) const
{
    return Replace(FindStr, ReplaceWith, InStr, false, CaseSensitive, {});
}

QString TStringCollection::Replace(const QString &FindStr, const QString &ReplaceWith, const QString &InStr,
                                   bool WholeWord, bool CaseSensitive, const charArray &Delims) const
{
    // An empty needle would be found at every position without moving the search on, and the loop
    // below would not end.
    if (FindStr.isEmpty())
        return InStr;
    // One pass over the text: the same result as ReplaceFirst repeated from the
    // position after each insertion, without re-copying the text per hit.
    const QString hay = CaseSensitive ? InStr : lowerUnits(InStr);
    // Hits found in hay are used as indices into InStr, so lowerUnits must keep the number of
    // units unchanged.
    const QString needle = CaseSensitive ? FindStr : lowerUnits(FindStr);
    QString out;
    qsizetype copied = 0; // InStr is copied to out up to here
    qsizetype from = 0;
    for (qsizetype hit = hay.indexOf(needle, from); hit >= 0; hit = hay.indexOf(needle, from)) {
        // The character before a hit is what the working text holds there:
        // the end of an inserted replacement when the hit follows one directly.
        std::optional<QChar> before;
        if (hit > copied)
            before = InStr[hit - 1];
        else if (!out.isEmpty())
            before = out.back();
        if (WholeWord && !acceptsWholeWord(before, InStr, hit, FindStr.size(), Delims)) {
            // Only the search position moves. copied stays, so the rejected text reaches out with
            // the next accepted hit or at the end.
            from = hit + 1;
            continue;
        }
        out += QStringView(InStr).mid(copied, hit - copied);
        out += ReplaceWith;
        // The search goes on behind the replaced text and does not look into ReplaceWith.
        // Replacing "a" by "aa" in "aba" therefore ends, with "aabaa".
        copied = hit + FindStr.size();
        from = copied;
    }
    // An accepted hit makes copied at least 1, so 0 means nothing was replaced. An empty out would
    // not prove that, since ReplaceWith may be empty.
    if (copied == 0)
        return InStr;
    out += QStringView(InStr).mid(copied);
    return out;
}

QString TStringCollection::ReplaceFirst(const QString &FindStr, const QString &ReplaceAllStr, const QString &InStr,
                                        bool wholeword, bool CaseSensitive, const charArray &Delims,
                                        int &StartAt) const
{
    // StartAt is 1-based and goes in and out. A caller that loops must stop when it comes back as
    // 0, because passing 0 in again restarts at the first character.
    if (StartAt == 0)
        StartAt = 1;
    for (;;) {
        StartAt = PosW(FindStr, InStr, StartAt, !CaseSensitive);
        if (StartAt <= 0) {
            StartAt = 0;
            return InStr;
        }
        const qsizetype i = StartAt - 1;
        const std::optional<QChar> before = i > 0 ? std::optional<QChar>(InStr[i - 1]) : std::nullopt;
        if (!wholeword || acceptsWholeWord(before, InStr, i, FindStr.size(), Delims))
            break;
        // A hit that is not a whole word is passed by one unit, so an overlapping hit is still
        // found.
        ++StartAt;
    }
    const QString result = InStr.left(StartAt - 1) + ReplaceAllStr + InStr.mid(StartAt - 1 + FindStr.size());
    // StartAt now points just past the insertion: replacing "b" by "xy" in "abc" gives "axyc" and
    // StartAt = 4, the position of "c".
    StartAt += static_cast<int>(ReplaceAllStr.size());
    return result;
}

QString TStringCollection::ReplaceChar(const QString &s, QChar OldChar, QChar NewChar) const
{
    // QString::replace changes its object, so it works on a copy.
    return QString(s).replace(OldChar, NewChar);
}

QString TStringCollection::ReplaceChars(const QString &s, const charArray &OldChars, QChar NewChar) const
{
    QString r = s;
    for (QChar &c : r) {
        if (inSet(c, OldChars))
            c = NewChar;
    }
    return r;
}

QString TStringCollection::SlashAdd(const QString &s) const
{
    // An empty path stays empty, since adding a slash would turn it into the root.
    return (s.isEmpty() || s.endsWith(u'/')) ? s : s + u'/';
}

QString TStringCollection::SlashDel(const QString &s) const
{
    // One slash at most is removed, so "/" becomes empty and "a//" becomes "a/".
    return s.endsWith(u'/') ? s.chopped(1) : s;
}
