/*
 * Computes the result of one operator or function of a pattern from operand values that have
 * already been evaluated. The caller can ask operatorArity() how many arguments an operator takes,
 * then hands them in order to applyOperator(), which dispatches to the helpers in the functions
 * namespace or works the result out in place. Bad input ends in one of two ways: fail() throws
 * StepFailure, mostly for numbers that cannot be used, while many text and date functions return a
 * neutral result such as 0, an empty text or the unchanged input. The results depend on the
 * arguments alone, except for the operators that read the current node or read and write its
 * variables.
 */
#include "core/xml/xpathexpression.h"

#include "core/text/dateformat.h"
#include "core/xml/xmltext.h"

#include <cmath>
#include <limits>

namespace xpatheval {

namespace functions {

using Kind = XPathValue::Kind;

// Being noreturn, it lets a caller such as number() use its optional straight after the check
// without another branch.
[[noreturn]] void fail()
{
    throw StepFailure{};
}

// Null and text that is not a number have no numeric form and end in fail(). Booleans count as 1
// and 0, dates as their day number.
double number(const XPathValue &value)
{
    const std::optional<double> result = value.toNumber();
    if (!result)
        fail();
    return *result;
}

// A whole number for counts and positions; fails for no number or one out of range.
qint64 whole(const XPathValue &value)
{
    // Integers are returned directly, because the detour through double would round values above
    // 2^53.
    if (value.kind() == Kind::Integer)
        return value.integer();
    const double result = std::trunc(number(value));
    // The limit lies just under the qint64 maximum of about 9.22e18, so the cast below is defined.
    // Writing the test as a negated "less than" also rejects NaN, for which each such comparison
    // is false.
    if (!(std::fabs(result) < 9.0e18))
        fail();
    return static_cast<qint64>(result);
}

// Gate for computed reals: an infinity or NaN, such as the root of -1 or an overflowing product,
// becomes a StepFailure instead of travelling on as a value.
XPathValue fromNumber(double value)
{
    if (!std::isfinite(value))
        fail();
    return XPathValue::fromReal(value);
}

// The date a value stands for: a date value itself, or a text in the date format.
QDate dateOf(const XPathValue &value)
{
    // Any time of day is dropped here, since dateFromDays() rounds down to the whole day. Text
    // that cannot be read gives an invalid QDate, so callers must test isValid().
    if (value.kind() == Kind::Date)
        return xpathvalue::dateFromDays(value.real());
    const std::optional<double> days = xpathvalue::parseDate(value.toText());
    return days ? xpathvalue::dateFromDays(*days) : QDate();
}

QString dateText(const QDate &date)
{
    return ShortDateText(date);
}

// Null on either side gives null. Otherwise the kinds of both operands choose the result: text
// joined, exact integer, date or real.
XPathValue arithmetic(TTokenOperator op, const XPathValue &a, const XPathValue &b)
{
    if (a.isNull() || b.isNull())
        return {};
    // Only two texts are joined, even when both look like numbers: '1' + '2' gives "12", whereas 1
    // + '2' reaches the numeric path and gives 3.
    if (op == TTokenOperator::toAdd && a.isText() && b.isText())
        return XPathValue::fromText(a.toText() + b.toText());
    const double x = number(a);
    const double y = number(b);
    // Two integers stay an exact integer except in a division, so 7 / 2 gives 3.5. When the
    // builtin reports an overflow, the code falls through and computes the same operation in
    // doubles.
    if (a.kind() == Kind::Integer && b.kind() == Kind::Integer && op != TTokenOperator::toDivide) {
        qint64 result = 0;
        bool overflow = false;
        if (op == TTokenOperator::toAdd)
            overflow = __builtin_add_overflow(a.integer(), b.integer(), &result);
        else if (op == TTokenOperator::toSubtract)
            overflow = __builtin_sub_overflow(a.integer(), b.integer(), &result);
        else
            overflow = __builtin_mul_overflow(a.integer(), b.integer(), &result);
        if (!overflow)
            return XPathValue::fromInt(result);
    }
    // Dates are day numbers. Exactly one date in a sum gives a date, and a date minus a plain
    // number gives a date. Two dates subtracted give the days between them as a real, and two
    // dates added give a plain number as well.
    const bool dateA = a.kind() == Kind::Date;
    const bool dateB = b.kind() == Kind::Date;
    switch (op) {
    case TTokenOperator::toAdd:
        return dateA != dateB ? XPathValue::fromDate(x + y) : fromNumber(x + y);
    case TTokenOperator::toSubtract:
        return dateA && !dateB ? XPathValue::fromDate(x - y) : fromNumber(x - y);
    case TTokenOperator::toMultiply:
        return fromNumber(x * y);
    default:
        // Tested before dividing, so 0 / 0 and x / 0 both fail here.
        if (y == 0)
            fail();
        return fromNumber(x / y);
    }
}

// The operand kinds pick one way of ordering the pair, reduced to a negative, zero or positive
// number, and the operator then only tests its sign.
XPathValue comparison(TTokenOperator op, const XPathValue &a, const XPathValue &b)
{
    // Null equals only null. The four ordering operators are false as soon as one side is null, so
    // even null <= null is false.
    if (a.isNull() || b.isNull()) {
        const bool bothNull = a.isNull() && b.isNull();
        if (op == TTokenOperator::toEq)
            return XPathValue::fromBool(bothNull);
        if (op == TTokenOperator::toNe)
            return XPathValue::fromBool(!bothNull);
        return XPathValue::fromBool(false);
    }
    int order = 0;
    // Two texts compare as text with case, so '10' < '9' is true. One boolean operand turns both
    // sides into booleans, which throws for text that has no boolean reading. The remaining pairs
    // compare as numbers, so 10 < '9' is false, and text that is not a number fails.
    if (a.isText() && b.isText()) {
        order = QString::compare(a.toText(), b.toText(), Qt::CaseSensitive);
    } else if (a.kind() == Kind::Boolean || b.kind() == Kind::Boolean) {
        order = int(a.toBoolean()) - int(b.toBoolean());
    } else {
        const double x = number(a);
        const double y = number(b);
        order = x < y ? -1 : (x > y ? 1 : 0);
    }
    switch (op) {
    case TTokenOperator::toEq: return XPathValue::fromBool(order == 0);
    case TTokenOperator::toNe: return XPathValue::fromBool(order != 0);
    case TTokenOperator::toGt: return XPathValue::fromBool(order > 0);
    case TTokenOperator::toGe: return XPathValue::fromBool(order >= 0);
    case TTokenOperator::toLt: return XPathValue::fromBool(order < 0);
    default: return XPathValue::fromBool(order <= 0);
    }
}

// Two integers combine bit by bit: 6 and 3 gives 2, 6 or 3 gives 7. With other kinds the result is
// a boolean, and null on either side gives null.
XPathValue logical(TTokenOperator op, const XPathValue &a, const XPathValue &b)
{
    if (a.isNull() || b.isNull())
        return {};
    if (a.kind() == Kind::Integer && b.kind() == Kind::Integer)
        return XPathValue::fromInt(op == TTokenOperator::toAnd ? (a.integer() & b.integer())
                                                                : (a.integer() | b.integer()));
    // Both sides are converted before they are combined, so text without a boolean reading throws
    // even when the other side would settle the result.
    const bool x = a.toBoolean();
    const bool y = b.toBoolean();
    return XPathValue::fromBool(op == TTokenOperator::toAnd ? (x && y) : (x || y));
}

// Numbers and dates are inverted bit by bit, not logically: not 5 gives -6, and 2.7 is first cut
// to 2 and gives -3. Booleans and texts get a logical not, and null stays null.
XPathValue negation(const XPathValue &a)
{
    switch (a.kind()) {
    case Kind::Null: return {};
    case Kind::Integer: return XPathValue::fromInt(~a.integer());
    case Kind::Real:
    case Kind::Date: return XPathValue::fromInt(~whole(a));
    default: return XPathValue::fromBool(!a.toBoolean());
    }
}

// Matches without regard to case. A percent sign is a wildcard only at the start or end of the
// pattern; without one the whole text must be equal.
bool like(const QString &x, const QString &pattern)
{
    const QChar percent(QLatin1Char('%'));
    if (!pattern.contains(percent))
        return x.compare(pattern, Qt::CaseInsensitive) == 0;
    const bool leading = pattern.startsWith(percent);
    const bool trailing = pattern.endsWith(percent);
    // For "%abc%" the text between the signs is searched for. A lone "%" counts as both leading
    // and trailing and leaves an empty search text, which is contained in any text.
    if (leading && trailing)
        return x.contains(pattern.size() < 2 ? QString() : pattern.mid(1, pattern.size() - 2), Qt::CaseInsensitive);
    if (trailing)
        return x.startsWith(pattern.chopped(1), Qt::CaseInsensitive);
    if (leading)
        return x.endsWith(pattern.mid(1), Qt::CaseInsensitive);
    // Reached when the percent signs stand only inside the pattern, as in "a%b", which matches
    // nothing.
    return false;
}

// Changes only the letters A to Z, which lie 32 code units apart from their lower-case forms.
// Accented and other letters stay as they are, unlike with QString::toLower(). The text is taken
// by value, so the caller's copy is not touched.
QString asciiCase(QString text, bool upper)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (upper && u >= 'a' && u <= 'z')
            c = QChar(u - 32);
        else if (!upper && u >= 'A' && u <= 'Z')
            c = QChar(u + 32);
    }
    return text;
}

