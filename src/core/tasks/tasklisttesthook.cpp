#include "core/tasks/tasklisttesthook.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace tasklisttesthook {

namespace {

std::mutex hookMutex;
std::function<void(TTaskList *)> hook;
std::atomic<bool> hookSet{false}; // spares every step of a normal run the lock

} // namespace

void setAfterAsyncStep(std::function<void(TTaskList *list)> afterStep)
{
    const std::lock_guard lock(hookMutex);
    hookSet = static_cast<bool>(afterStep);
    hook = std::move(afterStep);
}

void afterAsyncStep(TTaskList *list)
{
    if (!hookSet.load())
        return;
    std::function<void(TTaskList *)> call;
    {
        const std::lock_guard lock(hookMutex);
        call = hook;
    }
    if (call)
        call(list);
}

} // namespace tasklisttesthook
