#pragma once

// How long the console converter may run before it is killed, in milliseconds.
// Sixty seconds; tests of a hung converter shorten it.
extern int ConsoleConversionTimeoutMs;
