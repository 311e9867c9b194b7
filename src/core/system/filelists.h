#pragma once

#include <QString>
#include <QStringList>

// Lists of the files or folders of a directory whose names match a list of
// wildcard masks separated by ";" (each mask trimmed of blanks). Names and
// masks are lower-cased before matching, so matching ignores case. Paths are
// the folder (with a trailing "/"; "./" for an empty dir) followed by the
// name, in name order. A folder that does not exist adds nothing. Linked folders (symbolic links) are neither listed nor entered, so a
// link loop cannot make a walk endless or list a file twice.
//
// A mask list holding a mask of more than 255 parts raises EMaskError.

// Appends the files of dir that match one of the masks ("*.*" when masks is
// empty), hidden ones included, each once; a pipe, a socket or a device is
// listed as a file (its reader refuses it by name), a broken link is not; with recursive, also those of every
// subfolder (hidden ones too), depth first at the subfolder's place in the
// name order. A folder of the walk (dir itself too) that exists but cannot be
// listed is appended as its path with a trailing "/": whoever reads the list
// names it with its reason (FolderListingProblem) rather than passing over
// the files it may hold.
void FindFilesRecursive(const QString &dir, const QString &masks, bool recursive, QStringList &list);
QStringList GetFileList(const QString &dir, const QString &masks, bool recursive);

// Why the folder cannot be listed, in the system's words ("Permission
// denied"), or empty when path is no folder or one that can be listed.
QString FolderListingProblem(const QString &path);

// Appends the subfolders of dir (hidden ones excluded) that match one of the
// masks (an empty list matches none); with recursive, each folder is followed
// directly by its own subfolders, matching or not.
void FindDirsRecursive(const QString &dir, const QString &masks, bool recursive, QStringList &list);
QStringList GetDirList(const QString &dir, const QString &masks, bool recursive);
