/*
 * Checks how a text is cut into tokens and what the parser then answers about tokens, lines,
 * positions and neighbours. Golden dumps pin whole texts in three syntaxes, a table pins single
 * rules, and random texts check that the tokens cover the text without gaps or overlaps. SetText
 * makes the tokens that later queries read; changing the syntax alone leaves them as they were.
 * Token indexes count from 0, while text positions, lines and columns count from 1. The last test
 * compares highlighting resumed at a line start with that of the whole text.
 */
#include "plsqltestutil.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

using plsqltest::brief;
using plsqltest::dump;

// ---------------------------------------------------------------------------
// Golden dumps: kind, position, length, line and text of every token.

TEST(PLSQLTokenizerGolden, PLSQL)
{
    TPLSQLParser p(psPLSQL);
    // The text packs the awkward cases together: a doubled quote, which yields two neighbouring
    // string parts, a block comment across a line break, which is cut into one comment text per
    // line, 12AB, which is a word and not a number, and a quoted name with a blank in it. CR LF
    // and a lone LF both appear, so that positions after a two-character break are checked as
    // well.
    p.SetText(QStringLiteral("PROCEDURE p(a IN NUMBER := 'it''s') IS\r\n"
                             "  v emp.sal%TYPE; -- note\n"
                             "  /* two\r\n"
                             "  */ v := .5 * 1.5e3 + 12AB ** 2;\n"
                             "  IF v <> 0 AND \"My Col\" || :b => 1 THEN NULL; END IF;"));
    // visible() spells a line break as a backslash and a letter, and the raw string literal holds
    // the same two characters, so no further escaping is needed.
    EXPECT_EQ(dump(p), QStringLiteral(R"(kw 1 9 1 [PROCEDURE]
ws 10 1 1 [ ]
idf 11 1 1 [p]
op 12 1 1 [(]
idf 13 1 1 [a]
ws 14 1 1 [ ]
kw 15 2 1 [IN]
ws 17 1 1 [ ]
kw 18 6 1 [NUMBER]
ws 24 1 1 [ ]
op 25 2 1 [:=]
ws 27 1 1 [ ]
str 28 1 1 [']
stx 29 2 1 [it]
str 31 1 1 [']
str 32 1 1 [']
stx 33 1 1 [s]
str 34 1 1 [']
op 35 1 1 [)]
ws 36 1 1 [ ]
kw 37 2 1 [IS]
eol 39 2 1 [\r\n]
ws 41 2 2 [  ]
idf 43 1 2 [v]
ws 44 1 2 [ ]
idf 45 3 2 [emp]
sep 48 1 2 [.]
idf 49 3 2 [sal]
sep 52 1 2 [%]
kw 53 4 2 [TYPE]
eos 57 1 2 [;]
ws 58 1 2 [ ]
cmt 59 2 2 [--]
ctx 61 5 2 [ note]
eol 66 1 2 [\n]
ws 67 2 3 [  ]
cmt 69 2 3 [/*]
ctx 71 4 3 [ two]
eol 75 2 3 [\r\n]
ctx 77 2 4 [  ]
cmt 79 2 4 [*/]
ws 81 1 4 [ ]
idf 82 1 4 [v]
ws 83 1 4 [ ]
op 84 2 4 [:=]
ws 86 1 4 [ ]
num 87 2 4 [.5]
ws 89 1 4 [ ]
op 90 1 4 [*]
ws 91 1 4 [ ]
num 92 5 4 [1.5e3]
ws 97 1 4 [ ]
op 98 1 4 [+]
ws 99 1 4 [ ]
idf 100 4 4 [12AB]
ws 104 1 4 [ ]
op 105 2 4 [**]
ws 107 1 4 [ ]
num 108 1 4 [2]
eos 109 1 4 [;]
eol 110 1 4 [\n]
ws 111 2 5 [  ]
kw 113 2 5 [IF]
ws 115 1 5 [ ]
idf 116 1 5 [v]
ws 117 1 5 [ ]
op 118 2 5 [<>]
ws 120 1 5 [ ]
num 121 1 5 [0]
ws 122 1 5 [ ]
kw 123 3 5 [AND]
ws 126 1 5 [ ]
str 127 1 5 ["]
idf 128 6 5 [My Col]
str 134 1 5 ["]
ws 135 1 5 [ ]
op 136 2 5 [||]
ws 138 1 5 [ ]
sep 139 1 5 [:]
idf 140 1 5 [b]
ws 141 1 5 [ ]
sep 142 2 5 [=>]
ws 144 1 5 [ ]
num 145 1 5 [1]
ws 146 1 5 [ ]
kw 147 4 5 [THEN]
ws 151 1 5 [ ]
kw 152 4 5 [NULL]
eos 156 1 5 [;]
ws 157 1 5 [ ]
kw 158 3 5 [END]
ws 161 1 5 [ ]
kw 162 2 5 [IF]
eos 164 1 5 [;])"));
}

TEST(PLSQLTokenizerGolden, Pascal)
{
    TPLSQLParser p(psPascal);
    // Pascal knows three comment forms, and @, ^ and .. are operators. There is no hexadecimal or
    // character literal: $ and # become tokens of unknown kind, 1F a word and 13 a number. The
    // word string is an identifier here, since being a datatype does not make it a keyword.
    p.SetText(QStringLiteral("program t; { block\n"
                             "comment } var s: string;\n"
                             "  // line\n"
                             "  s := 'a' + (* c *) f(@x^, \"q\");\n"
                             "  if a..b then x := $1F #13;\n"
                             "end."));
    EXPECT_EQ(dump(p), QStringLiteral(R"(kw 1 7 1 [program]
ws 8 1 1 [ ]
idf 9 1 1 [t]
eos 10 1 1 [;]
ws 11 1 1 [ ]
cmt 12 1 1 [{]
ctx 13 6 1 [ block]
eol 19 1 1 [\n]
ctx 20 8 2 [comment ]
cmt 28 1 2 [}]
ws 29 1 2 [ ]
kw 30 3 2 [var]
ws 33 1 2 [ ]
idf 34 1 2 [s]
sep 35 1 2 [:]
ws 36 1 2 [ ]
idf 37 6 2 [string]
eos 43 1 2 [;]
eol 44 1 2 [\n]
ws 45 2 3 [  ]
cmt 47 2 3 [//]
ctx 49 5 3 [ line]
eol 54 1 3 [\n]
ws 55 2 4 [  ]
idf 57 1 4 [s]
ws 58 1 4 [ ]
op 59 2 4 [:=]
ws 61 1 4 [ ]
str 62 1 4 [']
stx 63 1 4 [a]
str 64 1 4 [']
ws 65 1 4 [ ]
op 66 1 4 [+]
ws 67 1 4 [ ]
cmt 68 2 4 [(*]
ctx 70 3 4 [ c ]
cmt 73 2 4 [*)]
ws 75 1 4 [ ]
idf 76 1 4 [f]
op 77 1 4 [(]
op 78 1 4 [@]
idf 79 1 4 [x]
op 80 1 4 [^]
sep 81 1 4 [,]
ws 82 1 4 [ ]
str 83 1 4 ["]
idf 84 1 4 [q]
str 85 1 4 ["]
op 86 1 4 [)]
eos 87 1 4 [;]
eol 88 1 4 [\n]
ws 89 2 5 [  ]
kw 91 2 5 [if]
ws 93 1 5 [ ]
idf 94 1 5 [a]
op 95 2 5 [..]
idf 97 1 5 [b]
ws 98 1 5 [ ]
kw 99 4 5 [then]
ws 103 1 5 [ ]
idf 104 1 5 [x]
ws 105 1 5 [ ]
op 106 2 5 [:=]
ws 108 1 5 [ ]
unk 109 1 5 [$]
idf 110 2 5 [1F]
ws 112 1 5 [ ]
unk 113 1 5 [#]
num 114 2 5 [13]
eos 116 1 5 [;]
eol 117 1 5 [\n]
kw 118 3 6 [end]
sep 121 1 6 [.])"));
}

TEST(PLSQLTokenizerGolden, PlainText)
{
    TPLSQLParser p(psText);
    p.SetText(QStringLiteral("Hello, world. don't -- stop? Yes!\n\t'quoted' /* x */ a-b"));
    // Plain text has no strings, comments or operators. Whatever stands between blanks and
    // punctuation stays in one piece, so don't, -- and 'quoted' are single tokens of string text.
    EXPECT_EQ(dump(p), QStringLiteral(R"(stx 1 5 1 [Hello]
sep 6 1 1 [,]
ws 7 1 1 [ ]
stx 8 5 1 [world]
sep 13 1 1 [.]
ws 14 1 1 [ ]
stx 15 5 1 [don't]
ws 20 1 1 [ ]
stx 21 2 1 [--]
ws 23 1 1 [ ]
stx 24 4 1 [stop]
sep 28 1 1 [?]
ws 29 1 1 [ ]
stx 30 3 1 [Yes]
sep 33 1 1 [!]
eol 34 1 1 [\n]
ws 35 1 2 [\t]
stx 36 8 2 ['quoted']
ws 44 1 2 [ ]
stx 45 2 2 [/*]
ws 47 1 2 [ ]
stx 48 1 2 [x]
ws 49 1 2 [ ]
stx 50 2 2 [*/]
ws 52 1 2 [ ]
stx 53 3 2 [a-b])"));
}

// ---------------------------------------------------------------------------
// The tokenizing rules, case by case.

struct TokenCase
{
    TParserSyntax syntax;
    // UTF-16 literals let the table write characters outside ASCII as escapes, which do not depend
    // on the encoding of the source.
    const char16_t *text;
    const char *tokens; // brief(): "kind:text" joined by blanks
};

class PLSQLTokenizerRules : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(PLSQLTokenizerRules, Tokens)
{
    const TokenCase &c = GetParam();
    EXPECT_EQ(brief(c.syntax, QString::fromUtf16(c.text)), QString::fromUtf8(c.tokens)) << QString::fromUtf16(c.text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PLSQLTokenizerRules,
    ::testing::Values(
        // literals
        TokenCase{psPLSQL, u"x := 'it''s';", "idf:x ws:  op::= ws:  str:' stx:it str:' str:' stx:s str:' eos:;"},
        TokenCase{psPLSQL, u"''", "str:' stx: str:'"},
        TokenCase{psPLSQL, u"a.b%type", "idf:a sep:. idf:b sep:% kw:type"},
        TokenCase{psPLSQL, u".5", "num:.5"},
        TokenCase{psPLSQL, u"x .5 + 3", "idf:x ws:  num:.5 ws:  op:+ ws:  num:3"},
        TokenCase{psPLSQL, u"1.5e3 12AB 1f 1e10", "num:1.5e3 ws:  idf:12AB ws:  idf:1f ws:  num:1e10"},
        TokenCase{psPLSQL, u"1..5", "num:1 op:.. num:5"},
        TokenCase{psPLSQL, u"1e-5", "num:1e op:- num:5"},
        TokenCase{psPLSQL, u"1.2.3", "num:1.2 num:.3"},
        TokenCase{psPLSQL, u"1.", "num:1."},
        // whatever ends the text ends there
        TokenCase{psPLSQL, u"x 42", "idf:x ws:  num:42"},
        TokenCase{psPLSQL, u"x -- c", "idf:x ws:  cmt:-- ctx: c"},
        TokenCase{psPLSQL, u"x 'ab", "idf:x ws:  str:' stx:ab"},
        TokenCase{psPLSQL, u"'", "str:' stx:"},
        TokenCase{psPLSQL, u"\"ab", "str:\" idf:ab"},
        TokenCase{psPLSQL, u"\"\"", "str:\" str:\""},
        TokenCase{psPLSQL, u"/* ab", "cmt:/* ctx: ab"},
        TokenCase{psPLSQL, u"/*/", "cmt:/* ctx:/"},
        // a string or quoted identifier ends at the line end
        TokenCase{psPLSQL, u"'a\nb'", "str:' stx:a eol:\\n idf:b str:' stx:"},
        TokenCase{psPLSQL, u"\"a\r\nb", "str:\" idf:a eol:\\r\\n idf:b"},
        // comments
        TokenCase{psPLSQL, u"--\nx", "cmt:-- eol:\\n idf:x"},
        TokenCase{psText, u"-- x", "stx:-- ws:  stx:x"},
        TokenCase{psPLSQL, u"/*a\nb\r\nc*/", "cmt:/* ctx:a eol:\\n ctx:b eol:\\r\\n ctx:c cmt:*/"},
        TokenCase{psPLSQL, u"/*a\nb", "cmt:/* ctx:a eol:\\n ctx:b"},
        TokenCase{psPLSQL, u"/*\u2028\n*/", "cmt:/* eol:\\u2028\\n cmt:*/"},
        TokenCase{psPLSQL, u"*/ x", "cmt:*/ ws:  idf:x"},
        TokenCase{psPascal, u"{ a } (* a *) // a", "cmt:{ ctx: a  cmt:} ws:  cmt:(* ctx: a  cmt:*) ws:  cmt:// ctx: a"},
        TokenCase{psPascal, u"{ a *) }", "cmt:{ ctx: a *)  cmt:}"},
        TokenCase{psPLSQL, u"{a} // b", "unk:{ idf:a unk:} ws:  op:/ op:/ ws:  idf:b"},
        TokenCase{psPascal, u"(a) **", "op:( idf:a op:) ws:  op:* op:*"},
        // operators and separators
        TokenCase{psPLSQL, u"=> := || | ;", "sep:=> ws:  op::= ws:  op:|| ws:  unk:| ws:  eos:;"},
        TokenCase{psPLSQL, u"<<>><=>=<>!=^=~=~!^", "op:<< op:>> op:<= op:>= op:<> op:!= op:^= op:~= unk:~ op:! op:^"},
        TokenCase{psPLSQL, u"a@b", "idf:a sep:@ idf:b"},
        TokenCase{psPascal, u"a@b", "idf:a op:@ idf:b"},
        TokenCase{psPLSQL, u"+)[]", "op:+ op:) op:[ op:]"},
        TokenCase{psPLSQL, u"x\u00a7?&\\`$#", "idf:x unk:\u00a7 unk:? unk:& unk:\\ unk:` unk:$ unk:#"},
        // white space and line breaks
        TokenCase{psPLSQL, u" \t \r\n\n\r\u2028\n", "ws: \\t  eol:\\r\\n eol:\\n eol:\\r eol:\\u2028 eol:\\n"},
        // keywords and words
        TokenCase{psPLSQL, u"BEGIN Insert", "kw:BEGIN ws:  idf:Insert"},
        TokenCase{psPascal, u"BEGIN div", "kw:BEGIN ws:  kw:div"},
        TokenCase{psPLSQL, u"div", "idf:div"},
        TokenCase{psText, u"BEGIN", "stx:BEGIN"},
        TokenCase{psPLSQL, u"a$b#c $a", "idf:a$b#c ws:  unk:$ idf:a"},
        // a letter of any script continues a word, a symbol does not
        TokenCase{psPLSQL, u"x\u00e4 y\u0142 z\u4e2d w\u2211", "idf:x\u00e4 ws:  idf:y\u0142 ws:  idf:z\u4e2d ws:  idf:w unk:\u2211"},
        TokenCase{psPLSQL, u"\u00e4x", "unk:\u00e4 idf:x"},
        // plain text
        TokenCase{psText, u"Hello, world.", "stx:Hello sep:, ws:  stx:world sep:."},
        TokenCase{psText, u"don't ?!", "stx:don't ws:  sep:? sep:!"},
        TokenCase{psText, u"a;b", "stx:a sep:; stx:b"},
        TokenCase{psText, u"x:=\"1\"", "stx:x:=\"1\""}));

// ---------------------------------------------------------------------------
// Tokens always cover the whole text, for any text.

namespace {

// The two halves of a surrogate pair are separate entries in the alphabet, so a text may also hold
// a lone half. CR and LF are listed twice, which makes line breaks and CR LF pairs more frequent.
QString randomText(QRandomGenerator &rng, int maxLength)
{
    // Mostly the characters that open, close or join tokens.
    static const QString alphabet = QStringLiteral("abeEfF019_$#.'\"-/*(){}:=<>|!^~@;,% \t\r\n\r\n")
                                    + QChar(0x2028) + QChar(0x00e4) + QChar(0x2211) + QChar(0xd83d)
                                    + QChar(0xde00);
    // bounded() excludes its upper limit, so the + 1 lets maxLength itself occur; a length of 0
    // gives the empty text.
    const int length = int(rng.bounded(maxLength + 1));
    QString s;
    for (int i = 0; i < length; ++i)
        s += alphabet.at(rng.bounded(int(alphabet.size())));
    return s;
}

// No gap, no overlap, only an empty string text has no characters, comment
// text holds no line break, line numbers follow the line breaks.
void expectExactCover(const TPLSQLParser &p, const QString &text)
{
    // expected is the position at which the next token has to start. A failed ASSERT leaves just
    // this function, so a caller carries on with its own next check.
    int expected = 1;
    int line = 1;
    for (int i = 0; i < p.Count(); ++i) {
        ASSERT_EQ(p.GetTokenPosition(i), expected) << "token " << i;
        const int length = p.GetTokenLength(i);
        if (length == 0) {
            ASSERT_EQ(p.GetTokenType(i), ttStringText);
        }
        if (p.GetTokenType(i) == ttCommentText) {
            const QString t = p.GetToken(i);
            ASSERT_FALSE(t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')) || t.contains(QChar(0x2028)));
        }
        // A line break belongs to the line it ends, so the line is compared first and raised
        // afterwards.
        ASSERT_EQ(p.GetTokenLine(i), line);
        if (p.GetTokenType(i) == ttEOL)
            ++line;
        expected += length;
    }
    // The sum has to end one behind the last character. Without this check, tokens that stop short
    // of the end of the text would pass.
    ASSERT_EQ(expected, text.size() + 1);
}

} // namespace

TEST(PLSQLTokenizerProperty, TokensExactlyCoverRandomTexts)
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated; the trace
    // shows the text that caused it.
    QRandomGenerator rng(20261212);
    for (TParserSyntax syntax : {psPLSQL, psPascal, psText}) {
        for (int round = 0; round < 600; ++round) {
            const QString text = randomText(rng, 40);
            TPLSQLParser p(syntax);
            p.SetText(text);
            SCOPED_TRACE(plsqltest::visible(text).toStdString());
            expectExactCover(p, text);
            ASSERT_EQ(p.GetTokenRange(0, p.Count() - 1), text);
        }
    }
}

TEST(PLSQLTokenizerProperty, AddedTextIsCoveredToo)
{
    QRandomGenerator rng(7);
    for (int round = 0; round < 300; ++round) {
        TPLSQLParser p(round % 2 ? psPascal : psPLSQL);
        const QString a = randomText(rng, 20);
        const QString b = randomText(rng, 20);
        p.SetText(a);
        const int before = p.Count();
        // Add returns the index of the first token it appends, which is the old count even when b
        // is empty. The cover check then runs over both parts, so positions and line numbers must
        // continue from the first text and not start again at 1.
        EXPECT_EQ(p.Add(b), before);
        SCOPED_TRACE(plsqltest::visible(a + QLatin1Char('|') + b).toStdString());
        expectExactCover(p, a + b);
    }
}

// ---------------------------------------------------------------------------
// Text, word lists and token accessors

TEST(PLSQLTokenizer, EmptyText)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QString());
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.LineCount(), 0);
    EXPECT_EQ(p.GetStartTokenForLine(1), -1);
    EXPECT_EQ(p.FirstIdentifier(), -1);
    EXPECT_EQ(p.LastIdentifier(), -1);
    // With no tokens, a range that starts at 0 gives empty text, whereas a start behind existing
    // tokens raises an exception.
    EXPECT_EQ(p.GetTokenRange(0, 5), QString());
    EXPECT_EQ(p.GetLine(1), QString());
    EXPECT_EQ(p.GetTokenIndexAtPosition(1, false), -1);
}

TEST(PLSQLTokenizer, AddAppendsTokensOfTheNewTextOnly)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("a"));
    // The text becomes ab, but the tokens stay two: the added part is cut on its own and does not
    // join the word before it.
    EXPECT_EQ(p.Add(QStringLiteral("b")), 1);
    EXPECT_EQ(brief(p), QStringLiteral("idf:a idf:b"));
    EXPECT_EQ(p.Text(), QStringLiteral("ab"));

    TPLSQLParser empty(psPLSQL);
    EXPECT_EQ(empty.Add(QStringLiteral("x;")), 0);
    EXPECT_EQ(brief(empty), QStringLiteral("idf:x eos:;"));
}

TEST(PLSQLTokenizer, FilesInTheirEncodings)
{
    testsupport::TempDir dir;
    // UTF-16 little-endian with its byte-order mark: "x\u0142 := 1;"
    const QString source = QStringLiteral("x\u0142 := 1;");
    QByteArray utf16("\xff\xfe", 2);
    for (QChar c : source) {
        utf16 += char(c.unicode() & 0xff);
        utf16 += char(c.unicode() >> 8);
    }
    TPLSQLParser p(psPLSQL);
    p.LoadFromFile(dir.write(QStringLiteral("in.sql"), utf16));
    EXPECT_EQ(brief(p), QStringLiteral("idf:x\u0142 ws:  op::= ws:  num:1 eos:;"));

    const QString out = dir.file(QStringLiteral("out.sql"));
    // emUnicode writes UTF-8 with a byte-order mark, so a file read as UTF-16 does not come out in
    // the encoding it had.
    p.SaveToFile(out, emUnicode);
    EXPECT_EQ(testsupport::readAll(out), QByteArray("\xef\xbb\xbf") + source.toUtf8());
}

TEST(PLSQLTokenizer, ClearKeepsTheTextAndDropsTokensAndResults)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("a b"));
    ASSERT_TRUE(p.Find(QStringLiteral("a")));
    ASSERT_TRUE(p.FindEx(QStringLiteral("b"), false, false));
    // Both result lists have to go along with the tokens, because the entries of the mask search
    // are token indexes and would point at nothing.
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.FindCount(), 0);
    EXPECT_EQ(p.FindExCount(), 0);
    EXPECT_EQ(p.Text(), QStringLiteral("a b"));
}

TEST(PLSQLTokenizer, SyntaxChangeRefillsWordListsForTheNextText)
{
    TPLSQLParser p(psPLSQL);
    p.AddKeyword(QStringLiteral("Insert"));
    p.SetText(QStringLiteral("insert div"));
    EXPECT_EQ(brief(p), QStringLiteral("kw:insert ws:  idf:div"));

    p.SetParserSyntax(psPascal);
    EXPECT_EQ(brief(p), QStringLiteral("kw:insert ws:  idf:div")) << "tokens are not re-made";
    // Setting the same text again makes new tokens with the current word lists. The syntax change
    // has refilled those for Pascal, which is why div becomes a keyword and the added Insert is
    // forgotten.
    p.SetText(p.Text());
    EXPECT_EQ(brief(p), QStringLiteral("idf:insert ws:  kw:div")) << "added keywords are lost";

    p.SetParserSyntax(psText);
    p.SetText(QStringLiteral("begin"));
    EXPECT_EQ(brief(p), QStringLiteral("stx:begin"));
}

TEST(PLSQLTokenizer, Datatypes)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("VarChar2 string"));
    EXPECT_TRUE(p.TokenIsDatatype(0));
    EXPECT_FALSE(p.TokenIsDatatype(2));
    // The datatype list is looked up when the question is asked, so the addition works for tokens
    // that already exist. Keywords differ: they are decided while the text is cut.
    p.AddDatatype(QStringLiteral("STRING"));
    EXPECT_TRUE(p.TokenIsDatatype(2));

    TPLSQLParser pascal(psPascal);
    pascal.SetText(QStringLiteral("String varchar2"));
    EXPECT_TRUE(pascal.TokenIsDatatype(0));
    EXPECT_FALSE(pascal.TokenIsDatatype(2));
}

TEST(PLSQLTokenizer, TokenComparisons)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("Abc 'abc' -- abc"));
    EXPECT_TRUE(p.TokenIs(0, QStringLiteral("ABC"), false));
    EXPECT_FALSE(p.TokenIs(0, QStringLiteral("ABC"), true));
    EXPECT_FALSE(p.TokenIs(0, QStringLiteral("Ab"), false));
    EXPECT_TRUE(p.TokenIdentifierIs(0, QStringLiteral("abc"), false));
    EXPECT_FALSE(p.TokenIdentifierIs(3, QStringLiteral("abc"), false)) << "string text is not code";
    EXPECT_TRUE(p.TokenTypeIs(3, ttStringText));
    // The type tests answer false for an index outside the tokens, while GetTokenType raises, so
    // callers may look beyond either end without checking first.
    EXPECT_FALSE(p.TokenTypeIs(-1, ttStringText));
    EXPECT_FALSE(p.TokenTypeIs(p.Count(), ttStringText));
    EXPECT_TRUE(p.TokenTypeIsIn(7, {ttComment, ttCommentText}));
    EXPECT_FALSE(p.TokenTypeIsIn(99, {ttComment, ttCommentText}));
}

TEST(PLSQLTokenizer, TokenRanges)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("a /* c */ b"));
    // An end behind the last token is cut to it, and an end before the start gives empty text.
    // Removing comments puts blanks in their place: two blanks and a comment of seven characters
    // make nine.
    EXPECT_EQ(p.GetTokenRange(0, 99), QStringLiteral("a /* c */ b"));
    EXPECT_EQ(p.GetTokenRange(2, 1), QString());
    EXPECT_EQ(p.GetTokenRangeWithNoComments(0, p.Count() - 1), QStringLiteral("a         b"));
}

TEST(PLSQLTokenizer, TokenPointerAddressesTheTextPrivately)
{
    TPLSQLParser p(psPLSQL);
    const QString original = QStringLiteral("ab cd");
    p.SetText(original);
    // The pointer allows writing into the parser's text. QString shares its buffer between copies,
    // so the parser has to detach its own before handing out the pointer, or the write would show
    // in original too.
    QChar *c = p.GetTokenPointer(2);
    EXPECT_EQ(*c, QLatin1Char('c'));
    *c = QLatin1Char('x');
    EXPECT_EQ(p.Text(), QStringLiteral("ab xd"));
    EXPECT_EQ(original, QStringLiteral("ab cd"));
}

TEST(PLSQLTokenizer, IndexOutsideTheTokensRaises)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("a b"));
    // With three tokens, 3 is the first index behind the end. The two extreme values show that the
    // range check does not overflow.
    for (int bad : {-1, 3, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(bad);
        // GetTokenRange is tried with a bad start only, since it cuts an end that lies too far.
        // GetTokenRangeHTML and DeleteRange also refuse a bad end, so they take a negative value
        // as start and a large one as end.
        const std::vector<std::function<void()>> calls = {
            [&] { p.GetToken(bad); },
            [&] { p.GetTokenType(bad); },
            [&] { p.GetTokenPosition(bad); },
            [&] { p.GetTokenLength(bad); },
            [&] { p.GetTokenLine(bad); },
            [&] { p.GetTokenColumn(bad); },
            [&] { p.GetTokenPointer(bad); },
            [&] { p.SetTokenType(bad, ttKeyword); },
            [&] { p.TokenIs(bad, QStringLiteral("a"), false); },
            [&] { p.TokenIdentifierIs(bad, QStringLiteral("a"), false); },
            [&] { p.TokenIsDatatype(bad); },
            [&] { p.GetTokenRange(bad, 1); },
            [&] { p.GetTokenRangeWithNoComments(bad, 1); },
            [&] { p.GetTokenRangeHighlighted(bad, 1); },
            [&] { bad < 0 ? p.GetTokenRangeHTML(bad, 0) : p.GetTokenRangeHTML(0, bad); },
            [&] { p.AddHTMLClass(bad, QStringLiteral("x")); },
            [&] { p.SetToken(bad, QStringLiteral("x")); },
            [&] { p.ChangeTokenNoParse(bad, QStringLiteral("x")); },
            [&] { p.Delete(bad); },
            [&] { bad < 0 ? p.DeleteRange(bad, 0) : p.DeleteRange(0, bad); },
        };
        for (std::size_t k = 0; k < calls.size(); ++k) {
            // A try block instead of EXPECT_THROW allows the message to be compared as well, and
            // the loop goes on to the remaining calls after a failure.
            try {
                calls[k]();
                ADD_FAILURE() << "call " << k << " did not raise";
            } catch (const EPLSQLParser &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Token index out of range!")) << "call " << k;
            }
        }
    }
    // The calls that change or delete tokens have to check the index before touching anything, so
    // text and count are as before.
    EXPECT_EQ(p.Text(), QStringLiteral("a b"));
    EXPECT_EQ(p.Count(), 3);
}

// ---------------------------------------------------------------------------
// Lines and positions

TEST(PLSQLTokenizerLines, CrLfLine)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("a\r\nb"));
    EXPECT_EQ(p.GetTokenColumn(2), 1);
    EXPECT_EQ(p.GetTokenLine(2), 2);
    p.SetText(QStringLiteral("a\r\n"));
    EXPECT_EQ(p.LineCount(), 1) << "a final line break opens no line";
}

