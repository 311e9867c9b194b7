/*
 * Executes a script's structured statements and built-in routines by walking the checked tree.
 * Statements hand a Flow value up to whatever encloses them, while script errors travel as a
 * thrown ScriptThrow and a halt as HaltSignal, which the try statements here let pass. A built-in
 * used as an expression writes its result into the member of a cell that fits its type, and the
 * typed reads take it from there; one used as a statement changes its arguments through their
 * addresses. The run context's `handling` stack is shared state: the try statements push the error
 * they deal with, and a bare `raise` takes it from there. Operands are generally evaluated before
 * the address of a variable is taken, because evaluating them can run script code that changes the
 * storage.
 */
#include "script/engine/nodes.h"

#include "core/text/dateformat.h"
#include "script/engine/hostlimits.h"
#include "script/engine/variantarray.h"
#include "script/engine/variantdate.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace script {

// Needed by Free and FreeAndNil below, which run a script class's destructor through it.
void invokeMethod(Frame &f, const Node &site, const RoutineInfo *r, ScriptObject *self);

namespace {

// An exception whose except or finally part runs, for `raise;` and the host.
struct HandlingGuard
{
    RunContext &ctx;
    // The depth is tested before the push. When raise throws from here the object was not fully
    // constructed, so its destructor does not run and nothing is popped that was not pushed.
    HandlingGuard(RunContext &c, const Node &at, ObjRef error) : ctx(c)
    {
        // The size is taken before the new entry: with a limit of 3, three errors can be in
        // handling at once and a fourth raises.
        if (int(ctx.handling.size()) >= maxExceptionNesting)
            ctx.raise(at, QStringLiteral("Exception"),
                      QStringLiteral("Maximal exception nesting depth of %1 exceeded").arg(maxExceptionNesting));
        ctx.handling.push_back(std::move(error));
    }
    // Runs on each way out of the handler, also when the handler itself raises, so the stack
    // matches the handlers still active.
    ~HandlingGuard() { ctx.handling.pop_back(); }
};

// Decides which type code VarType gives an integer: 2147483647 still fits and gives 3, 2147483648
// gives 20.
bool fitsInteger32(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

} // namespace

// Tries the kinds of collection in a fixed order: an enumeration type, a text, a set, and then
// anything kept as array data. All four share `step`, which assigns the loop variable, runs the
// body and says whether to go on. The variable's address is asked for again in each round, since
// the body may have moved the storage it lies in.
Flow ForInStmt::exec(Frame &f)
{
    // Only Exit is stored here. A Break ends this loop with Normal, so that it does not also end a
    // loop around it.
    Flow result = Flow::Normal;
    // false when the loop ends: `break`, or `exit`, which the loop hands on
    const auto step = [&](auto assign) -> bool {
        // The variable gets its value before the body reads it, and poll is called in each round
        // even when there is no body.
        assign();
        poll(f);
        const Flow flow = body ? body->exec(f) : Flow::Normal;
        if (flow == Flow::Exit)
            result = flow;
        // Continue counts as a completed round, the same as Normal; Break and Exit give false.
        return flow == Flow::Normal || flow == Flow::Continue;
    };
    // Walks the declared values and not a range, so an enumeration with the values 1 and 5 gives
    // two rounds and skips what lies between.
    if (enumType) {
        for (qint64 value : enumType->enumValues) {
            if (!step([&] { variable->address(f)->i = value; }))
                break;
        }
        return result;
    }
    if (collection->type->kind == TypeKind::String) {
        // Evaluated once and kept, so a body that assigns to the string variable does not change
        // the characters still to come. One round is one UTF-16 unit: a character stored as a
        // surrogate pair takes two rounds.
        const QString text = collection->evalStr(f);
        for (QChar c : text) {
            if (!step([&] { variable->address(f)->s = QString(c); }))
                break;
        }
        return result;
    }
    if (collection->type->kind == TypeKind::Set) {
        const Type &set = *collection->type;
        // A copy of the members taken before the first round; adding to or removing from the set
        // in the body has no effect on the loop.
        const SetMembers members = setMembers(*collection, f);
        // A set over characters has String as its element type, and its loop variable is a text
        // cell, so the ordinal must be written as a one-character text instead of a number.
        const bool characters = set.element->kind == TypeKind::String;
        const auto visit = [&](qint64 ordinal) {
            Value *cell = variable->address(f);
            if (characters)
                cell->s = QString(QChar(char16_t(ordinal)));
            else
                cell->i = ordinal;
        };
        // Bits are counted from the type's low bound, not from 0: in a set over 10..20 the ordinal
        // 12 is bit 2. The members come in ascending order.
        for (qint64 ordinal = set.low; ordinal <= set.high; ++ordinal) {
            if (members.has(ordinal - set.low) && !step([&] { visit(ordinal); }))
                break;
        }
        return result;
    }
    // This cell shares ownership of the element data, which therefore outlives the loop even if
    // the body gives the array variable another value.
    Value items;
    collection->evalInto(f, items);
    // An array that was given no storage is an empty one: no round is run.
    if (!items.a)
        return result;
    const Type *element = collection->type->element;
    Value scratch;
    // The size is read anew in each round, so a body that shortens this same data ends the loop
    // earlier instead of reading past its end.
    for (size_t i = 0; i < items.a->size(); ++i) {
        // The reference may point into the array or to `scratch`. It is used in the assignment
        // alone, before the body runs, so a resize in the body cannot leave it dangling while in
        // use.
        const Value &item = items.a->cellAt(i, scratch);
        // Where the collection's type names no element type, the type of the loop variable tells
        // which members to copy.
        if (!step([&] { copyValue(*variable->address(f), item, element ? element : variable->type); }))
            break;
    }
    return result;
}

// The selector is evaluated once, and the first branch with a matching range wins, so overlapping
// ranges are decided by their order. A matching branch without a body ends the statement; it does
// not fall to the else part.
Flow CaseStmt::exec(Frame &f)
{
    if (textual) {
        const QString value = selector->evalStr(f);
        for (const Branch &branch : branches) {
            for (const auto &[low, high] : branch.ranges) {
                // Both bounds are included and whole texts are compared, code unit by code unit. A
                // range from "a" to "c" therefore takes "b" and also "bcd", but not "ca", which
                // sorts after "c".
                if (value.compare(low.s) >= 0 && value.compare(high.s) <= 0)
                    return branch.body ? branch.body->exec(f) : Flow::Normal;
            }
        }
    } else {
        const qint64 value = selector->evalInt(f);
        for (const Branch &branch : branches) {
            for (const auto &[low, high] : branch.ranges) {
                // Both bounds are included; a range whose low bound is above its high one matches
                // no value.
                if (value >= low.i && value <= high.i)
                    return branch.body ? branch.body->exec(f) : Flow::Normal;
            }
        }
    }
    return otherwise ? otherwise->exec(f) : Flow::Normal;
}

// The error is moved out of the catch block first, and the handlers run after it. An error raised
// in a handler thus leaves this statement as a new throw and is not offered to the handlers beside
// it.
Flow TryExceptStmt::exec(Frame &f)
{
    ObjRef error;
    try {
        // A Break, Continue or Exit from the body goes straight up; the handlers take part only
        // when something was thrown.
        return body ? body->exec(f) : Flow::Normal;
    } catch (ScriptThrow &thrown) {
        error = std::move(thrown.exception);
    }
    // From here until the return or throw, the error is the innermost one being handled, which is
    // what `raise;` in a handler or in a routine called by it throws again.
    HandlingGuard guard(*f.ctx, *this, error);
    // An except part without `on` clauses takes any script exception. With no statements in it the
    // error ends here and the run goes on as Normal.
    if (!hasHandlers)
        return otherwise ? otherwise->exec(f) : Flow::Normal;
    for (const Handler &handler : handlers) {
        // The first handler that fits is taken, so one for an ancestor class placed before one for
        // its descendant takes both.
        if (error->cls->inheritsFrom(handler.cls)) {
            // A negative slot means the handler has no variable for the exception. Otherwise the
            // cell shares ownership of the object with `error`.
            if (handler.slot >= 0)
                f.cells[handler.slot].o = error;
            return handler.body ? handler.body->exec(f) : Flow::Normal;
        }
    }
    if (otherwise)
        return otherwise->exec(f);
    // No handler fits and there is no else part: the same object goes on up, and the guard removes
    // it from the handling stack as this frame unwinds.
    throw ScriptThrow{error};
}

// The final part runs after a normal end, after Break, Continue and Exit, and after a script
// exception. HaltSignal is not caught, so a halted run skips it.
Flow TryFinallyStmt::exec(Frame &f)
{
    Flow flow = Flow::Normal;
    ObjRef error;
    try {
        flow = body ? body->exec(f) : Flow::Normal;
    } catch (ScriptThrow &thrown) {
        error = std::move(thrown.exception);
    }
    if (error) {
        // The guard makes the pending error available to code in the final part. An exception
        // raised by that part leaves from here in place of the pending one.
        HandlingGuard guard(*f.ctx, *this, error);
        if (final)
            final->exec(f);
        // The flow of the final part is not looked at on this path: the error goes on up whatever
        // that part returned.
        throw ScriptThrow{error};
    }
    const Flow finalFlow = final ? final->exec(f) : Flow::Normal;
    // A jump made in the final part replaces the one from the body. Body Exit and final part
    // Normal give Exit; body Exit and final part Break give Break.
    return finalFlow != Flow::Normal ? finalFlow : flow;
}

// With an expression, a new raise that records its place; without one, the current error thrown on
// as it is.
Flow RaiseStmt::exec(Frame &f)
{
    RunContext &ctx = *f.ctx;
    if (!exception) {
        if (ctx.handling.empty())
            ctx.raise(*this, QStringLiteral("Exception"), QStringLiteral("No exception to raise again"));
        // The object keeps the position and call stack from its first raise, so a report still
        // points to where the error began.
        throw ScriptThrow{ctx.handling.back()};
    }
    ObjRef error = exception->evalObj(f);
    // The nil test must come first, since the lines after it read the object.
    if (!error)
        ctx.raise(*this, QStringLiteral("Exception"), QStringLiteral("Object not instantiated"));
    if (error->destroyed) // its handler would meet a freed object: the fault is here
        ctx.raise(*this, QStringLiteral("EInvalidPointer"),
                  QStringLiteral("An exception of class \"%1\" that was freed cannot be raised").arg(error->cls->name));
    // Written on each raise with an expression, so an exception object kept by the script and
    // raised again later reports the later place.
    error->raisedAt = ctx.positionOf(*this);
    QStringList stack;
    // The run's call stack has its newest entry at the end; walking it backwards puts the
    // innermost call first, as the field promises. An entry reads like "Name [line: 3, column:
    // 5]".
    for (auto it = ctx.callStack.rbegin(); it != ctx.callStack.rend(); ++it)
        stack.append(QStringLiteral("%1 [line: %2, column: %3]")
                         .arg(it->routine->name)
                         .arg(it->site->line)
                         .arg(it->site->column));
    error->callStack = stack;
    throw ScriptThrow{error};
}

Flow AssertStmt::exec(Frame &f)
{
    if (condition->evalInt(f))
        return Flow::Normal;
    QString message = QStringLiteral("Assertion failed %1").arg(text);
    // The message expression is evaluated only once the condition has failed, so its side effects
    // do not happen for an assertion that holds. `this->` is needed because the local text hides
    // the member.
    if (this->message)
        message += QStringLiteral(": %1").arg(this->message->evalStr(f));
    f.ctx->raise(*this, QStringLiteral("EAssertionFailed"), message);
}

// ---- Format

// The items of an array of const as variants.
static QVariantList arrayOfConstValues(const Value &list)
{
    QVariantList values;
    if (list.a) {
        // An array of const keeps each argument as a variant in a full cell, so the elements are
        // read from `items` and not from `scalars`.
        for (const Value &item : list.a->items)
            values.append(item.v);
    }
    return values;
}

// Goes by the stored type and not by whether a conversion would work: a Boolean, a float or a text
// such as "5" is no integer here.
static bool isIntegerVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Reads each specifier from left to right as index and colon, minus, width, point and precision,
// letter. For "%1:-8.3d" with -5 as argument 1: the index picks that argument, the precision makes
// "-005" of it, and the width with the minus fills it up to eight characters on the right.
static QString formatText(Frame &f, const Node &at, const QString &format, const QVariantList &args)
{
    const auto invalid = [&]() {
        f.ctx->raise(at, QStringLiteral("EConvertError"),
                     QStringLiteral("Format \"%1\" invalid or incompatible with argument").arg(format));
    };
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A single percent sign at the end of the format has no specifier to go with it and is an
        // error.
        if (++i >= format.size())
            invalid();
        // A doubled percent sign writes one and uses up no argument.
        if (format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        bool left = false;
        int width = -1;
        int precision = -1;
        // Leading digits can be an argument index or a width, and just a following colon tells
        // which. Without one the position goes back here, so that the 8 of "%8d" is read again as
        // the width.
        int start = i;
        while (i < format.size() && format.at(i).isDigit())
            ++i;
        if (i < format.size() && format.at(i) == QLatin1Char(':')) {
            // The index stays in force for what follows: after "%1:s" a plain "%s" takes argument
            // 2.
            next = format.mid(start, i - start).toInt();
            ++i;
        } else {
            i = start;
        }
        if (i < format.size() && format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        // A width or precision is a text's length: one beyond the host's limit is
        // refused before anything is written.
        const auto length = [&](int from, int to) {
            bool ok = false;
            const qint64 value = format.mid(from, to - from).toLongLong(&ok);
            // Digits too many for 64 bits fail to convert; they are reported as the largest value
            // and refused like any other length beyond the limit.
            if (!ok || value > MaxStringLength)
                f.ctx->raise(at, QStringLiteral("EOutOfMemory"),
                             SizeLimitMessage(QStringLiteral("a formatted text"), ok ? value : std::numeric_limits<qint64>::max(),
                                              MaxStringLength));
            return int(value);
        };
        // "*" takes the width or precision from the next argument, an integer
        const auto starred = [&]() {
            ++i;
            // The star takes its argument before the value does: "%*d" with 5 and 42 gives "
            // 42".
            if (next >= args.size() || !isIntegerVariant(args.at(next)))
                invalid();
            const qint64 value = args.at(next++).toLongLong();
            if (value > MaxStringLength)
                f.ctx->raise(at, QStringLiteral("EOutOfMemory"),
                             SizeLimitMessage(QStringLiteral("a formatted text"), value, MaxStringLength));
            // A negative width or precision from an argument counts as 0.
            return int(std::max<qint64>(value, 0));
        };
        start = i;
        if (i < format.size() && format.at(i) == QLatin1Char('*'))
            width = starred();
        while (i < format.size() && format.at(i).isDigit())
            ++i;
        // After a star the position is past `start` too; testing that no width is set yet keeps
        // the star from being converted as if it were digits.
        if (i > start && width < 0)
            width = length(start, i);
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            start = ++i;
            if (i < format.size() && format.at(i) == QLatin1Char('*')) {
                precision = starred();
            } else {
                while (i < format.size() && format.at(i).isDigit())
                    ++i;
                // A point with no digits after it means precision 0, which differs from -1, the
                // mark for no precision given.
                precision = i > start ? length(start, i) : 0;
            }
        }
        // Catches two cases at once, before either is read: a specifier without its letter, and
        // one with no argument left, also after an index beyond the list.
        if (i >= format.size() || next >= args.size())
            invalid();
        const QVariant arg = args.at(next++);
        const QChar kind = format.at(i).toLower();
        // Takes in more than integers and floats: a Boolean passes too, and under %d it is written
        // as 1 or 0.
        const bool isNumber = arg.typeId() != QMetaType::QString && arg.isValid();
        // Keeps floats and dates from being cut to whole numbers by %d and %x. The float letters
        // make no such test and accept integers as well.
        const bool isFloat = arg.typeId() == QMetaType::Double || isVariantDate(arg);
        QString piece;
        switch (kind.unicode()) {
        case 'd':
        case 'u':
            if (!isNumber || isFloat)
                invalid();
            piece = QString::number(arg.toLongLong());
            if (precision > 0) {
                // The precision is a least number of digits, and the sign does not count as one.
                // It is taken off first so that zeros go behind it: -5 with precision 3 becomes
                // "-005".
                const bool negative = piece.startsWith(QLatin1Char('-'));
                QString digits = negative ? piece.mid(1) : piece;
                digits = digits.rightJustified(precision, QLatin1Char('0'));
                piece = negative ? QLatin1Char('-') + digits : digits;
            }
            break;
        case 'x':
            if (!isNumber || isFloat)
                invalid();
            // Written from the 64-bit pattern, so -1 gives sixteen F's and no minus sign.
            piece = QString::number(quint64(arg.toLongLong()), 16).toUpper();
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
            break;
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            if (!isNumber)
                invalid();
            const double value = arg.toDouble();
            if (kind == QLatin1Char('e') || kind == QLatin1Char('g')) {
                // at least three exponent digits, as Pascal's Format writes them
                piece = formatFloat(value, kind == QLatin1Char('e') ? FloatFormat::Exponent : FloatFormat::General,
                                    precision < 0 ? 15 : std::min(precision, 18), 3);
            } else {
                // The default locale supplies the decimal sign, so the result can have a comma.
                // Group separators are kept for %n alone.
                QLocale grouped;
                if (kind != QLatin1Char('n'))
                    grouped.setNumberOptions(QLocale::OmitGroupSeparator);
                piece = grouped.toString(value, 'f', precision < 0 ? 2 : precision);
            }
            break;
        }
        case 's':
            if (arg.typeId() != QMetaType::QString)
                invalid(); // a number is no text: IntToStr or %d
            piece = variantToString(arg);
            // For a text the precision is a greatest length: "%.3s" with "abcdef" gives "abc".
            if (precision >= 0)
                piece = piece.left(precision);
            break;
        default:
            invalid();
        }
        // The width fills up with blanks and does not cut: a longer piece is written whole.
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

// ---- built-in routines

namespace {

// UpperCase and LowerCase change the letters a to z only; AnsiUpperCase and
// AnsiLowerCase change every letter that has a case partner of one character,
// so a text never changes its length ("ß" stays "ß").
QString mapCase(QString s, Builtin how)
{
    const bool upper = how == Builtin::UpperCase || how == Builtin::AnsiUpperCase;
    const bool ascii = how == Builtin::UpperCase || how == Builtin::LowerCase;
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (ascii) {
            // Capital and small letters of this range lie 32 apart: "a" is 97 and "A" is 65.
            if (upper && u >= 'a' && u <= 'z')
                c = QChar(char16_t(u - 32));
            else if (!upper && u >= 'A' && u <= 'Z')
                c = QChar(char16_t(u + 32));
        } else if (!c.isSurrogate()) {
            // Half of a surrogate pair has no case of its own, so characters stored as pairs pass
            // through unchanged.
            c = upper ? c.toUpper() : c.toLower();
        }
    }
    return s;
}

// A text read as an integer as StrToInt reads it: blanks before it, a sign, decimal
// digits or "$" and hexadecimal ones, nothing after them (not even a blank).
qint64 pascalInteger(const QString &text, bool *ok)
{
    // Blanks and tabs alone are skipped in front; a line break there makes the text no number.
    qsizetype from = 0;
    while (from < text.size() && (text.at(from) == QLatin1Char(' ') || text.at(from) == QLatin1Char('\t')))
        ++from;
    QString t = text.mid(from);
    *ok = false;
    if (t.isEmpty() || t.back().isSpace())
        return 0;
    bool negative = false;
    // The sign is taken off so that a "$" may follow it: "-$10" gives -16.
    if (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    }
    // The characters are checked here because toLongLong accepts more than the language does, such
    // as a second sign or a "0x" prefix.
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [base](QChar c) {
            return c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c));
        }))
        return 0;
    // The sign is put back before the conversion, because -9223372036854775808 has no positive
    // counterpart in 64 bits and could not be negated afterwards. A value out of range clears `ok`
    // and gives 0.
    const qint64 value = (negative ? QLatin1Char('-') + t : t).toLongLong(ok, base);
    return *ok ? value : 0;
}

} // namespace

