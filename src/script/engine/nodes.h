#pragma once

// The node kinds of the checked tree. Each typed node reads and writes the
// cell member of its type; the checker picks the node for the types it has
// resolved, so no node looks a name up or boxes a value on a typed path.

#include "script/engine/floattext.h"
#include "script/engine/hostlimits.h"
#include "script/engine/program.h"
#include "script/engine/variantarray.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace script {

QString variantTypeName(const QVariant &v);
qint64 variantToInt(const QVariant &v, Frame &f, const Node &at);
double variantToFloat(const QVariant &v, Frame &f, const Node &at);
QString variantToString(const QVariant &v);

// The block of a dynamic-array cell, ready for a change of its length: a new empty
// one when the cell has none, a copy of its elements when another variable or
// parameter holds the same block (a resize never shows through another holder;
// an unshared block is changed in place, so appending stays amortised O(1)). A
// static array's block, reached through a var open array, raises.
ArrayData &resizableArray(Frame &f, const Node &at, Value &cell, const Type *element);

enum class Builtin {
    LengthArray, Copy, Pos, AbsInt, AbsFloat, Round, Trunc, Frac, Sqrt, RandomFloat, RandomInt, IntToStr, StrToInt,
    FloatToStr, StrToFloat, Chr, Ord, UpperCase, LowerCase, Trim, Format, HighArray, LowArray, VarIsNull, VarType,
    Now, DateToStr, TimeToStr, DateTimeToStr, FormatDateTime, StrToDate, StrToTime, StrToDateTime, HexToInt, Pred,
    Succ, IntPower, Null, Unassigned, VarArrayOf, VarArrayCreate, SameText, CompareText, IntToHexDigits,
    StringOfChar, TrimLeft, TrimRight, IsLeapYear, DayOfWeek, EncodeDate, EncodeTime, VarIsEmpty, VarToStr, VarAsType,
    MaxInt, MaxFloat, MinInt, MinFloat, SqrInt, SqrFloat, SignInt, SignFloat, Power, Odd, Exp, Ln, Sin, Cos, Tan,
    ArcTan, Pi, Ceil, Floor, StrToIntDef, StrToFloatDef, StrToBool, BoolToStr, StringReplace, QuotedStr, CompareStr,
    LastDelimiter, LeftStr, RightStr, DupeString, ReverseString, FloatToStrF, IncludeTrailingPathDelimiter,
    ExcludeTrailingPathDelimiter, Date, Time, CopyArray, AnsiUpperCase, AnsiLowerCase, UpCase, IntPart,
    RoundTo, SimpleRoundTo, YearOf, MonthOf, DayOf, DaysBetween, DaysInMonth, WeekOf, VarIsStr, VarIsNumeric,
    VarToStrDef,
    // procedures
    SetLength, Delete, Insert, Randomize, Free, DecodeDate, DecodeTime, VarClear, Halt, FreeAndNil, Val, Str
};

// ---- constants

struct ConstExpr : Expr
{
    Value value;
    bool foldedCall = false; // the value of a routine called with constant arguments

    qint64 evalInt(Frame &) override { return value.i; }
    double evalFloat(Frame &f) override { return type->kind == TypeKind::Float ? value.f : Expr::evalFloat(f); }
    QString evalStr(Frame &f) override { return type->kind == TypeKind::String ? value.s : Expr::evalStr(f); }
    QVariant evalVar(Frame &f) override { return type->kind == TypeKind::Variant ? value.v : Expr::evalVar(f); }
    ObjRef evalObj(Frame &) override { return {}; }
    void evalInto(Frame &, Value &target) override { copyValue(target, value, type); }
    bool isConstant() const override { return true; }
};

// ---- variables

struct LocalLoc
{
    int slot;
    Value &cell(Frame &f) const { return f.cells[slot]; }
};
struct GlobalLoc
{
    int slot;
    Value &cell(Frame &f) const { return f.ctx->globals[slot]; }
};
struct OuterLoc
{
    int hops;
    int slot;
    Value &cell(Frame &f) const
    {
        Frame *frame = &f;
        for (int i = 0; i < hops; ++i)
            frame = frame->outer;
        return frame->cells[slot];
    }
};
template <class Loc> struct RefLoc
{
    Loc inner;
    Value &cell(Frame &f) const { return *inner.cell(f).ref; }
};

template <class Loc> struct VarExpr : Expr
{
    Loc loc;
    explicit VarExpr(Loc l) : loc(l) {}

    qint64 evalInt(Frame &f) override { return loc.cell(f).i; }
    double evalFloat(Frame &f) override
    {
        return type->kind == TypeKind::Float ? loc.cell(f).f : Expr::evalFloat(f);
    }
    QString evalStr(Frame &f) override { return type->kind == TypeKind::String ? loc.cell(f).s : Expr::evalStr(f); }
    QVariant evalVar(Frame &f) override
    {
        return type->kind == TypeKind::Variant ? loc.cell(f).v : Expr::evalVar(f);
    }
    ObjRef evalObj(Frame &f) override { return loc.cell(f).o; }
    void evalInto(Frame &f, Value &target) override { copyValue(target, loc.cell(f), type); }
    Value *address(Frame &f) override { return &loc.cell(f); }
};

// A value that is no variable (a call's result) held in a hidden cell, so that a
// method of its record can take it as Self.
struct TempCellExpr : Expr
{
    ExprPtr value;
    ExprPtr cell; // the hidden variable
    Value *address(Frame &f) override
    {
        Value *target = cell->address(f);
        value->evalInto(f, *target);
        return target;
    }
    void evalInto(Frame &f, Value &target) override { value->evalInto(f, target); }
};

