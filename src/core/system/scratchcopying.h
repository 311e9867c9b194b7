#pragma once

// Working copies in the program's own private temporary folders: the copy of a
// module that the library or a tool works on, removed with its folder when the
// work is done. Nothing there outlives the run that wrote it, so a copy is not
// waited for until it reaches the disk, which a user's file is.

#include "core/system/fileaccesserror.h"

#include <QString>

// Copies source to the new file target (an existing target is refused) with the
// source's mode and times, as CopyFileChecked does, without syncing it. Raises
// FileReadError (the source) or FileWriteError (the target).
void CopyFileToScratch(const QString &source, const QString &target);
