/*
 * Connects scripts to the run log and to the error being handled in their except part. Log calls
 * turn their argument into text and pass it to the application module, which keeps the log. Error
 * calls start from the handled error that the host call offers: GetError formats it, SQLERRM and
 * LogAddError reuse that format, and the code functions read only its number. That number is
 * nonzero only for errors thrown by the two raising procedures here.
 */
#include "script/runtime/libraries/logginglibrary.h"

#include "script/runtime/libraries/paramscreenlibrary.h"
#include "script/runtime/paramscreen/paramscreen.h"
#include "script/runtime/scriptmodule.h"
#include "script/runtime/scriptrunner.h"

#include <QFileInfo>
#include <QLocale>

namespace scriptlogging {

const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString LogTypeName = QStringLiteral("TLogType");
const QString DetailName = QStringLiteral("TErrorMessageDetail");

} // namespace scriptlogging

QString TScriptFunctions_LoggingErrorHandling::GetError(const script::HostCall &call, TErrorMessageDetail detail) const
{
    const std::optional<script::HandledError> handled = call.handledError();
    if (!handled)
        return OutOfExceptionScopeText;
    int line = 0;
    int column = 0;
    QString sourceName = QStringLiteral("???");
    QString sourceLine = QStringLiteral("???");
    if (handled->position) {
        line = handled->position->line;
        column = handled->position->column;
        const TScriptApplicationModule &module = ApplicationModule();
        // The line is taken from the module the error arose in, which need not be the main script,
        // and is trimmed because its indentation means nothing in a one-line message.
        sourceLine = SourceLineOf(module.SourceText(handled->position->source), line).trimmed();
        // The main module is shown by its file name without the folder, other modules by their own
        // name.
        sourceName = handled->position->source == script::mainModuleName ? QFileInfo(module.Filename()).fileName()
                                                                         : handled->position->source;
    }
    const QString lin = QString::number(line);
    const QString col = QString::number(column);
    // ErrNormal leaves the switch for the shared return at the end. A number outside the
    // enumeration, which a script can pass as an integer, lands there too.
    switch (detail) {
    case ErrPlain:
        return handled->message;
    case ErrNormal:
        break;
    case ErrDetailed: {
        QString text = QStringLiteral("┌┤Exception [") + handled->className + QStringLiteral("] - ") + handled->message
            + QStringLiteral("\r\n│ Raised at [lin:") + lin + QStringLiteral("|col:") + col + QLatin1Char(']');
        // A script never saved has no file name, so the module part is left out instead of showing
        // empty brackets.
        if (!sourceName.isEmpty())
            text += QStringLiteral(" in module [") + sourceName + QLatin1Char(']');
        return text + QStringLiteral("\r\n╘══► Code:[") + sourceLine + QLatin1Char(']');
    }
    }
    return QLatin1Char('[') + handled->className + QStringLiteral("] ") + handled->message + QStringLiteral("(lin:") + lin
        + QStringLiteral("|col:") + col + QLatin1Char(')');
}

namespace scriptlogging {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TLogType", "The kind of a run-log line: information, error, warning or none."},
    {"TErrorMessageDetail", "How much GetError tells: the message only, with class and position, or in detail with the code line."},
    {"LogAdd", "Appends msg (a text, number or Boolean) to the run log as a line of kind logtyp."},
    {"LogSave", "Saves the run log, with the lines written so far, to the file filename."},
    {"LogParamScreen", "Writes one run-log line per parameter of the screen ps: its name and its value."},
    {"GetError", "The error being handled in an except part, formatted at the detail errdetail."},
    {"SQLERRM", "The error being handled, with its class and position (GetError with ErrNormal)."},
    {"GetErrorCode", "The error code of the error being handled when RaiseException raised it; else 0."},
    {"SQLCODE", "The error code of the error being handled, as GetErrorCode."},
    {"RaiseException", "Raises an error with the message msg and the code errorcode."},
    {"Raise_Application_Error", "Raises an error with the code errorcode and the message msg."},
    {"LogAddError", "Appends the error being handled to the run log as an error line."},
};

} // namespace scriptlogging

