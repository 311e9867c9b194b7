// Searching forwards and backwards, comparisons and tests.

#include "core/text/stringcollection.h"
#include "core/text/textkit.h"
#include "core/text/unitscan.h"
#include "core/text/uppercasetable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace textkit;

namespace textkit {

int searchForward(const QString &sub, const QString &s, int startPos)
{
    // Results are 1-based and 0 means not found. QString::indexOf would report a hit for an empty
    // sub, so that case is settled here.
    if (sub.isEmpty())
        return 0;
    const qsizetype from = std::max(startPos, 1) - 1;
    if (from >= s.size())
        return 0;
    // The -1 of a failed indexOf becomes 0 through the + 1. Seeking "b" in "abcb" from startPos 3
    // gives from = 2, index 3 and result 4.
    return static_cast<int>(s.indexOf(sub, from)) + 1;
}

// One code unit upper-cased as upperUnits does, without a table look-up for ASCII.
inline char16_t upperUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return QChar(c).toUpper().unicode();
}

// The units that upper-case to each ASCII unit (two or three for a letter), found once.
const std::array<std::vector<char16_t>, 0x80> &asciiPreimages()
{
    static const auto table = [] {
        std::array<std::vector<char16_t>, 0x80> preimages;
        // Walks through all 65536 code units, which is why the table is kept after the first call.
        // ASCII lower-case letters get empty lists, as no unit upper-cases to them.
        for (int unit = 0; unit < 0x10000; ++unit)
            if (const char16_t upper = upperUnit(char16_t(unit)); upper < 0x80)
                preimages[upper].push_back(char16_t(unit));
        return preimages;
    }();
    return table;
}

// The caller must pass upperSub already upper-cased, while s is folded unit by unit during the
// search. The result is 0-based, with -1 for no match.
qsizetype indexOfUpperUnits(QStringView upperSub, QStringView s)
{
    const qsizetype n = upperSub.size();
    // The size test also keeps last, computed below, from going negative.
    if (n == 0 || n > s.size())
        return -1;
    // Searched in place: upper-casing a long text first would cost more than the search.
    const char16_t first = upperSub[0].unicode();
    const QChar *units = s.data();
    // The last start at which all of upperSub still fits: with 10 units and n = 3 it is 7, so
    // matchesAt reads no further than index 9.
    const qsizetype last = s.size() - n;
    const auto matchesAt = [&](qsizetype i) {
        // Starts at 1 because both callers have already matched the first unit.
        qsizetype k = 1;
        while (k < n && upperUnit(units[i + k].unicode()) == upperSub[k].unicode())
            ++k;
        return k == n;
    };
    // In a long text the units that can start a match are sought sixteen at a time.
    if (first < 0x80 && s.size() >= 64) {
        const std::vector<char16_t> &starters = asciiPreimages()[first];
        if (!starters.empty() && starters.size() <= 3) {
            const char16_t a = starters[0];
            // The scan takes exactly three units, so short lists repeat one: for "K" a is "K" and
            // both b and c are "k", while a digit fills all three.
            const char16_t b = starters[std::min<size_t>(1, starters.size() - 1)];
            const char16_t c = starters.back();
            // Cutting the view after last keeps each hit within the range matchesAt may read.
            const QStringView candidates = s.first(last + 1);
            for (qsizetype i = unitscan::indexOfAny(candidates, 0, a, b, c); i >= 0;
                 i = unitscan::indexOfAny(candidates, i + 1, a, b, c))
                if (matchesAt(i))
                    return i;
            // The starters include each unit that could begin a match, so the plain loop below
            // could find nothing more.
            return -1;
        }
    }
    for (qsizetype i = 0; i <= last; ++i)
        if (upperUnit(units[i].unicode()) == first && matchesAt(i))
            return i;
    return -1;
}

// The last sub starting at or before lastStart (1-based).
int searchBackward(const QString &sub, const QString &s, qsizetype lastStart)
{
    // lastStart must be at least 1: from 0 the call below would get -1, which lastIndexOf takes as
    // the last character.
    if (sub.isEmpty() || s.isEmpty() || lastStart < 1)
        return 0;
    lastStart = std::min(lastStart, s.size());
    // Seeking "a" in "banana" with lastStart 5 searches back from index 4, finds index 3 and
    // returns 4.
    return static_cast<int>(s.lastIndexOf(sub, lastStart - 1)) + 1;
}

