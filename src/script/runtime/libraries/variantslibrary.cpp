/*
 * Registers the Variants unit: variant tests and conversions, type-code constants, and variant
 * arrays, which are handled as nested lists with a low bound for each list. Handlers read their
 * arguments by name from the call, use the helpers in scriptvariants to check for an array and its
 * bounds, and then set a result or write a var parameter. That write comes last, after the checks,
 * so a script error raised by them leaves the caller's variable as it was. VariantCast holds the
 * conversion rules per type code and shares numberOf and castError with the VarToDateTime handler.
 */
#include "script/runtime/libraries/variantslibrary.h"

#include "script/runtime/libraries/conversionlibrary.h"
#include "script/runtime/libraries/datetimelibrary.h"
#include "script/engine/hostlimits.h"
#include "script/engine/variantarray.h"
#include "script/engine/variantdate.h"
#include "core/text/dateformat.h"

#include <QLocale>
#include <QVariantList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace scriptvariants {

const QString Variant = QStringLiteral("variant");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");

// Scripts see these numbers through the constants registered in Init and may compare or store
// them, so the values must not change. Those up to varInt64 equal the Automation VARENUM codes.
// The underlying type is qint64, the type in which a script's type code arrives, so the switches
// below compare without narrowing.
enum VarCode : qint64 {
    varEmpty = 0, varNull = 1, varSmallint = 2, varInteger = 3, varSingle = 4, varDouble = 5, varCurrency = 6,
    varDate = 7, varOleStr = 8, varDispatch = 9, varError = 10, varBoolean = 11, varVariant = 12, varUnknown = 13,
    varShortInt = 16, varByte = 17, varWord = 18, varLongWord = 19, varInt64 = 20, varStrArg = 72,
    varString = 256, varAny = 257,
};

// Marked noreturn, like the two helpers below, so a caller can go on after its check without a
// return of its own. The second argument is the exception class name given to the script error.
[[noreturn]] void notArray()
{
    throw script::HostError(QStringLiteral("Variant is not an array"), QStringLiteral("EVariantInvalidArgError"));
}

[[noreturn]] void badIndex()
{
    throw script::HostError(QStringLiteral("Variant or safe array index out of bounds"),
                            QStringLiteral("EVariantBadIndexError"));
}

// Only a text source is named String in the message; any other kind is reported as Variant.
// Casting the text abc to varInteger therefore reads: Could not convert variant of type (String)
// into type (Integer).
[[noreturn]] void castError(const QVariant &source, const QString &target)
{
    const QString from = source.typeId() == QMetaType::QString ? QStringLiteral("String") : QStringLiteral("Variant");
    throw script::HostError(QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(from, target),
                            QStringLiteral("EVariantTypeCastError"));
}

bool isArray(const QVariant &v)
{
    return script::isVariantArray(v);
}

// The common gate for array arguments: it returns the elements of the outermost list or raises.
// Several callers use it for the check alone and drop the list.
QVariantList arrayOf(const QVariant &v)
{
    if (!isArray(v))
        notArray();
    return script::variantArrayItems(v);
}

// Counts nesting depth by following the first element of each list. A 2 x 3 array gives 1 for the
// outer list, 1 for its first row and 0 for the number in it, so 2. An empty list has no first
// element to follow and counts as one dimension.
int dimCount(const QVariant &v)
{
    if (!isArray(v))
        return 0;
    const QVariantList list = script::variantArrayItems(v);
    return 1 + (list.isEmpty() ? 0 : dimCount(list.first()));
}

// The array of dimension dim (from 1): the first list of that dimension, with its bound.
QVariant dimension(const QVariant &v, qint64 dim)
{
    // Called only for its check. Without it a variant that is no array would have 0 dimensions and
    // be reported as an index error below.
    arrayOf(v);
    if (dim < 1 || dim > dimCount(v))
        badIndex();
    QVariant list = v;
    // Takes dim - 1 steps inward: dimension 1 is the array itself, dimension 2 its first row.
    // first() always finds an element here, because dimCount counted each of these levels by going
    // through a non-empty list.
    for (qint64 d = 1; d < dim; ++d)
        list = script::variantArrayItems(list).first();
    return list;
}

