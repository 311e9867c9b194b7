#pragma once

#include <functional>

class TTaskList;

namespace tasklisttesthook {

// For tests: called on the worker of every asynchronous task list run right after
// each of its steps, while set. A Pause() of the list from here holds the run before
// its next step, at a point the test chose rather than one that depends on how fast
// the steps run. Set and cleared on the main thread while no run is under way.
void setAfterAsyncStep(std::function<void(TTaskList *list)> hook);

// Called by the worker: runs the hook, if one is set.
void afterAsyncStep(TTaskList *list);

// For tests: called by TTaskList::ThrowIfStepStopped on the worker of an
// asynchronous run, while set, before it looks for a stop: a test learns there that
// a long step is under way and can stop the run at that point.
void setInsideStepCheck(std::function<void(TTaskList *list)> hook);

// Called by the stop check: runs the hook, if one is set.
void insideStepCheck(TTaskList *list);

} // namespace tasklisttesthook