void TScriptFunctions_LoggingErrorHandling::Init()
{
    using namespace scriptlogging;
    using script::HostCall;
    SetScriptUnitName(QStringLiteral("Logging & Error Handling"));
    // Both enumerations are taken from their C++ definitions, so the numbers a script passes can
    // be cast straight back in the handlers.
    ExposeEnumeration(QMetaEnum::fromType<TLogType>());
    ExposeEnumeration(QMetaEnum::fromType<TErrorMessageDetail>());

    // Registers one overload of LogAdd. The overloads differ only in the type of msg and in the
    // function that turns it into text, which is copied into the handler because it is called
    // after Init has ended.
    const auto logAdd = [this](const QString &type, std::function<QString(const HostCall &)> text) {
        script::HostFunction &f = ExposeProcedure(QStringLiteral("LogAdd"), [this, text](HostCall &call) {
            ApplicationModule().LogAdd(text(call), TLogType(call.asInteger(QStringLiteral("logtyp"))));
        });
        ExposeParam(f, QStringLiteral("msg"), type);
        ExposeParam(f, QStringLiteral("logtyp"), LogTypeName, qint64(LogNone));
        // Needed because the same name is registered four times, once for each type of msg.
        f.setOverloaded();
    };
    logAdd(String, [](const HostCall &call) { return call.asString(QStringLiteral("msg")); });
    logAdd(QStringLiteral("float"), [](const HostCall &call) {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is logged as 0.3, not as
        // 0.30000000000000004. The decimal separator is that of the locale.
        return QLocale().toString(call.asFloat(QStringLiteral("msg")), 'g', 15);
    });
    logAdd(QStringLiteral("boolean"), [](const HostCall &call) {
        // True is logged as -1, unlike in INI files, where it is written as 1.
        return call.asBoolean(QStringLiteral("msg")) ? QStringLiteral("-1") : QStringLiteral("0");
    });
    logAdd(Integer, [](const HostCall &call) { return QString::number(call.asInteger(QStringLiteral("msg"))); });

    ExposeParam(ExposeProcedure(QStringLiteral("LogSave"), [this](HostCall &call) {
        ApplicationModule().SaveLog(call.asString(QStringLiteral("filename")));
    }), QStringLiteral("filename"), String);
    script::HostFunction &logScreen = ExposeProcedure(QStringLiteral("LogParamScreen"), [this](HostCall &call) {
        // A missing screen or an object of another class makes the cast yield null, and the call
        // then logs nothing and raises nothing.
        if (auto *screen = dynamic_cast<TParamScreen *>(call.asHostObject(QStringLiteral("ps"))))
            LogParamScreen(ApplicationModule(), *screen);
    });
    ExposeParam(logScreen, QStringLiteral("ps"), QStringLiteral("TParamScreen"));
    logScreen.setDeprecated(QStringLiteral("use the TParamScreen.LogParamScreen method instead"));
    ExposeParam(ExposeFunction(QStringLiteral("GetError"), String, [this](HostCall &call) {
        call.setResult(GetError(call, TErrorMessageDetail(call.asInteger(QStringLiteral("errdetail")))));
    }), QStringLiteral("errdetail"), DetailName, qint64(ErrNormal));
    ExposeFunction(QStringLiteral("SQLERRM"), String, [this](HostCall &call) { call.setResult(GetError(call, ErrNormal)); });
    // Serves both GetErrorCode and SQLCODE. It gives 0 outside an except part and for errors of
    // other classes, even if they carry a code, so 0 does not prove that there was no error.
    const auto errorCode = [](HostCall &call) {
        const std::optional<script::HandledError> handled = call.handledError();
        const bool userDefined =
            handled && handled->className.compare(QStringLiteral("UserdefinedException"), Qt::CaseInsensitive) == 0;
        call.setResult(userDefined ? handled->code : qint64(0));
    };
    ExposeFunction(QStringLiteral("GetErrorCode"), Integer, errorCode);
    ExposeFunction(QStringLiteral("SQLCODE"), Integer, errorCode);
    script::HostFunction &raise = ExposeProcedure(QStringLiteral("RaiseException"), [](HostCall &call) {
        throw UserdefinedException(call.asString(QStringLiteral("msg")), call.asInteger(QStringLiteral("errorcode")));
    });
    ExposeParam(raise, QStringLiteral("msg"), String);
    ExposeParam(raise, QStringLiteral("errorcode"), Integer, qint64(0));
    // Throws the same exception as RaiseException but takes the code first and requires it. As
    // arguments are fetched by name, the reversed order matters only in the registration below.
    script::HostFunction &raiseApplication = ExposeProcedure(QStringLiteral("Raise_Application_Error"), [](HostCall &call) {
        throw UserdefinedException(call.asString(QStringLiteral("msg")), call.asInteger(QStringLiteral("errorcode")));
    });
    ExposeParam(raiseApplication, QStringLiteral("errorcode"), Integer);
    ExposeParam(raiseApplication, QStringLiteral("msg"), String);
    // Called outside an except part, this still appends an error line, holding the fixed text that
    // GetError returns there.
    ExposeProcedure(QStringLiteral("LogAddError"), [this](HostCall &call) {
        ApplicationModule().LogAdd(GetError(call, ErrNormal), LogError);
    });
    Describe(scriptlogging::Descriptions);
}
