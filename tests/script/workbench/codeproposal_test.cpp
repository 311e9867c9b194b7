/*
 * Checks the text side of code completion as plain function calls on strings and value structs,
 * with no editor or window. Suggestions with a numeric category become list rows through
 * proposalEntries, filterProposals says which rows fit the word typed so far, and
 * proposalInsertion works out the new text, the replaced span and the caret for a chosen name. The
 * parameter hint takes its own path: hintParameters words the parameters, currentParameterIndex
 * finds the current one from the text of the call, and hintText joins them with that one in bold.
 * The tests share no mutable state, so their order does not matter.
 */
#include "script/workbench/codeproposal.h"

#include <gtest/gtest.h>

namespace {

script::Suggestion suggestion(const QString &code, int category, const QString &type = {},
                              QList<script::SuggestionParam> params = {})
{
    script::Suggestion s;
    s.code = code;
    s.category = category;
    s.type = type;
    // Has to be read before the move in the next statement, after which the content of params is
    // unspecified.
    s.hasParams = !params.isEmpty();
    s.params = std::move(params);
    return s;
}

script::SuggestionParam param(const QString &name, const QString &type,
                              script::ParamMode mode = script::ParamMode::Value, QVariant def = {})
{
    // The fourth field says whether there is a default, and it follows from the QVariant being
    // valid, not from its value. Leaving def out gives an invalid variant and so no default, while
    // false, 0 or an empty text would still count as one.
    return {name, type, mode, def.isValid(), def};
}

TEST(TextRoutines, Table)
{
    // The typed prefix comes first and the full name second. The last argument asks for exact
    // case, so "ab" fits "ABC" with false and fails with true.
    EXPECT_TRUE(MatchesPrefix(QStringLiteral("ab"), QStringLiteral("ABC"), false));
    EXPECT_FALSE(MatchesPrefix(QStringLiteral("ab"), QStringLiteral("ABC"), true));
    // An empty prefix fits nothing here, whereas filterProposals shows all rows for an empty word.
    // Code that uses both must not expect them to agree on the empty case.
    EXPECT_FALSE(MatchesPrefix(QString(), QStringLiteral("a"), false));
    EXPECT_FALSE(MatchesPrefix(QStringLiteral("abc"), QStringLiteral("ab"), false));
    // Only a to z fold.
    EXPECT_FALSE(MatchesPrefix(QStringLiteral("ä"), QStringLiteral("Ä"), false));

    // A letter or an underscore must come first and digits may follow. The empty text, a leading
    // digit, a hyphen and a blank are refused.
    for (const char *ok : {"a", "_x1", "Zz_9"})
        EXPECT_TRUE(IsValidIdentifier(QString::fromLatin1(ok))) << ok;
    for (const char *bad : {"", "1a", "a-b", "a b"})
        EXPECT_FALSE(IsValidIdentifier(QString::fromLatin1(bad))) << bad;

    // The lookup ignores case, as INTEGER still gives number, and a name without a counterpart
    // keeps its own spelling, as TStringList does.
    const std::pair<const char *, const char *> types[] = {{"string", "varchar2"}, {"INTEGER", "number"},
                                                           {"Float", "float"},     {"boolean", "boolean"},
                                                           {"Variant", "variant"}, {"FormsObject", "number"},
                                                           {"TStringList", "TStringList"}};
    for (const auto &[from, to] : types)
        EXPECT_EQ(ScriptTypeToPLSQLType(QString::fromLatin1(from)), QString::fromLatin1(to)) << from;

    struct DefaultCase
    {
        const char *type;
        QVariant value;
        const char *text;
    };
    // The type decides how a value is written, not the value alone: 2 becomes LogWarning for
    // TLogType but emAutodetect for TSaveEncodingMode, while 42 for Integer stays a number.
    // Control characters in a string turn into character codes, so a line break reads #13#10 and
    // has no quotes.
    const DefaultCase defaults[] = {{"String", QStringLiteral("\r\n"), "#13#10"}, {"string", QStringLiteral("x"), "'x'"},
                                    {"Integer", 42, "42"},                        {"Boolean", true, "true"},
                                    {"Boolean", false, "false"},                  {"TLogType", 2, "LogWarning"},
                                    {"TSaveEncodingMode", 2, "emAutodetect"},     {"Float", 1.5, "1.5"}};
    for (const DefaultCase &c : defaults)
        EXPECT_EQ(DefaultValueToText(QString::fromLatin1(c.type), c.value), QString::fromLatin1(c.text)) << c.type;
}

TEST(ProposalEntries, FillingSkipsAndTemplates)
{
    const QList<script::Suggestion> suggestions = {
        suggestion(QString(), 16),
        suggestion(QStringLiteral("zemu"), 1),
        suggestion(QStringLiteral("String"), 2),
        suggestion(QStringLiteral("VARCHAR"), 2),
        suggestion(QStringLiteral("Any"), 2),
        suggestion(QStringLiteral("integer"), 2),
        suggestion(QStringLiteral("TStringList"), 3),
        suggestion(QStringLiteral("Add"), 7, QStringLiteral("Integer"), {param("s", "String")}),
        suggestion(QStringLiteral("Clear"), 8),
        suggestion(QStringLiteral("Insert"), 9, {}, {param("Index", "Integer"), param("s", "String")}),
        suggestion(QStringLiteral("Create"), 10, {}, {param("Owner", "TObject")}),
        suggestion(QStringLiteral("Items"), 12, QStringLiteral("String"), {param("Index", "Integer")}),
        suggestion(QStringLiteral("begin"), 18),
        suggestion(QStringLiteral("IF"), 18),
        suggestion(QStringLiteral("for"), 18),
        suggestion(QStringLiteral("var"), 18),
        suggestion(QStringLiteral("procedure"), 18),
        suggestion(QStringLiteral("function"), 18),
        suggestion(QStringLiteral("then"), 18),
    };
    // Nineteen suggestions give thirteen rows: the empty name, zemu and the four of category 2
    // drop out. A keyword with a template moves from category 18 to 19, and var is offered as
    // declare but keeps the place of its old name, which is why it stands after then.
    const QList<ProposalEntry> entries = proposalEntries(suggestions);
    QStringList rows;
    // One row reads category, text, description, template, template mode and acceptOnBlank. Line
    // breaks are shown as "~" so that a template of several lines fits in one string. Add gets
    // "(|)" because it has a parameter, Clear has none and gets nothing, and Items takes an index
    // but gets no template either.
    for (const ProposalEntry &e : entries)
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(e.category)
                    .arg(e.text, e.description, QString(e.templateText).replace(QStringLiteral("\r\n"), QStringLiteral("~")))
                    .arg(int(e.templateMode))
                    .arg(e.acceptOnBlank);
    // The keywords come before the library's names, each group by its text.
    EXPECT_EQ(rows, QStringList({
                        "19|begin|..end|~  |~end;|1|0",
                        "19|for|in .. do| | in .. do|1|1",
                        "19|function|() return .. is begin..end| |() return  is~begin~  ~end;~~|1|0",
                        "19|IF|..then| | then|1|1",
                        "19|procedure|() is begin..end| |() is~begin~  ~end;~~|1|0",
                        "18|then|||0|0",
                        "18|declare|||0|0",
                        "7|Add|(s: varchar2) return number|(|)|2|0",
                        "8|Clear|||0|0",
                        "10|Create|(Owner: TObject)|(|)|2|0",
                        "9|Insert|(Index: number; s: varchar2)|(|)|2|0",
                        "12|Items|(Index: number) : varchar2||0|0",
                        "3|TStringList|||0|0",
                    }));
}

TEST(ProposalEntries, OwnNamesFirstThenKeywordsThenLibraryThenConstants)
{
    // Takes its argument by value, so the flag is set on a copy and the plain suggestions around
    // it stay unmarked.
    const auto own = [](script::Suggestion s) {
        s.own = true;
        return s;
    };
    // In the engine's order: the libraries' names mixed with the script's.
    const QList<script::Suggestion> suggestions = {
        suggestion(QStringLiteral("FRM_ITEM_TYPE"), 17),
        suggestion(QStringLiteral("WriteLn"), 8),
        own(suggestion(QStringLiteral("total"), 16)),
        suggestion(QStringLiteral("LogInfo"), 14),
        suggestion(QStringLiteral("begin"), 18),
        own(suggestion(QStringLiteral("Twice"), 7)),
        suggestion(QStringLiteral("Copy"), 20),
        own(suggestion(QStringLiteral("MAX_ROWS"), 17)),
        suggestion(QStringLiteral("TStringList"), 3),
        own(suggestion(QStringLiteral("aParam"), 15)),
        suggestion(QStringLiteral("then"), 18),
    };
    QStringList texts;
    for (const ProposalEntry &e : proposalEntries(suggestions))
        texts << e.text;
    // Being the script's own outranks the category: MAX_ROWS and FRM_ITEM_TYPE are both of
    // category 17, yet the first stands among the own names and the second in the last group.
    // Within a group the order goes by text and ignores case, so aParam precedes MAX_ROWS and
    // total precedes Twice.
    EXPECT_EQ(texts, QStringList({"aParam", "MAX_ROWS", "total", "Twice", "begin", "then", "Copy", "TStringList",
                                  "WriteLn", "FRM_ITEM_TYPE", "LogInfo"}));
}

TEST(ProposalEntries, Descriptions)
{
    script::Suggestion enumeration = suggestion(QStringLiteral("TLogType"), 13);
    enumeration.elements = {QStringLiteral("LogInfo"), QStringLiteral("LogError"), QStringLiteral("LogNone")};
    // An enumeration is described by its first and last element only, so LogError does not appear,
    // and one without elements shows just its name. A routine without parameters gets no brackets,
    // and its description starts with the blank before "return".
    const std::pair<script::Suggestion, const char *> cases[] = {
        {suggestion(QStringLiteral("f"), 7, QStringLiteral("Boolean"),
                    {param("a", "Integer", script::ParamMode::Var), param("b", "String", script::ParamMode::Const),
                     param("c", "String", script::ParamMode::Value, QStringLiteral("x"))}),
         "(var a: number; const b: varchar2; c: varchar2 = 'x') return Boolean"},
        {suggestion(QStringLiteral("g"), 7, QStringLiteral("String")), " return varchar2"},
        {enumeration, "TLogType : LogInfo..LogNone"},
        {suggestion(QStringLiteral("E"), 13), "E"},
        {suggestion(QStringLiteral("Count"), 12, QStringLiteral("Integer")), ": number"},
        {suggestion(QStringLiteral("v"), 16, QStringLiteral("TStringList")), ": TStringList"},
        {suggestion(QStringLiteral("begin"), 18), ""},
    };
    for (const auto &[s, text] : cases)
        EXPECT_EQ(suggestionDescription(s), QString::fromLatin1(text)) << s.code.toStdString();
    EXPECT_EQ(proposalCategoryName(20), QStringLiteral("*function"));
    // The picture number is not the category number, as 12 gives 11. A result of -1 means that the
    // category has no picture.
    EXPECT_EQ(proposalCategoryImage(12), 11);
    EXPECT_EQ(proposalCategoryImage(16), -1);
}

TEST(ProposalFilter, EmptyPrefixAndExactWord)
{
    QList<ProposalEntry> entries;
    for (const char *t : {"Add", "AddObject", "add", "Clear"})
        entries.append(ProposalEntry{0, QString::fromLatin1(t), {}, {}, tmAlways, false, {}});
    // With no word typed all rows stay visible but none is marked, so exact and best are both -1.
    const ProposalFilter all = filterProposals(entries, QString());
    EXPECT_EQ(all.shown, QList<bool>({true, true, true, true}));
    EXPECT_EQ(all.exact, -1);
    EXPECT_EQ(all.best, -1);
    const ProposalFilter add = filterProposals(entries, QStringLiteral("ADD"));
    EXPECT_EQ(add.shown, QList<bool>({true, true, true, false}));
    // Rows 0 and 2 both equal "ADD" when case is ignored, and the later one wins. When there is an
    // exact row, best names the same one.
    EXPECT_EQ(add.exact, 2);
    EXPECT_EQ(add.best, 2);
    // An unfinished word marks the first row it matches.
    const ProposalFilter ad = filterProposals(entries, QStringLiteral("aD"));
    EXPECT_EQ(ad.exact, -1);
    EXPECT_EQ(ad.best, 0);
    const ProposalFilter none = filterProposals(entries, QStringLiteral("x"));
    EXPECT_EQ(none.shown, QList<bool>({false, false, false, false}));
}

TEST(ProposalInsertion, Table)
{
    // The "|" marks where the caret goes and is not inserted itself. The template carries "\r\n"
    // while the calls below ask for "\n", so its breaks have to be converted on the way.
    const QString beginTemplate = QStringLiteral("\r\n  |\r\nend;");
    struct Case
    {
        const char *name;
        const char *line;
        int caret;
        const char *text;
        QString extra;
        int mode;
        const char *inserted;
        // The span of the line that gets replaced, counted from 0 with the end excluded: in "x :=
        // Ad" with the caret at 7 the word runs from 5 to 7. After "sl." there is no word yet, so
        // both ends are 3 and nothing is replaced.
        int wordStart;
        int wordEnd;
        // The caret afterwards, as lines below the start and a column counted from 0. For "begin"
        // on "  be" the middle line of the template gets the line's two blanks on top of its own
        // two, giving offset 1 and column 4. For Add at 5 the caret lands between the brackets, at
        // 5 + 3 + 1 = 9.
        int lineOffset;
        int column;
        bool wholeWord = false; // the identifier characters right of the caret belong to the word
    };
    // With tmEmptyLine text right of the caret suppresses the template, and with tmNotBeginWith a
    // bracket that already follows does, even after blanks. In the last two rows wholeWord makes
    // the difference: the span 5 to 14 is followed by "(" and gets no brackets, while the span 5
    // to 8 is followed by "C" and gets them.
    const Case cases[] = {
        {"beginAtLineEnd", "  be", 4, "begin", beginTemplate, tmEmptyLine, "begin\n    \n  end;", 2, 4, 1, 4},
        {"beginBeforeText", "  be x", 4, "begin", beginTemplate, tmEmptyLine, "begin", 2, 4, 0, 7},
        {"bracketTemplate", "x := Ad", 7, "Add", QStringLiteral("(|)"), tmNotBeginWith, "Add()", 5, 7, 0, 9},
        {"bracketAlreadyThere", "x := Ad  (1)", 7, "Add", QStringLiteral("(|)"), tmNotBeginWith, "Add", 5, 7, 0, 8},
        {"alwaysModeIgnoresExtra", "Ad", 2, "Add", QStringLiteral("(|)"), tmAlways, "Add", 0, 2, 0, 3},
        {"ifOnBlank", "if", 2, "if", QStringLiteral(" | then"), tmEmptyLine, "if  then", 0, 2, 0, 3},
        {"afterDot", "sl.", 3, "Add", QString(), tmAlways, "Add", 3, 3, 0, 6},
        // Inside a whole word taken, what follows the word decides the template.
        {"insideAWord", "x := UpperCase(s);", 8, "UpperCase", QStringLiteral("(|)"), tmNotBeginWith, "UpperCase", 5,
         14, 0, 14, true},
        {"insideAWordKeepingItsRest", "x := UpperCase(s);", 8, "Upper", QStringLiteral("(|)"), tmNotBeginWith,
         "Upper()", 5, 8, 0, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProposalInsertion r = proposalInsertion(QString::fromLatin1(c.line), c.caret, QString::fromLatin1(c.text),
                                                      c.extra, c.mode, QStringLiteral("\n"), c.wholeWord);
        EXPECT_EQ(r.text, QString::fromLatin1(c.inserted));
        EXPECT_EQ(r.wordStart, c.wordStart);
        EXPECT_EQ(r.wordEnd, c.wordEnd);
        EXPECT_EQ(r.caretLineOffset, c.lineOffset);
        EXPECT_EQ(r.caretColumn, c.column);
    }
}

TEST(ParameterHint, ParametersAndCurrentOne)
{
    const script::Suggestion f = suggestion(QStringLiteral("f"), 7, {},
                                            {param("a", "String"), param("b", "Integer", script::ParamMode::Var),
                                             param("c", "Boolean", script::ParamMode::Const, true)});
    const QStringList parameters = hintParameters(f);
    EXPECT_EQ(parameters, QStringList({"a in varchar2", "b in  out number", "c in  nocopy boolean default true"}));
    // A routine without parameters yields one placeholder row, so its hint still has something to
    // show. A variable yields an empty list instead.
    EXPECT_EQ(hintParameters(suggestion(QStringLiteral("p"), 8)), QStringList({"(*no parameters expected*)"}));
    EXPECT_TRUE(hintParameters(suggestion(QStringLiteral("v"), 16, QStringLiteral("Integer"))).isEmpty());

    // The index is the number of commas seen so far, across line breaks but not inside strings or
    // comments. Commas of a nested call count as well, so "(x, g(1, 2), " gives 3.
    const std::pair<const char *, int> calls[] = {
        {"(", 0}, {"(x,", 1}, {"(x, g(1, 2), ", 3}, {"('a,b', y", 1}, {"(x // , ", 0}, {"(x,\r\n  y,", 2}};
    for (const auto &[text, index] : calls)
        EXPECT_EQ(currentParameterIndex(QString::fromLatin1(text)), index) << text;
    const QString bold = QString(QChar(HintBoldSwitch));
    // The same switch character turns bold on and off again, so the current parameter stands
    // between two of them. An index past the last parameter, like 3 here, leaves the text without
    // any switch.
    EXPECT_EQ(hintText(parameters, 1),
              QStringLiteral("a in varchar2, ") + bold + QStringLiteral("b in  out number") + bold
                  + QStringLiteral(", c in  nocopy boolean default true"));
    EXPECT_EQ(hintText(parameters, 3), parameters.join(QStringLiteral(", ")));
}

} // namespace
