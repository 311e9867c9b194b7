#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A value of the node-pattern language: null, boolean, integer, real, date or
// text. Dates are held as days since 1899-12-30 with the time of day as the
// fraction, so that they take part in arithmetic like numbers.
class XPathValue
{
public:
    enum class Kind { Null, Boolean, Integer, Real, Date, Text };

    XPathValue() = default;
    static XPathValue fromBool(bool value);
    static XPathValue fromInt(qint64 value);
    static XPathValue fromReal(double value);
    static XPathValue fromDate(double days);
    static XPathValue fromDate(const QDate &date);
    static XPathValue fromText(const QString &value);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isNumeric() const { return m_kind == Kind::Integer || m_kind == Kind::Real || m_kind == Kind::Date; }

    bool boolean() const { return m_bool; }
    qint64 integer() const { return m_int; }
    double real() const { return m_real; }

    // The value as text: empty for null, "True"/"False", numbers with "." as
    // the decimal separator, dates in the process's short date format (with
    // " hh:mm:ss" when they carry a time).
    QString toText() const;
    // The value as a number; a text that is no number gives nothing. Null gives nothing.
    std::optional<double> toNumber() const;
    // The value as a boolean: null is false, numbers are true when not zero,
    // texts "true"/"false" in any case and numeric texts convert. Any other
    // text raises EXPathConversionError.
    bool toBoolean() const;

    bool operator==(const XPathValue &other) const;

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    qint64 m_int = 0;
    double m_real = 0;
    QString m_text;
};

namespace xpathvalue {

// A number written with "." as the decimal separator, optionally signed and
// with an exponent, blanks around it allowed.
std::optional<double> parseNumber(const QString &text);
// A date in the process's short date format, else "YYYY-MM-DD" (also with "/"
// or "." as separators), with an optional " hh:mm[:ss]", as days since
// 1899-12-30.
std::optional<double> parseDate(const QString &text);
QString formatNumber(double value);
QString formatDate(double days);
double daysFromDate(const QDate &date);
QDate dateFromDays(double days);

} // namespace xpathvalue