bool sameUnit(QChar a, QChar b, bool ignoreCase)
{
    if (a == b)
        return true;
    if (!ignoreCase)
        return false;
    // The table is indexed by the raw UTF-16 unit, so it needs an entry for each of the 65536
    // values.
    const auto &upper = UpperCaseTable();
    return upper[a.unicode()] == upper[b.unicode()];
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, whose code units do not fit the
    // comparisons below.
    return c >= u'0' && c <= u'9';
}

// Digit runs from a[i] and b[j] compared digit by digit (runs with a leading zero).
int compareDigitsLeft(const QString &a, qsizetype i, const QString &b, qsizetype j)
{
    // The first differing digit decides, whatever the lengths, as with decimal places: "05" is
    // less than "5". If one run is the beginning of the other, the shorter is less.
    for (;; ++i, ++j) {
        const bool da = i < a.size() && isAsciiDigit(a[i]);
        const bool db = j < b.size() && isAsciiDigit(b[j]);
        if (!da && !db)
            return 0;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
    }
}

// Digit runs compared by value: the longer run is larger, else the first difference.
int compareDigitsRight(const QString &a, qsizetype i, const QString &b, qsizetype j)
{
    // Remembers the first difference, which counts only if both runs end together. For "12" and
    // "9" bias becomes -1, but the second run ends first and the result is 1; "123" and "124" end
    // together and give -1.
    int bias = 0;
    for (;; ++i, ++j) {
        const bool da = i < a.size() && isAsciiDigit(a[i]);
        const bool db = j < b.size() && isAsciiDigit(b[j]);
        if (!da && !db)
            return bias;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (bias == 0 && a[i] != b[j])
            bias = a[i] < b[j] ? -1 : 1;
    }
}

} // namespace textkit

// The result is the 1-based position, or 0. When case is ignored both texts are folded in full on
// each call, and the position fits s only because folding keeps the length.
int TStringCollection::PosW(const QString &SubStr, const QString &s, int StartPos, bool IgnoreCase) const
{
    if (IgnoreCase)
        return searchForward(lowerUnits(SubStr), lowerUnits(s), StartPos);
    return searchForward(SubStr, s, StartPos);
}

bool TStringCollection::PosWB(const QString &SubStr, const QString &s, int &idx, int StartPos,
                              bool IgnoreCase) const
{
    // idx is written on failure too, and is then 0.
    idx = PosW(SubStr, s, StartPos, IgnoreCase);
    return idx > 0;
}

