/*
 * Turns the tokens of an expression into a typed tree of nodes that evaluate themselves when the
 * script runs. Control descends one precedence level at a time from parseExpression to
 * parseIdentifier, returns through parseSuffixes, and joins operands in makeBinary. Calls are
 * ranked by matchScore and built by makeCall. Values change type in coerce, and foldConstant
 * replaces nodes with constant operands by their result. The methods share the current token, the
 * scope stack, and m_expectedRoutine with m_takingAddress, which decide whether a routine's name
 * is a call or a value. They rely on error and errorAt not returning.
 */
#include "script/engine/compiler.h"

#include "script/engine/debugger.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace script {

namespace {

// `obj.Free` and `obj.Destroy` as an expression statement.
struct FreeExpr : Expr
{
    // Filled in by parseMember: the id Builtin::Free, the source position, and the object
    // expression as its only argument.
    BuiltinStmt free;
    // The work is done by the wrapped statement and the result value is left untouched, which is
    // why parseMember gives this node the void type.
    void evalInto(Frame &f, Value &) override { free.exec(f); }
};

// A cast between ordinal types, or of a variant.
struct OrdinalCastExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override
    {
        // A variant has no ordinal of its own to read, so it is converted first; the frame and
        // this node go along to the conversion.
        if (operand->type->kind == TypeKind::Variant)
            return variantToInt(operand->evalVar(f), f, *this);
        // Between ordinal types the number passes through as it is, so a cast from one enumeration
        // to another keeps the ordinal and not the name.
        return operand->evalInt(f);
    }
};

// One engine function that needs no special treatment: its script name, the operation behind it
// and its signature as letters. The table row is all parseBuiltinFunction needs to check the
// argument count, coerce the arguments and type the result. Functions whose result type depends on
// their arguments have a branch of their own there instead.
struct BuiltinSpec
{
    const char *name;
    // Several names may share one operation: PosEx runs Pos, and MidStr runs Copy with all three
    // arguments required.
    Builtin id;
    char result; // i integer, f float, s string, b boolean, v variant, d date and time
    // One letter per parameter, in order, so the length of the string is the largest number of
    // arguments. Besides the result letters there are a for an array of const, r for replace flags
    // and n for a float format. A new letter has to be added both to typeName in builtinList and
    // to typeFor in parseBuiltinFunction.
    const char *params;
    // Parameters past this count may be left out. Copy has "sii" and 2, so Copy(s, 3) and Copy(s,
    // 3, 5) pass while Copy(s) is refused. An omitted argument is not filled in: the node simply
    // carries fewer arguments.
    int minimum;
    bool pure = true; // false: the value changes from call to call, so it is never folded
};

// Searched from the top without regard to case, and the first entry with the name is used. An
// entry whose value can differ between two calls with equal arguments must end in false, or
// foldConstant would freeze the value at compile time.
const BuiltinSpec builtinSpecs[] = {
    {"Copy", Builtin::Copy, 's', "sii", 2},
    {"Pos", Builtin::Pos, 'i', "ssi", 2},
    {"Round", Builtin::Round, 'i', "f", 1},
    {"Trunc", Builtin::Trunc, 'i', "f", 1},
    {"Frac", Builtin::Frac, 'f', "f", 1},
    {"Sqrt", Builtin::Sqrt, 'f', "f", 1},
    {"IntToStr", Builtin::IntToStr, 's', "i", 1},
    {"StrToInt", Builtin::StrToInt, 'i', "s", 1},
    {"FloatToStr", Builtin::FloatToStr, 's', "f", 1},
    {"StrToFloat", Builtin::StrToFloat, 'f', "s", 1},
    {"Chr", Builtin::Chr, 's', "i", 1},
    {"UpperCase", Builtin::UpperCase, 's', "s", 1},
    {"LowerCase", Builtin::LowerCase, 's', "s", 1},
    {"Trim", Builtin::Trim, 's', "s", 1},
    {"Format", Builtin::Format, 's', "sa", 2},
    {"VarIsNull", Builtin::VarIsNull, 'b', "v", 1},
    {"VarType", Builtin::VarType, 'i', "v", 1},
    {"Now", Builtin::Now, 'd', "", 0, false},
    {"DateToStr", Builtin::DateToStr, 's', "f", 1},
    {"TimeToStr", Builtin::TimeToStr, 's', "f", 1},
    {"DateTimeToStr", Builtin::DateTimeToStr, 's', "f", 1},
    {"FormatDateTime", Builtin::FormatDateTime, 's', "sf", 2},
    {"StrToDate", Builtin::StrToDate, 'd', "s", 1},
    {"StrToTime", Builtin::StrToTime, 'd', "s", 1},
    {"StrToDateTime", Builtin::StrToDateTime, 'd', "s", 1},
    {"HexToInt", Builtin::HexToInt, 'i', "s", 1},
    {"IntPower", Builtin::IntPower, 'f', "fi", 2},
    {"Null", Builtin::Null, 'v', "", 0},
    {"Unassigned", Builtin::Unassigned, 'v', "", 0},
    {"VarArrayOf", Builtin::VarArrayOf, 'v', "a", 1},
    {"VarArrayCreate", Builtin::VarArrayCreate, 'v', "ai", 2},
    {"SameText", Builtin::SameText, 'b', "ss", 2},
    {"CompareText", Builtin::CompareText, 'i', "ss", 2},
    {"IntToHex", Builtin::IntToHexDigits, 's', "ii", 2},
    {"StringOfChar", Builtin::StringOfChar, 's', "si", 2},
    {"TrimLeft", Builtin::TrimLeft, 's', "s", 1},
    {"TrimRight", Builtin::TrimRight, 's', "s", 1},
    {"IsLeapYear", Builtin::IsLeapYear, 'b', "i", 1},
    {"DayOfWeek", Builtin::DayOfWeek, 'i', "f", 1},
    {"EncodeDate", Builtin::EncodeDate, 'd', "iii", 3},
    {"EncodeTime", Builtin::EncodeTime, 'd', "iiii", 4},
    {"VarIsEmpty", Builtin::VarIsEmpty, 'b', "v", 1},
    {"VarToStr", Builtin::VarToStr, 's', "v", 1},
    {"VarAsType", Builtin::VarAsType, 'v', "vi", 2},
    {"Power", Builtin::Power, 'f', "ff", 2},
    {"Odd", Builtin::Odd, 'b', "i", 1},
    {"Exp", Builtin::Exp, 'f', "f", 1},
    {"Ln", Builtin::Ln, 'f', "f", 1},
    {"Sin", Builtin::Sin, 'f', "f", 1},
    {"Cos", Builtin::Cos, 'f', "f", 1},
    {"Tan", Builtin::Tan, 'f', "f", 1},
    {"ArcTan", Builtin::ArcTan, 'f', "f", 1},
    {"Pi", Builtin::Pi, 'f', "", 0},
    {"Ceil", Builtin::Ceil, 'i', "f", 1},
    {"Floor", Builtin::Floor, 'i', "f", 1},
    {"StrToIntDef", Builtin::StrToIntDef, 'i', "si", 2},
    {"StrToFloatDef", Builtin::StrToFloatDef, 'f', "sf", 2},
    {"StrToBool", Builtin::StrToBool, 'b', "s", 1},
    {"BoolToStr", Builtin::BoolToStr, 's', "bb", 1},
    {"StringReplace", Builtin::StringReplace, 's', "sssr", 4},
    {"QuotedStr", Builtin::QuotedStr, 's', "s", 1},
    {"CompareStr", Builtin::CompareStr, 'i', "ss", 2},
    {"AnsiCompareStr", Builtin::CompareStr, 'i', "ss", 2},
    {"AnsiCompareText", Builtin::CompareText, 'i', "ss", 2},
    {"AnsiSameText", Builtin::SameText, 'b', "ss", 2},
    {"PosEx", Builtin::Pos, 'i', "ssi", 2},
    {"LastDelimiter", Builtin::LastDelimiter, 'i', "ss", 2},
    {"LeftStr", Builtin::LeftStr, 's', "si", 2},
    {"RightStr", Builtin::RightStr, 's', "si", 2},
    {"MidStr", Builtin::Copy, 's', "sii", 3},
    {"DupeString", Builtin::DupeString, 's', "si", 2},
    {"ReverseString", Builtin::ReverseString, 's', "s", 1},
    {"AnsiUpperCase", Builtin::AnsiUpperCase, 's', "s", 1},
    {"UpCase", Builtin::UpCase, 's', "s", 1},
    {"AnsiLowerCase", Builtin::AnsiLowerCase, 's', "s", 1},
    {"FloatToStrF", Builtin::FloatToStrF, 's', "fnii", 4},
    {"IncludeTrailingPathDelimiter", Builtin::IncludeTrailingPathDelimiter, 's', "s", 1},
    {"ExcludeTrailingPathDelimiter", Builtin::ExcludeTrailingPathDelimiter, 's', "s", 1},
    {"Int", Builtin::IntPart, 'f', "f", 1},
    {"RoundTo", Builtin::RoundTo, 'f', "fi", 2},
    {"SimpleRoundTo", Builtin::SimpleRoundTo, 'f', "fi", 1},
    {"YearOf", Builtin::YearOf, 'i', "f", 1},
    {"MonthOf", Builtin::MonthOf, 'i', "f", 1},
    {"DayOf", Builtin::DayOf, 'i', "f", 1},
    {"DaysBetween", Builtin::DaysBetween, 'i', "ff", 2},
    {"DaysInMonth", Builtin::DaysInMonth, 'i', "f", 1},
    {"WeekOf", Builtin::WeekOf, 'i', "f", 1},
    {"StrToInt64", Builtin::StrToInt, 'i', "s", 1},
    {"VarIsStr", Builtin::VarIsStr, 'b', "v", 1},
    {"VarIsNumeric", Builtin::VarIsNumeric, 'b', "v", 1},
    {"VarToStrDef", Builtin::VarToStrDef, 's', "vs", 2},
    {"Date", Builtin::Date, 'd', "", 0, false},
    {"Time", Builtin::Time, 'd', "", 0, false},
};

// Knows the table only. Names with a branch of their own in parseBuiltinFunction, such as Length
// or Max, give false here, and parseIdentifier then lets a library routine of that name take the
// call without trying the engine's function.
bool isBuiltinName(const QString &key)
{
    return std::any_of(std::begin(builtinSpecs), std::end(builtinSpecs),
                       [&](const BuiltinSpec &spec) { return key.compare(QLatin1String(spec.name), Qt::CaseInsensitive) == 0; });
}

bool isNumericKind(TypeKind k)
{
    return k == TypeKind::Integer || k == TypeKind::Float;
}

} // namespace

QList<Compiler::BuiltinInfo> Compiler::builtinList()
{
    // Spells a signature letter as the type name shown for it. An unknown letter gives an empty
    // text and no error, so a letter forgotten here shows up only as a blank in the list.
    const auto typeName = [](char c) -> QString {
        switch (c) {
        case 'i':
            return QStringLiteral("Integer");
        case 'f':
            return QStringLiteral("Float");
        case 's':
            return QStringLiteral("String");
        case 'b':
            return QStringLiteral("Boolean");
        case 'v':
            return QStringLiteral("Variant");
        case 'a':
            return QStringLiteral("array of const");
        case 'd':
            return QStringLiteral("TDateTime");
        case 'r':
            return QStringLiteral("TReplaceFlags");
        case 'n':
            return QStringLiteral("TFloatFormat");
        default:
            return QString();
        }
    };
    QList<BuiltinInfo> list;
    for (const BuiltinSpec &spec : builtinSpecs) {
        BuiltinInfo info;
        info.name = QLatin1String(spec.name);
        info.result = typeName(spec.result);
        // Walks the letters up to the terminating zero: "ssi" of Pos becomes String, String,
        // Integer. Which parameters are optional is not passed on, since the minimum is not part
        // of the info.
        for (const char *c = spec.params; *c; ++c)
            info.params.append(typeName(*c));
        list.append(info);
    }
    // These names are not in the table, so their signatures are written by hand and must be kept
    // in step with the code that compiles them. An empty result marks a procedure. A signature
    // holds one type per parameter, so it can be coarser than the compiler: Abs is listed with
    // Float although an integer argument gives an integer.
    const QList<BuiltinInfo> special = {
        {QStringLiteral("Length"), QStringLiteral("Integer"), {QStringLiteral("Variant")}},
        {QStringLiteral("High"), QStringLiteral("Integer"), {QStringLiteral("Variant")}},
        {QStringLiteral("Low"), QStringLiteral("Integer"), {QStringLiteral("Variant")}},
        {QStringLiteral("Assigned"), QStringLiteral("Boolean"), {QStringLiteral("TObject")}},
        {QStringLiteral("Abs"), QStringLiteral("Float"), {QStringLiteral("Float")}},
        {QStringLiteral("Random"), QStringLiteral("Float"), {}},
        {QStringLiteral("Ord"), QStringLiteral("Integer"), {QStringLiteral("Variant")}},
        {QStringLiteral("Pred"), QStringLiteral("Integer"), {QStringLiteral("Variant")}},
        {QStringLiteral("Succ"), QStringLiteral("Integer"), {QStringLiteral("Variant")}},
        {QStringLiteral("SetLength"), QString(), {QStringLiteral("Variant"), QStringLiteral("Integer")}},
        {QStringLiteral("Delete"), QString(), {QStringLiteral("String"), QStringLiteral("Integer"), QStringLiteral("Integer")}},
        {QStringLiteral("Insert"), QString(), {QStringLiteral("String"), QStringLiteral("String"), QStringLiteral("Integer")}},
        {QStringLiteral("Inc"), QString(), {QStringLiteral("Integer"), QStringLiteral("Integer")}},
        {QStringLiteral("Dec"), QString(), {QStringLiteral("Integer"), QStringLiteral("Integer")}},
        {QStringLiteral("Randomize"), QString(), {}},
        {QStringLiteral("Include"), QString(), {QStringLiteral("Variant"), QStringLiteral("Variant")}},
        {QStringLiteral("Exclude"), QString(), {QStringLiteral("Variant"), QStringLiteral("Variant")}},
        {QStringLiteral("Assert"), QString(), {QStringLiteral("Boolean"), QStringLiteral("String")}},
        {QStringLiteral("Max"), QStringLiteral("Float"), {QStringLiteral("Float"), QStringLiteral("Float")}},
        {QStringLiteral("Min"), QStringLiteral("Float"), {QStringLiteral("Float"), QStringLiteral("Float")}},
        {QStringLiteral("Sqr"), QStringLiteral("Float"), {QStringLiteral("Float")}},
        {QStringLiteral("Sign"), QStringLiteral("Integer"), {QStringLiteral("Float")}},
        {QStringLiteral("SizeOf"), QStringLiteral("Integer"), {QStringLiteral("Variant")}},
        {QStringLiteral("FreeAndNil"), QString(), {QStringLiteral("TObject")}},
        {QStringLiteral("Halt"), QString(), {QStringLiteral("Integer")}},
        {QStringLiteral("Val"), QString(), {QStringLiteral("String"), QStringLiteral("Variant"), QStringLiteral("Integer")}},
        {QStringLiteral("Str"), QString(), {QStringLiteral("Variant"), QStringLiteral("String")}},
    };
    list.append(special);
    return list;
}

// ---------------------------------------------------------------- helpers

