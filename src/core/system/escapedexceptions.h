#pragma once

#include <exception>
#include <functional>

// Where an exception goes that escaped a callback with no caller left to hand it
// to (the end events of a background run, called from the event loop). The GUI
// program installs a handler that shows it; without one it goes to standard error.
using TEscapedExceptionHandler = std::function<void(const std::exception &)>;

// Installs the handler for the whole process; an empty one restores the default.
void SetEscapedExceptionHandler(TEscapedExceptionHandler handler);
void HandleEscapedException(const std::exception &e);
