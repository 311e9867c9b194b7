/*
 * Binds script calls to state that lives elsewhere: the script's module supplies the start time,
 * the file name and the Forms API object, the application object the title and the build. The
 * handlers keep no data of their own, so each of these calls reports the value of that moment,
 * while the folder constant is fixed when Init runs. The two retired procedures share one handler
 * that raises before it looks at an argument.
 */
#include "script/runtime/libraries/internallibrary.h"

#include "oracleapi/metadata/formsmetadata.h"
#include "script/runtime/scriptmodule.h"
#include "shell/startup/exitcode.h"
#include "shell/startup/formapplication.h"

namespace scriptinternal {

const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");

// The parameter is unnamed because no argument is read. It still has to be there, since the
// function is registered as a handler.
[[noreturn]] void notImplemented(script::HostCall &)
{
    throw script::HostError(NotYetImplementedText);
}

} // namespace scriptinternal

namespace scriptinternal {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"C_QUELVARDIR", "The folder of the program's shipped data files."},
    {"API_DeveloperCompare", "Retired: raises an error saying it is not implemented; use DeveloperCompare."},
    {"API_DeveloperReport", "Retired: raises an error saying it is not implemented; use DeveloperReport."},
    {"GetExecutionTime", "The milliseconds since the current run started."},
    {"GetScriptName", "The file name of the running script; empty for a script never saved."},
    {"GetQuelvarVersionInfo", "The program's title: its name, version and build, and the active Forms installation."},
    {"GetQuelvarBuild", "The program's build number."},
    {"FlushAPIContext", "Drops the script's Forms API object, so that the next Forms call starts a fresh one."},
    {"SetExitCode", "Sets the exit code (0 to 255) that the program ends with."},
};

} // namespace scriptinternal

void TScriptFunctions_Internal::Init()
{
    using namespace scriptinternal;
    using script::HostCall;
    SetScriptUnitName(QStringLiteral("Internal"));
    ExposeConstantString(QStringLiteral("C_QUELVARDIR"), GetMetadataDirectory());

    // The full parameter list stays registered, so a script that passes these arguments still
    // reaches the error text. Only file1 and file2 lack a default and must be given.
    script::HostFunction &compare = ExposeProcedure(QStringLiteral("API_DeveloperCompare"), notImplemented);
    ExposeParam(compare, QStringLiteral("file1"), String);
    ExposeParam(compare, QStringLiteral("file2"), String);
    ExposeParam(compare, QStringLiteral("propset"), String, QStringLiteral("All Properties"));
    ExposeParam(compare, QStringLiteral("EditDBConnect"), String, QString());
    ExposeParam(compare, QStringLiteral("IgnoreWhitespaces"), Boolean, true);
    ExposeParam(compare, QStringLiteral("ShowUnchanged"), Boolean, false);
    ExposeParam(compare, QStringLiteral("translatepropvals"), Boolean, true);
    ExposeParam(compare, QStringLiteral("IgnoreCase"), Boolean, false);
    ExposeParam(compare, QStringLiteral("SaveFile"), String, QString());
    ExposeParam(compare, QStringLiteral("IgnoreDefaultValues"), Boolean, false);
    // The text names the replacement for the script's author; the procedure itself does not
    // forward to it.
    compare.setDeprecated(QStringLiteral("use DeveloperCompare() instead."));

    // Here i_file alone is required; the other parameters have defaults.
    script::HostFunction &report = ExposeProcedure(QStringLiteral("API_DeveloperReport"), notImplemented);
    ExposeParam(report, QStringLiteral("i_file"), String);
    ExposeParam(report, QStringLiteral("i_propset"), String, QStringLiteral("All Properties"));
    ExposeParam(report, QStringLiteral("i_dbconnect"), String, QString());
    ExposeParam(report, QStringLiteral("i_removeemptyprops"), Boolean, false);
    ExposeParam(report, QStringLiteral("i_removedefaultprops"), Boolean, false);
    ExposeParam(report, QStringLiteral("i_savefilename"), String, QString());
    report.setDeprecated(QStringLiteral("use DeveloperReport() instead."));

    // The difference is kept in 32 unsigned bits, so it stays right if the counter wraps during
    // the run: a start of 4294967290 and a current count of 5 give 11. It is widened only
    // afterwards, which keeps it positive. A run of more than about 49 days starts again from 0.
    ExposeFunction(QStringLiteral("GetExecutionTime"), Integer, [this](HostCall &call) {
        const quint32 elapsed = TScriptApplicationModule::TickCount() - ApplicationModule().RunStartTime();
        call.setResult(qint64(elapsed));
    });
    ExposeFunction(QStringLiteral("GetScriptName"), String, [this](HostCall &call) {
        call.setResult(ApplicationModule().Filename());
    });
    ExposeFunction(QStringLiteral("GetQuelvarVersionInfo"), String, [](HostCall &call) {
        // Without an application object the call still answers, with the bare program name in
        // place of the title.
        const TFormApplication *application = TFormApplication::instance();
        call.setResult(application ? application->ApplicationTitle() : QStringLiteral("Quelvar"));
    });
    ExposeFunction(QStringLiteral("GetQuelvarBuild"), Integer, [](HostCall &call) {
        // The same guard as for the title; here the fallback is build 0.
        const TFormApplication *application = TFormApplication::instance();
        call.setResult(qint64(application ? application->ApplicationBuild() : 0));
    });
    // The handler holds this library by pointer, as do those using ApplicationModule() above, so
    // the library must outlive the functions it registers.
    ExposeProcedure(QStringLiteral("FlushAPIContext"), [this](HostCall &) { ApplicationModule().FlushAPI(); });
    ExposeParam(ExposeProcedure(QStringLiteral("SetExitCode"), [](HostCall &call) {
        // The system keeps only the low byte of an exit code: 300 would end the run with 44.
        const qint64 code = call.asInteger(QStringLiteral("errorlevel"));
        // The test runs on the 64-bit value, before it is narrowed to int. Narrowed first,
        // 4294967296 would become 0 and pass as success.
        if (code < 0 || code > 255)
            throw script::HostError(QStringLiteral("Exit code %1 is outside the range 0 to 255").arg(code),
                                    QStringLiteral("ERangeError"));
        SetExitCode(int(code));
    }), QStringLiteral("errorlevel"), Integer);
    Describe(scriptinternal::Descriptions);
}
