/*
 * Keeps two process-wide test callbacks, one run after a step and one inside the stop check; with
 * none stored, a call costs one atomic read.
 */
#include "core/tasks/tasklisttesthook.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace tasklisttesthook {

namespace {

// One hook, set and called under its lock; the flag spares every call of a normal
// run the lock.
struct Hook
{
    std::mutex mutex;
    std::function<void(TTaskList *)> call;
    std::atomic<bool> set{false};

    void replace(std::function<void(TTaskList *)> hook)
    {
        const std::lock_guard lock(mutex);
        // Tested before the move below, which leaves hook in an unspecified state; an empty
        // function clears the flag.
        set = static_cast<bool>(hook);
        call = std::move(hook);
    }

    void run(TTaskList *list)
    {
        if (!set.load())
            return;
        // Runs from a copy, with the mutex released, so a hook that blocks or replaces itself
        // cannot deadlock here.
        std::function<void(TTaskList *)> hook;
        {
            const std::lock_guard lock(mutex);
            hook = call;
        }
        // A replace() between the flag test and the lock can leave the copy empty, and calling
        // that would throw.
        if (hook)
            hook(list);
    }
};

Hook afterStepHook;
Hook stepCheckHook;

} // namespace

void setAfterAsyncStep(std::function<void(TTaskList *list)> afterStep)
{
    afterStepHook.replace(std::move(afterStep));
}

void afterAsyncStep(TTaskList *list)
{
    afterStepHook.run(list);
}

void setInsideStepCheck(std::function<void(TTaskList *list)> hook)
{
    stepCheckHook.replace(std::move(hook));
}

void insideStepCheck(TTaskList *list)
{
    stepCheckHook.run(list);
}

} // namespace tasklisttesthook
