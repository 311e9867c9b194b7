/*
 * Keeps one process-wide flag that the outermost active TProgramEndScope raises and clears.
 */
#include "core/system/programend.h"

#include "core/system/sanitizedbuild.h"

#include <atomic>

namespace {

std::atomic<bool> programEnding{false};

} // namespace

bool LeaveMemoryToSystem()
{
    return !SanitizedBuild && programEnding.load(std::memory_order_relaxed);
}

// exchange() returns the old flag, so a nested scope leaves the clearing to the outer one.
TProgramEndScope::TProgramEndScope(bool programEnds)
    : m_set(programEnds && !programEnding.exchange(programEnds))
{
}

TProgramEndScope::~TProgramEndScope()
{
    if (m_set)
        programEnding.store(false);
}
