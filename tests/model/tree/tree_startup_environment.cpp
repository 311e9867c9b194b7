// The module model uses the core library's process-wide objects (the string toolkit,
// the tokenizer's tables); this test program starts them as the programs do, unless
// another part of it already did.

#include "core/startup/startuporder.h"
#include "core/text/stringcollection.h"

#include <gtest/gtest.h>

#include <optional>

namespace treetest {

class TreeStartupEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!StringCollection)
            m_startup.emplace();
    }
    void TearDown() override { m_startup.reset(); }

private:
    std::optional<StartupOrder> m_startup;
};

const ::testing::Environment *const treeStartupEnvironment =
    ::testing::AddGlobalTestEnvironment(new TreeStartupEnvironment);

} // namespace treetest
