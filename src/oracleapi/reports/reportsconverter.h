#pragma once

#include <QString>
#include <QStringList>

class ToolRunFolder;

// Runs the installation's Reports converter hidden in the run's private folder
// (its working folder) with "keyword=value" arguments, which it reads from a
// command file there ("cmdfile="), and writes logPrefix and the command to the
// debug log, the password of a userid= argument left out. Returns the exit
// code, which callers do not judge: a run counts by the file it should have
// written. A child that outlives the limit is killed and ProcessTimeoutError
// ("Operation timed out") is raised.
int RunReportsConverter(const QString &logPrefix, const QStringList &arguments, int milliseconds,
                        const ToolRunFolder &work);

// The message of a failure of any of the program's exception classes.
QString ReportsFailureText(const std::exception &e);
