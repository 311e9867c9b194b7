/*
 * Turns script text into a program in one pass, without a separate declaration phase. Tokens come
 * from a stack of sources, so an include or a used unit is simply read in place, and the parsing
 * methods work on the current token with a small queue of tokens read ahead. Names go into a stack
 * of scopes and storage slots into a stack of routine states, which must grow and shrink together.
 * An error records a message and throws; handlers at item boundaries cut both stacks back to a
 * saved point and skip on, so one run can report several errors. Engine names and host units must
 * be entered before the first token is read.
 */
#include "script/engine/compiler.h"

#include "core/system/quelvarexception.h"
#include "core/system/runinterruption.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <tuple>
#include <utility>

namespace script {

namespace {

// The words expectIdentifier refuses as names. Entries are lower case because they are compared
// exactly with Token::key. Words the parser knows only in certain places, such as "virtual",
// "overload" or "initialization", are not listed and so stay usable as names.
const char *const keywords[] = {
    "and", "array", "as", "begin", "case", "class", "const", "constructor", "declare", "default", "destructor",
    "div", "do", "downto", "else", "end", "except", "exit", "finally", "for", "forward", "function", "if",
    "implementation", "in", "inherited", "interface", "is", "mod", "nil", "not", "of", "on", "or", "out",
    "private", "procedure", "property", "protected", "public", "published", "raise", "record", "repeat",
    "return", "set", "shl", "shr", "then", "to", "try", "type", "unit", "until", "uses", "var", "while", "with", "xor"};

} // namespace

// Results are written straight into program and messages while compile() runs, so both must
// outlive the compiler, and both may be partly filled when it returns false.
Compiler::Compiler(const ScriptEngine &engine, SourceHandler includes, SourceHandler units, Program &program,
                   QList<CompileMessage> &messages)
    : m_engine(engine), m_includes(std::move(includes)), m_units(std::move(units)), p(program), m_messages(messages)
{
}

Compiler::~Compiler() = default;

// ---------------------------------------------------------------- tokens

Token Compiler::fetch()
{
    // Loops because a directive or the end of an inner source yields no token of its own: the next
    // token then comes from whatever source is on top of the stack.
    for (;;) {
        // With no source open, the End token takes the position of the current token, so that a
        // message about the end of the text still points at a real place.
        if (m_sources.empty()) {
            Token end;
            end.kind = TokenKind::End;
            end.line = m_tok.line;
            end.column = m_tok.column;
            end.source = m_tok.source;
            return end;
        }
        SourceState &source = m_sources.back();
        // Once a unit's first token was asked for, parseUses can no longer move it ahead of other
        // waiting units.
        source.started = true;
        Token t = source.lexer->next();
        t.source = source.index;
        // The message gets the lexer's own error position, not the token's start. As errorAt
        // throws, the token just read is dropped and the next fetch goes on behind it, which lets
        // recover skip past a bad character.
        if (source.lexer->hasError()) {
            int line = 0;
            int column = 0;
            const QString text = source.lexer->takeError(&line, &column);
            Token at = t;
            at.line = line;
            at.column = column;
            errorAt(at, text);
        }
        if (t.kind == TokenKind::Directive) {
            // The directive may push a new source, so the reference taken above is not used again;
            // the next round reads the top of the stack afresh.
            handleDirective(t);
            continue;
        }
        // The end of an inner source is swallowed and the outer text continues. The main text is
        // kept at the bottom, so its End token can be read again and again.
        if (t.kind == TokenKind::End && m_sources.size() > 1) {
            if (source.isUnit) {
                m_doneUnits.insert(source.name.toLower());
                // The unit is only queued here, because this fetch may be a look ahead while the
                // parser is still inside the unit's last item. Its private scope must stay until
                // closeFinishedUnits runs between two top-level items.
                m_finishedUnits.push_back({source.privateScope, source.outerInInterface});
            }
            m_sources.pop_back();
            continue;
        }
        return t;
    }
}

// Counts from 1, the token after m_tok, so ahead must be at least 1. Looking ahead runs fetch with
// its effects: it may open an include, leave a unit or raise an error before the parser gets
// there.
const Token &Compiler::peek(int ahead)
{
    while (int(m_ahead.size()) < ahead)
        m_ahead.push_back(fetch());
    return m_ahead[size_t(ahead - 1)];
}

void Compiler::advance()
{
    if (!m_ahead.empty()) {
        m_tok = m_ahead.front();
        m_ahead.pop_front();
    } else {
        m_tok = fetch();
    }
    // The watch is tested when a token becomes current, not when it is looked ahead at, so the
    // scopes still match the text before the watched position.
    checkWatch(m_tok);
}

bool Compiler::accept(const char *symbol)
{
    if (!m_tok.is(symbol))
        return false;
    advance();
    return true;
}

bool Compiler::acceptWord(const char *word)
{
    if (!m_tok.isWord(word))
        return false;
    advance();
    return true;
}

// A missing symbol throws without moving on, so recover starts its skip from the unexpected token
// itself.
void Compiler::expect(const char *symbol)
{
    if (!accept(symbol))
        error(QStringLiteral("\"%1\" expected").arg(QLatin1String(symbol)));
}

void Compiler::expectWord(const char *word)
{
    if (!acceptWord(word))
        error(QStringLiteral("\"%1\" expected").arg(QLatin1String(word)));
}

bool Compiler::isKeyword(const QString &key) const
{
    for (const char *k : keywords) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

// Returns the name as written, for messages and symbol names; callers lower it themselves before a
// lookup. The check comes before the advance, so a refused word is still the current token.
QString Compiler::expectIdentifier()
{
    if (m_tok.kind != TokenKind::Identifier || isKeyword(m_tok.key))
        error(QStringLiteral("Name expected"));
    const QString name = m_tok.text;
    advance();
    return name;
}

void Compiler::pushSource(const QString &name, const QString &text, bool isUnit, const Token &at)
{
    // Compares with each open source, the units waiting from a uses list included, and without
    // regard to case. Without this, two files including each other would be read without end.
    for (const SourceState &open : m_sources) {
        if (open.name.compare(name, Qt::CaseInsensitive) == 0)
            errorAt(at, isUnit ? QStringLiteral("Unit \"%1\" uses itself").arg(name)
                               : QStringLiteral("Include file \"%1\" includes itself").arg(name));
    }
    // Besides the main text, 64 sources may be open at once: with 65 entries on the stack the next
    // one is refused. Units waiting their turn count as well.
    if (m_sources.size() > 64)
        errorAt(at, QStringLiteral("Includes nested too deeply at \"%1\"").arg(name));
    SourceState state;
    state.lexer = std::make_unique<Lexer>(text);
    state.name = name;
    state.isUnit = isUnit;
    // The interface flag belongs to the text around the unit; closeFinishedUnits puts it back once
    // the unit has ended.
    state.outerInInterface = m_inInterface;
    // A source read twice keeps one index in p.sources. Tokens carry only this index, and messages
    // turn it back into the name.
    int index = int(p.sources.indexOf(name));
    if (index < 0) {
        index = int(p.sources.size());
        p.sources.append(name);
    }
    state.index = index;
    m_sources.push_back(std::move(state));
}

// Runs through the units in the order they ended, inner ones first. If unit A ends right after a
// unit B it used, B's entry restores A's flag and A's entry then restores that of the text using
// A, so the last assignment is the right one.
void Compiler::closeFinishedUnits()
{
    for (const FinishedUnit &unit : m_finishedUnits) {
        // The private scope is popped only when it is on top, so that no other scope can be taken
        // for it. Popping it this way also gives the hints about the unit's unused variables.
        if (unit.privateScope && !m_scopes.empty() && m_scopes.back().get() == unit.privateScope)
            popScope();
        m_inInterface = unit.outerInInterface;
    }
    m_finishedUnits.clear();
}

// The text of an include or unit; what the handler throws is a compile error at `at`.
QString Compiler::fetchSource(const SourceHandler &handler, const QString &name, const Token &at,
                              const QString &notFound)
{
    if (!handler)
        errorAt(at, notFound);
    // The error is placed at the directive or the "uses" word, since the text that could not be
    // had offers no position. Other exception types pass through unchanged.
    try {
        return handler(name);
    } catch (const QuelvarException &e) {
        errorAt(at, e.message());
    }
}

void Compiler::handleDirective(const Token &directive)
{
    const QString text = directive.text;
    // The word ends at the first blank or quote, so the file name may follow directly. In "I
    // 'a.inc'" the split is at 1, the word is "i" and the name becomes a.inc; "I+" has no split,
    // gives the word "i+" and is ignored.
    const int space = int(text.indexOf(QRegularExpression(QStringLiteral("[\\s']"))));
    const QString word = (space < 0 ? text : text.left(space)).toLower();
    if (word != QLatin1String("i") && word != QLatin1String("include"))
        return; // other directives change nothing here
    QString name = space < 0 ? QString() : text.mid(space).trimmed();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')) && name.size() >= 2)
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty())
        errorAt(directive, QStringLiteral("Include file name expected"));
    const QString content =
        fetchSource(m_includes, name, directive, QStringLiteral("Include file \"%1\" not found").arg(name));
    // Only puts the text on the stack; the loop in fetch, which called this, then reads its first
    // token.
    pushSource(name, content, false, directive);
}

// ---------------------------------------------------------------- messages

void Compiler::error(const QString &text)
{
    errorAt(m_tok, text);
}

// Does not return, so callers go on as if the tested condition held. The block depth at the moment
// of the error is kept for recover, which needs it to know how many open blocks to leave before it
// may stop.
void Compiler::errorAt(const Token &at, const QString &text)
{
    ++m_errors;
    m_blockDepthAtError = m_blockDepth;
    m_messages.append(CompileMessage{CompileMessage::Kind::Error, text, p.sources.value(at.source), at.line, at.column});
    throw CompileAbort{};
}

// Taken before an item is parsed; recover cuts the stacks and counters back to these values when
// the item fails.
Compiler::RecoveryPoint Compiler::recoveryPoint()
{
    return RecoveryPoint{m_scopes.size(), m_states.size(), m_depth, state().loops, m_pendingInits.size(),
                         m_blockDepth};
}

// The depth drops only after the word was found. When it is missing, the error is recorded with
// this block still counted as open.
void Compiler::closeBlock(const char *word)
{
    expectWord(word);
    --m_blockDepth;
}

void Compiler::recover(const RecoveryPoint &point, std::initializer_list<const char *> terminators)
{
    // With the error limit reached the exception goes on outwards. Each outer handler that calls
    // recover meets the same test, until compile() catches it and returns false.
    if (m_errors >= maxErrors)
        throw CompileAbort{};
    while (m_scopes.size() > point.scopes)
        m_scopes.pop_back(); // no hints: the text that would use its names was skipped
    // The states of routines begun inside the failed item go before the loop count is restored,
    // because state() then means the routine the item stands in.
    while (m_states.size() > point.states)
        m_states.pop_back();
    m_depth = point.depth;
    state().loops = point.loops;
    // Initial values queued by the failed item are dropped, while those of earlier, good
    // declarations in the same section stay.
    if (m_pendingInits.size() > point.pendingInits)
        m_pendingInits.erase(m_pendingInits.begin() + qsizetype(point.pendingInits), m_pendingInits.end());
    const auto atTerminator = [&] {
        for (const char *t : terminators) {
            if (m_tok.isWord(t))
                return true;
        }
        return false;
    };
    // the blocks the error was in end first; blocks opened while skipping are skipped whole
    int depth = std::max(0, m_blockDepthAtError - point.blockDepth);
    m_blockDepth = point.blockDepth;
    // If the error lay two blocks inside the item, say depth 3 against 1 at the saved point, depth
    // starts at 2 and each ";" is passed over until two "end" or "until" words were read. The loop
    // is there for errors raised while skipping: the skip resumes with the depth it had.
    for (;;) {
        try {
            while (m_tok.kind != TokenKind::End) {
                // The ";" is consumed, a terminator is not: the caller's loop needs to see the
                // "end", "begin" or section word itself.
                if (depth == 0 && m_tok.is(";")) {
                    advance();
                    return;
                }
                if (depth == 0 && atTerminator())
                    return;
                if (m_tok.isWord("begin") || m_tok.isWord("case") || m_tok.isWord("try") || m_tok.isWord("repeat"))
                    ++depth;
                else if ((m_tok.isWord("end") || m_tok.isWord("until")) && depth > 0)
                    --depth;
                advance();
            }
            return;
        } catch (const CompileAbort &) {
            // an error in the text skipped (a bad character, an include not found) counts too
            if (m_errors >= maxErrors)
                throw;
        }
    }
}

void Compiler::warning(const Token &at, const QString &text, CompileMessage::Kind kind)
{
    m_messages.append(CompileMessage{kind, text, p.sources.value(at.source), at.line, at.column});
}


// ---------------------------------------------------------------- scopes and types

Type *Compiler::newType(TypeKind kind, const QString &name)
{
    // Types are linked and often compared by address, so the container must not move its elements
    // when it grows.
    Type &t = p.types.emplace_back();
    t.kind = kind;
    t.name = name;
    return &t;
}

// Two mentions of "array of Integer" must give the same Type, since types are compared by address.
// The cache is keyed by the element's lowered name; nesting works too, as the element's name is
// then itself "array of ...".
const Type *Compiler::dynArrayOf(const Type *element)
{
    const QString key = element->name.toLower();
    if (const Type *known = m_dynArrays.value(key))
        return known;
    Type *t = newType(TypeKind::DynArray, QStringLiteral("array of %1").arg(element->name));
    t->element = element;
    m_dynArrays.insert(key, t);
    return t;
}

ClassInfo *Compiler::newClass(const QString &name, ClassInfo *parent, Type *type)
{
    ClassInfo &c = p.classes.emplace_back();
    c.name = name;
    c.parent = parent;
    c.type = type;
    type->cls = &c;
    if (parent) {
        // The copies are made now, so the parent must already have its fields and virtual methods.
        // A class whose parent is known only later has to copy them again, as attachUnits and
        // parseClass do.
        c.fields = parent->fields;
        c.vtable = parent->vtable;
    }
    p.classByKey.insert(name.toLower(), &c);
    return &c;
}

// Only stores the routine; making it known by name is up to the caller. Signatures of procedural
// types are kept here as well, so being in p.routines does not mean a routine can be called.
RoutineInfo *Compiler::newRoutine(const QString &name, const Token &at)
{
    RoutineInfo &r = p.routines.emplace_back();
    r.name = name;
    r.key = name.toLower();
    r.line = at.line;
    r.column = at.column;
    r.source = at.source;
    return &r;
}

void Compiler::setUpBuiltins()
{
    // This scope stays at the bottom of the stack, and attachUnits reaches it as m_scopes.front().
    // Names are written into it directly, without the duplicate check of declare, and a script may
    // hide them with its own.
    m_scopes.push_back(std::make_unique<Scope>()); // engine and host names
    const auto addType = [&](const QString &name, const Type *type) {
        Symbol &s = m_scopes.back()->names[name.toLower()];
        s.kind = Symbol::Kind::TypeName;
        s.name = name;
        s.type = type;
    };
    p.typeFloat = newType(TypeKind::Float, QStringLiteral("Float"));
    p.typeString = newType(TypeKind::String, QStringLiteral("String"));
    p.typeBoolean = newType(TypeKind::Boolean, QStringLiteral("Boolean"));
    p.typeVariant = newType(TypeKind::Variant, QStringLiteral("Variant"));
    p.typeNil = newType(TypeKind::Nil, QStringLiteral("nil"));
    m_void = newType(TypeKind::Void, QStringLiteral("void"));
    Type *arrayOfConst = newType(TypeKind::ArrayOfConst, QStringLiteral("array of const"));
    arrayOfConst->element = p.typeVariant;
    p.typeArrayOfConst = arrayOfConst;
    const Type *dateTime = newType(TypeKind::Float, QStringLiteral("TDateTime"));
    // the named integer types: their ranges for High, Low, loops and range checks, all of
    // them kept in 64 bits; Integer (the type of integer expressions) is LongInt's range
    Type *integer = newType(TypeKind::Integer, QStringLiteral("Integer"));
    // The bounds matter beyond range checks: parseType lets an integer type serve as an array
    // index only when high is not below low.
    integer->low = -2147483648LL;
    integer->high = 2147483647;
    p.typeInteger = integer;
    addType(QStringLiteral("Integer"), p.typeInteger);
    addType(QStringLiteral("LongInt"), p.typeInteger);
    addType(QStringLiteral("Int64"), newType(TypeKind::Integer, QStringLiteral("Int64"))); // no bounds: 64 bits
    const auto addRange = [&](const char *name, qint64 low, qint64 high) {
        Type *t = newType(TypeKind::Integer, QLatin1String(name));
        t->low = low;
        t->high = high;
        addType(t->name, t);
        return t;
    };
    m_byte = addRange("Byte", 0, 255);
    addRange("ShortInt", -128, 127);
    addRange("Word", 0, 65535);
    addRange("SmallInt", -32768, 32767);
    addRange("Cardinal", 0, 4294967295LL);
    addRange("LongWord", 0, 4294967295LL);
    for (const char *n : {"Float", "Double", "Real", "Extended", "Single", "Currency"})
        addType(QLatin1String(n), p.typeFloat);
    for (const char *n : {"String", "WideString", "AnsiString", "UnicodeString"})
        addType(QLatin1String(n), p.typeString);
    // Char is of the String kind, so checks of the kind treat it as text. Where characters need
    // handling of their own, as in parseSet, the address m_char tells them apart.
    m_char = newType(TypeKind::String, QStringLiteral("Char"));
    for (const char *n : {"Char", "WideChar", "AnsiChar"})
        addType(QLatin1String(n), m_char);
    addType(QStringLiteral("Boolean"), p.typeBoolean);
    addType(QStringLiteral("Variant"), p.typeVariant);
    addType(QStringLiteral("OleVariant"), p.typeVariant);
    addType(QStringLiteral("TDateTime"), dateTime);
    // the enumerations of the standard routines, with their elements as constants
    const auto addEnum = [&](const QString &name, std::initializer_list<const char *> elements) {
        Type *t = newType(TypeKind::Enum, name);
        for (const char *element : elements) {
            const QString elementName = QLatin1String(element);
            Symbol &s = m_scopes.back()->names[elementName.toLower()];
            s.kind = Symbol::Kind::Constant;
            s.name = elementName;
            s.type = t;
            // The value is the count of elements before this one is added, so they number from 0:
            // rfReplaceAll is 0 and rfIgnoreCase is 1.
            s.value.i = t->enumValues.size();
            t->enumNames.append(elementName);
            t->enumValues.append(s.value.i);
        }
        addType(name, t);
        return t;
    };
    // integer constants: the largest Integer and the variant type codes
    const auto addConstant = [&](const QString &name, qint64 value) {
        Symbol &s = m_scopes.back()->names[name.toLower()];
        s.kind = Symbol::Kind::Constant;
        s.name = name;
        s.type = p.typeInteger;
        s.value.i = value;
    };
    addConstant(QStringLiteral("MaxInt"), 2147483647);
    addConstant(QStringLiteral("MaxLongInt"), 2147483647);
    const std::pair<const char *, qint64> variantCodes[] = {
        {"varEmpty", 0}, {"varNull", 1}, {"varSmallint", 2}, {"varInteger", 3}, {"varSingle", 4},
        {"varDouble", 5}, {"varCurrency", 6}, {"varDate", 7}, {"varOleStr", 8}, {"varDispatch", 9},
        {"varError", 10}, {"varBoolean", 11}, {"varVariant", 12}, {"varUnknown", 13}, {"varShortInt", 16},
        {"varByte", 17}, {"varWord", 18}, {"varLongWord", 19}, {"varInt64", 20}, {"varStrArg", 72},
        {"varString", 256}, {"varAny", 257}, {"varTypeMask", 0xFFF}, {"varArray", 0x2000}, {"varByRef", 0x4000},
    };
    for (const auto &[name, value] : variantCodes)
        addConstant(QLatin1String(name), value);
    const Type *replaceFlag = addEnum(QStringLiteral("TReplaceFlag"), {"rfReplaceAll", "rfIgnoreCase"});
    Type *replaceFlags = newType(TypeKind::Set, QStringLiteral("TReplaceFlags"));
    replaceFlags->element = replaceFlag;
    // These bounds are the ordinals of the first and the last flag above, so a flag added to the
    // list needs a higher upper bound here.
    replaceFlags->low = 0;
    replaceFlags->high = 1;
    addType(replaceFlags->name, replaceFlags);
    m_replaceFlags = replaceFlags;
    m_floatFormat = addEnum(QStringLiteral("TFloatFormat"), {"ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency"});

    // the root class with its virtual destructor, and the exceptions
    Type *rootType = newType(TypeKind::Class, QStringLiteral("TObject"));
    // The root class must exist before the other classes here and before attachUnits, which falls
    // back on it as parent.
    p.rootClass = newClass(rootType->name, nullptr, rootType);
    RoutineInfo *destroy = newRoutine(QStringLiteral("Destroy"), m_tok);
    destroy->owner = p.rootClass;
    destroy->isDestructor = true;
    destroy->isVirtual = true;
    // Slot 0 of the virtual table belongs to the destructor. Classes below TObject copy the table,
    // so attachUnits can put a host destructor into slot 0 without searching, and script classes
    // add their virtual methods from slot 1 on.
    destroy->vtableIndex = 0;
    destroy->defined = true;
    destroy->frameSize = 1;
    p.rootClass->methods.push_back(destroy);
    p.rootClass->vtable.push_back(destroy);
    // a constructor of the engine's own: its parameters are value parameters of these types
    const auto addConstructor = [&](ClassInfo *cls, const QString &name,
                                    std::initializer_list<std::pair<const char *, const Type *>> params) {
        RoutineInfo *r = newRoutine(name, m_tok);
        r->owner = cls;
        r->isConstructor = true;
        r->defined = true;
        for (const auto &[paramName, paramType] : params)
            r->params.push_back(ParamInfo{QLatin1String(paramName), paramType, ParamMode::Value, false, {}});
        // Parameters take one slot each and the frame has at least one: Create without parameters
        // gets 1, CreateFmt gets 2.
        r->frameSize = std::max(1, int(r->params.size()));
        cls->methods.push_back(r);
        return r;
    };
    addConstructor(p.rootClass, QStringLiteral("Create"), {});
    addType(rootType->name, rootType);
    Type *rootRef = newType(TypeKind::ClassRef, QStringLiteral("TClass"));
    rootRef->cls = p.rootClass;
    m_classRefTypes.insert(p.rootClass, rootRef);
    addType(rootRef->name, rootRef);

    // the usual ancestor of classes that implement interfaces, and the root interfaces
    Type *interfacedType = newType(TypeKind::Class, QStringLiteral("TInterfacedObject"));
    newClass(interfacedType->name, p.rootClass, interfacedType);
    addType(interfacedType->name, interfacedType);
    for (const char *n : {"IInterface", "IUnknown"}) {
        Type *t = newType(TypeKind::Class, QLatin1String(n));
        // Root interfaces have no parent, not even TObject. checkInterfaces walks up the
        // ancestors, and with TObject among them it would ask about its constructor and destructor
        // as well.
        newClass(t->name, nullptr, t)->isInterface = true;
        addType(t->name, t);
    }

    Type *exceptionType = newType(TypeKind::Class, QStringLiteral("Exception"));
    p.exceptionClass = newClass(exceptionType->name, p.rootClass, exceptionType);
    addType(exceptionType->name, exceptionType);
    // The body is a ready-made statement instead of parsed script, so there is no source text for
    // these constructors.
    addConstructor(p.exceptionClass, QStringLiteral("Create"), {{"Msg", p.typeString}})->body =
        std::make_unique<SetMessageStmt>();
    addConstructor(p.exceptionClass, QStringLiteral("CreateFmt"), {{"Msg", p.typeString}, {"Args", p.typeArrayOfConst}})
        ->body = std::make_unique<SetFormattedMessageStmt>();
    for (const char *n : {"EConvertError", "EInOutError", "EMaskError", "EDivByZero", "EAssertionFailed",
                          "EInvalidCast", "EVariantError", "EInvalidOp", "EIntOverflow", "ERangeError",
                          "EInvalidPointer"}) {
        Type *t = newType(TypeKind::Class, QLatin1String(n));
        newClass(t->name, p.exceptionClass, t);
        addType(t->name, t);
    }
    // a text that a variant operation cannot read as a number
    Type *typeCast = newType(TypeKind::Class, QStringLiteral("EVariantTypeCastError"));
    // Looks up a class that the loop above has just declared, so this has to come after it.
    newClass(typeCast->name, typeByName(QStringLiteral("evarianterror"))->cls, typeCast);
    addType(typeCast->name, typeCast);
}

const Type *Compiler::resolveHostType(const QString &name, const Token &at)
{
    // Trimming also guarantees that something follows "array of " when the key starts with it, so
    // the element type below is never the empty one.
    QString key = name.trimmed().toLower();
    if (key.isEmpty())
        return nullptr;
    // Must be tested before the general prefix, which would otherwise look for an element type
    // named "const".
    if (key == QLatin1String("array of const"))
        return p.typeArrayOfConst;
    // Nine is the length of "array of ". The rest is resolved the same way: "array of array of
    // string" first becomes "array of string", then "string", and the array types are made on the
    // way back.
    if (key.startsWith(QLatin1String("array of ")))
        return dynArrayOf(resolveHostType(key.mid(9), at));
    // Goes by the current scopes, so the types a host entry names must be entered before it. An
    // empty name gave null above, which callers take as no type.
    const Symbol *s = lookup(key);
    if (!s || s->kind != Symbol::Kind::TypeName)
        errorAt(at, QStringLiteral("Unknown type \"%1\"").arg(name));
    return s->type;
}

// Only the innermost scope is checked, so a local name may hide an outer one. A second declaration
// is allowed just for routines: it returns the existing symbol, whose list of overloads the caller
// extends.
Symbol &Compiler::declare(const QString &name, Symbol::Kind kind, const Token &at)
{
    const QString key = name.toLower();
    Scope &scope = *m_scopes.back();
    if (scope.names.contains(key)) {
        Symbol &existing = scope.names[key];
        if (!(kind == Symbol::Kind::Routines && existing.kind == Symbol::Kind::Routines))
            errorAt(at, QStringLiteral("Name \"%1\" already exists").arg(name));
        return existing;
    }
    Symbol &s = scope.names[key];
    s.kind = kind;
    s.name = name;
    // The level of the routine being compiled is stored with the symbol, as a slot number means
    // something only together with the routine it was counted in.
    s.level = state().level;
    s.line = at.line;
    s.column = at.column;
    s.source = at.source;
    return s;
}

// Searches from the innermost scope outwards, so the nearest declaration wins. A hit marks the
// symbol as used, whatever the lookup was for, and that mark is what hintUnused goes by. The key
// must be lower case.
const Symbol *Compiler::lookup(const QString &key) const
{
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        auto found = (*it)->names.constFind(key);
        if (found != (*it)->names.constEnd()) {
            found.value().used = true;
            return &found.value();
        }
    }
    return nullptr;
}

