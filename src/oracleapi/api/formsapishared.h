#pragma once

#include <QString>

#include <atomic>
#include <mutex>

// State shared by every TFormsAPI object of the process.

// Guards every call into the Forms API library, the creation and destruction of
// TFormsAPI objects, the loaded-module list and the API log. Re-entrant, so an
// error raised inside a locked operation may log without further ado.
std::recursive_mutex &FormsAPILock();
using FormsAPILocker = std::lock_guard<std::recursive_mutex>;

// The loaded library (a dlopen handle) and the one API context; null when absent.
extern void *FormsAPILibraryHandle;
extern void *FormsAPIContext;
// The connect string the one API context is connected with, empty when it is not.
// The context is shared, its session is not: every object puts the context on its
// own connection (or on none) before a call that may reach the database. Touched
// under FormsAPILock only.
QString &FormsAPIContextConnection();
// Number of live TFormsAPI objects. The shell refuses to switch installations
// while it is above 0; engines re-create their object only when it is 1.
extern std::atomic<int> FormsAPIInstanceCount;

// The API log: the story of the latest TFormsAPI creation and what followed.
// Each entry is the local short date and long time, " => ", the text and CR LF.
QString FormsAPILog();
void FormsAPILogClear();
void FormsAPILogAdd(const QString &text);

// Frees the library and everything that lives only while it is loaded (the
// loaded-module list); failures are swallowed and it still counts as unloaded.
// The last TFormsAPI object to go calls it, so nothing is left loaded at exit
// unless an object is still alive.
void UnloadFormsAPILibrary();