int TStringCollection::PosC(QChar character, const QString &s, int StartPos, bool IgnoreCase) const
{
    // A StartPos of 0 or less means the first character, unlike in PosCRev.
    for (qsizetype i = std::max(StartPos, 1) - 1; i < s.size(); ++i) {
        if (sameUnit(s[i], character, IgnoreCase))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool TStringCollection::PosCB(QChar character, const QString &s, int &idx, int StartPos, bool IgnoreCase) const
{
    idx = PosC(character, s, StartPos, IgnoreCase);
    return idx > 0;
}

int TStringCollection::PosCRev(QChar character, const QString &s, int StartPos, bool IgnoreCase) const
{
    // StartPos is the first position looked at on the way back. Values past the end are clamped to
    // the size, and 0 or less finds nothing.
    for (qsizetype i = std::min<qsizetype>(StartPos, s.size()) - 1; i >= 0; --i) {
        if (sameUnit(s[i], character, IgnoreCase))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool TStringCollection::PosCBRev(QChar character, const QString &s, int &idx, int StartPos, bool IgnoreCase) const
{
    idx = PosCRev(character, s, StartPos, IgnoreCase);
    return idx > 0;
}

int TStringCollection::PosRev(const QString &SubStr, const QString &s, bool IgnoreCase) const
{
    // The size is capped because spos is an int.
    return PosRev(SubStr, s, static_cast<int>(std::min<qsizetype>(s.size(), INT_MAX)), IgnoreCase);
}

// spos limits where a match may start, not where it ends, so a match may reach beyond it. Case is
// folded upwards here but downwards in PosW, so the two may differ on unusual letters.
int TStringCollection::PosRev(const QString &SubStr, const QString &s, int spos, bool IgnoreCase) const
{
    if (IgnoreCase)
        return searchBackward(upperUnits(SubStr), upperUnits(s), spos);
    return searchBackward(SubStr, s, spos);
}

bool TStringCollection::Contains(QChar c, const QString &s) const
{
    return PosC(c, s, 0, false) > 0;
}

bool TStringCollection::Contains(const QString &substr, const QString &s) const
{
    // An empty substr gives false here, where QString::contains would give true.
    return searchForward(substr, s, 1) > 0;
}

bool TStringCollection::Contains(const QString &substr, const QString &s, int &idx) const
{
    idx = searchForward(substr, s, 1);
    return idx > 0;
}

bool TStringCollection::ContainsIC(const QString &substr, const QString &s) const
{
    // Only substr is upper-cased up front; the search folds s in place, which saves a copy of a
    // long text.
    return indexOfUpperUnits(upperUnits(substr), s) >= 0;
}

bool TStringCollection::ContainsIC(const QString &substr, const QString &s, int &idx) const
{
    // Turns the 0-based index into a 1-based position, and -1 into 0.
    idx = static_cast<int>(indexOfUpperUnits(upperUnits(substr), s)) + 1;
    return idx > 0;
}

bool TStringCollection::CharInString(QChar c, const QString &s) const
{
    return s.contains(c);
}

bool TStringCollection::InStrings(const QString &s, const QStringList &ss) const
{
    return ss.contains(s);
}

bool TStringCollection::InStringsIC(const QString &s, const QStringList &ss) const
{
    return std::any_of(ss.begin(), ss.end(), [&s](const QString &x) { return sameTextAscii(s, x); });
}

int TStringCollection::CountChars(const QString &s, QChar SearchChar) const
{
    return static_cast<int>(s.count(SearchChar));
}

int TStringCollection::CountStrings(const QString &s, const QString &SearchString) const
{
    // An empty search string would not move the loop below forward.
    if (SearchString.isEmpty())
        return 0;
    if (SearchString.size() == 1)
        return CountChars(s, SearchString[0]);
    int n = 0;
    // Hits do not overlap: "aa" is counted twice in "aaaa" and once in "aaa".
    for (qsizetype p = s.indexOf(SearchString); p >= 0; p = s.indexOf(SearchString, p + SearchString.size()))
        ++n;
    return n;
}

bool TStringCollection::IsSame(const QString &s1, const QString &s2, QChar StripChar) const
{
    // U+0000 as StripChar means that nothing is stripped.
    if (StripChar.isNull())
        return s1 == s2;
    return Strip(s1, StripChar) == Strip(s2, StripChar);
}

bool TStringCollection::IsSameIC(const QString &s1, const QString &s2) const
{
    return sameTextAscii(s1, s2);
}

bool TStringCollection::IsSameIC(const QString &s1, const QString &s2, QChar StripChar) const
{
    return sameTextAscii(Strip(s1, StripChar), Strip(s2, StripChar));
}

bool TStringCollection::IsSameIC(const QChar *s1, const QChar *s2, int ln) const
{
    // Read no further than ln characters or the terminating NUL.
    const auto view = [ln](const QChar *p) {
        // A null pointer gives an empty view, as does ln of 0 or less, so a null pointer compares
        // like an empty string.
        qsizetype n = 0;
        if (p) {
            while (n < ln && !p[n].isNull())
                ++n;
        }
        return QStringView(p, n);
    };
    return sameTextLocale(view(s1), view(s2));
}

bool TStringCollection::IsSameFirst(const QString &SubStr, const QString &s) const
{
    // If s is shorter than SubStr, left returns all of s and the comparison fails. An empty SubStr
    // matches any text, which is why Parse tests for it first.
    return QStringView(s).left(SubStr.size()) == SubStr;
}

bool TStringCollection::IsSameFirst(const QString &SubStr, const QString &s, QChar StripChar) const
{
    return IsSameFirst(Strip(SubStr, StripChar), Strip(s, StripChar));
}

bool TStringCollection::IsSameFirstIC(const QString &SubStr, const QString &s) const
{
    // Compares with sameTextLocale, whereas BeginsWithIC uses sameTextAscii, so the two are not
    // interchangeable.
    return sameTextLocale(SubStr, QStringView(s).left(SubStr.size()));
}

bool TStringCollection::IsSameFirstIC(const QString &SubStr, const QString &s, QChar StripChar) const
{
    return IsSameFirstIC(Strip(SubStr, StripChar), Strip(s, StripChar));
}

// Takes the part first and the text second, the reverse of EndsWith.
bool TStringCollection::IsLast(const QString &SubStr, const QString &s) const
{
    return s.endsWith(SubStr);
}

bool TStringCollection::BeginsWith(const QString &s, const QString &substr) const
{
    return s.startsWith(substr);
}

bool TStringCollection::BeginsWithIC(const QString &s, const QString &substr) const
{
    return sameTextAscii(QStringView(s).left(substr.size()), substr);
}

bool TStringCollection::BeginsWithAt(const QString &s, int p, const QString &substr) const
{
    return copyOf(s, p, substr.size()) == substr;
}

bool TStringCollection::EndsWith(const QString &s, const QString &substr) const
{
    return s.endsWith(substr);
}

bool TStringCollection::EndsWithIC(const QString &s, const QString &substr) const
{
    return substr.size() <= s.size() && sameTextAscii(QStringView(s).right(substr.size()), substr);
}

bool TStringCollection::IsInt(const QString &s) const
{
    if (s.isEmpty() || s.front().isSpace() || s.back().isSpace())
        return false;
    bool ok = false;
    // The value must fit an int: "2147483647" passes and "2147483648" does not.
    s.toInt(&ok, 10);
    return ok;
}

bool TStringCollection::IsDouble(const QString &s) const
{
    if (s.isEmpty() || s.front().isSpace() || s.back().isSpace())
        return false;
    bool ok = false;
    s.toDouble(&ok);
    return ok;
}

bool TStringCollection::IsNum(const QString &s) const
{
    // A minus may stand anywhere and there is no range limit, so "2024-01-31" passes while "+1"
    // and "1.5" fail. A true result does not mean that toInt will succeed.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c == u'-' || isAsciiDigit(c); });
}

bool TStringCollection::CharIsWhiteSpace(QChar c) const
{
    // Tab, the line controls and U+0085 have the category of control characters, so the category
    // test below would miss them.
    switch (c.unicode()) {
    case u' ': case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case 0x85: case 0xA0:
        return true;
    default:
        break;
    }
    const auto cat = c.category();
    return cat == QChar::Separator_Space || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

int TStringCollection::CompareInt(qint64 d1, qint64 d2) const
{
    // Comparing avoids the overflow that d1 - d2 could cause.
    return d1 < d2 ? -1 : (d1 > d2 ? 1 : 0);
}

int TStringCollection::CompareFloat(double d1, double d2) const
{
    if (d1 == d2)
        return 0;
    return d1 > d2 ? 1 : -1;
}

int TStringCollection::CompareStrNat(const QString &S1, const QString &S2) const
{
    // An empty text sorts before any other, even one of blanks only. This is decided before white
    // space is skipped.
    if (S1.isEmpty() || S2.isEmpty())
        return S1.isEmpty() ? (S2.isEmpty() ? 0 : -1) : 1;
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        // White space is skipped before each step, so "a b" equals "ab" and trailing blanks do not
        // count.
        while (i < S1.size() && CharIsWhiteSpace(S1[i]))
            ++i;
        while (j < S2.size() && CharIsWhiteSpace(S2[j]))
            ++j;
        if (i >= S1.size() || j >= S2.size())
            break;
        const QChar a = S1[i];
        const QChar b = S2[j];
        int r = 0;
        if (isAsciiDigit(a) && isAsciiDigit(b)) {
            // Without leading zeros runs compare by value, so "file2" comes before "file10". A
            // zero at the front of either run selects the digit-by-digit order, which puts "1.05"
            // before "1.5".
            r = (a == u'0' || b == u'0') ? compareDigitsLeft(S1, i, S2, j) : compareDigitsRight(S1, i, S2, j);
        } else if (a != b) {
            r = compareTextLocale(QStringView(&a, 1), QStringView(&b, 1));
        }
        if (r != 0)
            return r;
        // One unit is enough even after a digit run: a result of 0 means the runs are identical,
        // so their remaining digits compare equal again.
        ++i;
        ++j;
    }
    // One text is used up with no difference found, so the one with characters left is the larger.
    const bool end1 = i >= S1.size();
    const bool end2 = j >= S2.size();
    if (end1 && !end2)
        return -1;
    if (end2 && !end1)
        return 1;
    return 0;
}
