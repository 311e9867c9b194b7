// Trimming, purging, deleting, cutting, slicing and the text around a separator.

#include "core/text/stringcollection.h"
#include "core/text/textkit.h"

using namespace textkit;

namespace textkit {

// Cuts strings apart by character, by position or at a separator. Results come back as new
// strings, except that Cut and BreakAt also rewrite the string passed to them. Int positions count
// from 1 and are shifted to Qt's zero-based indexes here or passed on to copyOf, while firstInSet
// and lastInSet count from 0 and return -1 on a miss. The trimming and slicing variants build on
// one another. When a separator is missing, the After family returns an empty string and the
// Before family the whole text.
qsizetype firstInSet(const QString &s, const charArray &set)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (inSet(s[i], set))
            return i;
    }
    return -1;
}

qsizetype lastInSet(const QString &s, const charArray &set)
{
    // The index has to be signed: for an empty string it starts at -1, so the loop is skipped and
    // the miss is returned.
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (inSet(s[i], set))
            return i;
    }
    return -1;
}

} // namespace textkit

QString TStringCollection::Trim(const QString &s, QChar c) const
{
    return TrimRight(TrimLeft(s, c), c);
}

QString TStringCollection::TrimLeft(const QString &s, QChar c) const
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == c)
        ++i;
    return s.mid(i);
}

QString TStringCollection::TrimRight(const QString &s, QChar c) const
{
    qsizetype n = s.size();
    // The n > 0 test comes first, so a string made up wholly of c ends at length 0 without reading
    // s[-1].
    while (n > 0 && s[n - 1] == c)
        --n;
    return s.left(n);
}

QString TStringCollection::TrimLeft(const QString &s) const
{
    qsizetype i = 0;
    while (i < s.size() && CharIsWhiteSpace(s[i]))
        ++i;
    return s.mid(i);
}

QString TStringCollection::TrimRight(const QString &s) const
{
    qsizetype n = s.size();
    while (n > 0 && CharIsWhiteSpace(s[n - 1]))
        --n;
    return s.left(n);
}

QString TStringCollection::TrimWhiteSpace(const QString &s) const
{
    return PurgeWhileOuter(s, {u' ', u'\t', u'\n', u'\r'});
}

// Trims c from both ends, then shrinks each inner run of c to one. With c '-', "--a---b-" is
// trimmed to "a---b" and becomes "a-b".
QString TStringCollection::Strip(const QString &s, QChar c) const
{
    const QString t = Trim(s, c);
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Compares with the previous character of t, not of r, so the first c of a run is kept and
        // the rest are skipped.
        if (t[i] == c && i > 0 && t[i - 1] == c)
            continue;
        r.append(t[i]);
    }
    return r;
}

// Removes members of the set wherever they stand; PurgeWhile and PurgeWhileRev stop at the first
// character outside it.
QString TStringCollection::Purge(const QString &s, const charArray &cSet) const
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (!inSet(c, cSet))
            r.append(c);
    }
    return r;
}

QString TStringCollection::PurgeWhiteSpace(const QString &s) const
{
    return Purge(s, {u' ', u'\r', u'\n', u'\t'});
}

QString TStringCollection::PurgeWhile(const QString &s, const charArray &cSet) const
{
    qsizetype i = 0;
    while (i < s.size() && inSet(s[i], cSet))
        ++i;
    return s.mid(i);
}

QString TStringCollection::PurgeWhileRev(const QString &s, const charArray &cSet) const
{
    qsizetype n = s.size();
    while (n > 0 && inSet(s[n - 1], cSet))
        --n;
    return s.left(n);
}

QString TStringCollection::PurgeWhileOuter(const QString &s, const charArray &cSet) const
{
    return PurgeWhileRev(PurgeWhile(s, cSet), cSet);
}

QString TStringCollection::DelChar(const QString &s, QChar c) const
{
    QString r = s;
    r.remove(c);
    return r;
}

QString TStringCollection::Del(const QString &SubStr, const QString &s) const
{
    // An empty SubStr matches at every position and removing it shortens nothing, so the loop
    // below would never end.
    if (SubStr.isEmpty())
        return s;
    // A removal can only join a new occurrence around the place it happened,
    // so each search resumes a little before that place.
    QString r = s;
    qsizetype from = 0;
    for (qsizetype p = r.indexOf(SubStr, from); p >= 0; p = r.indexOf(SubStr, from)) {
        r.remove(p, SubStr.size());
        // Example: deleting "ab" from "aabb" hits at p = 1 and leaves "ab"; from becomes max(0, 1
        // - 2 + 1) = 0, so the newly joined "ab" is found too and the result is empty.
        from = std::max<qsizetype>(0, p - SubStr.size() + 1);
    }
    return r;
}

