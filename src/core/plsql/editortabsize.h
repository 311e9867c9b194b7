#pragma once

#include <atomic>

// Tab width of the active installation's PL/SQL editor, used to expand tabs in
// PL/SQL shown as HTML. 2 until an installation is activated; activation writes
// it before any worker runs, every thread may read it.
inline std::atomic<int> EditorTabSize{2};