TEST(PLSQLTokenizerLines, LineAccessors)
{
    TPLSQLParser p(psPLSQL);
    // tokens: 0 x, 1 ws, 2 y, 3 eol | 4 eol | 5 ws, 6 z, 7 ;, 8 eol
    p.SetText(QStringLiteral("x y\n\n  z;\n"));
    EXPECT_EQ(p.LineCount(), 3);
    const struct
    {
        int line, start, end;
        const char *text;
    } lines[] = {{0, 0, 3, "x y"}, {1, 0, 3, "x y"}, {2, 4, 4, ""}, {3, 5, 8, "  z;"}, {4, 9, -1, ""}, {5, -1, -1, ""}};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.line);
        EXPECT_EQ(p.GetStartTokenForLine(l.line), l.start);
        EXPECT_EQ(p.GetEndTokenForLine(l.line), l.end);
        EXPECT_EQ(p.GetLine(l.line), QString::fromUtf8(l.text));
    }
    EXPECT_EQ(p.GetTokenColumn(6), 3);
    EXPECT_EQ(p.LineOfToken(7), QStringLiteral("  z;"));
    EXPECT_EQ(p.LineOfToken(8), QStringLiteral("  z;"));
    EXPECT_EQ(p.LineOfToken(9), QString());

    EXPECT_EQ(p.RowColumnToPos(1, 3), 3);
    // Row 3 starts at position 6, behind x, blank, y and two line breaks, so column 3 is 6 + 3 - 1
    // = 8, the z.
    EXPECT_EQ(p.RowColumnToPos(3, 3), 8);
    EXPECT_EQ(p.RowColumnToPos(4, 1), 11) << "the row after the final line break";
    EXPECT_EQ(p.RowColumnToPos(9, 2), 2) << "a missing row starts at 1";
    EXPECT_EQ(p.GetTokenIndexAtRowColumn(3, 3, false), 6);
    // Adding the largest column to the row start would overflow, so the position is held at the
    // largest int, and the token lookup then settles on the last token.
    EXPECT_EQ(p.RowColumnToPos(3, std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(p.GetTokenIndexAtRowColumn(3, std::numeric_limits<int>::max(), false), 8);
}

TEST(PLSQLTokenizerLines, LineQueriesFollowANewText)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(p.GetLine(2), QStringLiteral("b"));
    p.SetText(QStringLiteral("x\ny"));
    EXPECT_EQ(p.GetLine(2), QStringLiteral("y"));
    // Token 1 is the line break. Once it counts as white space the text has a single line, so
    // nothing remembered about lines may outlive a change of kind.
    p.SetTokenType(1, ttWhitespace);
    EXPECT_EQ(p.LineCount(), 1) << "a kind change is seen by line queries";
}

