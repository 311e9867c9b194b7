// The String Handling and Regular Expressions libraries through scripts.
#include "textlibraries_test_support.h"

#include "test_support.h"

#include "core/plsql/editortabsize.h"

using textlibtest::TextLibrariesTest;
using textlibtest::q;

// Positions are 1-based, and zero or negative ones have rules of their own. SubStr treats 0 as 1,
// while a negative start counts back from the end, so -1 on 'abcdef' gives 'ef' and -10 on 'abc'
// is held at the first character. Instr with a start of 0 or -5 finds the last 'b' of 'abcabc', at
// 5. Lpad cuts from the left when the text is too long, so 'abcdef' at width 3 leaves 'def'.
TEST_F(TextLibrariesTest, StringFunctionsFollowTheCopyRule)
{
    // Script booleans are logged as -1 and 0. Upper and Lower change only ASCII letters here, so
    // 'é' and 'Ä' stay as they are. Ltrim and DeleteChar take their second argument as a set of
    // characters, not as a sequence. GetUnQuoted drops the first and last character once the text
    // starts with a quote, which turns 'abc with one leading quote into ab. The tab constant is
    // compared with the live EditorTabSize, so the row holds for any configured width.
    expectValues({
        {q("SubStr('abcdef', 0, 2)"), q("ab")},
        {q("SubStr('abcdef', -1)"), q("ef")},
        {q("SubStr('abc', -10, 2)"), q("ab")},
        {q("SubStr('abc', 4)"), q("")},
        {q("SubStr('abc', 2, -1)"), q("")},
        {q("Instr('abcabc', 'b')"), q("2")},
        {q("Instr('abcabc', 'b', 3)"), q("5")},
        {q("Instr('abcabc', 'b', 0)"), q("5")},
        {q("Instr('abcabc', 'b', -5)"), q("5")},
        {q("Instr('abc', 'B')"), q("0")},
        {q("Instr('abc', '')"), q("0")},
        {q("Lpad('abcdef', 3)"), q("def")},
        {q("Rpad('ab', 4, 'xy')"), q("abxx")},
        {q("Length(Lpad('ab', 4, ''))"), q("4")},
        {q("Ord(Lpad('ab', 4, '')[1])"), q("0")},
        {q("Lpad('ab', 0)"), q("")},
        {q("Ltrim('xxyab', 'x')"), q("yab")},
        {q("Ltrim('xxyab', 'xy')"), q("ab")},
        {q("Rtrim('abc', '')"), q("abc")},
        {q("Ctrim('xxxx', 'x')"), q("")},
        {q("Ctrim('  a  ')"), q("a")},
        {q("ACTrim(#9' a '#10)"), q("a")},
        {q("RemoveString('abcdef', 2, 4)"), q("adef")},
        {q("InsertString('abc', 'X', 10)"), q("abcX")},
        {q("InsertString('abc', 'X', 0)"), q("Xabc")},
        {q("Upper('straße é')"), q("STRAßE é")},
        {q("Lower('ÄB')"), q("Äb")},
        {q("InitCap('hello 2nd-world')"), q("Hello 2Nd-World")},
        {q("CountOfString('aaaa', 'aa')"), q("2")},
        {q("CountOfString('abc', '')"), q("0")},
        {q("DeleteChar('banana', 'an')"), q("bnn")},
        {q("Replace('aAa', 'a', 'x')"), q("xAx")},
        {q("Replace('aAa', 'a', 'x', True)"), q("xxx")},
        {q("LeftString('abc', 5)"), q("abc")},
        {q("RightString('abc', 2)"), q("bc")},
        {q("RightString('abc', -1)"), q("")},
        {q("Like('abc', 'a*')"), q("-1")},
        {q("Like('abc', 'A*')"), q("0")},
        {q("IsInside(2, [1, 2, 3])"), q("-1")},
        {q("IsInside('x', [])"), q("0")},
        {q("IsInside('b', ['a', 'b'])"), q("-1")},
        {q("Nvl('', 'b')"), q("b")},
        {q("CountWords('a, b;c(d)')"), q("4")},
        {q("GetQuoted('it''s')"), q("'it''s'")},
        {q("GetUnQuoted('''it''''s''')"), q("it's")},
        {q("GetUnQuoted('abc')"), q("abc")},
        {q("GetUnQuoted('''''')"), q("''")},
        {q("GetUnQuoted('''abc')"), q("ab")},
        {q("ExtractPreString('key=value;', ';', 4)"), q("=value")},
        {q("ExtractPreString('abc', ';', 1)"), q("")},
        {q("Get_LineNumberAtPos('ab'#10'cd', 1)"), q("0")},
        {q("Get_LineNumberAtPos('ab'#10'cd', 4)"), q("1")},
        {q("Get_LineAtPos('ab'#13#10'cd', 5)"), q("cd")},
        {q("Get_LineAtPos('ab'#13#10'cd', 3)"), q("")},
        {q("Length(Normalize_CFLF('a'#10#13'b'#13#10))"), q("8")},
        {q("Length(Denormalize_CFLF('a'#10#13'b'#13#10'c'#13))"), q("6")},
        {q("Length(C_PLSQL_DELIMITERS)"), q("24")},
        {q("C_SPACES_IN_TAB"), QString::number(EditorTabSize.load())},
        {q("NormalizeTabs(#9'x', 3)"), q("   x")},
        {q("IndentBlock('a')"), q("  a")},
        {q("Find_PLSQL_Word('x := foo(foobar);', 'FOO', 1)"), q("6")},
        {q("GetFirstWord('begin null; end;')"), q("begin")},
    });
}