// A typed node whose value comes from a cell it finds: fields, elements.
template <class Derived> struct CellExpr : Expr
{
    Value &get(Frame &f, Value &scratch) { return static_cast<Derived *>(this)->cell(f, scratch); }

    qint64 evalInt(Frame &f) override
    {
        Value s;
        return get(f, s).i;
    }
    double evalFloat(Frame &f) override
    {
        if (type->kind != TypeKind::Float)
            return Expr::evalFloat(f);
        Value s;
        return get(f, s).f;
    }
    QString evalStr(Frame &f) override
    {
        if (type->kind != TypeKind::String)
            return Expr::evalStr(f);
        Value s;
        return get(f, s).s;
    }
    QVariant evalVar(Frame &f) override
    {
        if (type->kind != TypeKind::Variant)
            return Expr::evalVar(f);
        Value s;
        return get(f, s).v;
    }
    ObjRef evalObj(Frame &f) override
    {
        Value s;
        return get(f, s).o;
    }
    void evalInto(Frame &f, Value &target) override
    {
        Value s;
        copyValue(target, get(f, s), type);
    }
};

ScriptObject &checkedObject(Frame &f, const Node &at, const ObjRef &o);

// A class-reference cell's value and back: the class's address, 0 for nil.
inline const ClassInfo *classOfRef(qint64 ref)
{
    return reinterpret_cast<const ClassInfo *>(static_cast<quintptr>(ref));
}
inline qint64 refOfClass(const ClassInfo *cls)
{
    return qint64(reinterpret_cast<quintptr>(cls));
}
// The class a class reference holds; nil raises, as an object that is not there does.
const ClassInfo &checkedClass(Frame &f, const Node &at, qint64 ref);

// Raises unless index `i` lies in the `count` elements from `low` on.
inline void checkIndex(Frame &f, const Node &at, qint64 i, qint64 low, qint64 count)
{
    if (i - low >= count)
        f.ctx->raise(at, QStringLiteral("Exception"), QStringLiteral("Upper bound exceeded! Index %1").arg(i));
    if (i < low)
        f.ctx->raise(at, QStringLiteral("Exception"), QStringLiteral("Lower bound exceeded! Index %1").arg(i));
}

struct SelfFieldExpr : CellExpr<SelfFieldExpr>
{
    int index = 0;
    Value &cell(Frame &f, Value &) { return f.self->fields[size_t(index)]; }
    Value *address(Frame &f) override { return &f.self->fields[size_t(index)]; }
};

struct FieldExpr : CellExpr<FieldExpr>
{
    ExprPtr object;
    int index = 0;
    Value &cell(Frame &f, Value &scratch)
    {
        // an object in a variable stays alive through it: no reference is taken
        if (const Value *holder = object->address(f))
            return checkedObject(f, *this, holder->o).fields[size_t(index)];
        scratch.o = object->evalObj(f);
        return checkedObject(f, *this, scratch.o).fields[size_t(index)];
    }
    Value *address(Frame &f) override
    {
        Value scratch;
        return &cell(f, scratch); // the object stays alive through the variable that holds it
    }
};

struct RecordFieldExpr : CellExpr<RecordFieldExpr>
{
    ExprPtr record;
    int index = 0;
    Value &cell(Frame &f, Value &scratch)
    {
        Value *base = record->address(f);
        if (!base) {
            record->evalInto(f, scratch);
            base = &scratch;
        }
        return base->a->items[size_t(index)];
    }
    Value *address(Frame &f) override
    {
        Value *base = record->address(f);
        return base ? &base->a->items[size_t(index)] : nullptr;
    }
};

struct IndexExpr : CellExpr<IndexExpr>
{
    ExprPtr array;
    ExprPtr index;
    qint64 low = 0;
    Value &element(Frame &f, Value *base)
    {
        const qint64 i = index->evalInt(f);
        ArrayData *data = base->a.get();
        checkIndex(f, *this, i, low, data ? qint64(data->items.size()) : 0);
        return data->items[size_t(i - low)];
    }
    Value &cell(Frame &f, Value &scratch)
    {
        Value *base = array->address(f);
        if (!base) {
            array->evalInto(f, scratch);
            base = &scratch;
        }
        return element(f, base);
    }
    Value *address(Frame &f) override
    {
        Value *base = array->address(f);
        return base ? &element(f, base) : nullptr;
    }
};

// An element of an array of a compact element type: read and written in place,
// without a cell of its own.
struct ScalarIndexExpr : Expr
{
    ExprPtr array;
    ExprPtr index;
    qint64 low = 0;

    // The index is evaluated before the array, so a call in the index that
    // replaces the array cannot leave a stale element behind.
    Scalar &element(Frame &f, qint64 i, ArrayData *data)
    {
        checkIndex(f, *this, i, low, data ? qint64(data->scalars.size()) : 0);
        return data->scalars[size_t(i - low)];
    }
    Scalar read(Frame &f)
    {
        const qint64 i = index->evalInt(f);
        if (Value *base = array->address(f))
            return element(f, i, base->a.get());
        Value holder;
        array->evalInto(f, holder);
        return element(f, i, holder.a.get());
    }
    Scalar &place(Frame &f)
    {
        const qint64 i = index->evalInt(f);
        return element(f, i, array->address(f)->a.get());
    }

    qint64 evalInt(Frame &f) override { return read(f).i; }
    double evalFloat(Frame &f) override
    {
        return type->kind == TypeKind::Float ? read(f).f : double(read(f).i);
    }
    void evalInto(Frame &f, Value &target) override
    {
        if (type->kind == TypeKind::Float)
            target.f = read(f).f;
        else
            target.i = read(f).i;
    }
    qint64 *intAddress(Frame &f) override { return &place(f).i; }
    double *floatAddress(Frame &f) override { return &place(f).f; }
};