// Moves a date by a count of intervals and returns text, not a date value. An unusable date or a
// result outside the years 1 to 9999 gives back the text of the input.
XPathValue dateAdd(const XPathValue &intervalValue, const XPathValue &countValue, const XPathValue &dateValue)
{
    // The date is checked before the count is read, so with an invalid date even a count that is
    // not a number does not fail.
    const QDate date = dateOf(dateValue);
    const XPathValue unchanged = XPathValue::fromText(dateValue.toText());
    if (!date.isValid())
        return unchanged;
    const qint64 count = whole(countValue);
    const QString interval = intervalValue.toText().toLower();
    // Counts beyond the calendar's range give no valid date.
    if (std::llabs(count) > 4000000)
        return unchanged;
    // The limit above keeps the cast to int and the product 3 * n within range. An interval other
    // than the five below leaves result equal to date, which is then returned in the short date
    // form.
    QDate result = date;
    const int n = static_cast<int>(count);
    if (interval == QLatin1String("d"))
        result = date.addDays(n);
    else if (interval == QLatin1String("w"))
        result = date.addDays(7LL * n);
    else if (interval == QLatin1String("m"))
        result = date.addMonths(n);
    else if (interval == QLatin1String("q"))
        result = date.addMonths(3 * n);
    else if (interval == QLatin1String("y"))
        result = QDate(date.year() + n, date.month(), date.day());
    // addMonths() moves a missing day back to the month's end, so 31 January plus one month is
    // valid. The year branch builds the date directly, so 29 February plus 1 year is invalid and
    // returns the input text.
    if (!result.isValid() || result.year() < 1 || result.year() > 9999)
        return unchanged;
    return XPathValue::fromText(dateText(result));
}

