#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace e2etest {

// The simulated Oracle home of a version key ("12c") that the build lays out.
inline QString homeOf(const QString &key)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/") + key;
}

// A sanitizer build reports a fault on standard error (a leak at exit also
// changes the exit code, but only the report says what went wrong).
inline void expectNoSanitizerReport(const QString &standardError)
{
    for (const char *marker : {"LeakSanitizer", "AddressSanitizer", "runtime error:"})
        EXPECT_FALSE(standardError.contains(QLatin1String(marker))) << standardError.toStdString();
}

} // namespace e2etest
