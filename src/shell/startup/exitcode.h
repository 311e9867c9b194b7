#pragma once

#include <optional>

// Exit codes of a command-line run.
enum TExitCode {
    ExitSuccess = 0,
    ExitFileOfOtherKind = 1,   // "FILE" is neither a script nor a Forms or Reports module
    ExitInvalidUsage = 2,      // invalid parameters, an unknown command word, a bad "API"
    ExitRunFailed = 3,         // the run failed
    ExitItemsFailed = 4,       // the run wrote its report, but some items failed
};

// The exit code a script asked for; it wins over every other outcome.
void SetExitCode(int code);
std::optional<int> RequestedExitCode();

// A module's command-line run that failed without raising (a script that did
// not compile or ended with an error): the run ends with ExitRunFailed.
void MarkRunFailed();
bool RunFailed();

// A module's command-line run that completed but had failed items.
void MarkItemsFailed();
bool ItemsFailed();

// Forgets all three (a new run starts).
void ResetExitCodes();

// The exit code of a run whose own outcome is runCode; 128 and the signal's
// number for a run that SIGINT or SIGTERM stopped.
int FinalExitCode(int runCode);
