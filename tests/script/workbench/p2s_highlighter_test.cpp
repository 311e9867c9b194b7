/*
 * Checks how script text is cut into tokens and how those tokens colour a real editor. The scanner
 * works line by line and hands a TRangeState from one line to the next, which is how a comment
 * left open continues below. The first tests compare tokens as strings or step the scanner
 * directly, the middle ones check word lists and style attributes, and the P2SEditor tests read
 * the styles back out of a QsciScintilla after edits. Together they cover the path from bytes to
 * token kind to style number.
 */
#include "script/workbench/synhighlighterp2s.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "kind:text" for every token of every line, lines separated by " | ".
QString dump(const QString &text, TRangeState start = rsUnKnown)
{
    // Passed by reference below, so after the call it holds the state at the end of the text. A
    // local copy keeps the start argument out of that.
    TRangeState range = start;
    QStringList lines;
    for (const QList<P2SToken> &line : scanP2SLines(text, range)) {
        QStringList tokens;
        // The first two letters of a kind's name are cut off, so tkKey prints as "Key". Token text
        // is printed as it is, which is why a blank shows up as "Space:" followed by two blanks,
        // its own and the separator.
        for (const P2SToken &token : line)
            tokens << tokenKindName(token.kind).mid(2) + QLatin1Char(':') + token.text;
        lines << tokens.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral(" | "));
}

struct ScanCase
{
    const char *name;
    const char *text;
    const char *tokens;
};

class P2SScanTable : public testing::TestWithParam<ScanCase>
{
};

// Both strings are decoded as UTF-8, since some rows hold characters outside ASCII written as byte
// escapes.
TEST_P(P2SScanTable, TokensOfText)
{
    EXPECT_EQ(dump(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().tokens));
}