// `v[i]` on a variant holding a variant array; indexes count from the array's
// low bound (0 unless it was created with another).
struct VariantIndexExpr : Expr
{
    ExprPtr array;
    ExprPtr index;
    // The position in the elements of index `i` of the array, raising when it is outside.
    qsizetype position(Frame &f, const QVariant &list, qint64 i) const
    {
        if (!isVariantArray(list))
            f.ctx->raise(*this, QStringLiteral("EVariantError"), QStringLiteral("Variant is not an array"));
        const qint64 low = variantArrayLowBound(list);
        checkIndex(f, *this, i, low, variantArrayItems(list).size());
        return qsizetype(i - low);
    }
    QVariant evalVar(Frame &f) override
    {
        const QVariant list = array->evalVar(f);
        const qint64 i = index->evalInt(f);
        const qsizetype at = position(f, list, i);
        return variantArrayItems(list).at(at);
    }
};

// `v[i] := x`: writes the element of the variant array in its variable.
struct SetVariantElementStmt : Stmt
{
    std::unique_ptr<VariantIndexExpr> target;
    ExprPtr value;
    Flow exec(Frame &f) override
    {
        QVariant v = value->evalVar(f);
        // The indexes from the first dimension to the last, evaluated left to right.
        std::vector<const VariantIndexExpr *> levels;
        const Expr *root = target.get();
        while (const auto *level = dynamic_cast<const VariantIndexExpr *>(root)) {
            levels.insert(levels.begin(), level);
            root = level->array.get();
        }
        std::vector<qint64> indexes;
        for (const VariantIndexExpr *level : levels)
            indexes.push_back(level->index->evalInt(f));
        Value *cell = levels.front()->array->address(f);
        if (!cell)
            f.ctx->raise(*this, QStringLiteral("EVariantError"), QStringLiteral("Invalid variant operation"));
        // Each level is checked before it is written to, so a bad index changes nothing.
        QVariant *place = &cell->v;
        for (size_t level = 0; level < levels.size(); ++level) {
            const qsizetype at = levels[level]->position(f, *place, indexes[level]);
            place = &(*variantArrayItemsForWrite(*place))[at];
        }
        *place = std::move(v);
        return Flow::Normal;
    }
};

struct StrIndexExpr : Expr
{
    ExprPtr text;
    ExprPtr index;
    QString evalStr(Frame &f) override
    {
        const QString s = text->evalStr(f);
        const qint64 i = index->evalInt(f);
        if (i < 1 || i > s.size())
            f.ctx->raise(*this, QStringLiteral("Exception"), QStringLiteral("Upper bound exceeded! Index %1").arg(i));
        return QString(s.at(i - 1));
    }
};

// ---- operators

struct UnaryExpr : Expr
{
    ExprPtr operand;
};

struct NegIntExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override { return -operand->evalInt(f); }
};
struct NegFloatExpr : UnaryExpr
{
    double evalFloat(Frame &f) override { return -operand->evalFloat(f); }
};
struct NotBoolExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override { return operand->evalInt(f) ? 0 : 1; }
};
struct NotIntExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override { return ~operand->evalInt(f); }
};

struct BinaryExpr : Expr
{
    ExprPtr left;
    ExprPtr right;
};

#define SCRIPT_INT_OP(Name, expression)                                                                           \
    struct Name : BinaryExpr                                                                                      \
    {                                                                                                             \
        qint64 evalInt(Frame &f) override                                                                         \
        {                                                                                                         \
            const qint64 a = left->evalInt(f);                                                                    \
            const qint64 b = right->evalInt(f);                                                                   \
            return expression;                                                                                    \
        }                                                                                                         \
    };
SCRIPT_INT_OP(AddIntExpr, qint64(quint64(a) + quint64(b)))
SCRIPT_INT_OP(SubIntExpr, qint64(quint64(a) - quint64(b)))
SCRIPT_INT_OP(MulIntExpr, qint64(quint64(a) * quint64(b)))
SCRIPT_INT_OP(AndIntExpr, a &b)
SCRIPT_INT_OP(OrIntExpr, a | b)
SCRIPT_INT_OP(XorIntExpr, a ^ b)
SCRIPT_INT_OP(ShlIntExpr, b >= 64 || b < 0 ? 0 : qint64(quint64(a) << b))
SCRIPT_INT_OP(ShrIntExpr, b >= 64 || b < 0 ? 0 : qint64(quint64(a) >> b))
SCRIPT_INT_OP(EqIntExpr, a == b)
SCRIPT_INT_OP(NeIntExpr, a != b)
SCRIPT_INT_OP(LtIntExpr, a < b)
SCRIPT_INT_OP(LeIntExpr, a <= b)
SCRIPT_INT_OP(GtIntExpr, a > b)
SCRIPT_INT_OP(GeIntExpr, a >= b)
#undef SCRIPT_INT_OP

