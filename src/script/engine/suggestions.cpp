/*
 * Answers which names fit at a cursor position in a script. The text is compiled with that
 * position watched, and the compiler's snapshot of the scope there feeds one of two lists. When
 * the position follows a dot, the identifiers before it are resolved from type to type, and the
 * result is what the last type offers. Otherwise the list joins the visible symbols, the members
 * of the surrounding class, the keywords and the engine's own routines. The helpers turn the
 * compiler's records into Suggestion entries and do not change those records.
 */
#include "script/engine/compiler.h"
#include "script/engine/engine.h"
#include "script/engine/hostbinding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace script {

namespace {

// A parameter may have no type; its type name is then left empty instead of being read through a
// null pointer.
QList<SuggestionParam> paramsOf(const std::vector<ParamInfo> &params)
{
    QList<SuggestionParam> list;
    for (const ParamInfo &p : params)
        list.append(SuggestionParam{p.name, p.type ? p.type->name : QString(), p.mode, p.hasDefault, p.defaultValue});
    return list;
}

Suggestion routineSuggestion(const RoutineInfo &r)
{
    Suggestion s;
    s.code = r.name;
    // Membership decides first: a method gets 10, 11 or 9 whether or not it returns a value.
    // Without an owner the result decides, so a function gets 7 and a procedure 8.
    if (r.owner)
        s.category = r.isConstructor ? 10 : r.isDestructor ? 11 : 9;
    else
        s.category = r.result ? 7 : 8;
    s.type = r.result ? r.result->name : QString();
    s.params = paramsOf(r.params);
    s.hasParams = true;
    // A routine counts as the script's own when neither it nor the class it belongs to is tied to
    // a host. Both need the test, since a routine without an owner has no class to ask.
    s.own = r.host == nullptr && (!r.owner || !r.owner->host);
    return s;
}

// The name and the type are passed apart because a symbol can name a type under a name other than
// the type's own: the symbol's name becomes the code, the type's name the type text. The type must
// not be null.
Suggestion typeSuggestion(const QString &name, const Type *t)
{
    Suggestion s;
    s.code = name;
    s.type = t->name;
    switch (t->kind) {
    case TypeKind::Class:
        s.category = 3;
        break;
    case TypeKind::Record:
        s.category = 4;
        break;
    case TypeKind::Enum:
        s.category = 13;
        s.elements = t->enumNames;
        break;
    default:
        s.category = 2;
        break;
    }
    return s;
}

Suggestion symbolSuggestion(const Symbol &symbol)
{
    Suggestion s;
    s.code = symbol.name;
    s.type = symbol.type ? symbol.type->name : QString();
    switch (symbol.kind) {
    case Symbol::Kind::Variable:
        s.category = symbol.isParam ? 15 : 16;
        break;
    case Symbol::Kind::Constant:
        // A constant of an enumeration type is shown as an enum element (14), others as plain
        // constants (17).
        s.category = symbol.type && symbol.type->kind == TypeKind::Enum ? 14 : 17;
        break;
    case Symbol::Kind::TypeName:
        // This replaces the whole entry, including the code and type set above, which is why own
        // is set after the switch and not before it.
        s = typeSuggestion(symbol.name, symbol.type);
        break;
    // The general list expands a routine symbol into one entry per routine before it would get
    // here, so no category is chosen.
    case Symbol::Kind::Routines:
        break;
    }
    // The libraries' names are declared without a place in the text.
    s.own = symbol.line > 0;
    return s;
}

// Walks from the class up through its parents. Since the nearest class comes first, the set of
// lower-case names makes a redeclared field or property hide the inherited one, whatever its
// letter case. Fields and properties share the set, so within one class a field also hides a
// property of the same name. Methods are not entered in it, so several with one name each get an
// entry. A null class adds nothing.
void addMembers(QList<Suggestion> &out, const ClassInfo *cls)
{
    QSet<QString> seen;
    for (const ClassInfo *c = cls; c; c = c->parent) {
        for (const FieldInfo &field : c->fields) {
            if (seen.contains(field.name.toLower()))
                continue;
            seen.insert(field.name.toLower());
            Suggestion s;
            s.code = field.name;
            s.category = 16;
            s.type = field.type->name;
            s.own = !c->host;
            out.append(s);
        }
        for (const PropertyInfo &property : c->properties) {
            if (seen.contains(property.name.toLower()))
                continue;
            seen.insert(property.name.toLower());
            Suggestion s;
            s.code = property.name;
            s.category = 12;
            s.type = property.type->name;
            for (int i = 0; i < property.indexTypes.size(); ++i) {
                // The names of a property's indexes come from the parameters of its reader. A
                // property may have no reader, or one with fewer parameters than indexes; such an
                // index is called "Index".
                const RoutineInfo *reader = property.reader;
                const QString indexName = reader && size_t(i) < reader->params.size() ? reader->params[size_t(i)].name
                                                                                       : QStringLiteral("Index");
                s.params.append(SuggestionParam{indexName, property.indexTypes[i]->name, ParamMode::Value, false, {}});
            }
            // A property asks for parameters only when it has indexes; a plain one is offered as a
            // bare name.
            s.hasParams = !s.params.isEmpty();
            s.own = !c->host;
            out.append(s);
        }
        for (const RoutineInfo *m : c->methods) {
            // accessors named "_..." are private to their property
            if (m->name.startsWith(QLatin1Char('_')) || m->visibility == Visibility::Private)
                continue;
            out.append(routineSuggestion(*m));
        }
    }
}

// What a class reference offers: the constructors and class methods of its class and ancestors.
void addClassReferenceMembers(QList<Suggestion> &out, const ClassInfo *cls)
{
    for (const ClassInfo *c = cls; c; c = c->parent) {
        for (const RoutineInfo *m : c->methods) {
            if ((m->isConstructor || m->isClassMethod) && !m->name.startsWith(QLatin1Char('_'))
                && m->visibility != Visibility::Private)
                out.append(routineSuggestion(*m));
        }
    }
}

// The identifiers of "a.b.c." right before the word being typed at `offset`;
// empty when the position does not follow a ".".
QStringList chainBefore(const QString &text, int offset)
{
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // Reads backwards from the cursor. For "Form.Edit.Te" and offset 12 the first loop steps over
    // "Te" to 10, then each round takes a dot and the word before it, first "Edit", then "Form".
    // Prepending restores the written order, and the half-typed "Te" is not part of the chain.
    int i = offset;
    while (i > 0 && isWordChar(text.at(i - 1)))
        --i;
    QStringList chain;
    while (i > 0 && text.at(i - 1) == QLatin1Char('.')) {
        --i;
        // Allows white space between an identifier and the dot after it, such as a line break
        // before the dot.
        while (i > 0 && text.at(i - 1).isSpace())
            --i;
        const int end = i;
        while (i > 0 && isWordChar(text.at(i - 1)))
            --i;
        // No word stands before the dot, as after the bracket in "f(x).y". The whole chain is
        // given up, and the caller then treats the position as one that follows no dot.
        if (i == end)
            return {};
        chain.prepend(text.mid(i, end - i));
    }
    return chain;
}

int offsetOf(const QString &text, int line, int column)
{
    int offset = 0;
    for (int l = 1; l < line && offset >= 0; ++l) {
        offset = int(text.indexOf(QLatin1Char('\n'), offset));
        if (offset >= 0)
            ++offset;
    }
    if (offset < 0)
        return int(text.size());
    return std::clamp(offset + column - 1, 0, int(text.size()));
}

// One step along a chain: the type of the member called key, or null when there is none, which
// ends the chain. The key must already be in lower case, as the record branch compares it with
// lowered field names. In a class, fields go before properties and properties before methods; a
// method stands for its result type, so a procedure yields null and nothing can follow it.
const Type *memberType(const Type *t, const QString &key)
{
    if (!t)
        return nullptr;
    if (t->kind == TypeKind::Record) {
        for (const FieldInfo &f : t->fields) {
            if (f.name.toLower() == key)
                return f.type;
        }
        return nullptr;
    }
    if (t->kind != TypeKind::Class || !t->cls)
        return nullptr;
    if (const FieldInfo *f = t->cls->findField(key))
        return f->type;
    if (const PropertyInfo *p = t->cls->findProperty(key))
        return p->type;
    if (const RoutineInfo *m = t->cls->findMethod(key))
        return m->result;
    return nullptr;
}

// The entry a unit lists for one of the engine's own routines (its name with
// the prefix "n____x", no handler), which names the routine's parameters.
const HostFunction *builtinListing(const QList<std::shared_ptr<const HostUnit>> &units, const QString &name)
{
    const QString listed = QStringLiteral("n____x") + name;
    for (const auto &unit : units) {
        for (const HostFunction &function : unit->functions()) {
            if (!function.handler && function.name.compare(listed, Qt::CaseInsensitive) == 0)
                return &function;
        }
    }
    return nullptr;
}

// The parameter names of the engine's own routines, for the routines no unit
// lists: comma-separated, one per parameter type the engine gives.
const std::pair<const char *, const char *> builtinParameterNames[] = {
    {"Copy", "S,Index,Count"},
    {"Pos", "SubStr,Str,Offset"},
    {"Round", "X"},
    {"Trunc", "X"},
    {"Frac", "X"},
    {"Sqrt", "X"},
    {"IntToStr", "Value"},
    {"StrToInt", "S"},
    {"FloatToStr", "Value"},
    {"StrToFloat", "S"},
    {"Chr", "Code"},
    {"UpperCase", "S"},
    {"LowerCase", "S"},
    {"Trim", "S"},
    {"Format", "Fmt,Args"},
    {"VarIsNull", "V"},
    {"VarType", "V"},
    {"DateToStr", "Date"},
    {"TimeToStr", "Time"},
    {"DateTimeToStr", "DateTime"},
    {"FormatDateTime", "Fmt,DateTime"},
    {"StrToDate", "S"},
    {"StrToTime", "S"},
    {"StrToDateTime", "S"},
    {"HexToInt", "Hex"},
    {"IntPower", "Base,Exponent"},
    {"VarArrayOf", "Values"},
    {"VarArrayCreate", "Bounds,VarType"},
    {"SameText", "S1,S2"},
    {"CompareText", "S1,S2"},
    {"IntToHex", "Value,Digits"},
    {"StringOfChar", "Ch,Count"},
    {"TrimLeft", "S"},
    {"TrimRight", "S"},
    {"IsLeapYear", "Year"},
    {"DayOfWeek", "Date"},
    {"EncodeDate", "Year,Month,Day"},
    {"EncodeTime", "Hour,Min,Sec,MSec"},
    {"VarIsEmpty", "V"},
    {"VarToStr", "V"},
    {"VarAsType", "V,VarType"},
    {"Power", "Base,Exponent"},
    {"Odd", "X"},
    {"Exp", "X"},
    {"Ln", "X"},
    {"Sin", "X"},
    {"Cos", "X"},
    {"Tan", "X"},
    {"ArcTan", "X"},
    {"Ceil", "X"},
    {"Floor", "X"},
    {"StrToIntDef", "S,Default"},
    {"StrToFloatDef", "S,Default"},
    {"StrToBool", "S"},
    {"BoolToStr", "B,UseBoolStrs"},
    {"StringReplace", "S,OldPattern,NewPattern,Flags"},
    {"QuotedStr", "S"},
    {"CompareStr", "S1,S2"},
    {"AnsiCompareStr", "S1,S2"},
    {"AnsiCompareText", "S1,S2"},
    {"AnsiSameText", "S1,S2"},
    {"PosEx", "SubStr,S,Offset"},
    {"LastDelimiter", "Delimiters,S"},
    {"LeftStr", "S,Count"},
    {"RightStr", "S,Count"},
    {"MidStr", "S,Start,Count"},
    {"DupeString", "S,Count"},
    {"ReverseString", "S"},
    {"AnsiUpperCase", "S"},
    {"UpCase", "Ch"},
    {"AnsiLowerCase", "S"},
    {"FloatToStrF", "Value,Format,Precision,Digits"},
    {"IncludeTrailingPathDelimiter", "S"},
    {"ExcludeTrailingPathDelimiter", "S"},
    {"Int", "X"},
    {"RoundTo", "Value,Digit"},
    {"SimpleRoundTo", "Value,Digit"},
    {"YearOf", "Date"},
    {"MonthOf", "Date"},
    {"DayOf", "Date"},
    {"DaysBetween", "Date1,Date2"},
    {"DaysInMonth", "Date"},
    {"WeekOf", "Date"},
    {"StrToInt64", "S"},
    {"VarIsStr", "V"},
    {"VarIsNumeric", "V"},
    {"VarToStrDef", "V,Default"},
    {"Length", "S"},
    {"High", "X"},
    {"Low", "X"},
    {"Assigned", "Obj"},
    {"Abs", "X"},
    {"Ord", "X"},
    {"Pred", "X"},
    {"Succ", "X"},
    {"SetLength", "S,NewLength"},
    {"Delete", "S,Index,Count"},
    {"Insert", "Source,S,Index"},
    {"Inc", "X,N"},
    {"Dec", "X,N"},
    {"Include", "S,Element"},
    {"Exclude", "S,Element"},
    {"Assert", "Condition,Message"},
    {"Max", "A,B"},
    {"Min", "A,B"},
    {"Sqr", "X"},
    {"Sign", "X"},
    {"SizeOf", "X"},
    {"FreeAndNil", "Obj"},
    {"Halt", "ExitCode"},
    {"Val", "S,V,Code"},
    {"Str", "X,S"},
};

// Splits the table entry into names, so "copy" in any letter case gives S, Index and Count. A
// routine the table lacks gives an empty list, and the caller then numbers the parameters.
QStringList builtinParameterNameList(const QString &routine)
{
    for (const auto &[name, parameters] : builtinParameterNames) {
        if (routine.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(parameters).split(QLatin1Char(','));
    }
    return {};
}

} // namespace

QList<Suggestion> ScriptEngine::suggest(const QString &text, int line, int column) const
{
    // Lives outside the try block so that the entries added before an exception are still there to
    // return.
    QList<Suggestion> out;
    try {
        // The program and the messages are declared before the compiler that is given them, so
        // they are destroyed after it. The messages are not read here: a text being typed often
        // has errors, and they do not stop the list from being built.
        Program program;
        QList<CompileMessage> messages;
        Compiler compiler(*this, m_includeHandler, m_unitHandler, program, messages);
        // The position must be set before compile runs, as the snapshot read afterwards is the one
        // for this position.
        compiler.watchPosition(line, column);
        compiler.compile(text);
        const ScopeSnapshot &snapshot = compiler.snapshot();

        const QStringList chain = chainBefore(text, offsetOf(text, line, column));
        if (!chain.isEmpty()) {
            const QString first = chain.first().toLower();
            const Type *t = nullptr;
            bool isTypeName = false;
            if (const Symbol *s = compiler.lookupInSnapshot(first)) {
                // The first name of the chain may be a routine, whose result type then counts.
                // Among overloads the first one decides.
                t = s->kind == Symbol::Kind::Routines ? (s->routines.empty() ? nullptr : s->routines.front()->result)
                                                      : s->type;
                isTypeName = s->kind == Symbol::Kind::TypeName;
            } else if (snapshot.selfClass) {
                // A name the snapshot does not know may be a member of the class whose method
                // surrounds the position, used without a qualifier.
                t = memberType(snapshot.selfClass->type, first);
            }
            for (int i = 1; i < chain.size() && t; ++i) {
                t = memberType(t, chain.at(i).toLower());
                // After a step to a member the chain stands for a value, even when it began with
                // the name of a type.
                isTypeName = false;
            }
            // The position follows a dot but the chain leads to no known type. An empty list is
            // returned here, since the general names below would not fit after a dot.
            if (!t)
                return out;
            // Elements are offered after the enumeration's own name. A variable of that type meets
            // none of these branches and gets an empty list.
            if (isTypeName && t->kind == TypeKind::Enum) {
                for (const QString &element : t->enumNames) {
                    Suggestion s;
                    s.code = element;
                    s.category = 14;
                    s.type = t->name;
                    out.append(s);
                }
            } else if (t->kind == TypeKind::Class) {
                // The class pointer needs no test here, because addMembers does nothing for a null
                // class.
                addMembers(out, t->cls);
            } else if (t->kind == TypeKind::ClassRef && t->cls) {
                addClassReferenceMembers(out, t->cls);
            } else if (t->kind == TypeKind::Record) {
                for (const FieldInfo &f : t->fields) {
                    Suggestion s;
                    s.code = f.name;
                    s.category = 16;
                    s.type = f.type->name;
                    out.append(s);
                }
            }
            return out;
        }

        for (const Symbol &symbol : snapshot.symbols) {
            if (symbol.kind == Symbol::Kind::Routines) {
                // One symbol holds all overloads of a name; each becomes an entry with its own
                // parameters.
                for (const RoutineInfo *r : symbol.routines)
                    out.append(routineSuggestion(*r));
            } else {
                out.append(symbolSuggestion(symbol));
            }
        }
        // Inside a method the members of its class can be written without a qualifier, so they
        // join the general list.
        if (snapshot.selfClass)
            addMembers(out, snapshot.selfClass);
        for (const QString &keyword : Compiler::keywordList()) {
            Suggestion s;
            s.code = keyword;
            s.category = 18;
            out.append(s);
        }
        for (const Compiler::BuiltinInfo &builtin : Compiler::builtinList()) {
            Suggestion s;
            s.code = builtin.name;
            s.category = 20;
            s.type = builtin.result;
            s.hasParams = true;
            // A unit that lists the routine for the workbench names its
            // parameters; without one they are numbered.
            if (const HostFunction *listing = builtinListing(units(), builtin.name)) {
                // A listing supplies everything about the parameters, including mode and default
                // value, which the engine's own list of types does not carry.
                for (const HostParam &p : listing->params)
                    s.params.append(SuggestionParam{p.name, p.type, p.mode, p.hasDefault, p.defaultValue});
            } else {
                const QStringList names = builtinParameterNameList(builtin.name);
                for (int i = 0; i < builtin.params.size(); ++i) {
                    // The engine's types decide how many parameters there are, and the names are
                    // matched by position. If the table has one name for a routine with two
                    // parameters, the second is called "A2".
                    const QString name = i < names.size() ? names.at(i) : QStringLiteral("A%1").arg(i + 1);
                    s.params.append(SuggestionParam{name, builtin.params.at(i), ParamMode::Value, false, {}});
                }
            }
            out.append(s);
        }
    } catch (const std::exception &) {
        // suggestions never fail: what was found so far stands
    }
    return out;
}

} // namespace script
