#include "script/runtime/libraries/internallibrary.h"

#include "oracleapi/metadata/formsmetadata.h"
#include "script/runtime/scriptmodule.h"
#include "shell/startup/exitcode.h"
#include "shell/startup/formapplication.h"

namespace scriptinternal {

const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");

[[noreturn]] void notImplemented(script::HostCall &)
{
    throw script::HostError(NotYetImplementedText);
}

} // namespace scriptinternal

void TScriptFunctions_Internal::Init()
{
    using namespace scriptinternal;
    using script::HostCall;
    SetScriptUnitName(QStringLiteral("Internal"));
    ExposeConstantString(QStringLiteral("C_QUELVARDIR"), GetMetadataDirectory());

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
    compare.setDeprecated(QStringLiteral("use DeveloperCompare() instead."));

    script::HostFunction &report = ExposeProcedure(QStringLiteral("API_DeveloperReport"), notImplemented);
    ExposeParam(report, QStringLiteral("i_file"), String);
    ExposeParam(report, QStringLiteral("i_propset"), String, QStringLiteral("All Properties"));
    ExposeParam(report, QStringLiteral("i_dbconnect"), String, QString());
    ExposeParam(report, QStringLiteral("i_removeemptyprops"), Boolean, false);
    ExposeParam(report, QStringLiteral("i_removedefaultprops"), Boolean, false);
    ExposeParam(report, QStringLiteral("i_savefilename"), String, QString());
    report.setDeprecated(QStringLiteral("use DeveloperReport() instead."));

    ExposeFunction(QStringLiteral("GetExecutionTime"), Integer, [this](HostCall &call) {
        const quint32 elapsed = TScriptApplicationModule::TickCount() - ApplicationModule().RunStartTime();
        call.setResult(qint64(elapsed));
    });
    ExposeFunction(QStringLiteral("GetScriptName"), String, [this](HostCall &call) {
        call.setResult(ApplicationModule().Filename());
    });
    ExposeFunction(QStringLiteral("GetQuelvarVersionInfo"), String, [](HostCall &call) {
        const TFormApplication *application = TFormApplication::instance();
        call.setResult(application ? application->ApplicationTitle() : QStringLiteral("Quelvar"));
    });
    ExposeFunction(QStringLiteral("GetQuelvarBuild"), Integer, [](HostCall &call) {
        const TFormApplication *application = TFormApplication::instance();
        call.setResult(qint64(application ? application->ApplicationBuild() : 0));
    });
    ExposeProcedure(QStringLiteral("FlushAPIContext"), [this](HostCall &) { ApplicationModule().FlushAPI(); });
    ExposeParam(ExposeProcedure(QStringLiteral("SetExitCode"), [](HostCall &call) {
        // The system keeps only the low byte of an exit code: 300 would end the run with 44.
        const qint64 code = call.asInteger(QStringLiteral("errorlevel"));
        if (code < 0 || code > 255)
            throw script::HostError(QStringLiteral("Exit code %1 is outside the range 0 to 255").arg(code),
                                    QStringLiteral("ERangeError"));
        SetExitCode(int(code));
    }), QStringLiteral("errorlevel"), Integer);
}
