/*
 * Checks what the engine offers at a caret position in a script, including text that is unfinished
 * or broken. The fixture attaches the two test units, so their routines and types join the
 * language's own names. atEnd() turns a text into the caret position behind its last character and
 * asks the engine, and find() picks one entry from the answer by name. The tests then check which
 * names are there, which are missing, and the category, type and parameters that come with them.
 */
#include "testhost.h"

#include "script/engine/compiler.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace script;

namespace {

class Suggestions : public ::testing::Test
{
protected:
    Suggestions()
    {
        engine.attachUnit(scripttest::makeRunUnit());
        engine.attachUnit(scripttest::makeTestUnit());
    }

    // Suggestions at the end of the text.
    QList<Suggestion> atEnd(const QString &text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        return engine.suggest(text, int(lines.size()), int(lines.last().size()) + 1);
    }

    // The result points into the given list, so the list must outlive it; passing a temporary
    // would leave the pointer dangling. The comparison ignores case, and a missing name gives
    // null, which the tests also use to show that something is not offered.
    static const Suggestion *find(const QList<Suggestion> &list, const QString &code)
    {
        for (const Suggestion &s : list) {
            if (s.code.compare(code, Qt::CaseInsensitive) == 0)
                return &s;
        }
        return nullptr;
    }

