// The GUI program's process-wide objects and their order.
#include "../shell_test_support.h"

#include "core/startup/startuporder.h"
#include "core/system/applicationbasedir.h"
#include "reporting/templates/templatemanager.h"
#include "shell/startup/shellstartup.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ShellStartup, templateManagerFollowsTheSettingsAndTakesTheBaseFolder)
{
    shelltest::TemporaryRegistry registry;
    std::optional<StartupOrder> startup;
    startup.emplace(QuelvarStartupSteps());
    const QStringList names = startup->stepNames();
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{QStringLiteral("settings"), QStringLiteral("template manager")}));
    ASSERT_NE(TemplateManager, nullptr);
    EXPECT_EQ(TemplateManager->BaseDir(), GetApplicationBaseDir());
    EXPECT_TRUE(QFileInfo(GetApplicationBaseDir() + QStringLiteral("Templates/DefaultTemplates/_common/quelvar.css")).isFile());
    startup.reset();
    EXPECT_EQ(TemplateManager, nullptr);
}

} // namespace