// Dispatches on the routine's id; each case writes the member of `target` that its result type
// uses. The cases leave by `break` and not by `return`, since the float check after the switch has
// to see their results.
void BuiltinExpr::evalInto(Frame &f, Value &target)
{
    // These helpers evaluate an argument at the moment they are called. An argument whose helper
    // is not reached is not evaluated, and one asked for twice would run its side effects twice,
    // so cases that need a value again keep it in a local.
    const auto str = [&](size_t n) { return args[n]->evalStr(f); };
    const auto integer = [&](size_t n) { return args[n]->evalInt(f); };
    const auto real = [&](size_t n) { return args[n]->evalFloat(f); };
    const auto variants = [&](size_t n) { return arrayOfConstValues(args[n]->evalValue(f)); };
    const auto convertError = [&](const QString &message) {
        f.ctx->raise(*this, QStringLiteral("EConvertError"), message);
    };
    const auto invalidOp = [&]() {
        f.ctx->raise(*this, QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
    };
    const auto outOfMemory = [&](const QString &what, qint64 size) {
        f.ctx->raise(*this, QStringLiteral("EOutOfMemory"), SizeLimitMessage(what, size, MaxStringLength));
    };
    // a date argument, refused outside the dates a run handles
    const auto date = [&](size_t n, const QString &routine) {
        const double value = real(n);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(value >= MinDateTimeValue && value < MaxDateTimeValue))
            f.ctx->raise(*this, QStringLiteral("EConvertError"), DateRangeMessage(routine, value));
        return value;
    };
    // a rounded float as an integer; one beyond the 64-bit range is an error, not a wrapped value
    const auto toInteger = [&](double value) -> qint64 {
        // The lower bound is included and the upper is not: -2 to the 63rd is a 64-bit integer,
        // while 2 to the 63rd is one too large. The negation also refuses NaN.
        if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
            invalidOp();
        return qint64(value);
    };
    switch (Builtin(id)) {
    case Builtin::LengthArray: {
        Value v;
        args[0]->evalInto(f, v);
        target.i = v.a ? qint64(v.a->size()) : 0;
        break;
    }
    case Builtin::CopyArray: {
        // Copy(a, index, count) on a dynamic array: a new array of the elements from index
        // (counted from 0) on, at most count of them; both are clamped to the array
        Value v;
        args[0]->evalInto(f, v);
        const Type *element = args[0]->type->element;
        const qint64 size = v.a ? qint64(v.a->size()) : 0;
        // The start is clamped first, and the count then to what is left behind it. With 5
        // elements, index 3 and count 10 give start 3 and two elements; an index of -2 starts at 0
        // without lowering the count.
        const qint64 from = std::clamp<qint64>(args.size() > 1 ? integer(1) : 0, 0, size);
        const qint64 count = std::clamp<qint64>(args.size() > 2 ? integer(2) : size, 0, size - from);
        auto copy = newArray(element, size_t(count));
        for (qint64 k = 0; k < count; ++k) {
            // Source and copy have the same element type and so the same storage form, which lets
            // the flag of the new array serve for both.
            if (copy->compact)
                copy->scalars[size_t(k)] = v.a->scalars[size_t(from + k)];
            else
                copyValue(copy->items[size_t(k)], v.a->items[size_t(from + k)], element);
        }
        target.a = std::move(copy);
        break;
    }
    case Builtin::HighArray:
    case Builtin::LowArray: {
        const Type *t = args[0]->type;
        if (t->kind == TypeKind::StaticArray) {
            // The bounds of a static array are part of its type, so the argument is not evaluated.
            target.i = Builtin(id) == Builtin::HighArray ? t->high : t->low;
        } else if (t->kind == TypeKind::String) {
            // Texts count from 1: the high bound is the length, and an empty text has 0 as high
            // and 1 as low.
            target.i = Builtin(id) == Builtin::HighArray ? str(0).size() : 1;
        } else {
            Value v;
            args[0]->evalInto(f, v);
            // An empty array gives -1, so a loop from 0 to the high bound runs no round.
            target.i = Builtin(id) == Builtin::HighArray ? (v.a ? qint64(v.a->size()) : 0) - 1 : 0;
        }
        break;
    }
    case Builtin::Copy: {
        const QString s = str(0);
        const qint64 from = std::max<qint64>(1, integer(1));
        const qint64 count = args.size() > 2 ? integer(2) : qint64(s.size());
        // Positions count from 1: "hello" from 2 with count 3 gives "ell". A start below 1 was
        // raised to 1 with the count kept, and limiting the count to the text's length keeps a
        // huge value within what mid takes.
        target.s = from > s.size() || count <= 0 ? QString() : s.mid(from - 1, qsizetype(std::min<qint64>(count, s.size())));
        break;
    }
    case Builtin::Pos: {
        const QString sub = str(0);
        const QString s = str(1);
        const qint64 from = args.size() > 2 ? integer(2) : 1;
        // A failed search gives -1, which the added 1 turns into 0, the answer for "not found". An
        // empty search text or a start below 1 gives 0 as well.
        target.i = sub.isEmpty() || from < 1 ? 0 : s.indexOf(sub, qsizetype(from - 1)) + 1;
        break;
    }
    case Builtin::AbsInt:
        target.i = std::abs(integer(0));
        break;
    case Builtin::AbsFloat:
        target.f = std::fabs(real(0));
        break;
    case Builtin::Round: {
        // half away from zero would differ from the banker's rounding the language uses
        const double value = real(0);
        // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5
        // gives 4.
        target.i = toInteger(std::nearbyint(value));
        break;
    }
    case Builtin::Trunc:
        target.i = toInteger(std::trunc(real(0)));
        break;
    case Builtin::Frac: {
        const double value = real(0);
        target.f = value - std::trunc(value);
        break;
    }
    case Builtin::Sqrt:
        target.f = std::sqrt(real(0));
        break;
    case Builtin::IntPower:
        target.f = std::pow(real(0), double(integer(1)));
        break;
    case Builtin::RandomFloat:
        target.f = QRandomGenerator::global()->generateDouble();
        break;
    case Builtin::RandomInt: {
        const qint64 range = integer(0);
        // The result lies from 0 to range - 1; a range of 0 or less gives 0 without asking the
        // generator.
        target.i = range <= 0 ? 0 : qint64(QRandomGenerator::global()->bounded(quint64(range)));
        break;
    }
    case Builtin::IntToStr:
        target.s = QString::number(integer(0));
        break;
    case Builtin::StrToInt: {
        const QString s = str(0);
        bool ok = false;
        target.i = pascalInteger(s, &ok);
        if (!ok)
            convertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
        break;
    }
    case Builtin::HexToInt: {
        const QString s = str(0);
        bool ok = false;
        // Read as unsigned and then reinterpreted, so all sixteen digits can be used:
        // "FFFFFFFFFFFFFFFF" gives -1.
        target.i = qint64(s.trimmed().toULongLong(&ok, 16));
        if (!ok)
            convertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
        break;
    }
    case Builtin::FloatToStr:
        target.s = floatToText(real(0));
        break;
    case Builtin::StrToFloat: {
        const QString s = str(0);
        bool ok = false;
        // Follows the default locale, so which decimal sign is accepted depends on it. Blanks on
        // both sides are dropped, unlike in StrToInt, which refuses one at the end.
        target.f = QLocale().toDouble(s.trimmed(), &ok);
        if (!ok || std::isnan(target.f)) // "nan" names no number
            convertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
        break;
    }
    case Builtin::Chr:
        target.s = QString(QChar(char16_t(integer(0))));
        break;
    case Builtin::Ord:
        if (args[0]->type->kind == TypeKind::String) {
            const QString s = str(0);
            // The first UTF-16 unit of the text, and 0 for an empty one.
            target.i = s.isEmpty() ? 0 : s.at(0).unicode();
        } else {
            target.i = integer(0);
        }
        break;
    case Builtin::Pred:
        target.i = integer(0) - 1;
        break;
    case Builtin::Succ:
        target.i = integer(0) + 1;
        break;
    case Builtin::UpperCase:
    case Builtin::LowerCase:
    case Builtin::AnsiUpperCase:
    case Builtin::AnsiLowerCase:
        target.s = mapCase(str(0), Builtin(id));
        break;
    case Builtin::UpCase: {
        // one character: the first of the text, a to z in upper case
        const QString s = str(0);
        target.s = s.isEmpty() ? QString() : mapCase(s.left(1), Builtin::UpperCase);
        break;
    }
    case Builtin::Trim:
        target.s = str(0).trimmed();
        break;
    case Builtin::StringOfChar: {
        const QString c = str(0);
        const qint64 count = integer(1);
        // The limit matters only when there is a character to repeat; with an empty first argument
        // the result is empty whatever the count.
        if (!c.isEmpty() && count > MaxStringLength)
            outOfMemory(QStringLiteral("a text"), count);
        target.s = c.isEmpty() || count <= 0 ? QString() : QString(qsizetype(count), c.at(0));
        break;
    }
    case Builtin::TrimLeft:
    case Builtin::TrimRight: {
        // like Trim: blanks and control characters go, other characters stay
        const QString s = str(0);
        // The two positions enclose the part that is kept, and each routine moves just one of
        // them. They stop when they meet, so a text of blanks alone becomes empty.
        qsizetype from = 0;
        qsizetype to = s.size();
        if (Builtin(id) == Builtin::TrimLeft)
            while (from < to && s.at(from).unicode() <= ' ')
                ++from;
        else
            while (to > from && s.at(to - 1).unicode() <= ' ')
                --to;
        target.s = s.mid(from, to - from);
        break;
    }
    case Builtin::IntPart:
        target.f = std::trunc(real(0));
        break;
    case Builtin::RoundTo:
    case Builtin::SimpleRoundTo: {
        // to the power of ten Digits names (-2: hundredths); RoundTo rounds a half to the
        // even neighbour, SimpleRoundTo away from zero
        const double value = real(0);
        const qint64 digits = args.size() > 1 ? integer(1) : -2;
        if (digits < -37 || digits > 37)
            invalidOp();
        // scaled by a whole power of ten, so that 1.25 to -1 meets its half exactly
        const double factor = std::pow(10.0, double(std::abs(digits)));
        // For 1.25 and digits -1 the factor is 10 and the scaled value 12.5: RoundTo makes 12 and
        // then 1.2, SimpleRoundTo makes 13 and then 1.3. For 1250 and digits 2 the value is
        // divided by 100 instead, and RoundTo gives 1200.
        const double scaled = digits < 0 ? value * factor : value / factor;
        const double rounded = Builtin(id) == Builtin::RoundTo ? std::nearbyint(scaled)
                                                                : (scaled < 0 ? std::trunc(scaled - 0.5) : std::trunc(scaled + 0.5));
        target.f = digits < 0 ? rounded / factor : rounded * factor;
        break;
    }
    case Builtin::YearOf:
        target.i = fromDateTimeValue(real(0)).date().year();
        break;
    case Builtin::MonthOf:
        target.i = fromDateTimeValue(real(0)).date().month();
        break;
    case Builtin::DayOf:
        target.i = fromDateTimeValue(real(0)).date().day();
        break;
    case Builtin::DaysInMonth:
        target.i = fromDateTimeValue(real(0)).date().daysInMonth();
        break;
    case Builtin::WeekOf:
        target.i = fromDateTimeValue(real(0)).date().weekNumber(); // ISO 8601: weeks begin on Monday
        break;
    case Builtin::DaysBetween: {
        // whole days between the two moments; a part of a day does not count
        const double span = std::fabs(real(0) - real(1));
        // Half a millisecond, as a part of a day, is added before cutting. Two moments a whole
        // number of days apart can differ by a hair less in floating point: a span of 1.9999999999
        // still counts as 2 days.
        target.i = toInteger(std::trunc(span + 0.5 / 86400000.0));
        break;
    }
    case Builtin::VarIsStr:
        target.i = args[0]->evalVar(f).typeId() == QMetaType::QString;
        break;
    case Builtin::VarIsNumeric: {
        const QVariant v = args[0]->evalVar(f);
        // Booleans count as numeric; dates and arrays do not.
        target.i = v.isValid() && !isVariantDate(v) && !isVariantArray(v)
                   && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Bool || isIntegerVariant(v));
        break;
    }
    case Builtin::VarToStrDef: {
        const QVariant v = args[0]->evalVar(f);
        // The substitute text is evaluated only when the value is Empty or Null.
        target.s = !v.isValid() || v.typeId() == QMetaType::Nullptr ? str(1) : variantToString(v);
        break;
    }
    case Builtin::IsLeapYear:
        target.i = QDate::isLeapYear(int(integer(0)));
        break;
    // Qt counts from Monday 1 to Sunday 7. The remainder turns Sunday's 7 into 0 and the added 1
    // makes it 1; Saturday's 6 becomes 7.
    case Builtin::DayOfWeek:
        // 1 is Sunday, 7 Saturday
        target.i = fromDateTimeValue(real(0)).date().dayOfWeek() % 7 + 1;
        break;
    case Builtin::EncodeDate: {
        const qint64 year = integer(0);
        const qint64 month = integer(1);
        const qint64 day = integer(2);
        // The year is tested in 64 bits before it is narrowed to int.
        const QDate date = year < 1 || year > 9999 ? QDate() : QDate(int(year), int(month), int(day));
        // Month and day are tested again in 64 bits, since narrowing could turn a huge value into
        // a valid one: 4294967297 becomes 1.
        if (!date.isValid() || month < 1 || month > 12 || day < 1 || day > 31)
            convertError(QStringLiteral("Invalid argument to date encode"));
        target.f = toDateTimeValue(QDateTime(date, QTime(0, 0)));
        break;
    }
    case Builtin::EncodeTime: {
        const qint64 hour = integer(0);
        const qint64 minute = integer(1);
        const qint64 second = integer(2);
        const qint64 msec = integer(3);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
            convertError(QStringLiteral("Invalid argument to time encode"));
        // The milliseconds since midnight as a part of a day: 6:00 is 21600000 of 86400000, which
        // is 0.25. Multiplying up as integers leaves one rounding, in the division.
        target.f = double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / 86400000.0;
        break;
    }
    case Builtin::VarIsEmpty:
        target.i = !args[0]->evalVar(f).isValid();
        break;
    case Builtin::VarToStr: {
        const QVariant v = args[0]->evalVar(f);
        target.s = !v.isValid() || v.typeId() == QMetaType::Nullptr ? QString() : variantToString(v);
        break;
    }
    case Builtin::VarAsType: {
        // the variant type codes as VarType answers them; a value that cannot take the type raises
        const QVariant v = args[0]->evalVar(f);
        switch (integer(1)) {
        case 0:
            target.v = QVariant();
            break;
        case 1:
            target.v = QVariant::fromValue(nullptr);
            break;
        // The integer codes share one conversion; nothing here narrows the value to the size a
        // code names.
        case 2: case 3: case 16: case 17: case 18: case 19: case 20:
            target.v = variantToInt(v, f, *this);
            break;
        case 4: case 5: case 6:
            target.v = variantToFloat(v, f, *this);
            break;
        case 7:
            target.v = makeVariantDate(variantToFloat(v, f, *this));
            break;
        case 11:
            target.v = variantToInt(v, f, *this) != 0;
            break;
        case 8: case 0x100: case 0x102:
            target.v = variantToString(v);
            break;
        case 12:
            target.v = v;
            break;
        default:
            convertError(QStringLiteral("Invalid variant type conversion"));
        }
        break;
    }
    case Builtin::SameText:
        target.i = str(0).compare(str(1), Qt::CaseInsensitive) == 0;
        break;
    case Builtin::CompareText:
        target.i = str(0).compare(str(1), Qt::CaseInsensitive);
        break;
    case Builtin::IntToHexDigits: {
        // Negative numbers show their full 64-bit pattern. The width is a least one: 255 with
        // width 4 gives "00FF", and with width 1 it stays "FF".
        const QString digits = QString::number(quint64(integer(0)), 16).toUpper();
        const qint64 width = integer(1);
        if (width > MaxStringLength)
            outOfMemory(QStringLiteral("a text"), width);
        target.s = digits.rightJustified(qsizetype(std::max<qint64>(width, 0)), QLatin1Char('0'));
        break;
    }
    case Builtin::Format: {
        const QVariantList values = variants(1); // the list is evaluated before the format text
        target.s = formatText(f, *this, str(0), values);
        break;
    }
    case Builtin::VarIsNull: {
        const QVariant v = args[0]->evalVar(f);
        target.i = v.typeId() == QMetaType::Nullptr;
        break;
    }
    case Builtin::VarType: {
        // The last branch takes whatever is left as an integer, so a new kind of variant value
        // needs its own test before it.
        const QVariant v = args[0]->evalVar(f);
        // the variant type codes: empty 0, null 1, double 5, date 7, boolean 11, string 256 (varString);
        // an integer is 3 (Integer) where a 32-bit integer holds it, else 20 (Int64)
        if (!v.isValid())
            target.i = 0;
        else if (v.typeId() == QMetaType::Nullptr)
            target.i = 1;
        else if (isVariantDate(v))
            target.i = 7;
        else if (v.typeId() == QMetaType::Double)
            target.i = 5;
        else if (v.typeId() == QMetaType::Bool)
            target.i = 11;
        else if (v.typeId() == QMetaType::QString)
            target.i = 0x100;
        else if (isVariantArray(v))
            target.i = 0x200C;
        else
            target.i = fitsInteger32(v.toLongLong()) ? 3 : 20;
        break;
    }
    case Builtin::Null:
        target.v = QVariant::fromValue(nullptr);
        break;
    case Builtin::Unassigned:
        target.v = QVariant();
        break;
    case Builtin::VarArrayOf:
        target.v = variants(0);
        break;
    case Builtin::VarArrayCreate: {
        // pairs of bounds, one pair per dimension; the elements start Empty
        const QVariantList values = variants(0);
        // Bounds come in pairs, so an empty list or an odd number of values cannot describe an
        // array.
        if (values.isEmpty() || values.size() % 2 != 0)
            f.ctx->raise(*this, QStringLiteral("EVariantInvalidArgError"), QStringLiteral("Invalid argument"));
        QList<std::pair<qint64, qint64>> bounds;
        for (qsizetype i = 0; i < values.size(); i += 2) {
            const qint64 low = values.at(i).toLongLong();
            const qint64 high = values.at(i + 1).toLongLong();
            // A dimension holds high - low + 1 elements: the bounds 1 and 3 give three, and equal
            // bounds give one. An empty dimension is refused.
            if (high < low || high - low >= std::numeric_limits<int>::max())
                f.ctx->raise(*this, QStringLiteral("EVariantBadIndexError"),
                             QStringLiteral("Variant or safe array index out of bounds"));
            bounds.append({low, high});
        }
        target.v = makeVariantArray(bounds, QVariant());
        break;
    }
    case Builtin::Now:
        target.f = toDateTimeValue(QDateTime::currentDateTime());
        break;
    case Builtin::DateToStr:
        target.s = ShortDateText(fromDateTimeValue(date(0, QStringLiteral("DateToStr"))).date());
        break;
    case Builtin::TimeToStr:
        target.s = LongTimeText(fromDateTimeValue(date(0, QStringLiteral("TimeToStr"))).time());
        break;
    case Builtin::DateTimeToStr:
        target.s = DateTimeText(fromDateTimeValue(date(0, QStringLiteral("DateTimeToStr"))));
        break;
    case Builtin::FormatDateTime: {
        const QString format = str(0);
        bool tooLong = false;
        target.s = FormatDateTimeWithin(format, fromDateTimeValue(date(1, QStringLiteral("FormatDateTime"))),
                                        MaxStringLength, tooLong);
        // The flag tells just that the limit was passed and not by how much, so the message gets
        // the smallest size beyond it.
        if (tooLong)
            outOfMemory(QStringLiteral("FormatDateTime: a text"), MaxStringLength + 1);
        break;
    }
    case Builtin::StrToDate:
    case Builtin::StrToTime:
    case Builtin::StrToDateTime: {
        const QString s = str(0).trimmed();
        const DateTextParts parts = Builtin(id) == Builtin::StrToDate   ? DateTextParts::Date
                                    : Builtin(id) == Builtin::StrToTime ? DateTextParts::Time
                                                                        : DateTextParts::DateAndTime;
        const QDateTime value = ReadDateTimeText(s, parts);
        if (!value.isValid())
            convertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
        target.f = toDateTimeValue(value);
        break;
    }
    case Builtin::MaxInt:
        target.i = std::max(integer(0), integer(1));
        break;
    case Builtin::MinInt:
        target.i = std::min(integer(0), integer(1));
        break;
    case Builtin::MaxFloat:
    case Builtin::MinFloat: {
        const double a = real(0);
        const double b = real(1);
        // One comparison serves both routines: `a` is taken when "this is the maximum" and "a is
        // greater" are both true or both false. For 3 and 2 the minimum gives false == true, so
        // `b`, the 2, is taken. Equal values take `b` for the maximum and `a` for the minimum.
        target.f = (Builtin(id) == Builtin::MaxFloat) == (a > b) ? a : b;
        break;
    }
    case Builtin::SqrInt: {
        const qint64 value = integer(0);
        qint64 square = 0;
        // Detects the overflow without performing it: 3037000499 squared still fits in 64 bits,
        // 3037000500 squared does not.
        if (__builtin_mul_overflow(value, value, &square))
            f.ctx->raise(*this, QStringLiteral("EIntOverflow"), QStringLiteral("Integer overflow"));
        target.i = square;
        break;
    }
    case Builtin::SqrFloat: {
        const double value = real(0);
        target.f = value * value;
        break;
    }
    case Builtin::SignInt: {
        const qint64 value = integer(0);
        target.i = (value > 0) - (value < 0);
        break;
    }
    case Builtin::SignFloat: {
        const double value = real(0);
        // The argument is a float but the answer an integer: -1, 0 or 1. NaN fails both
        // comparisons and gives 0.
        target.i = (value > 0) - (value < 0);
        break;
    }
    case Builtin::Power:
        target.f = std::pow(real(0), real(1));
        break;
    case Builtin::Odd:
        // The lowest bit also marks odd negative numbers in two's complement, where a remainder
        // would be -1.
        target.i = (integer(0) & 1) != 0;
        break;
    case Builtin::Exp:
        target.f = std::exp(real(0));
        break;
    case Builtin::Ln: {
        const double value = real(0);
        // Refuses 0 and negative values, and through the negation NaN as well.
        if (!(value > 0))
            invalidOp();
        target.f = std::log(value);
        break;
    }
    case Builtin::Sin:
        target.f = std::sin(real(0));
        break;
    case Builtin::Cos:
        target.f = std::cos(real(0));
        break;
    case Builtin::Tan:
        target.f = std::tan(real(0));
        break;
    case Builtin::ArcTan:
        target.f = std::atan(real(0));
        break;
    case Builtin::Pi:
        target.f = 3.14159265358979323846;
        break;
    case Builtin::Ceil:
        target.i = toInteger(std::ceil(real(0)));
        break;
    case Builtin::Floor:
        target.i = toInteger(std::floor(real(0)));
        break;
    case Builtin::StrToIntDef: {
        bool ok = false;
        const qint64 value = pascalInteger(str(0), &ok);
        // The default is evaluated only when the text is no integer.
        target.i = ok ? value : integer(1);
        break;
    }
    case Builtin::StrToFloatDef: {
        bool ok = false;
        const double value = QLocale().toDouble(str(0).trimmed(), &ok);
        // Treats a text that reads as NaN as a failure, as StrToFloat does, and then takes the
        // default.
        target.f = ok && !std::isnan(value) ? value : real(1);
        break;
    }
    case Builtin::StrToBool: {
        const QString s = str(0);
        const QString t = s.trimmed();
        bool ok = false;
        // A number is tried before the words: "0" is False and "2.5" is True. What is neither a
        // number nor one of the two words raises.
        const double number = QLocale().toDouble(t, &ok);
        if (ok)
            target.i = number != 0;
        else if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            target.i = 1;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            target.i = 0;
        else
            convertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
        break;
    }
    case Builtin::BoolToStr: {
        // without the second argument the numeric forms -1 and 0, as Pascal gives them
        const bool value = integer(0) != 0;
        if (args.size() > 1 && integer(1) != 0)
            target.s = value ? QStringLiteral("True") : QStringLiteral("False");
        else
            target.s = value ? QStringLiteral("-1") : QStringLiteral("0");
        break;
    }
    case Builtin::StringReplace: {
        QString s = str(0);
        const QString from = str(1);
        const QString to = str(2);
        const qint64 flags = integer(3); // bit 0 replace all, bit 1 ignore case
        const Qt::CaseSensitivity cs = flags & 2 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // There is nothing to look for, so the text comes back unchanged; the replacement below
        // must not run with an empty pattern.
        if (from.isEmpty()) {
            target.s = s;
            break;
        }
        // Only a longer replacement can make the text grow. The length is worked out and tested
        // before anything is built: 10 characters with 3 hits of a 1-character pattern and a
        // 4-character replacement give 10 + 3 * 3 = 19. Overlapping hits are counted too, so the
        // figure is an upper bound.
        if (to.size() > from.size()) {
            const qint64 hits = flags & 1 ? s.count(from, cs) : (s.contains(from, cs) ? 1 : 0);
            requireTextLength(f, *this, QStringLiteral("StringReplace"),
                              qint64(s.size()) + hits * qint64(to.size() - from.size()));
        }
        if (flags & 1) {
            target.s = s.replace(from, to, cs);
        } else {
            const qsizetype at = s.indexOf(from, 0, cs);
            target.s = at < 0 ? s : s.replace(at, from.size(), to);
        }
        break;
    }
    case Builtin::QuotedStr: {
        QString s = str(0);
        // Each quote inside is doubled, so that it's becomes 'it''s' with the outer quotes.
        target.s = QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        break;
    }
    case Builtin::CompareStr: {
        // the difference of the first differing characters, else of the lengths
        const QString a = str(0);
        const QString b = str(1);
        const qsizetype common = std::min(a.size(), b.size());
        // The difference of lengths is set first and stands if the common part is equal: "ab"
        // against "abcd" gives -2. A differing character replaces it: "abc" against "abd" gives
        // -1.
        target.i = qint64(a.size()) - qint64(b.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (a.at(i) != b.at(i)) {
                target.i = qint64(a.at(i).unicode()) - qint64(b.at(i).unicode());
                break;
            }
        }
        break;
    }
    case Builtin::LastDelimiter: {
        const QString delimiters = str(0);
        const QString s = str(1);
        target.i = 0;
        // Searches from the end and counts positions from 1: with ".:" as delimiters, "c:a.b"
        // gives 4. The 0 set before stays when there is none.
        for (qsizetype i = s.size(); i > 0; --i) {
            if (delimiters.contains(s.at(i - 1))) {
                target.i = i;
                break;
            }
        }
        break;
    }
    case Builtin::LeftStr: {
        const QString s = str(0);
        target.s = s.left(qsizetype(std::clamp<qint64>(integer(1), 0, s.size())));
        break;
    }
    case Builtin::RightStr: {
        const QString s = str(0);
        target.s = s.right(qsizetype(std::clamp<qint64>(integer(1), 0, s.size())));
        break;
    }
    case Builtin::DupeString: {
        const QString s = str(0);
        const qint64 count = integer(1);
        if (count <= 0 || s.isEmpty()) {
            target.s.clear();
            break;
        }
        // Tested by division, so that a huge count is not multiplied. With a limit of 100 and a
        // text of 30 characters, 100 / 30 is 3: three copies pass and four are refused. The
        // message multiplies only when the count itself is within the limit.
        if (count > MaxStringLength / s.size())
            outOfMemory(QStringLiteral("a text"), count > MaxStringLength ? count : count * s.size());
        target.s = s.repeated(qsizetype(count));
        break;
    }
    case Builtin::ReverseString: {
        const QString s = str(0);
        QString reversed;
        reversed.reserve(s.size());
        // a pair of surrogates stays in its order, so a character outside the basic plane survives
        for (qsizetype i = s.size(); i > 0; --i) {
            if (i > 1 && s.at(i - 1).isLowSurrogate() && s.at(i - 2).isHighSurrogate()) {
                reversed.append(s.at(i - 2));
                reversed.append(s.at(i - 1));
                // Two units were written in this round, so the index takes one extra step.
                --i;
            } else {
                reversed.append(s.at(i - 1));
            }
        }
        target.s = reversed;
        break;
    }
    case Builtin::FloatToStrF:
        // the format is an element of TFloatFormat, whose order FloatFormat follows
        target.s = formatFloat(real(0), FloatFormat(std::clamp<qint64>(integer(1), 0, 4)),
                               int(std::clamp<qint64>(integer(2), 1, 18)), int(std::clamp<qint64>(integer(3), 0, 18)));
        break;
    case Builtin::IncludeTrailingPathDelimiter:
    case Builtin::ExcludeTrailingPathDelimiter: {
        // both separators count as one at the end, since scripts are written for either kind of path
        QString s = str(0);
        // One separator at most is taken off: "a//" becomes "a/". When one is added it is a
        // forward slash, and an empty text gets it too.
        const bool ends = s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'));
        if (Builtin(id) == Builtin::IncludeTrailingPathDelimiter && !ends)
            s += QLatin1Char('/');
        else if (Builtin(id) == Builtin::ExcludeTrailingPathDelimiter && ends)
            s.chop(1);
        target.s = s;
        break;
    }
    case Builtin::Date:
        target.f = std::floor(toDateTimeValue(QDateTime(QDate::currentDate(), QTime(0, 0))));
        break;
    case Builtin::Time: {
        const QTime now = QTime::currentTime();
        target.f = double(now.msecsSinceStartOfDay()) / 86400000.0;
        break;
    }
    default:
        break;
    }
    // The one place where float results of all cases pass through checkedFloat. An integer or text
    // result must not, because `f` shares its storage with `i` and would be read as a meaningless
    // number.
    if (type->kind == TypeKind::Float)
        checkedFloat(f, *this, target.f);
}

