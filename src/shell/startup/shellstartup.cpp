#include "shell/startup/shellstartup.h"

#include "core/system/applicationbasedir.h"
#include "reporting/templates/templatemanager.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/crashreporter.h"
#include "shell/startup/shutdownwaits.h"

std::vector<StartupStep> QuelvarStartupSteps()
{
    std::vector<StartupStep> steps = StartupOrder::coreSteps();
    // Torn down after the shell's objects: the waits run once the application's modules
    // and pages are gone, while the application object still delivers queued calls.
    steps.push_back({QStringLiteral("shutdown waits"), [] {}, RunShutdownWaits});
    // The installation detector of the API layer is made at its first question.
    steps.push_back({QStringLiteral("crash-report handler"), RegisterCrashReportHandler, UnregisterCrashReportHandler});
    // The settings are loaded when first read.
    steps.push_back({QStringLiteral("settings"), ProvideQvarSettings, DestroyQvarSettings});
    steps.push_back({QStringLiteral("template manager"), [] { CreateTemplateManager(GetApplicationBaseDir()); },
                     DestroyTemplateManager});
    return steps;
}