struct DivIntExpr : BinaryExpr
{
    bool modulo = false;
    qint64 evalInt(Frame &f) override
    {
        const qint64 a = left->evalInt(f);
        const qint64 b = right->evalInt(f);
        if (b == 0)
            f.ctx->raise(*this, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
        if (b == -1)
            return modulo ? 0 : qint64(0 - quint64(a));
        return modulo ? a % b : a / b;
    }
};

struct AndBoolExpr : BinaryExpr
{
    qint64 evalInt(Frame &f) override { return left->evalInt(f) && right->evalInt(f); }
};
struct OrBoolExpr : BinaryExpr
{
    qint64 evalInt(Frame &f) override { return left->evalInt(f) || right->evalInt(f); }
};
struct XorBoolExpr : BinaryExpr
{
    qint64 evalInt(Frame &f) override { return (left->evalInt(f) != 0) != (right->evalInt(f) != 0); }
};

#define SCRIPT_FLOAT_OP(Name, expression)                                                                         \
    struct Name : BinaryExpr                                                                                      \
    {                                                                                                             \
        double evalFloat(Frame &f) override                                                                       \
        {                                                                                                         \
            const double a = left->evalFloat(f);                                                                  \
            const double b = right->evalFloat(f);                                                                 \
            return checkedFloat(f, *this, expression);                                                            \
        }                                                                                                         \
    };
SCRIPT_FLOAT_OP(AddFloatExpr, a + b)
SCRIPT_FLOAT_OP(SubFloatExpr, a - b)
SCRIPT_FLOAT_OP(MulFloatExpr, a *b)
#undef SCRIPT_FLOAT_OP

struct DivFloatExpr : BinaryExpr
{
    double evalFloat(Frame &f) override
    {
        const double a = left->evalFloat(f);
        const double b = right->evalFloat(f);
        if (b == 0)
            f.ctx->raise(*this, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
        return checkedFloat(f, *this, a / b);
    }
};

enum class Compare { Eq, Ne, Lt, Le, Gt, Ge };

template <class T> inline bool compareWith(Compare op, const T &a, const T &b)
{
    switch (op) {
    case Compare::Eq:
        return a == b;
    case Compare::Ne:
        return !(a == b);
    case Compare::Lt:
        return a < b;
    case Compare::Le:
        return a <= b;
    case Compare::Gt:
        return a > b;
    case Compare::Ge:
        return a >= b;
    }
    return false;
}

struct CmpFloatExpr : BinaryExpr
{
    Compare op = Compare::Eq;
    qint64 evalInt(Frame &f) override
    {
        const double a = left->evalFloat(f);
        return compareWith(op, a, right->evalFloat(f));
    }
};

struct CmpStrExpr : BinaryExpr
{
    Compare op = Compare::Eq;
    qint64 evalInt(Frame &f) override
    {
        const QString a = left->evalStr(f);
        const int c = a.compare(right->evalStr(f));
        return compareWith(op, c, 0);
    }
};

struct CmpObjExpr : BinaryExpr
{
    bool equal = true;
    qint64 evalInt(Frame &f) override
    {
        const ObjRef a = left->evalObj(f);
        return (a == right->evalObj(f)) == equal;
    }
};

// A text a statement grows checked against the host's limit before it grows:
// beyond it the EOutOfMemory script error at the node names the routine.
inline void requireTextLength(Frame &f, const Node &at, const QString &routine, qint64 length)
{
    if (length > MaxStringLength)
        f.ctx->raise(at, QStringLiteral("EOutOfMemory"),
                     SizeLimitMessage(routine + QStringLiteral(": a text"), length, MaxStringLength));
}

struct ConcatExpr : BinaryExpr
{
    QString evalStr(Frame &f) override
    {
        QString a = left->evalStr(f);
        const QString b = right->evalStr(f);
        requireTextLength(f, *this, QStringLiteral("Concatenation"), qint64(a.size()) + b.size());
        a += b;
        return a;
    }
};

// Operators on variants: numbers when both sides are numbers, else text.
struct VariantOpExpr : BinaryExpr
{
    QChar op; // + - * / d(iv) m(od) or a comparison in `cmp`
    bool isCompare = false;
    Compare cmp = Compare::Eq;
    QVariant evalVar(Frame &f) override;
    qint64 evalInt(Frame &f) override;
};

// A host binary operator: its handler reads "Left" and "Right".
struct HostOpExpr : BinaryExpr
{
    const HostBinaryOperator *op = nullptr;
    QVariant evalVar(Frame &f) override;
    QString evalStr(Frame &f) override { return variantToString(evalVar(f)); }
    qint64 evalInt(Frame &f) override { return variantToInt(evalVar(f), f, *this); }
    double evalFloat(Frame &f) override { return variantToFloat(evalVar(f), f, *this); }
};

// Conversions the checker puts where a value meets a cell of another type.
struct IntToFloatConv : UnaryExpr
{
    double evalFloat(Frame &f) override { return double(operand->evalInt(f)); }
};
// A static array where an open (dynamic) array of its element type is expected: a copy of it.
struct StaticToOpenArrayConv : UnaryExpr
{
    void evalInto(Frame &f, Value &target) override { operand->evalInto(f, target); }
};
// An integer stored where a narrower integer type (Byte, Word, a subrange) is expected.
struct RangeCheckConv : UnaryExpr
{
    qint64 evalInt(Frame &f) override
    {
        const qint64 value = operand->evalInt(f);
        if (value < type->low || value > type->high)
            f.ctx->raise(*this, QStringLiteral("ERangeError"),
                         QStringLiteral("Range check error: %1 is outside %2..%3").arg(value).arg(type->low).arg(type->high));
        return value;
    }
};
// A text stored where a Char is expected: it must be one character.
struct CharCheckConv : UnaryExpr
{
    QString evalStr(Frame &f) override
    {
        QString value = operand->evalStr(f);
        if (value.size() != 1)
            f.ctx->raise(*this, QStringLiteral("EConvertError"),
                         QStringLiteral("A Char holds one character, not %1").arg(value.size()));
        return value;
    }
};
struct ToVariantConv : UnaryExpr
{
    QVariant evalVar(Frame &f) override { return operand->evalVar(f); }
};
struct VariantToIntConv : UnaryExpr
{
    qint64 evalInt(Frame &f) override { return variantToInt(operand->evalVar(f), f, *this); }
};
struct VariantToBoolConv : UnaryExpr
{
    qint64 evalInt(Frame &f) override
    {
        const QVariant v = operand->evalVar(f);
        if (v.typeId() == QMetaType::QString)
            return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return variantToInt(v, f, *this) != 0;
    }
};
struct VariantToFloatConv : UnaryExpr
{
    double evalFloat(Frame &f) override { return variantToFloat(operand->evalVar(f), f, *this); }
};
struct VariantToStrConv : UnaryExpr
{
    QString evalStr(Frame &f) override { return variantToString(operand->evalVar(f)); }
};
struct VariantToObjConv : UnaryExpr
{
    ObjRef evalObj(Frame &f) override
    {
        const QVariant v = operand->evalVar(f);
        return v.canConvert<ObjRef>() ? v.value<ObjRef>() : ObjRef();
    }
};

// `x in [a, b..c]`
struct InListExpr : Expr
{
    ExprPtr value;
    std::vector<std::pair<ExprPtr, ExprPtr>> items; // second: the range's end, or nullptr
    bool textual = false;
    qint64 evalInt(Frame &f) override
    {
        if (textual) {
            const QString v = value->evalStr(f);
            for (const auto &[low, high] : items) {
                if (high ? (v.compare(low->evalStr(f)) >= 0 && v.compare(high->evalStr(f)) <= 0) : v == low->evalStr(f))
                    return 1;
            }
            return 0;
        }
        const qint64 v = value->evalInt(f);
        for (const auto &[low, high] : items) {
            if (high ? (v >= low->evalInt(f) && v <= high->evalInt(f)) : v == low->evalInt(f))
                return 1;
        }
        return 0;
    }
};

// ---- sets: one bit per element of the base type, in the cell's `i` for at
// most 64 elements, else in its `v` (SetMembers)

// The members of a set-typed expression's value.
inline SetMembers setMembers(Expr &e, Frame &f)
{
    if (!e.type->isWideSet()) {
        SetMembers members;
        members.words[0] = quint64(e.evalInt(f));
        return members;
    }
    Value v;
    e.evalInto(f, v);
    return SetMembers::of(v, e.type);
}

// A character as the ordinal of an element of a set of Char: its code, or -1
// (no element) for a text that is not one character.
struct CharOrdinalExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override
    {
        const QString text = operand->evalStr(f);
        return text.size() == 1 ? qint64(text.at(0).unicode()) : -1;
    }
};

// `[a, b..c]` as a set: elements outside the base type are no members.
struct SetLiteralExpr : Expr
{
    std::vector<std::pair<ExprPtr, ExprPtr>> items; // second: the range's end, or nullptr
    SetMembers members(Frame &f)
    {
        SetMembers bits;
        for (const auto &[low, high] : items) {
            const qint64 first = low->evalInt(f);
            const qint64 last = high ? high->evalInt(f) : first;
            for (qint64 ordinal = std::max(first, type->low); ordinal <= std::min(last, type->high); ++ordinal)
                bits.set(ordinal - type->low, true);
        }
        return bits;
    }
    qint64 evalInt(Frame &f) override { return qint64(members(f).words[0]); }
    void evalInto(Frame &f, Value &target) override { members(f).storeIn(target, type); }
};

enum class SetOp { Union, Difference, Intersection, Subset, Superset, Equal, NotEqual };

struct SetOpExpr : BinaryExpr
{
    SetOp op = SetOp::Union;
    qint64 evalInt(Frame &f) override
    {
        if (left->type->isWideSet())
            return qint64(wide(f).words[0]);
        const quint64 a = quint64(left->evalInt(f));
        const quint64 b = quint64(right->evalInt(f));
        switch (op) {
        case SetOp::Union:
            return qint64(a | b);
        case SetOp::Difference:
            return qint64(a & ~b);
        case SetOp::Intersection:
            return qint64(a & b);
        case SetOp::Subset:
            return (a & ~b) == 0;
        case SetOp::Superset:
            return (b & ~a) == 0;
        case SetOp::Equal:
            return a == b;
        case SetOp::NotEqual:
            return a != b;
        }
        return 0;
    }
    void evalInto(Frame &f, Value &target) override
    {
        if (type->isWideSet())
            wide(f).storeIn(target, type);
        else
            Expr::evalInto(f, target);
    }

private:
    // The result over sets of more than 64 elements: a set, or a test's answer in the first word.
    SetMembers wide(Frame &f)
    {
        const SetMembers a = setMembers(*left, f);
        const SetMembers b = setMembers(*right, f);
        SetMembers result;
        bool test = true;
        for (size_t i = 0; i < a.words.size(); ++i) {
            switch (op) {
            case SetOp::Union:
                result.words[i] = a.words[i] | b.words[i];
                break;
            case SetOp::Difference:
                result.words[i] = a.words[i] & ~b.words[i];
                break;
            case SetOp::Intersection:
                result.words[i] = a.words[i] & b.words[i];
                break;
            case SetOp::Subset:
                test = test && (a.words[i] & ~b.words[i]) == 0;
                break;
            case SetOp::Superset:
                test = test && (b.words[i] & ~a.words[i]) == 0;
                break;
            case SetOp::Equal:
            case SetOp::NotEqual:
                test = test && a.words[i] == b.words[i];
                break;
            }
        }
        if (type->kind == TypeKind::Boolean)
            result.words[0] = op == SetOp::NotEqual ? !test : test;
        return result;
    }
};

// `x in s` on a set-typed right side.
struct SetInExpr : BinaryExpr
{
    qint64 evalInt(Frame &f) override
    {
        const qint64 ordinal = left->evalInt(f);
        if (!right->type->isWideSet())
            return (quint64(right->evalInt(f)) & right->type->setBit(ordinal)) != 0;
        return ordinal >= right->type->low && ordinal <= right->type->high
               && setMembers(*right, f).has(ordinal - right->type->low);
    }
};

// Include(s, x) and Exclude(s, x).
struct SetElementStmt : Stmt
{
    ExprPtr target;
    ExprPtr element;
    bool include = true;
    Flow exec(Frame &f) override
    {
        const Type &set = *target->type;
        const qint64 ordinal = element->evalInt(f);
        if (!set.isWideSet()) {
            const quint64 bit = set.setBit(ordinal);
            qint64 *cell = target->intAddress(f);
            *cell = qint64(include ? quint64(*cell) | bit : quint64(*cell) & ~bit);
            return Flow::Normal;
        }
        if (ordinal < set.low || ordinal > set.high)
            return Flow::Normal;
        Value *cell = target->address(f);
        SetMembers members = SetMembers::of(*cell, &set);
        members.set(ordinal - set.low, include);
        members.storeIn(*cell, &set);
        return Flow::Normal;
    }
};

// An assignment of a set of more than 64 elements.
struct AssignWideSetStmt : Stmt
{
    ExprPtr target;
    ExprPtr value;
    Flow exec(Frame &f) override
    {
        Value v;
        value->evalInto(f, v);
        target->address(f)->v = std::move(v.v);
        return Flow::Normal;
    }
};

// ---- objects

struct IsExpr : UnaryExpr
{
    const ClassInfo *cls = nullptr;
    qint64 evalInt(Frame &f) override
    {
        const ObjRef o = operand->evalObj(f);
        return o && o->cls->inheritsFrom(cls);
    }
};

struct AsExpr : UnaryExpr
{
    const ClassInfo *cls = nullptr;
    ObjRef evalObj(Frame &f) override
    {
        ObjRef o = operand->evalObj(f);
        if (o && !o->cls->inheritsFrom(cls))
            f.ctx->raise(*this, QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
        return o;
    }
};

struct AssignedExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override { return operand->evalObj(f) != nullptr; }
};

// A procedural value holds its routine in `i` and, for a method, the object in `o`.
inline const RoutineInfo *routineOfValue(const Value &v)
{
    return reinterpret_cast<const RoutineInfo *>(static_cast<quintptr>(v.i));
}

// `@Routine`, `@obj.Method` or a routine's name where a procedural value is expected.
struct RoutineValueExpr : Expr
{
    const RoutineInfo *routine = nullptr;
    ExprPtr object; // a method's object
    void evalInto(Frame &f, Value &target) override;
};

struct RoutineAssignedExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override
    {
        Value v;
        operand->evalInto(f, v);
        return v.i != 0;
    }
};

