#pragma once

#include "script/runtime/scriptfunctionsunit.h"

#include <QString>

// The twelfth library, "File Handling": file handles, path routines, copying,
// moving and deleting files and folders, file lists, attributes and dates,
// disk space, a byte search and HTML printing.
class TScriptFunctions_File : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};

// The attribute bits of a file, following links: faDirectory, faReadOnly when
// the owner may not write, faHidden for names starting with ".", faSymLink
// for a link, else faNormal; -1 when it does not exist.
qint64 FileAttributes(const QString &fileName);

// Bytes of the file system of a drive text: a drive letter (either case, ":"
// and a delimiter optional) or "@" is the current folder's, other text a
// path; -1 for an empty or missing one.
qint64 DiskSpace(const QString &drive, bool freeSpace);

// Whether the path names the root folder, however it is spelled.
bool IsFileSystemRoot(const QString &path);

// Removes the folder; with everything in it when recursive. An empty name or
// the root, a read-only file and any system failure raise InOutException;
// links are removed, not followed.
void RemoveFolder(const QString &dirName, bool recursive);

// Copies the file over an existing target, keeping permissions and time.
void CopyFileKeeping(const QString &source, const QString &target);
// Moves or renames; an existing target fails. Across file systems the file
// is copied, then the source deleted.
void MoveFileNoReplace(const QString &source, const QString &target);
