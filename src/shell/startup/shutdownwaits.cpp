/*
 * Keeps a list of callbacks that are to be run at shutdown.
 */
#include "shell/startup/shutdownwaits.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>> &waits()
{
    static std::vector<std::function<void()>> registered;
    return registered;
}

} // namespace

void RegisterShutdownWait(std::function<void()> wait)
{
    waits().push_back(std::move(wait));
}

void RunShutdownWaits()
{
    std::vector<std::function<void()>> pending;
    // Swapping empties the shared list before the first callback runs, so a second call repeats
    // none.
    pending.swap(waits());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        (*it)();
}
