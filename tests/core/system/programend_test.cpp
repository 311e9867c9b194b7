#include "core/system/programend.h"
#include "core/system/sanitizedbuild.h"

#include <gtest/gtest.h>

namespace programendtest {

// Memory is left to the system only inside the program's last teardown, and never in a
// sanitizer build, whose leak check must see every tree freed.
TEST(ProgramEnd, MemoryIsLeftToTheSystemOnlyWhileTheProgramEnds)
{
    EXPECT_FALSE(LeaveMemoryToSystem());
    {
        const TProgramEndScope notEnding(false);
        EXPECT_FALSE(LeaveMemoryToSystem());
    }
    {
        const TProgramEndScope ending(true);
        EXPECT_EQ(LeaveMemoryToSystem(), !SanitizedBuild);
        {
            // An inner teardown does not end the outer one.
            const TProgramEndScope inner(true);
        }
        EXPECT_EQ(LeaveMemoryToSystem(), !SanitizedBuild);
    }
    EXPECT_FALSE(LeaveMemoryToSystem());
}

} // namespace programendtest
