#pragma once

#include "core/system/usererror.h"

#include <QString>

class QFile;

// Only regular files are opened as modules, scripts and texts. Opening a pipe
// waits for a writer that may never come (and a signal does not end that wait),
// a device may never answer, and a folder holds no text: such a path is refused,
// naming the file, before anything opens it.
class NotRegularFileException : public UserErrorException
{
public:
    explicit NotRegularFileException(const QString &path);
};

// Why path cannot be read as a file, in the user's words ("\"x\" is a folder, not a
// file", "\"x\" is not a regular file"); empty for a regular file (a link to one
// included) and for a path that does not exist, whose opening tells its own error.
QString NotRegularFileProblem(const QString &path);

// Throws NotRegularFileException when path exists and is not a regular file.
void RequireRegularFile(const QString &path);

// Opens file (its file name set) for reading without waiting on what it names:
// throws NotRegularFileException when it is not a regular file; false, with the
// file's error set, when it cannot be opened.
bool OpenRegularFileForReading(QFile &file);
