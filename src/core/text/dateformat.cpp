/*
 * Writes dates and times by a picture string and reads such texts back, by the rules of a QLocale.
 * Two format languages meet here: the picture language, where case does not matter and n means
 * minutes, and QLocale's own, where M is a month and m a minute. Writing runs through the one loop
 * in FormatDateTimeWithin, which fetches the locale's forms from ShortDateText and LongTimeFormat.
 * Reading starts in ReadDateTimeText, which hands pieces to ReadShortDate and readTimeText; these
 * try formats derived from the same locale formats, so a change to how a text is written has to be
 * matched there.
 */
#include "core/text/dateformat.h"

#include <QStringList>

#include <limits>

namespace textkit {

// Takes a format in QLocale's language and skips letters, blanks and quoted text: "dd.MM.yyyy"
// gives ".". A format whose parts are split by blanks alone gives the fallback.
QString firstSeparatorIn(const QString &qtFormat, const QString &fallback)
{
    bool quoted = false;
    for (QChar c : qtFormat) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return fallback;
}

// The length of the run of one letter at i, counted up to 7: no token is
// longer, and a long run is taken token by token, so counting it whole at each
// token would make a long pattern take time in the square of its length.
qsizetype runLength(const QString &format, qsizetype i)
{
    const QChar c = format[i].toUpper();
    qsizetype n = 1;
    // Case is ignored, so "Dd" is one run of two. The cap only has to exceed the longest token,
    // the six letters of the long date.
    while (n < 7 && i + n < format.size() && format[i + n].toUpper() == c)
        ++n;
    return n;
}

// Near the end of the format mid() returns a shorter piece, which compares unequal, so callers
// need no length check of their own.
bool matchesAt(const QString &format, qsizetype i, QLatin1String word)
{
    return QStringView(format).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Whether the format names a morning/afternoon marker, which makes hours 12-hour.
bool usesTwelveHourClock(const QString &format)
{
    // Holds the quote character that opened the literal, so an apostrophe inside "..." does not
    // end it. An unclosed quote hides the rest of the format, just as FormatDateTimeWithin takes
    // it as literal text to the end.
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (matchesAt(format, i, QLatin1String("am/pm")) || matchesAt(format, i, QLatin1String("a/p")) ||
                   matchesAt(format, i, QLatin1String("ampm"))) {
            return true;
        }
    }
    return false;
}

QString twoDigits(int v)
{
    // Pads but does not cut: 5 gives "05", while a number of three digits would stay whole.
    return QString::number(v).rightJustified(2, u'0');
}

// The format with every unquoted run of `letter` of exactly `from` letters
// written as `to` letters.
QString withRunsResized(const QString &qtFormat, QChar letter, qsizetype from, qsizetype to)
{
    QString out;
    bool quoted = false;
    qsizetype i = 0;
    while (i < qtFormat.size()) {
        const QChar c = qtFormat[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != letter) {
            out += c;
            ++i;
            continue;
        }
        // The whole run is measured before it is compared, so with 2 to 4 "yy" becomes "yyyy"
        // while an existing "yyyy" stays. In the same way "dddd", a day name, survives when "dd"
        // is cut to "d". The letter is matched by case, which keeps months (M) apart from minutes
        // (m).
        qsizetype n = 1;
        while (i + n < qtFormat.size() && qtFormat[i + n] == letter)
            ++n;
        out += QString(n == from ? to : n, letter);
        i += n;
    }
    return out;
}

} // namespace textkit

using namespace textkit;

QString LongTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString r;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        // Quoted text is kept whole, as a t in it is a literal and not the time zone.
        if (!quoted && c == u't')
            continue;
        r += c;
    }
    // Dropping the zone leaves its blank behind: "h:mm:ss AP t" becomes "h:mm:ss AP " before the
    // trim.
    return r.trimmed();
}

QString ShortDateFormat(const QLocale &locale)
{
    // Only a run of exactly two is widened: "M/d/yy" becomes "M/d/yyyy", and a locale that already
    // writes four digits keeps its format.
    return withRunsResized(locale.dateFormat(QLocale::ShortFormat), u'y', 2, 4);
}

QString ShortDateText(const QDate &date, const QLocale &locale)
{
    return date.isValid() ? locale.toString(date, ShortDateFormat(locale)) : QString();
}

