/*
 * Covers searching, comparing and classifying text, and the use of the shared toolkit from several
 * threads. Search results are one-based positions with 0 for a miss, and the Boolean forms hand
 * the same number back through a reference. Case-insensitive functions do not share one rule: some
 * fold ASCII letters alone, others use full casing, so a change to one must not be copied to
 * another unchecked. Natural ordering is checked in both directions.
 */
#include "text_test_support.h"

#include <atomic>
#include <thread>

using texttests::sc;

TEST(StringSearch, PositionsAreOneBasedAndZeroWhenMissing)
{
    struct PosCase
    {
        const char *name;
        // Lambdas without captures convert to plain function pointers, so each search runs in the
        // loop below and not while the table is built.
        int (*run)();
        int expected;
    };
    // Forward searches treat a start below 1 as 1, but a backward search from 0 looks at nothing.
    // In "banana" the letter a stands at 2, 4 and 6, so PosCRev gives 4 from 5 and 6 from 100. An
    // empty search text is never found. CountStrings goes on after the whole hit, which makes two
    // of "aa" in "aaaa", not three.
    const PosCase cases[] = {
        {"PosW empty SubStr", [] { return sc().PosW("", "abc", 0, false); }, 0},
        {"PosW from 3", [] { return sc().PosW("b", "abcb", 3, false); }, 4},
        {"PosW ignore case", [] { return sc().PosW("B", "abc", 0, true); }, 2},
        {"PosW start 0 counts as 1", [] { return sc().PosW("a", "abc", 0, false); }, 1},
        {"PosW negative start counts as 1", [] { return sc().PosW("a", "abc", -5, false); }, 1},
        {"PosW start past end", [] { return sc().PosW("c", "abc", 4, false); }, 0},
        {"PosW case-sensitive miss", [] { return sc().PosW("B", "abc", 0, false); }, 0},
        {"PosC", [] { return sc().PosC(u'c', "abcabc", 4, false); }, 6},
        {"PosC table case", [] { return sc().PosC(QChar(0xE4), QString("xx\u00C4"), 0, true); }, 3},
        {"PosC miss", [] { return sc().PosC(u'z', "abc", 0, true); }, 0},
        {"PosCRev start 0 searches nothing", [] { return sc().PosCRev(u'a', "banana", 0, false); }, 0},
        {"PosCRev start past end", [] { return sc().PosCRev(u'a', "banana", 100, false); }, 6},
        {"PosCRev at or before start", [] { return sc().PosCRev(u'a', "banana", 5, false); }, 4},
        {"PosCRev ignore case", [] { return sc().PosCRev(u'N', "banana", 4, true); }, 3},
        {"PosRev last", [] { return sc().PosRev("ab", "abxab", false); }, 4},
        {"PosRev ignore case", [] { return sc().PosRev("AB", "abxab", true); }, 4},
        {"PosRev before spos", [] { return sc().PosRev("ab", "abxab", 3, false); }, 1},
        {"PosRev spos past end", [] { return sc().PosRev("ab", "abxab", 99, false); }, 4},
        {"PosRev empty text", [] { return sc().PosRev("a", "", false); }, 0},
        {"PosRev empty SubStr", [] { return sc().PosRev("", "abc", false); }, 0},
        {"PosRev match must fit", [] { return sc().PosRev("abc", "xab", false); }, 0},
        {"CountStrings non-overlapping", [] { return sc().CountStrings("aaaa", "aa"); }, 2},
        {"CountStrings one char", [] { return sc().CountStrings("a,b,,c", ","); }, 3},
        {"CountStrings empty", [] { return sc().CountStrings("abc", ""); }, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(StringSearch, BooleanFormsReportThePosition)
{
    // The start value is neither a position nor the miss value, so the check for 3 proves that the
    // call wrote it.
    int idx = -1;
    EXPECT_TRUE(sc().PosWB("c", "abc", idx));
    EXPECT_EQ(idx, 3);
    EXPECT_FALSE(sc().PosCB(u'x', "abc", idx));
    // A miss overwrites the earlier position with 0, so the old value does not survive.
    EXPECT_EQ(idx, 0);
    // The last argument limits the backward search: the a at 3 is out of reach and the one at 1 is
    // reported.
    EXPECT_TRUE(sc().PosCBRev(u'a', "aba", idx, 2));
    EXPECT_EQ(idx, 1);
    EXPECT_TRUE(sc().ContainsIC("BC", "abcd", idx));
    EXPECT_EQ(idx, 2);
    // An empty text is not contained in anything here, although BeginsWith and EndsWith accept an
    // empty prefix or suffix.
    EXPECT_FALSE(sc().Contains("", "abc", idx));
    EXPECT_FALSE(sc().Contains("BC", "abcd"));
    EXPECT_TRUE(sc().Contains(u'b', "abc"));
}

TEST(StringSearch, CaseRulesDifferPerOperation)
{
    // ASCII rule: only a-z fold, so accented letters must match exactly.
    EXPECT_TRUE(sc().IsSameIC("Abc", "aBC"));
    EXPECT_FALSE(sc().IsSameIC(QString("\u00E4"), QString("\u00C4")));
    EXPECT_FALSE(sc().IsSameIC("abc", "abcd"));
    EXPECT_TRUE(sc().InStringsIC("SELECT", {"from", "select"}));
    EXPECT_FALSE(sc().InStrings("SELECT", {"from", "select"}));
    EXPECT_TRUE(sc().BeginsWithIC("Package body", "PACKAGE"));
    EXPECT_TRUE(sc().EndsWithIC("file.FMB", ".fmb"));
    // The text comes first and the suffix second; a text shorter than the suffix cannot end with
    // it.
    EXPECT_FALSE(sc().EndsWithIC("b", "ab"));
    // Locale rule: full casing of the system.
    EXPECT_TRUE(sc().IsSameFirstIC(QString("\u00C4b"), QString("\u00E4bc")));
    EXPECT_TRUE(sc().ContainsIC(QString("\u00C4"), QString("x\u00E4x")));
    const QString upper("ABC");
    const QString lower("abcdef");
    EXPECT_TRUE(sc().IsSameIC(upper.constData(), lower.constData(), 3));
    // The fourth unit compares the NUL that ends "ABC" with d, so the texts differ.
    EXPECT_FALSE(sc().IsSameIC(upper.constData(), lower.constData(), 4));
    // The pointer form stops at the terminating NUL.
    EXPECT_TRUE(sc().IsSameIC(upper.constData(), QString("abc").constData(), 10));
}

TEST(StringSearch, ContainsICInLongTextsFindsEveryCaseAtEveryOffset)
{
    // Long texts are scanned eight units at a time for the units that upper-case to the
    // first one: the word at each offset around those steps, at the very end, words
    // starting with a letter that has a non-ASCII lower form (U+017F upper-cases to S),
    // and near-misses.
    struct Case
    {
        int offset;
        QString word;
        bool found;
    };
    // The text has 100 units, so a six-letter word at 94 ends exactly at the end. Offsets 7 and 8
    // lie on both sides of a step of eight, and 63 makes the word cross from one step into the
    // next.
    const Case cases[] = {
        {0, "needle", true},       {7, "NeEdLe", true},       {8, "NEEDLE", true},
        {63, "needle", true},      {94, "needle", true},      {70, "needl", false},
        {9, "\u017Felect", true},  {40, "select", true},      {30, "nee dle", false},
    };
    for (const Case &c : cases) {
        const QString text = QString(c.offset, u'x') + c.word + QString(100 - c.offset - c.word.size(), u'y');
        // The first letter picks the search word, so the near-misses "needl" and "nee dle" are
        // searched with NEEDLE and must not be found.
        const QString word = c.word.startsWith(u'n', Qt::CaseInsensitive) ? QStringLiteral("NEEDLE") : QStringLiteral("SELECT");
        EXPECT_EQ(sc().ContainsIC(word, text), c.found) << c.offset << " " << c.word.toStdString();
        // The lower-case search must agree with the upper-case one: s and U+017F differ as units
        // but share the upper case S.
        EXPECT_EQ(sc().ContainsIC(word.toLower(), text), c.found) << c.offset;
    }
}

TEST(StringSearch, PrefixSuffixAndStripComparisons)
{
    // The extra character is left out of both texts before comparing, so both sides become "ab";
    // without it the blanks count.
    EXPECT_TRUE(sc().IsSame("a  b", " a b ", u' '));
    EXPECT_FALSE(sc().IsSame("a  b", " a b "));
    EXPECT_TRUE(sc().IsSameIC("A  b", " a B ", u' '));
    // IsSameFirst and IsLast take the part first and the text second, the reverse of BeginsWith
    // and EndsWith. Swapped arguments compile and give wrong answers without any error.
    EXPECT_TRUE(sc().IsSameFirst("", "abc"));
    EXPECT_TRUE(sc().IsSameFirst("ab", "abc"));
    EXPECT_FALSE(sc().IsSameFirst("abcd", "abc"));
    EXPECT_TRUE(sc().IsSameFirst("a b", "a  bc", u' '));
    EXPECT_TRUE(sc().EndsWith("abc", ""));
    EXPECT_FALSE(sc().EndsWith("bc", "abc"));
    EXPECT_TRUE(sc().IsLast("bc", "abc"));
    EXPECT_TRUE(sc().BeginsWith("abc", ""));
    // The position is one-based: the a of "xyabc" is at 3.
    EXPECT_TRUE(sc().BeginsWithAt("xyabc", 3, "ab"));
    EXPECT_FALSE(sc().BeginsWithAt("xyabc", 4, "ab"));
}

TEST(StringSearch, NumberTests)
{
    struct Case
    {
        const char *text;
        bool isInt, isDouble, isNum;
    };
    // IsInt ends at the 32-bit limit: 2147483647 passes and 2147483648 does not, though it is
    // still a double. IsNum is no promise that a value can be converted, as "--1" passes it and
    // fails the other two, and it refuses "1.5" and "1e3". A leading blank fails all three.
    const Case cases[] = {
        {"", false, false, false},
        {"42", true, true, true},
        {"-42", true, true, true},
        {"2147483647", true, true, true},
        {"2147483648", false, true, true},
        {"1.5", false, true, false},
        {"1,5", false, false, false},
        {" 1", false, false, false},
        {"1e3", false, true, false},
        {"--1", false, false, true},
        {"abc", false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sc().IsInt(c.text), c.isInt) << c.text;
        EXPECT_EQ(sc().IsDouble(c.text), c.isDouble) << c.text;
        EXPECT_EQ(sc().IsNum(c.text), c.isNum) << c.text;
    }
    // The decimal point does not follow the locale.
    texttests::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(sc().IsDouble("1.5"));
    EXPECT_FALSE(sc().IsDouble("1,5"));
}

TEST(StringSearch, WhiteSpaceSet)
{
    // The set reaches beyond ASCII, with the no-break space and the Unicode line and paragraph
    // separators. The second loop shows that NUL and the zero-width space are outside it. Failures
    // print the code because most of these characters are invisible.
    for (char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', u'\u0085', u'\u00A0', u'\u2003', u'\u2028',
                       u'\u2029'})
        EXPECT_TRUE(sc().CharIsWhiteSpace(QChar(c))) << int(c);
    for (char16_t c : {u'a', u'\0', u'_', u'\u200B'})
        EXPECT_FALSE(sc().CharIsWhiteSpace(QChar(c))) << int(c);
}

TEST(StringSearch, NaturalOrder)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Runs of digits compare by value, so "file9" comes before "file10", where a plain comparison
    // would put 1 before 9. A leading zero switches to digit by digit, so "x01" is before "x1"
    // because 0 < 1.
    const Case cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"file9", "file10", -1},
        {"file10", "file9", 1},
        {"item 2", "item10", -1},
        {"A1", "a1", 0},
        {"x01", "x1", -1},   // a leading zero compares digit by digit
        {"x012", "x02", -1}, // digit by digit: 1 < 2
        {"a 1", "a1", 0},    // white space is skipped
        {"abc", "abcd", -1},
        {"12a", "12b", -1},
        {"99", "100", -1},
        {"123", "124", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sc().CompareStrNat(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign; sorting with an order that breaks this rule
        // gives unreliable results.
        EXPECT_EQ(sc().CompareStrNat(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(sc().CompareInt(3, 5), -1);
    EXPECT_EQ(sc().CompareFloat(2.5, 2.5), 0);
    EXPECT_EQ(sc().CompareFloat(3.0, 2.5), 1);
}

TEST(StringSearch, ServesSeveralThreadsAtOnce)
{
    // The shared instance and its tables are read by every thread at the same time.
    const QString lines = "b10\r\nB9\r\na\r\n";
    std::vector<std::thread> threads;
    // An atomic counter, since all threads may add to it at once; the one expectation is checked
    // by the main thread at the end.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Sort does not use natural order: b10 comes before B9 because 1 < 9 as
                // characters, while CompareStrNat below puts B9 first.
                if (sc().Sort(lines) != "a\r\nb10\r\nB9\r\n")
                    ++wrong;
                if (sc().CompareStrNat("B9", "b10") != -1 || sc().PosC(u'X', "abx", 0, true) != 3)
                    ++wrong;
            }
        });
    }
    // The threads hold references to the local lines and counter, so they must end before the
    // counter is read and before these go out of scope. Destroying a thread that was not joined
    // would end the program.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
