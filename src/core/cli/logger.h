#pragma once

#include <QMutex>
#include <QString>

// The optional debug log: one line per call, each starting with the local date
// and time. Logging is on exactly when a file was named.
//
// Writing never throws: the log is written from destructors and worker threads,
// so a file that cannot be written loses the line (reported once on standard
// error). Lines from several threads are appended one at a time and never mix.
class TLogger
{
public:
    // Logs into the process-wide parser's "DEBUGLOG" file.
    TLogger();
    // Logs into logfile; an empty name switches logging off.
    explicit TLogger(const QString &logfile);

    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    bool IsLogging() const { return m_isLogging; }
    QString logfile() const { return m_logfile; }

    // Deletes an existing file and writes the line "Log started". Run by the
    // constructor when logging.
    void StartLog();
    // Appends the date and time, a blank, s and CR LF.
    void Debug(const QString &s);
    // The same with the number x in decimal after s.
    void Debug(const QString &s, qint64 x);

private:
    void appendLine(const QString &s);

    QString m_logfile;
    bool m_isLogging = false;
    bool m_failureReported = false;
    QMutex m_mutex;
};

// The process-wide debug log; one that does not log until CreateDebugLog has run.
TLogger &DebugLog();
// Opens the process-wide log on the parser's "DEBUGLOG" file (after CreateCLIParser).
void CreateDebugLog();
void DestroyDebugLog();