// Walks from the class up to its ancestors, so a descendant shares the variable its ancestor
// declared. Class variables live outside the scopes and are not found by lookup.
const Symbol *Compiler::findClassVar(const ClassInfo *cls, const QString &key) const
{
    for (const ClassInfo *c = cls; c; c = c->parent) {
        const auto vars = m_classVars.constFind(c);
        if (vars == m_classVars.constEnd())
            continue;
        const auto found = vars->constFind(key);
        if (found != vars->constEnd())
            return &found.value();
    }
    return nullptr;
}

// The nearest symbol decides: when an inner variable hides a type of the same name, the answer is
// null and not the outer type.
const Type *Compiler::typeByName(const QString &key) const
{
    const Symbol *s = lookup(key);
    return s && s->kind == Symbol::Kind::TypeName ? s->type : nullptr;
}

int Compiler::allocate(const Type *type)
{
    RoutineState &st = state();
    // Slots are handed out in sequence per routine and not given back when an inner scope ends, so
    // the final count is the frame size.
    const int slot = st.slotCount++;
    // One slot of a type that is not compact is enough to lose the flag for the whole frame.
    if (!isCompactElement(type))
        st.scalarFrame = false;
    // Aggregates are listed with their slots, because they need a value of their own type set up
    // before the code uses them.
    if (type->isAggregate())
        st.initSlots.emplace_back(slot, type);
    return slot;
}

