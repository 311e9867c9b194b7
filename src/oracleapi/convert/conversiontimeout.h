#pragma once

// How long the console converter may run before it is killed, in milliseconds.
// Sixty seconds; tests of a hung converter shorten it.
extern int ConsoleConversionTimeoutMs;

// How long any other tool of the installation may run before it is killed, in
// milliseconds: the Forms compiler (conversions and library generation), the
// XML scripts and the Reports converter's saves, conversions and generations
// (a report's load has a limit of its own). Ten minutes; the console converter
// sets a shorter one, so that its tools end before it is itself given up.
extern int ToolRunTimeoutMs;
