#include "core/system/programend.h"

#include <atomic>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

std::atomic<bool> programEnding{false};

} // namespace

bool LeaveMemoryToSystem()
{
    return !sanitized && programEnding.load(std::memory_order_relaxed);
}

TProgramEndScope::TProgramEndScope(bool programEnds)
    : m_set(programEnds && !programEnding.exchange(programEnds))
{
}

TProgramEndScope::~TProgramEndScope()
{
    if (m_set)
        programEnding.store(false);
}