// Removes at most one leading occurrence, unlike Del, which repeats until none is left.
QString TStringCollection::DelIfFirst(const QString &SubStr, const QString &s) const
{
    return BeginsWith(s, SubStr) ? s.mid(SubStr.size()) : s;
}

QString TStringCollection::DelIfFirstIC(const QString &SubStr, const QString &s) const
{
    return BeginsWithIC(s, SubStr) ? s.mid(SubStr.size()) : s;
}

QString TStringCollection::DelIfLast(const QString &SubStr, const QString &s) const
{
    return EndsWith(s, SubStr) ? s.left(s.size() - SubStr.size()) : s;
}

QString TStringCollection::DelIfLastIC(const QString &SubStr, const QString &s) const
{
    return EndsWithIC(s, SubStr) ? s.left(s.size() - SubStr.size()) : s;
}

QString TStringCollection::Cut(QString &s, int Index, int Count) const
{
    // The piece must be copied before s is shortened. Index 2 and Count 3 on "abcdef" return "bcd"
    // and leave "aef".
    const QString r = copyOf(s, Index, Count);
    if (Index >= 1 && Index <= s.size() && Count > 0)
        s.remove(Index - 1, Count);
    return r;
}

// Splits s at spos and drops cutoutcount characters from there. "key=value" with spos 4 and
// cutoutcount 1 leaves "key" in s and puts "value" in sright.
void TStringCollection::BreakAt(QString &s, int spos, QString &sright, int cutoutcount) const
{
    // Both halves are cut from this copy, so writing sright or s cannot disturb the source of the
    // other.
    const QString whole = s;
    sright = copyOf(whole, qsizetype(spos) + cutoutcount, whole.size());
    s = copyOf(whole, 1, qsizetype(spos) - 1);
}

QString TStringCollection::Copy(const QString &s, int Index, int Count) const
{
    return copyOf(s, Index, Count);
}

QString TStringCollection::First(const QString &s, int count) const
{
    // QString::left returns the entire string for a negative length, so such counts are turned
    // into an empty result first.
    return count <= 0 ? QString() : s.left(count);
}

QString TStringCollection::Last(const QString &s, int count) const
{
    return count <= 0 ? QString() : s.right(count);
}

QChar TStringCollection::FirstChar(const QString &s) const
{
    // front() must not be called on an empty string. The null character returned instead looks the
    // same as a real one in the text.
    return s.isEmpty() ? QChar(0) : s.front();
}

QChar TStringCollection::LastChar(const QString &s) const
{
    return s.isEmpty() ? QChar(0) : s.back();
}

QChar TStringCollection::At(const QString &s, int Index) const
{
    return (Index >= 1 && Index <= s.size()) ? s[Index - 1] : QChar(0);
}

QString TStringCollection::SetAt(const QString &s, QChar c, int Index) const
{
    if (Index < 1 || Index > s.size())
        return s;
    QString r = s;
    r[Index - 1] = c;
    return r;
}

QString TStringCollection::Insert(const QString &SubStr, const QString &s, int Index) const
{
    // Index 1 or less inserts in front, and an index past the end appends; unclamped,
    // QString::insert would pad the gap. Widening before the subtraction keeps the smallest int
    // from overflowing.
    const qsizetype at = std::clamp<qsizetype>(qsizetype(Index) - 1, 0, s.size());
    return QString(s).insert(at, SubStr);
}

QString TStringCollection::InsertChar(QChar SubChar, const QString &s, int Index) const
{
    return Insert(QString(SubChar), s, Index);
}

QString TStringCollection::Slice(const QString &s, int spos, int epos) const
{
    // Both ends are included: 2 to 4 gives a count of 3, "bcd" out of "abcdef".
    return copyOf(s, spos, qsizetype(epos) - spos + 1);
}

QString TStringCollection::SliceA(const QString &s, int spos, int epos) const
{
    return Slice(s, spos, epos);
}

QString TStringCollection::SliceCopy(const QString &s, int spos, int epos) const
{
    return Slice(s, spos, epos);
}