TEST(PLSQLTokenizerLines, TokenAtPosition)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("'' x\ny"));
    // tokens: 0 ' (1), 1 empty (2), 2 ' (2), 3 ws (3), 4 x (4), 5 eol (5), 6 y (6)
    const struct
    {
        // Position 2 is shared by the empty string text and the closing quote, and the token that
        // has a character there wins. With ignoreEOL, a position on a line break moves to the
        // token before it, here from 5 to 4. Position 0 has no token, and one behind the text
        // gives the last token.
        int position;
        bool ignoreEOL;
        int token;
    } cases[] = {{0, false, -1}, {1, false, 0}, {2, false, 2}, {3, false, 3}, {5, false, 5},
                 {5, true, 4},   {6, false, 6}, {99, false, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(p.GetTokenIndexAtPosition(c.position, c.ignoreEOL), c.token) << c.position;

    p.SetText(QStringLiteral("''"));
    EXPECT_EQ(p.GetTokenIndexAtPosition(2, false), 2) << "the closing quote, not the empty text";
    // The line break is the first token, so ignoreEOL has nothing to step back to and must not
    // return -1.
    p.SetText(QStringLiteral("\nx"));
    EXPECT_EQ(p.GetTokenIndexAtPosition(1, true), 0) << "token 0 stays itself";
}

// ---------------------------------------------------------------------------
// Navigation

TEST(PLSQLTokenizerNavigation, ContentTokensAndStatements)
{
    TPLSQLParser p(psPLSQL);
    // 0 a, 1 ws, 2 :=, 3 ws, 4 ', 5 s, 6 ', 7 ;, 8 ws, 9 --, 10 ctx, 11 eol, 12 b, 13 ws, 14 c
    p.SetText(QStringLiteral("a := 's'; -- x\nb c"));
    EXPECT_EQ(p.FirstIdentifier(), 0);
    EXPECT_EQ(p.LastIdentifier(), 14);
    // The start token is left out, and blanks, quotes, comments and line breaks are passed over. A
    // semicolon does count as content, which is why the search back from 12 stops at 7.
    EXPECT_EQ(p.NextIdentifier(2), 5) << "string text is content";
    EXPECT_EQ(p.NextIdentifier(7), 12);
    EXPECT_EQ(p.PreviousIdentifier(12), 7);
    EXPECT_EQ(p.PreviousIdentifier(0), -1);
    EXPECT_EQ(p.NextIdentifier(14), -1);
    EXPECT_EQ(p.NextIdentifier(std::numeric_limits<int>::max()), -1);

    // Starting at -1 makes token 0 the next one. On a match idx moves to the token found; on a
    // mismatch it keeps its value, so a caller can try another word from the same place.
    int idx = -1;
    EXPECT_TRUE(p.NextIdentifierIsEqual(QStringLiteral("A"), idx));
    EXPECT_EQ(idx, 0);
    EXPECT_FALSE(p.NextIdentifierIsEqual(QStringLiteral("b"), idx));
    EXPECT_EQ(idx, 0);

    EXPECT_EQ(p.NextEOL(0), 11);
    EXPECT_EQ(p.NextEOL(11), 14) << "no further line break: the last token";
    EXPECT_EQ(p.NextEOS(0), 7);
    EXPECT_EQ(p.NextEOS(8), 14) << "no further ';': the last token";
    // The start of a line or statement is the token behind the previous line break or semicolon:
    // 12 follows the break at 11, and 8, a blank, follows the semicolon at 7. Without one, the
    // start is token 0.
    EXPECT_EQ(p.PreviousSOL(14), 12);
    EXPECT_EQ(p.PreviousEOL(14), 11);
    EXPECT_EQ(p.PreviousSOL(-3), 0);
    EXPECT_EQ(p.PreviousSOS(14), 8);
    EXPECT_EQ(p.PreviousEOS(14), 7);
    EXPECT_EQ(p.PreviousSOS(0), 0);
}

// A unit of `lines` lines of code with strings, numbers and comments.
QString largeUnit(int lines)
{
    QString unit;
    for (int i = 0; i < lines; ++i)
        unit += QStringLiteral("  v_%1 := f(v_%1, 'text', 1.5); -- comment %1\n").arg(i);
    return unit;
}

// Tokenizes the unit and asks for every line. Returns the characters of all
// lines, line breaks included. (Its speed is measured by bench_plsql.)
qsizetype tokenizeAndReadEveryLine(TPLSQLParser &p, const QString &unit)
{
    p.SetText(unit);
    // GetLine leaves out the line break, so 1 is added for each line. The total equals the size of
    // the unit only because every line in it ends with a single LF.
    qsizetype total = 0;
    for (int line = 1; line <= p.LineCount(); ++line)
        total += p.GetLine(line).size() + 1;
    return total;
}

TEST(PLSQLTokenizerLargeUnit, TokenizesAndAnswersLineQueries)
{
    const QString unit = largeUnit(20000);
    TPLSQLParser p(psPLSQL);
    EXPECT_EQ(tokenizeAndReadEveryLine(p, unit), unit.size());
    ASSERT_EQ(p.LineCount(), 20000);
    EXPECT_EQ(p.GetTokenLine(p.Count() - 1), 20000);
}

// ---------------------------------------------------------------------------
// Resuming at a line start: wherever the finder allows it, the lines from there on
// highlight as they do in the whole text; it must refuse inside a block comment and
// after a line break the tokenizer counts differently from "\n".

TEST(PLSQLLineResume, ResumedLinesHighlightAsInTheWholeText)
{
    struct Case
    {
        const char16_t *text;
        std::vector<int> refused; // 0-based lines whose start must be refused
    };
    const Case cases[] = {
        {u"a := 1;\nb := 2;\r\nc := 3;\n", {}},
        {u"x /* open\nstill */ y;\nz;\n", {1}},
        {u"/* a */ /* b\n*/\nq;\n", {1}},
        {u"s := '/*';\nt;\n-- /* no\nu */ v;\n", {1, 2, 3}},
        {u"k */* m\nn;\n*/\nw;\n", {1, 2}},
        {u"a;\rb;\nc;\n", {1, 2}},
        {u"a;\u2028b;\nc;\n", {1, 2}},
        {u"/*/\nx */\ny;\n", {1}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(plsqltest::visible(text).toStdString());
        TPLSQLParser whole(psPLSQL);
        whole.SetText(text);
        // Splitting at LF leaves the CR of a CR LF at the end of its line, so sizes still add up
        // to text positions. A final LF adds one empty line, whose start is checked too.
        const QStringList lines = text.split(QLatin1Char('\n'));
        TPLSQLLineResume resume(text);
        // The same answers when the line breaks were counted first, in the same pass:
        // over the whole text, or up to each line start in turn.
        TPLSQLLineResume scanned(text);
        // A count beyond the end stops at the end. The second call returns 0 because counting goes
        // on from where the previous call stopped.
        EXPECT_EQ(scanned.CountLineBreaks(text.size() + 5), lines.size() - 1);
        EXPECT_EQ(scanned.CountLineBreaks(text.size()), 0);
        TPLSQLLineResume stepped(text);
        qsizetype start = 0;
        for (int line = 0; line < lines.size(); ++line) {
            const bool allowed = resume.CanResumeAt(start);
            const bool refused = std::find(c.refused.begin(), c.refused.end(), line) != c.refused.end();
            EXPECT_EQ(allowed, !refused) << "line " << line;
            EXPECT_EQ(scanned.CanResumeAt(start), allowed) << "line " << line << " after the whole pass";
            // Each step passes just the line break before the new start, so the answer is 1 and
            // not the number of breaks so far.
            EXPECT_EQ(stepped.CountLineBreaks(start), line > 0 ? 1 : 0) << "line " << line;
            EXPECT_EQ(stepped.CanResumeAt(start), allowed) << "line " << line << " counted up to its start";
            if (allowed) {
                TPLSQLParser rest(psPLSQL);
                rest.SetText(text.mid(start));
                for (int later = line; later < lines.size(); ++later)
                    EXPECT_EQ(rest.GetLineHighlighted(later - line + 1), whole.GetLineHighlighted(later + 1))
                        << "from line " << line << ", line " << later;
            }
            start += lines[line].size() + 1;
        }
    }
}