void Compiler::pushScope(ClassInfo *selfClass)
{
    auto scope = std::make_unique<Scope>();
    scope->selfClass = selfClass;
    m_scopes.push_back(std::move(scope));
}

// The regular end of a scope, with hints. recover removes scopes without coming through here,
// since uses of their variables may lie in the skipped text.
void Compiler::popScope()
{
    hintUnused(*m_scopes.back());
    m_scopes.pop_back();
}

void Compiler::hintUnused(const Scope &scope)
{
    std::vector<const Symbol *> unused;
    for (const Symbol &s : scope.names) {
        // Parameters are left out, as a signature may be fixed by others, and so is Result, which
        // the compiler declares itself for functions.
        if (s.kind == Symbol::Kind::Variable && !s.used && !s.isParam
            && s.name.compare(QLatin1String("Result"), Qt::CaseInsensitive) != 0)
            unused.push_back(&s);
    }
    // The order in which the container gives its names need not be that of the text, so the hints
    // are sorted by source, line and column first.
    std::sort(unused.begin(), unused.end(), [](const Symbol *a, const Symbol *b) {
        return std::tie(a->source, a->line, a->column) < std::tie(b->source, b->line, b->column);
    });
    for (const Symbol *s : unused) {
        Token at;
        at.line = s->line;
        at.column = s->column;
        at.source = s->source;
        warning(at, QStringLiteral("Variable \"%1\" is declared but never used").arg(s->name), CompileMessage::Kind::Hint);
    }
}

const QStringList &Compiler::keywordList()
{
    static const QStringList list = [] {
        QStringList words;
        for (const char *k : keywords)
            words.append(QLatin1String(k));
        return words;
    }();
    return list;
}

// Goes from the inner scopes to the outer ones and keeps the first symbol of each name, which
// gives what the script sees at this point. Symbols are copied, because the scopes are gone when
// the snapshot is read.
void Compiler::takeSnapshot()
{
    m_snapshot.taken = true;
    m_snapshot.symbols.clear();
    QSet<QString> seen;
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        // The innermost scope with a class decides which class's members are in reach.
        if ((*it)->selfClass && !m_snapshot.selfClass)
            m_snapshot.selfClass = (*it)->selfClass;
        for (auto s = (*it)->names.cbegin(); s != (*it)->names.cend(); ++s) {
            if (seen.contains(s.key()))
                continue;
            seen.insert(s.key());
            m_snapshot.symbols.push_back(s.value());
        }
    }
}

void Compiler::checkWatch(const Token &t)
{
    // A negative line means nothing is watched. Only the main text counts, which is source 0; a
    // token of an include or unit on the same line number is no match.
    if (m_watchLine < 0 || m_snapshot.taken || t.source != 0)
        return;
    if (t.kind == TokenKind::End || t.line > m_watchLine || (t.line == m_watchLine && t.column >= m_watchColumn)) {
        // Has to come before the throw: the handler that catches it calls recover, which pops the
        // inner scopes. The taken flag then keeps later tokens from overwriting the snapshot.
        takeSnapshot();
        throw CompileAbort{}; // nothing after the position matters to suggestions
    }
}

const Symbol *Compiler::lookupInSnapshot(const QString &key) const
{
    for (const Symbol &s : m_snapshot.symbols) {
        if (s.name.toLower() == key)
            return &s;
    }
    return nullptr;
}

QString Compiler::typeName(const Type *t) const
{
    return t ? t->name : QStringLiteral("void");
}