ExprPtr Compiler::makeConstant(const Token &at, const Type *type, const Value &value)
{
    // Takes the value through copyValue with its type, because the type tells which member of
    // Value is in use.
    auto c = node<ConstExpr>(at);
    c->type = type;
    copyValue(c->value, value, type);
    return c;
}

ExprPtr Compiler::setElement(ExprPtr e, const Type *set, const Token &at)
{
    // a value outside a set's range (an integer beyond it, a text of other than one
    // character) is no member of it: no range check
    const Type *base = set->element->kind == TypeKind::Integer  ? p.typeInteger
                       : set->element->kind == TypeKind::String ? p.typeString
                                                                : set->element;
    ExprPtr element = coerce(std::move(e), base, at);
    if (set->element->kind != TypeKind::String)
        return element;
    // A constant text of the wrong length can be refused now. A text known only when the script
    // runs goes on to the ordinal node below, without any check here.
    if (element->isConstant() && static_cast<const ConstExpr &>(*element).value.s.size() != 1)
        errorAt(at, QStringLiteral("Incompatible types: \"Char\" expected but \"String\" found"));
    // Sets work on ordinals, so a character is turned into its number. A constant one is folded at
    // once, so 'a' in a set constructor ends up as an integer constant.
    auto ordinal = node<CharOrdinalExpr>(at);
    ordinal->type = p.typeInteger;
    ordinal->operand = std::move(element);
    return foldConstant(std::move(ordinal), at);
}

ExprPtr Compiler::makeConstantFromVariant(const Token &at, const Type *type, const QVariant &value)
{
    // Serves makeCall, which has the defaults of omitted parameters as QVariant. The type picks
    // the member of Value to fill, so the node reads back the same member that the parameter's
    // type uses.
    auto c = node<ConstExpr>(at);
    c->type = type;
    switch (type->kind) {
    case TypeKind::Integer:
    case TypeKind::Enum:
        c->value.i = value.toLongLong();
        break;
    case TypeKind::Boolean:
        c->value.i = value.toBool();
        break;
    case TypeKind::Float:
        c->value.f = value.toDouble();
        break;
    case TypeKind::String:
        c->value.s = variantToString(value);
        break;
    case TypeKind::Variant:
        c->value.v = value;
        break;
    case TypeKind::DynArray:
    case TypeKind::ArrayOfConst:
        // The given value is not read for arrays: a default of an array type is a new array made
        // for this call.
        c->value.a = newArray(type->element);
        break;
    default:
        // Types such as classes and class references keep the value a fresh constant node starts
        // with; only the type is set.
        break;
    }
    return c;
}

ExprPtr Compiler::makeVariable(const Token &at, const Symbol &symbol)
{
    // Picks the node by where the variable lives as seen from the routine being compiled, so the
    // distance is settled now and not searched for at run time. A variable passed by reference
    // holds a reference in its slot and needs the RefLoc wrapper on top of the plain location.
    const int current = state().level;
    ExprPtr e;
    if (symbol.byRef) {
        if (symbol.level == current)
            e = std::make_unique<VarExpr<RefLoc<LocalLoc>>>(RefLoc<LocalLoc>{LocalLoc{symbol.slot}});
        else
            e = std::make_unique<VarExpr<RefLoc<OuterLoc>>>(
                RefLoc<OuterLoc>{OuterLoc{current - symbol.level, symbol.slot}});
    } else if (symbol.level == current) {
        // Tested before the global case, so code at level 0 reaches its own variables as local
        // ones, and the global location is used only from inside a routine.
        e = std::make_unique<VarExpr<LocalLoc>>(LocalLoc{symbol.slot});
    } else if (symbol.level == 0) {
        e = std::make_unique<VarExpr<GlobalLoc>>(GlobalLoc{symbol.slot});
    } else {
        // The first number is how many levels to go outwards. Code at level 3 that reads a
        // variable of level 1 gets 3 - 1 = 2.
        e = std::make_unique<VarExpr<OuterLoc>>(OuterLoc{current - symbol.level, symbol.slot});
    }
    // The nodes above are made without the node helper, so the position is copied by hand;
    // run-time errors and the debugger have nothing else to go by.
    e->line = at.line;
    e->column = at.column;
    e->source = at.source;
    e->type = symbol.type;
    // Everything that needs a variable, such as a var argument or an element written in place,
    // looks at this flag. A read-only symbol can therefore be read anywhere but is refused there.
    e->assignable = !symbol.readOnly;
    return e;
}

// Says whether a value of one type may go where another is expected, with or without a conversion
// node. It must agree with coerce, which inserts the conversion for the pairs accepted here, and
// matchScore uses it to rank overloads.
bool Compiler::assignableTo(const Type *to, const Type *from) const
{
    // Identity of the type object is the only way for records and static arrays to match, as no
    // case below accepts them: two records with equal fields declared apart are different types.
    if (to == from)
        return true;
    const TypeKind t = to->kind;
    const TypeKind f = from->kind;
    switch (t) {
    case TypeKind::Integer:
    case TypeKind::String:
    case TypeKind::Boolean:
        // A float is not accepted for an integer, nor a number for a text. Only a variant crosses
        // kinds here, and its content is converted when the script runs.
        return f == t || f == TypeKind::Variant;
    case TypeKind::Float:
        return f == TypeKind::Float || f == TypeKind::Integer || f == TypeKind::Variant;
    case TypeKind::Variant:
        // Records, static arrays and sets have no variant form, and a void call has no value to
        // store.
        return f != TypeKind::Record && f != TypeKind::StaticArray && f != TypeKind::Void && f != TypeKind::Set;
    case TypeKind::Set:
        // sets of one base type and bounds, named or not
        return f == TypeKind::Set && from->element == to->element && from->low == to->low && from->high == to->high;
    case TypeKind::Enum:
        // A different enumeration or an integer is refused; it takes an explicit cast, which
        // parseIdentifier builds without coming through here.
        return f == TypeKind::Variant;
    case TypeKind::Class:
        // A descendant fits where its ancestor is expected, not the reverse. A variant passes now
        // and is turned into an object at run time.
        return f == TypeKind::Nil || f == TypeKind::Variant || (f == TypeKind::Class && from->cls->inheritsFrom(to->cls));
    case TypeKind::DynArray:
        // Elements are compared by kind, so arrays of two named integer types match. Arrays of
        // objects need exactly the same class: with an array of a descendant accepted, a routine
        // could store an ancestor's object in it.
        return (f == TypeKind::DynArray && from->element->kind == to->element->kind
                && (from->element->kind != TypeKind::Class || from->element->cls == to->element->cls))
               || f == TypeKind::ArrayOfConst || f == TypeKind::Nil; // nil: the empty array
    case TypeKind::ArrayOfConst:
        return f == TypeKind::ArrayOfConst;
    case TypeKind::ClassRef:
        return f == TypeKind::Nil || (f == TypeKind::ClassRef && from->cls->inheritsFrom(to->cls));
    case TypeKind::Routine:
        // A method of an object and a plain routine never match, because the first carries an
        // object along and the second does not.
        return f == TypeKind::Nil
               || (f == TypeKind::Routine && to->ofObject == from->ofObject && from->signature
                   && signatureFits(to, from->signature));
    default:
        return false;
    }
}

// Whether a routine has the parameters and result of a procedural type: the same count,
// modes and kinds of types.
bool Compiler::signatureFits(const Type *procedural, const RoutineInfo *routine) const
{
    const RoutineInfo *s = procedural->signature;
    // A function never fits a procedure or the reverse, which is what comparing the two results as
    // booleans tests. The parameter count must be equal too, so defaults do not help a routine to
    // fit.
    if (!s || s->params.size() != routine->params.size() || bool(s->result) != bool(routine->result))
        return false;
    if (s->result && s->result->kind != routine->result->kind)
        return false;
    for (size_t i = 0; i < s->params.size(); ++i) {
        // Comparing kinds lets aliases of one kind fit, and the mode must be equal since a var
        // parameter receives a variable and not its value.
        if (s->params[i].mode != routine->params[i].mode || s->params[i].type->kind != routine->params[i].type->kind)
            return false;
    }
    return true;
}

// A routine as a procedural value: the version that fits the expected type, else the only one.
ExprPtr Compiler::routineValue(const Token &at, const std::vector<RoutineInfo *> &candidates, ExprPtr object)
{
    // m_expectedRoutine has three states: null when no routine value is wanted, m_void when any
    // routine will do (after "@" without a known type), or a procedural type. Only the last can
    // choose between overloads, so the middle one is treated here as no expectation and the first
    // candidate is taken.
    const Type *expected = m_expectedRoutine && m_expectedRoutine->kind == TypeKind::Routine ? m_expectedRoutine : nullptr;
    const RoutineInfo *chosen = nullptr;
    for (const RoutineInfo *r : candidates) {
        if (!expected || signatureFits(expected, r)) {
            chosen = r;
            break;
        }
    }
    // A single routine is taken even when it does not fit, so the mismatch is reported by coerce,
    // which can name both types.
    if (!chosen && candidates.size() == 1)
        chosen = candidates.front();
    if (!chosen)
        errorAt(at, QStringLiteral("There is no overloaded version of \"%1\" that can be called with these arguments")
                        .arg(candidates.front()->name));
    // The value holds a routine and perhaps an object, but no enclosing frame. A routine nested in
    // another (level above 1) would have no way to find the outer variables, so it is refused, as
    // are host routines, constructors and destructors.
    if (chosen->host || chosen->isConstructor || chosen->isDestructor || (!chosen->owner && chosen->level > 1))
        errorAt(at, QStringLiteral("\"%1\" cannot be a procedural value").arg(chosen->name));
    const bool method = chosen->owner && !chosen->isClassMethod;
    // A method named without an object inside its own class means the method of Self, so that
    // object is bound now.
    if (method && !object) {
        auto self = node<SelfExpr>(at);
        self->type = chosen->owner->type;
        object = std::move(self);
    }
    // Each value gets a type of its own that describes the routine. When it fits the expected
    // procedural type, coerce replaces this type with that one.
    Type *t = newType(TypeKind::Routine, chosen->name);
    t->signature = chosen;
    t->ofObject = method;
    auto e = node<RoutineValueExpr>(at);
    e->type = t;
    e->routine = chosen;
    if (method)
        e->object = std::move(object);
    return e;
}

// Whether an object or record of the type has a member of the name.
bool Compiler::hasMember(const Type *type, const QString &key) const
{
    // Has to agree with parseMember: for a with scope or a record method, parseIdentifier hands
    // over to it as soon as the answer here is true, and a name it cannot find there is an error
    // and no longer looked up further out. The key must be in lower case.
    if (type->kind == TypeKind::Record) {
        return std::any_of(type->fields.begin(), type->fields.end(),
                           [&](const FieldInfo &field) { return field.name.toLower() == key; })
               || std::any_of(type->methods.begin(), type->methods.end(),
                              [&](const RoutineInfo *m) { return m->key == key; });
    }
    if (type->kind != TypeKind::Class || !type->cls)
        return false;
    const ClassInfo *cls = type->cls;
    if (cls->findField(key) || cls->findProperty(key) || findClassVar(cls, key) || key == QLatin1String("classname"))
        return true;
    for (const ClassInfo *c = cls; c; c = c->parent) {
        for (const RoutineInfo *m : c->methods) {
            // Destructors are skipped here as in parseMember, which handles Free and Destroy
            // before it looks at methods.
            if (m->key == key && !m->isDestructor)
                return true;
        }
    }
    return false;
}

// Whether a routine's name stands for the routine as a value here: after "@", or where a
// procedural type is expected and one of the routines fits it.
bool Compiler::wantsRoutineValue(const std::vector<RoutineInfo *> &candidates) const
{
    // A parenthesis after the name always means a call, so in Handler := Pick(1) the routine Pick
    // is called even though a procedural value is expected.
    if (!m_expectedRoutine || m_tok.is("("))
        return false;
    // After "@" the name is a value whether or not it fits, so the mismatch can be reported.
    // Without "@" the answer depends on the signatures: a function that returns a handler is still
    // called when its own signature does not match.
    if (m_takingAddress || m_expectedRoutine->kind != TypeKind::Routine)
        return true;
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const RoutineInfo *r) { return signatureFits(m_expectedRoutine, r); });
}

// A call through a procedural value: its arguments in parentheses, or none.
ExprPtr Compiler::callRoutineValue(const Token &at, ExprPtr value, bool withArguments)
{
    // Taken before the value is moved into the node below. The count must match exactly, since a
    // procedural type's parameters get no defaults filled in here, unlike in makeCall.
    const RoutineInfo *s = value->type->signature;
    std::vector<ExprPtr> args;
    if (withArguments)
        args = parseArguments();
    if (args.size() > s->params.size())
        errorAt(at, QStringLiteral("Too many arguments for \"%1\"").arg(value->type->name));
    if (args.size() < s->params.size())
        errorAt(at, QStringLiteral("Too few arguments for \"%1\"").arg(value->type->name));
    auto call = node<CallExpr>(at);
    call->routine = s;
    for (size_t i = 0; i < args.size(); ++i) {
        const ParamInfo &param = s->params[i];
        if (param.mode == ParamMode::Var && !args[i]->assignable)
            errorAt(at, QStringLiteral("Argument %1 of \"%2\" must be a variable").arg(i + 1).arg(value->type->name));
        // A var argument is passed on as the variable's own node. Wrapping it in a conversion
        // would hand the routine a converted value in place of the variable.
        call->args.push_back(param.mode == ParamMode::Var ? std::move(args[i]) : coerce(std::move(args[i]), param.type, at));
    }
    call->type = s->result ? s->result : m_void;
    // The callee expression is kept in the node, so which routine runs is found out at the time of
    // the call; the signature only fixes arguments and result.
    call->callee = std::move(value);
    return call;
}

