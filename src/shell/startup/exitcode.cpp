/*
 * Keeps process-wide marks that a run sets as it goes, and ranks them at the end into one exit
 * code.
 */
#include "shell/startup/exitcode.h"

#include "core/system/runinterruption.h"

namespace shellexitcode {

// Optional, so that a script asking for 0 differs from one that asked for nothing.
std::optional<int> &requested()
{
    static std::optional<int> code;
    return code;
}

bool &itemsFailed()
{
    static bool failed = false;
    return failed;
}

bool &runFailed()
{
    static bool failed = false;
    return failed;
}

} // namespace shellexitcode

void SetExitCode(int code)
{
    shellexitcode::requested() = code;
}

std::optional<int> RequestedExitCode()
{
    return shellexitcode::requested();
}

void MarkRunFailed()
{
    shellexitcode::runFailed() = true;
}

bool RunFailed()
{
    return shellexitcode::runFailed();
}

void MarkItemsFailed()
{
    shellexitcode::itemsFailed() = true;
}

bool ItemsFailed()
{
    return shellexitcode::itemsFailed();
}

void ResetExitCodes()
{
    shellexitcode::requested().reset();
    shellexitcode::itemsFailed() = false;
    shellexitcode::runFailed() = false;
}

int FinalExitCode(int runCode)
{
    // A run stopped by a signal ends as shells expect of it, whatever it did.
    if (const int signalNumber = RunInterruptSignal())
        return RunInterruptedException(signalNumber).exitCode();
    // A requested 0 counts too: it hides a failed run and failed items.
    if (const std::optional<int> code = RequestedExitCode())
        return *code;
    // The marks replace only success, so a runCode of 2 stays 2. With both marks set the result is
    // 3, not 4.
    if (runCode == ExitSuccess && RunFailed())
        return ExitRunFailed;
    if (runCode == ExitSuccess && ItemsFailed())
        return ExitItemsFailed;
    return runCode;
}
