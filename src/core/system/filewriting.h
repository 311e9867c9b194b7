#pragma once

// The one way every file of the program is written, appended to or deleted.
//
// - A file whose mode has no write bit is never replaced, appended to or
//   deleted, even by an account the system would let write it (root).
// - A file the user may not write is refused with the system's reason.
// - Only a regular file is written: a pipe, a device or a socket is refused
//   (opening one could wait for ever), and a link that leads nowhere is
//   refused rather than replaced by a file. A link is written through.
// - A file is written in place where a rename could not keep what it is: its
//   folder takes no new file, another user owns it (in a sticky folder only
//   its owner may replace it, and a new file would change hands), or it has
//   further hard links (a new file would cut them).
// - Any other file is written to a temporary file beside it that is renamed
//   over it once complete, so a failure leaves the old file as it was; the
//   new file keeps the old one's mode (and its owner where the account may
//   give it away).
//
// A refusal or a failure raises FileWriteError and leaves the file untouched
// (a failure in the middle of an in-place write cannot).

#include "core/system/fileaccesserror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class BackgroundFlush;

// How a file that passes the rule is written.
enum class FileWriteWay {
    Replace, // a temporary file beside it, renamed over it
    InPlace, // the file itself, since a rename could not keep its owner, links or folder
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
    void requestFlush();

    QString m_fileName;
    QByteArray m_target;    // the file the name leads to, links followed
    QByteArray m_temporary; // empty when written in place
    int m_fd = -1;
    qint64 m_written = 0;
    std::unique_ptr<BackgroundFlush> m_flush; // started once the file is large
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

// Creates the file new with the bytes, readable by its owner alone when
// privately; false, touching nothing, when the name is taken already (a link
// that leads nowhere included). Raises FileWriteError when the folder refuses
// the file or the write fails, after deleting what it created.
bool CreateNewFile(const QString &fn, QByteArrayView bytes, bool privately = false);