// Sets a variable that getXELVariable() finds from the current node and reports whether there was
// one. It does not create a missing variable.
XPathValue assignVariable(TXMLNode *current, const XPathValue &name, const XPathValue &value)
{
    TXMLNode *variable = current ? current->getXELVariable(name.toText()) : nullptr;
    if (!variable)
        return XPathValue::fromBool(false);
    variable->Settext(value.toText());
    return XPathValue::fromBool(true);
}

} // namespace functions

// Must agree with the argument indexes that applyOperator() reads for the same operator: a count
// that is too small makes args.at() throw std::out_of_range. An operator not listed counts as
// taking one argument.
int operatorArity(TTokenOperator op)
{
    switch (op) {
    case TTokenOperator::toMid:
    case TTokenOperator::toDateAdd:
    case TTokenOperator::toReplace:
        return 3;
    case TTokenOperator::toEq: case TTokenOperator::toNe: case TTokenOperator::toGt:
    case TTokenOperator::toGe: case TTokenOperator::toLt: case TTokenOperator::toLe:
    case TTokenOperator::toAdd: case TTokenOperator::toSubtract: case TTokenOperator::toMultiply:
    case TTokenOperator::toDivide: case TTokenOperator::toAnd: case TTokenOperator::toOr:
    case TTokenOperator::toLike: case TTokenOperator::toIn: case TTokenOperator::toFix:
    case TTokenOperator::toLeft: case TTokenOperator::toRight: case TTokenOperator::tosubstr_after:
    case TTokenOperator::tosubstr_before: case TTokenOperator::toFormat: case TTokenOperator::toAssign:
        return 2;
    default:
        return 1;
    }
}