ExprPtr Compiler::coerce(ExprPtr e, const Type *to, const Token &at)
{
    // Gives the expression back in the wanted type, wrapped in a conversion node where needed, or
    // reports an error. The order of the tests matters: bracket lists first, as their meaning
    // comes from the target, then identity, the check by assignableTo, the range and Char checks,
    // and only then the shortcut for equal kinds. With that shortcut moved up, values would reach
    // a narrower type unchecked.
    const Type *from = e->type;
    const TypeKind t = to->kind;
    // This comes before the identity test so that [1..3] is also refused where an array of const
    // is expected and the types are already equal.
    if (auto *literal = dynamic_cast<ArrayOfConstExpr *>(e.get())) {
        if (t == TypeKind::Set) {
            auto set = node<SetLiteralExpr>(at);
            set->type = to;
            for (size_t i = 0; i < literal->items.size(); ++i) {
                // rangeEnds runs parallel to items and holds null for a single element. [1, 4..6]
                // has the items 1 and 4 with the ends null and 6.
                ExprPtr last = literal->rangeEnds[i] ? setElement(std::move(literal->rangeEnds[i]), to, at) : nullptr;
                set->items.emplace_back(setElement(std::move(literal->items[i]), to, at), std::move(last));
            }
            return set;
        }
        for (const ExprPtr &rangeEnd : literal->rangeEnds) {
            if (rangeEnd)
                errorAt(at, QStringLiteral("A range is only allowed in a set"));
        }
    }
    if (from == to)
        return e;
    const TypeKind f = from->kind;
    if (auto *literal = dynamic_cast<ArrayOfConstExpr *>(e.get())) {
        // The list is left as it is, with its elements in their own types.
        if (t == TypeKind::ArrayOfConst || t == TypeKind::Variant)
            return e;
        // A static array needs exactly as many elements as it has cells: array[2..4] takes 4 - 2 +
        // 1 = 3. A dynamic array takes any number.
        if (t == TypeKind::StaticArray && qint64(literal->items.size()) != to->high - to->low + 1)
            errorAt(at, QStringLiteral("Incompatible types: \"%1\" expected but %2 elements found")
                            .arg(to->name).arg(literal->items.size()));
        if (t == TypeKind::DynArray || t == TypeKind::StaticArray) {
            auto typed = node<ArrayLiteralExpr>(at);
            typed->type = to;
            // The recursion gives nested lists their type as well: [[1, 2], [3, 4]] for an array
            // of arrays coerces each inner list to the element type.
            for (ExprPtr &item : literal->items)
                typed->items.push_back(coerce(std::move(item), to->element, at));
            return typed;
        }
    }
    if (t == TypeKind::DynArray && f == TypeKind::StaticArray && to->element == from->element) {
        // a static array passed where an open array of its element type is expected: a copy
        auto conversion = node<StaticToOpenArrayConv>(at);
        conversion->type = to;
        conversion->operand = std::move(e);
        return conversion;
    }
    // Past this point the pair is known to be allowed, so the code below only chooses how to
    // convert and can leave out the types that cannot occur.
    if (!assignableTo(to, from))
        errorAt(at, QStringLiteral("Incompatible types: \"%1\" expected but \"%2\" found").arg(to->name, from->name));
    // An integer type without a declared range has low above high. No check is needed when the
    // source range lies inside the target's: 0..255 into 0..65535 passes on to the shortcut below,
    // while 0..65535 into 0..255 does not.
    if (t == TypeKind::Integer && f == TypeKind::Integer && to != p.typeInteger && to->low <= to->high
        && !(from->low <= from->high && from->low >= to->low && from->high <= to->high)) {
        // a narrower integer type: a constant must fit, another value is checked when it is stored
        if (e->isConstant()) {
            // For a target of 0..255 the constant 200 is returned unchanged and 300 stops the
            // compile. No node is added for a constant that fits, so it can still be folded.
            const qint64 value = static_cast<ConstExpr &>(*e).value.i;
            if (value < to->low || value > to->high)
                errorAt(at, QStringLiteral("Constant %1 is outside the range of \"%2\" (%3..%4)")
                                .arg(value).arg(to->name).arg(to->low).arg(to->high));
            return e;
        }
        auto check = node<RangeCheckConv>(at);
        check->type = to;
        check->operand = std::move(e);
        return check;
    }
    // Char is a type of the String kind, so the shortcut for equal kinds further down would let a
    // text of any length through. The test has to stand before it.
    if (to == m_char && from != m_char && f == TypeKind::String) {
        // a Char holds one character: a constant of another length is refused, another text checked
        if (e->isConstant()) {
            if (static_cast<ConstExpr &>(*e).value.s.size() != 1)
                errorAt(at, QStringLiteral("Incompatible types: \"Char\" expected but \"String\" found"));
            return e;
        }
        auto check = node<CharCheckConv>(at);
        check->type = to;
        check->operand = std::move(e);
        return check;
    }
    // No conversion node is made, so the expression keeps its own type and costs nothing extra at
    // run time.
    if (t == f && t != TypeKind::Enum && t != TypeKind::Class)
        return e; // aliases of one kind ("TDateTime" and "Float")
    // Moves the expression out, so it may be called once and only as the last step. It copies the
    // position because these nodes are made without the node helper.
    const auto wrap = [&](std::unique_ptr<UnaryExpr> conversion) -> ExprPtr {
        conversion->line = at.line;
        conversion->column = at.column;
        conversion->source = at.source;
        conversion->type = to;
        conversion->operand = std::move(e);
        return ExprPtr(std::move(conversion));
    };
    switch (t) {
    case TypeKind::Float:
        if (f == TypeKind::Integer) {
            // Converted now and not wrapped, so that the operand still counts as a constant: in 2
            // * 1.5 the 2 becomes 2.0 and foldConstant can work out the product.
            if (e->isConstant()) {
                Value v;
                v.f = double(static_cast<ConstExpr &>(*e).value.i);
                return makeConstant(at, to, v);
            }
            return wrap(std::make_unique<IntToFloatConv>());
        }
        // The integer is dealt with above and a float left earlier by the shortcut, so a variant
        // is the only source left. The same holds for the integer, Boolean and text cases below.
        return wrap(std::make_unique<VariantToFloatConv>());
    case TypeKind::Integer:
    case TypeKind::Enum:
        return wrap(std::make_unique<VariantToIntConv>());
    case TypeKind::Boolean:
        return wrap(std::make_unique<VariantToBoolConv>());
    case TypeKind::String:
        return wrap(std::make_unique<VariantToStrConv>());
    case TypeKind::Variant:
        if (e->isConstant()) {
            // A constant goes into the variant at compile time. The source type is passed along
            // because the bare Value does not tell which of its members is in use.
            Value v;
            v.v = valueToVariant(static_cast<ConstExpr &>(*e).value, from);
            return makeConstant(at, to, v);
        }
        return wrap(std::make_unique<ToVariantConv>());
    case TypeKind::Routine:
        // Relabels the node in place. This is enough because both a nil and a fitting routine need
        // no conversion at run time.
        e->type = to; // nil, or a routine that fits
        return e;
    case TypeKind::Class:
        if (f == TypeKind::Variant)
            return wrap(std::make_unique<VariantToObjConv>());
        if (f == TypeKind::Nil) {
            e->type = to;
            return e;
        }
        return e; // a descendant's object as its ancestor
    default:
        // What arrives here, such as nil for a dynamic array or a class reference, differs in type
        // only and not in its stored form.
        e->type = to;
        return e;
    }
}

// "[a, b]" after an indexed property.
std::vector<ExprPtr> Compiler::parseIndexList()
{
    // Needs at least one index, as a property with indexes cannot be used without them. The caller
    // checks the number and types later through makeCall.
    std::vector<ExprPtr> indexes;
    expect("[");
    do {
        indexes.push_back(parseExpression());
    } while (accept(","));
    expect("]");
    return indexes;
}

std::vector<ExprPtr> Compiler::parseArguments()
{
    // an argument is no assignment's value: a routine's name in it is a call
    const Type *expected = std::exchange(m_expectedRoutine, nullptr);
    // Puts the expectation back on every way out, also when an argument raises a compile error.
    // The code after the call may still need it for the rest of the expression.
    struct Restore
    {
        const Type *&slot;
        const Type *value;
        ~Restore() { slot = value; }
    } restore{m_expectedRoutine, expected};
    std::vector<ExprPtr> args;
    // A missing list and an empty one both give no arguments, so a routine without parameters may
    // be called with or without "()".
    if (!accept("("))
        return args;
    if (accept(")"))
        return args;
    do {
        // the bare name of a script routine that cannot be called without arguments is the
        // routine as a procedural value (as with "@")
        const Symbol *named = m_tok.kind == TokenKind::Identifier && (peek().is(",") || peek().is(")"))
                                  ? lookup(m_tok.key)
                                  : nullptr;
        // Holds only if every overload is a script routine whose first parameter has no default.
        // Such a name cannot be a call, so reading it as a value takes no valid call away. One
        // overload that can be called bare keeps the name a call.
        const bool routineValue = named && named->kind == Symbol::Kind::Routines && !named->routines.empty()
                                  && std::all_of(named->routines.begin(), named->routines.end(), [](const RoutineInfo *r) {
                                         return !r->host && !r->params.empty() && !r->params.front().hasDefault;
                                     });
        if (!routineValue) {
            args.push_back(parseExpression());
            continue;
        }
        // The same state as after "@" without a known type: m_void stands for any routine. Whether
        // the routine fits the parameter is decided later by matchScore and coerce.
        m_expectedRoutine = m_void;
        m_takingAddress = true;
        try {
            args.push_back(parseExpression());
        } catch (...) {
            // Both must be cleared before the error leaves, or a later expression would read the
            // names of routines as values.
            m_expectedRoutine = nullptr;
            m_takingAddress = false;
            throw;
        }
        m_expectedRoutine = nullptr;
        m_takingAddress = false;
    } while (accept(","));
    expect(")");
    return args;
}

// Rates how well arguments suit a routine: -1 if it cannot be called with them, else a sum with 3
// for an equal type or kind, 2 for a conversion, 1 where a variant is involved and 0 for a
// default. With an integer argument, an Integer overload scores 3 and a Float one 2, so the first
// wins. Nothing is moved or changed, so the same arguments can be tried on many routines.
int Compiler::matchScore(const RoutineInfo &r, const std::vector<ExprPtr> &args) const
{
    if (args.size() > r.params.size())
        return -1;
    int score = 0;
    for (size_t i = 0; i < r.params.size(); ++i) {
        const ParamInfo &param = r.params[i];
        if (i >= args.size()) {
            // Running out of arguments is fine only while the remaining parameters have defaults.
            // They add nothing, so an overload gains no advantage from parameters that were not
            // given.
            if (!param.hasDefault)
                return -1;
            continue;
        }
        const Type *given = args[i]->type;
        if (param.mode == ParamMode::Var) {
            // a static array may stand for a var open array of its element type: its elements
            // are the ones the routine changes
            const bool openArray = given->kind == TypeKind::StaticArray && param.type->kind == TypeKind::DynArray
                                   && given->element == param.type->element;
            // No conversion can be applied to a variable that the routine writes back to, so the
            // kinds must agree. The exceptions are a Variant parameter and the open array case
            // above.
            if (!args[i]->assignable
                || (given->kind != param.type->kind && param.type->kind != TypeKind::Variant && !openArray))
                return -1;
        }
        // Objects are left out of the match by kind, because two classes of the same kind may be
        // unrelated. Only the very same class earns 3, while a descendant gets 2 through
        // assignableTo, so an overload for the exact class is preferred.
        if (given == param.type || (given->kind == param.type->kind && given->kind != TypeKind::Class))
            score += 3;
        else if (dynamic_cast<const ArrayOfConstExpr *>(args[i].get())
                 && (param.type->kind == TypeKind::ArrayOfConst || param.type->kind == TypeKind::DynArray
                     || param.type->kind == TypeKind::Set))
            score += 2;
        else if (given->kind == TypeKind::StaticArray && param.type->kind == TypeKind::DynArray
                 && given->element == param.type->element)
            score += 2; // a static array as an open array parameter: a copy, or for var itself
        else if (assignableTo(param.type, given))
            score += given->kind == TypeKind::Variant || param.type->kind == TypeKind::Variant ? 1 : 2;
        else
            return -1;
    }
    return score;
}

ExprPtr Compiler::makeCall(const Token &at, const std::vector<RoutineInfo *> &candidates, ExprPtr object,
                           bool dispatch, const ClassInfo *constructClass, std::vector<ExprPtr> *given)
{
    std::vector<ExprPtr> parsed;
    // Operators, properties and calls that had to look at their arguments first pass them in.
    // Parsing again would read tokens that belong to what follows the call.
    if (!given) {
        parsed = parseArguments();
        given = &parsed;
    }
    std::vector<ExprPtr> &args = *given;
    RoutineInfo *best = nullptr;
    int bestScore = -1;
    for (RoutineInfo *r : candidates) {
        const int score = matchScore(*r, args);
        // Strictly greater, so the earliest of equally good candidates wins. Callers list methods
        // from the class itself up through its ancestors, which makes a method declared again in a
        // descendant hide the one with the same parameters above it.
        if (score > bestScore) {
            best = r;
            bestScore = score;
        }
    }
    if (!best) {
        // Nothing fits, so the rest only looks for the best message and always ends in an error.
        // With several overloads no single cause can be named; with one, its parameters are
        // checked in order to report the first that fails.
        const RoutineInfo &first = *candidates.front();
        if (candidates.size() > 1)
            errorAt(at, QStringLiteral("There is no overloaded version of \"%1\" that can be called with these arguments")
                            .arg(first.name));
        if (args.size() > first.params.size())
            errorAt(at, QStringLiteral("Too many arguments for \"%1\"").arg(first.name));
        for (size_t i = 0; i < first.params.size(); ++i) {
            if (i >= args.size())
                errorAt(at, QStringLiteral("Too few arguments for \"%1\"").arg(first.name));
            if (first.params[i].mode == ParamMode::Var && !args[i]->assignable)
                errorAt(at, QStringLiteral("Argument %1 of \"%2\" must be a variable").arg(i + 1).arg(first.name));
            if (!assignableTo(first.params[i].type, args[i]->type)
                && !dynamic_cast<const ArrayOfConstExpr *>(args[i].get()))
                errorAt(at, QStringLiteral("Incompatible types: \"%1\" expected but \"%2\" found")
                                .arg(first.params[i].type->name, args[i]->type->name));
        }
        errorAt(at, QStringLiteral("Incompatible arguments for \"%1\"").arg(first.name));
    }
    if (!best->deprecated.isEmpty())
        warning(at, QStringLiteral("\"%1\" is deprecated: %2").arg(best->name, best->deprecated));
    auto call = node<CallExpr>(at);
    call->routine = best;
    // Goes by the parameters and not the arguments, so the finished call always has one argument
    // per parameter and needs no knowledge of defaults at run time.
    for (size_t i = 0; i < best->params.size(); ++i) {
        const ParamInfo &param = best->params[i];
        if (i < args.size())
            call->args.push_back(param.mode == ParamMode::Var ? std::move(args[i])
                                                              : coerce(std::move(args[i]), param.type, at));
        else
            call->args.push_back(makeConstantFromVariant(at, param.type, param.defaultValue));
    }
    call->object = std::move(object);
    // Looking up the override at run time is needed only if the caller allows it and the method is
    // virtual. A call through inherited passes false, as it would otherwise find the overriding
    // method again.
    call->dispatch = dispatch && best->isVirtual;
    // The class named in the script decides the type, not the one that declares the constructor:
    // TChild.Create with Create inherited from TBase gives a TChild. A constructor called without
    // such a class, as in inherited Create, is an ordinary method call and makes no new object.
    if (constructClass && best->isConstructor) {
        call->constructs = true;
        call->constructClass = constructClass;
        call->type = constructClass->type;
    } else {
        call->type = best->result ? best->result : m_void;
    }
    // Counts the levels from the caller out to the scope that declares the routine. A routine of
    // level 2 calling a sibling of level 2 gets 2 - (2 - 1) = 1, and level 0 calling a routine of
    // level 1 gets 0. Methods and host routines need no enclosing scope.
    if (!best->owner && !best->host)
        call->hops = state().level - (best->level - 1);
    return call;
}

// ---------------------------------------------------------------- expressions

ExprPtr Compiler::parseExpression()
{
    // Holds the nesting count for as long as this call lasts. Brackets, arguments and indexes all
    // come back through here, so it bounds the recursion for deeply nested input.
    const NestingGuard nesting = enterNesting();
    return parseComparison();
}