QString TStringCollection::SliceCut(const QString &s, int spos, int epos) const
{
    return copyOf(s, 1, qsizetype(spos) - 1) + copyOf(s, qsizetype(epos) + 1, s.size() - epos);
}

QString TStringCollection::SliceReplace(const QString &sorig, const QString &snew, int spos, int epos) const
{
    // With epos = spos - 1 nothing is dropped and snew is simply inserted before spos.
    return copyOf(sorig, 1, qsizetype(spos) - 1) + snew + copyOf(sorig, qsizetype(epos) + 1, sorig.size() - epos);
}

QString TStringCollection::SliceOverwrite(const QString &sorig, const QString &sover, int spos) const
{
    // The replaced range is as long as sover: "XY" at 3 in "abcdef" covers 3 to 4 and gives
    // "abXYef".
    return SliceReplace(sorig, sover, spos, static_cast<int>(spos + sover.size() - 1));
}

QString TStringCollection::After(const QString &SubStr, const QString &s, int Position) const
{
    const int p = PosW(SubStr, s, Position, false);
    // p counts from 1, so p - 1 + size is the zero-based index just behind the match. An empty
    // result can mean no match or a match at the very end.
    return p > 0 ? s.mid(p - 1 + SubStr.size()) : QString();
}

QString TStringCollection::AfterIC(const QString &SubStr, const QString &s, int Position) const
{
    const int p = PosW(SubStr, s, Position, true);
    return p > 0 ? s.mid(p - 1 + SubStr.size()) : QString();
}

QString TStringCollection::After(const charArray &cSet, const QString &s) const
{
    const qsizetype i = firstInSet(s, cSet);
    return i >= 0 ? s.mid(i + 1) : QString();
}

QString TStringCollection::AfterNth(const QString &SubStr, const QString &s, int Nth) const
{
    QString r = After(SubStr, s, 0);
    // Each round searches only what the last one left: for "a,b,c" and Nth 2, "b,c" and then "c".
    // Too few separators end in an empty string.
    for (int n = 2; n <= Nth && !r.isEmpty(); ++n)
        r = After(SubStr, r, 0);
    return r;
}

QString TStringCollection::AfterRev(const QString &SubStr, const QString &s) const
{
    const int p = PosRev(SubStr, s, false);
    return p > 0 ? s.mid(p - 1 + SubStr.size()) : QString();
}

QString TStringCollection::AfterRev(const charArray &cSet, const QString &s) const
{
    const qsizetype i = lastInSet(s, cSet);
    return i >= 0 ? s.mid(i + 1) : QString();
}

QString TStringCollection::Before(const QString &SubStr, const QString &s, int Position) const
{
    const int p = PosW(SubStr, s, Position, false);
    return p > 0 ? s.left(p - 1) : s;
}

QString TStringCollection::BeforeIC(const QString &SubStr, const QString &s, int Position) const
{
    const int p = PosW(SubStr, s, Position, true);
    return p > 0 ? s.left(p - 1) : s;
}

QString TStringCollection::Before(const charArray &cSet, const QString &s) const
{
    const qsizetype i = firstInSet(s, cSet);
    return i >= 0 ? s.left(i) : s;
}

QString TStringCollection::BeforeNth(const QString &SubStr, const QString &s, int Nth) const
{
    if (Nth <= 1)
        return Before(SubStr, s, 0);
    // Each pass starts one character after the previous hit; the first pass
    // starts at position 2 and a pass after a miss starts again at 1.
    int p = 1;
    for (int n = 1; n <= Nth; ++n)
        p = PosW(SubStr, s, p + 1, false);
    // For "a,b,c" and Nth 2 the passes hit 2 and then 4, giving "a,b". Only the last pass decides:
    // if it misses, p is 0 and s comes back whole.
    return p > 0 ? s.left(p - 1) : s;
}

QString TStringCollection::BeforeRev(const QString &SubStr, const QString &s) const
{
    const int p = PosRev(SubStr, s, false);
    return p > 0 ? s.left(p - 1) : s;
}

QString TStringCollection::BeforeRev(const charArray &cSet, const QString &s) const
{
    // Cuts at the last member of the set, whichever one it is, so earlier ones stay in the result.
    const qsizetype i = lastInSet(s, cSet);
    return i >= 0 ? s.left(i) : s;
}