struct SelfExpr : Expr
{
    ObjRef evalObj(Frame &f) override;
};

struct ExceptionMessageExpr : UnaryExpr
{
    QString evalStr(Frame &f) override { return checkedObject(f, *this, operand->evalObj(f)).message; }
};

struct ClassNameExpr : UnaryExpr
{
    QString evalStr(Frame &f) override { return checkedObject(f, *this, operand->evalObj(f)).cls->name; }
};

// `obj is c` with a class reference: whether the object is of the class c holds or a descendant.
struct IsClassRefExpr : UnaryExpr
{
    ExprPtr classRef;
    qint64 evalInt(Frame &f) override
    {
        const ObjRef o = operand->evalObj(f);
        const ClassInfo *cls = classOfRef(classRef->evalInt(f));
        return o && cls && o->cls->inheritsFrom(cls);
    }
};

// `obj.ClassType`: the class of the object, as a class reference.
struct ClassTypeExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override { return refOfClass(checkedObject(f, *this, operand->evalObj(f)).cls); }
};

// `c.ClassName` of a class reference.
struct ClassRefNameExpr : UnaryExpr
{
    QString evalStr(Frame &f) override { return checkedClass(f, *this, operand->evalInt(f)).name; }
};

// `c.ClassParent`: the parent of the class a class reference holds, nil for the root class.
struct ClassParentExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override { return refOfClass(checkedClass(f, *this, operand->evalInt(f)).parent); }
};

