#pragma once

// The door's way of opening a user's file for reading, and of handing a
// script a raw handle. Only a regular file is opened: a pipe would make the
// open wait for a writer that may never come (and no signal ends that wait),
// and a device such as /dev/zero never ends. A refusal raises FileReadError
// (FileWriteError for a handle that writes) naming the file and the reason.

#include "core/system/fileaccesserror.h"

#include <QByteArray>
#include <QString>

class QFile;

// Opens file (its file name set) read-only. Raises FileReadError.
void OpenFileForReading(QFile &file);
// The whole file. Raises FileReadError.
QByteArray ReadFileChecked(const QString &fn);

// How a raw handle of the file is opened.
enum class FileHandleAccess {
    Read,      // an existing file, read
    Write,     // an existing file, written where it is by the write rule
    ReadWrite, // the same, read too
    Create,    // created, or an existing file emptied, by the write rule; read and written
};
// A descriptor of the file opened for access, which the caller closes. Raises
// FileReadError (Read) or FileWriteError.
int OpenFileHandle(const QString &fn, FileHandleAccess access);

// OpenFileForReading for callers that take any refusal alike: false, with
// nothing open, when the file is not a regular file or cannot be opened.
bool TryOpenFileForReading(QFile &file) noexcept;

// The whole of a regular file or of a pipe (a named pipe, or the "<(command)"
// of a shell), read to its end: for lists the user pipes in, where waiting for
// the writer is what the user asked for. A device, a socket or a folder is
// refused. Raises FileReadError.
QByteArray ReadFileOrPipeChecked(const QString &fn);
