#pragma once

#include <QString>
#include <QTemporaryDir>

// A private folder in the temporary area for one run of an installation's tool
// (or of the library's conversion): the tool works on a copy of its input there,
// writes its outputs and logs there (it is also its working folder), and only a
// finished output is moved over its target. The target therefore holds the old
// file or the new one at every moment, a failed or killed run leaves nothing
// beside the user's files, and no file that the run did not write is deleted.
// The folder and all in it go with the object.
class ToolRunFolder
{
public:
    ToolRunFolder();
    ToolRunFolder(const ToolRunFolder &) = delete;
    ToolRunFolder &operator=(const ToolRunFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // A copy of the file in the folder under the file's own name; empty when
    // the file is missing or cannot be copied.
    QString copyIn(const QString &file) const;
    // A new empty file in the folder: the prefix, a random number below
    // 99,999,999 and the extension, created so that no other can have it.
    QString createUniqueFile(const QString &extension) const;

private:
    QTemporaryDir m_dir;
};

// Moves a finished output over its target: written by the one write rule
// (core/system/filewriting.h), so the target keeps its mode and changes in one
// step unless its folder takes no new file, then the output is removed. False
// when the output is missing or the target may not or cannot be written; the
// target and the output are unchanged then.
bool MoveOutputOver(const QString &output, const QString &target);

// Whether an existing file is read-only: one the one write rule refuses, so
// one without any write permission even for an account that could write it
// anyway. Outputs and saves never replace such a file.
bool IsReadOnlyFile(const QString &file);
