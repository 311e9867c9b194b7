#pragma once

#include "script/runtime/scriptfunctionsunit.h"

#include <QDateTime>

// The script's date-time value: days since 30 December 1899 at midnight, the
// fraction being the time of day (for days before that, the fraction counts
// forward from the day's midnight as well). Local time, milliseconds.
double DateTimeToValue(const QDateTime &dateTime);
// Raises EConvertError outside the years 1 to 9999.
QDateTime ValueToDateTime(double value);

// The eleventh library, "Date/Time": the current date and time and calendar
// arithmetic on tdatetime values.
class TScriptFunctions_DateTime : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
