#include "script/engine/variantdate.h"

#include "core/text/dateformat.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace script {

namespace {

const QDateTime &dateEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}

// Generic conversions (QVariant::toDouble, toLongLong, toString) of a date
// variant go through these, so code that only knows numbers keeps working.
void registerConversions()
{
    static const bool registered = [] {
        QMetaType::registerConverter<VariantDate, double>([](const VariantDate &d) { return d.days; });
        QMetaType::registerConverter<VariantDate, qlonglong>(
            [](const VariantDate &d) { return qlonglong(std::llround(d.days)); });
        QMetaType::registerConverter<VariantDate, QString>([](const VariantDate &d) {
            const QDateTime value = fromDateTimeValue(d.days);
            // a whole day shows as a date, a time alone as a time, as date variants print
            if (value.time() == QTime(0, 0))
                return ShortDateText(value.date());
            if (value.date() == dateEpoch().date())
                return LongTimeText(value.time());
            return DateTimeText(value);
        });
        return true;
    }();
    (void)registered;
}

} // namespace

double toDateTimeValue(const QDateTime &value)
{
    return double(dateEpoch().msecsTo(value)) / 86400000.0;
}

QDateTime fromDateTimeValue(double value)
{
    return dateEpoch().addMSecs(qint64(std::llround(value * 86400000.0)));
}

QVariant makeVariantDate(double days)
{
    registerConversions();
    return QVariant::fromValue(VariantDate{days});
}

bool isVariantDate(const QVariant &v)
{
    return v.typeId() == qMetaTypeId<VariantDate>();
}

} // namespace script