// A routine value is two parts in one cell: the address of its description in `i` and, for a
// method of an object, that object in `o`.
void RoutineValueExpr::evalInto(Frame &f, Value &target)
{
    // An address and not a copy, so the RoutineInfo has to outlive each cell that holds it.
    target.i = static_cast<qint64>(reinterpret_cast<quintptr>(routine));
    // The cell shares ownership of the object, which keeps it in memory for as long as the method
    // value exists. A plain routine clears `o`, since the target may still hold the object of an
    // earlier value.
    if (object)
        target.o = object->evalObj(f);
    else
        target.o.reset();
}

namespace {

// Compares the one member that the element type uses; the other members of a cell say nothing
// about its value.
bool sameElement(const Value &a, const Value &b, const Type *element)
{
    switch (element->kind) {
    case TypeKind::Float:
        return a.f == b.f;
    case TypeKind::String:
        return a.s == b.s;
    case TypeKind::Variant:
        return a.v == b.v;
    case TypeKind::Class:
    case TypeKind::Nil:
        // Objects are equal when they are the same object, and nil equals nil; their fields are
        // not compared.
        return a.o == b.o;
    case TypeKind::DynArray:
    case TypeKind::Record:
    case TypeKind::StaticArray:
        return a.a == b.a;
    case TypeKind::Set:
        // A set of more than 64 elements keeps its members in `v`, a smaller one in `i`.
        return element->isWideSet() ? a.v == b.v : a.i == b.i;
    default:
        return a.i == b.i;
    }
}

// SetLength of an array of arrays: this level's length, then the next ones in every element.
void setLengths(Frame &f, const Node &at, Value &cell, const Type *type, const qint64 *lengths, size_t count)
{
    // Works down one dimension at a time. For lengths 2 and 3 the outer array gets two elements,
    // and then each of these, an array itself, is given three.
    ArrayData &data = resizableArray(f, at, cell, type->element);
    data.resize(size_t(lengths[0]), type->element);
    if (count > 1) {
        // Elements that are arrays are stored as full cells, so while another dimension follows
        // they are found in `items`.
        for (Value &item : data.items)
            setLengths(f, at, item, type->element, lengths + 1, count - 1);
    }
}

} // namespace