// A line break is a Space token at the end of the line it closes, and "\r", "\n" and "\r\n" each
// end a line. The odd rows fix choices of the scanner: in "(*)x" the star of the opener cannot
// also close the comment, "1..10" stops the number before the first dot, and a doubled quote gives
// two string tokens side by side.
INSTANTIATE_TEST_SUITE_P(
    Cases, P2SScanTable,
    testing::Values(
        ScanCase{"keywordsIgnoreCase", "begin Begin BEGIN",
                 "Key:begin Space:  Key:Begin Space:  Key:BEGIN"},
        ScanCase{"dataTypesAndIdentifiers", "varchar2 TStringList Foo",
                 "DataType:varchar2 Space:  DataType:TStringList Space:  Identifier:Foo"},
        ScanCase{"braceCommentCarriesOver", "a { open\nstill } b",
                 "Identifier:a Space:  Comment:{ open Space:\n | Comment:still } Space:  Identifier:b"},
        ScanCase{"ansiCommentCarriesOver", "(* x\r\ny *)z", "Comment:(* x Space:\r\n | Comment:y *) Identifier:z"},
        ScanCase{"cCommentCarriesOver", "/* x\ny */;", "Comment:/* x Space:\n | Comment:y */ Symbol:;"},
        ScanCase{"openerIsNotItsOwnCloser", "(*)x", "Comment:(*)x"},
        ScanCase{"lineComments", "a -- b\nc // d\n- /", "Identifier:a Space:  Comment:-- b Space:\n | "
                                                          "Identifier:c Space:  Comment:// d Space:\n | "
                                                          "Symbol:- Space:  Symbol:/"},
        ScanCase{"characterCodesAndHex", "#13#10 $1F", "String:#13 String:#10 Space:  Number:$1F"},
        ScanCase{"rangeDots", "1..10", "Number:1 Unknown:. Unknown:. Number:10"},
        ScanCase{"realsAndExponents", "1.5e3 0x", "Number:1.5e3 Space:  Number:0x"},
        ScanCase{"doubledQuoteIsTwoStrings", "'It''s'", "String:'It' String:'s'"},
        ScanCase{"tripleQuoteStart", "'''a'", "String:'''a'"},
        ScanCase{"openStringEndsAtLineEnd", "'abc\nx", "String:'abc Space:\n | Identifier:x"},
        ScanCase{"parenDotAndParen", "(.(x)", "Symbol:(. Symbol:( Identifier:x Unknown:)"},
        ScanCase{"nonAsciiIsOneUnknownCharacter", "x\xc3\xa4y", "Identifier:x Unknown:\xc3\xa4 Identifier:y"},
        ScanCase{"nonAsciiInsideStringsAndComments", "'\xc3\xa4' {\xe2\x82\xac}",
                 "String:'\xc3\xa4' Space:  Comment:{\xe2\x82\xac}"},
        ScanCase{"controlsAreSpace", "\t\x01 x", "Space:\t\x01  Identifier:x"},
        ScanCase{"loneCarriageReturn", "a\rb", "Identifier:a Space:\r | Identifier:b"}),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST(P2SScanner, NulInsideLineIsOneUnknownCharacter)
{
    // The table's C strings stop at the NUL; the scan of a byte array does not.
    const QByteArray bytes("a\0b", 3);
    TRangeState range = rsUnKnown;
    const auto lines = scanP2SLines(QString::fromUtf8(bytes), range);
    ASSERT_EQ(lines.size(), 1);
    // One token each for a, the NUL and b, so the NUL must not be taken for the end of the line.
    ASSERT_EQ(lines[0].size(), 3);
    EXPECT_EQ(lines[0][1], (P2SToken{tkUnknown, QString(QChar(0))}));
}

TEST(P2SScanner, CarriedStateStartsTheFirstLine)
{
    EXPECT_EQ(dump(QStringLiteral("x *) y"), rsAnsi), QStringLiteral("Comment:x *) Space:  Identifier:y"));
    EXPECT_EQ(dump(QStringLiteral("x } y"), rsPasStyle), QStringLiteral("Comment:x } Space:  Identifier:y"));
    EXPECT_EQ(dump(QStringLiteral("x */ y"), rsCStyle), QStringLiteral("Comment:x */ Space:  Identifier:y"));
    TRangeState range = rsUnKnown;
    scanP2SLines(QStringLiteral("a (* b"), range);
    EXPECT_EQ(range, rsAnsi);
}

TEST(P2SScanner, EveryTokenAdvancesAndTheLineEnds)
{
    // Two bytes that are not valid UTF-8, an opener that is never closed and a line break: input
    // on which a scanner could get stuck or skip something.
    const QByteArray bytes("\x80\xff{\r\n", 5);
    P2SScanner scanner;
    scanner.setLine(bytes.constData(), int(bytes.size()));
    int covered = 0;
    // The first call to next() is what produces the first token, so it has to come before eol() is
    // asked.
    for (scanner.next(); !scanner.eol(); scanner.next()) {
        // An assertion rather than an expectation, because a token of length 0 would keep the loop
        // from ever reaching the end.
        ASSERT_GT(scanner.tokenLength(), 0);
        // Each token must start where the one before ended. With the sum checked after the loop,
        // this proves that no byte is left out or covered twice, line break included.
        EXPECT_EQ(scanner.tokenStart(), covered);
        covered += scanner.tokenLength();
    }
    EXPECT_EQ(covered, bytes.size());
    EXPECT_EQ(scanner.tokenKind(), tkNull);
}

TEST(P2SWords, ListsAreSortedAndComplete)
{
    // The sizes are fixed numbers, so adding or removing a word in either list means changing them
    // here too.
    EXPECT_EQ(TSynP2SSyn::KeyWords().size(), 94);
    EXPECT_EQ(TSynP2SSyn::DataTypes().size(), 47);
    EXPECT_TRUE(std::is_sorted(TSynP2SSyn::KeyWords().cbegin(), TSynP2SSyn::KeyWords().cend()));
    EXPECT_TRUE(TSynP2SSyn::IsKeyword(QStringLiteral("implementation")));
    EXPECT_TRUE(TSynP2SSyn::IsDataType(QStringLiteral("tplsqlparser")));
    // The word is known as a data type instead, as the scan table shows, so this guards against it
    // appearing in both lists.
    EXPECT_FALSE(TSynP2SSyn::IsKeyword(QStringLiteral("varchar2")));
}

TEST(P2SHighlighter, AttributesAndNames)
{
    TSynP2SSyn lexer;
    EXPECT_EQ(QString::fromLatin1(lexer.language()), QStringLiteral("P2S"));
    struct Row
    {
        int style;
        const char *storage;
        const char *display;
        QColor colour;
        bool bold;
        bool italic;
    };
    // Taken from the lexer rather than written as a literal, so the rows for plain styles only ask
    // that they look like identifiers, whatever colour that is.
    const QColor plain = lexer.defaultColor(TSynP2SSyn::IdentifierStyle);
    const Row rows[] = {
        {TSynP2SSyn::CommentStyle, "Comment", "Comment", QColor(0, 128, 0), false, true},
        {TSynP2SSyn::IdentifierStyle, "Identifier", "Identifier", plain, false, false},
        {TSynP2SSyn::KeyStyle, "ReservedWord", "Reserved Word", QColor(0, 0, 255), true, false},
        {TSynP2SSyn::NumberStyle, "Number", "Number", plain, false, false},
        {TSynP2SSyn::SpaceStyle, "Space", "Space", plain, false, false},
        {TSynP2SSyn::StringStyle, "String", "String", QColor(128, 0, 0), false, false},
        {TSynP2SSyn::SymbolStyle, "Symbol", "Symbol", plain, false, false},
        {TSynP2SSyn::DataTypeStyle, "DataType", "Data Type", QColor(128, 128, 0), true, false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(TSynP2SSyn::attributeStorageName(row.style), QString::fromLatin1(row.storage));
        EXPECT_EQ(lexer.description(row.style), QString::fromLatin1(row.display));
        EXPECT_EQ(lexer.color(row.style), row.colour) << row.storage;
        EXPECT_EQ(lexer.font(row.style).bold(), row.bold) << row.storage;
        EXPECT_EQ(lexer.font(row.style).italic(), row.italic) << row.storage;
    }
    // There is no style for unknown characters, so they are drawn as symbols. The end marker
    // tkNull has no text to draw and maps to -1.
    EXPECT_EQ(TSynP2SSyn::GetTokenAttribute(tkUnknown), TSynP2SSyn::SymbolStyle);
    EXPECT_EQ(TSynP2SSyn::GetTokenAttribute(tkNull), -1);
    EXPECT_EQ(TSynP2SSyn::GetDefaultAttribute(3), TSynP2SSyn::StringStyle);
    EXPECT_EQ(TSynP2SSyn::GetDefaultAttribute(6), -1);
}

// A real editor with the highlighter; styles are read per character.
class P2SEditor : public testing::Test
{
protected:
    P2SEditor()
    {
        // The editor is the parent and deletes the lexer with itself, so the fixture keeps a plain
        // pointer and must not delete it.
        lexer = new TSynP2SSyn(&editor);
        editor.setLexer(lexer);
    }

    // The style of every character of a line, one letter each (c comment,
    // i identifier, k keyword, n number, s space, t string, y symbol, d type).
    QString styles(int line)
    {
        // Styles the text from position 0 to its end (-1) now. Scintilla otherwise styles only as
        // far as it needs for display, and the styles read below could be stale.
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        // The position in this string is the style number, so the letters must keep the order of
        // the lexer's styles.
        static const char letters[] = "ciknstyd";
        QString out;
        const long from = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long to = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        // Positions are byte offsets. SCI_POSITIONAFTER steps over a whole character, so one of
        // several bytes still gives one letter.
        for (long pos = from; pos < to;
             pos = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, pos)) {
            const long style = editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos);
            out += QLatin1Char(style >= 0 && style < 8 ? letters[style] : '?');
        }
        return out;
    }

    QsciScintilla editor;
    TSynP2SSyn *lexer = nullptr;
};

