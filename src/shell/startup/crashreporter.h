#pragma once

#include <QString>

#include <exception>

// What the crash reporter tells about one exception.
struct TCrashReport
{
    QString exceptionClass;
    // The first 250 characters of the exception's message.
    QString message;
    // The description of the active Forms installation (empty when none).
    QString formsAPI;
    QString stackTrace;
    // False for a failure of the Forms API library with the status D2FS_FAIL:
    // those are reported without a report file.
    bool bugReport = true;

    // The whole report as text.
    QString text() const;
};

// Reports exceptions that no one else handles: to standard error, to a report
// file in the user's data folder and, in a GUI run, in a dialog.
class TCrashReporter
{
public:
    static constexpr int MaxMessageLength = 250;

    // The report of an exception, without writing it anywhere.
    static TCrashReport build(const std::exception &e);
    // Writes the report; the name of the report file, or empty when none was written.
    static QString report(const std::exception &e);

    // Only a GUI run shows dialogs; a command-line run never waits for a person.
    static void setShowDialog(bool show);
    // The folder of the report files.
    static QString reportFolder();
};

// The crash-report handler of the process: exceptions escaping the message
// loop or any thread are reported before the process ends.
void RegisterCrashReportHandler();
void UnregisterCrashReportHandler();