XPathValue applyOperator(TTokenOperator op, const std::vector<XPathValue> &args, TXMLNode *current)
{
    using namespace functions;
    // Read for every operator, so args must hold at least one value even where the operator makes
    // no use of it.
    const XPathValue &a = args.at(0);
    auto text = [&](size_t i) { return args.at(i).toText(); };
    switch (op) {
    case TTokenOperator::toAdd:
    case TTokenOperator::toSubtract:
    case TTokenOperator::toMultiply:
    case TTokenOperator::toDivide:
        return arithmetic(op, a, args.at(1));
    case TTokenOperator::toEq: case TTokenOperator::toNe: case TTokenOperator::toGt:
    case TTokenOperator::toGe: case TTokenOperator::toLt: case TTokenOperator::toLe:
        return comparison(op, a, args.at(1));
    case TTokenOperator::toAnd:
    case TTokenOperator::toOr:
        return logical(op, a, args.at(1));
    case TTokenOperator::toNot:
        return negation(a);
    case TTokenOperator::toLike:
        return XPathValue::fromBool(like(text(0), text(1)));
    case TTokenOperator::toIn:
        // Looks for an item in a comma-separated list. The added commas make the match cover whole
        // items: 'b' in 'a,b,c' searches ",a,b,c," for ",b,", while 'b' in 'ab,c' finds nothing.
        // Case and blanks count.
        return XPathValue::fromBool((QLatin1Char(',') + text(1) + QLatin1Char(','))
                                        .contains(QLatin1Char(',') + text(0) + QLatin1Char(',')));
    case TTokenOperator::toSin: return fromNumber(std::sin(number(a)));
    case TTokenOperator::toCos: return fromNumber(std::cos(number(a)));
    // The square of the number, not its root.
    case TTokenOperator::toSqr: return fromNumber(number(a) * number(a));
    case TTokenOperator::toSqrt: return fromNumber(std::sqrt(number(a)));
    case TTokenOperator::toCeil:
    case TTokenOperator::toFloor: {
        const double x = op == TTokenOperator::toCeil ? std::ceil(number(a)) : std::floor(number(a));
        // Same limit as in whole(), needed before the cast to qint64; NaN fails here too.
        if (!(std::fabs(x) < 9.0e18))
            fail();
        return XPathValue::fromInt(static_cast<qint64>(x));
    }
    // Gives text with a fixed number of decimals, so 3.14159 with 2 becomes "3.14". A value that
    // is not a number comes back as its text, before the second argument is looked at. The
    // decimals are held between 0 and 20.
    case TTokenOperator::toFix: {
        const std::optional<double> x = a.toNumber();
        if (!x)
            return XPathValue::fromText(text(0));
        const int decimals = static_cast<int>(std::clamp<qint64>(whole(args.at(1)), 0, 20));
        return XPathValue::fromText(QString::number(*x, 'f', decimals));
    }
    // Works on the text form, so a boolean, whose text is True or False, gives 0 here although
    // number() would accept it.
    case TTokenOperator::toAsNumber: {
        const std::optional<double> x = xpathvalue::parseNumber(text(0));
        return x ? XPathValue::fromReal(*x) : XPathValue::fromInt(0);
    }
    // Keeps only digits, signs and points before parsing, so 'EUR 12.50' gives 12.5. If what
    // remains is not one number, as with "1-2", the result is 0.
    case TTokenOperator::toParseFloat: {
        QString digits;
        for (QChar c : text(0))
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-')
                || c == QLatin1Char('.'))
                digits += c;
        const std::optional<double> x = xpathvalue::parseNumber(digits);
        return x ? XPathValue::fromReal(*x) : XPathValue::fromInt(0);
    }
    case TTokenOperator::toAsDate: {
        const std::optional<double> days = xpathvalue::parseDate(text(0));
        return days ? XPathValue::fromDate(*days) : XPathValue::fromInt(0);
    }
    case TTokenOperator::toIsNumeric:
        return XPathValue::fromBool(xpathvalue::parseNumber(text(0)).has_value());
    // Reads year, month and day at fixed positions, so it expects the layout yyyy-MM-dd and is
    // narrower than parseDate(). The separators are not compared and anything after the tenth
    // character is ignored. Shorter text leaves the three flags false.
    case TTokenOperator::toIsDate: {
        const QString t = text(0);
        bool okYear = false, okMonth = false, okDay = false;
        const int year = t.size() >= 10 ? t.mid(0, 4).toInt(&okYear) : 0;
        const int month = t.size() >= 10 ? t.mid(5, 2).toInt(&okMonth) : 0;
        const int day = t.size() >= 10 ? t.mid(8, 2).toInt(&okDay) : 0;
        return XPathValue::fromBool(okYear && okMonth && okDay && year >= 1 && QDate(year, month, day).isValid());
    }
    case TTokenOperator::toYear:
    case TTokenOperator::toMonth:
    case TTokenOperator::toDay:
    case TTokenOperator::toWeekNumber: {
        const QDate date = dateOf(a);
        // A value that stands for no date gives 0, which is no valid year, month, day or week
        // number here.
        if (!date.isValid())
            return XPathValue::fromInt(0);
        if (op == TTokenOperator::toYear)
            return XPathValue::fromInt(date.year());
        if (op == TTokenOperator::toMonth)
            return XPathValue::fromInt(date.month());
        if (op == TTokenOperator::toDay)
            return XPathValue::fromInt(date.day());
        return XPathValue::fromInt(weekNumber(date));
    }
    case TTokenOperator::toEaster: {
        const std::optional<double> year = a.toNumber();
        // The year must be a whole number from 1 to 9999; other input gives an empty text rather
        // than a failure.
        if (!year || *year != std::trunc(*year) || *year < 1 || *year > 9999)
            return XPathValue::fromText(QString());
        return XPathValue::fromText(dateText(easterSunday(static_cast<int>(*year))));
    }
    case TTokenOperator::toDateAdd:
        return dateAdd(a, args.at(1), args.at(2));
    case TTokenOperator::toLOWER: return XPathValue::fromText(asciiCase(text(0), false));
    case TTokenOperator::toUPPER: return XPathValue::fromText(asciiCase(text(0), true));
    case TTokenOperator::toTRIM: return XPathValue::fromText(xmltext::trimBlanks(text(0)));
    // Counts UTF-16 code units, so a character outside the basic plane counts as two.
    case TTokenOperator::toLen: return XPathValue::fromInt(text(0).size());
    case TTokenOperator::toLeft:
    case TTokenOperator::toRight: {
        // A count of zero or less gives an empty text; one longer than the text gives all of it.
        const qint64 n = whole(args.at(1));
        if (n <= 0)
            return XPathValue::fromText(QString());
        return XPathValue::fromText(op == TTokenOperator::toLeft ? text(0).left(n) : text(0).right(n));
    }
    case TTokenOperator::toMid: {
        // Positions start at 1: 'abcdef' from 2 for 3 characters gives "bcd". A start below 1 is
        // raised to 1 without shortening the count.
        const qint64 from = std::max<qint64>(whole(args.at(1)), 1);
        const qint64 n = whole(args.at(2));
        const QString s = text(0);
        if (n <= 0 || from > s.size())
            return XPathValue::fromText(QString());
        return XPathValue::fromText(s.mid(from - 1, n));
    }
    case TTokenOperator::tosubstr_after:
    case TTokenOperator::tosubstr_before: {
        const QString s = text(0);
        const QString sub = text(1);
        // The first match counts, ignoring case: for 'key=value' and '=' it is at 3, giving
        // "value" after and "key" before. An empty or missing search text gives an empty result.
        const qsizetype at = sub.isEmpty() ? -1 : s.indexOf(sub, 0, Qt::CaseInsensitive);
        if (at < 0)
            return XPathValue::fromText(QString());
        return XPathValue::fromText(op == TTokenOperator::tosubstr_after ? s.mid(at + sub.size()) : s.left(at));
    }
    case TTokenOperator::toReplace: {
        QString s = text(0);
        // An empty search text leaves the input unchanged.
        if (!text(1).isEmpty())
            s.replace(text(1), text(2), Qt::CaseInsensitive);
        return XPathValue::fromText(s);
    }
    case TTokenOperator::toFormat: {
        // When formatValue() gives no result, the value's plain text is returned.
        const std::optional<QString> formatted = formatValue(a, text(1));
        return XPathValue::fromText(formatted ? *formatted : text(0));
    }
    case TTokenOperator::toSoundex:
        return XPathValue::fromInt(soundexValue(text(0)));
    case TTokenOperator::toHasAttribute:
        return XPathValue::fromBool(current && current->hasAttribute(text(0)));
    case TTokenOperator::toHasChild:
        return XPathValue::fromBool(current && current->getChildByName(text(0)));
    case TTokenOperator::toAssign:
        return assignVariable(current, a, args.at(1));
    case TTokenOperator::toGet: {
        // A missing variable gives an empty text, so it cannot be told apart from an empty one.
        const TXMLNode *variable = current ? current->getXELVariable(text(0)) : nullptr;
        return XPathValue::fromText(variable ? variable->text() : QString());
    }
    default:
        return {};
    }
}

