#pragma once

#include <QString>

// Gives the process a private runtime folder when XDG_RUNTIME_DIR is not set (as
// under sudo, in containers and in CI), so that Qt neither guesses one nor warns
// about it on standard error. The folder is "quelvar-runtime-<uid>" in the
// temporary folder, a directory owned by the user with mode 0700; when that name
// is taken by anything else, a fresh folder of that prefix is made instead.
// Call before the application object is made. Returns the folder set, or an
// empty string when the variable was already set or no folder could be made.
QString EnsurePrivateRuntimeDir();