// `c.InheritsFrom(d)`: whether the class c holds is d's or a descendant of it.
struct InheritsFromExpr : BinaryExpr
{
    qint64 evalInt(Frame &f) override
    {
        const ClassInfo &cls = checkedClass(f, *this, left->evalInt(f));
        const ClassInfo *other = classOfRef(right->evalInt(f));
        return other && cls.inheritsFrom(other);
    }
};

// A member call on a variant: there is no COM connector on this platform.
struct VariantMemberExpr : Expr
{
    ExprPtr object;
    std::vector<ExprPtr> args;
    QVariant evalVar(Frame &f) override;
};

// `[a, b]` as an array of const: one variant per element.
struct ArrayOfConstExpr : Expr
{
    std::vector<ExprPtr> items;
    // `a..b` items, which only a set may take: the range's end, else nullptr
    std::vector<ExprPtr> rangeEnds;
    void evalInto(Frame &f, Value &target) override
    {
        auto data = std::make_shared<ArrayData>();
        data->items.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            data->items[i].v = items[i]->evalVar(f);
        target.a = std::move(data);
    }
};

// `(X: 1; Y: 2)`: a record of the named field values, the others at their initial values.
struct RecordValueExpr : Expr
{
    std::vector<ExprPtr> fields; // one per field of the record: its value, or nullptr
    void evalInto(Frame &f, Value &target) override
    {
        Value record;
        initValue(record, type);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i])
                fields[i]->evalInto(f, record.a->items[i]);
        }
        target.a = std::move(record.a);
    }
};

// `[a, b]` as a dynamic array of a typed element.
struct ArrayLiteralExpr : Expr
{
    std::vector<ExprPtr> items;
    void evalInto(Frame &f, Value &target) override
    {
        auto data = newArray(type->element, items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (!data->compact)
                items[i]->evalInto(f, data->items[i]);
            else if (type->element->kind == TypeKind::Float)
                data->scalars[i].f = items[i]->evalFloat(f);
            else
                data->scalars[i].i = items[i]->evalInt(f);
        }
        target.a = std::move(data);
    }
};

// ---- calls

struct CallExpr : Expr
{
    const RoutineInfo *routine = nullptr;
    std::vector<ExprPtr> args; // one per parameter, defaults filled in
    int hops = 0;              // from the caller's frame to the callee's outer frame
    ExprPtr object;            // methods: the object (nullptr: Self)
    bool dispatch = false;     // a virtual method called through its object
    bool constructs = false;   // a constructor called on its class: makes the object
    const ClassInfo *constructClass = nullptr;
    // a call through a procedural value; `routine` is then its type's signature. With
    // `throughClassRef`: a constructor or class method called through the class reference
    // `callee`, whose class is made and picks the virtual version
    ExprPtr callee;
    bool throughClassRef = false;
    const RoutineInfo *interfaceTarget(Frame &f, const ScriptObject *self) const;
    const RoutineInfo *procedureTarget(Frame &f, ObjRef &holder, ScriptObject *&self) const;
    const RoutineInfo *classRefTarget(Frame &f, ObjRef &holder, ScriptObject *&self) const;

