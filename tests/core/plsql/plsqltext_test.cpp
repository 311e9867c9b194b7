/*
 * Checks the functions that work on plain PL/SQL text without a parser object: blanking out
 * strings and comments, commenting out a statement, walking through words and lines, and finding,
 * reading, counting and replacing the arguments of a call. Most tests run a table of inputs
 * through one or two functions. Text positions count from 1, which leaves 0 free to mean "not
 * found" or "no more words", whereas argument indexes count from 0.
 */
#include "core/plsql/plsqltext.h"

#include <gtest/gtest.h>

namespace {

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(PLSQLText, Blanking)
{
    const struct
    {
        const char *text;
        bool pascal;
        const char *noStrings;
        const char *noComments;
    } cases[] = {
        {"x := 'a--b'; -- it's", false, "x := '    '; -- it's", "x := 'a--b';        "},
        {"'it''s'", false, "'  '' '", "'it''s'"},
        {"(* c *) x", true, "(* c *) x", "        x"},
        {"(* c *) x", false, "(* c *) x", "(* c *) x"},
        {"{ 'a' } b // c\r\nd", true, "{ 'a' } b // c\r\nd", "        b     \r\nd"},
        {"/* a\nb */ c /*/ d", false, "/* a\nb */ c /*/ d", "          c      "},
        {"'a\nb' c", false, "'   ' c", "'a\nb' c"},
        {"'/*' x", false, "'  ' x", "'/*' x"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BlendoutPLSQLStrings(q(c.text), c.pascal), q(c.noStrings)) << c.text;
        EXPECT_EQ(BlendoutPLSQLComments(q(c.text), c.pascal), q(c.noComments)) << c.text;
    }
}

TEST(PLSQLText, CommentOutStatement)
{
    const struct
    {
        const char *text;
        int start;
        const char *result;
    } cases[] = {
        {"x := 1; /* c */ y := 2;", 1, "/*x := 1;*/ /* c */ y := 2;"},
        {"x := 1; /* c */ y := 2;", 17, "x := 1; /* c */ /*y := 2;*/"},
        {"x := ';'; y", 1, "/*x := ';';*/ y"},
        {"x := 1 -- a;\n;", 1, "/*x := 1 -- a;\n;*/"},
        {"a /* b */;", 1, "/*a ** b **;*/"},
        {"x := 1", 1, "x := 1"},
        {"x;", 9, "x;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommentOutPLSQLStatement(q(c.text), c.start), q(c.result)) << c.text;
}

TEST(PLSQLText, Words)
{
    EXPECT_EQ(CountWords(q("a,b ( c )")), 3);
    EXPECT_EQ(CountWords(QString()), 0);
    // The four words are x, the colon left over from :=, y and z.
    EXPECT_EQ(CountWords(q("x := \"y\"&z")), 4) << "a colon is no delimiter";

    const struct
    {
        const char *text;
        const char *word;
        int start;
        int found;
    } finds[] = {
        {"select * from emp;", "EMP", 1, 15}, {"select emp_id, xemp from t", "emp", 1, 0},
        {"emp", "emp", 1, 1},                 {"emp.x, emp", "emp", 2, 8},
        {"a(emp)", "emp", 1, 3},              {"a", "", 1, 0},
    };
    for (const auto &f : finds)
        EXPECT_EQ(FindPLSQLWord(q(f.text), q(f.word), f.start), f.found) << f.text;

    QString text = q("a a");
    // The search must go on behind the inserted text: replacing a by a would otherwise find the
    // same place again and not end.
    EXPECT_EQ(ReplacePLSQLWord(text, q("a"), q("a")), 2);
    EXPECT_EQ(text, q("a a"));
    text = q("a.b := A + ab");
    EXPECT_EQ(ReplacePLSQLWord(text, q("a"), q("xa")), 2);
    EXPECT_EQ(text, q("xa.b := xa + ab"));
}

TEST(PLSQLText, WordExtraction)
{
    int position = 0;
    EXPECT_EQ(ExtractNextWord(q("a b"), PLSQLWordDelimiters, position), q("a"));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(ExtractNextWord(q("a b"), PLSQLWordDelimiters, position), q("b"));
    // The position moves to the delimiter behind the word, ready for the next call, and becomes 0
    // once the text is used up.
    EXPECT_EQ(position, 0);

    position = 1;
    EXPECT_EQ(ExtractNextWord(q("x:=yy;z"), PLSQLWordDelimiters, position), q("yy")) << "skips the word it is on";
    EXPECT_EQ(position, 6);
    position = 9;
    EXPECT_EQ(ExtractNextWord(q("a b"), PLSQLWordDelimiters, position), QString());
    EXPECT_EQ(position, 0);
    EXPECT_EQ(ExtractFirstWord(q("  pkg(1)")), q("pkg"));
    EXPECT_EQ(ExtractFirstWord(q(" ;")), QString());

    // A call looks at what lies before the position. The word cd starts at 4, and passing that 4
    // back in gives ab; then 0 tells that no word is left.
    const struct
    {
        int position;
        const char *word;
        int moved;
    } previous[] = {{99, "cd", 4}, {6, "cd", 4}, {4, "ab", 0}, {3, "ab", 0}, {1, "", 0}};
    for (const auto &c : previous) {
        position = c.position;
        EXPECT_EQ(ExtractPreviousWord(q("ab cd"), PLSQLWordDelimiters, position), q(c.word)) << c.position;
        EXPECT_EQ(position, c.moved) << c.position;
    }

    // On a word the position moves back to its start. On the blank at 3 the following word is
    // taken and the position stays where it is.
    const struct
    {
        int position;
        const char *word;
        int moved;
    } current[] = {{2, "ab", 1}, {1, "ab", 1}, {3, "cd", 3}, {5, "cd", 4}, {99, "cd", 4}};
    for (const auto &c : current) {
        position = c.position;
        EXPECT_EQ(ExtractCurrentWord(q("ab cd"), PLSQLWordDelimiters, position), q(c.word)) << c.position;
        EXPECT_EQ(position, c.moved) << c.position;
    }
    position = 3;
    EXPECT_EQ(ExtractCurrentWord(q("a.b"), PLSQLWordDelimiters, position), q("b"));
    position = 5;
    EXPECT_EQ(ExtractCurrentWord(QString(), PLSQLWordDelimiters, position), QString());
    EXPECT_EQ(position, 0);
}

TEST(PLSQLText, Lines)
{
    const QString text = q("ab\r\ncd\nef");
    // The line breaks occupy 3, 4 and 7, and a position on one of them gives an empty line.
    // Positions outside the text fall to the first or last line.
    const struct
    {
        int position;
        const char *line;
    } cases[] = {{1, "ab"}, {0, "ab"}, {2, "ab"}, {3, ""}, {4, ""}, {5, "cd"}, {7, ""}, {9, "ef"}, {99, "ef"}};
    for (const auto &c : cases)
        EXPECT_EQ(LineAtPos(text, c.position), q(c.line)) << c.position;
    EXPECT_EQ(LineAtPos(QString(), 1), QString());

    // The number is the count of line breaks up to and including the position, so the first line
    // is 0 and the break at 2 already gives 1.
    EXPECT_EQ(LineNumberAtPos(q("a\nb\nc"), 5), 2);
    EXPECT_EQ(LineNumberAtPos(q("a\nb\nc"), 2), 1);
    EXPECT_EQ(LineNumberAtPos(q("a\nb"), 0), 0);
    EXPECT_EQ(LineNumberAtPos(q("a\nb"), 99), 1);
}

TEST(PLSQLText, LocateArguments)
{
    // The range begins right behind the parenthesis or comma, blanks included, and ends on the
    // delimiter that follows: in p(ab, c) argument 1 spans 6 to 8, where 8 is the closing
    // parenthesis.
    const struct
    {
        const char *text;
        int start;
        int index;
        const char *name;
        int begin, end;
    } cases[] = {
        {"p(ab, c)", 1, 0, "", 3, 5},
        {"p(ab, c)", 1, 1, "", 6, 8},
        {"p(ab, c)", 1, 2, "", 0, 0},
        {"p;(a)", 1, 0, "", 0, 0},
        {"p", 1, 0, "", 0, 0},
        {"p(a, b", 1, 1, "", 0, 0},           // the text ends inside the list
        {"p('a,b', c)", 1, 1, "", 9, 11},     // commas in literals do not count
        {"p(/* , */ a, b)", 1, 1, "", 13, 15}, // nor in comments
        {"x; p(1)", 4, 0, "", 6, 7},
        {"p(a => 1, x => 4)", 1, 1, "X", 10, 17},
        {"p(a => 1, x => 4)", 1, 0, "x", 0, 0}, // only arguments up to index are examined
    };
    for (const auto &c : cases) {
        // Starting from -1 shows that a failed search writes 0 to both and does not leave them
        // alone.
        int end = -1, begin = -1;
        LocatePLSQLParam(q(c.text), c.start, c.index, end, begin, q(c.name));
        EXPECT_EQ(begin, c.begin) << c.text << " " << c.index;
        EXPECT_EQ(end, c.end) << c.text << " " << c.index;
    }
}

TEST(PLSQLText, ArgumentTextsAndValues)
{
    // The raw text is trimmed but keeps a comment and the name. The value drops a leading comment,
    // and drops "x =>" as well when the call passes its arguments by name.
    const struct
    {
        const char *text;
        int index;
        const char *name;
        const char *raw;
        const char *value;
    } cases[] = {
        {"p(1, f(2,3), x => 4)", 1, "", "f(2,3)", "f(2,3)"},
        {"p(1, f(2,3), x => 4)", 2, "", "x => 4", "x => 4"}, // the first argument decides: by position
        {"p(a => 1, x => 4)", 1, "X", "x => 4", "4"},
        {"p( /*c*/ a )", 0, "", "/*c*/ a", "a"},
        {"p('a,b', c);", 0, "", "'a,b'", "'a,b'"},
    };
    for (const auto &c : cases) {
        QString raw, value;
        EXPECT_TRUE(GetPLSQLParamText(q(c.text), 1, c.index, raw, q(c.name))) << c.text;
        EXPECT_EQ(raw, q(c.raw)) << c.text;
        EXPECT_TRUE(GetPLSQLParamValue(q(c.text), 1, c.index, value, q(c.name))) << c.text;
        EXPECT_EQ(value, q(c.value)) << c.text;
    }
    QString result = q("stale");
    EXPECT_FALSE(GetPLSQLParamValue(q("p(1)"), 1, 4, result, QString()));
    EXPECT_EQ(result, QString());
}

TEST(PLSQLText, CallTypesAndCounts)
{
    // The types seen here are 0 for no arguments, 1 by position, 2 by name and 3 for a parameter
    // declaration. Counting stops at an empty argument, so p(1, , 3) counts 1.
    const struct
    {
        const char *text;
        int type;
        int count;
    } cases[] = {
        {"p(a IN NUMBER)", 3, 1}, {"p('a b')", 1, 1},          {"p()", 0, 0},
        {"p(a => 1, b => 2)", 2, 2}, {"p(a.b, 2)", 1, 2},     {"p(1, f(2,3), x => 4)", 1, 3},
        {"p(1, , 3)", 1, 1},      {"p('x;y', 2); q(1)", 1, 2}, {"p", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetPLSQLParamCallType(q(c.text), 1), c.type) << c.text;
        EXPECT_EQ(GetPLSQLParamCount(q(c.text), 1), c.count) << c.text;
    }
    EXPECT_EQ(GetPLSQLParamCount(q("x := f(1); g(2, 3);"), 12), 2);
}

TEST(PLSQLText, SetArgumentValue)
{
    // Blanks before the old value and a name with its arrow survive, while a comment behind the
    // value is replaced with it. When the argument is not found, the result is still the full
    // text, unchanged.
    const struct
    {
        const char *text;
        int index;
        const char *name;
        bool found;
        const char *result;
    } cases[] = {
        {"p(1, 2);", 1, "", true, "p(1, 9);"},
        {"p(1,  2 /* c */);", 1, "", true, "p(1,  9);"},
        {"p(a => 1, b => 2)", 1, "b", true, "p(a => 1, b => 9)"},
        {"p('x', 'x')", 1, "", true, "p('x', 9)"},
        {"p(1, )", 1, "", true, "p(1,9 )"},
        {"p(1)", 3, "", false, "p(1)"},
    };
    for (const auto &c : cases) {
        QString result;
        EXPECT_EQ(SetPLSQLParamValue(q(c.text), 1, c.index, result, q("9"), q(c.name)), c.found) << c.text;
        EXPECT_EQ(result, q(c.result)) << c.text;
    }
}
