#include "core/system/programend.h"

#include <gtest/gtest.h>

namespace programendtest {

// Memory is left to the system only inside the program's last teardown, and never in a
// sanitizer build, whose leak check must see every tree freed.
TEST(ProgramEnd, MemoryIsLeftToTheSystemOnlyWhileTheProgramEnds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    constexpr bool sanitized = true;
#else
    constexpr bool sanitized = false;
#endif
#else
    constexpr bool sanitized = false;
#endif
    EXPECT_FALSE(LeaveMemoryToSystem());
    {
        const TProgramEndScope notEnding(false);
        EXPECT_FALSE(LeaveMemoryToSystem());
    }
    {
        const TProgramEndScope ending(true);
        EXPECT_EQ(LeaveMemoryToSystem(), !sanitized);
        {
            // An inner teardown does not end the outer one.
            const TProgramEndScope inner(true);
        }
        EXPECT_EQ(LeaveMemoryToSystem(), !sanitized);
    }
    EXPECT_FALSE(LeaveMemoryToSystem());
}

} // namespace programendtest
