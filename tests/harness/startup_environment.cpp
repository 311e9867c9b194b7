// Every test program starts and stops the process-wide core objects (string
// toolkit, command-line parser, debug log) as the programs do, so that any code
// under test finds them.

#include "core/startup/startuporder.h"

#include <gtest/gtest.h>

#include <optional>

namespace testharness {

class StartupEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_startup.emplace(); }
    void TearDown() override { m_startup.reset(); }

private:
    std::optional<StartupOrder> m_startup;
};

const ::testing::Environment *const startupEnvironment =
    ::testing::AddGlobalTestEnvironment(new StartupEnvironment);

} // namespace testharness
