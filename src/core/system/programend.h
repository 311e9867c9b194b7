#pragma once

// Whether large data structures (module trees, compare results) may be left to the
// system instead of being freed object by object. True only while the program's
// last run takes its module down right before the process ends (a command-line run
// whose report is written): the system takes the whole address space back at once,
// where freeing a tree of several hundred thousand objects would only delay the
// exit. Files, processes and threads are closed as always; only memory is left.
// Always false in sanitizer builds, whose leak check must see everything freed.
bool LeaveMemoryToSystem();

// Marks the program's last teardown for as long as it lives; does nothing when
// programEnds is false.
class TProgramEndScope
{
public:
    explicit TProgramEndScope(bool programEnds);
    ~TProgramEndScope();
    TProgramEndScope(const TProgramEndScope &) = delete;
    TProgramEndScope &operator=(const TProgramEndScope &) = delete;

private:
    bool m_set = false;
};