TEST_F(TextLibrariesTest, WordWalksWriteTheirPositionBack)
{
    // The position is a var parameter, and 0 coming back means the walk is finished. In 'ab cd'
    // the first GetNextWord leaves 3, just behind 'ab', and the second leaves 0. Going backwards
    // from 6, 'cd' leaves its own start, 4, and 'ab' leaves 0 rather than 1. In the last script
    // parameter indexes start at 0, so index 1 reads the value of b and index 0 changes a.
    expectOutputs({
        {q("var p: integer; s: string; s := 'ab cd'; p := 0;\r\n"
           "LogAdd(GetNextWord(s, '', p)); LogAdd(p); LogAdd(GetNextWord(s, '', p)); LogAdd(p);\r\n"
           "p := 6; LogAdd(GetPreviousWord(s, '', p)); LogAdd(p); LogAdd(GetPreviousWord(s, '', p)); LogAdd(p);\r\n"
           "p := 2; LogAdd(GetCurrentWord(s, '', p)); LogAdd(p);"),
         {q("ab"), q("3"), q("cd"), q("0"), q("cd"), q("4"), q("ab"), q("0"), q("ab"), q("1")}},
        {q("var s: string; s := 'x := Foo(1); foobar; FOO;';\r\n"
           "LogAdd(Replace_PLSQL_word(s, 'foo', 'bar')); LogAdd(s); LogAdd(PLSQL_Replace(s, 'bar', 'baz')); LogAdd(s);"),
         {q("2"), q("x := bar(1); foobar; bar;"), q("2"), q("x := baz(1); foobar; baz;")}},
        {q("var s: string; s := 'p(a => 1, b => 2)';\r\n"
           "LogAdd(Get_PLSQL_ParamCallType(s, 1)); LogAdd(Get_PLSQL_ParamCount(s, 1));\r\n"
           "LogAdd(Get_PLSQL_Param(s, 1, 1, '')); LogAdd(Set_PLSQL_Param(s, 1, 0, '', '9'));"),
         {q("2"), q("2"), q("2"), q("p(a => 9, b => 2)")}},
    });
}