// The lowest level: comparisons, in and is, read from left to right. Because and and or bind
// tighter, as Pascal has it, a > 1 and b < 2 groups as a > (1 and b) < 2, so scripts must put
// parentheses around each comparison.
ExprPtr Compiler::parseComparison()
{
    ExprPtr left = parseAdditive();
    for (;;) {
        const Token at = m_tok;
        QString op;
        for (const char *c : {"=", "<>", "<", ">", "<=", ">="}) {
            if (m_tok.is(c))
                op = QLatin1String(c);
        }
        if (!op.isEmpty()) {
            advance();
            left = makeBinary(at, op, std::move(left), parseAdditive());
            continue;
        }
        if (acceptWord("in")) {
            // A list right after in is tested item by item and never becomes a set, so its items
            // may be any expressions and texts of any length. The set node further down is for an
            // expression that already has a set type.
            if (m_tok.is("[")) {
                advance();
                auto in = node<InListExpr>(at);
                in->type = p.typeBoolean;
                // The value decides the type of all items. A variant is compared as text, so its
                // items are coerced to texts as well.
                const Type *valueType = left->type->kind == TypeKind::Variant ? p.typeString : left->type;
                in->value = coerce(std::move(left), valueType, at);
                in->textual = valueType->kind == TypeKind::String;
                if (!in->textual && !valueType->isOrdinal())
                    errorAt(at, QStringLiteral("\"in\" needs an ordinal or a text"));
                if (!m_tok.is("]")) {
                    do {
                        const Token iat = m_tok;
                        ExprPtr low = coerce(parseExpression(), valueType, iat);
                        // Both ends of a range take the type of the value, and an item without
                        // ".." keeps a null end.
                        ExprPtr high;
                        if (accept(".."))
                            high = coerce(parseExpression(), valueType, iat);
                        in->items.emplace_back(std::move(low), std::move(high));
                    } while (accept(","));
                }
                expect("]");
                left = std::move(in);
                continue;
            }
            ExprPtr right = parseAdditive();
            if (right->type->kind == TypeKind::Set) {
                auto in = node<SetInExpr>(at);
                in->type = p.typeBoolean;
                // The left side is brought to the set's base type; setElement leaves out the range
                // check, so a value beyond the bounds is simply not in the set.
                in->left = setElement(std::move(left), right->type, at);
                in->right = std::move(right);
                left = std::move(in);
                continue;
            }
            if (right->type->kind == TypeKind::Class) {
                RoutineInfo *method = nullptr;
                // The closest class that defines the operator wins. The object on the right is the
                // one the method runs on, and the left side becomes its argument.
                for (const ClassInfo *c = right->type->cls; c && !method; c = c->parent)
                    method = c->operators.value(QStringLiteral("in"));
                if (!method)
                    errorAt(at, QStringLiteral("No operator \"in\" for class \"%1\"").arg(right->type->name));
                std::vector<ExprPtr> args;
                args.push_back(std::move(left));
                left = makeCall(at, {method}, std::move(right), true, nullptr, &args);
                continue;
            }
            errorAt(at, QStringLiteral("\"in\" needs a list in brackets or an object"));
        }
        if (acceptWord("is")) {
            const Token tat = m_tok;
            // A name that is a type goes to the plain test below, where the class is known at
            // compile time. Any other name is taken for a variable or call that yields a class
            // reference, and its type is checked after parsing.
            if (left->type->kind == TypeKind::Class && m_tok.kind == TokenKind::Identifier && !peek().is(".")
                && !typeByName(m_tok.key)) {
                // a class reference on the right: the class it holds when the test runs
                ExprPtr classRef = parseAdditive();
                if (classRef->type->kind != TypeKind::ClassRef)
                    errorAt(tat, QStringLiteral("\"is\" needs an object and a class"));
                auto is = node<IsClassRefExpr>(at);
                is->type = p.typeBoolean;
                is->operand = std::move(left);
                is->classRef = std::move(classRef);
                left = std::move(is);
                continue;
            }
            const QString name = expectIdentifier();
            const Type *t = typeByName(name.toLower());
            if (!t || t->kind != TypeKind::Class || left->type->kind != TypeKind::Class)
                errorAt(tat, QStringLiteral("\"is\" needs an object and a class"));
            auto is = node<IsExpr>(at);
            is->type = p.typeBoolean;
            is->cls = t->cls;
            is->operand = std::move(left);
            left = std::move(is);
            continue;
        }
        return left;
    }
}

// Handles "+", "-", "||", or and xor on one level. Each result becomes the left operand of the
// next round, so 10 - 4 - 3 is (10 - 4) - 3 = 3 and not 9.
ExprPtr Compiler::parseAdditive()
{
    ExprPtr left = parseMultiplicative();
    for (;;) {
        const Token at = m_tok;
        QString op;
        if (m_tok.is("+") || m_tok.is("-") || m_tok.is("||"))
            op = m_tok.text;
        else if (m_tok.isWord("or") || m_tok.isWord("xor"))
            op = m_tok.key;
        if (op.isEmpty())
            return left;
        advance();
        left = makeBinary(at, op, std::move(left), parseMultiplicative());
    }
}

// Handles "*", "/", div, mod, and, shl, shr and as on one level, again from left to right: 12 div
// 4 * 2 is 3 * 2 = 6.
ExprPtr Compiler::parseMultiplicative()
{
    ExprPtr left = parseUnary();
    for (;;) {
        const Token at = m_tok;
        QString op;
        if (m_tok.is("*") || m_tok.is("/"))
            op = m_tok.text;
        else if (m_tok.isWord("div") || m_tok.isWord("mod") || m_tok.isWord("and") || m_tok.isWord("shl")
                 || m_tok.isWord("shr"))
            op = m_tok.key;
        else if (m_tok.isWord("as")) {
            advance();
            const Token tat = m_tok;
            const QString name = expectIdentifier();
            const Type *t = typeByName(name.toLower());
            if (!t || t->kind != TypeKind::Class
                || (left->type->kind != TypeKind::Class && left->type->kind != TypeKind::Variant))
                errorAt(tat, QStringLiteral("\"as\" needs an object and a class"));
            auto as = node<AsExpr>(at);
            as->type = t;
            as->cls = t->cls;
            // The run-time cast works on objects, so a variant is first converted to an object of
            // the root class and then cast to the wanted one.
            as->operand = left->type->kind == TypeKind::Variant ? coerce(std::move(left), p.rootClass->type, at)
                                                                : std::move(left);
            left = std::move(as);
            continue;
        }
        if (op.isEmpty())
            return left;
        advance();
        left = makeBinary(at, op, std::move(left), parseUnary());
    }
}

ExprPtr Compiler::parseUnary()
{
    // Signs, not and "@" bind tighter than every binary operator, so not a = b compares not a with
    // b. The operand is read by this same method, which makes chains such as not not x work.
    const Token at = m_tok;
    // Needed beside the guard in parseExpression, because a long chain of signs or not recurses
    // here without ever passing through there.
    const NestingGuard nesting = enterNesting();
    if (acceptWord("not")) {
        ExprPtr operand = parseUnary();
        // What a variant holds is unknown here, so not always treats it as a Boolean and never as
        // bits.
        if (operand->type->kind == TypeKind::Variant)
            operand = coerce(std::move(operand), p.typeBoolean, at);
        std::unique_ptr<UnaryExpr> e;
        if (operand->type->kind == TypeKind::Boolean)
            e = node<NotBoolExpr>(at);
        else if (operand->type->kind == TypeKind::Integer)
            e = node<NotIntExpr>(at);
        else
            errorAt(at, QStringLiteral("\"not\" needs a boolean or an integer"));
        e->type = operand->type;
        e->operand = std::move(operand);
        return foldConstant(std::move(e), at);
    }
    if (accept("@")) {
        // the address of a routine or method: a procedural value
        const Type *expected = m_expectedRoutine;
        // An expected type is kept, as it selects the overload; without one, m_void asks for any
        // routine.
        m_expectedRoutine = expected ? expected : m_void;
        m_takingAddress = true; // the name below is a routine value, fitting or not
        ExprPtr operand;
        try {
            operand = parsePrimary();
        } catch (...) {
            // Both are put back by hand on the failing and the normal way out. A flag left on
            // would turn later routine names into values.
            m_expectedRoutine = expected;
            m_takingAddress = false;
            throw;
        }
        m_expectedRoutine = expected;
        m_takingAddress = false;
        if (operand->type->kind != TypeKind::Routine)
            errorAt(at, QStringLiteral("\"@\" needs a routine"));
        return operand;
    }
    if (accept("-")) {
        ExprPtr operand = parseUnary();
        // A variant is negated as a float, so the result has the Float type even if an integer is
        // stored in it.
        if (operand->type->kind == TypeKind::Variant)
            operand = coerce(std::move(operand), p.typeFloat, at);
        std::unique_ptr<UnaryExpr> e;
        if (operand->type->kind == TypeKind::Integer)
            e = node<NegIntExpr>(at);
        else if (operand->type->kind == TypeKind::Float)
            e = node<NegFloatExpr>(at);
        else
            errorAt(at, QStringLiteral("\"-\" needs a number"));
        e->type = operand->type;
        e->operand = std::move(operand);
        return foldConstant(std::move(e), at);
    }
    if (accept("+")) {
        // The sign has no effect of its own and no node is made. A variant is refused here, unlike
        // after "-".
        ExprPtr operand = parseUnary();
        if (!isNumericKind(operand->type->kind))
            errorAt(at, QStringLiteral("\"+\" needs a number"));
        return operand;
    }
    return parsePrimary();
}

ExprPtr Compiler::parsePrimary()
{
    const Token at = m_tok;
    switch (m_tok.kind) {
    case TokenKind::Integer: {
        Value v;
        v.i = m_tok.intValue;
        advance();
        // Goes on to the suffixes so that a wrong one after the literal is reported there, with
        // the literal's type in view.
        return parseSuffixes(makeConstant(at, p.typeInteger, v));
    }
    case TokenKind::Float: {
        Value v;
        v.f = m_tok.floatValue;
        advance();
        return makeConstant(at, p.typeFloat, v);
    }
    case TokenKind::String: {
        Value v;
        v.s = m_tok.text;
        advance();
        return parseSuffixes(makeConstant(at, p.typeString, v));
    }
    case TokenKind::Symbol:
        if (accept("(")) {
            ExprPtr e = parseExpression();
            expect(")");
            return parseSuffixes(std::move(e));
        }
        if (m_tok.is("["))
            return parseArrayLiteral(at, nullptr);
        error(QStringLiteral("Expression expected"));
    case TokenKind::Identifier:
        return parseDesignator();
    default:
        error(QStringLiteral("Expression expected"));
    }
}

ExprPtr Compiler::parseArrayLiteral(const Token &at, const Type *)
{
    expect("[");
    auto literal = node<ArrayOfConstExpr>(at);
    literal->type = p.typeArrayOfConst;
    if (!m_tok.is("]")) {
        do {
            literal->items.push_back(parseExpression());
            // One entry per item, null where there is no "..", keeps the two lists the same
            // length. The other code relies on that and indexes both with one counter.
            literal->rangeEnds.push_back(accept("..") ? parseExpression() : nullptr);
        } while (accept(","));
    }
    expect("]");
    return literal;
}

ExprPtr Compiler::parseDesignator()
{
    const Token at = m_tok;
    if (m_tok.kind != TokenKind::Identifier)
        error(QStringLiteral("Name expected"));
    // The position of the first name is captured before parsing, so the nodes carry the start of
    // the designator and not its end.
    return parseSuffixes(parseIdentifier(at));
}

ExprPtr Compiler::parseSuffixes(ExprPtr e)
{
    // Each round applies one suffix to what has been built so far: in a.b[2].c the member b is
    // read first, then its element, then c of that. The loop ends at the first token that is none
    // of "(", "." or "[", which is left for the caller.
    for (;;) {
        const Token at = m_tok;
        // Only a procedural value can be followed by arguments here. For an ordinary routine the
        // parenthesis was already consumed when its name was parsed.
        if (e->type->kind == TypeKind::Routine && m_tok.is("(")) {
            e = callRoutineValue(at, std::move(e), true);
            continue;
        }
        if (accept(".")) {
            const Token nameAt = m_tok;
            if (m_tok.kind != TokenKind::Identifier)
                error(QStringLiteral("Name expected"));
            const QString name = m_tok.text;
            advance();
            e = parseMember(nameAt, std::move(e), name);
            continue;
        }
        if (m_tok.is("[")) {
            const TypeKind kind = e->type->kind;
            if (kind == TypeKind::Variant) {
                advance();
                // v[1, 2] is built as v[1][2]: each index wraps the node made for the one before.
                do {
                    auto element = node<VariantIndexExpr>(at);
                    element->type = p.typeVariant;
                    element->index = coerce(parseExpression(), p.typeInteger, at);
                    element->array = std::move(e);
                    e = std::move(element);
                } while (accept(","));
                expect("]");
                continue;
            }
            if (kind == TypeKind::Class) {
                const PropertyInfo *property = e->type->cls->defaultProperty();
                if (!property)
                    errorAt(at, QStringLiteral("Class \"%1\" has no default property").arg(e->type->name));
                // The indexes are collected in one list, in contrast to arrays, because a default
                // property takes them all as arguments of a single call.
                e = makePropertyRead(at, std::move(e), *property, parseIndexList());
                continue;
            }
            // Checks the first dimension only. In a[i, j] the second round works on the element's
            // type, which has its own checks below.
            if (kind != TypeKind::String && kind != TypeKind::DynArray && kind != TypeKind::StaticArray
                && kind != TypeKind::ArrayOfConst)
                errorAt(at, QStringLiteral("Indexing needs an array or a text"));
            advance();
            do {
                const Token iat = m_tok;
                // an array indexed by an enumeration or Boolean takes values of that type
                const Type *indexType = e->type->kind == TypeKind::StaticArray && e->type->indexType
                                            ? e->type->indexType
                                            : p.typeInteger;
                ExprPtr index = coerce(parseExpression(), indexType, iat);
                // an element is written through the array's cell: a call's result has none
                const auto makeElement = [&](auto ix) {
                    // The order counts: the type, lower bound and assignable flag are read from
                    // the array's node before it is moved into the new one. After that, e names
                    // the element, ready for the next index.
                    ix->type = e->type->element;
                    ix->low = e->type->kind == TypeKind::StaticArray ? e->type->low : 0;
                    ix->assignable = e->assignable;
                    ix->array = std::move(e);
                    ix->index = std::move(index);
                    e = std::move(ix);
                };
                if (e->type->kind == TypeKind::String) {
                    auto s = node<StrIndexExpr>(at);
                    // An element of a text is itself a text, so it can be compared and joined like
                    // any other.
                    s->type = p.typeString;
                    s->text = std::move(e);
                    s->index = std::move(index);
                    e = std::move(s);
                } else if (isCompactElement(e->type->element) && e->type->kind != TypeKind::ArrayOfConst) {
                    // Element types stored compactly need their own node to read the cell. An
                    // array of const is excluded whatever its element type.
                    makeElement(node<ScalarIndexExpr>(at));
                } else if (e->type->element) {
                    makeElement(node<IndexExpr>(at));
                } else {
                    errorAt(at, QStringLiteral("Indexing needs an array or a text"));
                }
            } while (accept(","));
            expect("]");
            continue;
        }
        return e;
    }
}

