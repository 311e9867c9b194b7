#pragma once

// The door's deletes of whole trees and of the files a run made itself.
// (Single files: DeleteFileChecked in filewriting.h.)

#include "core/system/fileaccesserror.h"

#include <QString>

// Deletes the folder with everything in it. Every file and folder of the tree
// is checked by the write rule first (a file without a write bit, another
// user's file the user may not delete, a folder that takes no change), and
// nothing is deleted when one is refused: FileWriteError names the first one.
// A link in the tree is removed, not followed. The root of the file system,
// a link or anything else that is not a folder is refused.
void DeleteTreeChecked(const QString &folder);

// Deletes a file this run made (a temporary or half-written output) by the
// write rule; false when it is not there or may not be deleted. Never raises.
bool DeleteOwnFile(const QString &fn) noexcept;

// Deletes the empty folder (the root of the file system never). Raises
// FileWriteError with the system's reason ("Directory not empty").
void DeleteEmptyFolderChecked(const QString &folder);
