#pragma once

// A scan of source files for file operations that go around the file door:
// opening a file for writing, renaming, deleting, copying, and plain opens of
// a file for reading. It reads the text line by line, as far as a pattern can
// tell: an open on a QBuffer (memory, not a file) is no finding.

#include <QString>
#include <QStringList>

#include <vector>

namespace filedoorscan {

struct Finding
{
    QString file; // relative to the scanned root
    int line = 0;
    QString what; // the kind of call
    QString text; // the line as written
};

// A file or folder (relative path prefix, or a regular expression when
// pattern) the scan leaves out, with why.
struct Exception
{
    QString path;
    QString reason;
    bool pattern = false;
};

// The calls of one source text that go around the door.
std::vector<Finding> scanText(const QString &file, const QString &text);
// Every .cpp and .h under root, less the exceptions.
std::vector<Finding> scanTree(const QString &root, const std::vector<Exception> &exceptions);

} // namespace filedoorscan