QDate ReadShortDate(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Day and month are read with one or two digits, whichever the format writes.
    const QString lenient = withRunsResized(withRunsResized(locale.dateFormat(QLocale::ShortFormat), u'd', 2, 1),
                                            u'M', 2, 1);
    // The four-digit form is tried first because it is what ShortDateText writes. When the
    // locale's own format has no "yy", both formats are equal and a second attempt could not give
    // another result.
    const QString fourDigitYears = withRunsResized(lenient, u'y', 2, 4);
    QDate date = locale.toDate(trimmed, fourDigitYears);
    if (date.isValid() || fourDigitYears == lenient)
        return date;
    date = locale.toDate(trimmed, lenient);
    if (!date.isValid())
        return date;
    // A two-digit year reads as 19yy: move it into the century around today.
    const int thisYear = QDate::currentDate().year();
    int year = date.year();
    // Ends with a year from thisYear - 50 to thisYear + 49. With 2024 as this year, "30" is read
    // as 1930, which is below 1974 and becomes 2030, while "80" stays 1980.
    while (year < thisYear - 50)
        year += 100;
    return QDate(year, date.month(), date.day());
}

QString DateTimeText(const QDateTime &value, const QLocale &locale)
{
    return FormatDateTime(QStringLiteral("c"), value, locale);
}

QString LongTimeText(const QTime &time, const QLocale &locale)
{
    return time.isValid() ? locale.toString(time, LongTimeFormat(locale)) : QString();
}

namespace textkit {

// A time of day in the locale's long or short format or with the locale's
// separator, hours, minutes and seconds with one or two digits.
QTime readTimeText(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString separator = LocaleTimeSeparator(locale);
    QStringList formats{LongTimeFormat(locale), locale.timeFormat(QLocale::ShortFormat)};
    // Walks a copy, because the body appends to formats and that may move the list's storage under
    // a running loop.
    for (const QString &format : QStringList(formats)) {
        const QString lenient = withRunsResized(withRunsResized(withRunsResized(format, u'h', 2, 1), u'H', 2, 1),
                                                u'm', 2, 1);
        formats << withRunsResized(lenient, u's', 2, 1);
    }
    // Covers texts that follow neither locale format, such as a 24-hour time in a 12-hour locale
    // or a time without seconds. The colon is tried as well as the locale's separator; where they
    // are the same, the formats are merely tried twice.
    for (const QString &sep : {separator, QStringLiteral(":")}) {
        formats << QStringLiteral("H%1m%1s.zzz").arg(sep) << QStringLiteral("H%1m%1s").arg(sep)
                << QStringLiteral("H%1m").arg(sep);
    }
    // The first format that fits the whole text wins, so the locale's own formats come before the
    // general ones.
    for (const QString &format : formats) {
        const QTime time = locale.toTime(trimmed, format);
        if (time.isValid())
            return time;
    }
    return QTime::fromString(trimmed, Qt::ISODateWithMs);
}

} // namespace textkit