// Enters the host units in steps over all of them: classes, enumerations, synonyms, parent links,
// class members, then routines, constants and operators. Each step may name what the earlier ones
// entered, also from another unit, so the order of the loops matters more than that of the units.
void Compiler::attachUnits()
{
    struct PendingClass
    {
        const HostClass *host;
        ClassInfo *cls;
    };
    std::vector<PendingClass> classes;
    // classes first, so that every later entry may name any of them
    for (const auto &unit : m_engine.units()) {
        // Classes and routines made below point into the unit's own lists, so the unit has to live
        // as long as the program that uses it.
        p.units.push_back(unit);
        for (const HostClass &hc : unit->classes()) {
            Type *t = newType(TypeKind::Class, hc.name);
            // The parent may stand in a unit not reached yet, so it is left null here. Fields and
            // virtual table are copied later, once it is linked and complete.
            ClassInfo *c = newClass(hc.name, nullptr, t);
            c->host = &hc;
            Symbol &s = m_scopes.front()->names[hc.name.toLower()];
            s.kind = Symbol::Kind::TypeName;
            s.name = hc.name;
            s.type = t;
            classes.push_back({&hc, c});
        }
    }
    for (const auto &unit : m_engine.units()) {
        for (const HostEnumeration &he : unit->enumerations()) {
            Type *t = newType(TypeKind::Enum, he.name);
            for (const HostEnumElement &element : he.elements) {
                t->enumNames.append(element.name);
                t->enumValues.append(element.value);
            }
            Symbol &s = m_scopes.front()->names[he.name.toLower()];
            s.kind = Symbol::Kind::TypeName;
            s.name = he.name;
            s.type = t;
            for (const HostEnumElement &element : he.elements) {
                Symbol &e = m_scopes.front()->names[element.name.toLower()];
                e.kind = Symbol::Kind::Constant;
                e.name = element.name;
                e.type = t;
                e.value.i = element.value;
            }
        }
    }
    for (const auto &unit : m_engine.units()) {
        for (const HostSynonym &hs : unit->synonyms()) {
            const Type *target = resolveHostType(hs.type, m_tok);
            const QString key = hs.name.toLower();
            // Tests with contains first, since indexing a name that is missing would insert it.
            const Symbol *existing = m_scopes.front()->names.contains(key) ? &m_scopes.front()->names[key] : nullptr;
            // Only the kinds are compared: a synonym for a type of the same kind leaves the
            // existing entry alone, one of another kind replaces it.
            if (existing && existing->kind == Symbol::Kind::TypeName) {
                // a synonym repeating an engine type of the same meaning is accepted
                if (existing->type->kind == target->kind)
                    continue;
            }
            Symbol &s = m_scopes.front()->names[key];
            s.kind = Symbol::Kind::TypeName;
            s.name = hs.name;
            s.type = target;
        }
    }
    // Makes a routine whose work is done by the host: it counts as defined without a body. A null
    // result type stands for a procedure.
    const auto hostRoutine = [&](const HostFunction &hf, ClassInfo *owner) {
        RoutineInfo *r = newRoutine(hf.name, m_tok);
        r->host = &hf;
        r->owner = owner;
        r->defined = true;
        r->overloaded = hf.overloaded;
        r->deprecated = hf.deprecated;
        r->result = hf.resultType.isEmpty() ? nullptr : resolveHostType(hf.resultType, m_tok);
        for (const HostParam &hp : hf.params)
            r->params.push_back(ParamInfo{hp.name, resolveHostType(hp.type, m_tok), hp.mode, hp.hasDefault, hp.defaultValue});
        return r;
    };
    for (const PendingClass &pc : classes) {
        ClassInfo *c = pc.cls;
        // A class without a named ancestor comes under TObject and so receives the destructor's
        // slot 0. The named ancestor may also be one of the engine's own classes, for example
        // Exception.
        ClassInfo *parent = pc.host->ancestor.isEmpty() ? p.rootClass : p.classByKey.value(pc.host->ancestor.toLower());
        if (!parent)
            errorAt(m_tok, QStringLiteral("Unknown class \"%1\"").arg(pc.host->ancestor));
        c->parent = parent;
    }
    // inherited members in ancestor order: a class is completed after its parent
    QSet<const ClassInfo *> done;
    // Completes the parent first by calling itself, so the copies below hold the inherited members
    // whatever the order of registration. A parent from the engine is not in this list and is
    // already complete.
    std::function<void(const PendingClass &)> complete = [&](const PendingClass &pc) {
        if (done.contains(pc.cls))
            return;
        // Marked before the parent is visited, so that ancestors naming each other in a circle
        // cannot recurse without end.
        done.insert(pc.cls);
        for (const PendingClass &other : classes) {
            if (other.cls == pc.cls->parent)
                complete(other);
        }
        ClassInfo *c = pc.cls;
        c->fields = c->parent->fields;
        c->vtable = c->parent->vtable;
        for (const HostMethod &hm : pc.host->methods) {
            RoutineInfo *r = hostRoutine(hm, c);
            r->visibility = hm.visibility;
            r->isConstructor = hm.kind == MethodKind::Constructor;
            r->isDestructor = hm.kind == MethodKind::Destructor;
            if (r->isDestructor) {
                r->vtableIndex = 0;
                r->isVirtual = true;
                // Replaces the inherited destructor in this class's own copy of the table; the
                // parent's table is not touched.
                c->vtable[0] = r;
                c->hostDestructor = r;
            }
            c->methods.push_back(r);
        }
        // Properties and operators come after the methods, because their accessors are looked up
        // among the methods just added and the inherited ones.
        for (const HostProperty &hp : pc.host->properties) {
            PropertyInfo prop;
            prop.name = hp.name;
            prop.type = resolveHostType(hp.type, m_tok);
            prop.reader = hp.readAccessor.isEmpty() ? nullptr : c->findMethod(hp.readAccessor.toLower());
            prop.writer = hp.writeAccessor.isEmpty() ? nullptr : c->findMethod(hp.writeAccessor.toLower());
            if ((!hp.readAccessor.isEmpty() && !prop.reader) || (!hp.writeAccessor.isEmpty() && !prop.writer))
                errorAt(m_tok, QStringLiteral("Unknown accessor of property \"%1.%2\"").arg(c->name, hp.name));
            for (const HostParam &index : hp.indexes)
                prop.indexTypes.append(resolveHostType(index.type, m_tok));
            prop.isDefault = hp.isDefault;
            prop.visibility = hp.visibility;
            c->properties.push_back(prop);
        }
        for (const HostClassOperator &op : pc.host->operators) {
            RoutineInfo *m = c->findMethod(op.methodName.toLower());
            if (!m)
                errorAt(m_tok, QStringLiteral("Unknown method \"%1.%2\"").arg(c->name, op.methodName));
            c->operators.insert(op.op, m);
        }
    };
    for (const PendingClass &pc : classes)
        complete(pc);

    // Collected in lower case for the constants further down: an internal constant must not take a
    // name that the engine evaluates itself.
    QSet<QString> builtinNames;
    for (const BuiltinInfo &info : builtinList())
        builtinNames.insert(info.name.toLower());
    for (const auto &unit : m_engine.units()) {
        for (const HostFunction &hf : unit->functions()) {
            // entries without a handler (the "n____x" listings) are for the workbench only
            if (!hf.handler || hf.name.startsWith(QLatin1String("n____x"), Qt::CaseInsensitive))
                continue;
            RoutineInfo *r = hostRoutine(hf, nullptr);
            // Functions of the same name from several units gather under one symbol as overloads.
            Symbol &s = m_scopes.front()->names[r->key];
            // A name held so far by another kind of symbol is taken over, and the reset keeps its
            // old type and value from clinging to the routine entry.
            if (s.kind != Symbol::Kind::Routines)
                s = Symbol();
            s.kind = Symbol::Kind::Routines;
            s.name = hf.name;
            s.routines.push_back(r);
        }
        for (const HostConstant &hc : unit->constants()) {
            // an internal constant is known to scripts by its bare name, unless the engine evaluates that name itself
            const bool internal = hc.name.startsWith(QLatin1String("n____x"), Qt::CaseInsensitive);
            // The prefix has six characters, so "n____xAbc" becomes "Abc".
            const QString name = internal ? hc.name.mid(6) : hc.name;
            const QString key = name.toLower();
            if (internal && builtinNames.contains(key))
                continue;
            // Enumeration elements are constants too, so they also win over a later constant of
            // the same name. A type or routine of that name is replaced instead.
            if (m_scopes.front()->names.contains(key) && m_scopes.front()->names[key].kind == Symbol::Kind::Constant)
                continue; // the first registration stays
            const Type *t = resolveHostType(hc.type, m_tok);
            Symbol &s = m_scopes.front()->names[key];
            s = Symbol();
            s.kind = Symbol::Kind::Constant;
            s.name = name;
            s.type = t;
            // The conversion gives an expression node; only its value is copied into the symbol,
            // and the node goes at the end of the round.
            ExprPtr value = makeConstantFromVariant(m_tok, t, hc.value);
            s.value = static_cast<ConstExpr &>(*value).value;
        }
        for (const HostBinaryOperator &op : unit->binaryOperators()) {
            m_operatorTypes.push_back(
                {&op, {resolveHostType(op.leftType, m_tok), resolveHostType(op.rightType, m_tok)}});
        }
    }
}

// ---------------------------------------------------------------- program

bool Compiler::compile(const QString &text)
{
    // The main text gets index 0, which checkWatch and the source state below rely on.
    p.sources = QStringList{mainModuleName};
    auto mainState = std::make_unique<RoutineState>();
    // The main program has a routine state of its own at the bottom of the stack, so global
    // variables get slots just as local ones do. It must exist before the first declaration, which
    // asks for state().level.
    m_states.push_back(std::move(mainState));
    try {
        setUpBuiltins();
        attachUnits();
        // Second on the stack, above the engine names. parseDeclaration recognises the top level
        // by exactly these two scopes.
        pushScope(); // globals
        SourceState main;
        main.lexer = std::make_unique<Lexer>(text);
        main.name = mainModuleName;
        main.index = 0;
        m_sources.push_back(std::move(main));
        // Loads the first token; the source must be on the stack by then, and the parser expects
        // m_tok to be set.
        advance();
        parseTopLevel();
        // After an error, skipped text may have held the uses of a variable, so hints on globals
        // would mislead.
        if (m_errors == 0)
            hintUnused(*m_scopes.back());
    } catch (const CompileAbort &) {
        // A compile that broke off before the watched position still offers suggestions from the
        // names known so far.
        if (m_watchLine >= 0 && !m_snapshot.taken)
            takeSnapshot();
        return false;
    }
    if (m_errors > 0)
        return false;
    for (const RoutineInfo &r : p.routines) {
        // A body marks its routine as defined, so what is left here was only announced. This can
        // be judged only after the whole text, as a body may come at its very end. The first such
        // routine ends the compile.
        if (!r.defined && !r.host && r.isForward) {
            Token at;
            at.line = r.line;
            at.column = r.column;
            at.source = r.source;
            // errorAt always throws and the handler above is already left, so the exception is
            // caught on the spot.
            try {
                errorAt(at, QStringLiteral("The forward declaration of \"%1\" has no body").arg(r.name));
            } catch (const CompileAbort &) {
                return false;
            }
        }
    }
    // Read after parsing, when all declarations, also those of units, have taken their slots.
    p.globalSize = state().slotCount;
    p.globalInit = state().initSlots;
    return true;
}

// Moves the queued initial values to the end of the block, which makes them run where the
// declaration stands among the statements. The queue is cleared afterwards, since moving leaves
// empty entries behind.
void Compiler::takePendingInits(BlockStmt &block)
{
    for (StmtPtr &init : m_pendingInits)
        block.body.push_back(std::move(init));
    m_pendingInits.clear();
}

// Declarations and statements may alternate at this level. Statements, also those of included
// texts and units, are collected in one main block in the order they are read, which is why a
// unit's statements run before the text that follows its "uses".
void Compiler::parseTopLevel()
{
    auto main = node<BlockStmt>(m_tok);
    // A stop signal ends a long compile on the main thread (where nothing else
    // could hear it) between two items; a worker's compile is left alone.
    const bool onMainThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    while (m_tok.kind != TokenKind::End) {
        if (onMainThread)
            ThrowIfRunInterrupted();
        // Comes before the recovery point is taken, so that the point does not count the scope of
        // a unit that has already ended.
        closeFinishedUnits();
        const RecoveryPoint point = recoveryPoint();
        // Noted now, because after a failure the current token is no longer the one the item began
        // with.
        const bool routine = m_tok.isWord("procedure") || m_tok.isWord("function") || m_tok.isWord("constructor")
                             || m_tok.isWord("destructor");
        try {
            // Closes a unit or the program but does not stop the loop; only the end of the text
            // does.
            if (m_tok.isWord("end") && peek().is(".")) {
                advance();
                advance();
                continue;
            }
            if (accept(";"))
                continue;
            if (parseDeclaration()) {
                // A var or const section leaves its assignments in the queue; they must enter the
                // main block before the next statement does.
                takePendingInits(*main);
                continue;
            }
            StmtPtr s = parseStatement();
            if (s)
                main->body.push_back(std::move(s));
            // The last statement of the text needs no separator.
            if (m_tok.kind != TokenKind::End && !accept(";") && !accept("."))
                error(QStringLiteral("\";\" expected"));
        } catch (const CompileAbort &) {
            // Without terminators the skip ends behind the next ";" outside a block or at the end
            // of the text, so the loop moves forward after each failure.
            recover(point, {});
            // a routine whose heading failed: its body goes with it
            if (routine && m_tok.isWord("begin"))
                recover(point, {});
        }
    }
    // the units' finalization parts run after the program, the last unit's first
    for (auto it = m_finalizations.rbegin(); it != m_finalizations.rend(); ++it)
        main->body.push_back(std::move(*it));
    p.main = std::move(main);
}

// Declarations allowed at the top level and before a routine's body.
bool Compiler::parseDeclaration()
{
    // Each branch either consumes a whole declaration or, when the result is false, leaves the
    // current token alone for the caller to try as a statement.
    if (m_tok.isWord("var")) {
        advance();
        parseVarSection(false);
        return true;
    }
    // The routine is null only in the main program's state; inside a routine,
    // parseLocalDeclaration handles this word.
    if (m_tok.isWord("declare") && state().routine == nullptr) {
        advance();
        parseVarSection(true);
        return true;
    }
    if (m_tok.isWord("const")) {
        advance();
        parseConstSection();
        return true;
    }
    if (m_tok.isWord("type")) {
        advance();
        parseTypeSection();
        return true;
    }
    if (m_tok.isWord("procedure") || m_tok.isWord("function") || m_tok.isWord("constructor")
        || m_tok.isWord("destructor")) {
        parseRoutine();
        return true;
    }
    // "class" alone could begin something else, so the next token is looked at before anything is
    // consumed.
    if (m_tok.isWord("class") && (peek().isWord("procedure") || peek().isWord("function"))) {
        advance(); // the body of a class method: "class function TClass.Name"
        parseRoutine();
        return true;
    }
    if (m_tok.isWord("uses")) {
        parseUses();
        return true;
    }
    if (m_tok.isWord("unit")) {
        advance();
        // The name, with parts after dots as in "unit A.B;", is checked for form and dropped: a
        // unit is known by the name its user wrote after "uses".
        expectIdentifier();
        while (accept("."))
            expectIdentifier();
        expect(";");
        return true;
    }
    if (!m_sources.empty() && m_sources.back().isUnit) {
        // a unit's initialization part runs where the unit is used, as its other statements do;
        // its finalization part runs after the program
        if (m_tok.isWord("initialization")) {
            // Only the word is passed; the statements after it are then read by the loop in
            // parseTopLevel like any others.
            advance();
            return true;
        }
        if (m_tok.isWord("finalization")) {
            advance();
            // Kept apart until parseTopLevel appends these blocks at the very end. The closing
            // "end" is left unread, and the top-level loop takes it together with the ".".
            m_finalizations.push_back(parseStatementList({"end"}));
            return true;
        }
    }
    if (m_tok.isWord("interface") || m_tok.isWord("implementation")) {
        // routine headers in an interface section are declared ahead of their bodies
        m_inInterface = m_tok.isWord("interface");
        // what a unit declares in its implementation part is its own
        SourceState &source = m_sources.back();
        // The first "implementation" of a unit opens its private scope, on top of the global one
        // where its interface names stay visible to others. With more than two scopes, as when the
        // unit is used from another's implementation part, no further one is opened.
        if (!m_inInterface && source.isUnit && !source.privateScope && m_scopes.size() == 2) {
            pushScope();
            source.privateScope = m_scopes.back().get();
        }
        advance();
        return true;
    }
    return false;
}