TEST_F(P2SEditor, OpeningAndClosingACommentRestylesLaterLines)
{
    editor.setText(QStringLiteral("a := 1;\nb := 2;\nc := 3;"));
    EXPECT_EQ(styles(2), QStringLiteral("isyysny"));
    // Column 7 is the end of "a := 1;", so the first line keeps its code and the two lines below
    // turn into comment without being edited themselves.
    editor.insertAt(QStringLiteral("{"), 0, 7);
    EXPECT_EQ(styles(1), QStringLiteral("ccccccc"));
    EXPECT_EQ(styles(2), QStringLiteral("ccccccc"));
    EXPECT_EQ(lexer->lineEndRange(2), rsPasStyle);
    editor.insertAt(QStringLiteral("}"), 1, 0);
    EXPECT_EQ(styles(1), QStringLiteral("cisyysny"));
    EXPECT_EQ(styles(2), QStringLiteral("isyysny"));
    // Takes out the opener first and the closer second. Once both are gone the text is the
    // original again, and styles and end state have to return with it.
    editor.setSelection(0, 7, 0, 8);
    editor.removeSelectedText();
    editor.setSelection(1, 0, 1, 1);
    editor.removeSelectedText();
    EXPECT_EQ(styles(1), QStringLiteral("isyysny"));
    EXPECT_EQ(lexer->lineEndRange(2), rsUnKnown);
}

TEST_F(P2SEditor, MultiByteCharactersStyleTheirWholeLength)
{
    editor.setText(QStringLiteral("s := 'äöü€'; x"));
    // The quoted part gives six letters for six characters, though in UTF-8 it takes 11 bytes.
    // Styling by character count would end too early and shift the letters of the rest.
    EXPECT_EQ(styles(0), QStringLiteral("isyysttttttysi"));
}

TEST_F(P2SEditor, ChangingCommentsChangesNoColour)
{
    editor.setText(QStringLiteral("(* a *) { b } /* c */ // d"));
    const QString before = styles(0);
    // Leaves just one comment style in the setting while the text uses four. The value is stored
    // and can be read back, but the colours stay as they were.
    lexer->SetComments(commentStyleBit(csAnsiStyle));
    editor.recolor();
    EXPECT_EQ(styles(0), before);
    EXPECT_EQ(lexer->Comments(), commentStyleBit(csAnsiStyle));
}

} // namespace