// The order matters: operands, then the address of the array, then the operations that work on any
// array, and last those that need one of changeable length.
void ArrayMethodExpr::evalInto(Frame &f, Value &target)
{
    const Type *element = array->type->element;
    // the operands first: they may read the array itself
    Value item;
    if (value)
        value->evalInto(f, item);
    // Operations without an index get 0 here; of the cases below, Insert and Delete are the ones
    // that read it.
    const qint64 at = index ? index->evalInt(f) : 0;
    // Taken after the operands, because a call inside them could resize the storage that holds
    // this cell and leave an earlier pointer dangling.
    Value *cell = array->address(f);
    if (!cell)
        f.ctx->raise(*this, QStringLiteral("Exception"), QStringLiteral("The array cannot be changed here"));
    // Puts new, empty data into the cell instead of emptying the old data, so another variable
    // that shares the old elements keeps them.
    if (op == Op::Clear) {
        cell->a = newArray(element);
        return;
    }
    // Handled before resizableArray is called, since a search does not change the length. The -1
    // stays when no element matches, and an array without storage counts as empty.
    if (op == Op::IndexOf) {
        target.i = -1;
        const qint64 size = cell->a ? qint64(cell->a->size()) : 0;
        for (qint64 i = 0; i < size; ++i) {
            Value scratch;
            if (sameElement(cell->a->cellAt(size_t(i), scratch), item, element)) {
                target.i = i;
                break;
            }
        }
        return;
    }
    ArrayData &data = resizableArray(f, *this, *cell, element);
    const qint64 size = qint64(data.size());
    switch (op) {
    case Op::Add:
    case Op::Insert: {
        const qint64 position = op == Op::Add ? size : at;
        // A position equal to the size is allowed and appends: with 3 elements, 0 to 3 are valid.
        if (position < 0 || position > size)
            f.ctx->raise(*this, QStringLiteral("Exception"), QStringLiteral("Upper bound exceeded! Index %1").arg(position));
        // A compact element is a union, so the member that is written must be the one its type is
        // read from.
        if (data.compact)
            data.scalars.insert(data.scalars.begin() + position, element->kind == TypeKind::Float ? Scalar{.f = item.f} : Scalar{.i = item.i});
        else
            data.items.insert(data.items.begin() + position, std::move(item));
        // Both Add and Insert answer the index of the new element.
        target.i = position;
        break;
    }
    case Op::Delete:
        checkIndex(f, *this, at, 0, size);
        if (data.compact)
            data.scalars.erase(data.scalars.begin() + at);
        else
            data.items.erase(data.items.begin() + at);
        break;
    // Both returned before the switch; they stand here so that it names each operation.
    case Op::IndexOf:
    case Op::Clear:
        break;
    }
}