    // Runs the call; `read` takes the result cell, the object for a constructor.
    template <class Read> auto run(Frame &f, Read read);

    qint64 evalInt(Frame &f) override;
    double evalFloat(Frame &f) override;
    QString evalStr(Frame &f) override;
    QVariant evalVar(Frame &f) override;
    ObjRef evalObj(Frame &f) override;
    void evalInto(Frame &f, Value &target) override;
};

// A call of a built-in function. It computes its result into a cell; the typed
// reads take theirs from that cell.
struct BuiltinExpr : Expr
{
    int id = 0;
    // False for a routine whose value changes from call to call (the clock,
    // random numbers): such a call is never folded into a constant.
    bool pure = true;
    std::vector<ExprPtr> args;
    void evalInto(Frame &f, Value &target) override;
    qint64 evalInt(Frame &f) override;
    double evalFloat(Frame &f) override;
    QString evalStr(Frame &f) override;
    QVariant evalVar(Frame &f) override;
    ObjRef evalObj(Frame &f) override;
};

// `a.Add(x)`, `a.Insert(i, x)`, `a.Delete(i)`, `a.IndexOf(x)`, `a.Clear` on a dynamic array variable.
struct ArrayMethodExpr : Expr
{
    enum class Op { Add, Insert, Delete, IndexOf, Clear };
    Op op = Op::Add;
    ExprPtr array;
    ExprPtr index; // Insert, Delete
    ExprPtr value; // Add, Insert, IndexOf
    void evalInto(Frame &f, Value &target) override;
    qint64 evalInt(Frame &f) override
    {
        Value result;
        evalInto(f, result);
        return result.i;
    }
};

struct LengthStrExpr : UnaryExpr
{
    qint64 evalInt(Frame &f) override { return operand->evalStr(f).size(); }
};

// ---- statements

struct ExprStmt : Stmt
{
    ExprPtr expr;
    Flow exec(Frame &f) override
    {
        Value ignored;
        expr->evalInto(f, ignored);
        return Flow::Normal;
    }
};