ExprPtr Compiler::parseIdentifier(const Token &at)
{
    // Resolves a name in a fixed order: literals, inherited and Self, then the scopes from the
    // inside out, and the engine's functions last. A script's own declaration therefore hides an
    // engine function of the same name.
    const QString key = m_tok.key;
    const QString text = m_tok.text;
    if (key == QLatin1String("nil")) {
        advance();
        auto c = node<ConstExpr>(at);
        // Nil has a type of its own until coerce gives it the class, array, routine or class
        // reference type that the context asks for.
        c->type = p.typeNil;
        return c;
    }
    if (key == QLatin1String("true") || key == QLatin1String("false")) {
        advance();
        Value v;
        v.i = key == QLatin1String("true");
        return makeConstant(at, p.typeBoolean, v);
    }
    if (isKeyword(key) && key != QLatin1String("inherited"))
        error(QStringLiteral("Expression expected"));
    advance();
    if (key == QLatin1String("inherited")) {
        RoutineInfo *current = state().routine;
        // Needs a method of a class that has a parent, since the search for the inherited method
        // starts in the parent.
        if (!current || !current->owner || !current->owner->parent)
            errorAt(at, QStringLiteral("\"inherited\" outside of a method"));
        QString methodKey = current->key;
        bool passParams = true;
        Token nameAt = m_tok;
        // A name after inherited selects the method and its own arguments. The bare word repeats
        // the current method with the current parameters, and passParams keeps the two forms
        // apart.
        if (m_tok.kind == TokenKind::Identifier && !isKeyword(m_tok.key)) {
            methodKey = m_tok.key;
            advance();
            passParams = false;
        }
        RoutineInfo *method = current->owner->parent->findMethod(methodKey);
        if (!method) {
            // Only the bare form may find nothing. It becomes a constant of the void type, so a
            // method can say inherited whether or not an ancestor has the method.
            if (passParams)
                return makeConstant(at, m_void, Value()); // nothing to call: a no-op
            errorAt(nameAt, QStringLiteral("There is no accessible member with name \"%1\"").arg(methodKey));
        }
        std::vector<ExprPtr> args;
        if (passParams) {
            for (const ParamInfo &param : current->params) {
                // The parameters are passed as variables and not as copies, so a var parameter
                // reaches the inherited method as the same variable. They hold their current
                // values, including changes made before this line.
                const Symbol *s = lookup(param.name.toLower());
                args.push_back(makeVariable(at, *s));
            }
        } else {
            args = parseArguments();
        }
        return makeCall(at, {method}, nullptr, false, nullptr, &args);
    }
    if (key == QLatin1String("self") && state().routine && state().routine->recordOwner) {
        // In a record's method Self is a declared symbol, handed over by parseMember as the first
        // argument. A method of a class uses the SelfExpr node below.
        const Symbol *self = lookup(key);
        return makeVariable(at, *self);
    }
    if (key == QLatin1String("self")) {
        const ClassInfo *cls = state().selfClass;
        if (!cls && state().routine && state().routine->owner)
            cls = state().routine->owner;
        // A class method anywhere among the open scopes rules Self out, so code nested inside one
        // is covered as well.
        const bool classOnly = std::any_of(m_scopes.begin(), m_scopes.end(),
                                           [](const std::unique_ptr<Scope> &scope) { return scope->classOnly; });
        if (!cls || classOnly)
            errorAt(at, QStringLiteral("\"Self\" outside of a method"));
        auto self = node<SelfExpr>(at);
        self->type = cls->type;
        return self;
    }
    // local names, then the members of the class whose method this is, then globals
    const Symbol *symbol = nullptr;
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend() && !symbol; ++it) {
        // The value of a with statement sits in a hidden variable and is read from there. A name
        // that is no member of it goes on to the next scope out, so with only adds names and never
        // blocks one.
        if ((*it)->isWith) {
            if (hasMember((*it)->withValue.type, key))
                return parseMember(at, makeVariable(at, (*it)->withValue), text);
            continue;
        }
        auto found = (*it)->names.constFind(key);
        if (found != (*it)->names.constEnd()) {
            symbol = &found.value();
            // Records the use on the symbol itself; the lookup that matters ends here, as an inner
            // name hides all outer ones.
            symbol->used = true;
            break;
        }
        if ((*it)->recordMethod) {
            // Reached only when the method's own names do not match, so a parameter hides a field
            // of the same name, which can still be reached through Self.
            const Symbol &self = (*it)->names[QStringLiteral("self")];
            if (hasMember(self.type, key))
                return parseMember(at, makeVariable(at, self), text);
        }
        if (ClassInfo *cls = (*it)->selfClass) {
            // Class variables come before fields, properties and methods, and are plain variables
            // that need no object, so they work in class methods too.
            if (const Symbol *classVar = findClassVar(cls, key))
                return makeVariable(at, *classVar);
            if ((*it)->classOnly) {
                // a class method has no object: only the class methods are its members
                std::vector<RoutineInfo *> methods;
                for (const ClassInfo *c = cls; c; c = c->parent) {
                    for (RoutineInfo *m : c->methods) {
                        if (m->key == key && m->isClassMethod)
                            methods.push_back(m);
                    }
                }
                if (!methods.empty() && wantsRoutineValue(methods))
                    return routineValue(at, methods, nullptr);
                if (!methods.empty())
                    return makeCall(at, methods, nullptr, false, nullptr);
                // The name exists but belongs to an object, and saying so is more helpful than
                // going on and reporting an unknown name.
                if (cls->findField(key) || cls->findProperty(key) || cls->findMethod(key))
                    errorAt(at, QStringLiteral("\"%1\" needs an object: a class method has none").arg(text));
                continue;
            }
            // A field of the current object gets a shorter node that reads Self directly, without
            // a separate object expression.
            if (const FieldInfo *field = cls->findField(key)) {
                auto e = node<SelfFieldExpr>(at);
                e->type = field->type;
                e->index = field->index;
                e->assignable = true;
                return e;
            }
            // Written out as a property of Self, so access through fields, readers and writers is
            // decided in one place, makePropertyRead.
            if (const PropertyInfo *property = cls->findProperty(key)) {
                auto self = node<SelfExpr>(at);
                self->type = cls->type;
                std::vector<ExprPtr> indexes;
                if (!property->indexTypes.isEmpty())
                    indexes = parseIndexList();
                return makePropertyRead(at, std::move(self), *property, std::move(indexes));
            }
            std::vector<RoutineInfo *> methods;
            // Gathers overloads from the class and all its ancestors, nearest first; makeCall
            // depends on that order when two of them score the same.
            for (const ClassInfo *c = cls; c; c = c->parent) {
                for (RoutineInfo *m : c->methods) {
                    if (m->key == key)
                        methods.push_back(m);
                }
            }
            if (!methods.empty() && wantsRoutineValue(methods))
                return routineValue(at, methods, nullptr);
            if (!methods.empty())
                return makeCall(at, methods, nullptr, true, nullptr);
            if (key == QLatin1String("classname") || key == QLatin1String("free")) {
                // every object's members, reached without "Self." as the class's own are
                auto self = node<SelfExpr>(at);
                self->type = cls->type;
                return parseMember(at, std::move(self), text);
            }
        }
    }
    if (symbol) {
        switch (symbol->kind) {
        case Symbol::Kind::Variable:
            return makeVariable(at, *symbol);
        case Symbol::Kind::Constant: {
            // Each use gets a node of its own, since a node is owned by one parent and coerce may
            // change its type.
            ExprPtr c = makeConstant(at, symbol->type, symbol->value);
            return c;
        }
        case Symbol::Kind::Routines: {
            if (wantsRoutineValue(symbol->routines))
                return routineValue(at, symbol->routines, nullptr);
            // One script routine of the name is enough to take it over completely. Only when all
            // of them come from the host does the engine's function stay reachable.
            const bool hostOnly = std::all_of(symbol->routines.begin(), symbol->routines.end(),
                                              [](const RoutineInfo *r) { return r->host != nullptr; });
            if (!hostOnly || !isBuiltinName(key))
                return makeCall(at, symbol->routines, nullptr, false, nullptr);
            // a library routine does not hide the engine's routine of the same name:
            // the arguments that fit no library version go to the engine's
            std::vector<ExprPtr> args = parseArguments();
            // The arguments are parsed once and only looked at here, then handed to whichever side
            // takes the call.
            const bool fits = std::any_of(symbol->routines.begin(), symbol->routines.end(),
                                          [&](const RoutineInfo *r) { return matchScore(*r, args) >= 0; });
            if (fits)
                return makeCall(at, symbol->routines, nullptr, false, nullptr, &args);
            bool handled = false;
            return parseBuiltinFunction(at, key, &handled, &args);
        }
        case Symbol::Kind::TypeName: {
            const Type *t = symbol->type;
            // Date and Time name a type and the routines that read the clock
            if ((key == QLatin1String("date") || key == QLatin1String("time")) && (!m_tok.is("(") || peek().is(")"))) {
                // Date and Date() give the clock's value. Date(x), with something between the
                // parentheses, goes on to the cast below.
                bool handled = false;
                return parseBuiltinFunction(at, key, &handled);
            }
            if (accept("(")) {
                // a cast
                const Token cat = m_tok;
                ExprPtr value = parseExpression();
                expect(")");
                if (t->kind == TypeKind::Class) {
                    // A cast written as a call builds the same node as the as operator. A value
                    // that is no object, such as a variant, is first coerced to the root class.
                    auto as = node<AsExpr>(at);
                    as->type = t;
                    as->cls = t->cls;
                    as->operand = value->type->kind == TypeKind::Class ? std::move(value)
                                                                        : coerce(std::move(value), p.rootClass->type, cat);
                    return as;
                }
                // Taken before the general conversion, because coerce would refuse an integer for
                // an enumeration. That is just what an explicit cast is for.
                if (t->isOrdinal() && (value->type->isOrdinal() || value->type->kind == TypeKind::Variant)) {
                    auto cast = node<OrdinalCastExpr>(at);
                    cast->type = t;
                    cast->operand = std::move(value);
                    return cast;
                }
                // All other casts allow no more than an assignment would, and fail with the same
                // message.
                return coerce(std::move(value), t, cat);
            }
            if (accept(".")) {
                const Token mat = m_tok;
                const QString member = expectIdentifier();
                if (t->kind == TypeKind::Enum) {
                    const int index = int(t->enumNames.indexOf(member, 0));
                    for (int i = 0; i < t->enumNames.size(); ++i) {
                        if (t->enumNames.at(i).compare(member, Qt::CaseInsensitive) == 0) {
                            Value v;
                            // enumNames and enumValues run side by side, so the position found by
                            // name gives the ordinal. With the values (1, 5, 9) the second name
                            // yields 5 and not 1.
                            v.i = t->enumValues.at(i);
                            return makeConstant(mat, t, v);
                        }
                    }
                    Q_UNUSED(index);
                    errorAt(mat, QStringLiteral("Unknown element \"%1\" of \"%2\"").arg(member, t->name));
                }
                if (t->kind == TypeKind::Class) {
                    if (const Symbol *classVar = findClassVar(t->cls, member.toLower()))
                        return makeVariable(mat, *classVar);
                    const QString memberKey = member.toLower();
                    if ((memberKey == QLatin1String("classname") || memberKey == QLatin1String("classparent")
                         || memberKey == QLatin1String("inheritsfrom"))
                        && !t->cls->findMethod(memberKey))
                        return parseSuffixes(parseClassRefMember(mat, makeClassRefConstant(at, t->cls), member));
                    std::vector<RoutineInfo *> classMethods;
                    // Class methods are sought before constructors. Neither call gets an object,
                    // and no override is looked up, as the class is written in the script.
                    for (const ClassInfo *c = t->cls; c; c = c->parent) {
                        for (RoutineInfo *m : c->methods) {
                            if (m->key == member.toLower() && m->isClassMethod)
                                classMethods.push_back(m);
                        }
                    }
                    if (!classMethods.empty() && wantsRoutineValue(classMethods))
                        return routineValue(mat, classMethods, nullptr);
                    if (!classMethods.empty())
                        return parseSuffixes(makeCall(mat, classMethods, nullptr, false, nullptr));
                    std::vector<RoutineInfo *> constructors;
                    for (const ClassInfo *c = t->cls; c; c = c->parent) {
                        for (RoutineInfo *m : c->methods) {
                            if (m->key == member.toLower() && m->isConstructor)
                                constructors.push_back(m);
                        }
                        // Constructors of one class only: as soon as a class declares the name,
                        // its ancestors' versions are hidden, even those with other parameters.
                        // Class methods above are gathered along the whole chain.
                        if (!constructors.empty())
                            break;
                    }
                    if (constructors.empty())
                        errorAt(mat, QStringLiteral("There is no constructor \"%1\" in class \"%2\"").arg(member, t->name));
                    // Passing the class named before the dot is what makes this call create an
                    // object, and of that class, wherever the constructor was declared.
                    return parseSuffixes(makeCall(mat, constructors, nullptr, false, t->cls));
                }
            }
            // A class name standing alone is a value of its class reference type. An interface has
            // none and is reported as an error.
            if (t->kind == TypeKind::Class && !t->cls->isInterface)
                return makeClassRefConstant(at, t->cls); // the class as a value, for a class reference
            errorAt(at, QStringLiteral("Expression expected"));
        }
        }
    }
    // The last resort. If the engine does not know the name either, no token has been consumed and
    // the name is reported as unknown at its own position.
    bool handled = false;
    ExprPtr builtin = parseBuiltinFunction(at, key, &handled);
    if (handled)
        return builtin;
    errorAt(at, QStringLiteral("Unknown name \"%1\"").arg(text));
}

