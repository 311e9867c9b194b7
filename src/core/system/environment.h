#pragma once

#include <QDateTime>
#include <QString>

// The value of a process environment variable; empty when it is not set.
QString GetEnvVar(const QString &name);

// The user's temporary folder, absolute, ending with "/".
QString GetTempDirectory();

// A new, empty file in the temporary folder named prefix, "tmp", a unique
// part and "." ext (no extension when ext is empty), for example
// "/tmp/QVRtmp1A2F09C3.tmp". The file is created here, readable by its owner
// only, so no other process can take the name between the choice and its
// use; the caller overwrites or removes it. Raises InOutException with the
// system's message when the folder refuses the file.
QString GetUniqueTempFileName(const QString &prefix, const QString &ext);

// Size in bytes and last-write time (local) of the first file the name finds;
// the file name part may hold the wildcards "*" and "?". A folder has size 0.
// Raises SystemException "file not found!" when the name finds nothing.
void GetFileSizeAndDate(const QString &fn, qint64 &size, QDateTime &date);
qint64 GetFileSizeInt64(const QString &fn);
QDateTime GetFileDate(const QString &fn);
