/*
 * Turns the statements of a script into a tree of executable nodes by recursive descent. A
 * dispatcher looks at the current token and hands over to one parser per keyword; whatever is left
 * is read as an assignment, a compound assignment or a call. Assignments from several forms meet
 * in one builder, which coerces the value and picks a node suited to the target's type. The
 * parsers share the current token, the scope stack, the pending initializers and the routine's
 * loop counter and slots, so pushes and pops must stay paired. A failed statement is caught in the
 * enclosing statement list, which then goes on with the next one.
 */
#include "script/engine/compiler.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace script {

namespace {

// x *= v and x /= v on a number
struct ScaleStmt : Stmt
{
    ExprPtr target;
    ExprPtr value;
    // Set by makeCompoundAssignment for "/=" and left false for "*=".
    bool divide = false;
    Flow exec(Frame &f) override
    {
        // The other branch treats the cell as an integer whatever the type is, so the builder must
        // let nothing but Integer and Float targets through.
        if (target->type->kind == TypeKind::Float) {
            // The value is evaluated before the target's address is taken. Evaluating it can run
            // script code, and a pointer taken earlier might no longer point at the variable's
            // storage.
            const double v = value->evalFloat(f);
            // Negative zero compares equal to 0 as well, so it raises the same exception.
            if (divide && v == 0)
                f.ctx->raise(*this, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
            double *cell = target->floatAddress(f);
            *cell = checkedFloat(f, *this, divide ? *cell / v : *cell * v);
        } else {
            const qint64 v = value->evalInt(f);
            if (divide && v == 0)
                f.ctx->raise(*this, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
            // The product is formed in unsigned arithmetic, where overflow wraps; in signed
            // arithmetic it would be undefined behaviour. For example, 2^62 times 4 is 2^64, which
            // leaves 0.
            qint64 *cell = target->intAddress(f);
            *cell = divide ? *cell / v : qint64(quint64(*cell) * quint64(v));
        }
        return Flow::Normal;
    }
};

// Gives the location inside a variable expression of exactly this location type, or null for any
// other expression. The pointer reaches into the expression, so it is good only while that
// expression lives.
template <class Loc> const Loc *locOf(const Expr &e)
{
    const auto *v = dynamic_cast<const VarExpr<Loc> *>(&e);
    return v ? &v->loc : nullptr;
}

// Both sides must have the same location type before slots are compared, so local slot 3 and
// global slot 3 are not taken for one variable.
template <class Loc> bool sameSlot(const Expr &a, const Expr &b)
{
    const Loc *la = locOf<Loc>(a);
    const Loc *lb = locOf<Loc>(b);
    return la && lb && la->slot == lb->slot;
}

// Whether two expressions name the same plain variable.
bool sameVariable(const Expr &a, const Expr &b)
{
    // Fields, array elements and other expressions give false here, even when both sides are
    // written alike; callers then take their general path.
    return sameSlot<LocalLoc>(a, b) || sameSlot<GlobalLoc>(a, b);
}

} // namespace

// Reads one statement and leaves the separator after it unread. Words are tested before anything
// is consumed, so the chosen parser still sees its own keyword and can use it as the position of
// its node.
StmtPtr Compiler::parseStatement()
{
    // Held until this call returns, so the guards of all enclosing statements are still in place
    // while an inner one is parsed.
    const NestingGuard nesting = enterNesting();
    if (m_tok.isWord("begin"))
        return parseBlock();
    if (m_tok.isWord("if"))
        return parseIf();
    if (m_tok.isWord("while"))
        return parseWhile();
    if (m_tok.isWord("with"))
        return parseWith();
    if (m_tok.isWord("repeat"))
        return parseRepeat();
    if (m_tok.isWord("for"))
        return parseFor();
    if (m_tok.isWord("case"))
        return parseCase();
    if (m_tok.isWord("try"))
        return parseTry();
    if (m_tok.isWord("raise"))
        return parseRaise();
    if (m_tok.isWord("exit"))
        return parseExit(false);
    if (m_tok.isWord("return"))
        return parseExit(true);
    // In a statement list, "var" is taken by parseStatementList before it gets here. This test
    // therefore matters where a single statement is read, such as after "then", and it needs an
    // enclosing routine.
    if (m_tok.isWord("declare") || (m_tok.isWord("var") && state().routine))
        return parseDeclareBlock();
    if (m_tok.isWord("break") || m_tok.isWord("continue")) {
        // The loop parsers raise the counter around their body alone, so a jump is accepted at any
        // depth of blocks inside a body but not after the loop has ended.
        if (state().loops == 0)
            error(QStringLiteral("\"%1\" outside of a loop").arg(m_tok.text));
        auto s = node<FlowStmt>(m_tok);
        // The flow is read from the keyword, so advance() has to come after it.
        s->flow = m_tok.isWord("break") ? Flow::Break : Flow::Continue;
        advance();
        return s;
    }
    return parseSimpleStatement();
}

// Collects statements until one of the terminators is the current token. The terminator is not
// consumed: the caller does that, and parseTry also needs it to tell "except" from "finally".
std::unique_ptr<BlockStmt> Compiler::parseStatementList(std::initializer_list<const char *> terminators)
{
    auto block = node<BlockStmt>(m_tok);
    const auto atTerminator = [&] {
        for (const char *t : terminators) {
            if (m_tok.isWord(t))
                return true;
        }
        return false;
    };
    while (!atTerminator()) {
        // Raised outside the try below, so it leaves the list. Recovering from it here would only
        // meet the end of the input again. The message names the first terminator of the caller's
        // list.
        if (m_tok.kind == TokenKind::End)
            error(QStringLiteral("\"%1\" expected").arg(QLatin1String(*terminators.begin())));
        // Stray semicolons are empty statements and add no node.
        if (accept(";"))
            continue;
        // Taken afresh before each statement, so an error costs that one statement and later
        // errors in the same list can still be reported.
        const RecoveryPoint point = recoveryPoint();
        try {
            if (m_tok.isWord("var") || m_tok.isWord("const")) {
                // a declaration among the statements: visible to the rest of the block
                const bool isConst = m_tok.isWord("const");
                advance();
                if (isConst)
                    parseConstSection();
                else
                    parseVarSection(false);
                // The initializers gathered by the section go into the block at this point, so
                // they run after the statements written before the declaration and before those
                // written after it.
                takePendingInits(*block);
                continue;
            }
            StmtPtr s = parseStatement();
            if (s)
                block->body.push_back(std::move(s));
            // The semicolon separates statements, so the last one may go without: "begin a; b end"
            // is accepted, while "begin a b end" is an error at "b".
            if (!atTerminator() && !accept(";"))
                error(QStringLiteral("\";\" expected"));
        } catch (const CompileAbort &) {
            recover(point, terminators);
        }
    }
    return block;
}

StmtPtr Compiler::parseBlock()
{
    expectWord("begin");
    openBlock();
    // Names declared between "begin" and "end" get a scope of their own and are unknown once the
    // block is closed.
    pushScope();
    std::unique_ptr<BlockStmt> block = parseStatementList({"end"});
    popScope();
    closeBlock("end");
    return block;
}

// "declare ... begin ... end": variables for the block that follows.
StmtPtr Compiler::parseDeclareBlock()
{
    const Token at = m_tok;
    advance();
    pushScope();
    // Initializers already waiting for an enclosing declaration are set aside. Otherwise this
    // block would take them over and run them as its own.
    std::vector<StmtPtr> saved = std::move(m_pendingInits);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
    // initializers are added.
    m_pendingInits.clear();
    while (!m_tok.isWord("begin")) {
        if (m_tok.kind == TokenKind::End)
            error(QStringLiteral("\"begin\" expected"));
        // A bare identifier continues with variables, because the leading "declare" or "var" has
        // been consumed already: in "declare n: Integer; begin", the loop first sees "n".
        if (acceptWord("const"))
            parseConstSection();
        else if (acceptWord("type"))
            parseTypeSection();
        else if (acceptWord("var") || acceptWord("declare") || m_tok.kind == TokenKind::Identifier)
            parseVarSection(true);
        else
            error(QStringLiteral("\"begin\" expected"));
    }
    // The outer block runs the initializers first and then the body, which is nested in it as its
    // last statement.
    auto block = node<BlockStmt>(at);
    for (StmtPtr &init : m_pendingInits)
        block->body.push_back(std::move(init));
    // Put back before the body is parsed, since declarations among its statements use the same
    // list through takePendingInits.
    m_pendingInits = std::move(saved);
    // The loop above ends only at "begin", so this skips that word without testing it again.
    advance();
    openBlock();
    std::unique_ptr<BlockStmt> body = parseStatementList({"end"});
    closeBlock("end");
    // The scope covers both the declarations and the body, so it is popped after the body has been
    // read.
    popScope();
    block->body.push_back(std::move(body));
    return block;
}

StmtPtr Compiler::parseIf()
{
    auto s = node<IfStmt>(m_tok);
    advance();
    const Token at = m_tok;
    s->condition = coerce(parseExpression(), p.typeBoolean, at);
    expectWord("then");
    // An empty branch is allowed, as in "if a then else b", and leaves the pointer null.
    if (!m_tok.isWord("else") && !m_tok.is(";") && !m_tok.isWord("end"))
        s->then = parseStatement();
    // An inner "if" is parsed to its end first and takes the "else" for itself. In "if a then if b
    // then x else y", the "else" belongs to "if b".
    if (acceptWord("else")) {
        if (!m_tok.is(";") && !m_tok.isWord("end"))
            s->otherwise = parseStatement();
    }
    return s;
}

StmtPtr Compiler::parseWhile()
{
    auto s = node<WhileStmt>(m_tok);
    advance();
    const Token at = m_tok;
    s->condition = coerce(parseExpression(), p.typeBoolean, at);
    expectWord("do");
    // Raised after the condition, so only the body counts as being inside the loop.
    ++state().loops;
    // "while c do;" has no body statement and leaves it null.
    if (!m_tok.is(";") && !m_tok.isWord("end"))
        s->body = parseStatement();
    --state().loops;
    return s;
}

// `with a, b do statement`: the members of each object or record are names in the statement.
// An object is taken once into a hidden variable; a record in a variable is reached through
// a reference, so the statement changes the record itself.
StmtPtr Compiler::parseWith()
{
    auto block = node<BlockStmt>(m_tok);
    advance();
    // Counts the scopes pushed so far, so that exactly those are removed, whether parsing ends
    // normally or fails halfway through the list.
    int scopes = 0;
    const auto popWithScopes = [&] {
        for (; scopes > 0; --scopes)
            m_scopes.pop_back();
    };
    try {
        do {
            const Token at = m_tok;
            // The scopes of earlier items are already in force here, so in "with a, b do" the name
            // "b" may be a member of "a".
            ExprPtr value = parseExpression();
            const TypeKind kind = value->type->kind;
            if (kind != TypeKind::Class && kind != TypeKind::Record)
                errorAt(at, QStringLiteral("\"with\" needs an object or a record"));
            Symbol hidden;
            hidden.kind = Symbol::Kind::Variable;
            hidden.name = QStringLiteral("with");
            hidden.type = value->type;
            hidden.level = state().level;
            // The script cannot refer to this variable by name, so it is marked as used from the
            // start.
            hidden.used = true;
            // A record that is not assignable, such as a function's result, has no variable to
            // refer to. It goes into the hidden variable by assignment, like an object.
            if (kind == TypeKind::Record && value->assignable) {
                hidden.byRef = true;
                // The slot holds a reference and not the record, so it is taken directly from the
                // counter instead of being allocated for the record's type.
                hidden.slot = state().slotCount++;
                auto bind = node<BindReferenceStmt>(at);
                bind->slot = hidden.slot;
                bind->target = std::move(value);
                block->body.push_back(std::move(bind));
            } else {
                hidden.slot = allocate(value->type);
                block->body.push_back(makeAssignment(at, makeVariable(at, hidden), std::move(value)));
            }
            auto scope = std::make_unique<Scope>();
            scope->isWith = true;
            scope->withValue = hidden;
            m_scopes.push_back(std::move(scope));
            ++scopes;
        } while (accept(","));
        expectWord("do");
        // The body joins the same block after the bindings, so the hidden variables are filled
        // before it runs.
        if (!m_tok.is(";") && !m_tok.isWord("end"))
            block->body.push_back(parseStatement());
    } catch (...) {
        // The enclosing statement list goes on parsing after an error. Scopes left behind would
        // let later statements see members of these objects.
        popWithScopes();
        throw;
    }
    popWithScopes();
    return block;
}

StmtPtr Compiler::parseRepeat()
{
    auto s = node<RepeatStmt>(m_tok);
    advance();
    openBlock();
    ++state().loops;
    // No scope is pushed for the body here, so a variable declared among its statements is still
    // known in the "until" condition.
    s->body = parseStatementList({"until"});
    --state().loops;
    closeBlock("until");
    const Token at = m_tok;
    // Parsed after the terminator has been consumed and with the loop counter already lowered.
    s->condition = coerce(parseExpression(), p.typeBoolean, at);
    return s;
}

// Handles two choices: the variable is declared in the loop or exists already, and it runs over a
// range or over a collection. Ranges give a ForStmt and collections a ForInStmt.
StmtPtr Compiler::parseFor()
{
    const Token at = m_tok;
    advance();
    // Gives a variable declared in the loop a scope that ends with it. The forms that use an
    // existing variable open and close the scope as well, so the pairing is the same on each path.
    pushScope();
    ExprPtr variable;
    const Token varAt = m_tok;
    if (acceptWord("var")) {
        const QString name = expectIdentifier();
        Symbol &s = declare(name, Symbol::Kind::Variable, varAt);
        s.used = true; // the loop sets it
        s.type = nullptr; // typed by what it runs over
        if (accept(":=")) {
            ExprPtr from = parseExpression();
            // The start value decides the type: an enumeration value makes the variable of that
            // enumeration, and anything else makes it an Integer to which the start must then be
            // coerced.
            s.type = from->type->kind == TypeKind::Enum ? from->type : p.typeInteger;
            s.slot = allocate(s.type);
            variable = makeVariable(varAt, s);
            auto loop = node<ForStmt>(at);
            loop->from = coerce(std::move(from), s.type, varAt);
            // Without "to" the word must be "downto"; any other word is an error.
            if (!acceptWord("to")) {
                expectWord("downto");
                loop->down = true;
            }
            const Token toAt = m_tok;
            loop->to = coerce(parseExpression(), s.type, toAt);
            expectWord("do");
            loop->variable = std::move(variable);
            ++state().loops;
            if (!m_tok.is(";") && !m_tok.isWord("end"))
                loop->body = parseStatement();
            --state().loops;
            popScope();
            return loop;
        }
        expectWord("in");
        ExprPtr collection;
        const Token cat = m_tok;
        const Type *enumType = nullptr;
        // A type name is not a value, so this is tested before an expression is tried. "for var c
        // in TColor do" runs over the enumeration itself and leaves the collection null.
        if (m_tok.kind == TokenKind::Identifier && typeByName(m_tok.key)
            && typeByName(m_tok.key)->kind == TypeKind::Enum) {
            enumType = typeByName(m_tok.key);
            advance();
            s.type = enumType;
        } else {
            collection = parseExpression();
            // Running over a text gives strings, so the loop variable is a String.
            if (collection->type->kind == TypeKind::String)
                s.type = p.typeString;
            else if (collection->type->element)
                s.type = collection->type->element;
            else
                errorAt(cat, QStringLiteral("\"for in\" needs an array, a text or an enumeration"));
        }
        // Storage depends on the type, so the slot can be allocated only now that the type is
        // known.
        s.slot = allocate(s.type);
        auto loop = node<ForInStmt>(at);
        loop->variable = makeVariable(varAt, s);
        loop->collection = std::move(collection);
        loop->enumType = enumType;
        expectWord("do");
        ++state().loops;
        if (!m_tok.is(";") && !m_tok.isWord("end"))
            loop->body = parseStatement();
        --state().loops;
        popScope();
        return loop;
    }
    variable = parseDesignator();
    // an element of a compact array has no cell the loop could hold on to
    if (!variable->assignable || dynamic_cast<ScalarIndexExpr *>(variable.get()))
        errorAt(varAt, QStringLiteral("A variable is expected"));
    if (acceptWord("in")) {
        auto loop = node<ForInStmt>(at);
        const Token cat = m_tok;
        if (m_tok.kind == TokenKind::Identifier && typeByName(m_tok.key)
            && typeByName(m_tok.key)->kind == TypeKind::Enum) {
            loop->enumType = typeByName(m_tok.key);
            advance();
            // Types are compared by identity: an enumeration with the same values but declared
            // separately does not match.
            if (variable->type != loop->enumType)
                errorAt(varAt, QStringLiteral("Incompatible types: \"%1\" and \"%2\"")
                                   .arg(typeName(variable->type), typeName(loop->enumType)));
        } else {
            loop->collection = parseExpression();
            const Type *element = loop->collection->type->kind == TypeKind::String ? p.typeString
                                                                                   : loop->collection->type->element;
            if (!element)
                errorAt(cat, QStringLiteral("\"for in\" needs an array, a text or an enumeration"));
            // Being assignable is not enough. The kinds must be equal too, so an element that
            // would need converting to another kind at each step is refused.
            if (!assignableTo(variable->type, element) || variable->type->kind != element->kind)
                errorAt(varAt, QStringLiteral("Incompatible types: \"%1\" and \"%2\"")
                                   .arg(typeName(variable->type), typeName(element)));
        }
        // Moved only now, because the checks above still read the variable's type.
        loop->variable = std::move(variable);
        expectWord("do");
        ++state().loops;
        if (!m_tok.is(";") && !m_tok.isWord("end"))
            loop->body = parseStatement();
        --state().loops;
        popScope();
        return loop;
    }
    // A range is counted through in whole steps, so a Float variable is refused.
    if (!variable->type->isOrdinal())
        errorAt(varAt, QStringLiteral("A variable of an ordinal type is expected"));
    expect(":=");
    auto loop = node<ForStmt>(at);
    const Token fromAt = m_tok;
    loop->from = coerce(parseExpression(), variable->type, fromAt);
    if (!acceptWord("to")) {
        expectWord("downto");
        loop->down = true;
    }
    const Token toAt = m_tok;
    loop->to = coerce(parseExpression(), variable->type, toAt);
    expectWord("do");
    // Both bounds are coerced to the variable's type first; moving it earlier would leave a null
    // pointer to read that type from.
    loop->variable = std::move(variable);
    ++state().loops;
    if (!m_tok.is(";") && !m_tok.isWord("end"))
        loop->body = parseStatement();
    --state().loops;
    popScope();
    return loop;
}

// Each branch holds a list of low and high pairs with one body. Labels are checked while parsing,
// so the finished node contains constant ranges that do not overlap.
StmtPtr Compiler::parseCase()
{
    auto s = node<CaseStmt>(m_tok);
    advance();
    openBlock();
    const Token at = m_tok;
    s->selector = parseExpression();
    // A variant has no fixed type to compare labels with, so it is matched as text, and its labels
    // are coerced to String below.
    if (s->selector->type->kind == TypeKind::Variant)
        s->selector = coerce(std::move(s->selector), p.typeString, at);
    s->textual = s->selector->type->kind == TypeKind::String;
    if (!s->textual && !s->selector->type->isOrdinal())
        errorAt(at, QStringLiteral("An ordinal or text selector is expected"));
    expectWord("of");
    while (!m_tok.isWord("end") && !m_tok.isWord("else") && !m_tok.isWord("otherwise")) {
        if (m_tok.kind == TokenKind::End)
            error(QStringLiteral("\"end\" expected"));
        if (accept(";"))
            continue;
        CaseStmt::Branch branch;
        do {
            const Token lat = m_tok;
            // Low and high labels get the selector's type, so that comparisons can read a single
            // member of Value: the text or the integer.
            ExprPtr low = coerce(parseExpression(), s->selector->type, lat);
            ExprPtr high;
            if (accept(".."))
                high = coerce(parseExpression(), s->selector->type, lat);
            // The casts below are unchecked, so both ends must be known to be constants before
            // they are reached.
            if (!low->isConstant() || (high && !high->isConstant()))
                errorAt(lat, QStringLiteral("Constant expression expected"));
            const Value lowValue = static_cast<ConstExpr &>(*low).value;
            // A single label is stored as a range with equal ends: 5 becomes 5..5.
            const Value highValue = high ? static_cast<ConstExpr &>(*high).value : lowValue;
            // a value two labels share would only ever reach the first of them
            const auto overlaps = [&](const std::pair<Value, Value> &r) {
                // Two ranges meet when each one starts no later than the other ends. With 3..7
                // stored, a new 7..9 passes both tests and is a duplicate; a new 8..9 fails
                // because 8 is above 7.
                return s->textual ? lowValue.s.compare(r.second.s) <= 0 && r.first.s.compare(highValue.s) <= 0
                                  : lowValue.i <= r.second.i && r.first.i <= highValue.i;
            };
            // The current branch is not yet among the stored ones, so its own labels are checked
            // separately. This finds repeats such as "1, 1:".
            bool duplicate = std::any_of(branch.ranges.cbegin(), branch.ranges.cend(), overlaps);
            for (const CaseStmt::Branch &earlier : s->branches)
                duplicate = duplicate || std::any_of(earlier.ranges.cbegin(), earlier.ranges.cend(), overlaps);
            if (duplicate)
                errorAt(lat, QStringLiteral("Duplicate case label"));
            branch.ranges.emplace_back(lowValue, highValue);
        } while (accept(","));
        expect(":");
        if (!m_tok.is(";") && !m_tok.isWord("end") && !m_tok.isWord("else"))
            branch.body = parseStatement();
        s->branches.push_back(std::move(branch));
    }
    // The default part is a whole statement list up to "end" and needs no "begin". Without it, the
    // pointer stays null.
    if (acceptWord("else") || acceptWord("otherwise"))
        s->otherwise = parseStatementList({"end"});
    closeBlock("end");
    return s;
}

StmtPtr Compiler::parseTry()
{
    const Token at = m_tok;
    advance();
    openBlock();
    // Either word ends the body; the one found decides which kind of node is built.
    std::unique_ptr<BlockStmt> body = parseStatementList({"except", "finally"});
    if (acceptWord("finally")) {
        auto s = node<TryFinallyStmt>(at);
        s->body = std::move(body);
        s->final = parseStatementList({"end"});
        closeBlock("end");
        return s;
    }
    expectWord("except");
    auto s = node<TryExceptStmt>(at);
    s->body = std::move(body);
    // Without "on", everything up to "end" is one handler, stored in the same field as an "else"
    // after handlers.
    if (!m_tok.isWord("on")) {
        s->otherwise = parseStatementList({"end"});
        closeBlock("end");
        return s;
    }
    s->hasHandlers = true;
    while (m_tok.isWord("on")) {
        advance();
        TryExceptStmt::Handler handler;
        // One scope per handler, so several handlers can use the same variable name for different
        // classes.
        pushScope();
        const Token nameAt = m_tok;
        QString variable;
        // One token of lookahead tells "on E: EFoo do" from "on EFoo do"; in the second form the
        // identifier is the class.
        if (peek().is(":")) {
            variable = expectIdentifier();
            advance();
        }
        const Token classAt = m_tok;
        const QString className = expectIdentifier();
        // Type names are looked up in lower case, so the spelling in the script does not matter,
        // while the error keeps it.
        const Type *t = typeByName(className.toLower());
        if (!t || t->kind != TypeKind::Class)
            errorAt(classAt, QStringLiteral("Unknown class \"%1\"").arg(className));
        handler.cls = t->cls;
        if (!variable.isEmpty()) {
            Symbol &sym = declare(variable, Symbol::Kind::Variable, nameAt);
            sym.used = true; // naming the exception is how a handler says which class it takes
            sym.type = t;
            sym.slot = allocate(t);
            // The handler's body may read the exception variable but not assign to it.
            sym.readOnly = true;
            handler.slot = sym.slot;
        }
        expectWord("do");
        if (!m_tok.is(";") && !m_tok.isWord("end") && !m_tok.isWord("else"))
            handler.body = parseStatement();
        popScope();
        s->handlers.push_back(std::move(handler));
        // The semicolon after a handler is optional, so the last one may stand directly before
        // "else" or "end".
        accept(";");
    }
    if (acceptWord("else"))
        s->otherwise = parseStatementList({"end"});
    closeBlock("end");
    return s;
}

StmtPtr Compiler::parseRaise()
{
    auto s = node<RaiseStmt>(m_tok);
    advance();
    // "raise" alone is accepted and leaves the exception null.
    if (m_tok.is(";") || m_tok.isWord("end") || m_tok.isWord("else") || m_tok.kind == TokenKind::End)
        return s;
    const Token at = m_tok;
    s->exception = parseExpression();
    // The kind is tested first because the class pointer is read only for class types.
    if (s->exception->type->kind != TypeKind::Class || !s->exception->type->cls->inheritsFrom(p.exceptionClass))
        errorAt(at, QStringLiteral("An exception object is expected"));
    return s;
}

// Reads "exit" and "exit(x)", or "return" and "return x" when returnForm is set. A value is turned
// into an assignment to the result variable followed by the jump.
StmtPtr Compiler::parseExit(bool returnForm)
{
    const Token at = m_tok;
    advance();
    auto done = node<FlowStmt>(at);
    done->flow = Flow::Exit;
    // After "exit" only a parenthesis starts a value, whereas "return" takes an expression without
    // one.
    const bool hasValue = returnForm ? !(m_tok.is(";") || m_tok.isWord("end")) : m_tok.is("(");
    if (!hasValue)
        return done;
    RoutineInfo *r = state().routine;
    // Fails outside a routine and in a routine without a result type, since neither has a result
    // slot to fill.
    if (!r || !r->result)
        error(QStringLiteral("Only a function can return a value"));
    ExprPtr value;
    if (returnForm) {
        value = parseExpression();
    } else {
        expect("(");
        value = parseExpression();
        expect(")");
    }
    // A temporary description of the result slot. Through it the value passes the same coercion
    // and type checks as an ordinary assignment.
    Symbol result;
    result.kind = Symbol::Kind::Variable;
    result.type = r->result;
    result.slot = r->resultSlot;
    result.level = state().level;
    auto block = node<BlockStmt>(at);
    block->body.push_back(makeAssignment(at, makeVariable(at, result), std::move(value)));
    // The jump must come last, or the result would not be stored before leaving.
    block->body.push_back(std::move(done));
    return block;
}

StmtPtr Compiler::parseSimpleStatement()
{
    const Token at = m_tok;
    // Built-in procedures are tried only for names the script has not declared, so a script's own
    // "delete" or "insert" hides the built-in one.
    if (m_tok.kind == TokenKind::Identifier && !lookup(m_tok.key)) {
        if (StmtPtr s = parseBuiltinProcedure(at, m_tok.key))
            return s;
    }
    ExprPtr target = parseUnary();
    const Token opAt = m_tok;
    if (accept(":=")) {
        const Token valueAt = m_tok;
        // The target's type is passed on because the value may be a list in parentheses or a
        // routine's name, which mean something only for certain types.
        ExprPtr value = parseValueFor(target->type);
        Q_UNUSED(valueAt);
        return makeAssignment(opAt, std::move(target), std::move(value));
    }
    for (const char *op : {"+=", "-=", "*=", "/="}) {
        if (accept(op))
            return makeCompoundAssignment(opAt, QLatin1String(op), std::move(target), parseExpression());
    }
    // A call that returns a routine is already a complete statement and is not called a second
    // time.
    if (target->type->kind == TypeKind::Routine && !dynamic_cast<CallExpr *>(target.get())) {
        // a procedural variable named as a statement: a call without arguments
        target = callRoutineValue(at, std::move(target), false);
    }
    if (dynamic_cast<ArrayMethodExpr *>(target.get())) {
        auto s = node<ExprStmt>(at);
        s->expr = std::move(target);
        return s;
    }
    // A call the compiler has already reduced to a constant is still valid as a statement, while a
    // constant written as such is not.
    const auto *folded = dynamic_cast<ConstExpr *>(target.get());
    if (dynamic_cast<CallExpr *>(target.get()) || dynamic_cast<BuiltinExpr *>(target.get())
        || (folded && folded->foldedCall) || dynamic_cast<VariantMemberExpr *>(target.get()) || target->type->kind == TypeKind::Void) {
        auto s = node<ExprStmt>(at);
        s->expr = std::move(target);
        return s;
    }
    errorAt(at, QStringLiteral("Statement expected"));
}

// An expression whose value goes to a place of the type: a routine's name there is the
// routine as a value when the type is procedural.
ExprPtr Compiler::parseValueFor(const Type *type)
{
    // For an array type, an opening parenthesis starts a list and is not read as grouping.
    if ((type->kind == TypeKind::StaticArray || type->kind == TypeKind::DynArray) && m_tok.is("(")) {
        // an array's values in parentheses, `(1, 2, 3)`; an array of arrays nests them
        auto list = node<ArrayOfConstExpr>(m_tok);
        // The list has a general type of its own. Callers turn it into the wanted array by
        // coercing the result.
        list->type = p.typeArrayOfConst;
        advance();
        do {
            list->items.push_back(parseValueFor(type->element));
            // Kept the same length as the items; null means the item is a single value and not a
            // range.
            list->rangeEnds.push_back(nullptr);
        } while (accept(","));
        expect(")");
        return list;
    }
    // Three tokens are compared to tell "(X: 1)" from an expression in parentheses such as "(r)".
    if (type->kind == TypeKind::Record && m_tok.is("(") && peek().kind == TokenKind::Identifier && peek(2).is(":")) {
        // a record's values by field name, `(X: 1; Y: 2)`; fields left out keep their initial values
        auto record = node<RecordValueExpr>(m_tok);
        record->type = type;
        // One entry per field, placed by the field's index. A null entry marks a field that was
        // not given, and the same null detects a field given twice.
        record->fields.resize(type->fields.size());
        advance();
        while (!m_tok.is(")")) {
            const Token fieldAt = m_tok;
            const QString fieldName = expectIdentifier();
            const auto field = std::find_if(type->fields.begin(), type->fields.end(), [&](const FieldInfo &candidate) {
                return candidate.name.compare(fieldName, Qt::CaseInsensitive) == 0;
            });
            if (field == type->fields.end())
                errorAt(fieldAt, QStringLiteral("Unknown field \"%1\" in \"%2\"").arg(fieldName, type->name));
            if (record->fields[size_t(field->index)])
                errorAt(fieldAt, QStringLiteral("Field \"%1\" is given twice").arg(field->name));
            expect(":");
            const Token valueAt = m_tok;
            // The field's type guides the inner value, so records and arrays can be nested inside
            // a record.
            record->fields[size_t(field->index)] = coerce(parseValueFor(field->type), field->type, valueAt);
            // A semicolon before the closing parenthesis is harmless, because the loop tests for
            // ")" before it expects another field.
            if (!accept(";"))
                break;
        }
        expect(")");
        return record;
    }
    // Cleared for other types, so that an expectation from an outer value does not affect this
    // expression.
    const Type *expected = std::exchange(m_expectedRoutine, type->kind == TypeKind::Routine ? type : nullptr);
    try {
        ExprPtr value = parseExpression();
        m_expectedRoutine = expected;
        return value;
    } catch (...) {
        // Restored on failure too, because parsing continues after a recovered error and would
        // otherwise keep the wrong expectation.
        m_expectedRoutine = expected;
        throw;
    }
}

// Targets that need a special write are handled first, each with its own check. The remaining ones
// must be assignable and get a node chosen by type. Takes ownership of both expressions.
StmtPtr Compiler::makeAssignment(const Token &at, ExprPtr target, ExprPtr value)
{
    if (auto *property = dynamic_cast<PropertyRefExpr *>(target.get()))
        return makePropertyWrite(at, std::move(property->object), *property->property, std::move(property->indexes),
                                 std::move(value));
    if (auto *charAt = dynamic_cast<StrIndexExpr *>(target.get())) {
        // Writing one character changes the whole text, so it is the text that has to be
        // assignable.
        if (!charAt->text->assignable)
            errorAt(at, QStringLiteral("Cannot assign to the left side"));
        auto s = node<SetCharStmt>(at);
        s->target = std::move(charAt->text);
        s->index = std::move(charAt->index);
        s->value = coerce(std::move(value), m_char, at);
        return s;
    }
    if (dynamic_cast<VariantIndexExpr *>(target.get())) {
        // the element (of any dimension, `v[i][j]` or `v[i, j]`) is written in
        // the variable that holds the variant array
        std::unique_ptr<VariantIndexExpr> element(static_cast<VariantIndexExpr *>(target.release()));
        // Walks from the element to the innermost array expression: for "v[i][j]" it passes "v[i]"
        // and stops at "v", which must be assignable.
        const Expr *root = element->array.get();
        while (const auto *outer = dynamic_cast<const VariantIndexExpr *>(root))
            root = outer->array.get();
        if (!root->assignable)
            errorAt(at, QStringLiteral("Cannot assign to the left side"));
        auto s = node<SetVariantElementStmt>(at);
        s->value = coerce(std::move(value), p.typeVariant, at);
        s->target = std::move(element);
        return s;
    }
    if (!target->assignable)
        errorAt(at, QStringLiteral("Cannot assign to the left side"));
    // From here the value has the target's type, so the nodes below need no conversion of their
    // own.
    value = coerce(std::move(value), target->type, at);
    // Every statement but the local and append forms takes the target and value as they are.
    const auto assign = [&](auto s) -> StmtPtr {
        // Moves both expressions out, so it can be used once per call and each use returns at
        // once.
        s->target = std::move(target);
        s->value = std::move(value);
        return s;
    };
    // Tested before the switch, because the Set case there stores a set as an integer and a wide
    // set needs its own statement.
    if (target->type->isWideSet())
        return assign(node<AssignWideSetStmt>(at));
    switch (target->type->kind) {
    case TypeKind::Integer:
    case TypeKind::Boolean:
    case TypeKind::Enum:
    case TypeKind::Set:
    case TypeKind::ClassRef:
        // A local variable is written by slot number alone, so the target expression is not kept.
        if (const auto *loc = locOf<LocalLoc>(*target)) {
            auto s = node<AssignLocalIntStmt>(at);
            s->slot = loc->slot;
            s->value = std::move(value);
            return s;
        }
        return assign(node<AssignIntStmt>(at));
    case TypeKind::Float:
        return assign(node<AssignFloatStmt>(at));
    case TypeKind::String:
        // "s := s + x" becomes an append of "x" to "s". The left operand must be the target
        // variable itself; it is dropped and only the right operand is kept.
        if (auto *concat = dynamic_cast<ConcatExpr *>(value.get()); concat && sameVariable(*concat->left, *target)) {
            auto s = node<AppendStrStmt>(at);
            s->target = std::move(target);
            s->value = std::move(concat->right);
            return s;
        }
        return assign(node<AssignStrStmt>(at));
    case TypeKind::Variant:
        return assign(node<AssignVarStmt>(at));
    case TypeKind::Class:
    case TypeKind::Nil:
        return assign(node<AssignObjStmt>(at));
    case TypeKind::Routine:
        return assign(node<AssignRoutineStmt>(at));
    default:
        return assign(node<AssignValueStmt>(at));
    }
}

StmtPtr Compiler::makeCompoundAssignment(const Token &at, const QString &op, ExprPtr target, ExprPtr value)
{
    if (target->type->kind == TypeKind::Class && target->type->cls) {
        // class operators: obj += x, obj -= x
        RoutineInfo *method = nullptr;
        // Searches from the object's class up through its parents and stops at the first match, so
        // a derived class's operator wins over an inherited one.
        for (const ClassInfo *c = target->type->cls; c && !method; c = c->parent)
            method = c->operators.value(op);
        if (!method)
            errorAt(at, QStringLiteral("No operator \"%1\" for class \"%2\"").arg(op, target->type->name));
        std::vector<ExprPtr> args;
        args.push_back(std::move(value));
        auto s = node<ExprStmt>(at);
        // The operator is called as a method on the object, which is not reassigned. That is why
        // this comes before the check for an assignable target.
        s->expr = makeCall(at, {method}, std::move(target), true, nullptr, &args);
        return s;
    }
    if (!target->assignable)
        errorAt(at, QStringLiteral("Cannot assign to the left side"));
    const TypeKind kind = target->type->kind;
    if (op == QLatin1String("+=") && kind == TypeKind::String) {
        auto s = node<AppendStrStmt>(at);
        s->value = coerce(std::move(value), p.typeString, at);
        s->target = std::move(target);
        return s;
    }
    if (kind != TypeKind::Integer && kind != TypeKind::Float)
        errorAt(at, QStringLiteral("Operator \"%1\" needs a number").arg(op));
    if (op == QLatin1String("+=") || op == QLatin1String("-=")) {
        value = coerce(std::move(value), target->type, at);
        // Subtraction is done by adding the negated value, so "x -= 3" becomes an increment by -3
        // and one node serves both operators.
        if (op == QLatin1String("-=")) {
            std::unique_ptr<UnaryExpr> negated;
            if (kind == TypeKind::Float)
                negated = node<NegFloatExpr>(at);
            else
                negated = node<NegIntExpr>(at);
            // The node is built by hand here, so its type has to be filled in as well.
            negated->type = target->type;
            negated->operand = std::move(value);
            value = std::move(negated);
        }
        if (kind == TypeKind::Float) {
            auto s = node<IncFloatStmt>(at);
            s->target = std::move(target);
            s->delta = std::move(value);
            return s;
        }
        auto s = node<IncIntStmt>(at);
        s->target = std::move(target);
        s->delta = std::move(value);
        return s;
    }
    // Division gives a fraction, which an Integer variable cannot hold.
    if (op == QLatin1String("/=") && kind == TypeKind::Integer)
        errorAt(at, QStringLiteral("Operator \"/=\" needs a float variable"));
    auto s = node<ScaleStmt>(at);
    // Coerced before the target is moved, since the target's type is needed for it.
    s->value = coerce(std::move(value), target->type, at);
    s->target = std::move(target);
    s->divide = op == QLatin1String("/=");
    return s;
}

// Returns null for an unknown name without consuming a token, so the caller can parse the same
// text as an expression. The key is a copy because the caller passes it from the current token,
// which advance() replaces, and some branches read it again afterwards.
StmtPtr Compiler::parseBuiltinProcedure(const Token &at, QString key)
{
    // Consumes the name and its arguments and checks their number. The largest count comes first
    // and the smallest second, so (2, 1) means one or two arguments.
    const auto start = [&](int count, int minimum) {
        advance();
        std::vector<ExprPtr> args = parseArguments();
        if (int(args.size()) < minimum || int(args.size()) > count)
            errorAt(at, QStringLiteral("Wrong number of arguments for \"%1\"").arg(at.text));
        return args;
    };
    // For arguments the procedure writes to: the expression must be assignable and of one of the
    // listed kinds, as no conversion is applied to it.
    const auto needVariable = [&](const ExprPtr &e, std::initializer_list<TypeKind> kinds) {
        if (!e->assignable)
            errorAt(at, QStringLiteral("A variable is expected"));
        for (TypeKind k : kinds) {
            if (e->type->kind == k)
                return;
        }
        errorAt(at, QStringLiteral("Incompatible types in \"%1\"").arg(at.text));
    };
    // The statement for a built-in procedure, its listed arguments coerced to their types.
    const auto makeBuiltin = [&](Builtin id, std::vector<ExprPtr> args,
                                 std::initializer_list<std::pair<int, const Type *>> coercions) {
        // The indexes are not checked here, so a caller may list only positions guaranteed by its
        // minimum argument count.
        for (const auto &[index, type] : coercions)
            args[index] = coerce(std::move(args[index]), type, at);
        auto s = node<BuiltinStmt>(at);
        s->id = int(id);
        s->args = std::move(args);
        return s;
    };
    if (key == QLatin1String("inc") || key == QLatin1String("dec")) {
        std::vector<ExprPtr> args = start(2, 1);
        needVariable(args[0], {TypeKind::Integer, TypeKind::Float});
        // The default step is the integer 1; for a Float variable, makeCompoundAssignment coerces
        // it.
        ExprPtr delta = args.size() > 1 ? std::move(args[1]) : makeConstantFromVariant(at, p.typeInteger, 1);
        return makeCompoundAssignment(at, key == QLatin1String("inc") ? QStringLiteral("+=") : QStringLiteral("-="),
                                      std::move(args[0]), std::move(delta));
    }
    if (key == QLatin1String("include") || key == QLatin1String("exclude")) {
        std::vector<ExprPtr> args = start(2, 2);
        needVariable(args[0], {TypeKind::Set});
        auto s = node<SetElementStmt>(at);
        // The set's type is needed to build the element, so the set itself is moved afterwards.
        s->element = setElement(std::move(args[1]), args[0]->type, at);
        s->target = std::move(args[0]);
        s->include = key == QLatin1String("include");
        return s;
    }
    if (key == QLatin1String("setlength")) {
        // SetLength(m, 2, 3): one length per level of an array of arrays
        std::vector<ExprPtr> args = start(9, 2);
        needVariable(args[0], {TypeKind::DynArray, TypeKind::String});
        const Type *level = args[0]->type;
        for (size_t i = 1; i < args.size(); ++i) {
            // Each length goes one array level deeper. For an array of arrays of Integer, 2 and 3
            // are accepted and a third length is refused at Integer. A text takes a length only as
            // the first one.
            if (!level || (level->kind != TypeKind::DynArray && (i > 1 || level->kind != TypeKind::String)))
                errorAt(at, QStringLiteral("Too many lengths for \"SetLength\""));
            args[i] = coerce(std::move(args[i]), p.typeInteger, at);
            level = level->element;
        }
        return makeBuiltin(Builtin::SetLength, std::move(args), {});
    }
    if (key == QLatin1String("delete")) {
        std::vector<ExprPtr> args = start(3, 3);
        needVariable(args[0], {TypeKind::String});
        return makeBuiltin(Builtin::Delete, std::move(args), {{1, p.typeInteger}, {2, p.typeInteger}});
    }
    if (key == QLatin1String("insert")) {
        std::vector<ExprPtr> args = start(3, 3);
        // The text being changed is the second argument here; the first is what gets inserted.
        needVariable(args[1], {TypeKind::String});
        return makeBuiltin(Builtin::Insert, std::move(args), {{0, p.typeString}, {2, p.typeInteger}});
    }
    if (key == QLatin1String("decodedate") || key == QLatin1String("decodetime")) {
        const bool date = key == QLatin1String("decodedate");
        // A date is split into three variables and a time into four, so with the value itself the
        // calls take 4 and 5 arguments.
        const int parts = date ? 3 : 4;
        std::vector<ExprPtr> args = start(parts + 1, parts + 1);
        for (int i = 1; i <= parts; ++i)
            needVariable(args[size_t(i)], {TypeKind::Integer});
        return makeBuiltin(date ? Builtin::DecodeDate : Builtin::DecodeTime, std::move(args), {{0, p.typeFloat}});
    }
    if (key == QLatin1String("str")) {
        // Str(x, s): the number x as text in s
        std::vector<ExprPtr> args = start(2, 2);
        // A variant's type is unknown while compiling, so it is read as a Float to satisfy the
        // number check below.
        if (args[0]->type->kind == TypeKind::Variant)
            args[0] = coerce(std::move(args[0]), p.typeFloat, at);
        if (args[0]->type->kind != TypeKind::Integer && args[0]->type->kind != TypeKind::Float)
            errorAt(at, QStringLiteral("\"Str\" needs a number"));
        needVariable(args[1], {TypeKind::String});
        return makeBuiltin(Builtin::Str, std::move(args), {});
    }
    if (key == QLatin1String("val")) {
        // Val(s, x, code): the text s read as the number x; code 0, or where reading failed
        std::vector<ExprPtr> args = start(3, 3);
        needVariable(args[1], {TypeKind::Integer, TypeKind::Float});
        needVariable(args[2], {TypeKind::Integer});
        return makeBuiltin(Builtin::Val, std::move(args), {{0, p.typeString}});
    }
    if (key == QLatin1String("varclear")) {
        std::vector<ExprPtr> args = start(1, 1);
        needVariable(args[0], {TypeKind::Variant});
        return makeBuiltin(Builtin::VarClear, std::move(args), {});
    }
    if (key == QLatin1String("randomize"))
        return makeBuiltin(Builtin::Randomize, start(0, 0), {});
    if (key == QLatin1String("halt")) {
        // the exit code is taken and ignored: a run has no exit code
        std::vector<ExprPtr> args = start(1, 0);
        // Coerced even though it is unused, so an argument of an unsuitable type is still
        // reported.
        if (!args.empty())
            args[0] = coerce(std::move(args[0]), p.typeInteger, at);
        return makeBuiltin(Builtin::Halt, std::move(args), {});
    }
    if (key == QLatin1String("freeandnil")) {
        // sets the variable to nil, then frees the object it held
        std::vector<ExprPtr> args = start(1, 1);
        needVariable(args[0], {TypeKind::Class});
        return makeBuiltin(Builtin::FreeAndNil, std::move(args), {});
    }
    if (key == QLatin1String("assert")) {
        std::vector<ExprPtr> args = start(2, 1);
        auto s = node<AssertStmt>(at);
        s->condition = coerce(std::move(args[0]), p.typeBoolean, at);
        if (args.size() > 1)
            s->message = coerce(std::move(args[1]), p.typeString, at);
        // The source position is fixed as text at compile time. It is stored apart from the
        // message, which stays null when the script gives none.
        s->text = QStringLiteral("[line: %1, column: %2]").arg(at.line).arg(at.column);
        return s;
    }
    return nullptr;
}

} // namespace script