ExprPtr Compiler::parseMember(const Token &at, ExprPtr object, const QString &member)
{
    // Reads one member after a dot, with the dot and name already consumed; arguments that follow
    // are still to be parsed. The object is moved into the node built, so everything taken from
    // its type is read first.
    const QString key = member.toLower();
    const Type *t = object->type;
    switch (t->kind) {
    case TypeKind::Class: {
        const ClassInfo *cls = t->cls;
        // Caught before any member lookup, so both names compile to the engine's free operation
        // and are never resolved as methods.
        if (key == QLatin1String("free") || key == QLatin1String("destroy")) {
            auto e = node<FreeExpr>(at);
            e->type = m_void;
            e->free.id = int(Builtin::Free);
            e->free.line = at.line;
            e->free.column = at.column;
            e->free.source = at.source;
            e->free.args.push_back(std::move(object));
            // Parentheses are allowed but must be empty, since neither name takes an argument.
            if (accept("("))
                expect(")");
            return e;
        }
        if (key == QLatin1String("classname")) {
            auto e = node<ClassNameExpr>(at);
            e->type = p.typeString;
            e->operand = std::move(object);
            return e;
        }
        if ((key == QLatin1String("classtype") || key == QLatin1String("classparent") || key == QLatin1String("inheritsfrom"))
            && !cls->findMethod(key)) {
            // the object's class as a class reference, and what a class reference tells of it
            auto classType = node<ClassTypeExpr>(at);
            classType->type = classRefType(t->cls);
            classType->operand = std::move(object);
            if (key == QLatin1String("classtype"))
                return classType;
            // ClassParent and InheritsFrom are questions about a class, so the object is first
            // turned into the class it has at run time and the rest is shared with class
            // references.
            return parseClassRefMember(at, std::move(classType), member);
        }
        // Only for exceptions: in other classes the name is an ordinary member and goes on to the
        // lookup below.
        if (key == QLatin1String("message") && cls->inheritsFrom(p.exceptionClass)) {
            auto e = node<ExceptionMessageExpr>(at);
            e->type = p.typeString;
            e->operand = std::move(object);
            return e;
        }
        if (const Symbol *classVar = findClassVar(cls, key))
            return makeVariable(at, *classVar);
        if (const FieldInfo *field = cls->findField(key)) {
            auto e = node<FieldExpr>(at);
            e->type = field->type;
            e->index = field->index;
            e->object = std::move(object);
            e->assignable = true;
            return e;
        }
        if (const PropertyInfo *property = cls->findProperty(key)) {
            std::vector<ExprPtr> indexes;
            if (!property->indexTypes.isEmpty())
                indexes = parseIndexList();
            return makePropertyRead(at, std::move(object), *property, std::move(indexes));
        }
        std::vector<RoutineInfo *> methods;
        for (const ClassInfo *c = cls; c; c = c->parent) {
            for (RoutineInfo *m : c->methods) {
                if (m->key == key && !m->isDestructor)
                    methods.push_back(m);
            }
        }
        if (methods.empty())
            errorAt(at, QStringLiteral("There is no accessible member with name \"%1\"").arg(member));
        if (wantsRoutineValue(methods))
            return routineValue(at, methods, std::move(object));
        // Virtual methods are dispatched here, because the object's real class may be a descendant
        // of its declared one.
        return makeCall(at, methods, std::move(object), true, nullptr);
    }
    case TypeKind::Record:
        for (const FieldInfo &field : t->fields) {
            if (field.name.toLower() == key) {
                auto e = node<RecordFieldExpr>(at);
                e->type = field.type;
                e->index = field.index;
                // A field of a record is part of the record's own storage, so it can be written
                // only if the record can. The field of an object, above, is always writable, as
                // the object is reached by reference.
                e->assignable = object->assignable;
                e->record = std::move(object);
                return e;
            }
        }
        {
            std::vector<RoutineInfo *> methods;
            for (RoutineInfo *m : t->methods) {
                if (m->key == key)
                    methods.push_back(m);
            }
            if (!methods.empty()) {
                // the record goes to the method's first parameter, Self; a record that is no
                // variable (`a.Add(b).ToString`) is held in a hidden cell for the call
                if (!object->assignable) {
                    // The symbol has no name and is in no scope, so no script code can refer to
                    // the cell. It sits at the current level and makeVariable therefore treats it
                    // as a local variable.
                    Symbol hidden;
                    hidden.type = object->type;
                    hidden.level = state().level;
                    hidden.slot = allocate(object->type);
                    auto temp = node<TempCellExpr>(at);
                    temp->type = object->type;
                    temp->cell = makeVariable(at, hidden);
                    temp->value = std::move(object);
                    // Marked as a variable so that it passes the test for a var parameter in
                    // matchScore. Changes the method makes to Self stay in the hidden cell.
                    temp->assignable = true;
                    object = std::move(temp);
                }
                std::vector<ExprPtr> args;
                // Self goes in front of the script's arguments, so in r.Add(x) the list for
                // matchScore is r, x and error messages count r as argument 1.
                args.push_back(std::move(object));
                if (m_tok.is("(")) {
                    for (ExprPtr &arg : parseArguments())
                        args.push_back(std::move(arg));
                }
                return makeCall(at, methods, nullptr, false, nullptr, &args);
            }
        }
        errorAt(at, QStringLiteral("There is no accessible member with name \"%1\"").arg(member));
    case TypeKind::ClassRef:
        return parseClassRefMember(at, std::move(object), member);
    case TypeKind::Variant: {
        // Nothing is known of the member at compile time: the name and arguments are kept and
        // resolved at run time, always with a variant as the result. The arguments are not
        // coerced, as there is no signature to go by.
        auto e = node<VariantMemberExpr>(at);
        e->type = p.typeVariant;
        e->object = std::move(object);
        if (m_tok.is("("))
            e->args = parseArguments();
        return e;
    }
    case TypeKind::DynArray:
    case TypeKind::StaticArray:
    case TypeKind::ArrayOfConst:
    case TypeKind::String:
        // Length and Count mean the same here. A text gets its own node for the length but shares
        // the nodes for the bounds with arrays.
        if (key == QLatin1String("length") || key == QLatin1String("count") || key == QLatin1String("high")
            || key == QLatin1String("low")) {
            auto e = node<BuiltinExpr>(at);
            e->type = p.typeInteger;
            if (key == QLatin1String("high"))
                e->id = int(Builtin::HighArray);
            else if (key == QLatin1String("low"))
                e->id = int(Builtin::LowArray);
            else if (t->kind == TypeKind::String) {
                auto l = node<LengthStrExpr>(at);
                l->type = p.typeInteger;
                l->operand = std::move(object);
                return l;
            } else
                e->id = int(Builtin::LengthArray);
            e->args.push_back(std::move(object));
            return e;
        }
        // These methods change the array or take it as a variable, so a function's result or a
        // constant array does not have them and ends in the error below.
        if (t->kind == TypeKind::DynArray && object->assignable) {
            static const std::pair<const char *, ArrayMethodExpr::Op> methods[] = {
                {"add", ArrayMethodExpr::Op::Add},         {"push", ArrayMethodExpr::Op::Add},
                {"insert", ArrayMethodExpr::Op::Insert},   {"delete", ArrayMethodExpr::Op::Delete},
                {"indexof", ArrayMethodExpr::Op::IndexOf}, {"clear", ArrayMethodExpr::Op::Clear}};
            for (const auto &[name, op] : methods) {
                if (key != QLatin1String(name))
                    continue;
                std::vector<ExprPtr> args;
                if (m_tok.is("("))
                    args = parseArguments();
                const bool takesIndex = op == ArrayMethodExpr::Op::Insert || op == ArrayMethodExpr::Op::Delete;
                const bool takesValue = op != ArrayMethodExpr::Op::Delete && op != ArrayMethodExpr::Op::Clear;
                // The two flags add up to the number required: Insert needs 1 + 1 = 2, Add, Delete
                // and IndexOf need 1, and Clear needs 0.
                if (args.size() != size_t(takesIndex) + size_t(takesValue))
                    errorAt(at, QStringLiteral("Wrong number of arguments for \"%1\"").arg(member));
                auto e = node<ArrayMethodExpr>(at);
                e->op = op;
                // Only IndexOf and Add have a value; the others are void and serve as statements.
                e->type = op == ArrayMethodExpr::Op::IndexOf || op == ArrayMethodExpr::Op::Add ? p.typeInteger : m_void;
                if (takesIndex)
                    e->index = coerce(std::move(args[0]), p.typeInteger, at);
                // The value is the last argument in every form, both for Insert(index, value) and
                // for Add(value). The count checked above guarantees that it is not the index
                // already moved.
                if (takesValue)
                    e->value = coerce(std::move(args.back()), t->element, at);
                e->array = std::move(object);
                return e;
            }
        }
        errorAt(at, QStringLiteral("There is no accessible member with name \"%1\"").arg(member));
    default:
        errorAt(at, QStringLiteral("There is no accessible member with name \"%1\"").arg(member));
    }
}

ExprPtr Compiler::makePropertyRead(const Token &at, ExprPtr object, const PropertyInfo &property,
                                   std::vector<ExprPtr> indexes)
{
    // With an assignment ahead nothing is read. The parts are kept in a reference node from which
    // the write can be built, so a property without a reader can still be assigned.
    if (m_tok.is(":=")) {
        auto ref = node<PropertyRefExpr>(at);
        ref->type = property.type;
        ref->object = std::move(object);
        ref->property = &property;
        ref->indexes = std::move(indexes);
        return ref;
    }
    // A property that maps to a field is read straight from it without a call. The node is not
    // marked assignable, so such a property is not accepted as a var argument.
    if (property.readField >= 0) {
        auto e = node<FieldExpr>(at);
        e->type = property.type;
        e->index = property.readField;
        e->object = std::move(object);
        return e;
    }
    if (!property.reader)
        errorAt(at, QStringLiteral("Property \"%1\" cannot be read").arg(property.name));
    // The indexes are the reader's arguments, so makeCall checks their number and types. Dispatch
    // is allowed, which lets a descendant override the reader.
    ExprPtr call = makeCall(at, {property.reader}, std::move(object), true, nullptr, &indexes);
    // The property's declared type replaces the reader's result type, so that the caller sees the
    // type under which the property was declared.
    call->type = property.type;
    return call;
}

StmtPtr Compiler::makePropertyWrite(const Token &at, ExprPtr object, const PropertyInfo &property,
                                    std::vector<ExprPtr> indexes, ExprPtr value)
{
    // Becomes an ordinary assignment to the field, with the conversions and checks that
    // makeAssignment applies.
    if (property.writeField >= 0) {
        auto field = node<FieldExpr>(at);
        field->type = property.type;
        field->index = property.writeField;
        field->object = std::move(object);
        field->assignable = true;
        return makeAssignment(at, std::move(field), std::move(value));
    }
    if (!property.writer)
        errorAt(at, QStringLiteral("Property \"%1\" is read-only").arg(property.name));
    // The writer takes the indexes first and the new value last: Items[3] := x calls it with (3,
    // x). The value is coerced to the property's type before makeCall matches it with the
    // parameter.
    indexes.push_back(coerce(std::move(value), property.type, at));
    auto s = node<ExprStmt>(at);
    s->expr = makeCall(at, {property.writer}, std::move(object), true, nullptr, &indexes);
    return s;
}

const Type *Compiler::classRefType(ClassInfo *cls)
{
    // One type object per class, made on first use. The same object must come back each time,
    // because coerce and assignableTo first compare types by identity.
    if (const Type *known = m_classRefTypes.value(cls))
        return known;
    Type *t = newType(TypeKind::ClassRef, QStringLiteral("class of ") + cls->name);
    t->cls = cls;
    m_classRefTypes.insert(cls, t);
    return t;
}

ExprPtr Compiler::makeClassRefConstant(const Token &at, ClassInfo *cls)
{
    Value v;
    // A class reference is stored as a number in the integer member, which is why makeBinary can
    // compare two of them with the integer nodes.
    v.i = refOfClass(cls);
    return makeConstant(at, classRefType(cls), v);
}

ExprPtr Compiler::parseClassRefMember(const Token &at, ExprPtr classRef, const QString &member)
{
    const QString key = member.toLower();
    // The class known at compile time: it decides which members exist, while the class the
    // reference holds when the script runs may be a descendant of it.
    ClassInfo *cls = classRef->type->cls;
    if (key == QLatin1String("classname")) {
        auto e = node<ClassRefNameExpr>(at);
        e->type = p.typeString;
        e->operand = std::move(classRef);
        return e;
    }
    if (key == QLatin1String("classparent")) {
        auto e = node<ClassParentExpr>(at);
        // Typed as a reference to the root class, because the parent of a class known only at run
        // time could be any class.
        e->type = classRefType(p.rootClass);
        e->operand = std::move(classRef);
        return e;
    }
    if (key == QLatin1String("inheritsfrom")) {
        std::vector<ExprPtr> args = parseArguments();
        if (args.size() != 1)
            errorAt(at, QStringLiteral("Wrong number of arguments for \"InheritsFrom\""));
        auto e = node<InheritsFromExpr>(at);
        e->type = p.typeBoolean;
        e->left = std::move(classRef);
        // Coercing to a reference to the root class accepts any class and nil, and turns away
        // everything else.
        e->right = coerce(std::move(args[0]), classRefType(p.rootClass), at);
        return e;
    }
    std::vector<RoutineInfo *> classMethods;
    for (const ClassInfo *c = cls; c; c = c->parent) {
        for (RoutineInfo *m : c->methods) {
            if (m->key == key && m->isClassMethod)
                classMethods.push_back(m);
        }
    }
    // Marks a finished call as one that takes its class from the reference at run time. The cast
    // relies on makeCall giving back a CallExpr, and the reference is moved, so only one call can
    // be treated this way.
    const auto throughReference = [&](ExprPtr call) {
        auto &c = static_cast<CallExpr &>(*call);
        c.callee = std::move(classRef);
        c.throughClassRef = true;
        return call;
    };
    if (!classMethods.empty())
        return throughReference(makeCall(at, classMethods, nullptr, false, nullptr));
    std::vector<RoutineInfo *> constructors;
    // Stops at the nearest class that declares the constructor, the same rule that parseIdentifier
    // follows for a class named directly.
    for (const ClassInfo *c = cls; c && constructors.empty(); c = c->parent) {
        for (RoutineInfo *m : c->methods) {
            if (m->key == key && m->isConstructor)
                constructors.push_back(m);
        }
    }
    if (constructors.empty())
        errorAt(at, QStringLiteral("There is no constructor or class method \"%1\" in class \"%2\"").arg(member, cls->name));
    // The declared class is passed only to type the result and mark a construction: with a
    // reference to TBase the expression has the type TBase, even if the reference holds a
    // descendant.
    return throughReference(makeCall(at, constructors, nullptr, false, cls));
}

// Low, High or SizeOf of a type, as a constant of that type (Low, High) or an integer (SizeOf).
ExprPtr Compiler::typeBound(const Token &at, const QString &key, const Type *t)
{
    Value v;
    // SizeOf works for every type and therefore stands before the switch, which knows only types
    // with bounds.
    if (key == QLatin1String("sizeof")) {
        v.i = sizeOfType(t);
        return makeConstant(at, p.typeInteger, v);
    }
    const bool high = key == QLatin1String("high");
    switch (t->kind) {
    case TypeKind::Integer:
        // An integer type without a declared range, where low is above high, gets the limits of
        // the 64-bit number the engine calculates with.
        if (t->low <= t->high)
            v.i = high ? t->high : t->low;
        else
            v.i = high ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return makeConstant(at, t, v);
    case TypeKind::Boolean:
        v.i = high ? 1 : 0;
        return makeConstant(at, t, v);
    case TypeKind::Enum:
        // An enumeration without elements has no bounds and ends in the error below; searching an
        // empty list for its largest element would not be valid.
        if (t->enumValues.isEmpty())
            break;
        // Taken from the values and not the positions: with the values (4, 1, 7) Low gives 1 and
        // High gives 7.
        v.i = high ? *std::max_element(t->enumValues.begin(), t->enumValues.end())
                   : *std::min_element(t->enumValues.begin(), t->enumValues.end());
        return makeConstant(at, t, v);
    case TypeKind::StaticArray:
        v.i = high ? t->high : t->low;
        // The bound is typed as a plain integer here, while the ordinal cases above keep the type
        // they were asked about.
        return makeConstant(at, p.typeInteger, v);
    default:
        break;
    }
    errorAt(at, QStringLiteral("\"%1\" needs an ordinal type or a static array").arg(at.text));
}