// The typed reads run evalInto on a temporary cell and take one member from it. This one reads `i`
// without looking at the type, so it relies on being asked only of results that are kept there.
qint64 BuiltinExpr::evalInt(Frame &f)
{
    return evalValue(f).i;
}

// An integer result wanted as a float goes to the base class: `f` and `i` share storage, and
// reading `f` directly would give the integer's bits and not its value.
double BuiltinExpr::evalFloat(Frame &f)
{
    return type->kind == TypeKind::Float ? evalValue(f).f : Expr::evalFloat(f);
}

QString BuiltinExpr::evalStr(Frame &f)
{
    return type->kind == TypeKind::String ? evalValue(f).s : Expr::evalStr(f);
}

// A result that is not a variant leaves `v` unset, so it too is left to the base class.
QVariant BuiltinExpr::evalVar(Frame &f)
{
    return type->kind == TypeKind::Variant ? evalValue(f).v : Expr::evalVar(f);
}

ObjRef BuiltinExpr::evalObj(Frame &f)
{
    return evalValue(f).o;
}

// Expects a fixed frame: the format text in cell 0, the array of const in cell 1, and the
// exception object as self.
Flow SetFormattedMessageStmt::exec(Frame &f)
{
    f.self->message = formatText(f, *this, f.cells[0].s, arrayOfConstValues(f.cells[1]));
    return Flow::Normal;
}

