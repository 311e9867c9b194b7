#pragma once

#include <QString>

// Why a file cannot be written where it is named, found before any work is
// done: its folder does not exist or is no folder, a folder of that name is in
// its place, or the folder refuses a new file (tried, since permissions alone
// do not tell: a read-only file system, an administrator's run). Empty when
// the file can be written.
QString OutputFileProblem(const QString &file);
