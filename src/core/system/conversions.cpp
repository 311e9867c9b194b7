/*
 * Converts between text and simple values, and cuts the password out of connect strings. StrToInt
 * and HexToInt share parseHex, which yields a raw 32-bit pattern that the callers reinterpret as
 * signed. Both report bad input through throwNotInteger, while TextToBool takes unknown text as
 * false.
 */
#include "core/system/conversions.h"

#include "core/system/systemexception.h"

#include <limits>

namespace sysconversions {

[[noreturn]] void throwNotInteger(const QString &s)
{
    throw ConvertException(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Hexadecimal digits from index i to the end: a 32-bit pattern.
bool parseHex(const QString &s, qsizetype i, quint32 &out)
{
    // No digits at all is a failure, so "$" or "0x" alone is refused.
    if (i >= s.size())
        return false;
    quint64 value = 0;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s.at(i));
        if (d < 0)
            return false;
        value = value * 16 + static_cast<quint64>(d);
        // Checking after each digit keeps the 64-bit value from overflowing, however long the
        // text. Leading zeros do not count against the limit.
        if (value > std::numeric_limits<quint32>::max())
            return false;
    }
    out = static_cast<quint32>(value);
    return true;
}

} // namespace sysconversions

QString BoolToYN(bool b)
{
    return b ? QStringLiteral("Y") : QStringLiteral("N");
}

bool TextToBool(const QString &s)
{
    QString upper = s;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return upper == QLatin1String("YES") || upper == QLatin1String("TRUE") || upper == QLatin1String("Y")
        || upper == QLatin1String("1") || upper == QLatin1String("T");
}

int StrToInt(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    const bool dollar = i < s.size() && s.at(i) == QLatin1Char('$');
    const bool zeroX = i + 1 < s.size() && s.at(i) == QLatin1Char('0')
        && (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'));
    if (dollar || zeroX) {
        quint32 bits = 0;
        if (!sysconversions::parseHex(s, i + (dollar ? 1 : 2), bits))
            sysconversions::throwNotInteger(s);
        const qint32 value = static_cast<qint32>(bits);
        // Negated as unsigned, where wrap-around is defined: "-$1" gives 0xFFFFFFFF, which is -1,
        // and "-$FFFFFFFF" gives 1.
        return negative ? static_cast<int>(0u - bits) : value;
    }
    // Reached by an empty text, blanks alone or a lone sign.
    if (i >= s.size())
        sysconversions::throwNotInteger(s);
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (u < u'0' || u > u'9')
            sysconversions::throwNotInteger(s);
        value = value * 10 + (u - u'0');
        // The limit is one above the largest int, so that the digits of "-2147483648" get through;
        // without the minus sign the check after the loop refuses 2147483648.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            sysconversions::throwNotInteger(s);
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        sysconversions::throwNotInteger(s);
    return static_cast<int>(value);
}

int HexToInt(const QString &s)
{
    quint32 bits = 0;
    // The message shows the text with "$" in front, as StrToInt would accept it.
    if (!sysconversions::parseHex(s, 0, bits))
        sysconversions::throwNotInteger(QLatin1Char('$') + s);
    return static_cast<qint32>(bits);
}

QString StripConnectStringPassword(const QString &s)
{
    // The user name ends at the first "/", the alias starts at the last "@"
    // (a password may hold "@" itself). An "@" before the first "/" means the
    // "/" belongs to the alias ("scott@host/service"): there is no password.
    const qsizetype slash = s.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return s;
    const qsizetype firstAt = s.indexOf(QLatin1Char('@'));
    if (firstAt >= 0 && firstAt < slash)
        return s;
    const qsizetype at = s.lastIndexOf(QLatin1Char('@'));
    // Without an "@" after the slash the password runs to the end of the text.
    const qsizetype passwordEnd = at > slash ? at : s.size();
    if (passwordEnd == slash + 1)
        return s; // "/@alias" or "user/": nothing to hide
    // For "scott/ti@ger@db" the slash is at 5 and the last "@" at 12, which leaves "scott" and
    // "@db".
    return s.left(slash) + s.mid(passwordEnd);
}