// The built-ins that change their arguments. They evaluate the plain operands first and then write
// through the addresses of the variables.
Flow BuiltinStmt::exec(Frame &f)
{
    switch (Builtin(id)) {
    case Builtin::SetLength: {
        std::vector<qint64> lengths;
        // A negative length counts as 0. The lengths are evaluated before the address below is
        // taken, as they may run code that moves the variable.
        for (size_t i = 1; i < args.size(); ++i)
            lengths.push_back(std::max<qint64>(0, args[i]->evalInt(f)));
        Value *cell = args[0]->address(f);
        if (args[0]->type->kind == TypeKind::String) {
            requireTextLength(f, *this, QStringLiteral("SetLength"), lengths[0]);
            // A longer text is filled up with blanks, a shorter one is cut at the end.
            cell->s.resize(qsizetype(lengths[0]), QLatin1Char(' '));
            break;
        }
        // Every dimension's elements together, checked before any is made.
        qint64 elements = 1;
        for (const qint64 length : lengths) {
            // The product is tested by division before it is formed, so it cannot overflow:
            // lengths 2 and 3 go from 1 to 2 to 6. Beyond the limit it is set to limit + 1, which
            // triggers the error. A length of 0 makes the total 0, and it stays so.
            elements = length == 0 || elements <= MaxElementCount / length ? elements * length : MaxElementCount + 1;
            if (elements > MaxElementCount)
                f.ctx->raise(*this, QStringLiteral("EOutOfMemory"),
                             SizeLimitMessage(QStringLiteral("SetLength: an array"), elements, MaxElementCount));
        }
        setLengths(f, *this, *cell, args[0]->type, lengths.data(), lengths.size());
        break;
    }
    case Builtin::Delete: {
        const qint64 from = args[1]->evalInt(f);
        const qint64 count = args[2]->evalInt(f);
        QString &s = args[0]->address(f)->s;
        // Positions count from 1: "hello" from 2 with count 3 leaves "ho". A start outside the
        // text or a count below 1 changes nothing, and a count that is too large removes the rest.
        if (from >= 1 && from <= s.size() && count > 0)
            s.remove(qsizetype(from - 1), qsizetype(std::min<qint64>(count, s.size())));
        break;
    }
    case Builtin::Insert: {
        const QString piece = args[0]->evalStr(f);
        const qint64 at = args[2]->evalInt(f);
        QString &s = args[1]->address(f)->s;
        requireTextLength(f, *this, QStringLiteral("Insert"), qint64(s.size()) + piece.size());
        // A position below 1 inserts at the front, one beyond the end appends.
        s.insert(qsizetype(std::clamp<qint64>(at - 1, 0, s.size())), piece);
        break;
    }
    case Builtin::DecodeDate: {
        // The date is read completely before the first result is written.
        const QDate date = fromDateTimeValue(args[0]->evalFloat(f)).date();
        args[1]->address(f)->i = date.year();
        args[2]->address(f)->i = date.month();
        args[3]->address(f)->i = date.day();
        break;
    }
    case Builtin::DecodeTime: {
        const QTime time = fromDateTimeValue(args[0]->evalFloat(f)).time();
        args[1]->address(f)->i = time.hour();
        args[2]->address(f)->i = time.minute();
        args[3]->address(f)->i = time.second();
        args[4]->address(f)->i = time.msec();
        break;
    }
    case Builtin::VarClear:
        args[0]->address(f)->v = QVariant();
        break;
    case Builtin::Str: {
        // the number as Pascal writes it: an integer in digits, a float as FloatToStr does
        const QString text = args[0]->type->kind == TypeKind::Float ? floatToText(args[0]->evalFloat(f))
                                                                    : QString::number(args[0]->evalInt(f));
        args[1]->address(f)->s = text;
        break;
    }
    case Builtin::Val: {
        // Code is 0 when the whole text is a number, else the position of the first
        // character that does not fit (the number is then 0)
        const QString text = args[0]->evalStr(f);
        // The type of the variable that receives the number, and not the text, decides how the
        // text is read.
        const bool real = args[1]->type->kind == TypeKind::Float;
        qint64 code = 0;
        bool ok = false;
        const qint64 integer = real ? 0 : pascalInteger(text, &ok);
        double number = 0;
        if (real) {
            const QString trimmed = text.trimmed();
            // Reads with a decimal point whatever the locale is, which differs from StrToFloat.
            number = trimmed.toDouble(&ok);
            // Trimming removed the blanks at the end as well, so the untouched text is tested for
            // one: a leading blank is accepted, a trailing one is a fault.
            ok = ok && !text.isEmpty() && !text.back().isSpace();
        }
        if (!ok) {
            // the longest start that reads as a number tells where the fault is
            code = text.size() + 1;
            // Shortens the text from the end until it reads as a number. For "12x4" the start
            // "12x" fails and "12" succeeds with n = 2, so the code is 3, the position of the "x".
            // If no start succeeds, n reaches 0 and the code is 1.
            for (qsizetype n = text.size() - 1; n >= 0; --n) {
                bool prefixOk = false;
                const QString prefix = text.left(n);
                if (real) {
                    prefix.trimmed().toDouble(&prefixOk);
                    prefixOk = prefixOk && !prefix.isEmpty() && !prefix.back().isSpace();
                } else {
                    pascalInteger(prefix, &prefixOk);
                }
                if (prefixOk || n == 0) {
                    code = n + 1;
                    break;
                }
            }
            if (text.isEmpty())
                code = 1;
        }
        Value *target = args[1]->address(f);
        if (real)
            target->f = ok ? number : 0;
        else
            target->i = ok ? integer : 0;
        args[2]->address(f)->i = code;
        break;
    }
    // Nothing to do: the random routines draw from Qt's global generator, which seeds itself.
    case Builtin::Randomize:
        break;
    case Builtin::Halt:
        // ends the run as finished: no except or finally part runs, no destructor either
        f.ctx->halting = true;
        throw HaltSignal{true};
    case Builtin::FreeAndNil:
    case Builtin::Free: {
        // Holds a reference of its own, so the object stays in memory until the end of this case
        // even if the destructor clears the last script variable that refers to it.
        ObjRef o;
        // FreeAndNil needs a variable to clear; Free takes the value of an expression and leaves
        // variables as they are.
        Value *cell = Builtin(id) == Builtin::FreeAndNil ? args[0]->address(f) : nullptr;
        if (cell)
            std::swap(o, cell->o); // the variable is nil before the destructor runs
        else
            o = args[0]->evalObj(f);
        // Freeing nil or an object that was already destroyed does nothing.
        if (!o || o->destroyed)
            break;
        // The first entry of the method table is the destructor; an empty table or an empty entry
        // means there is none to run.
        const RoutineInfo *destructor = o->cls->vtable.empty() ? nullptr : o->cls->vtable[0];
        if (destructor) {
            // The catch below takes HaltSignal as well as a script exception, and throws either on
            // after the object is marked as done with.
            try {
                invokeMethod(f, *this, destructor, o.get());
            } catch (...) {
                o->destroy(); // a destructor runs once, even one that raised
                throw;
            }
        }
        // Comes after the script's destructor, which can still use the host object that is
        // released here.
        o->destroy();
        break;
    }
    default:
        break;
    }
    return Flow::Normal;
}

} // namespace script
