// The page's pure rules: colours, compile-message cells, run-log pieces,
// snippet indentation.

#include "scriptpage_test_support.h"

using namespace scriptpagetest;

// Each channel is mixed separately. White against the dark first channel is 0xFF - 0x50 = 175, and
// 175 × 76 / 256 = 51.95, which gives 51. Black gives -80 × 76 / 256 = -23.75, floored to -24,
// where plain integer division would stop at -23.
TEST(ScriptPageParts, TabStripBackgroundMixesFaceIntoDark)
{
    struct Case
    {
        QColor face;
        QColor expected;
    };
    // dark 50 51 51; (face − dark) × 76 / 256 floored, also below dark.
    const Case cases[] = {
        {QColor(0xF0, 0xF0, 0xF0), QColor(0x50 + 47, 0x51 + 47, 0x51 + 47)},
        {QColor(0x50, 0x51, 0x51), QColor(0x50, 0x51, 0x51)},
        {QColor(0x00, 0x00, 0x00), QColor(0x50 - 24, 0x51 - 25, 0x51 - 25)},
        {QColor(0xFF, 0xFF, 0xFF), QColor(0x50 + 51, 0x51 + 51, 0x51 + 51)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TabStripBackground(c.face), c.expected) << c.face.name().toStdString();
}

TEST(ScriptPageParts, CompileMessageCells)
{
    EXPECT_EQ(CompileErrorPosText(12, 5), QStringLiteral("12:5"));
    EXPECT_EQ(CompileErrorPosText(12, 0), QStringLiteral("12"));
    EXPECT_EQ(CompileErrorPosText(0, 0), QString());
    EXPECT_EQ(CompileErrorUnitText(QStringLiteral("*MainModule*"), QStringLiteral("/a/b/job.p2s")),
              QStringLiteral("job.p2s"));
    EXPECT_EQ(CompileErrorUnitText(QStringLiteral("*MainModule*"), QString()), QStringLiteral("<main>"));
    EXPECT_EQ(CompileErrorUnitText(QStringLiteral("helpers"), QStringLiteral("/a/job.p2s")), QStringLiteral("helpers"));
    const std::pair<int, int> images[] = {{smError, 0}, {smWarning, 1}, {smInfo, 2}, {smUnknown, 3}};
    for (const auto &[kind, image] : images)
        EXPECT_EQ(CompileErrorImageIndex(kind), image) << kind;
    // A kind outside the four above raises instead of falling back to an image.
    expectRaises<SystemException>([] { CompileErrorImageIndex(7); }, QStringLiteral("invalid script error type!"));
}

TEST(ScriptPageParts, RunLogPiecesSplitAtCrLfAndStripTrailingBlanks)
{
    struct Case
    {
        QString text;
        QStringList pieces;
    };
    // A closing CR LF adds no empty piece, but a blank line in the middle is kept, and a lone CR
    // LF still counts as one empty piece.
    const Case cases[] = {
        {QStringLiteral("a\r\nb\r\n"), {"a", "b"}},
        {QStringLiteral("a  \t\r\n\r\nb"), {"a", "", "b"}},
        {QStringLiteral("no break"), {"no break"}},
        {QStringLiteral("\r\n"), {""}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunLogPieces(c.text), c.pieces) << c.text.toStdString();
}

// The column counts from 1, so column 5 means four blanks. The first line gets none because the
// caret already stands there, and LF, CR LF and a lone CR all become the given line end.
TEST(ScriptPageParts, SnippetsAreIndentedToTheCaretColumn)
{
    EXPECT_EQ(IndentSnippet(QStringLiteral("a\nb\r\nc"), 5, QStringLiteral("\r\n")),
              QStringLiteral("a\r\n    b\r\n    c"));
    EXPECT_EQ(IndentSnippet(QStringLiteral("one"), 9, QStringLiteral("\n")), QStringLiteral("one"));
    EXPECT_EQ(IndentSnippet(QStringLiteral("a\rb"), 1, QStringLiteral("\n")), QStringLiteral("a\nb"));
}
