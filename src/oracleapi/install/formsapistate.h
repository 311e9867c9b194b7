#pragma once

#include "core/plsql/editortabsize.h"

#include <QString>

// The active installation of the process. Written only by activation, while no
// TFormsAPI object exists, and read without a lock by every thread afterwards.

// Version code of the active installation; -1 while none is active.
extern int CurrentFormsAPIVersion;
// The active Oracle home, without a trailing "/" or "/bin". Its case is kept,
// since the file system tells folders apart by case.
extern QString CurrentOracleHome;
// Product name, ", " and the installation's file version with its bitness.
extern QString CurrentFormsAPIDescription;
// EditorTabSize, the tab width of the installation's editor, lives with the
// PL/SQL text helpers that use it.
