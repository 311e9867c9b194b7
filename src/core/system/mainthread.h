#pragma once

#include <functional>

// Runs proc on the main thread: at once when called there (or when no
// application object exists); otherwise queued to the main thread, blocking the
// calling thread until it has run. An exception thrown by proc is raised again
// in the calling thread. The main thread must keep delivering queued calls
// meanwhile.
void RunInMainThread(const std::function<void()> &proc);
