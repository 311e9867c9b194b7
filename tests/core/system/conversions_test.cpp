/*
 * Pins down the edge cases of the text conversions and of the connect string scrambler. Tables
 * pair an input with its expected result, and a failing row prints its input because the loops
 * stream it into the assertion. Malformed numbers must raise ConvertException, whereas text that
 * is no known "yes" simply counts as false. The scrambler is tested in both directions: encrypt
 * and decrypt must round-trip, and decrypt must pass through text it does not recognise.
 */
#include "core/system/connectstringscrambler.h"
#include "core/system/conversions.h"
#include "core/system/systemexception.h"

#include <gtest/gtest.h>

TEST(Conversions, TextToBoolAndBack)
{
    for (const char *yes : {"YES", "yes", "True", "y", "1", "t", "T"})
        EXPECT_TRUE(TextToBool(QString::fromLatin1(yes))) << yes;
    // Blanks are not trimmed, so " y" and "yes " are false although "y" and "yes" are true.
    for (const char *no : {"on", "no", "", "0", " y", "yes ", "2"})
        EXPECT_FALSE(TextToBool(QString::fromLatin1(no))) << no;
    EXPECT_EQ(BoolToYN(true), "Y");
    EXPECT_EQ(BoolToYN(false), "N");
}

TEST(Conversions, IntegersFromText)
{
    // Eight digits fill the 32 bits, so FFFFFFFF wraps to -1; the limit is on the value, not the
    // length, as nine digits with leading zeros still pass.
    const std::pair<const char *, int> hex[] = {{"1F", 31}, {"ff", 255}, {"0", 0}, {"7FFFFFFF", 2147483647},
                                                {"FFFFFFFF", -1}, {"000000010", 16}};
    for (const auto &[text, value] : hex)
        EXPECT_EQ(HexToInt(QString::fromLatin1(text)), value) << text;
    for (const char *bad : {"", "G1", "-1", "0x1F", " 1F", "100000000"})
        EXPECT_THROW(HexToInt(QString::fromLatin1(bad)), ConvertException) << bad;

    const std::pair<const char *, int> dec[] = {{"42", 42}, {"  -17", -17}, {"+5", 5}, {"$10", 16}, {"0x10", 16},
                                                {"-2147483648", -2147483648}, {"2147483647", 2147483647}};
    for (const auto &[text, value] : dec)
        EXPECT_EQ(StrToInt(QString::fromLatin1(text)), value) << text;
    // Leading blanks are accepted above, but a trailing one as in "4 " is an error, and so is one
    // past the largest int.
    for (const char *bad : {"", "-", "12a", "4 ", "2147483648", "1.5", "$"})
        EXPECT_THROW(StrToInt(QString::fromLatin1(bad)), ConvertException) << bad;
    try {
        HexToInt("zz");
        ADD_FAILURE() << "no error";
    } catch (const ConvertException &e) {
        // The message shows the text with a "$" in front, which the caller did not pass.
        EXPECT_EQ(e.message(), "'$zz' is not a valid integer value");
    }
}

TEST(Conversions, StripConnectStringPassword)
{
    // The password runs from the first "/" to the last "@", provided that "/" comes before any
    // "@". An "@" followed by "//" starts the alias, so its slashes stay. An empty password leaves
    // the text untouched, as in "scott/".
    const std::pair<const char *, const char *> cases[] = {
        {"scott/tiger@orcl", "scott@orcl"},
        {"scott/p@ss@orcl", "scott@orcl"}, // a password holding "@" never shows
        {"scott@orcl", "scott@orcl"},
        {"/tiger@orcl", "@orcl"},
        {"/tiger", ""},
        {"scott/tiger", "scott"},
        {"scott/p@ss@", "scott@"},
        {"scott/tiger@//host:1521/orcl", "scott@//host:1521/orcl"},
        {"scott@host:1521/orcl", "scott@host:1521/orcl"}, // the "/" is the alias's
        {"scott@orcl/x", "scott@orcl/x"},
        {"/@orcl", "/@orcl"}, // the system's own log-on: no password
        {"/", "/"},
        {"scott/", "scott/"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(StripConnectStringPassword(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ConnectStringScrambler, RoundTripsAndHidesThePassword)
{
    // Text that already begins with the marker must still be scrambled, or decrypt could not give
    // it back exactly.
    const QString samples[] = {
        QStringLiteral("scott/tiger@orcl"),
        QStringLiteral("a"),
        QStringLiteral("~QV~ starts like the marker"),
        QStringLiteral("blanks, tabs\t and \u00e4\u0141\u4e2d outside the alphabets"),
        QString(200000, QLatin1Char('x')),
    };
    for (const QString &s : samples) {
        const QString scrambled = ConnectStringScrambler::encrypt(s);
        EXPECT_TRUE(scrambled.startsWith("~QV~"));
        EXPECT_EQ(ConnectStringScrambler::decrypt(scrambled), s);
    }
    EXPECT_FALSE(ConnectStringScrambler::encrypt("scott/tiger@orcl").contains("tiger"));
    EXPECT_EQ(ConnectStringScrambler::encrypt(QString()), QString());
}

TEST(ConnectStringScrambler, PlainOrForeignTextComesBackUnchanged)
{
    // The marker alone does not make a text scrambled: if the rest cannot be decoded, the whole
    // input returns, marker included.
    for (const char *plain : {"scott/tiger@orcl", "", "~QV", "~QV~", "~QV~not scrambled by us"})
        EXPECT_EQ(ConnectStringScrambler::decrypt(QString::fromLatin1(plain)), QString::fromLatin1(plain)) << plain;
}
