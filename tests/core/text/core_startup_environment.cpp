// The core test program starts and stops the process-wide core objects as the
// programs do, so every test can use them.

#include "core/startup/startuporder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace coretests {

class CoreStartupEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_startup.emplace(); }
    void TearDown() override { m_startup.reset(); }

private:
    std::optional<StartupOrder> m_startup;
};

const ::testing::Environment *const coreStartupEnvironment =
    ::testing::AddGlobalTestEnvironment(new CoreStartupEnvironment);

} // namespace coretests
