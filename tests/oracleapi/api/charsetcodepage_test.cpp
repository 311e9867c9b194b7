/*
 * Checks the way from an Oracle character set name to a code page number, and from that number to
 * an ICU converter that opens. Each non-zero page expected in the first test is also in the second
 * test's list, so a mapped name leads to a usable converter.
 */
#include "core/text/ansicodepage.h"
#include "oracleapi/api/charsetcodepage.h"

#include <gtest/gtest.h>

TEST(CharsetToCodePage, MapsOracleCharacterSetsToCodePages)
{
    // Upper and lower case are treated alike, and 0 stands for a name that isn't known. Near
    // misses don't match: A16EUCTILDE, which lacks the first letter of JA16EUCTILDE, gives 0.
    const std::pair<const char *, unsigned> cases[] = {
        {"WE8MSWIN1252", 1252}, {"we8mswin1252", 1252}, {"AL32UTF8", 65001}, {"UTF8", 65001},
        {"AL16UTF16", 1200},    {"US7ASCII", 20127},    {"SJIS", 932},       {"JA16SJIS", 932},
        {"JA16SJISTILDE", 932}, {"JA16EUC", 20932},     {"JA16EUCTILDE", 20932}, {"A16EUCTILDE", 0},
        {"EE8ISO8859P2", 28592}, {"WE8ISO8859P9", 28599}, {"WE8ISO8859P15", 28605}, {"VN8MSWIN1258", 1258},
        {"ZHT16HKSCS", 950},    {"EL8PC437S", 437},     {"N8PC865", 865},    {"KLINGON8", 0}, {"", 0},
    };
    for (const auto &[name, codePage] : cases)
        EXPECT_EQ(CharsetToCodePage(QString::fromLatin1(name)), codePage) << name;
}

TEST(CharsetToCodePage, EveryCodePageHasAConverter)
{
    const unsigned pages[] = {65001, 1200, 20127, 932, 20932, 51932, 50939, 28591, 28592, 28593, 28594, 28595,
                              28596, 28597, 28598, 28599, 28603, 28605, 1250, 1251, 1252, 1253, 1254, 1255, 1256,
                              1257, 1258, 949, 20866, 21866, 50933, 850, 862, 866, 10000, 10007,
                              10006, 10081, 874, 20936, 10008, 936, 54936, 950, 437, 737, 775,
                              852, 855, 857, 858, 860, 861, 863, 865, 869};
    for (unsigned page : pages) {
        const QByteArray name = CodePageIcuName(page);
        EXPECT_TRUE(CodePageConverter(name).isValid()) << page << " " << name.constData();
    }
    // Page 0, the answer for an unknown character set, has no converter name.
    EXPECT_TRUE(CodePageIcuName(0).isEmpty());
    // ICU ships no Mac Icelandic, Croatian, Hebrew, Arabic or Thai tables: texts of
    // those character sets fall back to the system ANSI code page.
    for (unsigned page : {10079u, 10082u, 10005u, 10004u, 10021u})
        EXPECT_FALSE(CodePageConverter(CodePageIcuName(page)).isValid()) << page;
}