TEST_F(TextLibrariesTest, WildcardSearchAndRegularExpressions)
{
    // In these patterns '#' stands for a digit, '?' for one character and '|' separates
    // alternatives, while dots, parentheses and brackets are literal. A start of -1 also ignores
    // case, so 'order' is found at 1, but a start of 1 compares exactly and gives 0. A start
    // behind the end gives 0 instead of an error.
    expectValues({
        {q("WildcardSearch('Order 42', '#?', 1)"), q("7")},
        {q("WildcardSearch('Order 42', 'order', -1)"), q("1")},
        {q("WildcardSearch('Order 42', 'order', 1)"), q("0")},
        {q("WildcardSearch('xbx', 'a|b', 1)"), q("2")},
        {q("WildcardSearch('a.c abc', 'a.c', 2)"), q("0")},
        {q("WildcardSearch('abc', 'c', 5)"), q("0")},
        {q("WildcardSearch('abc', 'b', 3)"), q("0")},
        {q("WildcardSearch('(1)', '(#)', 1)"), q("1")},
        {q("WildcardSearch('a[b]', '[b]', 1)"), q("2")},
        {q("WildcardSearch('ab_1', '$$', 3)"), q("3")},
    });
    // When ExecNext finds nothing more, MatchPos and MatchLen become -1 and Match becomes empty.
    // Matching ignores case by default, so 'abc' is found at 3 in 'xxABCxx'.
    expectOutputs({
        {q("var R: TRegExpr; R := TRegExpr.Create('\\d+');\r\n"
           "if R.Exec('a1b22c333') then repeat LogAdd(IntToStr(R.MatchPos) + ':' + R.Match) until not R.ExecNext;\r\n"
           "LogAdd(R.MatchPos); LogAdd(R.MatchLen); LogAdd(R.Match); R.Expression := 'abc';\r\n"
           "LogAdd(R.Exec('xxABCxx')); LogAdd(R.MatchPos); LogAdd(R.Expression); R.Free;"),
         {q("2:1"), q("4:22"), q("7:333"), q("-1"), q("-1"), q(""), q("-1"), q("3"), q("abc")}},
    });
    expectScriptError(q("WildcardSearch('abc', 'a', 0);"), q("ERegExpr"), q("TRegExpr(exec): Offset Must Be Greater Then 0"));
    expectScriptError(q("var R: TRegExpr; R := TRegExpr.Create; R.Exec('x');"), q("ERegExpr"),
                      q("TRegExpr(comp): Null Argument (pos 0)"));
    expectScriptError(q("var R: TRegExpr; R := TRegExpr.Create('('); R.Exec('x');"), q("ERegExpr"),
                      q("TRegExpr(comp): ParseReg Unmatched () (pos 1)"));
    // The pattern does not occur in 'x', so there is no match to continue from, and ExecNext
    // raises instead of returning False.
    expectScriptError(q("var R: TRegExpr; R := TRegExpr.Create('q'); R.Exec('x'); R.ExecNext;"), q("ERegExpr"),
                      q("TRegExpr(exec): ExecNext Without Exec[Pos]"));
}

TEST_F(TextLibrariesTest, StringFunctionErrorsAndFiles)
{
    expectScriptError(q("PrintString('x');"), q("Exception"), q("Not yet implemented in Quelvar V3.0"));
    expectScriptError(q("PLSQL_to_HTML('x');"), q("Exception"), q("**not yet implemented in V3.0!**"));
    // A number is compared with a string element by converting the string to Double, so 'x' raises
    // rather than counting as unequal.
    expectScriptError(q("IsInside(1, ['x']);"), q("EVariantTypeCastError"),
                      q("Could not convert variant of type (String) into type (Double)"));
    // The loop builds a mask of 400 characters, which Like refuses with an exception instead of
    // reporting no match.
    expectScriptError(q("var m: string; i: integer; for i := 1 to 200 do m := m + 'a*'; Like('a', m);"), q("EMaskError"),
                      q("Error"));
    expectScriptError(q("SaveString('x', 'y.txt', TSaveEncodingMode(3));"), q("Exception"), q("Unknown encoding ... "));
    const QString file = m_files.file(QStringLiteral("text.txt"));
    // A single arg() call fills each '%1', so saving, appending and loading all use the same path.
    expectOutputs({{q("SaveString('ab', '%1'); SaveAppendString('cd', '%1'); LogAdd(LoadString('%1'));").arg(file),
                    {q("abcd")}}});
    // Reading the raw bytes shows that neither call adds a byte order mark or a line ending, which
    // LoadString alone could hide.
    EXPECT_EQ(testsupport::readAll(file), QByteArray("abcd"));
}