// The position in the array's elements of index `index`, raising when it is outside its bounds.
qsizetype positionOf(const QVariant &array, qint64 index)
{
    // Script indexes start at the low bound, list positions at 0. With low bound 5 and three
    // elements, index 7 gives position 2, while index 4 gives -1 and index 8 gives 3, and both of
    // those raise.
    const qint64 at = index - script::variantArrayLowBound(array);
    if (at < 0 || at >= arrayOf(array).size())
        badIndex();
    return qsizetype(at);
}

double numberOf(const QVariant &source, const QString &target)
{
    if (source.typeId() == QMetaType::QString) {
        double value = 0;
        if (!LocaleTextToFloat(source.toString(), value))
            castError(source, target);
        return value;
    }
    bool ok = false;
    const double value = source.toDouble(&ok);
    // A Boolean is exempt from the ok test, so it converts to 1 or 0 and does not raise.
    if (!ok && source.typeId() != QMetaType::Bool)
        castError(source, target);
    return value;
}

// The value an element of a new array of the type code starts with.
QVariant emptyElement(qint64 varType)
{
    switch (varType) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        // The explicit 64-bit type matters: a plain 0 would put an int into the QVariant, while
        // integer values elsewhere in this library are qint64.
        return qint64(0);
    case varSingle:
    case varDouble:
    case varCurrency:
        return 0.0;
    case varDate:
        // Wrapped as a date variant, so that a fresh element of a date array is a date and not a
        // plain float 0.
        return script::makeVariantDate(0);
    case varOleStr:
    case varStrArg:
    case varString:
        return QString();
    case varBoolean:
        return false;
    // Codes without a case of their own, varVariant among them, start as an empty variant, the
    // same value as Unassigned.
    default:
        return QVariant();
    }
}

// The array with every list of its last dimension ending at `highBound`; each
// list keeps its low bound.
QVariant resizedLastDimension(const QVariant &array, int dims, qint64 highBound)
{
    QVariantList list = script::variantArrayItems(array);
    if (dims <= 1) {
        // Both bounds are inclusive. Low bound 1 with high bound 3 gives 3 elements; high bound 0
        // gives 0, which leaves an empty list and is allowed; high bound -1 gives -1 and raises.
        const qint64 size = highBound - script::variantArrayLowBound(array) + 1;
        if (size < 0 || size >= INT_MAX)
            badIndex();
        // Asked before the resize, so that a refused size allocates nothing. Elements beyond the
        // old end are then default-constructed, which makes them empty variants whatever type code
        // the array was created with.
        script::RequireHeldElements(size);
        list.resize(qsizetype(size));
    } else {
        // Goes one level deeper for each outer element, so that every row ends up with the same
        // high bound. For a 2 x 3 array this runs twice, each time with dims 1.
        for (QVariant &inner : list)
            inner = resizedLastDimension(inner, dims - 1, highBound);
    }
    // The elements were edited in a local list; this puts them into an array modelled on the
    // original, which is passed along for its bounds.
    return script::withVariantArrayItems(array, std::move(list));
}

} // namespace scriptvariants

