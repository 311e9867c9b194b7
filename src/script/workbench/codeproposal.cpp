/*
 * Turns the engine's suggestions into list rows, narrows them to the word typed and works out the
 * edit a chosen row makes in a line. proposalEntries builds and sorts the rows, filterProposals
 * answers with flags and indexes into that same list, and proposalInsertion returns text and
 * positions without touching an editor. The parameter hint takes its own path: hintParameters
 * makes the strings, currentParameterIndex counts commas and hintText marks one string. Nothing is
 * kept between calls; a suggestion's numeric category and the first character of its description
 * steer most choices.
 */
#include "script/workbench/codeproposal.h"

#include "core/plsql/plsqlparser.h"
#include "script/workbench/editorroutines.h"

#include <algorithm>

namespace {

// The numbers index the table in proposalCategoryName: function, procedure, method, constructor,
// destructor and "*function". Descriptions, bracket templates and parameter hints all depend on
// this test, so a new routine kind must be added here.
bool isRoutineCategory(int category)
{
    return category == 7 || category == 8 || category == 9 || category == 10 || category == 11 || category == 20;
}

QString parameterDescription(const script::SuggestionParam &p)
{
    QString text;
    if (p.mode == script::ParamMode::Var)
        text = QStringLiteral("var ");
    else if (p.mode == script::ParamMode::Const)
        text = QStringLiteral("const ");
    text += p.name + QStringLiteral(": ") + p.type;
    if (p.hasDefault)
        text += QStringLiteral(" = ") + DefaultValueToText(p.type, p.defaultValue);
    return text;
}

// Without parameters the result is "()", which suggestionDescription strips again.
QString parametersDescription(const QList<script::SuggestionParam> &params)
{
    QStringList parts;
    for (const script::SuggestionParam &p : params)
        parts << parameterDescription(p);
    QString text = QLatin1Char('(') + parts.join(QStringLiteral("; ")) + QLatin1Char(')');
    // The types are renamed in the finished text because DefaultValueToText, called for each
    // parameter, must still see the script's name "String" to put quotes round the value.
    text.replace(QStringLiteral(": String"), QStringLiteral(": varchar2"));
    text.replace(QStringLiteral(": Integer"), QStringLiteral(": number"));
    return text;
}

bool isBlankText(const QString &s)
{
    for (QChar c : s)
        if (!isBlankChar(c))
            return false;
    return true;
}

// Uses the same blank test as isBlankText, so both agree on what counts as blank. Text made only
// of blanks gives an empty string.
QString trimBlanks(const QString &s)
{
    int from = 0;
    int to = int(s.size());
    while (from < to && isBlankChar(s.at(from)))
        ++from;
    while (to > from && isBlankChar(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

// Whether the word typed is the entry's text or its own word, ignoring case.
bool entryIsWord(const ProposalEntry &entry, const QString &word)
{
    return entry.text.compare(word, Qt::CaseInsensitive) == 0
           || (!entry.code.isEmpty() && entry.code.compare(word, Qt::CaseInsensitive) == 0);
}

} // namespace

// Only a to z are folded, by subtracting 32 (97 for "a" becomes 65 for "A"), so an accented letter
// must match exactly. An empty prefix is no match, which is why filterProposals handles the empty
// word itself.
bool MatchesPrefix(const QString &prefix, const QString &text, bool CaseSensitive)
{
    if (prefix.isEmpty() || text.isEmpty() || text.size() < prefix.size())
        return false;
    for (int i = 0; i < prefix.size(); ++i) {
        char16_t a = prefix.at(i).unicode();
        char16_t b = text.at(i).unicode();
        if (!CaseSensitive) {
            if (a >= 'a' && a <= 'z')
                a = char16_t(a - 32);
            if (b >= 'a' && b <= 'z')
                b = char16_t(b - 32);
        }
        if (a != b)
            return false;
    }
    return true;
}

bool IsValidIdentifier(const QString &s)
{
    if (s.isEmpty() || !isIdentifierStartChar(s.at(0)))
        return false;
    for (QChar c : s)
        if (!isIdentifierChar(c))
            return false;
    return true;
}

// The lookup ignores case, and a type outside the table comes back unchanged. It covers more names
// than proposalTypeName, which serves the list descriptions and compares exactly.
QString ScriptTypeToPLSQLType(const QString &typeName)
{
    static const QList<std::pair<QString, QString>> map = {
        {QStringLiteral("String"), QStringLiteral("varchar2")},  {QStringLiteral("Integer"), QStringLiteral("number")},
        {QStringLiteral("Float"), QStringLiteral("float")},      {QStringLiteral("Boolean"), QStringLiteral("boolean")},
        {QStringLiteral("Variant"), QStringLiteral("variant")},  {QStringLiteral("FORMSOBJECT"), QStringLiteral("number")},
    };
    for (const auto &[from, to] : map)
        if (typeName.compare(from, Qt::CaseInsensitive) == 0)
            return to;
    return typeName;
}

// Writes a default as source text: String abc becomes 'abc', a Boolean turns lower case, and value
// 1 of TLogType becomes LogError. A number outside the name table falls through to its plain text.
QString DefaultValueToText(const QString &typeName, const QVariant &value)
{
    const auto is = [&](const char *name) { return typeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("String")) {
        const QString text = value.toString();
        // A bare line break cannot be shown inside quotes on one line, so it is written as
        // character codes.
        return text == QLatin1String("\r\n") ? QStringLiteral("#13#10") : QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    if (is("Boolean"))
        return value.toString().toLower();
    if (is("TLogType") || is("TSaveEncodingMode")) {
        static const QStringList logTypes = {"LogInfo", "LogError", "LogWarning", "LogNone"};
        static const QStringList modes = {"emAnsi", "emUnicode", "emAutodetect"};
        const QStringList &names = is("TLogType") ? logTypes : modes;
        bool ok = false;
        const int i = value.toInt(&ok);
        if (ok && i >= 0 && i < names.size())
            return names.at(i);
    }
    return value.toString();
}

QString proposalCategoryName(int category)
{
    static const char *const names[] = {"",         "unit",      "type",      "class",    "record",    "interface",
                                        "delegate", "function",  "procedure", "method",   "constructor", "destructor",
                                        "property", "enum",      "element",   "parameter", "variable",  "const",
                                        "keyword",  "template",  "*function"};
    // The bound 20 is the last index of the table above; both must grow together when a category
    // is added.
    return category >= 0 && category <= 20 ? QString::fromLatin1(names[category]) : QString();
}

int proposalCategoryImage(int category)
{
    switch (category) {
    case 3: return 6;
    case 7: return 2;
    case 8: return 1;
    case 10: return 9;
    case 11: return 10;
    case 12: return 11;
    case 13: return 3;
    case 14: return 4;
    case 17: return 8;
    case 20: return 2;
    default: return -1;
    }
}

QString proposalTypeName(const QString &typeName)
{
    if (typeName.isEmpty())
        return QStringLiteral("???");
    if (typeName == QLatin1String("Integer"))
        return QStringLiteral("number");
    if (typeName == QLatin1String("String"))
        return QStringLiteral("varchar2");
    return typeName;
}

// Builds the text beside the name. A function may read "(a: number) return varchar2", an enum
// "name : first..last" and an indexed property "(i: number) : varchar2". proposalEntries looks at
// the first character to choose a template, so the opening bracket matters beyond display.
QString suggestionDescription(const script::Suggestion &s)
{
    if (isRoutineCategory(s.category)) {
        QString text = parametersDescription(s.params);
        // Dropping "()" leaves a routine without parameters with no leading bracket, so
        // proposalEntries gives it no bracket template.
        if (text.startsWith(QLatin1String("()")))
            text.remove(0, 2);
        if (!s.type.isEmpty())
            text += QStringLiteral(" return ") + proposalTypeName(s.type);
        return text;
    }
    if (s.category == 13)
        return s.elements.isEmpty() ? s.code : s.code + QStringLiteral(" : ") + s.elements.first() + QStringLiteral("..")
                                                   + s.elements.last();
    if (s.category == 12) {
        if (!s.hasParams || s.params.isEmpty())
            return QStringLiteral(": ") + proposalTypeName(s.type);
        return parametersDescription(s.params) + QStringLiteral(" : ") + proposalTypeName(s.type);
    }
    if ((s.category == 14 || s.category == 15 || s.category == 16 || s.category == 17) && !s.type.isEmpty())
        return QStringLiteral(": ") + proposalTypeName(s.type);
    return {};
}

// The own flag is tested before the category, so a constant of the script lands in group 0 and not
// with the library constants in group 3.
int proposalGroup(const script::Suggestion &suggestion)
{
    if (suggestion.own)
        return 0;
    switch (suggestion.category) {
    case 18:
        return 1;
    case 14:
    case 17:
        return 3;
    default:
        return 2;
    }
}

QList<ProposalEntry> proposalEntries(const QList<script::Suggestion> &unsorted)
{
    QList<script::Suggestion> suggestions = unsorted;
    // Sorts a copy by group and then by code. The sort is stable, so names differing only in case
    // keep the engine's order. It runs before the keyword rewriting below, so "declare" stands
    // where "var" sorts.
    std::stable_sort(suggestions.begin(), suggestions.end(),
                     [](const script::Suggestion &a, const script::Suggestion &b) {
                         const int ga = proposalGroup(a);
                         const int gb = proposalGroup(b);
                         if (ga != gb)
                             return ga < gb;
                         return a.code.compare(b.code, Qt::CaseInsensitive) < 0;
                     });
    static const QStringList hiddenTypes = {"string", "varchar", "any", "integer"};
    const QString crlf = QStringLiteral("\r\n");
    QList<ProposalEntry> entries;
    for (const script::Suggestion &s : suggestions) {
        // Units and suggestions without a word get no row.
        if (s.code.isEmpty() || s.category == 1)
            continue;
        if (s.category == 2 && hiddenTypes.contains(s.code.toLower()))
            continue;
        ProposalEntry e;
        e.category = s.category;
        e.text = s.code;
        e.description = suggestionDescription(s);
        // Routines of every kind (the methods, constructors and destructors of
        // a class and the engine's own among them) get the bracket template.
        if (isRoutineCategory(s.category)) {
            // The caret goes between the brackets. The mode makes proposalInsertion leave the pair
            // out when the text after the word already starts with the same bracket.
            if (e.description.startsWith(QLatin1Char('('))) {
                e.templateText = QStringLiteral("(|)");
                e.templateMode = tmNotBeginWith;
            } else if (e.description.startsWith(QLatin1Char('['))) {
                e.templateText = QStringLiteral("[|]");
                e.templateMode = tmNotBeginWith;
            }
        } else if (s.category == 18) {
            const QString word = s.code.toLower();
            if (word == QLatin1String("begin")) {
                // The rewritten keywords move from category 18 to 19, so they are named
                // "template". The sort above has already used 18 for their group, so their place
                // does not change.
                e.category = 19;
                e.templateText = crlf + QStringLiteral("  |") + crlf + QStringLiteral("end;");
                e.templateMode = tmEmptyLine;
                e.description = QStringLiteral("..end");
            } else if (word == QLatin1String("if")) {
                e.category = 19;
                e.templateText = QStringLiteral(" | then");
                e.templateMode = tmEmptyLine;
                e.acceptOnBlank = true;
                e.description = QStringLiteral("..then");
            } else if (word == QLatin1String("for")) {
                e.category = 19;
                e.templateText = QStringLiteral(" | in .. do");
                e.templateMode = tmEmptyLine;
                e.acceptOnBlank = true;
                e.description = QStringLiteral("in .. do");
            } else if (word == QLatin1String("var")) {
                // Shows and inserts "declare" but keeps "var" in code, so entryIsWord recognises
                // either word once it is typed in full.
                e.text = QStringLiteral("declare");
                e.code = s.code;
            } else if (word == QLatin1String("procedure")) {
                e.category = 19;
                // The caret stands before the brackets, where the routine's name is to be typed.
                e.templateText = QStringLiteral(" |() is") + crlf + QStringLiteral("begin") + crlf + QStringLiteral("  ")
                                 + crlf + QStringLiteral("end;") + crlf + crlf;
                e.templateMode = tmEmptyLine;
                e.description = QStringLiteral("() is begin..end");
            } else if (word == QLatin1String("function")) {
                e.category = 19;
                e.templateText = QStringLiteral(" |() return  is") + crlf + QStringLiteral("begin") + crlf
                                 + QStringLiteral("  ") + crlf + QStringLiteral("end;") + crlf + crlf;
                e.templateMode = tmEmptyLine;
                e.description = QStringLiteral("() return .. is begin..end");
            }
        }
        entries.append(e);
    }
    return entries;
}

// Marks rows by index and leaves the entries alone. With rows "Format" and "for" and the word
// "for", both are shown, firstPrefix is 0, exact is 1 and best is 1. An empty word shows every row
// and leaves best at -1.
ProposalFilter filterProposals(const QList<ProposalEntry> &entries, const QString &searchWord)
{
    ProposalFilter filter;
    filter.shown.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const QString &text = entries.at(i).text;
        bool shown = searchWord.isEmpty();
        if (!shown && entryIsWord(entries.at(i), searchWord)) {
            shown = true;
            filter.exact = i;
        } else if (!shown) {
            shown = MatchesPrefix(searchWord, text, false);
        }
        filter.shown.append(shown);
        if (shown && filter.firstPrefix < 0 && !searchWord.isEmpty())
            filter.firstPrefix = i;
    }
    filter.best = filter.exact >= 0 ? filter.exact : filter.firstPrefix;
    return filter;
}

// For the entry "begin", a typed "beg" is accepted, while a full "begin" is accepted only if the
// row was chosen, because it has a template to add. Case is ignored, so "BEGIN" also counts as
// finished.
bool returnAcceptsEntry(const ProposalEntry &entry, const QString &typedWord, bool chosen)
{
    if (!entryIsWord(entry, typedWord))
        return true;
    return chosen && !entry.templateText.isEmpty();
}

QString identifierAround(const QString &line, int index)
{
    // An index at the line's length is allowed: the left scan reads the character before it and
    // the right scan checks the bound first.
    index = std::clamp(index, 0, int(line.size()));
    int start = index;
    while (start > 0 && isIdentifierChar(line.at(start - 1)))
        --start;
    int end = index;
    while (end < line.size() && isIdentifierChar(line.at(end)))
        ++end;
    return line.mid(start, end - start);
}

// Works in three steps: find the word to replace, decide whether the template fits what follows
// it, then lay out the lines and place the caret. The caller replaces wordStart to wordEnd with
// the text.
ProposalInsertion proposalInsertion(const QString &line, int caretIndex, const QString &text,
                                    const QString &extra, int mode, const QString &lineEnd, bool wholeWord)
{
    caretIndex = std::clamp(caretIndex, 0, int(line.size()));
    ProposalInsertion result;
    int start = caretIndex;
    while (start > 0 && isIdentifierChar(line.at(start - 1)))
        --start;
    result.wordStart = start;
    int end = caretIndex;
    while (wholeWord && end < line.size() && isIdentifierChar(line.at(end)))
        ++end;
    result.wordEnd = end;
    // The template is judged by what remains after the replaced part, so with wholeWord the tail
    // of the word itself does not count as following text.
    const QString rest = line.mid(end) + QStringLiteral("   ");
    bool useExtra = false;
    if (!extra.isEmpty()) {
        // A multi-line or keyword template needs a blank rest of line, or it would split existing
        // code. A bracket template needs only that the next non-blank character differs from its
        // own first one, so a call that already has "(" keeps its arguments.
        if (mode == tmEmptyLine)
            useExtra = isBlankText(rest);
        else if (mode == tmNotBeginWith) {
            const QString trimmed = trimBlanks(rest);
            useExtra = trimmed.isEmpty() || trimmed.at(0) != extra.at(0);
        }
    }
    if (!useExtra) {
        result.text = text;
        result.caretColumn = start + int(text.size());
        return result;
    }
    // Lines after the first are indented by as many blanks as there are characters before the
    // word. With "begin" at index 4 the lines become "begin", six blanks and the caret, and four
    // blanks with "end;", giving line offset 1 and column 6.
    QStringList lines = (text + extra).split(QStringLiteral("\r\n"));
    const QString indent(start, QLatin1Char(' '));
    bool found = false;
    result.caretColumn = start + int(text.size() + extra.size());
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            lines[i].prepend(indent);
        const int bar = int(lines[i].indexOf(QLatin1Char('|')));
        if (!found && bar >= 0) {
            found = true;
            result.caretLineOffset = i;
            // The first line is inserted at start, so start is added to its bar position. Later
            // lines already hold the indent when the bar is searched for.
            result.caretColumn = i == 0 ? start + bar : bar;
        }
        lines[i].remove(QLatin1Char('|'));
    }
    if (!found) {
        result.caretLineOffset = int(lines.size()) - 1;
        // Without a bar the caret goes to the end of the last line. Start is added only for a
        // single line, since a later line's length already includes the indent.
        result.caretColumn = int(lines.last().size()) + (lines.size() == 1 ? start : 0);
    }
    result.text = lines.join(lineEnd);
    return result;
}

// An empty list means the symbol takes no hint at all, while a routine or property without
// parameters yields one placeholder string. A typical entry is "s in varchar2 default 'abc'".
QStringList hintParameters(const script::Suggestion &symbol)
{
    QStringList parameters;
    const bool routine = isRoutineCategory(symbol.category);
    const bool property = symbol.category == 12;
    if (!routine && !property)
        return parameters;
    for (const script::SuggestionParam &p : symbol.params) {
        QString text = p.name + QStringLiteral(" in ");
        if (p.mode == script::ParamMode::Var)
            text += QStringLiteral(" out ");
        else if (p.mode == script::ParamMode::Const)
            text += QStringLiteral(" nocopy ");
        text += ScriptTypeToPLSQLType(p.type);
        if (p.hasDefault && p.defaultValue.isValid())
            text += QStringLiteral(" default ") + DefaultValueToText(p.type, p.defaultValue);
        parameters << text;
    }
    if (parameters.isEmpty())
        parameters << QStringLiteral("(*no parameters expected*)");
    return parameters;
}

// The result is 0-based and fits hintText directly: "(a, b" has one comma and gives 1. Going
// through the parser's tokens means a comma counts only when it is a code token of its own.
int currentParameterIndex(const QString &callText)
{
    QString text = callText;
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    TPLSQLParser parser(psPascal, true);
    parser.SetText(text);
    int commas = 0;
    for (int i = 0; i < parser.Count(); ++i)
        if (parser.TokenTypeIsIn(i, CodeTokens) && parser.GetToken(i) == QLatin1String(","))
            ++commas;
    return commas;
}

QString hintText(const QStringList &parameters, int current)
{
    QStringList parts = parameters;
    // An index past the end leaves every parameter unmarked, which can happen because commas of
    // nested calls are counted too.
    if (current >= 0 && current < parts.size())
        parts[current] = QChar(HintBoldSwitch) + parts[current] + QChar(HintBoldSwitch);
    return parts.join(QStringLiteral(", "));
}
