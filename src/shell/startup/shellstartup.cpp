#include "shell/startup/shellstartup.h"

#include "core/system/applicationbasedir.h"
#include "reporting/templates/templatemanager.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/crashreporter.h"

std::vector<StartupStep> QuelvarStartupSteps()
{
    std::vector<StartupStep> steps = StartupOrder::coreSteps();
    // The installation detector of the API layer is made at its first question.
    steps.push_back({QStringLiteral("crash-report handler"), RegisterCrashReportHandler, UnregisterCrashReportHandler});
    steps.push_back({QStringLiteral("settings"), CreateQvarSettings, DestroyQvarSettings});
    steps.push_back({QStringLiteral("template manager"), [] { CreateTemplateManager(GetApplicationBaseDir()); },
                     DestroyTemplateManager});
    return steps;
}
