#pragma once

// Dates in the language are numbers of days since 30 December 1899 with the
// time as the fraction. A variant made from a date keeps that number but is
// its own kind, so that VarType answers varDate and VarToStr writes a date;
// everything that reads it as a number (arithmetic, comparisons, typed
// variables, host calls) sees the same value as before.

#include <QDateTime>
#include <QMetaType>
#include <QVariant>

namespace script {

struct VariantDate
{
    double days = 0;
    friend bool operator==(const VariantDate &a, const VariantDate &b) { return a.days == b.days; }
};

double toDateTimeValue(const QDateTime &value);
QDateTime fromDateTimeValue(double value);

QVariant makeVariantDate(double days);
bool isVariantDate(const QVariant &v);

} // namespace script

Q_DECLARE_METATYPE(script::VariantDate)
