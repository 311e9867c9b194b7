#pragma once

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivilegedrun {

// Runs check in a child process as an unprivileged user (nobody) when the
// tests run as root (who may write anywhere), so that permissions apply;
// otherwise runs it here. Returns check's result; -1 when the child failed.
inline int runWithoutPrivileges(const std::function<int()> &check)
{
    if (geteuid() != 0)
        return check();
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(99);
        _exit(check());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace unprivilegedrun
