/*
 * Exercises the casing, formatting, padding and encoding functions of the shared string toolkit,
 * reached through sc(). Most tests fill a table with results and expected texts, then compare them
 * in one loop that prints the case name on a mismatch. Encoders and decoders are checked against
 * fixed texts first and then against each other, so that two errors that cancel out would still
 * show.
 */
#include "text_test_support.h"

using texttests::sc;

TEST(StringCase, CasingKeepsLengthsAndPositions)
{
    // Sharp s has no single-unit upper case; it must not grow into "SS".
    const QString text("stra\u00DFe \u00E4");
    EXPECT_EQ(sc().UpperCase(text), QString("STRA\u00DFE \u00C4"));
    EXPECT_EQ(sc().LowerCase("ABC \u00C4"), QString("abc \u00E4"));
    // A surrogate pair is left as it is rather than broken.
    const QString emoji = QString::fromUcs4(U"a\U0001F600");
    // The text has three units: the letter and the two surrogates of one emoji.
    EXPECT_EQ(sc().UpperCase(emoji).size(), emoji.size());
}

TEST(StringCase, CapitalizeAndToChar)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    // The results are computed while the table is built, so an exception from one entry ends the
    // test before any comparison runs.
    const Case cases[] = {
        {"words", sc().Capitalize("hELLO wORLD"), "Hello World"},
        {"after punctuation and digits", sc().Capitalize("a.b-c(d)1e_f"), "A.B-C(D)1E_F"},
        {"not after symbols", sc().Capitalize("a+b=c$d"), "A+b=c$d"},
        {"empty", sc().Capitalize(""), ""},
        {"to_char capitalize", sc().to_char("foo bar", "CAPITALIZE"), "Foo Bar"},
        {"to_char upper", sc().to_char("foo", "Upper"), "FOO"},
        {"to_char lower", sc().to_char("FOO", "lower"), "foo"},
        {"to_char empty format", sc().to_char("FoO", ""), "FoO"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;

    // A plain try block is used because the message is checked too. It names the format in lower
    // case, "title" for "Title"; format names match in any case, as "Upper" and "CAPITALIZE" show
    // above.
    try {
        sc().to_char("x", "Title");
        FAIL() << "no error for an unknown format";
    } catch (const TextError &e) {
        EXPECT_EQ(e.message(), "ERROR: Invalid String Format [title] specified");
    }
}

TEST(StringCase, ToCharOfNumbersAndDates)
{
    // German writes a decimal comma, so 1.5 becomes "1,5", yet 1234567 gets no group separators.
    // The format text has no effect on numbers here.
    texttests::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(sc().to_char(1.5, "ignored"), "1,5");
    EXPECT_EQ(sc().to_char(1234567.0, ""), "1234567");
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
    // In this format mm is the month (03) and nn the minute (06), which differs from Qt's own MM
    // and mm.
    EXPECT_EQ(sc().to_char(when, "yyyy-mm-dd hh:nn:ss"), "2021-03-04 05:06:07");
}

TEST(StringCase, PaddingCentringAndShortening)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    // An odd remainder in Center goes to the left: three spare places around "abc" become two and
    // one. Shorten counts its three dots in the limit, so 5 keeps two letters, but a limit of 2
    // still returns all three dots. TruncPath puts in the dots even when the path fits, and its
    // result may exceed the limit: 22 units for a limit of 20.
    const Case cases[] = {
        {"PadLeft", sc().PadLeft("7", 3, u'0'), "007"},
        {"PadLeft long enough", sc().PadLeft("1234", 3, u'0'), "1234"},
        {"PadRight", sc().PadRight("ab", 4, u'.'), "ab.."},
        {"Center even", sc().Center("ab", 6, u'*'), "**ab**"},
        {"Center odd", sc().Center("abc", 6, u'*'), "**abc*"},
        {"Center too long", sc().Center("abcdefg", 6, u'*'), "abcdefg"},
        {"Shorten", sc().Shorten("abcdefgh", 5), "ab..."},
        {"Shorten fits", sc().Shorten("abcde", 5), "abcde"},
        {"Shorten tiny", sc().Shorten("abcde", 2), "..."},
        {"TruncPath short path", sc().TruncPath("/a/b.txt", 20), "/a/.../b.txt"},
        {"TruncPath long path", sc().TruncPath("/home/user/projects/forms/emp.fmb", 20),
         "/home/user/.../emp.fmb"},
        {"TruncPath no separator", sc().TruncPath("emp.fmb", 3), ".../emp.fmb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(StringCase, HtmlUrlAndUtf8CodingsRoundTrip)
{
    EXPECT_EQ(sc().HTMLEncode("a<b & \"c\">"), "a&lt;b &amp; &quot;c&quot;&gt;");
    // Decoding is a single pass: "&amp;amp;" becomes "&amp;" and is not decoded again. Decimal 65
    // and hexadecimal 42 give A and B, while an unknown entity and a bare ampersand stay as they
    // are.
    EXPECT_EQ(sc().HTMLDecode("a&lt;b &amp;amp; &#65;&#x42;&nbsp;&bogus; & x"),
              QString("a<b &amp; AB\u00A0&bogus; & x"));
    // A blank becomes %20 rather than a plus sign, the slash is escaped as well, and U+00E4 is
    // written as its two UTF-8 bytes, C3 and A4.
    EXPECT_EQ(sc().URLEncode(QString("a b/\u00E4")), "a%20b%2F%C3%A4");
    EXPECT_EQ(sc().URLDecode("a%20b%2F%C3%A4"), QString("a b/\u00E4"));

    const QString text = QString::fromUcs4(U"<x & y> \"\u00E4\U0001F600\"");
    EXPECT_EQ(sc().HTMLDecode(sc().HTMLEncode(text)), text);
    EXPECT_EQ(sc().URLDecode(sc().URLEncode(text)), text);
    EXPECT_EQ(sc().stringToUTF8(QString("\u0141")), QByteArray("\xC5\x81"));
    EXPECT_EQ(sc().UTF8Tostring(sc().stringToUTF8(text)), text);
    EXPECT_EQ(sc().GetCharArray("ab"), charArray({u'a', u'b'}));
    EXPECT_EQ(sc().GetCharArray({u'x'}), charArray{u'x'});
}
