#pragma once

// Runs of the GUI program as a user at a console makes them, shared by the
// whole-program tests of the shell and of the task modules.

#include "e2e_test_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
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

// The environment of a run on the 12c home with a store, data and runtime
// folder of its own, so that it neither reads nor changes the user's.
inline QProcessEnvironment isolatedEnvironment(const testsupport::TempDir &registry, const testsupport::TempDir &data,
                                               const testsupport::TempDir &runtime)
{
    QProcessEnvironment env = environmentWithoutDisplayOrOracle();
    env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), registry.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
    return env;
}

// Copies the 12c sample modules into the folder.
inline void copySamples(const testsupport::TempDir &folder)
{
    const QDir samples(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c"));
    for (const QString &name : samples.entryList(QDir::Files))
        EXPECT_TRUE(QFile::copy(samples.filePath(name), folder.file(name))) << name.toStdString();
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