QDateTime ReadDateTimeText(const QString &text, DateTextParts parts, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The day that carries a time read without a date; callers can tell such a value only by this
    // date.
    const QDate epoch(1899, 12, 30);
    // The text is first tried as a date alone, then as a time alone, and is split only when
    // neither fits. A date alone gets midnight, which restores what "c" leaves out when it writes
    // a midnight value.
    if (parts != DateTextParts::Time) {
        const QDate date = ReadShortDate(trimmed, locale);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    if (parts != DateTextParts::Date) {
        const QTime time = readTimeText(trimmed, locale);
        if (time.isValid())
            return QDateTime(epoch, time);
    }
    if (parts == DateTextParts::DateAndTime) {
        // The date and the time are split at a blank; either may hold blanks of its own.
        for (qsizetype at = trimmed.indexOf(u' '); at > 0; at = trimmed.indexOf(u' ', at + 1)) {
            const QDate date = ReadShortDate(trimmed.left(at), locale);
            if (!date.isValid())
                continue;
            const QTime time = readTimeText(trimmed.mid(at + 1), locale);
            if (time.isValid())
                return QDateTime(date, time);
        }
    }
    const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    // When only a time is wanted, the date of a full ISO text is dropped and the time moved to the
    // epoch day, so it compares with times read on their own.
    if (iso.isValid())
        return parts == DateTextParts::Time ? QDateTime(epoch, iso.time()) : iso;
    const QDate isoDate = parts == DateTextParts::Time ? QDate() : QDate::fromString(trimmed, Qt::ISODate);
    return isoDate.isValid() ? QDateTime(isoDate, QTime(0, 0)) : QDateTime();
}

QString LocaleDateSeparator(const QLocale &locale)
{
    return firstSeparatorIn(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
}

QString LocaleTimeSeparator(const QLocale &locale)
{
    return firstSeparatorIn(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
}

QString FormatDateTime(const QString &format, const QDateTime &value, const QLocale &locale)
{
    bool tooLong = false;
    // With the largest possible limit the flag cannot be set, so it is not passed on.
    return FormatDateTimeWithin(format, value, std::numeric_limits<qsizetype>::max(), tooLong, locale);
}

QString FormatDateTimeWithin(const QString &format, const QDateTime &value, qsizetype maxLength, bool &tooLong,
                             const QLocale &locale)
{
    // Reset before the early return, so an empty result for an invalid value is not mistaken for
    // one that ran over the limit.
    tooLong = false;
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    // The whole format is scanned ahead because the marker usually follows the hour: in "h:nn
    // ampm" the h is written before the loop reaches the marker.
    const bool twelveHour = usesTwelveHourClock(format);
    const bool afternoon = time.hour() >= 12;
    // On the 12-hour clock both 0 and 12 are written as 12, and 15 becomes 3.
    const int hour = twelveHour ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();

    QString out;
    // The last letter token handled, which decides whether m means minutes. Separators, blanks and
    // quoted text leave it alone, so the m in "h:mm" and in "h 'h' m" still follows an hour.
    QChar lastLetter;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        const QChar token = c.toUpper();
        if (c == u'"' || c == u'\'') {
            const qsizetype close = format.indexOf(c, i + 1);
            // A missing end quote makes the rest of the format literal; i then lands past the end
            // and the loop stops.
            const qsizetype end = close < 0 ? format.size() : close;
            out += QStringView(format).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (token == u'A') {
            if (matchesAt(format, i, QLatin1String("ampm"))) {
                out += afternoon ? locale.pmText() : locale.amText();
                i += 4;
            } else if (matchesAt(format, i, QLatin1String("am/pm"))) {
                // The case of the marker follows the case written.
                const QStringView written = QStringView(format).mid(i + (afternoon ? 3 : 0), 2);
                out += written;
                i += 5;
            } else if (matchesAt(format, i, QLatin1String("a/p"))) {
                out += format[i + (afternoon ? 2 : 0)];
                i += 3;
            } else {
                out += c;
                ++i;
            }
            // This branch skips the end of the loop, so it has to record the letter itself. An m
            // after a marker is therefore a month again.
            lastLetter = token;
            continue;
        }
        const qsizetype n = token.isLetter() ? runLength(format, i) : 1;
        switch (token.unicode()) {
        case u'C':
            out += ShortDateText(date, locale);
            // Midnight is left out, so a date without a time reads as a plain date. The step is
            // one letter whatever the run, so "cc" writes the value twice.
            if (time != QTime(0, 0))
                out += u' ' + locale.toString(time, LongTimeFormat(locale));
            i += 1;
            break;
        case u'D':
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += twoDigits(date.day());
            else if (n == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5)
                out += ShortDateText(date, locale);
            else
                out += locale.toString(date, QLocale::LongFormat);
            // A longer run is taken as one token of six and the rest starts anew: seven d give the
            // long date followed by the day number. The other letters below split long runs in the
            // same way at their own longest token.
            i += std::min<qsizetype>(n, 6);
            break;
        case u'M':
            // Only one or two letters can be minutes; "mmm" right after an hour is still the month
            // name. Once minutes are written the last letter is M, so in "h:mm mm" the second pair
            // is the month.
            if (lastLetter == u'H' && n <= 2)
                out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += twoDigits(date.month());
            else if (n == 3)
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                out += locale.monthName(date.month(), QLocale::LongFormat);
            i += std::min<qsizetype>(n, 4);
            break;
        case u'Y':
            // A single y counts as two: 2005 gives "05". Three letters are written like four, and
            // the year 987 becomes "0987".
            if (n <= 2)
                out += twoDigits(std::abs(date.year()) % 100);
            else
                out += QString::number(date.year()).rightJustified(4, u'0');
            i += std::min<qsizetype>(n, 4);
            break;
        case u'H':
            out += n == 1 ? QString::number(hour) : twoDigits(hour);
            i += std::min<qsizetype>(n, 2);
            break;
        case u'N':
            out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            i += std::min<qsizetype>(n, 2);
            break;
        case u'S':
            out += n == 1 ? QString::number(time.second()) : twoDigits(time.second());
            i += std::min<qsizetype>(n, 2);
            break;
        case u'Z':
            // At 7 milliseconds "z" and "zz" give "7" and "zzz" gives "007".
            out += n < 3 ? QString::number(time.msec()) : QString::number(time.msec()).rightJustified(3, u'0');
            i += std::min<qsizetype>(n, 3);
            break;
        case u'T':
            out += n == 1 ? locale.toString(time, QLocale::ShortFormat)
                          : locale.toString(time, LongTimeFormat(locale));
            i += std::min<qsizetype>(n, 2);
            break;
        case u'/':
            out += LocaleDateSeparator(locale);
            ++i;
            break;
        case u':':
            out += LocaleTimeSeparator(locale);
            ++i;
            break;
        default:
            out += c;
            ++i;
            break;
        }
        // Unknown letters are copied as text but count here too, so an m after "h x" is a month.
        if (token.isLetter())
            lastLetter = token;
        // Measured on the text written and not on the format, because one letter can grow into a
        // whole date. A text of exactly maxLength passes; a longer one is thrown away, not cut.
        if (out.size() > maxLength) {
            tooLong = true;
            return QString();
        }
    }
    return out;
}
