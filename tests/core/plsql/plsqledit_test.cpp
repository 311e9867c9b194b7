/*
 * Checks how TPLSQLParser edits its text and token list, and how it analyses calls and statements
 * on top of them. Token indexes count from 0, text positions from 1. Some edits tokenize again,
 * and these are compared with a fresh parse of the resulting text; the NoParse edits keep the
 * token kinds, and the strip calls and DeleteRange drop tokens while the text stays whole. Because
 * of that, many tests check the text and the token list separately.
 */
#include "plsqltestutil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using plsqltest::brief;
using plsqltest::findResults;

namespace {

std::unique_ptr<TPLSQLParser> parsed(const QString &text, TParserSyntax syntax = psPLSQL)
{
    auto p = std::make_unique<TPLSQLParser>(syntax);
    p->SetText(text);
    return p;
}

// Kinds and positions of all tokens, to compare two token lists.
QString layout(const TPLSQLParser &p)
{
    // A token of kind k at position 3 with two characters becomes "k@3+2". The token's text is not
    // part of it, so callers compare Text() as well.
    QStringList parts;
    for (int i = 0; i < p.Count(); ++i)
        parts << QStringLiteral("%1@%2+%3").arg(p.GetTokenType(i)).arg(p.GetTokenPosition(i)).arg(p.GetTokenLength(i));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// ---------------------------------------------------------------------------
// Replacing and editing

TEST(PLSQLEdit, ReplaceIdentifiers)
{
    auto p = parsed(QStringLiteral("x := foo;"));
    p->ReplaceIdentifiers(QStringLiteral("foo"), QStringLiteral("bar"));
    EXPECT_EQ(p->Text(), QStringLiteral("x := bar;"));
    EXPECT_EQ(brief(*p), QStringLiteral("idf:x ws:  op::= ws:  idf:bar eos:;"));

    // Identifiers match in any case, so "A" finds "a". The same letter in the comment and in the
    // string literal stays, since those are tokens of other kinds.
    auto q = parsed(QStringLiteral("a := a + f(a); -- a\n'a'"));
    q->ReplaceIdentifiers(QStringLiteral("A"), QStringLiteral("long_name"));
    EXPECT_EQ(q->Text(), QStringLiteral("long_name := long_name + f(long_name); -- a\n'a'"));
}

TEST(PLSQLEdit, SetTokenRetokenizesAndAnEmptyValueDeletes)
{
    auto p = parsed(QStringLiteral("x := y;"));
    // Token 4 is "y". Its new text yields seven tokens, a quoted literal alone being three: quote,
    // content, quote.
    p->SetToken(4, QStringLiteral("'s' || z"));
    EXPECT_EQ(brief(*p), QStringLiteral("idf:x ws:  op::= ws:  str:' stx:s str:' ws:  op:|| ws:  idf:z eos:;"));
    // Deleting token 0 leaves the blank behind it in place, so that blank becomes the new token 0.
    p->SetToken(0, QString());
    EXPECT_EQ(p->Text(), QStringLiteral(" := 's' || z;"));
    p->SetToken(p->Count() - 1, QStringLiteral(";;"));
    EXPECT_EQ(p->Text(), QStringLiteral(" := 's' || z;;"));
}

// Markers go into the token of the character they stand before, or, placed after the
// character before them, into that character's token; later tokens move by the markers
// before them. Markers outside the text are left out.
TEST(PLSQLEdit, InsertMarkersNoParsePutsEachMarkerIntoItsToken)
{
    // Positions in the text: "a" is 1, ":=" is 3 and 4, "bb" is 6 and 7, ";" is 8. The flag tells
    // the two placements apart: true ties the marker to the character before its position, false
    // to the one at it. Thus at 7 the "]" closes the first "b" and the "[" opens the second.
    // Positions 0 and 99 have no such character, so their markers are dropped.
    auto p = parsed(QStringLiteral("a := bb;"));
    p->InsertMarkersNoParse({{0, u'!', true},
                             {1, u'[', false},
                             {2, u']', true}, // after "a", at the end of its token
                             {6, u'[', false},
                             {7, u']', true},  // inside "bb"
                             {7, u'[', false}, // the next one starts where that ended
                             {8, u']', true},
                             {99, u'!', false}});
    EXPECT_EQ(p->Text(), QStringLiteral("[a] := [b][b];"));
    // Tokens keep their kind although "[a]" would no longer be read as an identifier.
    EXPECT_EQ(brief(*p), QStringLiteral("idf:[a] ws:  op::= ws:  idf:[b][b] eos:;"));
    // Two markers stand before the blank, which moves from 2 to 4; six stand before the ";", which
    // moves from 8 to 14.
    EXPECT_EQ(p->GetTokenPosition(1), 4);
    EXPECT_EQ(p->GetTokenPosition(5), 14);
    EXPECT_EQ(p->GetTokenIndexAtPosition(12, false), 4);
}

TEST(PLSQLEdit, ChangeTokenNoParseAndDeleteMoveLaterTokens)
{
    auto p = parsed(QStringLiteral("a := bb;"));
    p->ChangeTokenNoParse(0, QStringLiteral("xyz"));
    EXPECT_EQ(p->Text(), QStringLiteral("xyz := bb;"));
    EXPECT_EQ(brief(*p), QStringLiteral("idf:xyz ws:  op::= ws:  idf:bb eos:;"));
    p->ChangeTokenNoParse(4, QStringLiteral("1 + 2"));
    EXPECT_EQ(brief(*p), QStringLiteral("idf:xyz ws:  op::= ws:  idf:1 + 2 eos:;")) << "no re-tokenizing";

    auto q = parsed(QStringLiteral("a := bb;"));
    // Result 4 points at "bb". Delete(2) takes ":=" out of both the text and the token list, so
    // the result has to drop to 3 to stay on the same token.
    q->FindResultsAdd(4);
    q->Delete(2);
    EXPECT_EQ(q->Text(), QStringLiteral("a  bb;"));
    EXPECT_EQ(brief(*q), QStringLiteral("idf:a ws:  ws:  idf:bb eos:;"));
    EXPECT_EQ(findResults(*q), (std::vector<int>{3}));
    // This variant removes the token but leaves the find results alone: "bb" is now token 2 while
    // the stored result still says 3. A caller that keeps results has to correct them itself.
    q->DeleteNoAdjust(0);
    EXPECT_EQ(q->GetToken(2), QStringLiteral("bb"));
    EXPECT_EQ(findResults(*q), (std::vector<int>{3})) << "no adjustment";
}

TEST(PLSQLEdit, DeleteRangeKeepsTheTextAndAdjustsFindResults)
{
    auto p = parsed(QStringLiteral("a b c d e")); // a 0, b 2, c 4, d 6, e 8
    // The results are added out of order on purpose, to show that the adjustment keeps their order
    // and does not sort them.
    for (int r : {2, 3, 4, 6, 0})
        p->FindResultsAdd(r);
    // Takes out tokens 2 and 3, "b" and the blank after it, leaving 7 of 9. The text is untouched,
    // so "c" keeps position 5 although its index falls from 4 to 2.
    p->DeleteRange(2, 3);
    EXPECT_EQ(p->Text(), QStringLiteral("a b c d e"));
    EXPECT_EQ(p->Count(), 7);
    EXPECT_EQ(p->GetToken(2), QStringLiteral("c"));
    EXPECT_EQ(p->GetTokenPosition(2), 5);
    // A result on the first token of the range stays at 2 and now points at the token that moved
    // up. Old result 4 also becomes 2, and the two equal entries are not merged.
    EXPECT_EQ(findResults(*p), (std::vector<int>{2, 2, 4, 0})) << "3 removed, 4 and 6 moved down by two";
    p->DeleteRange(3, 2);
    EXPECT_EQ(p->Count(), 7) << "an empty range removes nothing";
}

TEST(PLSQLEdit, InsertBeforeAndAfter)
{
    auto p = parsed(QStringLiteral("a c"));
    // The return value is the index of the first inserted token. "b " is two tokens, which puts
    // "c" at index 4 for the next call.
    EXPECT_EQ(p->InsertBefore(QStringLiteral("b "), 2), 2);
    EXPECT_EQ(p->Text(), QStringLiteral("a b c"));
    EXPECT_EQ(p->InsertAfter(QStringLiteral(";"), 4), 5) << "after the last token: appended";
    EXPECT_EQ(brief(*p), QStringLiteral("idf:a ws:  idf:b ws:  idf:c eos:;"));
    EXPECT_EQ(p->InsertBefore(QStringLiteral("-"), 0), 0);
    EXPECT_EQ(brief(*p).left(8), QStringLiteral("op:- idf"));
    const int count = p->Count();
    // The largest int must be taken as "after the last token", although adding one to it would
    // overflow. The result is the old count, the index of the appended token. A negative index
    // raises instead.
    EXPECT_EQ(p->InsertAfter(QStringLiteral("x"), std::numeric_limits<int>::max()), count);
    EXPECT_THROW(p->InsertBefore(QStringLiteral("x"), -1), EPLSQLParser);
}

TEST(PLSQLEdit, TextEditsRetokenizeLikeAFreshText)
{
    // Each edit changes how the text around it is read, so replacing just the touched token would
    // go wrong. In the first row, position 10 is right behind the closing quote: the added quote
    // makes a doubled one, which stands for a quote inside the literal, and the literal runs on to
    // the end. In the number row, removing the blank at 7 turns "1 .5" into "1.5".
    const struct
    {
        const char *text;
        bool insert;
        int position;
        const char *edit; // inserted text, or the number of characters removed
    } cases[] = {
        {"x := 'ab' || y;", true, 10, "'"},  // right behind a closing quote
        {"x := \"a b\" c;", true, 11, "\""}, // behind a quoted identifier
        {"x := 'ab';", true, 8, "'"},        // inside a literal
        {"a := b - c;", true, 9, "-"},       // turns the rest into a comment
        {"a := b /* c */ + d;", false, 8, "2"}, // removes the comment opener
        {"v := 1 .5;", false, 7, "1"},       // joins a number
        {"a b", true, 1, "x"},
        {"a b", true, 99, "c"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QString expected = text;
        auto p = parsed(text);
        // Position 99 in "a b" is cut to 4, one past the end, so the expected text is "a bc". The
        // parser gets the raw position and has to do the same cut itself.
        const int position = std::min<int>(c.position, int(text.size()) + 1);
        if (c.insert) {
            expected.insert(position - 1, QString::fromUtf8(c.edit));
            p->InsertText(QString::fromUtf8(c.edit), c.position);
        } else {
            const int count = QByteArray(c.edit).toInt();
            expected.remove(position - 1, count);
            // The end position is exclusive: 8 and a count of 2 remove the characters 8 and 9.
            p->DeleteText(c.position, c.position + count);
        }
        SCOPED_TRACE(expected.toStdString());
        ASSERT_EQ(p->Text(), expected);
        EXPECT_EQ(layout(*p), layout(*parsed(expected)));
    }
}

TEST(PLSQLEdit, RandomTextEditsRetokenizeLikeAFreshText)
{
    // The characters are chosen because they open, close or join tokens: quotes, comment marks,
    // braces, the dot of a number and line breaks.
    static const QString alphabet = QStringLiteral("ab1.'\"-/*(){} \n;:=");
    // The fixed seed gives the same edits on each run, so a failing round can be repeated.
    QRandomGenerator rng(42);
    auto random = [&](int maxLength) {
        QString s;
        // bounded() excludes its upper limit, hence the + 1; the length runs from 0 to maxLength.
        for (int i = int(rng.bounded(maxLength + 1)); i > 0; --i)
            s += alphabet.at(rng.bounded(int(alphabet.size())));
        return s;
    };
    for (int round = 0; round < 1500; ++round) {
        // The syntax follows round % 3 and the kind of edit round % 2, so the six combinations
        // come up equally often, 250 times each.
        const TParserSyntax syntax = TParserSyntax(round % 3);
        const QString text = random(24);
        auto p = parsed(text, syntax);
        // Runs from 0, before the first character, to one past the end, so out-of-range starts are
        // tried as well.
        const int position = int(rng.bounded(int(text.size()) + 2));
        QString expected = text;
        const int from = std::clamp(position, 1, int(text.size()) + 1);
        if (round % 2) {
            const QString piece = random(3);
            expected.insert(from - 1, piece);
            p->InsertText(piece, position);
        } else {
            const int count = int(rng.bounded(4));
            // Works out what DeleteText should remove when its range sticks out of the text.
            // Position 0 with a count of 3 asks for 0 up to 3; from is 1 and to is 3, so two
            // characters go.
            const int to = std::clamp(position + count, from, int(text.size()) + 1);
            expected.remove(from - 1, to - from);
            p->DeleteText(position, position + count);
        }
        SCOPED_TRACE(plsqltest::visible(text + QStringLiteral(" => ") + expected).toStdString());
        // ASSERT ends the test at the first bad round, so the log is not flooded by the remaining
        // ones.
        ASSERT_EQ(p->Text(), expected);
        ASSERT_EQ(layout(*p), layout(*parsed(expected, syntax)));
    }
}

// ---------------------------------------------------------------------------
// Stripping and blanking

TEST(PLSQLEdit, StripKeepsTextAndPositions)
{
    auto p = parsed(QStringLiteral("a /*x*/ :=  b"));
    p->StripComments();
    p->StripWhitespaces();
    EXPECT_EQ(brief(*p), QStringLiteral("idf:a op::= idf:b"));
    // The range is put together from the remaining tokens, so the stripped parts are missing from
    // it, while Text() below still has them.
    EXPECT_EQ(p->GetTokenRange(0, p->Count() - 1), QStringLiteral("a:=b"));
    EXPECT_EQ(p->GetTokenPosition(2), 13);
    EXPECT_EQ(p->Text(), QStringLiteral("a /*x*/ :=  b"));

    // Each row holds a pointer to the strip method to call and the text its remaining tokens form.
    // StripStrings removes a literal with its quotes; StripInfoTokens removes the quotes but keeps
    // the content, which leaves the bare s. The line break after "--c" is a token of its own and
    // survives StripComments.
    const struct
    {
        void (TPLSQLParser::*strip)();
        const char *left;
    } cases[] = {
        {&TPLSQLParser::StripComments, "x := 's' ; \n"},
        {&TPLSQLParser::StripWhitespaces, "x:='s';--c"},
        {&TPLSQLParser::StripStrings, "x :=  ; --c\n"},
        {&TPLSQLParser::StripInfoTokens, "x:=s;"},
    };
    for (const auto &c : cases) {
        auto q = parsed(QStringLiteral("x := 's' ; --c\n"));
        ((*q).*c.strip)();
        EXPECT_EQ(q->GetTokenRange(0, q->Count() - 1), QString::fromUtf8(c.left));
    }
}

TEST(PLSQLEdit, MergeDotInIdentifiers)
{
    // Parts are joined across "." and "%" only where they touch: "a.b.c" and "x%type" become one
    // identifier each, "pkg . f" stays apart.
    auto p = parsed(QStringLiteral("a.b.c := x%type + pkg . f"));
    p->MergeDotInIdentifiers();
    EXPECT_EQ(brief(*p), QStringLiteral("idf:a.b.c ws:  op::= ws:  idf:x%type ws:  op:+ ws:  idf:pkg ws:  sep:. ws:  idf:f"));

    // With the blanks stripped, the parts are no longer adjacent in the text.
    auto q = parsed(QStringLiteral("a . b"));
    q->StripWhitespaces();
    q->MergeDotInIdentifiers();
    EXPECT_EQ(q->Count(), 3);
}

TEST(PLSQLEdit, BlendoutKeepsTokensAndTabs)
{
    auto p = parsed(QStringLiteral("s := 'a\tc'; -- x\ty\n/* z */"));
    const QString before = layout(*p);
    // Each character of the content becomes a blank except tabs, and the quotes stay. Lengths
    // therefore do not change, and neither do the kinds and positions of the tokens.
    p->BlendoutStrings();
    EXPECT_EQ(p->Text(), QStringLiteral("s := ' \t '; -- x\ty\n/* z */"));
    p->BlendoutComments();
    EXPECT_EQ(p->Text(), QStringLiteral("s := ' \t '; --  \t \n/*   */"));
    EXPECT_EQ(layout(*p), before);
}

// ---------------------------------------------------------------------------
// Call analysis

TEST(PLSQLCalls, CallType)
{
    // The call is by name only if "=>" belongs to its own list: in "p(1, f(a => 2))" the arrow is
    // part of the inner call. A name without a list, or with a list that is never closed, falls
    // back to by position. The word PROCEDURE or FUNCTION before the name makes it a declaration,
    // with or without parameters.
    const struct
    {
        const char *text;
        TPLSQLParamCallType type;
    } cases[] = {
        {"p(a => 1, b => 2)", pcByName},       {"p(1, 2)", pcByPosition},
        {"PROCEDURE p(a NUMBER)", pcDeclaration}, {"function p", pcDeclaration},
        {"p;", pcByPosition},                  {"p(1, f(a => 2))", pcByPosition},
        {"p(a => 1", pcByPosition},
    };
    for (const auto &c : cases) {
        auto p = parsed(QString::fromUtf8(c.text));
        // In the declarations p is not the first token, so its index has to be looked up.
        const int idx = p->FindFirstIdentifier(QStringLiteral("p"));
        EXPECT_EQ(p->GetIdentifierCallType(idx), c.type) << c.text;
    }
}

TEST(PLSQLCalls, ParamCount)
{
    // Only commas at the call's own level count, not those in an inner call, a string or a
    // comment. An empty pair of parentheses counts as one parameter, a missing pair as none. The
    // "(" inside the comment after f must not be taken for the start of the list.
    const struct
    {
        const char *text;
        int count;
    } cases[] = {{"f(a, g(b, c), 'x,y')", 3}, {"f()", 1}, {"f", 0}, {"f /* ( */ (a -- ,\n, b)", 2}, {"f(a, b", 2}};
    for (const auto &c : cases)
        EXPECT_EQ(parsed(QString::fromUtf8(c.text))->GetIdentifierParamCount(0), c.count) << c.text;
}

TEST(PLSQLCalls, ParamValues)
{
    // The index par counts from 0 and is used when name is empty; otherwise the name decides, in
    // any case and with "*" as a wildcard, so "b*" finds bb. The type is that of a lone value: a
    // whole string literal counts as one although it is several tokens, while "x + 1", an inner
    // call or an empty parameter gives ttUnknown. Comments around the value are skipped.
    const struct
    {
        const char *text;
        int par;
        const char *name;
        bool includeWhitespace;
        const char *value;
        TPLSQLTokenType type;
    } cases[] = {
        {"f(a, g(b, c), 3)", 1, "", false, "g(b, c)", ttUnknown},
        {"f(a, g(b, c), 3)", 1, "", true, " g(b, c)", ttUnknown},
        {"f(a, g(b, c), 3)", 2, "", false, "3", ttNumber},
        {"f(a => 1, bb => 2)", 0, "b*", false, "2", ttNumber},
        {"f(a => 1, bb => 2)", 0, "A", false, "1", ttNumber},
        {"f(x => g(x => 1), y => 'z')", 0, "y", false, "'z'", ttString},
        {"f('abc', x, x + 1, '')", 0, "", false, "'abc'", ttString},
        {"f('abc', x, x + 1, '')", 1, "", false, "x", ttIdentifier},
        {"f('abc', x, x + 1, '')", 2, "", false, "x + 1", ttUnknown},
        {"f('abc', x, x + 1, '')", 3, "", false, "''", ttString},
        {"f(/* c */ 1)", 0, "", false, "1", ttNumber},
        {"f()", 0, "", false, "", ttUnknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.par << " " << c.name);
        auto p = parsed(QString::fromUtf8(c.text));
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(p->GetIdentifierParamValue(0, c.par, name, c.includeWhitespace), QString::fromUtf8(c.value));
        EXPECT_EQ(p->GetIdentifierParamType(0, c.par, name), c.type);
    }
}

TEST(PLSQLCalls, MissingParamRaises)
{
    // An index beyond the list, no list at all and an unknown name raise alike. The last row has a
    // "b", but in the inner call, which must not be searched. "f()" with index 0 is different: it
    // gives an empty value, as the table above shows.
    const struct
    {
        const char *text;
        int par;
        const char *name;
    } cases[] = {{"f(a, g(b, c), 3)", 5, ""}, {"f", 0, ""}, {"f(a => 1)", 0, "b"}, {"f(x => g(b => 1))", 0, "b"}};
    for (const auto &c : cases) {
        auto p = parsed(QString::fromUtf8(c.text));
        try {
            p->GetIdentifierParamValue(0, c.par, QString::fromUtf8(c.name), false);
            ADD_FAILURE() << c.text;
        } catch (const EPLSQLParser &e) {
            EXPECT_EQ(e.message(), QStringLiteral("No parameter for identifier found")) << c.text;
        }
    }
}

TEST(PLSQLCalls, SetParamValue)
{
    // The value takes the place of the whole parameter with its leading blank, hence "f(1,value)"
    // and "b =>value". A name without parentheses gets a list of its own when parameter 0 is set.
    const struct
    {
        const char *text;
        int par;
        const char *name;
        const char *result;
    } cases[] = {
        {"f", 0, "", "f(value)"},
        {"f(1, 2)", 0, "", "f(value, 2)"},
        {"f(1, 2)", 1, "", "f(1,value)"},
        {"f()", 0, "", "f(value)"},
        {"f(a => 1, b => 2);", 0, "b", "f(a => 1, b =>value);"},
    };
    for (const auto &c : cases) {
        auto p = parsed(QString::fromUtf8(c.text));
        p->SetIdentifierParamValue(0, c.par, QString::fromUtf8(c.name), QStringLiteral("value"));
        EXPECT_EQ(p->Text(), QString::fromUtf8(c.result)) << c.text;
        // The token list has to match the new text, or indexes used after the call would point at
        // wrong tokens.
        EXPECT_EQ(layout(*p), layout(*parsed(p->Text())));
    }
    auto p = parsed(QStringLiteral("f(1)"));
    // A parameter the call does not have raises before anything is changed, so the text is still
    // whole.
    EXPECT_THROW(p->SetIdentifierParamValue(0, 3, QString(), QStringLiteral("v")), EPLSQLParser);
    EXPECT_EQ(p->Text(), QStringLiteral("f(1)"));
}

TEST(PLSQLCalls, TokenRangeValue)
{
    // The value comes back through s, the kind as the result. Literals joined by "||" fold into
    // one string without quotes, a sign stays with its number, and a dotted name is one
    // identifier. Other mixtures are trtMixed, their tokens strung together without blanks: "a +
    // 1" gives "a+1".
    const struct
    {
        const char *text;
        TPLSQLTokenRangeType type;
        const char *value;
    } cases[] = {
        {"'ab'", trtString, "ab"},        {"'ab' || 'cd'", trtString, "abcd"}, {"42", trtNumber, "42"},
        {"-42", trtNumber, "-42"},        {"a.b", trtIdentifier, "a.b"},     {"a + 1", trtMixed, "a+1"},
        {"x /* c */", trtIdentifier, "x"}, {"a b", trtMixed, "ab"},
    };
    for (const auto &c : cases) {
        auto p = parsed(QString::fromUtf8(c.text));
        QString s;
        EXPECT_EQ(p->GetTokenRangeValue(0, p->Count() - 1, s), c.type) << c.text;
        EXPECT_EQ(s, QString::fromUtf8(c.value)) << c.text;
    }
}

TEST(PLSQLCalls, IdentifierInStatement)
{
    // The search covers only the statement that holds the given token, here "b := 'c';". The "a"
    // before it and the "c" after it are out of reach.
    auto p = parsed(QStringLiteral("a := 1; b := 'c'; c := 2;"));
    const int b = p->FindFirst(QStringLiteral("b"));
    EXPECT_TRUE(p->IdentifierInStatment(b, QStringLiteral("B")));
    EXPECT_FALSE(p->IdentifierInStatment(b, QStringLiteral("c"))) << "string text is not code";
    EXPECT_FALSE(p->IdentifierInStatment(b, QStringLiteral("a")));
    // The closing ";" belongs to the statement, and the text looked for need not be an identifier.
    EXPECT_TRUE(p->IdentifierInStatment(b, QStringLiteral(";")));
}

// ---------------------------------------------------------------------------
// Commenting out

TEST(PLSQLCommentOut, Ranges)
{
    const struct
    {
        const char *text;
        const char *token; // the statement of the first token with this text
        const char *result;
    } cases[] = {
        {"x := 1; y := /* c */ 2;\nz := 3;", "y", "x := 1; /*y := ~* c *~ 2;*/\nz := 3;"},
        {"x := 1 /* a */ + /* b */ 2;", "x", "/*x := 1 ~* a *~ + ~* b *~ 2;*/"},
        {"begin\n  f(1);\nend;", "f", "/*begin\n  f(1);*/\nend;"},
        {"a; b -- note", "note", "a; /*b -- note*/"},
        {"a; -- note", "note", "a; -- note"}, // only layout and comments after the ";"
    };
    for (const auto &c : cases) {
        auto p = parsed(QString::fromUtf8(c.text));
        // The "*" lets the search match the end of a token; the text of a "--" comment starts with
        // a blank, so "note" alone would not equal it.
        p->CommentOutPLSQLLineOfToken(p->FindFirst(QStringLiteral("*") + QString::fromUtf8(c.token)));
        EXPECT_EQ(p->Text(), QString::fromUtf8(c.result)) << c.text;
    }

    auto p = parsed(QStringLiteral("a; -- x\n"));
    // Tokens 2 to 5 are the blank, "--", " x" and the line break.
    p->CommentOutRange(2, 5);
    EXPECT_EQ(p->Text(), QStringLiteral("a; -- x\n")) << "only comments and layout: nothing to do";
}
