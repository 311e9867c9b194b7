/*
 * Converts between QDateTime and the script's date value, a double counting days from 30 December
 * 1899 with the time of day as its fraction, and registers the date and time routines. Part of the
 * routines are listed by signature only; the others have handlers that decode the value with
 * ValueToDateTime, work on calendar fields and encode the result with DateTimeToValue. The Inc
 * functions are built from one table of steps that share a single handler body, including its
 * range checks. The two converters must stay exact counterparts, above all for values before day
 * zero, where the fraction points away from zero.
 */
#include "script/runtime/libraries/datetimelibrary.h"

#include "core/system/systemexception.h"
#include "script/engine/hostlimits.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <functional>
#include <tuple>

#include <cmath>

namespace scriptdatetime {

// Despite its name this holds the script type "tdatetime", so what is declared with it is a date
// value and not a plain float.
const QString Float = QStringLiteral("tdatetime");
const QString Integer = QStringLiteral("integer");
constexpr qint64 MillisecondsPerDay = 86400000;
// Day zero as a Julian day number; subtracting it turns Qt's day count into the script's, and
// adding it turns it back.
const qint64 EpochDay = QDate(1899, 12, 30).toJulianDay();

} // namespace scriptdatetime

double DateTimeToValue(const QDateTime &dateTime)
{
    using namespace scriptdatetime;
    const double days = double(dateTime.date().toJulianDay() - EpochDay);
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(MillisecondsPerDay);
    // Before day zero the time of day is subtracted, so the whole part still names the day: 29
    // December 1899 at 06:00 is day -1 with fraction 0.25 and becomes -1.25, not -0.75. The
    // argument is not checked for validity; callers do that where it can be invalid.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime ValueToDateTime(double value)
{
    using namespace scriptdatetime;
    // The limits are 1 January 0001 and, exclusively, the day after 31 December 9999. The finite
    // test is needed for NaN, which would pass both comparisons and make the integer conversions
    // below undefined.
    if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0)
        throw ConvertException(QStringLiteral("Invalid argument to date encode"));
    const double whole = std::trunc(value);
    // The absolute value undoes the sign rule of DateTimeToValue: -1.25 splits into day -1 and
    // 0.25, which is 06:00. Between -1 and 0 the whole part is zero, so -0.25 and 0.25 both mean
    // 06:00 on day zero.
    qint64 msecs = std::llround(std::fabs(value - whole) * double(MillisecondsPerDay));
    qint64 day = qint64(whole);
    // Rounding to milliseconds can reach a full day, which is no valid time of day. 1.9999999999
    // rounds to 86400000 ms and becomes day 2 at midnight; for a negative value the day moves
    // further from zero instead.
    if (msecs >= MillisecondsPerDay) {
        msecs -= MillisecondsPerDay;
        day += value < 0 ? -1 : 1;
    }
    return QDateTime(QDate::fromJulianDay(EpochDay + day), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

namespace scriptdatetime {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"Now", "The current local date and time."},
    {"Date", "Today at midnight."},
    {"Time", "The current time of day."},
    {"DayOfWeek", "The day of the week of Date: 1 for Sunday to 7 for Saturday."},
    {"IsLeapYear", "Whether Year is a leap year."},
    {"EncodeDate", "The date of Year, Month and Day."},
    {"EncodeTime", "The time of day of Hour, Min, Sec and MSec."},
    {"DecodeDate", "Splits the date into Year, Month and Day."},
    {"DecodeTime", "Splits the time of day into Hour, Min, Sec and MSec."},
    {"YearOf", "The year of Date."},
    {"MonthOf", "The month of Date, 1 to 12."},
    {"DayOf", "The day of the month of Date, 1 to 31."},
    {"DaysBetween", "The whole days between the moments A and B, in either order; a part of a day does not count."},
    {"DaysInMonth", "The number of days of the month of Date."},
    {"WeekOf", "The week of the year of Date, 1 to 53, weeks beginning on Monday (ISO 8601)."},
    {"Sysdate", "The current local date and time."},
    {"CurrentDate", "Today at midnight."},
    {"CurrentTime", "The current time of day, without a date."},
    {"CurrentYear", "The current year."},
    {"IncMonth", "Date moved by NumberOfMonths calendar months; a day beyond the end of the month becomes its last day."},
    {"IncWeek", "Date moved by NumberOfWeeks weeks."},
    {"IncDay", "Date moved by NumberOfDays days, keeping the time of day."},
    {"IncYear", "Date moved by NumberOfYears years; 29 February becomes 28 February in a common year."},
    {"IncHour", "Date moved by NumberOfHours hours."},
    {"IncMinute", "Date moved by NumberOfMinutes minutes."},
    {"IncSecond", "Date moved by NumberOfSeconds seconds."},
    {"IncMilliSecond", "Date moved by NumberOfMilliSeconds milliseconds."},
    {"ReplaceTime", "DateTime keeps its date and takes the time of day of NewTime."},
    {"ReplaceDate", "DateTime keeps its time of day and takes the date of NewDate."},
};

} // namespace scriptdatetime