// Converts source to the kind of value that varType names, or raises EVariantTypeCastError. The
// integer codes share one 64-bit result type and the float codes, currency included, share double,
// so the code selects the conversion rules and not a storage size. The source itself is not
// changed.
QVariant VariantCast(const QVariant &source, qint64 varType)
{
    using namespace scriptvariants;
    switch (varType) {
    // The source is ignored for varEmpty and varNull. An invalid QVariant and one holding nullptr
    // are different values, and they are the same two that Init registers as Unassigned and Null.
    case varEmpty:
        return QVariant();
    case varNull:
        return QVariant::fromValue(nullptr);
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: {
        // Texts are parsed directly as whole numbers instead of going through numberOf, so no
        // digits are lost in a double. Surrounding blanks are accepted, as in " 42 ", but 3.7 as a
        // text raises and is not rounded.
        if (source.typeId() == QMetaType::QString) {
            bool ok = false;
            const qint64 value = source.toString().trimmed().toLongLong(&ok);
            if (!ok)
                castError(source, QStringLiteral("Integer"));
            return value;
        }
        // llround takes a half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return qint64(std::llround(numberOf(source, QStringLiteral("Integer"))));
    }
    case varSingle:
    case varDouble:
    case varCurrency:
        return numberOf(source, QStringLiteral("Double"));
    case varDate:
        // A text is read as a date and time and turned into its day number; any other source is
        // taken as a day number already. Both paths end in makeVariantDate, so the result is still
        // recognisable as a date.
        if (source.typeId() == QMetaType::QString) {
            const QDateTime value = ReadDateTimeText(source.toString(), DateTextParts::DateAndTime);
            if (!value.isValid())
                castError(source, QStringLiteral("Date"));
            return script::makeVariantDate(DateTimeToValue(value));
        }
        return script::makeVariantDate(numberOf(source, QStringLiteral("Date")));
    case varOleStr:
    case varStrArg:
    case varString:
        // Tested first, because QVariant::toString would turn a list into an empty text without
        // any error.
        if (isArray(source))
            castError(source, QStringLiteral("String"));
        // Floats use the locale formatter, the counterpart of the reader in numberOf;
        // QVariant::toString would write a decimal point whatever the locale.
        if (source.typeId() == QMetaType::Double)
            return FloatToLocaleText(source.toDouble());
        return source.toString();
    case varBoolean: {
        // Only the words true and false are recognised, in any letter case and with blanks around
        // them. Other texts fall through to the numeric test below, so 0 gives false, 2 gives true
        // and yes raises.
        if (source.typeId() == QMetaType::QString) {
            const QString text = source.toString().trimmed();
            if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
                return false;
        }
        return numberOf(source, QStringLiteral("Boolean")) != 0;
    }
    case varVariant:
    case varAny:
        return source;
    // Reached by the known codes varDispatch, varError and varUnknown as well as by unknown
    // numbers. A code combined with the varArray flag, such as 0x2000 + 12 = 8204, ends here too.
    default:
        throw script::HostError(QStringLiteral("Invalid variant type conversion"), QStringLiteral("EVariantTypeCastError"));
    }
}

