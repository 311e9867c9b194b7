/*
 * Turns a pattern value into text following a printf-like specification. formatValue() first reads
 * the value as a whole number, a text or a real, then walks the specification, copying literals
 * and parsing alignment, width and precision, and has formatOne() render the one argument.
 * Precision is applied in formatOne(), padding to the width afterwards in formatValue(). A type
 * that does not match the reading, a second argument, an unfinished specification or a value that
 * does not convert gives nothing, so callers must test the result.
 */
#include "core/xml/xpathexpression.h"

#include <cmath>

// Format specifications come from documents and scripts, so they are parsed
// here and never handed to a C formatting routine. Supported: literal text,
// "%%", and one "%[-][width][.precision]type" with the types d, u, x (whole
// numbers), s (text), and e, f, g, n, m (reals). Width and precision are
// clamped.
namespace xpatheval {

namespace formatting {

// These bounds keep a short specification from demanding a huge result; larger numbers are lowered
// to them, not refused.
const int kMaxWidth = 256;
const int kMaxPrecision = 30;

// Tells formatOne() which of its integer, text and real parameters holds the value; the other two
// keep their defaults.
enum class ArgumentKind { Integer, Text, Real };

QString withThousands(const QString &fixed)
{
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? fixed : fixed.left(point);
    const QString rest = point < 0 ? QString() : fixed.mid(point);
    // The sign is taken off before grouping, or "-123" would come out as "-,123". "-1234567.50"
    // gets commas at 4 and then 1 and returns as "-1,234,567.50".
    const bool negative = whole.startsWith(QLatin1Char('-'));
    if (negative)
        whole.remove(0, 1);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

QString scientific(double value, int precision)
{
    // Mantissa with `precision` significant digits, exponent of at least three digits.
    QString text = QString::number(value, 'e', std::max(precision, 1) - 1).toUpper();
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    // Infinity and not-a-number have no exponent and are returned as they are.
    if (e < 0)
        return text;
    QString exponent = text.mid(e + 2);
    while (exponent.size() < 3)
        exponent.prepend(QLatin1Char('0'));
    return text.left(e + 2) + exponent;
}

std::optional<QString> formatOne(QChar type, int precision, const ArgumentKind kind, qint64 integer,
                                 const QString &text, double real)
{
    switch (type.toLower().unicode()) {
    case 'd':
    case 'u':
    case 'x': {
        if (kind != ArgumentKind::Integer)
            return std::nullopt;
        const bool hex = type.toLower() == QLatin1Char('x');
        // Hex shows the 64-bit two's complement pattern, so -1 gives sixteen F digits. For
        // decimals the magnitude is negated as unsigned, because the smallest qint64 has no
        // positive counterpart.
        QString digits = hex ? QString::number(static_cast<quint64>(integer), 16).toUpper()
                             : QString::number(integer < 0 ? -static_cast<quint64>(integer) : integer);
        // Zeros are added before the sign, so -5 with precision 3 becomes "-005".
        if (precision >= 0)
            while (digits.size() < precision)
                digits.prepend(QLatin1Char('0'));
        return (!hex && integer < 0 ? QStringLiteral("-") : QString()) + digits;
    }
    case 's':
        if (kind != ArgumentKind::Text)
            return std::nullopt;
        return precision >= 0 ? text.left(precision) : text;
    case 'f':
        if (kind != ArgumentKind::Real)
            return std::nullopt;
        return QString::number(real, 'f', precision >= 0 ? precision : 2);
    case 'n':
    case 'm':
        if (kind != ArgumentKind::Real)
            return std::nullopt;
        return withThousands(QString::number(real, 'f', precision >= 0 ? precision : 2));
    case 'e':
        if (kind != ArgumentKind::Real)
            return std::nullopt;
        return scientific(real, precision >= 0 ? precision : 15);
    case 'g':
        if (kind != ArgumentKind::Real)
            return std::nullopt;
        return QString::number(real, 'g', precision > 0 ? precision : 15).toUpper();
    default:
        return std::nullopt;
    }
}

} // namespace formatting

std::optional<QString> formatValue(const XPathValue &value, const QString &spec)
{
    using namespace formatting;
    if (spec.isEmpty())
        return std::nullopt;

    // The last character decides how the value is read.
    const QChar last = spec.back().toLower();
    ArgumentKind kind = ArgumentKind::Real;
    qint64 integer = 0;
    QString text;
    double real = 0;
    if (last == QLatin1Char('d') || last == QLatin1Char('x')) {
        kind = ArgumentKind::Integer;
        // Integers are taken directly, since a detour through double would lose digits beyond
        // 2^53.
        if (value.kind() == XPathValue::Kind::Integer) {
            integer = value.integer();
        } else {
            const std::optional<double> number = value.toNumber();
            // The negated comparison also rejects not-a-number, and the bound keeps llround()
            // within the range of qint64. Halves round away from zero: 2.5 gives 3.
            if (!number || !(std::fabs(*number) < 9.0e18))
                return std::nullopt;
            integer = std::llround(*number);
        }
    } else if (last == QLatin1Char('s')) {
        kind = ArgumentKind::Text;
        text = value.toText();
    } else {
        const std::optional<double> number = value.toNumber();
        if (!number)
            return std::nullopt;
        real = *number;
    }

    QString result;
    bool argumentUsed = false;
    for (qsizetype i = 0; i < spec.size(); ++i) {
        const QChar c = spec[i];
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        if (++i >= spec.size())
            return std::nullopt;
        if (spec[i] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            continue;
        }
        bool leftAlign = false;
        if (spec[i] == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        auto readNumber = [&](int limit) {
            int number = -1;
            // Limiting at every digit prevents overflow on long runs while still consuming them:
            // "9999" with limit 256 goes 9, 99, 256, 256. The check against 128 excludes digits of
            // other scripts, for which subtracting '0' would be wrong. With no digit the result is
            // -1.
            while (i < spec.size() && spec[i].isDigit() && spec[i].unicode() < 128) {
                number = std::min((std::max(number, 0) * 10) + (spec[i].unicode() - '0'), limit);
                ++i;
            }
            return number;
        };
        const int width = readNumber(kMaxWidth);
        int precision = -1;
        if (i < spec.size() && spec[i] == QLatin1Char('.')) {
            ++i;
            // A point without digits means precision 0, whereas no point leaves -1 and lets
            // formatOne() choose its default.
            precision = std::max(readNumber(kMaxPrecision), 0);
        }
        if (i >= spec.size() || argumentUsed)
            return std::nullopt;
        const std::optional<QString> piece = formatOne(spec[i], precision, kind, integer, text, real);
        if (!piece)
            return std::nullopt;
        argumentUsed = true;
        // A missing width is -1 and gives no padding. A piece longer than the width is kept whole;
        // "1.50" in width 6 gets two blanks.
        const QString padding(std::max<qsizetype>(width - piece->size(), 0), QLatin1Char(' '));
        result += leftAlign ? *piece + padding : padding + *piece;
    }
    return result;
}

} // namespace xpatheval
