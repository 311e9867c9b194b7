// The GUI program: loads the settings, chooses the Forms installation and hands
// the command line to the module of its command.
#include "app/commandregistrations.h"
#include "core/cli/cliparser.h"
#include "core/system/heapsettings.h"
#include "core/system/messageboxes.h"
#include "core/system/runinterruption.h"
#include "core/system/runtimedir.h"
#include "core_gui/dialogs/qtmessageboxprovider.h"
#include "shell/startup/consoleoutput.h"
#include "shell/startup/crashreporter.h"
#include "shell/startup/exitcode.h"
#include "shell/startup/formapplication.h"
#include "shell/startup/guardedapplication.h"
#include "shell/startup/shellstartup.h"

#include <QGuiApplication>

#include <exception>
#include <memory>
#include <optional>

namespace quelvarmain {

// Asks Qt for the platform it really loaded, so it has to run after the application object exists.
// A QT_QPA_PLATFORM set by the user to "offscreen" or "minimal" counts as no display too.
bool platformHasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace quelvarmain

int main(int argc, char **argv)
{
    ConfigureHeap();
    EnsurePrivateRuntimeDir();
    // Without a display the program runs on Qt's offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is constructed, so the default for QT_QPA_PLATFORM
    // has to be in the environment before this line.
    TGuardedApplication app(argc, argv);
    // Ctrl+C and SIGTERM stop a run cleanly rather than killing it mid-write.
    const TRunInterruptWatch interruptWatch;

    // Optional, so that it can be built inside the try block and still live until main returns.
    std::optional<StartupOrder> startup;
    try {
        startup.emplace(QuelvarStartupSteps());
    } catch (const InvalidCLIException &e) {
        WriteUserError(e.message());
        return ExitInvalidUsage;
    } catch (const std::exception &e) {
        WriteStandardError(QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        return ExitRunFailed;
    }
    // A process started with, say, "--type=renderer" before a command word ends here, before a
    // message box provider or window exists.
    if (CLIParser().Command() == cmdChromium)
        return ExitSuccess;

    const TRunMode runMode = TRunMode::of(CLIParser(), quelvarmain::platformHasDisplay());
    if (!runMode.unattended) {
        SetMessageBoxProvider(std::make_shared<QtMessageBoxProvider>());
        TCrashReporter::setShowDialog(true);
    }
    TCommandTable commands = TCommandTable::standard();
    RegisterCommandModules(commands);
    RegisterEditorHighlighters();

    int exitCode = ExitSuccess;
    {
        // The table is moved in, so registrations must be complete by now and commands must not be
        // used afterwards. The inner block destroys the application before the message box
        // provider is cleared below.
        TFormApplication application(std::move(commands), {QStringLiteral("Quelvar"), QStringLiteral(QUELVAR_FILE_VERSION)},
                                     runMode);
        application.setCommandEndsProcess(true);
        exitCode = app.exec();
        // The event loop's own result stands unless the application has finished; then its exit
        // code replaces it.
        if (application.finished())
            exitCode = application.exitCode();
    }
    SetMessageBoxProvider(nullptr);
    return exitCode;
}
