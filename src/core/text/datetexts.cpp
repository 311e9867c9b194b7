// Short date and time texts, millisecond counts and durations.

#include "core/text/dateformat.h"
#include "core/text/stringcollection.h"

#include <QLocale>

namespace textkit {

// Uses nn, which is minutes wherever it stands. The ampm marker switches h to the 12-hour clock:
// 15:05 gives "3:05" and the locale's PM text.
const QString oracleTimeFormat = QStringLiteral("h:nn ampm");

bool parseDatePart(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok, 10);
    // toInt skips blanks around a number, so " 5" would pass without the checks at both ends. The
    // empty test must come before front() and back(), which need at least one character.
    return ok && !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace();
}

} // namespace textkit

using namespace textkit;

QString TStringCollection::DateShort(const QDateTime &aDateTime) const
{
    // Capital letters only: locale formats write the day as a small "d", so
    // every format with a capital "M" gives the day first.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Adding 1 turns "not found" into 0. For "M/d/yy" day is 0 and month is 1, so the day comes
    // first here as well.
    const qsizetype day = format.indexOf(u'D') + 1;
    const qsizetype month = format.indexOf(u'M') + 1;
    // The slashes are written as the default locale's date separator, so a locale with dots gives
    // "01.05.2021".
    return FormatDateTime(month > day ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy"), aDateTime);
}

QString TStringCollection::DateShortOracle(const QDateTime &aDateTime) const
{
    // The month is the default locale's short name: "01-May-2021" in English.
    return FormatDateTime(QStringLiteral("dd-mmm-yyyy"), aDateTime);
}

QString TStringCollection::TimeShortOracle(const QDateTime &aDateTime) const
{
    return FormatDateTime(oracleTimeFormat, aDateTime);
}

QString TStringCollection::DateTimeShort(const QDateTime &aDateTime) const
{
    // Without this check an invalid value would give a lone blank, the joint between two empty
    // texts.
    if (!aDateTime.isValid())
        return QString();
    return DateShort(aDateTime) + u' ' + FormatDateTime(oracleTimeFormat, aDateTime);
}

QString TStringCollection::DateTimeShortOracle(const QDateTime &aDateTime) const
{
    if (!aDateTime.isValid())
        return QString();
    return DateShortOracle(aDateTime) + u' ' + TimeShortOracle(aDateTime);
}

QDate TStringCollection::StringToShortDate(const QString &s, const QDate &def) const
{
    const QStringList parts = s.split(u'/');
    int day = 0;
    int month = 0;
    int year = 0;
    // The order is day, month, year whatever the locale, and the year is taken as written: "21" is
    // the year 21. The QDate check below then refuses days such as 31/02/2021.
    if (parts.size() != 3 || !parseDatePart(parts[0], day) || !parseDatePart(parts[1], month) ||
        !parseDatePart(parts[2], year) || year < 1 || year > 9999)
        return def;
    const QDate date(year, month, day);
    return date.isValid() ? date : def;
}

qint64 TStringCollection::DateTimeToMilliseconds(const QDateTime &aDateTime) const
{
    if (!aDateTime.isValid())
        return 0;
    static const qint64 firstDay = QDate(1, 1, 1).toJulianDay();
    // 1 January of year 1 counts as day 1, so its midnight is 86,400,000 and not the 0 that stands
    // for an invalid value. Date and time are taken as the value shows them, without converting
    // between time zones.
    const qint64 days = aDateTime.date().toJulianDay() - firstDay + 1;
    return days * 86'400'000 + aDateTime.time().msecsSinceStartOfDay();
}

qint64 TStringCollection::MillisecondsBetween(const QDateTime &anow, const QDateTime &athen) const
{
    // The order of the two does not matter. An invalid one counts as 0.
    const qint64 d = DateTimeToMilliseconds(anow) - DateTimeToMilliseconds(athen);
    return d < 0 ? -d : d;
}

QString TStringCollection::MillisecondsToString(qint64 duration) const
{
    const qint64 d = duration;
    const QLocale locale;
    // Exactly 1000 is still "1000ms", and a negative duration also ends here.
    if (d <= 1000)
        return QString::number(d) + QLatin1String("ms");
    // Precision falls as the duration grows: 1500 gives "1.50 seconds" and 12340 gives "12.3
    // seconds", with the locale's decimal sign.
    if (d < 10000)
        return locale.toString(double(d) / 1000.0, 'f', 2) + QLatin1String(" seconds");
    if (d < 60000)
        return locale.toString(double(d) / 1000.0, 'f', 1) + QLatin1String(" seconds");
    if (d < 119000)
        return QStringLiteral("1 minute %1 seconds").arg((d - 60000) / 1000);
    const qint64 minutes = d / 60000;
    // Whole seconds only, the rest is cut off: 150900 gives "2 minutes 30 seconds". There is no
    // unit above minutes, so two hours are "120 minutes 0 seconds".
    return QStringLiteral("%1 minutes %2 seconds").arg(minutes).arg((d - minutes * 60000) / 1000);
}
