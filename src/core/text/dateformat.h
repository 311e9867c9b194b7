#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Formats a date and time in the date-time format language of the program's
// texts, with the names and separators of the given locale:
//   d dd ddd dddd       day, day with two digits, short and long day name
//   ddddd dddddd        the locale's short and long date
//   m mm mmm mmmm       month, with two digits, short and long month name
//                       (m and mm right after an hour mean minutes)
//   yy yyyy             year with two or four digits
//   h hh n nn s ss      hour, minutes, seconds (one or two digits)
//   z zzz               milliseconds (at least one or exactly three digits)
//   t tt                the locale's short and long time
//   c                   short date, then the long time unless it is midnight
//   am/pm a/p           "am"/"pm" or "a"/"p" in the case written; 12-hour clock
//   ampm                the locale's AM or PM designator; 12-hour clock
//   / :                 the locale's date and time separators
//   "text" 'text'       literal text; any other character stands for itself
// Letters are recognised in either case. The format is only ever read here,
// never passed on to a printf-style function. An invalid value gives "".
QString FormatDateTime(const QString &format, const QDateTime &value, const QLocale &locale = QLocale());
// The same, stopped once the text would pass maxLength characters: then
// tooLong is set and the text is empty.
QString FormatDateTimeWithin(const QString &format, const QDateTime &value, qsizetype maxLength, bool &tooLong,
                             const QLocale &locale = QLocale());

// The separator the locale writes between the parts of a short date ("/" by default).
QString LocaleDateSeparator(const QLocale &locale = QLocale());
// The separator the locale writes between hours and minutes (":" by default).
QString LocaleTimeSeparator(const QLocale &locale = QLocale());

// The locale's long time format in QLocale's format language, without the
// time zone that some locales add: a time of day has none.
QString LongTimeFormat(const QLocale &locale = QLocale());

// The process's short date format: the default locale's, in QLocale's format
// language, with a two-digit year widened to four digits so that a date text
// keeps its century. Every date text the program writes in "the date format"
// goes through ShortDateText, and ReadShortDate reads them back.
QString ShortDateFormat(const QLocale &locale = QLocale());
QString ShortDateText(const QDate &date, const QLocale &locale = QLocale());
// A date in the locale's short date format, its day and month with one or two
// digits, its year with four digits or, as the locale writes it, with two
// (then taken within 50 years of today). An invalid date when the text is none.
QDate ReadShortDate(const QString &text, const QLocale &locale = QLocale());

// A date and time as the program writes one in "the date and time format":
// the short date with a four-digit year, then the long time unless it is
// midnight (the picture "c"). ReadDateTimeText reads it back.
QString DateTimeText(const QDateTime &value, const QLocale &locale = QLocale());
// A time of day in the locale's long time format.
QString LongTimeText(const QTime &time, const QLocale &locale = QLocale());

// What a date text read by ReadDateTimeText may hold.
enum class DateTextParts { Date, Time, DateAndTime };

// Reads a date, a time of day or both, as DateTimeText, ShortDateText and
// LongTimeText write them in the locale, with one or two digits for hours,
// minutes and seconds, the seconds optional, or in ISO 8601
// ("2021-05-01", "2021-05-01T10:00:00", "10:00"). A time alone is that time on
// 30 December 1899, a date alone is its midnight. Invalid when the text is none
// of them.
QDateTime ReadDateTimeText(const QString &text, DateTextParts parts, const QLocale &locale = QLocale());