// The bytes a value of the type takes, as compiled Pascal lays it out: an integer type
// the fewest of 1, 2, 4 or 8 bytes that hold its range (Integer 4, Int64 8), a float 8,
// a Char 2, Boolean and enumerations 1, texts, dynamic arrays, objects and routines a
// pointer (a method of an object two), a set one bit per element from the byte of its
// first one, a static array its elements, a record its fields each at its alignment,
// padded to the record's alignment.
qint64 Compiler::sizeOfType(const Type *t) const
{
    constexpr qint64 pointerSize = qint64(sizeof(void *));
    switch (t->kind) {
    case TypeKind::Integer: {
        if (t->low > t->high)
            return 8;
        // Tries the sizes upwards and takes the first that fits, signed or unsigned. 0..200 fits
        // one byte unsigned. -1..200 fits neither form of one byte, since 200 is above 127 and -1
        // is below 0, so it takes two.
        for (const qint64 bytes : {1, 2, 4}) {
            const qint64 bits = bytes * 8;
            const bool fitsSigned = t->low >= -(qint64(1) << (bits - 1)) && t->high < (qint64(1) << (bits - 1));
            const bool fitsUnsigned = t->low >= 0 && t->high < (qint64(1) << bits);
            if (fitsSigned || fitsUnsigned)
                return bytes;
        }
        return 8;
    }
    case TypeKind::Float:
        return 8;
    case TypeKind::String:
        return t == m_char ? 2 : pointerSize;
    case TypeKind::Boolean:
        return 1;
    case TypeKind::Enum:
    {
        // The size follows the largest value and not the number of elements: two elements with the
        // values 0 and 300 need 2 bytes.
        const qint64 last = t->enumValues.isEmpty() ? 0 : *std::max_element(t->enumValues.begin(), t->enumValues.end());
        return last < 256 ? 1 : last < 65536 ? 2 : 4;
    }
    case TypeKind::Variant:
        return 8 + 2 * pointerSize;
    case TypeKind::Set: {
        // Counts the bytes from the one with the first element to the one with the last. 10..17
        // touches the bytes 1 and 2, so it takes 2 - 1 + 1 = 2, although its eight elements would
        // fit one byte.
        const qint64 bytes = (t->high >> 3) - (t->low >> 3) + 1;
        // A set of three bytes is rounded up to four: 0..20 gives 2 - 0 + 1 = 3 and so 4.
        return bytes == 3 ? 4 : std::max<qint64>(1, bytes);
    }
    case TypeKind::Record: {
        qint64 size = 0;
        for (const FieldInfo &field : t->fields) {
            const qint64 align = alignmentOfType(field.type);
            // Rounds up to the field's alignment and then adds the field. With fields of 1, 4 and
            // 2 bytes the size goes 0 to 1, is rounded to 4 and becomes 8, then 10.
            size = (size + align - 1) / align * align + sizeOfType(field.type);
        }
        const qint64 align = alignmentOfType(t);
        // The padding at the end keeps every element of an array of these records aligned: 10 with
        // an alignment of 4 gives 12.
        return (size + align - 1) / align * align;
    }
    case TypeKind::StaticArray:
        return (t->high - t->low + 1) * sizeOfType(t->element);
    case TypeKind::Routine:
        return t->ofObject ? 2 * pointerSize : pointerSize;
    default:
        return pointerSize;
    }
}

// Where a field of the type starts in a record: at a multiple of its own size for the
// simple types, of its element's for a static array, of its largest field's for a record.
qint64 Compiler::alignmentOfType(const Type *t) const
{
    switch (t->kind) {
    case TypeKind::Record: {
        // Starts at 1, so a record without fields has an alignment that sizeOfType can divide by.
        qint64 align = 1;
        for (const FieldInfo &field : t->fields)
            align = std::max(align, alignmentOfType(field.type));
        return align;
    }
    case TypeKind::StaticArray:
        return alignmentOfType(t->element);
    case TypeKind::Variant:
        return 8;
    case TypeKind::Routine:
        return qint64(sizeof(void *));
    default: {
        const qint64 size = sizeOfType(t);
        // Only sizes that are a power of two up to 8 are alignments of their own. A set of 5 or 32
        // bytes may start at any byte.
        return size == 1 || size == 2 || size == 4 || size == 8 ? size : 1;
    }
    }
}

ExprPtr Compiler::parseBuiltinFunction(const Token &at, const QString &key, bool *handled,
                                       std::vector<ExprPtr> *given)
{
    *handled = true;
    // Maps a signature letter to the compiler's type object. It must know the same letters as
    // typeName in builtinList, since a letter missing here silently becomes void.
    const auto typeFor = [&](char c) -> const Type * {
        switch (c) {
        case 'i':
            return p.typeInteger;
        case 'f':
            return p.typeFloat;
        case 's':
            return p.typeString;
        case 'b':
            return p.typeBoolean;
        case 'v':
            return p.typeVariant;
        case 'a':
            return p.typeArrayOfConst;
        case 'd':
            return typeByName(QStringLiteral("tdatetime"));
        case 'r':
            return m_replaceFlags;
        case 'n':
            return m_floatFormat;
        default:
            return m_void;
        }
    };
    // the arguments: those the caller parsed already, else the ones that follow
    const auto arguments = [&]() { return given ? std::move(*given) : parseArguments(); };
    // For functions with exactly one argument. Like the helper above it takes the arguments for
    // good, so each path may call it only once.
    const auto single = [&](const char *name) {
        std::vector<ExprPtr> args = arguments();
        if (args.size() != 1)
            errorAt(at, QStringLiteral("Wrong number of arguments for \"%1\"").arg(QLatin1String(name)));
        return std::move(args[0]);
    };
    std::vector<ExprPtr> parsed;
    if (key == QLatin1String("copy")) {
        // Copy of a dynamic array gives a dynamic array; of a text, a text (below)
        parsed = arguments();
        // Copy has to see its first argument before it knows which function it is. An array may
        // come alone, with a start, or with a start and a count, whereas the text version in the
        // table needs at least two arguments.
        if (!parsed.empty() && parsed[0]->type->kind == TypeKind::DynArray) {
            if (parsed.size() > 3)
                errorAt(at, QStringLiteral("Too many arguments for \"Copy\""));
            auto e = node<BuiltinExpr>(at);
            e->type = parsed[0]->type;
            e->id = int(Builtin::CopyArray);
            e->args.push_back(std::move(parsed[0]));
            for (size_t i = 1; i < parsed.size(); ++i)
                e->args.push_back(coerce(std::move(parsed[i]), p.typeInteger, at));
            return e;
        }
        // Redirects the helper to the arguments already parsed. It captures this pointer by
        // reference, so the table search below picks them up and does not look for a second list.
        given = &parsed;
    }
    if (key == QLatin1String("length")) {
        ExprPtr arg = single("Length");
        // A variant is measured as text, also when it holds an array.
        if (arg->type->kind == TypeKind::Variant)
            arg = coerce(std::move(arg), p.typeString, at);
        if (arg->type->kind == TypeKind::String) {
            auto e = node<LengthStrExpr>(at);
            e->type = p.typeInteger;
            e->operand = std::move(arg);
            return e;
        }
        if (!arg->type->element)
            errorAt(at, QStringLiteral("\"Length\" needs a text or an array"));
        auto e = node<BuiltinExpr>(at);
        e->type = p.typeInteger;
        e->id = int(Builtin::LengthArray);
        e->args.push_back(std::move(arg));
        return e;
    }
    // Looks ahead for exactly a parenthesis, one name and a closing parenthesis before consuming
    // anything. If the name is no type, the tokens are still there and the argument is parsed as
    // an expression. With arguments already parsed there is nothing left to look at.
    if ((key == QLatin1String("high") || key == QLatin1String("low") || key == QLatin1String("sizeof")) && !given
        && m_tok.is("(") && peek().kind == TokenKind::Identifier && peek(2).is(")")) {
        if (const Type *t = typeByName(peek().key)) {
            // Steps over the parenthesis, the name and the closing parenthesis; t was fetched
            // before, while the name was still ahead.
            advance();
            advance();
            advance();
            return typeBound(at, key, t);
        }
    }
    if (key == QLatin1String("sizeof")) {
        // The argument is compiled only for its type and then dropped, so it is never evaluated:
        // SizeOf of a function call does not call the function.
        ExprPtr arg = single("SizeOf");
        return typeBound(at, key, arg->type);
    }
    if (key == QLatin1String("high") || key == QLatin1String("low")) {
        ExprPtr arg = single("High");
        if (arg->type->kind != TypeKind::String && !arg->type->element)
            errorAt(at, QStringLiteral("\"%1\" needs a text or an array").arg(key));
        auto e = node<BuiltinExpr>(at);
        e->type = p.typeInteger;
        e->id = int(key == QLatin1String("high") ? Builtin::HighArray : Builtin::LowArray);
        e->args.push_back(std::move(arg));
        return e;
    }
    if (key == QLatin1String("assigned")) {
        ExprPtr arg = single("Assigned");
        if (arg->type->kind == TypeKind::Routine) {
            auto e = node<RoutineAssignedExpr>(at);
            e->type = p.typeBoolean;
            e->operand = std::move(arg);
            return e;
        }
        if (arg->type->kind == TypeKind::ClassRef) {
            Value none;
            // For a class reference the question is the same as comparing it with nil, so that
            // comparison is built.
            return makeBinary(at, QStringLiteral("<>"), std::move(arg), makeConstant(at, p.typeNil, none));
        }
        if (arg->type->kind != TypeKind::Class && arg->type->kind != TypeKind::Nil)
            errorAt(at, QStringLiteral("\"Assigned\" needs an object"));
        auto e = node<AssignedExpr>(at);
        e->type = p.typeBoolean;
        e->operand = std::move(arg);
        return e;
    }
    if (key == QLatin1String("abs")) {
        ExprPtr arg = single("Abs");
        // A variant could hold either kind of number, so the float version is used, and its result
        // is a float.
        if (arg->type->kind == TypeKind::Variant)
            arg = coerce(std::move(arg), p.typeFloat, at);
        auto e = node<BuiltinExpr>(at);
        if (arg->type->kind == TypeKind::Integer) {
            e->id = int(Builtin::AbsInt);
            e->type = p.typeInteger;
        } else if (arg->type->kind == TypeKind::Float) {
            e->id = int(Builtin::AbsFloat);
            e->type = p.typeFloat;
        } else {
            errorAt(at, QStringLiteral("\"Abs\" needs a number"));
        }
        e->args.push_back(std::move(arg));
        return foldConstant(std::move(e), at);
    }
    if (key == QLatin1String("max") || key == QLatin1String("min") || key == QLatin1String("sqr")
        || key == QLatin1String("sign")) {
        // integers give an integer (Sign always does), any float makes the call a float one
        const bool pair = key == QLatin1String("max") || key == QLatin1String("min");
        std::vector<ExprPtr> args = arguments();
        if (args.size() != (pair ? 2u : 1u))
            errorAt(at, QStringLiteral("Wrong number of arguments for \"%1\"").arg(at.text));
        bool integers = true;
        for (ExprPtr &arg : args) {
            if (arg->type->kind == TypeKind::Variant)
                arg = coerce(std::move(arg), p.typeFloat, at);
            if (!isNumericKind(arg->type->kind))
                errorAt(at, QStringLiteral("Operator \"%1\" needs a number").arg(at.text));
            // One float is enough to make the whole call a float one: Max(1, 2.5) runs MaxFloat on
            // 1.0 and 2.5. Variants were turned into floats just before and so count as such.
            integers = integers && arg->type->kind == TypeKind::Integer;
        }
        const Type *operands = integers ? p.typeInteger : p.typeFloat;
        auto e = node<BuiltinExpr>(at);
        if (key == QLatin1String("max"))
            e->id = int(integers ? Builtin::MaxInt : Builtin::MaxFloat);
        else if (key == QLatin1String("min"))
            e->id = int(integers ? Builtin::MinInt : Builtin::MinFloat);
        else if (key == QLatin1String("sqr"))
            e->id = int(integers ? Builtin::SqrInt : Builtin::SqrFloat);
        else
            e->id = int(integers ? Builtin::SignInt : Builtin::SignFloat);
        e->type = key == QLatin1String("sign") ? p.typeInteger : operands;
        for (ExprPtr &arg : args)
            e->args.push_back(coerce(std::move(arg), operands, at));
        return foldConstant(std::move(e), at);
    }
    if (key == QLatin1String("random")) {
        std::vector<ExprPtr> args = arguments();
        auto e = node<BuiltinExpr>(at);
        // Keeps a call with constant arguments from being folded, which would give the same number
        // on every run.
        e->pure = false;
        // Without arguments the result is a float; with a limit, an integer. This is why Random is
        // not in the table, where a name has one result type.
        if (args.empty()) {
            e->id = int(Builtin::RandomFloat);
            e->type = p.typeFloat;
        } else {
            e->id = int(Builtin::RandomInt);
            e->type = p.typeInteger;
            e->args.push_back(coerce(std::move(args[0]), p.typeInteger, at));
        }
        return e;
    }
    if (key == QLatin1String("ord") || key == QLatin1String("pred") || key == QLatin1String("succ")) {
        ExprPtr arg = single("Ord");
        if (arg->type->kind == TypeKind::Variant)
            arg = coerce(std::move(arg), p.typeInteger, at);
        // Ord also takes a text, to give the number of a character. Pred and Succ do not, as they
        // return a value of the argument's own type.
        if (!arg->type->isOrdinal() && !(key == QLatin1String("ord") && arg->type->kind == TypeKind::String))
            errorAt(at, QStringLiteral("\"%1\" needs an ordinal").arg(key));
        auto e = node<BuiltinExpr>(at);
        e->id = int(key == QLatin1String("ord") ? Builtin::Ord : key == QLatin1String("pred") ? Builtin::Pred : Builtin::Succ);
        // Pred and Succ stay within the type, so Succ of an enumeration's element can be assigned
        // to a variable of that enumeration.
        e->type = key == QLatin1String("ord") ? p.typeInteger : arg->type;
        e->args.push_back(std::move(arg));
        return foldConstant(std::move(e), at);
    }
    for (const BuiltinSpec &spec : builtinSpecs) {
        if (key.compare(QLatin1String(spec.name), Qt::CaseInsensitive) != 0)
            continue;
        std::vector<ExprPtr> args = arguments();
        const int count = int(qstrlen(spec.params));
        // Checked before the loop below, which uses the position of each argument to pick a letter
        // and must not run past the end of the string.
        if (int(args.size()) < spec.minimum || int(args.size()) > count)
            errorAt(at, QStringLiteral("Wrong number of arguments for \"%1\"").arg(at.text));
        auto e = node<BuiltinExpr>(at);
        e->id = int(spec.id);
        e->pure = spec.pure;
        e->type = typeFor(spec.result);
        // Goes through the arguments given and not the parameters, so an optional one that was
        // left out has no entry in the node.
        for (size_t i = 0; i < args.size(); ++i)
            e->args.push_back(coerce(std::move(args[i]), typeFor(spec.params[i]), at));
        if (spec.id == Builtin::Null || spec.id == Builtin::Unassigned)
            return e;
        if (spec.id == Builtin::Date || spec.id == Builtin::Time)
            return e; // the clock's value is read when the call runs
        return foldConstant(std::move(e), at);
    }
    *handled = false;
    // Reached with no token consumed and the given arguments still in place, so the caller is free
    // to report the name or try something else.
    return nullptr;
}