void TScriptFunctions_DateTime::Init()
{
    using namespace scriptdatetime;
    using script::HostCall;
    using script::HostFunction;
    SetScriptUnitName(QStringLiteral("Date/Time"));
    ExposeInternalFunction(QStringLiteral("Now"), Float);
    ExposeInternalFunction(QStringLiteral("Date"), Float);
    ExposeInternalFunction(QStringLiteral("Time"), Float);
    ExposeParam(ExposeInternalFunction(QStringLiteral("DayOfWeek"), Integer), QStringLiteral("Date"), Float);
    // These five share one signature, a date in and an integer out, so only the names are listed.
    for (const char *name : {"YearOf", "MonthOf", "DayOf", "DaysInMonth", "WeekOf"})
        ExposeParam(ExposeInternalFunction(QString::fromLatin1(name), Integer), QStringLiteral("Date"), Float);
    HostFunction &daysBetween = ExposeInternalFunction(QStringLiteral("DaysBetween"), Integer);
    ExposeParam(daysBetween, QStringLiteral("A"), Float);
    ExposeParam(daysBetween, QStringLiteral("B"), Float);
    ExposeParam(ExposeInternalFunction(QStringLiteral("IsLeapYear"), QStringLiteral("boolean")), QStringLiteral("Year"),
                Integer);
    HostFunction &encodeDate = ExposeInternalFunction(QStringLiteral("EncodeDate"), Float);
    for (const char *name : {"Year", "Month", "Day"})
        ExposeParam(encodeDate, QString::fromLatin1(name), Integer);
    HostFunction &encodeTime = ExposeInternalFunction(QStringLiteral("EncodeTime"), Float);
    for (const char *name : {"Hour", "Min", "Sec", "MSec"})
        ExposeParam(encodeTime, QString::fromLatin1(name), Integer);
    HostFunction &decodeDate = ExposeInternalProcedure(QStringLiteral("DecodeDate"));
    ExposeParam(decodeDate, QStringLiteral("Date"), Float);
    // Var mode lets the procedure hand the parts back to the script's variables; the date itself
    // is an ordinary input.
    for (const char *name : {"Year", "Month", "Day"})
        decodeDate.param(QString::fromLatin1(name), Integer, script::ParamMode::Var);
    HostFunction &decodeTime = ExposeInternalProcedure(QStringLiteral("DecodeTime"));
    ExposeParam(decodeTime, QStringLiteral("Time"), Float);
    for (const char *name : {"Hour", "Min", "Sec", "MSec"})
        decodeTime.param(QString::fromLatin1(name), Integer, script::ParamMode::Var);

    ExposeFunction(QStringLiteral("Sysdate"), Float, [](HostCall &call) {
        call.setResult(DateTimeToValue(QDateTime::currentDateTime()));
    });
    ExposeFunction(QStringLiteral("CurrentDate"), Float, [](HostCall &call) {
        call.setResult(DateTimeToValue(QDateTime(QDate::currentDate(), QTime(0, 0))));
    });
    ExposeFunction(QStringLiteral("CurrentTime"), Float, [](HostCall &call) {
        // Only the fraction is returned, from 0 up to but not including 1, so noon is 0.5 on day
        // zero.
        call.setResult(double(QTime::currentTime().msecsSinceStartOfDay()) / double(MillisecondsPerDay));
    });
    ExposeFunction(QStringLiteral("CurrentYear"), Integer, [](HostCall &call) {
        call.setResult(qint64(QDate::currentDate().year()));
    });
    // Each step adds its count in a calendar unit (months) or in milliseconds.
    // A count that would leave the dates a run handles gives an invalid date
    // (refused below) rather than a wrapped one.
    constexpr qint64 MonthsInRange = 12 * 10000;
    // The bound is tested before the cast, so the conversion to int cannot cut off digits.
    // addMonths keeps the day where it exists and otherwise takes the last day of the month: 31
    // January plus one month is the end of February.
    const auto months = [](const QDateTime &d, qint64 n) {
        return n > MonthsInRange || n < -MonthsInRange ? QDateTime() : d.addMonths(int(n));
    };
    // Makes a step for a fixed unit length. The returned lambda holds its own copy of unit,
    // because the parameter is gone once this call returns.
    const auto msecs = [](qint64 unit) {
        return [unit](const QDateTime &d, qint64 n) {
            // The limit is about 10000 years expressed in the unit, which for days is 3660000. It
            // keeps n * unit at or below roughly 3.2e14, far inside 64 bits, so the product cannot
            // overflow.
            const qint64 most = qint64(10000) * 366 * MillisecondsPerDay / unit;
            return n > most || n < -most ? QDateTime() : d.addMSecs(n * unit);
        };
    };
    using Step = std::function<QDateTime(const QDateTime &, qint64)>;
    // Each row holds the function name, the name of its count parameter and the step.
    // std::function is needed as a common type because each lambda has a type of its own.
    const std::tuple<QString, QString, Step> steps[] = {
        {QStringLiteral("IncMonth"), QStringLiteral("NumberOfMonths"), months},
        {QStringLiteral("IncWeek"), QStringLiteral("NumberOfWeeks"), msecs(7 * MillisecondsPerDay)},
        {QStringLiteral("IncDay"), QStringLiteral("NumberOfDays"), msecs(MillisecondsPerDay)},
        {QStringLiteral("IncYear"), QStringLiteral("NumberOfYears"),
         [](const QDateTime &d, qint64 n) {
             // The limit of 10000 years is checked before multiplying by 12, so neither the
             // product nor the cast to int can overflow.
             return n > MonthsInRange / 12 || n < -MonthsInRange / 12 ? QDateTime() : d.addMonths(int(n * 12));
         }},
        {QStringLiteral("IncHour"), QStringLiteral("NumberOfHours"), msecs(3600000)},
        {QStringLiteral("IncMinute"), QStringLiteral("NumberOfMinutes"), msecs(60000)},
        {QStringLiteral("IncSecond"), QStringLiteral("NumberOfSeconds"), msecs(1000)},
        {QStringLiteral("IncMilliSecond"), QStringLiteral("NumberOfMilliSeconds"), msecs(1)},
    };
    for (const auto &entry : steps) {
        // Copies for the handler: structured bindings cannot be captured everywhere.
        const auto &[name, count, step] = entry;
        // The handler runs after Init has returned and the steps array is gone, so it captures
        // copies of the row's values and no references.
        HostFunction &f = ExposeFunction(name, Float, [step = step, count = count, name = name](HostCall &call) {
            // Whole days and times are added to the value itself, so that no
            // daylight-saving change of the local zone shifts the time of day.
            const double from = call.asFloat(QStringLiteral("Date"));
            script::RequireDateTimeValue(name, from);
            const QDateTime start = ValueToDateTime(from);
            const QDateTime naive(start.date(), start.time(), QTimeZone::utc());
            // The step works on a UTC copy of the calendar fields, where every day has 24 hours.
            // IncHour with 1.75 and 12 goes from 18:00 on day 1 to 06:00 on day 2 and returns
            // 2.25.
            const QDateTime moved = step(naive, call.asInteger(count));
            // A refused count arrives as an invalid date and is turned into NaN, so one test below
            // covers both it and a result outside the range.
            const double result = moved.isValid() ? DateTimeToValue(moved) : std::nan("");
            // The condition is a negated "in range" on purpose: comparisons with NaN are false, so
            // the negation catches it, whereas testing for below or above the limits would let it
            // through.
            if (!(result >= script::MinDateTimeValue && result < script::MaxDateTimeValue))
                throw script::HostError(QStringLiteral("%1: the date moved by %2 is not a date between 01/01/0001 and 12/31/9999")
                                            .arg(name)
                                            .arg(call.asInteger(count)),
                                        QStringLiteral("EConvertError"));
            call.setResult(result);
        });
        ExposeParam(f, QStringLiteral("Date"), Float);
        // The same tuple entry supplies the name declared here and the name the handler reads, so
        // the two cannot drift apart.
        ExposeParam(f, count, Integer, qint64(1));
    }
    HostFunction &replaceTime = ExposeProcedure(QStringLiteral("ReplaceTime"), [](HostCall &call) {
        const QDateTime d = ValueToDateTime(call.asFloat(QStringLiteral("DateTime")));
        const QDateTime t = ValueToDateTime(call.asFloat(QStringLiteral("NewTime")));
        // The value is rebuilt from date and time instead of adding fractions, which keeps the
        // sign rule right before day zero. A DateTime of 10.25 with NewTime 3.5 becomes 10.5; the
        // day part of NewTime is ignored.
        call.setVar(QStringLiteral("DateTime"), DateTimeToValue(QDateTime(d.date(), t.time())));
    });
    // Var mode matches the setVar call in the handler: the argument is read as input and then
    // overwritten with the result.
    replaceTime.param(QStringLiteral("DateTime"), Float, script::ParamMode::Var);
    ExposeParam(replaceTime, QStringLiteral("NewTime"), Float);
    HostFunction &replaceDate = ExposeProcedure(QStringLiteral("ReplaceDate"), [](HostCall &call) {
        const QDateTime d = ValueToDateTime(call.asFloat(QStringLiteral("DateTime")));
        const QDateTime n = ValueToDateTime(call.asFloat(QStringLiteral("NewDate")));
        // The mirror of ReplaceTime: 2.25 with NewDate -5 becomes -5.25, still 06:00, because
        // DateTimeToValue subtracts the fraction on negative days.
        call.setVar(QStringLiteral("DateTime"), DateTimeToValue(QDateTime(n.date(), d.time())));
    });
    replaceDate.param(QStringLiteral("DateTime"), Float, script::ParamMode::Var);
    ExposeParam(replaceDate, QStringLiteral("NewDate"), Float);
    Describe(scriptdatetime::Descriptions);
}
