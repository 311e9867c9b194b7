#pragma once

#include <QString>
#include <QStringList>

// Runs the installation's Reports converter hidden with keyword arguments (never
// through a shell) and writes logPrefix and the command to the debug log, the
// password of a userid= argument left out. Returns the exit code, which callers
// do not judge: a run counts by the file it should have written. milliseconds -1
// waits without limit; a child that outlives the limit is killed and
// ProcessTimeoutError ("Operation timed out") is raised.
int RunReportsConverter(const QString &logPrefix, const QStringList &arguments, int milliseconds);

// The message of a failure of any of the program's exception classes.
QString ReportsFailureText(const std::exception &e);
