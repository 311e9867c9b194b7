#pragma once

// Runs of the GUI program as a user at a console makes them, shared by the
// whole-program tests of the shell and of the task modules.

#include "e2e_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace e2etest {

struct Outcome
{
    int exitCode = -1;
    QString output;
    QString errors;
};

// The environment of the test without a display and without any Oracle
// variable, so that a run sees only the installations a test names.
inline QProcessEnvironment environmentWithoutDisplayOrOracle()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"ORACLE_HOME", "NLS_LANG", "FORMS_PATH", "FORMS90_PATH", "FORMS60_PATH", "FORMS50_PATH",
                             "TNS_ADMIN", "STANDIN_FAIL", "STANDIN_NO_OUTPUT", "STANDIN_HANG_MS", "DISPLAY",
                             "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

// Runs quelvar with the arguments in the folder; a run that does not end within
// timeoutMs is killed and fails the test, as does a sanitizer report.
inline Outcome runQuelvar(const QProcessEnvironment &env, const QString &folder, const QStringList &arguments,
                          int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(QUELVAR_QUELVAR), arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    EXPECT_TRUE(finished) << "quelvar " << arguments.join(QLatin1Char(' ')).toStdString() << " did not end";
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    const Outcome outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                          QString::fromUtf8(process.readAllStandardError())};
    expectNoSanitizerReport(outcome.errors);
    return outcome;
}

} // namespace e2etest