    ScriptEngine engine;
};

TEST_F(Suggestions, AfterADotListTheMembersOfTheClass)
{
    // The text stops right behind the dot, so there is no complete statement to go by; the type of
    // sl has to come from its initial value on the line above.
    const QList<Suggestion> list = atEnd(QStringLiteral("var sl := TTestList.Create;\nsl."));
    const Suggestion *add = find(list, QStringLiteral("Add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->category, 9);
    ASSERT_EQ(add->params.size(), 1);
    EXPECT_EQ(add->params[0].name, QStringLiteral("S"));
    const Suggestion *items = find(list, QStringLiteral("Items"));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->category, 12);
    EXPECT_EQ(items->params.size(), 1);
    // The list is limited to what a script can pick after the dot: _GetItem is left out, and so is
    // PrintLn, which belongs to no object.
    EXPECT_EQ(find(list, QStringLiteral("_GetItem")), nullptr);
    EXPECT_EQ(find(list, QStringLiteral("PrintLn")), nullptr);
}

TEST_F(Suggestions, AfterADotOfAClassReferenceListItsConstructorsAndClassMethods)
{
    const QList<Suggestion> list = atEnd(QStringLiteral("type TShape = class\n"
                                                        "  constructor Make(n: Integer);\n"
                                                        "  class function Count: Integer;\n"
                                                        "  function Area: Float;\n"
                                                        "end;\n"
                                                        "var k: class of TShape;\n"
                                                        "k."));
    // k holds a class and not an object. Make and Count can be called on a class, while Area needs
    // an instance and must be missing.
    EXPECT_NE(find(list, QStringLiteral("Make")), nullptr);
    EXPECT_NE(find(list, QStringLiteral("Count")), nullptr);
    EXPECT_EQ(find(list, QStringLiteral("Area")), nullptr);
}

TEST_F(Suggestions, InAnUnfinishedRoutineListItsLocalsAndParameters)
{
    const QList<Suggestion> list = atEnd(QStringLiteral("var outer: integer;\n"
                                                        "procedure Work(count: integer; name: string);\n"
                                                        "var local: float;\n"
                                                        "begin\n"
                                                        "  local := 1;\n  "));
    const Suggestion *count = find(list, QStringLiteral("count"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->category, 15);
    // The script writes "integer" in small letters; the suggestion gives the type's own spelling.
    EXPECT_EQ(count->type, QStringLiteral("Integer"));
    const Suggestion *local = find(list, QStringLiteral("local"));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->category, 16);
    // Names from outside the routine stay visible within it, so the list holds the outer variable
    // and the attached units' entries beside the locals.
    ASSERT_NE(find(list, QStringLiteral("outer")), nullptr);
    const Suggestion *println = find(list, QStringLiteral("PrintLn"));
    ASSERT_NE(println, nullptr);
    EXPECT_EQ(println->category, 8);
    const Suggestion *mode = find(list, QStringLiteral("TTestMode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->category, 13);
    EXPECT_EQ(mode->elements.size(), 3);
    ASSERT_NE(find(list, QStringLiteral("begin")), nullptr);
    EXPECT_EQ(find(list, QStringLiteral("begin"))->category, 18);
    const Suggestion *copy = find(list, QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->category, 20);
    // No entry of this list may carry category 19, whichever name it has, so the whole list is
    // gone through.
    for (const Suggestion &s : list)
        EXPECT_NE(s.category, 19) << s.code.toStdString();
}

TEST_F(Suggestions, ListTheStandardRoutinesWithTheirParameters)
{
    const QList<Suggestion> list = atEnd(QStringLiteral("var x := 1;\n"));
    struct Expected
    {
        const char *code;
        const char *type;
        int params;
    };
    // One row for each routine, with its spelling, result type and number of parameters. An empty
    // type stands for a routine without a result, as with FreeAndNil and Halt.
    const Expected table[] = {
        {"StringReplace", "String", 4}, {"Max", "Float", 2},      {"StrToIntDef", "Integer", 2},
        {"FloatToStrF", "String", 4},   {"Pi", "Float", 0}, {"FreeAndNil", "", 1},
        {"Halt", "", 1},                {"SizeOf", "Integer", 1}, {"IncludeTrailingPathDelimiter", "String", 1},
    };
    for (const Expected &e : table) {
        // find() ignores case, so finding the entry says nothing about its spelling; the exact
        // comparison below is needed for that.
        const Suggestion *s = find(list, QLatin1String(e.code));
        ASSERT_NE(s, nullptr) << e.code;
        EXPECT_EQ(s->code, QLatin1String(e.code)); // written as scripts write it
        EXPECT_EQ(s->category, 20) << e.code;
        EXPECT_EQ(s->type, QLatin1String(e.type)) << e.code;
        EXPECT_EQ(s->params.size(), e.params) << e.code;
    }
    ASSERT_NE(find(list, QStringLiteral("with")), nullptr);
    EXPECT_EQ(find(list, QStringLiteral("with"))->category, 18);
}

TEST_F(Suggestions, TheEnginesOwnRoutinesNameEveryParameter)
{
    const QList<Suggestion> list = atEnd(QStringLiteral("var x := 1;\n"));
    // Matches placeholder names such as "A1" or "A12", but not a plain "A" or a word that merely
    // starts with it.
    const QRegularExpression numbered(QStringLiteral("^A[0-9]+$"));
    // The loop goes over the compiler's own list, so a routine added there is checked without a
    // change here: it must be offered, and its parameters need real names.
    for (const Compiler::BuiltinInfo &builtin : Compiler::builtinList()) {
        const Suggestion *s = find(list, builtin.name);
        ASSERT_NE(s, nullptr) << builtin.name.toStdString();
        for (const SuggestionParam &p : s->params)
            EXPECT_FALSE(numbered.match(p.name).hasMatch()) << builtin.name.toStdString() << ' ' << p.name.toStdString();
    }
    const Suggestion *copy = find(list, QStringLiteral("Copy"));
    ASSERT_NE(copy, nullptr);
    QStringList names;
    for (const SuggestionParam &p : copy->params)
        names << p.name;
    // One routine is checked in full, because the loop above would also accept a routine whose
    // parameters were missing altogether.
    EXPECT_EQ(names, QStringList({"S", "Index", "Count"}));
}

TEST_F(Suggestions, NeverFailOnBrokenText)
{
    for (const QString &text : {QStringLiteral(""), QStringLiteral("(((("), QStringLiteral("begin end end ."),
                                QStringLiteral("x."), QStringLiteral("var s: string; s.")}) {
        // The columns run from the start to one past the end position. "x." has two characters, so
        // its end is column 3 and column 4 lies beyond the text; the empty text is asked at
        // columns 1 and 2.
        for (int column = 1; column <= text.size() + 2; ++column)
            engine.suggest(text, 1, column);
    }
    // "unknown." has eight characters, so column 9 is right behind the dot. A name without a known
    // type has no members to offer, and the list must be empty instead of falling back to general
    // names.
    EXPECT_TRUE(engine.suggest(QStringLiteral("unknown."), 1, 9).isEmpty());
}

} // namespace
