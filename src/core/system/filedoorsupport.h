#pragma once

// What the files of the file door share: the system's words for an error,
// the file a name leads to, and the write rule's test of one file. Only the
// door's own files include this.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

namespace filedoor {

QString systemText(int code);
// Raises FileWriteError naming fn, with the system's words for the errno code or
// the door's own reason.
[[noreturn]] void raiseWrite(const QString &fn, int code);
[[noreturn]] void raiseWrite(const QString &fn, const QString &reason);
QByteArray folderOf(const QByteArray &path);
// The file a name leads to, links followed; a link that leads nowhere (or
// round in a loop) raises FileWriteError naming fn.
QByteArray targetOf(const QString &fn);
// The errno that refuses writing (or deleting) an existing file, 0 when none:
// no write bit in its mode whoever asks, else whatever the system says of the
// effective user's access.
int refusalOf(const QByteArray &path, const struct stat &st);
bool folderTakesNewFile(const QByteArray &folder);
// Writes every byte, retrying where the system was interrupted; false with
// errno set when it could not.
bool writeAll(int fd, QByteArrayView bytes);
// Renames from over to, as rename(2) does (false with errno set when it could
// not). The storage of a file the rename replaces goes back to the file system
// when its last name and descriptor go, which for a large file takes
// milliseconds per megabyte where the disk discards what is freed: a large
// file replaced is held across the rename and let go of on a thread of its own.
bool renameReplacing(const QByteArray &from, const QByteArray &to);

} // namespace filedoor
