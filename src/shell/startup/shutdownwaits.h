#pragma once

#include <functional>

// Work a subsystem above the shell must see finished before the program's process-wide
// objects go, such as background threads that outlive the pages that started them.
// Registered at start-up; run once, last registered first, after every module and page
// is gone and while the application object still delivers queued calls.
void RegisterShutdownWait(std::function<void()> wait);
void RunShutdownWaits();