// Chooses the node for an operator by the kinds of its operands. The order of the groups matters:
// sets and class references first, variants before numbers because one variant makes the whole
// operation a variant one, and the typed cases last. A pair that no group takes is reported with
// both type names.
ExprPtr Compiler::makeBinary(const Token &at, const QString &op, ExprPtr left, ExprPtr right)
{
    // two set constructors without a set type from their context (`[Mon, Tue] = [Tue, Mon]`,
    // `['a', 'b'] <= ['a'..'z']`) are sets of the type their elements name
    auto *leftList = dynamic_cast<ArrayOfConstExpr *>(left.get());
    auto *rightList = dynamic_cast<ArrayOfConstExpr *>(right.get());
    if (leftList && rightList) {
        static const char *const setOperators[] = {"=", "<>", "+", "-", "*", "<=", ">="};
        const bool setOperator = std::any_of(std::begin(setOperators), std::end(setOperators),
                                             [&](const char *name) { return op == QLatin1String(name); });
        // After both sides have a set type the method calls itself once and goes through the set
        // branch. Lists for which no common set type is found stay arrays and fail further down.
        if (const Type *setType = setOperator ? constructorSetType({leftList, rightList}, at) : nullptr)
            return makeBinary(at, op, coerce(std::move(left), setType, at), coerce(std::move(right), setType, at));
    }
    const TypeKind lk = left->type->kind;
    const TypeKind rk = right->type->kind;
    // Must be called while both operands are still in place, as the message reads their types. The
    // code after each call relies on it not coming back.
    const auto incompatible = [&]() {
        errorAt(at, QStringLiteral("Incompatible types: \"%1\" and \"%2\"").arg(left->type->name, right->type->name));
    };
    // Finishes a node: sets its type, takes the operands and folds it if both are constants. A
    // null operand type means the kinds have already been checked and need no conversion. Both
    // operands are moved, so it can only be the last step.
    const auto binary = [&](std::unique_ptr<BinaryExpr> e, const Type *type, const Type *operands) -> ExprPtr {
        e->type = type;
        e->left = operands ? coerce(std::move(left), operands, at) : std::move(left);
        e->right = operands ? coerce(std::move(right), operands, at) : std::move(right);
        return foldConstant(std::move(e), at);
    };
    if (op == QLatin1String("||")) {
        // Only the host defines this operator. The first entry whose two operand kinds match is
        // taken, and without a declared result type the outcome is a variant.
        for (const auto &[hostOp, types] : m_operatorTypes) {
            if (hostOp->op != op)
                continue;
            if (types.first->kind == lk && types.second->kind == rk) {
                auto e = node<HostOpExpr>(at);
                e->op = hostOp;
                e->type = hostOp->resultType.isEmpty() ? p.typeVariant : resolveHostType(hostOp->resultType, at);
                e->left = std::move(left);
                e->right = std::move(right);
                return e;
            }
        }
        errorAt(at, QStringLiteral("There is no operator \"||\" for \"%1\" and \"%2\"").arg(left->type->name, right->type->name));
    }
    if (lk == TypeKind::Set || rk == TypeKind::Set) {
        // One side being a set is enough: the other is coerced to its type, so s + [Mon] and [Mon]
        // + s both turn the list into that set. With two sets the left one decides.
        const Type *setType = lk == TypeKind::Set ? left->type : right->type;
        // A set that is not wide fits one integer, so equality is a single comparison of numbers.
        // Wide sets go through the general set node, which is why the table below lists "=" and
        // "<>" as well.
        if (op == QLatin1String("=") && !setType->isWideSet())
            return binary(node<EqIntExpr>(at), p.typeBoolean, setType);
        if (op == QLatin1String("<>") && !setType->isWideSet())
            return binary(node<NeIntExpr>(at), p.typeBoolean, setType);
        static const std::pair<const char *, SetOp> setOps[] = {
            {"+", SetOp::Union},     {"-", SetOp::Difference}, {"*", SetOp::Intersection}, {"<=", SetOp::Subset},
            {">=", SetOp::Superset}, {"=", SetOp::Equal},      {"<>", SetOp::NotEqual}};
        for (const auto &[name, setOp] : setOps) {
            if (op == QLatin1String(name)) {
                auto e = node<SetOpExpr>(at);
                e->op = setOp;
                // Union, difference and intersection give a set, and the other four operators
                // answer a question and give a Boolean.
                const bool test = setOp != SetOp::Union && setOp != SetOp::Difference && setOp != SetOp::Intersection;
                return binary(std::move(e), test ? p.typeBoolean : setType, setType);
            }
        }
        errorAt(at, QStringLiteral("No operator \"%1\" for sets").arg(op));
    }
    const bool comparison = op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<")
                            || op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=");
    // Stays Eq for "=" and also for operators that are no comparison, where it is not looked at.
    Compare cmp = Compare::Eq;
    if (op == QLatin1String("<>"))
        cmp = Compare::Ne;
    else if (op == QLatin1String("<"))
        cmp = Compare::Lt;
    else if (op == QLatin1String("<="))
        cmp = Compare::Le;
    else if (op == QLatin1String(">"))
        cmp = Compare::Gt;
    else if (op == QLatin1String(">="))
        cmp = Compare::Ge;

    const bool variant = lk == TypeKind::Variant || rk == TypeKind::Variant;
    const bool objects = (lk == TypeKind::Class || lk == TypeKind::Nil) && (rk == TypeKind::Class || rk == TypeKind::Nil);
    // At least one side must be a class reference. Nil on both sides is left to the object
    // comparison.
    const bool classRefs = (lk == TypeKind::ClassRef || rk == TypeKind::ClassRef)
                           && (lk == TypeKind::ClassRef || lk == TypeKind::Nil) && (rk == TypeKind::ClassRef || rk == TypeKind::Nil);
    if (comparison && classRefs) {
        // the same class, or both nil
        if (cmp != Compare::Eq && cmp != Compare::Ne)
            incompatible();
        if (cmp == Compare::Eq)
            return binary(node<EqIntExpr>(at), p.typeBoolean, nullptr);
        return binary(node<NeIntExpr>(at), p.typeBoolean, nullptr);
    }
    if (comparison) {
        if (objects) {
            if (cmp != Compare::Eq && cmp != Compare::Ne)
                incompatible();
            auto e = node<CmpObjExpr>(at);
            // Objects are compared by identity, so only "=" and "<>" make sense and a single flag
            // is enough for the node.
            e->equal = cmp == Compare::Eq;
            return binary(std::move(e), p.typeBoolean, nullptr);
        }
        if (variant) {
            if (lk == TypeKind::Record || rk == TypeKind::Record)
                incompatible();
            auto e = node<VariantOpExpr>(at);
            e->isCompare = true;
            e->cmp = cmp;
            // Both sides become variants, including constants, and the comparison is settled at
            // run time by what they hold.
            return binary(std::move(e), p.typeBoolean, p.typeVariant);
        }
        // All three kinds are held as integers and share these nodes. Enumerations must be of the
        // very same type, so comparing elements of two different ones is refused.
        if ((lk == TypeKind::Integer && rk == TypeKind::Integer) || (lk == TypeKind::Boolean && rk == TypeKind::Boolean)
            || (lk == TypeKind::Enum && left->type == right->type)) {
            std::unique_ptr<BinaryExpr> e;
            switch (cmp) {
            case Compare::Eq:
                e = node<EqIntExpr>(at);
                break;
            case Compare::Ne:
                e = node<NeIntExpr>(at);
                break;
            case Compare::Lt:
                e = node<LtIntExpr>(at);
                break;
            case Compare::Le:
                e = node<LeIntExpr>(at);
                break;
            case Compare::Gt:
                e = node<GtIntExpr>(at);
                break;
            case Compare::Ge:
                e = node<GeIntExpr>(at);
                break;
            }
            return binary(std::move(e), p.typeBoolean, nullptr);
        }
        // Reached only when at least one side is a float, as two integers were handled above. An
        // integer is converted first, so 1 = 1.0 compares 1.0 with 1.0.
        if (isNumericKind(lk) && isNumericKind(rk)) {
            auto e = node<CmpFloatExpr>(at);
            e->op = cmp;
            return binary(std::move(e), p.typeBoolean, p.typeFloat);
        }
        if (lk == TypeKind::String && rk == TypeKind::String) {
            auto e = node<CmpStrExpr>(at);
            e->op = cmp;
            return binary(std::move(e), p.typeBoolean, nullptr);
        }
        incompatible();
    }
    if (variant) {
        if (op == QLatin1String("and") || op == QLatin1String("or") || op == QLatin1String("xor")) {
            // The known side settles the meaning: v and 4 works on integers, while v and w, with
            // two variants, works on Booleans. Once both sides have that type the method calls
            // itself and finds an ordinary case.
            const Type *t = (lk == TypeKind::Integer || rk == TypeKind::Integer) ? p.typeInteger : p.typeBoolean;
            return makeBinary(at, op, coerce(std::move(left), t, at), coerce(std::move(right), t, at));
        }
        auto e = node<VariantOpExpr>(at);
        if (op == QLatin1String("div"))
            e->op = QLatin1Char('d');
        else if (op == QLatin1String("mod"))
            e->op = QLatin1Char('m');
        else if (op.size() == 1)
            e->op = op.at(0);
        else
            incompatible();
        return binary(std::move(e), p.typeVariant, p.typeVariant);
    }
    if (op == QLatin1String("+") && lk == TypeKind::String && rk == TypeKind::String)
        return binary(node<ConcatExpr>(at), p.typeString, nullptr);
    if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*")) {
        if (lk == TypeKind::Integer && rk == TypeKind::Integer) {
            if (op == QLatin1String("+"))
                return binary(node<AddIntExpr>(at), p.typeInteger, nullptr);
            if (op == QLatin1String("-"))
                return binary(node<SubIntExpr>(at), p.typeInteger, nullptr);
            return binary(node<MulIntExpr>(at), p.typeInteger, nullptr);
        }
        if (isNumericKind(lk) && isNumericKind(rk)) {
            // Keeps the named float type, taken from the left side if that is a float. A TDateTime
            // plus 1 is still a TDateTime, and so is 1 plus a TDateTime.
            const Type *t = lk == TypeKind::Float ? left->type : right->type;
            if (op == QLatin1String("+"))
                return binary(node<AddFloatExpr>(at), t, p.typeFloat);
            if (op == QLatin1String("-"))
                return binary(node<SubFloatExpr>(at), t, p.typeFloat);
            // A product is a plain Float even when one side has a named float type, unlike a sum
            // or difference.
            return binary(node<MulFloatExpr>(at), p.typeFloat, p.typeFloat);
        }
        incompatible();
    }
    if (op == QLatin1String("/")) {
        if (!isNumericKind(lk) || !isNumericKind(rk))
            incompatible();
        // Always a float, also for two integers: 7 / 2 gives 3.5. Whole-number division is div.
        return binary(node<DivFloatExpr>(at), p.typeFloat, p.typeFloat);
    }
    if (op == QLatin1String("div") || op == QLatin1String("mod")) {
        if (lk != TypeKind::Integer || rk != TypeKind::Integer)
            incompatible();
        auto e = node<DivIntExpr>(at);
        e->modulo = op == QLatin1String("mod");
        return binary(std::move(e), p.typeInteger, nullptr);
    }
    if (op == QLatin1String("and") || op == QLatin1String("or") || op == QLatin1String("xor")) {
        // The same three words are logical for Booleans and bitwise for integers. A mix of the two
        // is refused and not converted.
        if (lk == TypeKind::Boolean && rk == TypeKind::Boolean) {
            if (op == QLatin1String("and"))
                return binary(node<AndBoolExpr>(at), p.typeBoolean, nullptr);
            if (op == QLatin1String("or"))
                return binary(node<OrBoolExpr>(at), p.typeBoolean, nullptr);
            return binary(node<XorBoolExpr>(at), p.typeBoolean, nullptr);
        }
        if (lk == TypeKind::Integer && rk == TypeKind::Integer) {
            if (op == QLatin1String("and"))
                return binary(node<AndIntExpr>(at), p.typeInteger, nullptr);
            if (op == QLatin1String("or"))
                return binary(node<OrIntExpr>(at), p.typeInteger, nullptr);
            return binary(node<XorIntExpr>(at), p.typeInteger, nullptr);
        }
        incompatible();
    }
    if (op == QLatin1String("shl") || op == QLatin1String("shr")) {
        if (lk != TypeKind::Integer || rk != TypeKind::Integer)
            incompatible();
        if (op == QLatin1String("shl"))
            return binary(node<ShlIntExpr>(at), p.typeInteger, nullptr);
        return binary(node<ShrIntExpr>(at), p.typeInteger, nullptr);
    }
    incompatible();
    return nullptr;
}

namespace {

// Whether a built-in called with constant arguments gives a small result. One whose
// text grows with a number given to it is folded only while that number is small:
// a compile (the editor compiles as one types) never builds a large text, and the
// call runs with the script instead, where the host's limits are checked.
bool resultStaysSmall(const BuiltinExpr &call)
{
    constexpr qint64 FoldedLength = 4096;
    // Gives null if the argument is not a constant, and every use tests for that. The position
    // asked for exists because parseBuiltinFunction has already enforced the minimum number of
    // arguments for these functions.
    const auto constant = [&](size_t n) { return dynamic_cast<const ConstExpr *>(call.args.at(n).get()); };
    switch (Builtin(call.id)) {
    case Builtin::DupeString: {
        const ConstExpr *text = constant(0);
        const ConstExpr *count = constant(1);
        // Limits the length of the result and not just the count: a text of 3 characters may be
        // repeated 4096 / 3 = 1365 times. The smallest divisor is 1, so an empty text does not
        // cause a division by zero.
        return text && count && count->value.i <= FoldedLength / std::max<qsizetype>(text->value.s.size(), 1);
    }
    case Builtin::StringOfChar:
    case Builtin::IntToHexDigits: {
        const ConstExpr *count = constant(1);
        return count && count->value.i <= FoldedLength;
    }
    case Builtin::Format: {
        // no width or precision of five digits or more
        const ConstExpr *format = constant(0);
        if (!format)
            return false;
        // Counts digits in a row and starts again at any other character, so "%1234d" passes and
        // "%12345d" does not. Digits in the ordinary text count too, which at worst leaves a
        // harmless call unfolded.
        int digits = 0;
        for (const QChar c : format->value.s) {
            digits = c.isDigit() ? digits + 1 : 0;
            if (digits > 4)
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace

// Evaluates an expression whose operands are all constants once, now.
ExprPtr Compiler::foldConstant(ExprPtr e, const Token &at)
{
    // Works from the bottom up, because the operands were folded when they were built. In 2 * 3 +
    // 1 the product is already the constant 6 when the sum arrives, and the sum becomes 7. Nodes
    // of any other shape are returned as they are.
    bool constant = true;
    if (auto *b = dynamic_cast<BinaryExpr *>(e.get()))
        constant = b->left->isConstant() && b->right->isConstant();
    else if (auto *u = dynamic_cast<UnaryExpr *>(e.get()))
        constant = u->operand->isConstant();
    else if (auto *call = dynamic_cast<BuiltinExpr *>(e.get())) {
        constant = call->pure;
        for (const ExprPtr &arg : call->args)
            constant = constant && arg->isConstant();
        // Comes last, and the test is skipped when an argument is not constant or the function is
        // not pure.
        constant = constant && resultStaysSmall(*call);
    } else
        constant = false;
    if (!constant)
        return e;
    // Only types whose value is a plain number or text are replaced. Variants, sets, arrays and
    // objects stay as expressions and are worked out when the script runs.
    const TypeKind k = e->type->kind;
    if (k != TypeKind::Integer && k != TypeKind::Float && k != TypeKind::String && k != TypeKind::Boolean
        && k != TypeKind::Enum)
        return e;
    RunContext ctx;
    // The run context expects a flag for requests to a running script. This one is constant and
    // zero, so a fold never sees a request.
    static const std::atomic<int> quiet{0};
    ctx.program = &p;
    ctx.request = &quiet;
    // The frame has no variables behind it. That is enough, because every operand is a constant
    // and reads none.
    Frame frame{nullptr, nullptr, nullptr, &ctx};
    Value v;
    try {
        e->evalInto(frame, v);
    } catch (const ScriptThrow &) {
        return e; // raises when it runs, where a script can catch it
    }
    ExprPtr folded = makeConstant(at, e->type, v);
    // Lets other code tell a constant that came from an engine function from one written in the
    // script or computed by an operator.
    static_cast<ConstExpr &>(*folded).foldedCall = dynamic_cast<BuiltinExpr *>(e.get()) != nullptr;
    return folded;
}

} // namespace script