struct BlockStmt : Stmt
{
    std::vector<StmtPtr> body;
    Flow exec(Frame &f) override
    {
        for (const StmtPtr &s : body) {
            poll(f);
            Flow flow = Flow::Normal;
            try {
                flow = s->exec(f);
            } catch (const std::bad_alloc &) {
                // raised where it happened, so that the script can catch it
                f.ctx->raise(*s, QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
            }
            if (flow != Flow::Normal)
                return flow;
        }
        return Flow::Normal;
    }
};

struct AssignLocalIntStmt : Stmt
{
    int slot = 0;
    ExprPtr value;
    Flow exec(Frame &f) override
    {
        f.cells[slot].i = value->evalInt(f);
        return Flow::Normal;
    }
};

// What a typed assignment evaluates and which member of the cell it stores in.
// Static functions, so each assignment stays one typed call with no boxing.
struct IntSlot
{
    static qint64 eval(Expr &e, Frame &f) { return e.evalInt(f); }
    static qint64 &in(Expr &target, Frame &f) { return *target.intAddress(f); }
};
struct FloatSlot
{
    static double eval(Expr &e, Frame &f) { return e.evalFloat(f); }
    static double &in(Expr &target, Frame &f) { return *target.floatAddress(f); }
};
struct StrSlot
{
    static QString eval(Expr &e, Frame &f) { return e.evalStr(f); }
    static QString &in(Expr &target, Frame &f) { return target.address(f)->s; }
};
struct VarSlot
{
    static QVariant eval(Expr &e, Frame &f) { return e.evalVar(f); }
    static QVariant &in(Expr &target, Frame &f) { return target.address(f)->v; }
};
struct ObjSlot
{
    static ObjRef eval(Expr &e, Frame &f) { return e.evalObj(f); }
    static ObjRef &in(Expr &target, Frame &f) { return target.address(f)->o; }
};

// Evaluates the value first, then finds the target cell.
template <class Slot> struct AssignTypedStmt : Stmt
{
    ExprPtr target;
    ExprPtr value;
    Flow exec(Frame &f) override
    {
        auto v = Slot::eval(*value, f);
        Slot::in(*target, f) = std::move(v);
        return Flow::Normal;
    }
};
using AssignIntStmt = AssignTypedStmt<IntSlot>;
using AssignFloatStmt = AssignTypedStmt<FloatSlot>;
using AssignStrStmt = AssignTypedStmt<StrSlot>;
using AssignVarStmt = AssignTypedStmt<VarSlot>;
using AssignObjStmt = AssignTypedStmt<ObjSlot>;

// s := s + x and s += x: appends in place, so building a long text from short
// pieces does not copy it each time.
struct AppendStrStmt : Stmt
{
    ExprPtr target;
    ExprPtr value;
    Flow exec(Frame &f) override
    {
        const QString v = value->evalStr(f);
        QString &s = target->address(f)->s;
        requireTextLength(f, *this, QStringLiteral("Concatenation"), qint64(s.size()) + v.size());
        s.append(v);
        return Flow::Normal;
    }
};

struct AssignValueStmt : Stmt
{
    ExprPtr target;
    ExprPtr value;
    Flow exec(Frame &f) override
    {
        Value v;
        value->evalInto(f, v);
        Value *cell = target->address(f);
        cell->a = std::move(v.a);
        return Flow::Normal;
    }
};

// Points a reference cell of the frame at a variable: a record that a `with` names.
struct BindReferenceStmt : Stmt
{
    int slot = 0;
    ExprPtr target;
    Flow exec(Frame &f) override
    {
        f.cells[slot].ref = target->address(f);
        return Flow::Normal;
    }
};

// A procedural value: the routine and, for a method, its object.
struct AssignRoutineStmt : Stmt
{
    ExprPtr target;
    ExprPtr value;
    Flow exec(Frame &f) override
    {
        Value v;
        value->evalInto(f, v);
        Value *cell = target->address(f);
        cell->i = v.i;
        cell->o = std::move(v.o);
        return Flow::Normal;
    }
};

struct IncIntStmt : Stmt
{
    ExprPtr target;
    ExprPtr delta;
    Flow exec(Frame &f) override
    {
        const qint64 d = delta->evalInt(f);
        qint64 *cell = target->intAddress(f);
        *cell = qint64(quint64(*cell) + quint64(d));
        return Flow::Normal;
    }
};

struct IncFloatStmt : Stmt
{
    ExprPtr target;
    ExprPtr delta;
    Flow exec(Frame &f) override
    {
        const double d = delta->evalFloat(f);
        double *cell = target->floatAddress(f);
        *cell = checkedFloat(f, *this, *cell + d);
        return Flow::Normal;
    }
};

struct SetCharStmt : Stmt
{
    ExprPtr target; // the string
    ExprPtr index;
    ExprPtr value;
    Flow exec(Frame &f) override
    {
        const QString v = value->evalStr(f);
        const qint64 i = index->evalInt(f);
        QString &s = target->address(f)->s;
        if (i < 1 || i > s.size())
            f.ctx->raise(*this, QStringLiteral("Exception"), QStringLiteral("Upper bound exceeded! Index %1").arg(i));
        if (!v.isEmpty())
            s[i - 1] = v.at(0);
        return Flow::Normal;
    }
};

struct IfStmt : Stmt
{
    ExprPtr condition;
    StmtPtr then;
    StmtPtr otherwise;
    Flow exec(Frame &f) override
    {
        if (condition->evalInt(f))
            return then ? then->exec(f) : Flow::Normal;
        return otherwise ? otherwise->exec(f) : Flow::Normal;
    }
};

struct WhileStmt : Stmt
{
    ExprPtr condition;
    StmtPtr body;
    Flow exec(Frame &f) override
    {
        for (;;) {
            poll(f);
            if (!condition->evalInt(f))
                return Flow::Normal;
            const Flow flow = body ? body->exec(f) : Flow::Normal;
            if (flow == Flow::Break)
                return Flow::Normal;
            if (flow == Flow::Exit)
                return flow;
        }
    }
};

struct RepeatStmt : Stmt
{
    ExprPtr condition;
    StmtPtr body;
    Flow exec(Frame &f) override
    {
        for (;;) {
            poll(f);
            const Flow flow = body->exec(f);
            if (flow == Flow::Break)
                return Flow::Normal;
            if (flow == Flow::Exit)
                return flow;
            if (condition->evalInt(f))
                return Flow::Normal;
        }
    }
};

struct ForStmt : Stmt
{
    ExprPtr variable;
    ExprPtr from;
    ExprPtr to;
    bool down = false;
    StmtPtr body;
    Flow exec(Frame &f) override
    {
        const qint64 first = from->evalInt(f);
        const qint64 last = to->evalInt(f);
        qint64 *cell = variable->intAddress(f);
        if (!down) {
            for (qint64 i = first; i <= last; ++i) {
                *cell = i;
                poll(f);
                const Flow flow = body ? body->exec(f) : Flow::Normal;
                if (flow == Flow::Break)
                    break;
                if (flow == Flow::Exit)
                    return flow;
            }
        } else {
            for (qint64 i = first; i >= last; --i) {
                *cell = i;
                poll(f);
                const Flow flow = body ? body->exec(f) : Flow::Normal;
                if (flow == Flow::Break)
                    break;
                if (flow == Flow::Exit)
                    return flow;
            }
        }
        return Flow::Normal;
    }
};

// for x in: the elements of an array, the characters of a text, the elements
// of an enumeration.
struct ForInStmt : Stmt
{
    ExprPtr variable;
    ExprPtr collection; // nullptr for an enumeration
    const Type *enumType = nullptr;
    StmtPtr body;
    Flow exec(Frame &f) override;
};

struct CaseStmt : Stmt
{
    struct Branch
    {
        std::vector<std::pair<Value, Value>> ranges;
        StmtPtr body;
    };
    ExprPtr selector;
    bool textual = false;
    std::vector<Branch> branches;
    StmtPtr otherwise;
    Flow exec(Frame &f) override;
};

struct FlowStmt : Stmt
{
    Flow flow = Flow::Break;
    Flow exec(Frame &) override { return flow; }
};

struct TryExceptStmt : Stmt
{
    struct Handler
    {
        const ClassInfo *cls = nullptr;
        int slot = -1;
        StmtPtr body;
    };
    StmtPtr body;
    std::vector<Handler> handlers;
    StmtPtr otherwise; // `else` part, or the whole except part when there are no handlers
    bool hasHandlers = false;
    Flow exec(Frame &f) override;
};

struct TryFinallyStmt : Stmt
{
    StmtPtr body;
    StmtPtr final;
    Flow exec(Frame &f) override;
};

struct RaiseStmt : Stmt
{
    ExprPtr exception; // nullptr: raise the one being handled again
    Flow exec(Frame &f) override;
};

struct AssertStmt : Stmt
{
    ExprPtr condition;
    ExprPtr message;
    QString text; // the condition's source text
    Flow exec(Frame &f) override;
};

// The body of Exception.Create(Msg): the message is the first parameter.
struct SetMessageStmt : Stmt
{
    Flow exec(Frame &f) override
    {
        f.self->message = f.cells[0].s;
        return Flow::Normal;
    }
};

// The body of Exception.CreateFmt(Msg, Args): the message is Format(Msg, Args).
struct SetFormattedMessageStmt : Stmt
{
    Flow exec(Frame &f) override;
};

struct BuiltinStmt : Stmt
{
    int id = 0;
    std::vector<ExprPtr> args;
    Flow exec(Frame &f) override;
};

} // namespace script
