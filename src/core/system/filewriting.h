#pragma once

// The one way every file of the program is written, appended to or deleted.
//
// - A file whose mode has no write bit is never replaced, appended to or
//   deleted, even by an account the system would let write it (root).
// - A file the user may not write is refused with the system's reason.
// - A file the user may write in a folder the user may not write is written
//   in place: the folder cannot take a temporary file.
// - Any other file is written to a temporary file beside it that is renamed
//   over it once complete, so a failure leaves the old file as it was; the
//   new file keeps the old one's mode (and its owner where the account may
//   give it away).
//
// A refusal or a failure raises FileWriteError and leaves the file untouched
// (a failure in the middle of an in-place write cannot).

#include "core/system/systemexception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

// A write, append or delete that the rule above or the system refused:
// "Cannot write file "NAME". REASON" (or "Cannot delete file"), the reason in
// the system's words.
class FileWriteError : public InOutException
{
public:
    enum class Action { Write, Delete };
    FileWriteError(Action action, QString fileName, QString reason)
        : InOutException(QStringLiteral("Cannot %1 file \"%2\". %3")
                             .arg(action == Action::Write ? QStringLiteral("write") : QStringLiteral("delete"),
                                  fileName, reason)),
          m_fileName(std::move(fileName)), m_reason(std::move(reason))
    {
    }
    const QString &fileName() const noexcept { return m_fileName; }
    // The system's words alone.
    const QString &reason() const noexcept { return m_reason; }

private:
    QString m_fileName;
    QString m_reason;
};

// How a file that passes the rule is written.
enum class FileWriteWay {
    Replace, // a temporary file beside it, renamed over it
    InPlace, // the file itself, since its folder takes no new file
};

// Why the file may not be written (the system's text, "Permission denied"
// for a file without a write bit), or empty when it may. A missing file may
// be written as far as this tells; its folder decides when it is created.
QString FileWriteRefusal(const QString &fn);
// The way to write the file; raises FileWriteError when the rule refuses it.
FileWriteWay CheckFileWrite(const QString &fn);

// A file written piece by piece by the rule: nothing reaches a replaced file
// before commit(), and an object destroyed without commit() leaves it as it
// was. Raises FileWriteError.
class FileWriter
{
public:
    explicit FileWriter(const QString &fn);
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    void write(QByteArrayView bytes);
    void commit();
    const QString &fileName() const { return m_fileName; }

private:
    [[noreturn]] void fail(int code);
    void abandon();

    QString m_fileName;
    QByteArray m_target;    // the file the name leads to, links followed
    QByteArray m_temporary; // empty when written in place
    int m_fd = -1;
    qint64 m_written = 0;
};

// Replaces the file with the bytes by the rule. Raises FileWriteError.
void WriteWholeFile(const QString &fn, QByteArrayView bytes);
// Appends the bytes to the file (creating a missing one) by the rule.
void AppendToFile(const QString &fn, QByteArrayView bytes);
// Why the file may not be deleted (a folder: "Is a directory"; a file without
// a write bit, one the user may not write or one in a folder the user may not
// write: the system's reason), or empty.
QString FileDeleteRefusal(const QString &fn);
// Deletes the file by the rule; a link is removed, not followed. Raises FileWriteError.
void DeleteFileChecked(const QString &fn);