// Packs a Soundex code, a letter and three digits, into one integer. Text without any letter A to
// Z gives 0, which no code can produce because the smallest packed value is 4.
int soundexValue(const QString &text)
{
    auto digitOf = [](char16_t c) -> int {
        switch (c) {
        case 'B': case 'F': case 'P': case 'V': return 1;
        case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return 2;
        case 'D': case 'T': return 3;
        case 'L': return 4;
        case 'M': case 'N': return 5;
        case 'R': return 6;
        default: return 0;
        }
    };
    auto upperLetter = [](QChar c) -> char16_t {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            return u - 32;
        return (u >= 'A' && u <= 'Z') ? u : 0;
    };
    qsizetype i = 0;
    while (i < text.size() && !upperLetter(text[i]))
        ++i;
    if (i >= text.size())
        return 0;
    const char16_t first = upperLetter(text[i]);
    int digits[3] = {0, 0, 0};
    int count = 0;
    // The first letter's own digit counts as the previous one, so in "Pfister" the f adds no digit
    // after the P.
    int previous = digitOf(first);
    for (++i; i < text.size() && count < 3; ++i) {
        const char16_t c = upperLetter(text[i]);
        if (!c)
            continue;
        // H, W and characters that are not letters leave previous alone, so equal digits on both
        // sides of them are still merged.
        if (c == 'H' || c == 'W')
            continue;
        const int digit = digitOf(c);
        if (digit == 0) { // vowels and Y separate equal digits
            previous = 0;
            continue;
        }
        if (digit != previous)
            digits[count++] = digit;
        previous = digit;
    }
    // The digits run from 0 to 6, so each gets its own place in base 7. "Robert" is R163: 17 * 26
    // + 1 = 443, then 443 * 7 + 6 = 3107, then 3107 * 7 + 3 = 21752, and 21752 * 9 + 4 = 195772.
    const int letter = first - 'A';
    return ((((letter * 26 + digits[0]) * 7 + digits[1]) * 7 + digits[2]) * 9) + 4;
}

// Weeks start on Sunday and week 1 is the one holding 1 January, which differs from ISO numbering.
// In 2024, 1 January is a Monday, so Sunday the 7th gives (7 - 1 + 1) / 7 + 1 = 2.
int weekNumber(const QDate &date)
{
    const QDate januaryFirst(date.year(), 1, 1);
    const int firstWeekday = januaryFirst.dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    return (date.dayOfYear() - 1 + firstWeekday) / 7 + 1;
}

// Gregorian Easter in integer arithmetic. For 2024, h is 4, l is 5 and m is 0, so the sum below is
// 123: 123 / 31 gives month 3 and 123 % 31 + 1 gives day 31, 31 March.
QDate easterSunday(int year)
{
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

} // namespace xpatheval
