#pragma once

#include "core/text/stringcollection.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for Qt texts (guarded: another test header of
// this program may provide the same printer).
#ifndef QUELVAR_TEST_PRINTS_QSTRING
#define QUELVAR_TEST_PRINTS_QSTRING
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
#endif

namespace texttests {

inline const TStringCollection &sc()
{
    return *StringCollection;
}

// Sets the default locale for the lifetime of the object.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

} // namespace texttests
