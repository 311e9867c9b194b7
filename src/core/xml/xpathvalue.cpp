/*
 * Holds the value type of pattern evaluation and the conversions between its kinds. The factory
 * functions set the kind and the matching member, and toText(), toNumber() and toBoolean() switch
 * on that kind to convert. Dates are kept as a double that counts days, with the time of day as
 * the fraction, so they can take part in arithmetic. The xpathvalue functions do the parsing and
 * formatting that these conversions rest on.
 */
#include "core/xml/xpathvalue.h"

#include "core/text/dateformat.h"
#include "core/xml/xmlerrors.h"

#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace xpathvalue {

// Day 0 of the count, which makes 1 January 1900 day 2. Parsing, formatting and date arithmetic
// all depend on this one origin.
const QDate kDayZero(1899, 12, 30);

std::optional<double> parseNumber(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text such as "1e999" fits the pattern but exceeds a double, so it counts as no number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The lazy first group leaves a trailing time to the optional groups: "2024-03-01 12:00" splits
// into the date, day 45352, and 12 hours, giving 45352.5.
std::optional<double> parseDate(const QString &text)
{
    // A date, then optionally a time of day.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(.+?)(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The short date format has priority. Only when it gives no valid date is the text tried as
    // year, month, day.
    QDate date = ReadShortDate(match.captured(1));
    if (!date.isValid()) {
        const QRegularExpressionMatch isoMatch = iso.match(match.captured(1));
        if (isoMatch.hasMatch())
            date = QDate(isoMatch.captured(1).toInt(), isoMatch.captured(2).toInt(), isoMatch.captured(3).toInt());
    }
    if (!date.isValid())
        return std::nullopt;
    double days = daysFromDate(date);
    if (match.hasCaptured(2)) {
        const int hours = match.captured(2).toInt();
        const int minutes = match.captured(3).toInt();
        const int seconds = match.hasCaptured(4) ? match.captured(4).toInt() : 0;
        // A time out of range rejects the whole text, including a valid date.
        if (hours > 23 || minutes > 59 || seconds > 59)
            return std::nullopt;
        days += (hours * 3600 + minutes * 60 + seconds) / 86400.0;
    }
    return days;
}

QString formatNumber(double value)
{
    // Whole numbers print without point or exponent, and the bound keeps the cast in range. Others
    // get 15 significant digits, which hides binary rounding: 0.1 + 0.2 prints as 0.3.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

double daysFromDate(const QDate &date)
{
    return static_cast<double>(kDayZero.daysTo(date));
}

// Rounds down rather than toward zero, so the fraction stays a time after midnight for days before
// the origin too: -0.25 is 18:00 on 29 December 1899. Day numbers beyond 3 million either way give
// an invalid date.
QDate dateFromDays(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    return kDayZero.addDays(static_cast<qint64>(std::floor(days)));
}

QString formatDate(double days)
{
    // A day number without a valid date is printed as a plain number.
    const QDate date = dateFromDays(days);
    if (!date.isValid())
        return formatNumber(days);
    QString text = ShortDateText(date);
    const double fraction = days - std::floor(days);
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0));
    // Midnight prints the date alone. A fraction that rounds up to a full 86400 seconds also gets
    // no time, and the date is not moved on.
    if (seconds > 0 && seconds < 86400)
        text += QLatin1Char(' ') + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
    return text;
}

} // namespace xpathvalue

XPathValue XPathValue::fromBool(bool value)
{
    XPathValue v;
    v.m_kind = Kind::Boolean;
    v.m_bool = value;
    return v;
}

XPathValue XPathValue::fromInt(qint64 value)
{
    XPathValue v;
    v.m_kind = Kind::Integer;
    v.m_int = value;
    // The double copy lets toNumber() read m_real for integers, reals and dates alike. Above 2^53
    // it is rounded, so exact work has to use m_int.
    v.m_real = static_cast<double>(value);
    return v;
}

XPathValue XPathValue::fromReal(double value)
{
    XPathValue v;
    v.m_kind = Kind::Real;
    v.m_real = value;
    return v;
}

XPathValue XPathValue::fromDate(double days)
{
    XPathValue v;
    v.m_kind = Kind::Date;
    v.m_real = days;
    return v;
}

XPathValue XPathValue::fromDate(const QDate &date)
{
    return fromDate(xpathvalue::daysFromDate(date));
}

XPathValue XPathValue::fromText(const QString &value)
{
    XPathValue v;
    v.m_kind = Kind::Text;
    v.m_text = value;
    return v;
}

QString XPathValue::toText() const
{
    switch (m_kind) {
    case Kind::Null: return {};
    // toBoolean() reads these two words back, as it ignores case.
    case Kind::Boolean: return m_bool ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer: return QString::number(m_int);
    case Kind::Real: return xpathvalue::formatNumber(m_real);
    case Kind::Date: return xpathvalue::formatDate(m_real);
    case Kind::Text: return m_text;
    }
    return {};
}

std::optional<double> XPathValue::toNumber() const
{
    switch (m_kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Boolean: return m_bool ? 1.0 : 0.0;
    case Kind::Integer:
    case Kind::Real:
    case Kind::Date: return m_real;
    case Kind::Text: return xpathvalue::parseNumber(m_text);
    }
    return std::nullopt;
}

// Text is read as true or false first, then as a number, where anything but zero is true. Other
// text, an empty one included, throws EXPathConversionError, unlike toNumber(), which reports a
// failure through an empty optional.
bool XPathValue::toBoolean() const
{
    switch (m_kind) {
    case Kind::Null: return false;
    case Kind::Boolean: return m_bool;
    case Kind::Integer: return m_int != 0;
    case Kind::Real:
    case Kind::Date: return m_real != 0;
    case Kind::Text: break;
    }
    const QString trimmed = m_text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> number = xpathvalue::parseNumber(m_text))
        return *number != 0;
    throw EXPathConversionError(QStringLiteral("Could not convert the text \"%1\" into a boolean").arg(m_text));
}

// Strict equality without conversion: integer 1 and real 1.0 differ here, though the pattern
// operator "=" in comparison() treats them as equal.
bool XPathValue::operator==(const XPathValue &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null: return true;
    case Kind::Boolean: return m_bool == other.m_bool;
    case Kind::Integer: return m_int == other.m_int;
    case Kind::Real:
    case Kind::Date: return m_real == other.m_real;
    case Kind::Text: return m_text == other.m_text;
    }
    return false;
}
