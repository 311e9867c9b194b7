#pragma once

// The door's copies and moves of a user's file. The source must be a regular
// file (a move also takes a folder or a link as it is); the target is written
// by the write rule. A refusal raises FileReadError (the source) or
// FileWriteError (the target, or a source a move may not delete).

#include "core/system/fileaccesserror.h"

#include <QString>

enum class ExistingTarget {
    Replace, // an existing target is replaced by the write rule
    Refuse,  // an existing target is refused ("File exists") and left as it is
};

// Copies source to target with the source's mode and times; a new target
// counts as the copy's, an existing one keeps its owner (written in place
// where the write rule says so).
void CopyFileChecked(const QString &source, const QString &target, ExistingTarget existing = ExistingTarget::Replace);

// Moves source to target: renamed where both are on one file system, else
// copied and the source deleted by the write rule (a source the rule may not
// delete is refused before anything is copied).
void MoveFileChecked(const QString &source, const QString &target, ExistingTarget existing = ExistingTarget::Refuse);
