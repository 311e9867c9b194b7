/*
 * Covers the toolkit functions that work on lines: unifying line breaks, converting between line
 * numbers and positions, indenting, expanding tabs, and reading file sizes. Lines, columns and
 * positions count from 1, and 0 reports a line that does not exist. Input may use any mix of break
 * forms, while the functions that rebuild text write CR LF.
 */
#include "text_test_support.h"
#include "test_support.h"

using texttests::sc;

TEST(StringLines, LineBreaksBecomeCrLf)
{
    struct Case
    {
        const char *name;
        QString text;
        QString expected;
    };
    // Two different break characters in a row form one break, two equal ones form two. In
    // "a\n\r\nb" the three units therefore make two breaks, one pair and one single.
    const Case cases[] = {
        {"CR LF kept", "a\r\nb", "a\r\nb"},
        {"LF CR is one break", "a\n\rb", "a\r\nb"},
        {"lone CR and LF", "a\rb\nc", "a\r\nb\r\nc"},
        {"line separator", QString("a\u2028b"), "a\r\nb"},
        {"LF then CR LF", "a\n\r\nb", "a\r\n\r\nb"},
        {"CR CR", "\r\r", "\r\n\r\n"},
        {"nothing to do", "abc", "abc"},
        {"break first and last", "\nabc\r", "\r\nabc\r\n"},
        {"breaks past a block of sixteen", "0123456789abcdefghij\nklmnopqrstuvwxyz0123\r\nend\n\r",
         "0123456789abcdefghij\r\nklmnopqrstuvwxyz0123\r\nend\r\n"},
        {"long text without breaks", "0123456789abcdefghijklmnopqrstuvwxyz", "0123456789abcdefghijklmnopqrstuvwxyz"},
    };
    // Both functions must give the same result for every text in the table.
    for (const auto &c : cases) {
        EXPECT_EQ(sc().AdjustLineBreaks(c.text), c.expected) << c.name;
        EXPECT_EQ(sc().NormalizeCRLF(c.text), c.expected) << c.name;
    }
}

TEST(StringLines, LinePositions)
{
    // Positions in this text: a is 1, the first CR 3 and LF 4, c is 5, the second CR 7 and LF 8, e
    // is 9.
    const QString text = "ab\r\ncd\r\nef";
    EXPECT_EQ(sc().LineToPos("a\r\nb", 2), 4);
    EXPECT_EQ(sc().LineToPos("a", 2), 0);
    EXPECT_EQ(sc().LineToPos(text, 1), 1);
    EXPECT_EQ(sc().LineToPos(text, 3), 9);
    EXPECT_EQ(sc().LineToPos(text, 4), 0);
    EXPECT_EQ(sc().LineToPos("a\r", 2), 0); // a CR in the last position starts no line
    EXPECT_EQ(sc().LineColToPos(text, 2, 2), 6);
    EXPECT_EQ(sc().PosToLine(text, 1), 1);
    EXPECT_EQ(sc().PosToLine(text, 3), 1);
    EXPECT_EQ(sc().PosToLine(text, 4), 2);
    EXPECT_EQ(sc().PosToLine(text, 9), 3);
    // A position past the end is given the last line, whereas LineToPos returns 0 for a line past
    // the end.
    EXPECT_EQ(sc().PosToLine(text, 99), 3);
    // Line and position agree with each other.
    for (int line = 1; line <= 3; ++line)
        EXPECT_EQ(sc().PosToLine(text, sc().LineToPos(text, line)), line);
}

TEST(StringLines, LinePositionsCountEveryFormOfLineEnd)
{
    // Texts from Linux files and Qt widgets end lines with LF alone; old Mac
    // texts with CR alone. Each form, and CR LF, ends exactly one line.
    for (const QString &text : {QString("ab\ncd\nef"), QString("ab\rcd\ref"), QString("ab\r\ncd\nef")}) {
        // The extra unit of CR LF after "ab" moves later lines by one: they start at 5 and 8
        // instead of 4 and 7.
        const int third = text.contains("\r\n") ? 8 : 7;
        EXPECT_EQ(sc().LineToPos(text, 2), text.contains("\r\n") ? 5 : 4);
        EXPECT_EQ(sc().LineToPos(text, 3), third);
        EXPECT_EQ(sc().LineToPos(text, 4), 0);
        EXPECT_EQ(sc().PosToLine(text, third), 3);
        EXPECT_EQ(sc().PosToLine(text, third - 1), 2);
    }
    EXPECT_EQ(sc().LineToPos("a\n", 2), 0); // a break that ends the text starts no line
}

TEST(StringLines, IndentingAndTabs)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    // Tabs fill up to the next stop: with width 4, x stands in column 5, so the tab after it adds
    // three blanks. UnIndentBlock with 0 removes the smallest indent of the lines that have text
    // (4 of 4, 6 and 4), and a tab weighs two blanks there. A fixed size is an upper limit: a line
    // with one blank loses just that one. IndentBlock also indents the empty line after a final
    // break.
    const Case cases[] = {
        {"IndentBlock", sc().IndentBlock("a\nb", 2), "  a\r\n  b"},
        {"IndentBlock final break", sc().IndentBlock("a\r\n", 1), " a\r\n "},
        {"NormalizeTabs to stops", sc().NormalizeTabs("\tx\tyz\tw", 4), "    x   yz  w"},
        {"NormalizeTabs default width", sc().NormalizeTabs("a\tb", 0), "a b"},
        {"NormalizeTabs column restarts per line", sc().NormalizeTabs("abc\n\tx", 4), "abc\r\n    x"},
        {"UnIndentBlock smallest indent", sc().UnIndentBlock("    a\n      b\n\n    c", 0), "a\r\n  b\r\n\r\nc"},
        {"UnIndentBlock fixed size", sc().UnIndentBlock("    a\n b", 2), "  a\r\nb"},
        {"UnIndentBlock keeps final break", sc().UnIndentBlock("  a\n", 0), "a\r\n"},
        {"UnIndentBlock tabs count as blanks", sc().UnIndentBlock("\ta\n\t\tb", 0), "a\r\n  b"},
        {"UnIndentBlock only blank lines", sc().UnIndentBlock("  \n ", 0), "  \r\n "},
        {"UnIndentBlock empty", sc().UnIndentBlock("", 0), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(StringLines, FileSizes)
{
    // The display text takes its decimal point and group comma from the locale, so the test fixes
    // one.
    texttests::LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    testsupport::TempDir dir;
    dir.write("b.log", QByteArray(3000, 'x'));
    dir.write("a.log", QByteArray(2048, 'x'));
    EXPECT_EQ(sc().GetFileSize(dir.file("b.log")), 3000);
    // The pattern matches both logs and yields the size of a.log, although b.log was written
    // first.
    EXPECT_EQ(sc().GetFileSize(dir.file("*.log")), 2048);
    EXPECT_EQ(sc().GetFileSize(dir.file("missing.txt")), -1);
    EXPECT_EQ(sc().GetFileSize(dir.file("*.txt")), -1);
    // A directory counts as no file and gives -1, like a missing name or a pattern without a
    // match.
    EXPECT_EQ(sc().GetFileSize(dir.path()), -1);
    EXPECT_EQ(sc().GetFileSizeDisplay(dir.file("a.log")), "2.0 KB");
    dir.write("big.bin", QByteArray(1536 * 1024, 'x'));
    // Sizes above a megabyte are still shown in KB: 1536 * 1024 / 1024 = 1536.
    EXPECT_EQ(sc().GetFileSizeDisplay(dir.file("big.bin")), "1,536.0 KB");
}
