/*
 * Turns doubles into text in general, exponent, fixed, grouped or currency form. formatFloat()
 * settles NaN, infinities and currency itself, hands the magnitude to one helper for the other
 * forms and puts the sign back at the end. The helpers share decimalOf(), which rounds to
 * significant digits and separates digits from exponent, so they only place the point, zeros and
 * separators. Those marks come from the default QLocale, while the digits are made independently
 * of it.
 */
#include "script/engine/floattext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace script {

namespace {

// A finite value's magnitude rounded to `precision` significant digits:
// d.ddd × 10^exponent, its digits without the point.
struct Decimal
{
    QString digits;
    int exponent = 0;
};

Decimal decimalOf(double magnitude, int precision)
{
    // With precision 6, 1234.5 becomes "1.23450e+03", so digits "123450" and exponent 3. Rounding
    // may carry into the exponent: 9.99 at precision 2 gives "10" and exponent 1.
    const QString text = QString::number(magnitude, 'e', precision - 1); // "d.ddde+XX", whatever the locale
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    Decimal d;
    d.digits = text.left(e).remove(QLatin1Char('.'));
    d.exponent = text.mid(e + 1).toInt();
    return d;
}

// `digits` is a minimum width: exponent 5 with 3 digits and a plus sign gives "E+005", and a
// longer exponent is not cut.
QString exponentText(int exponent, int digits, bool plusSign)
{
    QString text = QStringLiteral("E");
    if (exponent < 0)
        text += QLatin1Char('-');
    else if (plusSign)
        text += QLatin1Char('+');
    return text + QString::number(std::abs(exponent)).rightJustified(digits, QLatin1Char('0'));
}

// The digits of d as a fixed-point number: its integer and fraction parts.
std::pair<QString, QString> fixedParts(const Decimal &d)
{
    // Digits "15" with exponent -3 give "0" and "0015": two zeros precede the digits.
    if (d.exponent < 0)
        return {QStringLiteral("0"), QString(-d.exponent - 1, QLatin1Char('0')) + d.digits};
    const qsizetype whole = qsizetype(d.exponent) + 1;
    // Too few digits for the integer part are filled up with zeros: "12" with exponent 4 becomes
    // "12000".
    if (d.digits.size() <= whole)
        return {d.digits + QString(whole - d.digits.size(), QLatin1Char('0')), QString()};
    return {d.digits.left(whole), d.digits.mid(whole)};
}

QString general(double magnitude, int precision, int digits, const QLocale &locale)
{
    if (magnitude == 0)
        return QStringLiteral("0");
    Decimal d = decimalOf(magnitude, precision);
    while (d.digits.size() > 1 && d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    // At precision 15, 1e14 is still written out but 1e15 becomes "1E15"; likewise 0.0001 stays
    // fixed and 0.00001 becomes "1E-5".
    if (d.exponent >= precision || d.exponent < -4) {
        QString text = d.digits.left(1);
        if (d.digits.size() > 1)
            text += locale.decimalPoint() + d.digits.mid(1);
        return text + exponentText(d.exponent, digits, false);
    }
    const auto [whole, fraction] = fixedParts(d);
    return fraction.isEmpty() ? whole : whole + locale.decimalPoint() + fraction;
}

// Unlike general(), this keeps trailing zeros and writes the plus sign: 1500 at precision 4 with 2
// exponent digits is "1.500E+03" where the locale uses a point.
QString exponential(double magnitude, int precision, int digits, const QLocale &locale)
{
    const Decimal d = decimalOf(magnitude, precision);
    QString text = d.digits.left(1);
    if (d.digits.size() > 1)
        text += locale.decimalPoint() + d.digits.mid(1);
    return text + exponentText(d.exponent, digits, true);
}

// The fixed-point text of the magnitude with `digits` decimals, or an empty
// text when it has more than `precision` digits before the point.
QString fixed(double magnitude, int precision, int digits, bool grouped, const QLocale &locale)
{
    const Decimal d = decimalOf(magnitude, precision);
    if (d.exponent >= precision)
        return QString();
    QString whole;
    QString fraction;
    // Example: 12345.678 at precision 6 with 4 decimals has 5 + 4 >= 6, so it is rounded to
    // "123457", split into "12345" and "7" and filled to "12345.7000".
    if (d.exponent + 1 + digits >= precision) {
        // the precision ends first: its digits, the fraction filled with zeros
        std::tie(whole, fraction) = fixedParts(d);
        fraction = fraction.leftJustified(digits, QLatin1Char('0'));
    } else {
        const QString text = QString::number(magnitude, 'f', digits);
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        // With no decimals asked for, the number has no point and all of it is the integer part.
        whole = point < 0 ? text : text.left(point);
        fraction = point < 0 ? QString() : text.mid(point + 1);
    }
    if (grouped) {
        // Working from the right keeps the positions further left valid: "1234567" gets separators
        // at 4 and then 1. Stopping above 0 keeps "123" free of a leading one.
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, locale.groupSeparator());
    }
    return fraction.isEmpty() ? whole : whole + locale.decimalPoint() + fraction;
}

} // namespace

QString formatFloat(double value, FloatFormat format, int precision, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    precision = std::clamp(precision, 1, 18);
    const QLocale locale;
    if (format == FloatFormat::Currency) {
        // Grouping is switched off on a copy of the locale. The value goes in with its sign, so
        // this branch returns before the sign handling below.
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toCurrencyString(value, QString(), std::clamp(digits, 0, 18));
    }
    const double magnitude = std::fabs(value);
    QString text;
    switch (format) {
    case FloatFormat::General:
        text = general(magnitude, precision, std::clamp(digits, 0, 4), locale);
        break;
    case FloatFormat::Exponent:
        text = exponential(magnitude, precision, std::clamp(digits, 0, 4), locale);
        break;
    case FloatFormat::Fixed:
    case FloatFormat::Number:
        text = fixed(magnitude, precision, std::clamp(digits, 0, 18), format == FloatFormat::Number, locale);
        // Empty means too large for the precision: 1234567 at precision 6 comes out as
        // "1.23457E6", without grouping even for Number.
        if (text.isEmpty())
            text = general(magnitude, precision, 0, locale);
        break;
    case FloatFormat::Currency:
        break;
    }
    // a value that rounds to zero is written without its sign
    const bool shownNonZero = std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    // For example, -0.001 with 2 decimals shows as "0.00", not "-0.00".
    return value < 0 && shownNonZero ? locale.negativeSign() + text : text;
}

// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 reads as 0.3; doubles that
// differ only beyond them share one text.
QString floatToText(double value)
{
    return formatFloat(value, FloatFormat::General, 15, 0);
}

} // namespace script