namespace scriptvariants {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"VarClear", "Empties the variant V (it becomes Unassigned)."},
    {"VarIsEmpty", "Whether the variant V is empty (Unassigned)."},
    {"VarIsNull", "Whether the variant V is Null."},
    {"VarAsType", "The variant V converted to the type code VarType (a var constant)."},
    {"VarType", "The type code of the variant V (a var constant)."},
    {"VarToStr", "The variant V as text; Null gives the empty text."},
    {"VarToStrDef", "The variant V as text; Default when V is Null or empty."},
    {"VarIsStr", "Whether the variant V holds a text."},
    {"VarIsNumeric", "Whether the variant V holds an integer, a float or a Boolean."},
    {"varTypeMask", "Mask of the type code without the array and by-reference flags."},
    {"varArray", "Type code flag: a variant array."},
    {"varByRef", "Type code flag: a reference."},
    {"varEmpty", "Variant type code: empty (Unassigned)."},
    {"varNull", "Variant type code: Null."},
    {"varSmallint", "Variant type code: 16-bit integer."},
    {"varInteger", "Variant type code: 32-bit integer."},
    {"varSingle", "Variant type code: single-precision float."},
    {"varDouble", "Variant type code: double-precision float."},
    {"varCurrency", "Variant type code: currency."},
    {"varDate", "Variant type code: date and time."},
    {"varOleStr", "Variant type code: OLE text."},
    {"varDispatch", "Variant type code: automation object."},
    {"varError", "Variant type code: error code."},
    {"varBoolean", "Variant type code: Boolean."},
    {"varVariant", "Variant type code: variant (for the elements of variant arrays)."},
    {"varUnknown", "Variant type code: unknown interface."},
    {"varShortInt", "Variant type code: 8-bit signed integer."},
    {"varByte", "Variant type code: 8-bit unsigned integer."},
    {"varWord", "Variant type code: 16-bit unsigned integer."},
    {"varLongWord", "Variant type code: 32-bit unsigned integer."},
    {"varInt64", "Variant type code: 64-bit integer."},
    {"varStrArg", "Variant type code: text argument."},
    {"varString", "Variant type code: text."},
    {"varAny", "Variant type code: opaque value."},
    {"Null", "The Null variant."},
    {"Unassigned", "The empty variant."},
    {"VarArrayDimCount", "The number of dimensions of the variant array A; 0 for a variant that is no array."},
    {"VarArrayHighBound", "The high bound of dimension Dim (counted from 1) of the variant array A."},
    {"VarArrayLowBound", "The low bound of dimension Dim (counted from 1) of the variant array A."},
    {"VarArrayOf", "A one-dimensional variant array, indexes 0 to count - 1, holding the values in order."},
    {"VarArrayRedim", "Changes the high bound of the last dimension of A; kept elements keep their values, new ones are empty."},
    {"VarArrayRef", "The variant array A itself; raises for a variant that is no array."},
    {"VarIsArray", "Whether the variant V is a variant array."},
    {"VarCast", "Sets Dest to Source converted to the type code VarType; raises and leaves Dest unchanged when it cannot."},
    {"VarCopy", "Sets Dest to a copy of Source, arrays copied element by element."},
    {"VarFromDateTime", "A date variant holding DateTime."},
    {"VarToDateTime", "The variant as a date and time: a date as it is, a number as days, a text read in the user's format."},
    {"VarArrayCreate", "A variant array with a low and a high bound per dimension, given in pairs in Bounds, and elements of type VarType."},
    {"VarArrayLock", "Checks that A is a variant array and returns the address of a copy that ends with the call; of no use to scripts."},
    {"VarArrayUnlock", "Checks that A is a variant array; nothing is locked, so nothing is unlocked."},
    {"VarArrayValue", "Reads, or with the value parameter sets, the element Index of a one-dimensional variant array."},
};

} // namespace scriptvariants

