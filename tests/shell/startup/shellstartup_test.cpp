// The GUI program's process-wide objects and their order.
#include "../shell_test_support.h"

#include "core/startup/startuporder.h"
#include "core/system/applicationbasedir.h"
#include "core/system/systemexception.h"
#include "reporting/templates/templatemanager.h"
#include "shell/settings/qvarsettings.h"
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

// The start reads no settings store: a run that reads no setting never pays for it.
// The first use loads them, so a value saved after the start but before that use is
// what the run sees.
TEST(ShellStartup, settingsAreLoadedAtTheirFirstUse)
{
    shelltest::TemporaryRegistry registry;
    std::optional<StartupOrder> startup;
    startup.emplace(QuelvarStartupSteps());
    {
        TQvarSettings saved;
        saved.setExport_HTMLImageLocation(QStringLiteral("http://host/pictures/"));
        saved.SaveSettings();
    }
    EXPECT_EQ(QvarSettings().Export_HTMLImageLocation(), QStringLiteral("http://host/pictures/"));
    TQvarSettings *const loaded = &QvarSettings();
    EXPECT_EQ(&QvarSettings(), loaded);
    startup.reset();
    testsupport::expectRaises<SystemException>([] { QvarSettings(); },
                                               QStringLiteral("The settings are not loaded"));
}

} // namespace