void Compiler::parseUses()
{
    const Token at = m_tok;
    advance();
    QStringList names;
    do {
        names.append(expectIdentifier());
    } while (accept(","));
    // Tested but not consumed: were the ";" passed now, the next token of the current text would
    // be read ahead of the units' texts.
    if (!m_tok.is(";"))
        error(QStringLiteral("\";\" expected"));
    // the unit texts come right after the ";", first unit first
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const QString &name = *it;
        // A unit's text is compiled once, however many others use it.
        if (m_doneUnits.contains(name.toLower()))
            continue;
        // a unit named earlier in the same list and not begun yet is compiled now
        const auto waiting = std::find_if(m_sources.begin(), m_sources.end(), [&](const SourceState &open) {
            return open.isUnit && !open.started && open.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // If the main text uses A and B, and A itself uses B, then B is still waiting below A. It
        // is moved above A, so that its declarations are known before A goes on; the flag to
        // restore afterwards is now A's.
        if (waiting != m_sources.end()) {
            SourceState moved = std::move(*waiting);
            m_sources.erase(waiting);
            moved.outerInInterface = m_inInterface;
            m_sources.push_back(std::move(moved));
            continue;
        }
        const QString content = fetchSource(m_units, name, at, QStringLiteral("Unit \"%1\" not found").arg(name));
        // Tokens already queued would be delivered before the unit's first token and tear the
        // order of the texts apart.
        if (!m_ahead.empty())
            errorAt(at, QStringLiteral("\";\" expected"));
        pushSource(name, content, true, at);
    }
    // Now the first token comes from the topmost unit, or from the text after the ";" when no unit
    // was pushed.
    advance(); // the ";"
}

void Compiler::parseVarSection(bool declareKeyword)
{
    // one or more "a, b: T [:= v];" lines, also "a T := v;" in the PL/SQL form
    do {
        std::vector<std::pair<QString, Token>> names;
        // The token is stored before the name is read, because expectIdentifier moves on and the
        // position would be lost.
        names.emplace_back(QString(), m_tok);
        names.back().first = expectIdentifier();
        while (accept(",")) {
            names.emplace_back(QString(), m_tok);
            names.back().first = expectIdentifier();
        }
        const Type *type = nullptr;
        // The colon may be missing when a type name follows directly, as in "x integer".
        if (accept(":") || (m_tok.kind == TokenKind::Identifier && !m_tok.is(":="))) {
            try {
                type = parseType();
            } catch (const CompileAbort &) {
                // the type's fault is the one error: the names stay known (as variants), so
                // their uses raise no further "Unknown name" errors
                for (const auto &[name, at] : names) {
                    Symbol &s = declare(name, Symbol::Kind::Variable, at);
                    s.type = p.typeVariant;
                    s.slot = allocate(p.typeVariant);
                    s.used = true;
                }
                throw;
            }
        }
        ExprPtr init;
        Token initAt = m_tok;
        if (accept(":=") || accept("=") || acceptWord("default")) {
            // With a type, the value is read to suit it; without one, the type comes from the
            // value, so "x := 5" makes x an integer. nil tells nothing about a type and ends in
            // the error below.
            init = type ? parseValueFor(type) : parseExpression();
            if (!type)
                type = init->type->kind == TypeKind::Nil ? nullptr : init->type;
        }
        if (!type)
            error(QStringLiteral("Type expected"));
        const Symbol *first = nullptr;
        for (const auto &[name, at] : names) {
            Symbol &s = declare(name, Symbol::Kind::Variable, at);
            s.type = type;
            s.slot = allocate(type);
            if (init || first) {
                // "a, b: T := v" evaluates v once: a gets it, and b gets a's value
                ExprPtr value = first ? makeVariable(at, *first) : std::move(init);
                StmtPtr assign = makeAssignment(initAt, makeVariable(at, s), std::move(value));
                // initial values run where the declaration stands
                m_pendingInits.push_back(std::move(assign));
                if (!first)
                    first = &s;
            }
        }
        // After a plain "var", a further line must show ":" or "," behind its name. Otherwise the
        // statement "x := 1;" after the section would be read as one more variable. In the
        // "declare" form a second name, the type, is enough.
        expect(";");
    } while (m_tok.kind == TokenKind::Identifier && !isKeyword(m_tok.key)
             && (peek().is(":") || peek().is(",") || (declareKeyword && peek().kind == TokenKind::Identifier)));
}

void Compiler::parseConstSection()
{
    do {
        const Token at = m_tok;
        const QString name = expectIdentifier();
        const Type *type = nullptr;
        if (accept(":"))
            type = parseType();
        if (!accept("=") && !accept(":="))
            error(QStringLiteral("\"=\" expected"));
        // a typed constant array, set or record: a read-only variable that holds the listed values from its declaration on
        const auto declareReadOnly = [&](const Type *variableType, const Token &valueAt, ExprPtr value) {
            // Constants of these types do not fit into a symbol's value, so they take a slot and
            // are filled at run time.
            Symbol &s = declare(name, Symbol::Kind::Variable, at);
            s.type = variableType;
            s.slot = allocate(variableType);
            s.used = true; // a constant nothing reads is no unused variable
            m_pendingInits.push_back(makeAssignment(valueAt, makeVariable(at, s), std::move(value)));
            s.readOnly = true; // only its initialisation writes it
            expect(";");
        };
        const Token valueAt = m_tok;
        if (type && (type->kind == TypeKind::StaticArray || type->kind == TypeKind::DynArray || type->kind == TypeKind::Set
                     || type->kind == TypeKind::Record)) {
            declareReadOnly(type, valueAt, parseValueFor(type));
            // In a do loop this goes to the condition at the bottom, so a further constant of the
            // section is still looked for.
            continue;
        }
        ExprPtr value = parseExpression();
        // A value in brackets without a stated type is a set only if its items allow one; with
        // null from constructorSetType it goes through the tests for ordinary constants.
        if (const auto *list = dynamic_cast<const ArrayOfConstExpr *>(value.get()); list && !type) {
            // a set constructor, `const Vowels = ['a', 'e'];`: a constant of its set type
            if (const Type *setType = constructorSetType({list}, valueAt)) {
                declareReadOnly(setType, valueAt, std::move(value));
                continue;
            }
        }
        // Converting first means that the constant keeps the stated type: "X: Float = 1" is stored
        // as a Float, not as an Integer.
        if (type)
            value = coerce(std::move(value), type, at);
        if (!value->isConstant())
            errorAt(at, QStringLiteral("Constant expression expected"));
        Symbol &s = declare(name, Symbol::Kind::Constant, at);
        s.type = value->type;
        s.value = static_cast<ConstExpr &>(*value).value;
        expect(";");
    } while (m_tok.kind == TokenKind::Identifier && !isKeyword(m_tok.key) && (peek().is("=") || peek().is(":")));
}

void Compiler::parseTypeSection()
{
    do {
        const Token at = m_tok;
        const QString name = expectIdentifier();
        expect("=");
        const Type *t = nullptr;
        // "class of" introduces a class reference and is left to parseType, hence the look ahead.
        if (m_tok.isWord("class") && !peek().isWord("of")) {
            // declared first, so that the class may name itself
            t = parseClass(name);
        } else if (m_tok.isWord("interface")) {
            t = parseInterface(name);
        } else if (m_tok.isWord("record")) {
            // declared first, so that its methods and a dynamic array field may name it
            t = parseRecord(name, &at);
        } else {
            // The name is declared only after its type was read, so such a type cannot refer to
            // itself. For a plain type name the result is the existing Type, which makes the new
            // name an alias.
            t = parseType(name);
            Symbol &s = declare(name, Symbol::Kind::TypeName, at);
            s.type = t;
        }
        expect(";");
    } while (m_tok.kind == TokenKind::Identifier && !isKeyword(m_tok.key) && peek().is("="));
}

const Type *Compiler::parseType(const QString &name)
{
    if (m_tok.isWord("class") && peek().isWord("of")) {
        // a class reference, `class of TAnimal`: holds TAnimal or one of its descendants
        advance();
        advance();
        const Token at = m_tok;
        const QString className = expectIdentifier();
        const Type *classType = typeByName(className.toLower());
        if (!classType || classType->kind != TypeKind::Class || classType->cls->isInterface)
            errorAt(at, QStringLiteral("Class expected but \"%1\" found").arg(className));
        // Unnamed references to the same class go through classRefType; a named one gets a Type of
        // its own.
        if (name.isEmpty())
            return classRefType(classType->cls);
        Type *t = newType(TypeKind::ClassRef, name);
        t->cls = classType->cls;
        return t;
    }
    if (m_tok.isWord("array")) {
        advance();
        if (accept("[")) {
            // one index range per dimension: `low..high` or an enumeration or Boolean type;
            // `array[a, b] of T` is `array[a] of array[b] of T`
            struct Dimension
            {
                qint64 low = 0;
                qint64 high = -1;
                const Type *indexType = nullptr;
            };
            std::vector<Dimension> dimensions;
            do {
                Dimension d;
                // A type name may stand for a whole range. When ".." or "." follows, the
                // identifier begins a bound expression instead and must not be taken as a type.
                const Type *named = nullptr;
                if (m_tok.kind == TokenKind::Identifier && !peek().is("..") && !peek().is("."))
                    named = typeByName(m_tok.key);
                if (named && (named->kind == TypeKind::Enum || named->kind == TypeKind::Boolean)) {
                    advance();
                    d.indexType = named;
                    // The range runs from the first to the last listed element, or 0 to 1 for
                    // Boolean.
                    d.low = named->kind == TypeKind::Boolean ? 0 : named->enumValues.value(0);
                    d.high = named->kind == TypeKind::Boolean ? 1 : named->enumValues.value(named->enumValues.size() - 1);
                } else if (named && named->kind == TypeKind::Integer && named->high >= named->low) {
                    advance();
                    // "array[Byte] of T" gets 0..255 this way. Integer passes this branch as well,
                    // but its span of 4294967295 then fails the size limit below.
                    d.low = named->low;
                    d.high = named->high;
                } else {
                    ExprPtr low = parseExpression();
                    expect("..");
                    ExprPtr high = parseExpression();
                    if (!low->isConstant() || !high->isConstant() || !low->type->isOrdinal())
                        error(QStringLiteral("Constant bounds expected"));
                    d.low = static_cast<ConstExpr &>(*low).value.i;
                    d.high = static_cast<ConstExpr &>(*high).value.i;
                    if (low->type->kind != TypeKind::Integer)
                        d.indexType = low->type;
                }
                dimensions.push_back(d);
            } while (accept(","));
            expect("]");
            expectWord("of");
            const Type *element = parseType();
            // Built from the last dimension inwards. For "array[1..2, 0..4] of String" the first
            // round makes 0..4 of String and the second 1..2 of that array, which is the type
            // returned.
            for (auto d = dimensions.rbegin(); d != dimensions.rend(); ++d) {
                Type *t = newType(TypeKind::StaticArray, name.isEmpty() ? QStringLiteral("array") : name);
                t->low = d->low;
                t->high = d->high;
                t->indexType = d->indexType;
                // The limit holds for each dimension on its own and compares the difference of the
                // bounds, so 0..10000000 is just accepted.
                if (t->high - t->low > 10'000'000)
                    error(QStringLiteral("Array too large"));
                t->element = element;
                element = t;
            }
            return element;
        }
        expectWord("of");
        if (acceptWord("const"))
            return p.typeArrayOfConst;
        return dynArrayOf(parseType());
    }
    if (m_tok.isWord("record"))
        return parseRecord(name);
    if (m_tok.isWord("procedure") || m_tok.isWord("function")) {
        // a procedural type: `procedure(x: Integer)`, `function(s: string): Integer of object`
        const QString kind = m_tok.key;
        const Token at = m_tok;
        advance();
        // The routine record serves only as a holder for parameters and result; it is not declared
        // as a symbol and gets no body.
        RoutineInfo *signature = newRoutine(name.isEmpty() ? kind : name, at);
        parseSignature(signature, kind);
        Type *t = newType(TypeKind::Routine, name.isEmpty() ? kind : name);
        t->signature = signature;
        if (acceptWord("of")) {
            expectWord("object");
            t->ofObject = true;
        }
        return t;
    }
    if (m_tok.is("("))
        return parseEnum(name);
    if (m_tok.isWord("set"))
        return parseSet(name);
    const Token at = m_tok;
    // A number, a text, a minus sign or a ".." after the first token can only begin a range. This
    // must be asked before the name is read as a type, since a bound may be a named constant.
    if (m_tok.kind == TokenKind::Integer || m_tok.kind == TokenKind::String || m_tok.is("-") || peek().is(".."))
        return parseSubrange(name);
    const QString typeName = expectIdentifier();
    const Type *t = typeByName(typeName.toLower());
    if (!t)
        errorAt(at, QStringLiteral("Unknown type \"%1\"").arg(typeName));
    return t;
}

// `1..10`, `'a'..'z'`, `clRed..clBlue`: a type of the bounds' kind that keeps its bounds for
// Low, High and SizeOf; an integer stored in one is checked against them.
const Type *Compiler::parseSubrange(const QString &name)
{
    const Token at = m_tok;
    ExprPtr first = parseExpression();
    expect("..");
    ExprPtr last = parseExpression();
    if (!first->isConstant() || !last->isConstant())
        errorAt(at, QStringLiteral("Constant bounds expected"));
    // Bounds of characters are not kept: "'a'..'z'" is taken as the whole Char type.
    if (first->type->kind == TypeKind::String && last->type->kind == TypeKind::String)
        return m_char;
    // Both bounds must be ordinals of the same kind; only then are their values read as integers.
    if (!first->type->isOrdinal() || first->type->kind != last->type->kind)
        errorAt(at, QStringLiteral("Constant bounds expected"));
    const qint64 low = static_cast<ConstExpr &>(*first).value.i;
    const qint64 high = static_cast<ConstExpr &>(*last).value.i;
    if (high < low)
        errorAt(at, QStringLiteral("Constant bounds expected"));
    if (first->type->kind != TypeKind::Integer)
        return first->type; // a part of an enumeration or of Boolean is taken as the whole
    Type *t = newType(TypeKind::Integer, name.isEmpty() ? QStringLiteral("Integer") : name);
    t->low = low;
    t->high = high;
    return t;
}

// A visibility word in a record: records show every member, so it is read and passed over.
bool Compiler::acceptSectionWord()
{
    for (const char *word : {"private", "protected", "public", "published"}) {
        if (acceptWord(word))
            return true;
    }
    return false;
}

const Type *Compiler::parseRecord(const QString &name, const Token *declareAt)
{
    expectWord("record");
    Type *t = newType(TypeKind::Record, name.isEmpty() ? QStringLiteral("record") : name);
    // Declared before the fields are read. An unnamed record, or one reached through parseType,
    // passes no token and is left to the caller to name.
    if (declareAt)
        declare(name, Symbol::Kind::TypeName, *declareAt).type = t;
    // a record holds itself only through a dynamic array: a field of its own type would never end
    const auto holds = [t](const Type *type, const auto &self) -> bool {
        if (type == t)
            return true;
        if (type->kind == TypeKind::StaticArray)
            return self(type->element, self);
        if (type->kind == TypeKind::Record)
            return std::any_of(type->fields.begin(), type->fields.end(),
                               [&](const FieldInfo &field) { return self(field.type, self); });
        return false;
    };
    while (!m_tok.isWord("end")) {
        const RecoveryPoint point = recoveryPoint();
        try {
            if (acceptSectionWord())
                continue;
            if (m_tok.isWord("procedure") || m_tok.isWord("function")) {
                // a method: a routine whose first parameter is the record it is called on
                const QString kind = m_tok.key;
                advance();
                const Token mat = m_tok;
                RoutineInfo *r = newRoutine(expectIdentifier(), mat);
                r->recordOwner = t;
                r->level = state().level + 1;
                // Self comes first and by reference, so a method can change its record. For this
                // reason parseRecordMethodBody compares with one parameter more than the body's
                // heading shows.
                r->params.push_back(ParamInfo{QStringLiteral("Self"), t, ParamMode::Var, false, {}});
                parseSignature(r, kind);
                expect(";");
                while (acceptWord("overload") || acceptWord("inline") || acceptWord("static"))
                    expect(";");
                t->methods.push_back(r);
                continue;
            }
            QStringList names{expectIdentifier()};
            while (accept(","))
                names.append(expectIdentifier());
            expect(":");
            const Token typeAt = m_tok;
            const Type *fieldType = parseFieldType();
            if (holds(fieldType, holds))
                errorAt(typeAt, QStringLiteral("A record cannot hold itself; an array of it can"));
            // The index is the count of fields before this one, which is the field's position in
            // the record; names of one group get successive numbers.
            for (const QString &n : names)
                t->fields.push_back(FieldInfo{n, fieldType, int(t->fields.size()), Visibility::Public});
            // The last field may stand without a ";" before "end".
            if (!accept(";"))
                break;
        } catch (const CompileAbort &) {
            // At the end of the text there is nothing left to skip, and the loop waiting for "end"
            // would not finish.
            if (m_tok.kind == TokenKind::End)
                throw;
            recover(point, {"end"});
        }
    }
    expectWord("end");
    return t;
}

// `set of TEnum`, `set of Boolean`, `set of 1..10`, `set of (a, b)`, `set of Char`,
// `set of Byte`, `set of 'a'..'z'`: at most 256 elements, one bit each.
const Type *Compiler::parseSet(const QString &name)
{
    expectWord("set");
    expectWord("of");
    const Token at = m_tok;
    const Type *base = nullptr;
    qint64 low = 0;
    qint64 high = -1;
    const Type *named = m_tok.kind == TokenKind::Identifier && !peek().is("..") ? typeByName(m_tok.key) : nullptr;
    // Compared by address: Char is of the String kind and Byte of the Integer kind, and other
    // types of those kinds are refused further down.
    if (named == m_char || named == m_byte) {
        // the characters and the bytes: the ordinals 0 to 255
        advance();
        return newSetType(named, 0, 255, name, at);
    }
    if (m_tok.is("(") || named) {
        // An enumeration written in place consumes its own tokens, while a type name has only been
        // looked at and is passed next.
        base = named ? named : parseEnum(QString());
        if (named)
            advance();
        if (base->kind != TypeKind::Boolean && (base->kind != TypeKind::Enum || base->enumValues.isEmpty()))
            errorAt(at, QStringLiteral("A set needs an enumeration, a boolean or constant bounds"));
        if (name.isEmpty())
            return setTypeOver(base, at);
        // Elements may be given values in any order, as in (a = 5, b = 2), so the smallest and
        // largest are searched for; the first and last would give 5 to 2 here.
        low = base->kind == TypeKind::Boolean ? 0 : *std::min_element(base->enumValues.begin(), base->enumValues.end());
        high = base->kind == TypeKind::Boolean ? 1 : *std::max_element(base->enumValues.begin(), base->enumValues.end());
    } else {
        ExprPtr first = parseExpression();
        expect("..");
        ExprPtr last = parseExpression();
        // an ordinal constant, or a character constant by its code
        const auto bound = [](const Expr &e, qint64 &value) {
            // Brings both forms of bound to an integer: 'a'..'z' becomes 97 to 122 by character
            // code, an ordinal keeps its value. A text of another length than one is no bound.
            if (!e.isConstant())
                return false;
            const Value &constant = static_cast<const ConstExpr &>(e).value;
            if (e.type->kind == TypeKind::String && constant.s.size() == 1)
                value = constant.s.at(0).unicode();
            else if (e.type->isOrdinal())
                value = constant.i;
            else
                return false;
            return true;
        };
        if (!bound(*first, low) || !bound(*last, high) || first->type != last->type)
            errorAt(at, QStringLiteral("A set needs an enumeration, a boolean or constant bounds"));
        base = first->type->kind == TypeKind::String ? m_char : first->type;
    }
    return newSetType(base, low, high, name, at);
}

// Gives the unnamed set over a whole enumeration or Boolean. It repeats the check of the base
// because constructorSetType passes types it took from expressions.
const Type *Compiler::setTypeOver(const Type *base, const Token &at)
{
    if (base->kind == TypeKind::Boolean)
        return newSetType(base, 0, 1, QString(), at);
    if (base->kind != TypeKind::Enum || base->enumValues.isEmpty())
        errorAt(at, QStringLiteral("A set needs an enumeration, a boolean or constant bounds"));
    return newSetType(base, *std::min_element(base->enumValues.begin(), base->enumValues.end()),
                      *std::max_element(base->enumValues.begin(), base->enumValues.end()), QString(), at);
}

const Type *Compiler::newSetType(const Type *base, qint64 low, qint64 high, const QString &name, const Token &at)
{
    // Subtracts as unsigned numbers, since the signed difference of far apart bounds could
    // overflow. The difference is one less than the count, hence the ">=": with a limit of 256,
    // both 0..255 and 1..256 fit.
    if (high < low || quint64(high) - quint64(low) >= quint64(SetMembers::MaxElements))
        errorAt(at, QStringLiteral("A set may have at most %1 elements").arg(SetMembers::MaxElements));
    // the texts of a set of Char are its characters
    const QString baseName = base->kind == TypeKind::String ? QStringLiteral("Char") : base->name;
    Type *t = newType(TypeKind::Set, name.isEmpty() ? QStringLiteral("set of %1").arg(baseName) : name);
    t->element = base;
    t->low = low;
    t->high = high;
    return t;
}

// An enumeration or Boolean item in any of the lists decides the base, even when it is not the
// first. Failing that, a text as the first item gives a set of Char. An empty list or one of
// numbers gives null, and the caller decides what it is.
const Type *Compiler::constructorSetType(std::initializer_list<const ArrayOfConstExpr *> lists, const Token &at)
{
    const Type *base = nullptr;
    const Type *first = nullptr;
    for (const ArrayOfConstExpr *list : lists) {
        for (const ExprPtr &item : list->items) {
            if (!first)
                first = item->type;
            if (!base && (item->type->kind == TypeKind::Enum || item->type->kind == TypeKind::Boolean))
                base = item->type;
        }
    }
    if (base)
        return setTypeOver(base, at);
    if (first && first->kind == TypeKind::String)
        return newSetType(m_char, 0, SetMembers::MaxElements - 1, QString(), at);
    return nullptr;
}

const Type *Compiler::parseEnum(const QString &name)
{
    expect("(");
    Type *t = newType(TypeKind::Enum, name.isEmpty() ? QStringLiteral("enumeration") : name);
    qint64 next = 0;
    do {
        const Token at = m_tok;
        const QString element = expectIdentifier();
        if (accept("=")) {
            ExprPtr value = parseExpression();
            if (!value->isConstant() || value->type->kind != TypeKind::Integer)
                errorAt(at, QStringLiteral("Constant integer expected"));
            // Numbering goes on from a stated value: (a, b = 5, c) gives 0, 5 and 6.
            next = static_cast<ConstExpr &>(*value).value.i;
        }
        t->enumNames.append(element);
        t->enumValues.append(next);
        // The elements become constants of the scope the type stands in, not of the type, so two
        // enumerations of one scope cannot share an element name.
        Symbol &s = declare(element, Symbol::Kind::Constant, at);
        s.type = t;
        s.value.i = next++;
    } while (accept(","));
    expect(")");
    return t;
}

const Type *Compiler::parseClass(const QString &name)
{
    const Token at = m_tok;
    expectWord("class");
    ClassInfo *parent = p.rootClass;
    // Noted before the "(" is consumed, as it later tells the forward form "TName = class;" from
    // "class(TParent);", which is a complete class without members.
    const bool namesParent = m_tok.is("(");
    std::vector<const ClassInfo *> interfaces;
    if (accept("(")) {
        // the parent class (when the first name is one), then the interfaces
        do {
            const Token parentAt = m_tok;
            const QString parentName = expectIdentifier();
            const Type *pt = typeByName(parentName.toLower());
            if (!pt || pt->kind != TypeKind::Class)
                errorAt(parentAt, QStringLiteral("Unknown class \"%1\"").arg(parentName));
            // Interfaces are collected, and a parent class is accepted only before the first of
            // them.
            if (pt->cls->isInterface)
                interfaces.push_back(pt->cls);
            else if (interfaces.empty() && parent == p.rootClass)
                parent = pt->cls;
            else
                errorAt(parentAt, QStringLiteral("Interface expected"));
        } while (accept(","));
        expect(")");
    }
    const QString key = name.toLower();
    Type *t = nullptr;
    ClassInfo *c = nullptr;
    // The entry leaves the list of forward classes, and its Type object is filled in instead of a
    // new one. Types that already point to it, such as fields declared in between, thereby see the
    // full class.
    if (Type *forward = m_forwardClasses.take(key); forward && m_scopes.back()->names.contains(key)) {
        // the declaration of a class named ahead by "TName = class;"
        t = forward;
        c = t->cls;
        c->parent = parent;
        // The forward form was made under TObject, so the copies taken then are replaced by those
        // of the parent named now.
        c->fields = parent->fields;
        c->vtable = parent->vtable;
    } else {
        t = newType(TypeKind::Class, name);
        c = newClass(name, parent, t);
        // Declared before the members are read, so that these can name the class.
        Symbol &s = declare(name, Symbol::Kind::TypeName, at);
        s.type = t;
        if (m_tok.is(";") && !namesParent) {
            m_forwardClasses.insert(key, t); // "TName = class;": declared further on
            return t;
        }
    }
    c->interfaces = interfaces;
    if (m_tok.is(";")) {
        checkInterfaces(c, at);
        return t; // "class(TParent);" with no members
    }
    Visibility visibility = Visibility::Public;
    // A section word sets the visibility of the members after it.
    const auto acceptSection = [&] {
        static constexpr std::pair<const char *, Visibility> sections[] = {
            {"private", Visibility::Private},
            {"protected", Visibility::Protected},
            {"public", Visibility::Public},
            {"published", Visibility::Published},
        };
        for (const auto &[word, sectionVisibility] : sections) {
            if (acceptWord(word)) {
                visibility = sectionVisibility;
                return true;
            }
        }
        return false;
    };
    while (!m_tok.isWord("end")) {
        // Outside the try on purpose of the loop: at the end of the text no recovery is possible,
        // and the error has to leave the loop.
        if (m_tok.kind == TokenKind::End)
            error(QStringLiteral("\"end\" expected"));
        if (acceptSection())
            continue;
        const RecoveryPoint point = recoveryPoint();
        try {
            parseClassMember(c, parent, visibility);
        } catch (const CompileAbort &) {
            // Stopping at section words as well as "end" keeps the visibility right for the
            // members after a faulty one.
            recover(point, {"end", "private", "protected", "public", "published"});
        }
    }
    expectWord("end");
    // Only now are all methods of the class known, so the interfaces can be checked against them.
    checkInterfaces(c, at);
    return t;
}

// Every method of the interfaces a class names (and of their ancestors) needs a method of
// the class or its ancestors.
void Compiler::checkInterfaces(const ClassInfo *c, const Token &at)
{
    for (const ClassInfo *i : c->interfaces) {
        for (const ClassInfo *ancestor = i; ancestor; ancestor = ancestor->parent) {
            for (const RoutineInfo *m : ancestor->methods) {
                // Ancestors of each interface are included, and a method inherited by the class is
                // enough.
                if (!c->implementation(m))
                    errorAt(at, QStringLiteral("No method \"%1\" declared in class \"%2\"").arg(m->name, c->name));
            }
        }
    }
}

// `IName = interface(IParent) ['{GUID}'] function F: T; procedure P(x: T); end`: methods that
// the classes naming the interface implement. A value of the interface's type holds such an
// object; a call of a method runs the object's class's method of that name.
const Type *Compiler::parseInterface(const QString &name)
{
    const Token at = m_tok;
    expectWord("interface");
    ClassInfo *parent = nullptr;
    if (accept("(")) {
        const Token parentAt = m_tok;
        const QString parentName = expectIdentifier();
        const Type *pt = typeByName(parentName.toLower());
        if (!pt || pt->kind != TypeKind::Class || !pt->cls->isInterface)
            errorAt(parentAt, QStringLiteral("Unknown interface \"%1\"").arg(parentName));
        parent = pt->cls;
        expect(")");
    }
    Type *t = newType(TypeKind::Class, name);
    ClassInfo *c = newClass(name, parent, t);
    c->isInterface = true;
    Symbol &s = declare(name, Symbol::Kind::TypeName, at);
    s.type = t;
    // "IName = interface;" is taken as a complete interface without methods of its own.
    if (m_tok.is(";"))
        return t;
    if (accept("[")) {
        parseExpression(); // the GUID
        expect("]");
    }
    while (!m_tok.isWord("end")) {
        if (m_tok.kind == TokenKind::End)
            error(QStringLiteral("\"end\" expected"));
        // Anything but a method ends the whole interface with an error, as the check stands before
        // the recovery point. It also guarantees that the call below adds a method.
        if (!m_tok.isWord("procedure") && !m_tok.isWord("function"))
            error(QStringLiteral("\"function\" expected"));
        const RecoveryPoint point = recoveryPoint();
        try {
            parseClassMember(c, parent, Visibility::Public);
            // parseClassMember has just appended the method, so back() is the one meant.
            c->methods.back()->defined = true; // no body: a call runs the implementing class's method
        } catch (const CompileAbort &) {
            recover(point, {"end"});
        }
    }
    expectWord("end");
    return t;
}

// A field's type. An unknown type name is reported and the field taken as a
// variant, so the uses of the field give no errors of their own.
const Type *Compiler::parseFieldType()
{
    const int errors = m_errors;
    try {
        return parseType();
    } catch (const CompileAbort &) {
        // Continues only if exactly one error was added and the ";" is next, so the field's line
        // is otherwise intact. A stop at the watched position adds no error and is passed on, as
        // is a fault in the middle of a type.
        if (m_errors != errors + 1 || m_errors >= maxErrors || !m_tok.is(";"))
            throw;
        return p.typeVariant;
    }
}

// One field, method or property of a class declaration.
void Compiler::parseClassMember(ClassInfo *c, ClassInfo *parent, Visibility visibility)
{
    const bool classMember = acceptWord("class");
    if (classMember && acceptWord("var")) {
        // class variables: one storage for the class and its descendants
        do {
            std::vector<std::pair<QString, Token>> names;
            do {
                const Token vat = m_tok;
                names.emplace_back(expectIdentifier(), vat);
            } while (accept(","));
            expect(":");
            const Type *varType = parseType();
            for (const auto &[varName, vat] : names) {
                // Fields and class variables of the class and its ancestors share one set of
                // names, so both are searched.
                if (c->findField(varName.toLower()) || findClassVar(c, varName.toLower()))
                    errorAt(vat, QStringLiteral("Name \"%1\" already exists").arg(varName));
                // Kept by class and not in a scope; the slot comes from the routine state around
                // the declaration, so all objects share the one storage.
                Symbol &s = m_classVars[c][varName.toLower()];
                s.kind = Symbol::Kind::Variable;
                s.name = varName;
                s.type = varType;
                s.level = state().level;
                s.slot = allocate(varType);
                s.line = vat.line;
                s.column = vat.column;
                s.source = vat.source;
            }
            expect(";");
        } while (m_tok.kind == TokenKind::Identifier && !isKeyword(m_tok.key) && (peek().is(":") || peek().is(",")));
        return;
    }
    if (classMember && !m_tok.isWord("procedure") && !m_tok.isWord("function"))
        error(QStringLiteral("\"function\" expected"));
    if (m_tok.isWord("procedure") || m_tok.isWord("function") || m_tok.isWord("constructor")
        || m_tok.isWord("destructor")) {
        const QString kind = m_tok.key;
        advance();
        const Token mat = m_tok;
        const QString methodName = expectIdentifier();
        RoutineInfo *r = newRoutine(methodName, mat);
        r->owner = c;
        r->visibility = visibility;
        r->isConstructor = kind == QLatin1String("constructor");
        r->isDestructor = kind == QLatin1String("destructor");
        r->isClassMethod = classMember;
        parseSignature(r, kind);
        expect(";");
        for (;;) {
            if (acceptWord("virtual")) {
                r->isVirtual = true;
                // A new virtual method takes the next free slot. In a class directly under
                // TObject, whose table holds only the destructor, the first one gets index 1.
                r->vtableIndex = int(c->vtable.size());
                c->vtable.push_back(r);
            } else if (acceptWord("override")) {
                RoutineInfo *base = parent ? parent->findMethod(r->key) : nullptr;
                // The overridden method must have a slot. The search starts at the parent, so a
                // method of the same class is not found; in a root interface there is no parent
                // and the word is refused.
                if (!base || base->vtableIndex < 0)
                    errorAt(mat, QStringLiteral("No virtual method \"%1\" to override").arg(methodName));
                r->isVirtual = true;
                r->vtableIndex = base->vtableIndex;
                // Takes over the ancestor's slot in this class's copy of the table. A call through
                // the ancestor's type uses the same index and thereby reaches this method, while
                // the ancestor's own table stays as it was.
                c->vtable[size_t(r->vtableIndex)] = r;
            } else if (acceptWord("overload")) {
                r->overloaded = true;
            } else if (acceptWord("abstract")) {
                r->isAbstract = true;
            } else if (acceptWord("reintroduce")) {
            } else {
                break;
            }
            expect(";");
        }
        c->methods.push_back(r);
        return;
    }
    if (acceptWord("property")) {
        PropertyInfo prop;
        const Token pat = m_tok;
        prop.name = expectIdentifier();
        prop.visibility = visibility;
        if (accept("[")) {
            std::vector<ParamInfo> indexes;
            do {
                QStringList names{expectIdentifier()};
                while (accept(","))
                    names.append(expectIdentifier());
                expect(":");
                const Type *it = parseType();
                // One entry per name, so "[x, y: Integer; s: String]" gives three index types.
                for (int i = 0; i < names.size(); ++i)
                    prop.indexTypes.append(it);
            } while (accept(";"));
            expect("]");
        }
        expect(":");
        prop.type = parseType();
        const auto accessor = [&](int *field, RoutineInfo **method) {
            const Token aat = m_tok;
            const QString accessorName = expectIdentifier().toLower();
            // A field is tried before a method. Only members declared earlier in the class, or
            // inherited, can be found, so an accessor has to stand before its property.
            if (const FieldInfo *fi = c->findField(accessorName)) {
                *field = fi->index;
                return;
            }
            *method = c->findMethod(accessorName);
            if (!*method)
                errorAt(aat, QStringLiteral("Unknown accessor \"%1\"").arg(accessorName));
        };
        if (acceptWord("read"))
            accessor(&prop.readField, &prop.reader);
        if (acceptWord("write"))
            accessor(&prop.writeField, &prop.writer);
        expect(";");
        // Here the word follows the ";" and marks the property as the class's default one; it has
        // nothing to do with a default value.
        if (acceptWord("default")) {
            prop.isDefault = true;
            expect(";");
        }
        Q_UNUSED(pat);
        c->properties.push_back(prop);
        return;
    }
    // fields
    std::vector<QString> names{expectIdentifier()};
    while (accept(","))
        names.push_back(expectIdentifier());
    expect(":");
    const Type *fieldType = parseFieldType();
    // Numbering continues behind the inherited fields, which were copied first, so an ancestor's
    // field has the same index in its descendants.
    for (const QString &n : names)
        c->fields.push_back(FieldInfo{n, fieldType, int(c->fields.size()), visibility});
    expect(";");
}

// The optional parameter list and, for a function, the result type after ":" or "return".
void Compiler::parseSignature(RoutineInfo *r, const QString &kind)
{
    if (accept("("))
        parseParams(r->params);
    // Only a function gets a result type; for the other kinds it stays null.
    if (kind == QLatin1String("function")) {
        if (!accept(":"))
            expectWord("return");
        r->result = parseType();
    }
}

void Compiler::parseParams(std::vector<ParamInfo> &params)
{
    // Called with the "(" already consumed; "()" is accepted as an empty list.
    if (accept(")"))
        return;
    do {
        ParamMode mode = ParamMode::Value;
        if (acceptWord("var") || acceptWord("out"))
            mode = ParamMode::Var;
        else if (acceptWord("const"))
            mode = ParamMode::Const;
        // In the Pascal form, names before the type share it. In "a integer, b string" the comma
        // comes after a type and is taken by the condition of the outer loop instead.
        QStringList names{expectIdentifier()};
        while (accept(","))
            names.append(expectIdentifier());
        // The colon is optional for the PL/SQL form, where a mode may also stand between the name
        // and the type.
        accept(":");
        // PL/SQL modes after the name: in, out, in out, nocopy
        if (acceptWord("in")) {
            if (acceptWord("out"))
                mode = ParamMode::Var;
        } else if (acceptWord("out")) {
            mode = ParamMode::Var;
        }
        acceptWord("nocopy");
        const Type *type = parseType();
        ParamInfo info;
        info.type = type;
        info.mode = mode;
        const Token at = m_tok;
        if (accept("=") || accept(":=") || acceptWord("default")) {
            // The default is converted to the parameter's type when the heading is read and stored
            // as a variant, so calls need not evaluate it again.
            ExprPtr value = coerce(parseExpression(), type, at);
            if (!value->isConstant())
                errorAt(at, QStringLiteral("Constant expression expected"));
            info.hasDefault = true;
            info.defaultValue = valueToVariant(static_cast<ConstExpr &>(*value).value, value->type);
        }
        for (const QString &n : names) {
            info.name = n;
            params.push_back(info);
        }
    } while (accept(";") || accept(","));
    expect(")");
}

void Compiler::parseRoutine()
{
    const QString kind = m_tok.key;
    advance();
    const Token at = m_tok;
    QString name = expectIdentifier();
    ClassInfo *cls = nullptr;
    RoutineInfo *r = nullptr;
    if (m_tok.is(".")) {
        // a method's body: "procedure TClass.Method"
        const Type *t = typeByName(name.toLower());
        if (t && t->kind == TypeKind::Record) {
            parseRecordMethodBody(t);
            return;
        }
        if (!t || t->kind != TypeKind::Class)
            errorAt(at, QStringLiteral("Unknown class \"%1\"").arg(name));
        cls = t->cls;
        advance();
        const Token mat = m_tok;
        const QString methodName = expectIdentifier();
        std::vector<ParamInfo> params;
        if (accept("("))
            parseParams(params);
        // The body is matched by name and number of parameters among the methods still without
        // one. Overloads with equally many parameters are therefore matched in the order of their
        // declaration.
        for (RoutineInfo *m : cls->methods) {
            if (m->key == methodName.toLower() && !m->defined && m->params.size() == params.size()) {
                r = m;
                break;
            }
        }
        if (!r)
            errorAt(mat, QStringLiteral("No method \"%1\" declared in class \"%2\"").arg(methodName, cls->name));
        // The result type here is read and dropped, like the parameter list above: the body uses
        // what the class declaration said.
        if (accept(":") || acceptWord("return"))
            parseType();
        if (!accept(";"))
            expectWord("is");
        parseRoutineBody(r, cls);
        return;
    }
    r = newRoutine(name, at);
    parseSignature(r, kind);
    r->level = state().level + 1;
    // In an interface section a heading stands alone, so it is treated as if "forward" had been
    // written.
    r->isForward = m_inInterface;
    bool isForm = false;
    // With "is" or "as" the body follows at once, and neither a ";" nor directives are expected.
    if (acceptWord("is") || acceptWord("as"))
        isForm = true;
    else
        expect(";");
    while (!isForm) {
        if (acceptWord("forward")) {
            r->isForward = true;
        } else if (acceptWord("overload")) {
            r->overloaded = true;
        } else if (m_tok.isWord("deprecated")) {
            advance();
            if (m_tok.kind == TokenKind::String) {
                r->deprecated = m_tok.text;
                advance();
            } else {
                r->deprecated = QStringLiteral("deprecated");
            }
        } else {
            break;
        }
        expect(";");
    }
    // the body of a routine that a unit's interface declared
    if (!r->isForward && m_scopes.size() > 2 && m_scopes.back().get() == m_sources.back().privateScope) {
        // The scope just below the private one holds the interface's names. Without this search,
        // declare would make a new private symbol and the routine announced in the interface would
        // remain without a body.
        const auto shared = m_scopes[m_scopes.size() - 2]->names.find(name.toLower());
        if (shared != m_scopes[m_scopes.size() - 2]->names.end() && shared->kind == Symbol::Kind::Routines) {
            for (RoutineInfo *existing : shared->routines) {
                if (existing->isForward && !existing->defined && existing->params.size() == r->params.size()) {
                    parseRoutineBody(existing, nullptr);
                    return;
                }
            }
        }
    }
    // a body for an earlier forward declaration
    Symbol &s = declare(name, Symbol::Kind::Routines, at);
    RoutineInfo *forward = nullptr;
    for (RoutineInfo *existing : s.routines) {
        // An announced routine with the same number of parameters is waiting for this body. Any
        // other of that name is a duplicate, unless one of the two is marked as overload or this
        // heading is itself only announced.
        if (existing->isForward && !existing->defined && existing->params.size() == r->params.size())
            forward = existing;
        else if (!r->overloaded && !existing->overloaded && !r->isForward)
            errorAt(at, QStringLiteral("Name \"%1\" already exists").arg(name));
    }
    if (forward && !r->isForward) {
        forward->isForward = true;
        // The body goes to the routine announced earlier, so calls compiled in between reach it.
        // The record made for this second heading is left unused and does not count as forward.
        parseRoutineBody(forward, nullptr);
        return;
    }
    // Entered before the body is parsed, so that the routine can call itself.
    s.routines.push_back(r);
    if (r->isForward)
        return;
    parseRoutineBody(r, nullptr);
}

// The body of a record's method: "function TPoint.Length: Float; begin ... end;".
void Compiler::parseRecordMethodBody(const Type *record)
{
    advance(); // the "."
    const Token mat = m_tok;
    const QString methodName = expectIdentifier();
    std::vector<ParamInfo> params;
    if (accept("("))
        parseParams(params);
    RoutineInfo *r = nullptr;
    for (RoutineInfo *m : record->methods) {
        // The declared list begins with Self, which the heading of the body does not repeat, hence
        // the one more.
        if (m->key == methodName.toLower() && !m->defined && m->params.size() == params.size() + 1) {
            r = m;
            break;
        }
    }
    if (!r)
        errorAt(mat, QStringLiteral("No method \"%1\" declared in class \"%2\"").arg(methodName, record->name));
    if (accept(":") || acceptWord("return"))
        parseType();
    if (!accept(";"))
        expectWord("is");
    parseRoutineBody(r, nullptr);
}

Compiler::NestingGuard Compiler::enterNesting()
{
    // Past the limit, error throws before a guard exists, so the raised count stays until recover
    // restores it from its saved point.
    if (++m_depth > maxNestingDepth)
        error(QStringLiteral("Nesting too deep"));
    return NestingGuard{m_depth};
}

// One declaration before a routine's "begin"; false when there is none.
bool Compiler::parseLocalDeclaration()
{
    if (m_tok.isWord("declare")) {
        advance();
        parseVarSection(true);
        return true;
    }
    // Sections with a leading word are tried first; only then can a bare name open a PL/SQL
    // declaration. Reserved words are excluded, so "begin" ends the declarations.
    if (parseDeclaration())
        return true;
    // PL/SQL local declarations after "is": "x integer := 1;"
    if (m_tok.kind == TokenKind::Identifier && !isKeyword(m_tok.key)) {
        parseVarSection(true);
        return true;
    }
    return false;
}

void Compiler::parseRoutineBody(RoutineInfo *r, ClassInfo *cls)
{
    const NestingGuard nesting = enterNesting();
    auto st = std::make_unique<RoutineState>();
    st->routine = r;
    st->level = r->level;
    st->selfClass = cls;
    // Pushed before the scope is filled, because declare and allocate work on the top state: the
    // parameters must get this routine's level and slots.
    m_states.push_back(std::move(st));
    pushScope(cls);
    m_scopes.back()->classOnly = r->isClassMethod;
    m_scopes.back()->recordMethod = r->recordOwner != nullptr;
    // Initial values of the enclosing declarations are set aside, so that this routine's body does
    // not take them over; they are put back at the end.
    std::vector<StmtPtr> outerPending = std::move(m_pendingInits);
    m_pendingInits.clear();
    for (const ParamInfo &param : r->params) {
        Symbol &ps = declare(param.name, Symbol::Kind::Variable, m_tok);
        ps.type = param.type;
        ps.byRef = param.mode == ParamMode::Var;
        ps.readOnly = param.mode == ParamMode::Const;
        ps.isParam = true;
        // Parameters take slots 0, 1 and so on in the order of the heading, with Self in slot 0
        // for a record's method. They bypass allocate, as their values come from the call and
        // aggregates among them need no setting up.
        ps.slot = state().slotCount++;
        // A parameter by reference does not count here, whatever type it refers to.
        if (!ps.byRef && !isCompactElement(param.type))
            state().scalarFrame = false;
    }
    if (r->result) {
        // The result goes through allocate, so an aggregate result is set up before the body fills
        // it.
        r->resultSlot = allocate(r->result);
        Symbol &rs = declare(QStringLiteral("Result"), Symbol::Kind::Variable, m_tok);
        rs.type = r->result;
        rs.slot = r->resultSlot;
    }
    r->defined = true; // recursion may call it from here on
    // Reads local declarations until "begin". A fault in one of them is recovered here, so the
    // body is still compiled and its own errors are reported in the same run.
    while (!m_tok.isWord("begin")) {
        if (m_tok.kind == TokenKind::End)
            error(QStringLiteral("\"begin\" expected"));
        const RecoveryPoint point = recoveryPoint();
        try {
            if (!parseLocalDeclaration())
                error(QStringLiteral("\"begin\" expected"));
        } catch (const CompileAbort &) {
            recover(point, {"begin"});
        }
    }
    // Taken before the body is parsed, to keep the initial values of the declaration part separate
    // from what the statements add.
    std::vector<StmtPtr> pending = std::move(m_pendingInits);
    m_pendingInits.clear();
    advance();
    openBlock();
    std::unique_ptr<BlockStmt> body = parseStatementList({"end"});
    closeBlock("end");
    // The name after "end" is not compared with the routine's.
    if (m_tok.kind == TokenKind::Identifier && !isKeyword(m_tok.key))
        advance(); // "end Name;"
    if (!m_tok.is(".") )
        expect(";");
    // Builds a new block with the initial values in front, so they run at each call before the
    // first statement.
    if (!pending.empty()) {
        auto all = node<BlockStmt>(m_tok);
        for (StmtPtr &init : pending)
            all->body.push_back(std::move(init));
        for (StmtPtr &s : body->body)
            all->body.push_back(std::move(s));
        body = std::move(all);
    }
    r->body = std::move(body);
    // Read after the body, because its statements may have taken further slots; a frame has at
    // least one.
    r->frameSize = std::max(1, state().slotCount);
    r->scalarFrame = state().scalarFrame;
    r->initSlots = state().initSlots;
    m_pendingInits = std::move(outerPending);
    // Hints for unused locals are given only on this regular way out. Scope and state go together;
    // after an error recover removes both instead.
    popScope();
    m_states.pop_back();
}

} // namespace script