// Registers in two groups. The ExposeInternal entries come first and carry only a signature or a
// constant value; the entries after them bring their own handlers. Parameters passed with
// ParamMode::Var are those the routine writes back to the script's variable through setVar, and
// their names have to match the ones used in the handlers.
void TScriptFunctions_Variants::Init()
{
    using namespace scriptvariants;
    using script::HostCall;
    using script::HostFunction;
    using script::ParamMode;
    SetScriptUnitName(QStringLiteral("Variants"));
    ExposeInternalProcedure(QStringLiteral("VarClear")).param(QStringLiteral("V"), Variant, ParamMode::Var);
    ExposeParam(ExposeInternalFunction(QStringLiteral("VarIsEmpty"), Boolean), QStringLiteral("V"), Variant);
    ExposeParam(ExposeInternalFunction(QStringLiteral("VarIsNull"), Boolean), QStringLiteral("V"), Variant);
    HostFunction &asType = ExposeInternalFunction(QStringLiteral("VarAsType"), Variant);
    ExposeParam(asType, QStringLiteral("V"), Variant);
    ExposeParam(asType, QStringLiteral("VarType"), Integer);
    ExposeParam(ExposeInternalFunction(QStringLiteral("VarType"), Integer), QStringLiteral("V"), Variant);
    ExposeParam(ExposeInternalFunction(QStringLiteral("VarToStr"), QStringLiteral("string")), QStringLiteral("V"), Variant);
    HostFunction &toStrDef = ExposeInternalFunction(QStringLiteral("VarToStrDef"), QStringLiteral("string"));
    ExposeParam(toStrDef, QStringLiteral("V"), Variant);
    ExposeParam(toStrDef, QStringLiteral("Default"), QStringLiteral("string"));
    for (const char *name : {"VarIsStr", "VarIsNumeric"})
        ExposeParam(ExposeInternalFunction(QString::fromLatin1(name), Boolean), QStringLiteral("V"), Variant);
    // The last three entries are not types but bit values for taking a code apart: 0x200C, an
    // array of variants, masked with 0xFFF leaves 0xC, which is 12 or varVariant.
    const std::pair<const char *, qint64> codes[] = {
        {"varEmpty", varEmpty}, {"varNull", varNull}, {"varSmallint", varSmallint}, {"varInteger", varInteger},
        {"varSingle", varSingle}, {"varDouble", varDouble}, {"varCurrency", varCurrency}, {"varDate", varDate},
        {"varOleStr", varOleStr}, {"varDispatch", varDispatch}, {"varError", varError}, {"varBoolean", varBoolean},
        {"varVariant", varVariant}, {"varUnknown", varUnknown}, {"varShortInt", varShortInt}, {"varByte", varByte},
        {"varWord", varWord}, {"varLongWord", varLongWord}, {"varInt64", varInt64}, {"varStrArg", varStrArg},
        {"varString", varString}, {"varAny", varAny}, {"varTypeMask", 0xFFF}, {"varArray", 0x2000},
        {"varByRef", 0x4000},
    };
    // The registering call takes no type, so each constant is typed as integer on the returned
    // entry.
    for (const auto &[name, value] : codes) {
        script::HostConstant &c = ExposeInternalConstantVariant(QString::fromLatin1(name), value);
        c.type = Integer;
    }
    ExposeInternalConstantVariant(QStringLiteral("Null"), QVariant::fromValue(nullptr));
    ExposeInternalConstantVariant(QStringLiteral("Unassigned"), QVariant());

    ExposeParam(ExposeFunction(QStringLiteral("VarArrayDimCount"), Integer, [](HostCall &call) {
        call.setResult(qint64(dimCount(call.asVariant(QStringLiteral("A")))));
    }), QStringLiteral("A"), Variant);
    HostFunction &high = ExposeFunction(QStringLiteral("VarArrayHighBound"), Integer, [](HostCall &call) {
        const QVariant list = dimension(call.asVariant(QStringLiteral("A")), call.asInteger(QStringLiteral("Dim")));
        // The last valid index: low bound 1 with three elements gives 3. An empty list gives one
        // less than its low bound, so a script loop from low to high runs zero times.
        call.setResult(script::variantArrayLowBound(list) + qint64(script::variantArrayItems(list).size()) - 1);
    });
    ExposeParam(high, QStringLiteral("A"), Variant);
    ExposeParam(high, QStringLiteral("Dim"), Integer);
    HostFunction &low = ExposeFunction(QStringLiteral("VarArrayLowBound"), Integer, [](HostCall &call) {
        const QVariant list = dimension(call.asVariant(QStringLiteral("A")), call.asInteger(QStringLiteral("Dim")));
        call.setResult(script::variantArrayLowBound(list));
    });
    ExposeParam(low, QStringLiteral("A"), Variant);
    ExposeParam(low, QStringLiteral("Dim"), Integer);
    ExposeParam(ExposeFunction(QStringLiteral("VarArrayOf"), Variant, [](HostCall &call) {
        // The argument values already arrive as a QVariantList, and such a list wrapped in a
        // QVariant is itself a one-dimensional variant array, so nothing needs converting.
        call.setResult(QVariant(call.asArrayOfConst(QStringLiteral("Values"))));
    }), QStringLiteral("Values"), QStringLiteral("array of const"));
    HostFunction &redim = ExposeProcedure(QStringLiteral("VarArrayRedim"), [](HostCall &call) {
        const QVariant array = call.asVariant(QStringLiteral("A"));
        // Called for its check only. A variant that is no array would otherwise reach
        // resizedLastDimension with 0 dimensions and take the branch for a single list.
        arrayOf(array);
        // The last dimension is the innermost one; a one-dimensional array is the list itself.
        call.setVar(QStringLiteral("A"),
                    resizedLastDimension(array, dimCount(array), call.asInteger(QStringLiteral("HighBound"))));
    });
    redim.param(QStringLiteral("A"), Variant, ParamMode::Var);
    ExposeParam(redim, QStringLiteral("HighBound"), Integer);
    ExposeParam(ExposeFunction(QStringLiteral("VarArrayRef"), Variant, [](HostCall &call) {
        const QVariant array = call.asVariant(QStringLiteral("A"));
        // Raises for a variant that is no array; the returned list is not needed, as the variant
        // itself is the result.
        arrayOf(array);
        call.setResult(array);
    }), QStringLiteral("A"), Variant);
    ExposeParam(ExposeFunction(QStringLiteral("VarIsArray"), Boolean, [](HostCall &call) {
        call.setResult(isArray(call.asVariant(QStringLiteral("V"))));
    }), QStringLiteral("V"), Variant);
    // The conversion is an argument of setVar, so it has finished before Dest is touched. That
    // order is what keeps Dest unchanged when VariantCast raises.
    HostFunction &cast = ExposeProcedure(QStringLiteral("VarCast"), [](HostCall &call) {
        call.setVar(QStringLiteral("Dest"),
                    VariantCast(call.asVariant(QStringLiteral("Source")), call.asInteger(QStringLiteral("VarType"))));
    });
    cast.param(QStringLiteral("Dest"), Variant, ParamMode::Var);
    ExposeParam(cast, QStringLiteral("Source"), Variant);
    ExposeParam(cast, QStringLiteral("VarType"), Integer);
    HostFunction &copy = ExposeProcedure(QStringLiteral("VarCopy"), [](HostCall &call) {
        call.setVar(QStringLiteral("Dest"), call.asVariant(QStringLiteral("Source")));
    });
    copy.param(QStringLiteral("Dest"), Variant, ParamMode::Var);
    ExposeParam(copy, QStringLiteral("Source"), Variant);
    ExposeParam(ExposeFunction(QStringLiteral("VarFromDateTime"), Variant, [](HostCall &call) {
        call.setResult(script::makeVariantDate(call.asFloat(QStringLiteral("DateTime"))));
    }), QStringLiteral("DateTime"), QStringLiteral("tdatetime"));
    // Follows the varDate branch of VariantCast but returns the bare day number, because the
    // declared result is a tdatetime and not a variant. The text branch returns early so that a
    // date text never reaches the numeric reader.
    ExposeParam(ExposeFunction(QStringLiteral("VarToDateTime"), QStringLiteral("tdatetime"), [](HostCall &call) {
        const QVariant v = call.asVariant(QStringLiteral("V"));
        if (v.typeId() == QMetaType::QString) {
            const QDateTime value = ReadDateTimeText(v.toString(), DateTextParts::DateAndTime);
            if (!value.isValid())
                castError(v, QStringLiteral("Date"));
            call.setResult(DateTimeToValue(value));
            return;
        }
        // Empty, Null and array variants are refused here; the remaining kinds go on to numberOf.
        // A Boolean passes, so true counts as day 1.
        if (!v.isValid() || v.isNull() || isArray(v))
            castError(v, QStringLiteral("Date"));
        call.setResult(numberOf(v, QStringLiteral("Date")));
    }), QStringLiteral("V"), Variant);
    HostFunction &create = ExposeFunction(QStringLiteral("VarArrayCreate"), Variant, [](HostCall &call) {
        const QVariantList values = call.asArrayOfConst(QStringLiteral("Bounds"));
        // Bounds come in pairs of low and high, one pair per dimension, so an empty or odd list
        // cannot describe an array. Passing this test also guarantees that i + 1 is a valid
        // position in the loop.
        if (values.isEmpty() || values.size() % 2 != 0)
            throw script::HostError(QStringLiteral("Invalid argument"), QStringLiteral("EVariantInvalidArgError"));
        QList<std::pair<qint64, qint64>> bounds;
        qint64 elements = 1;
        for (qsizetype i = 0; i < values.size(); i += 2) {
            const qint64 lowBound = values.at(i).toLongLong();
            const qint64 highBound = values.at(i + 1).toLongLong();
            // Equal bounds are allowed and give one element, as 5 to 5 does. A high bound below
            // the low one raises, so this function makes no empty dimensions. The second test
            // limits a dimension to INT_MAX elements.
            if (highBound < lowBound || highBound - lowBound >= INT_MAX)
                badIndex();
            // Refused before any element is made when the whole would exceed the host's limit.
            elements = std::min(elements * (highBound - lowBound + 1), script::MaxElementCount + 1);
            // Checked after each pair, so a request stops at the dimension that crosses the limit.
            // The product above is clamped to one past the limit, enough to fail here without
            // growing further. Bounds 0, 2, 1, 4 count 3 and then 3 x 4 = 12 elements.
            script::RequireHeldElements(elements);
            bounds.append({lowBound, highBound});
        }
        // Building starts only once all pairs have passed. The type code merely chooses the
        // starting value of the elements; VarArrayValue later stores whatever variant it is given,
        // without converting it.
        call.setResult(script::makeVariantArray(bounds, emptyElement(call.asInteger(QStringLiteral("VarType")))));
    });
    ExposeParam(create, QStringLiteral("Bounds"), QStringLiteral("array of integer"));
    ExposeParam(create, QStringLiteral("VarType"), Integer);
    // A lock hands out the address of a copy that ends with the call: scripts
    // cannot use it, and nothing stays locked.
    ExposeFunction(QStringLiteral("VarArrayLock"), Integer, [](HostCall &call) {
        const QVariantList copy = arrayOf(call.asVariant(QStringLiteral("A")));
        call.setResult(qint64(reinterpret_cast<quintptr>(copy.constData())));
    }).param(QStringLiteral("A"), Variant, ParamMode::Const);
    ExposeProcedure(QStringLiteral("VarArrayUnlock"), [](HostCall &call) {
        // Only the check matters here; the list is dropped.
        arrayOf(call.asVariant(QStringLiteral("A")));
    }).param(QStringLiteral("A"), Variant, ParamMode::Const);
    // Two entries share the name VarArrayValue: this function with two parameters reads an
    // element, and the procedure below with three writes one. Both are marked overloaded so that
    // they can stand side by side under one name.
    HostFunction &value = ExposeFunction(QStringLiteral("VarArrayValue"), Variant, [](HostCall &call) {
        const QVariant array = call.asVariant(QStringLiteral("V"));
        call.setResult(arrayOf(array).at(positionOf(array, call.asInteger(QStringLiteral("Index")))));
    });
    value.param(QStringLiteral("V"), Variant, ParamMode::Const);
    ExposeParam(value, QStringLiteral("Index"), Integer);
    value.setOverloaded();
    HostFunction &setValue = ExposeProcedure(QStringLiteral("VarArrayValue"), [](HostCall &call) {
        // Works on a local variant. The position is checked before the write, and setVar then
        // hands the changed array back; without that last step the script's variable would keep
        // its old element.
        QVariant array = call.asVariant(QStringLiteral("V"));
        const qsizetype at = positionOf(array, call.asInteger(QStringLiteral("Index")));
        (*script::variantArrayItemsForWrite(array))[at] = call.asVariant(QStringLiteral("value"));
        call.setVar(QStringLiteral("V"), array);
    });
    setValue.param(QStringLiteral("V"), Variant, ParamMode::Var);
    ExposeParam(setValue, QStringLiteral("Index"), Integer);
    ExposeParam(setValue, QStringLiteral("value"), Variant);
    setValue.setOverloaded();
    // Comes after the registrations, since the table refers to the elements by name. VarArrayValue
    // has a single row there that describes both its reading and its writing form.
    Describe(scriptvariants::Descriptions);
}
