/*
 * Registers the System unit that scripts see: Init names the unit, adds type aliases and the ||
 * operator, binds script names to handlers or lists them as engine routines, and finally attaches
 * the texts in Descriptions. A handler reads its arguments by name from the HostCall, calls a core
 * helper and stores any result in the same call. Handlers that touch the clipboard or start
 * programs pass their arguments as a list through ModuleVCLSync, so that step runs on the main
 * thread and hands its value back. Argument names in a handler have to match the parameter names
 * registered for it.
 */
#include "script/runtime/libraries/systemlibrary.h"

#include "core/process/childprocess.h"
#include "core/system/environment.h"
#include "core/system/registry.h"
#include "core/system/versioninfo.h"
#include "core/tasks/digests.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "script/runtime/libraries/libraryparams.h"
#include "script/runtime/scriptmodule.h"
#include "script/runtime/scriptrunner.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QProcess>
#include <QStringList>
#include <QThread>

namespace scriptsystem {

// Type names shared by the registrations below. Being const at namespace scope they have internal
// linkage, so constants of the same name in another library's source do not clash. They are built
// during static initialisation, so Init must not be called from the initialiser of a static object
// in another source.
const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");
const QString Float = QStringLiteral("float");

// Returns the application's clipboard, or raises a script error when no GUI application exists to
// own one. Both callers reach it inside a ModuleVCLSync step, since the clipboard belongs to the
// GUI application's main thread; a new caller has to do the same.
QClipboard &clipboard()
{
    // qobject_cast gives null both for a missing application object and for a plain
    // QCoreApplication, as in a console run, so one test covers the two cases before the GUI class
    // is used.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw script::HostError(QStringLiteral("The clipboard is not available"));
    return *QGuiApplication::clipboard();
}

} // namespace scriptsystem

// With wait the whole command line goes to RunAndWait, whose return value becomes the script's
// result. Without it the line is split here and the program is started detached, so the return
// value tells only whether the start worked, not how the program ended.
int HostCommand(const QString &cmd, bool wait, bool hidden)
{
    if (wait)
        return RunAndWait(cmd, hidden ? ShowModeHidden : ShowModeNormal, -1);
    // Splitting keeps a double-quoted part together: "C:/My Tools/a.exe" -x 5 gives three parts,
    // the path without its quotes, -x and 5.
    QStringList arguments = QProcess::splitCommand(cmd);
    // An empty or blank command gives no parts. takeFirst needs at least one, so this case leaves
    // early with the same -1 as a failed start.
    if (arguments.isEmpty())
        return -1;
    const QString program = arguments.takeFirst();
    // A program the script does not wait for is the user's, as one opened
    // from the desktop: it runs in a session of its own and outlives this run.
    return QProcess::startDetached(program, arguments) ? 0 : -1;
}

namespace scriptsystem {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"ParamCount", "The number of arguments on the program's own command line."},
    {"Max", "The larger of A and B: an integer when both are integers, else a float."},
    {"Min", "The smaller of A and B: an integer when both are integers, else a float."},
    {"Sqr", "X * X, of X's type; an integer square beyond 64 bits raises EIntOverflow."},
    {"Sign", "-1, 0 or 1: the sign of X."},
    {"Power", "Base raised to the real Exponent; no real result raises EInvalidOp."},
    {"Odd", "Whether X is odd."},
    {"Exp", "e raised to X."},
    {"Ln", "The natural logarithm of X; X of 0 or below raises EInvalidOp."},
    {"Sin", "The sine of X, in radians."},
    {"Cos", "The cosine of X, in radians."},
    {"Tan", "The tangent of X, in radians."},
    {"ArcTan", "The arc tangent of X, in radians."},
    {"Pi", "3.14159265358979."},
    {"Int", "The whole part of X as a float: X without its fraction, toward zero."},
    {"RoundTo", "X rounded to the power of ten Digits names (-2: hundredths, 1: tens), a half to the even neighbour."},
    {"SimpleRoundTo", "X rounded to the power of ten Digits names (default -2: hundredths), a half away from zero."},
    {"MaxInt", "The largest Integer: 2147483647."},
    {"Ceil", "The nearest integer at or above X; beyond 64 bits raises EInvalidOp."},
    {"Floor", "The nearest integer at or below X; beyond 64 bits raises EInvalidOp."},
    {"SizeOf", "The bytes of the value or type X: Integer 4, Int64 and floats 8, Char 2, Boolean 1; texts, arrays and objects a pointer; records with their fields aligned."},
    {"FreeAndNil", "Sets the variable Obj to nil, then frees the object it held."},
    {"Halt", "Ends the run as finished: no except or finally part runs; ExitCode is ignored."},
    {"ParamStr", "The program's command-line argument at index: 0 is the program's path, beyond the count the empty text."},
    {"GetTickCount", "The system tick count in milliseconds, as an unsigned 32-bit number."},
    {"Beep", "Sounds the system's default beep."},
    {"Sleep", "Pauses the script for waittime milliseconds; halting the script ends the pause."},
    {"GetUserName", "The name of the user the program runs as; \"Unknown\" when the system cannot tell."},
    {"GetComputerName", "The computer's name; empty when the system cannot tell."},
    {"Host", "Starts the command line cmd; with wait, waits for it and returns its exit code, else returns 0 at once; -1 when it cannot start."},
    {"StringToClipboard", "Puts the text s on the clipboard."},
    {"ClipboardToString", "The clipboard's text; empty when it holds none."},
    {"GetFileVersionInfo", "The file's version as major.minor(build); empty for a file without version information, \"no entry\" when that information holds no version."},
    {"EnvironmentString", "The value of the environment variable EnvVar; empty when it is not set."},
    {"CRC32", "The CRC-32 of the file's bytes, as an unsigned 32-bit number."},
    {"MD5", "The MD5 digest of the file's bytes followed by password, as 32 upper-case hexadecimal digits."},
    {"MD5String", "The MD5 digest of the text s followed by password, as 32 upper-case hexadecimal digits."},
    {"RegistryReadKey", "The registry value that keyname names (\\\\ROOT\\key\\value), or defvalue when it is absent."},
    {"RegistryWriteKey", "Writes value as a text at the registry path keyname, creating the key."},
    {"RegistryDeleteKey", "Deletes the registry value that keyname names; the key stays."},
    {"RegistryKeyExists", "Whether the key part of the registry path keyname can be opened for reading."},
};

} // namespace scriptsystem

// ExposeFunction and ExposeProcedure return a reference to the new entry, and ExposeParam adds a
// parameter to it. A routine with one parameter nests the two calls; one with several keeps the
// reference and adds them in the order of the script's argument list. Handlers run later, when a
// script calls them. Those that need ApplicationModule() capture this, so the library object has
// to outlive them.
void TScriptFunctions_System::Init()
{
    using namespace scriptsystem;
    using script::HostCall;
    SetScriptUnitName(QStringLiteral("System"));
    TScriptGlobalUnit &unit = ScriptUnit();
    unit.synonym(QStringLiteral("varchar2"), String);
    unit.synonym(QStringLiteral("varchar"), String);
    unit.synonym(QStringLiteral("number"), Integer);
    unit.synonym(QStringLiteral("any"), QStringLiteral("variant"));
    unit.synonym(QStringLiteral("FormsObject"), Integer);
    unit.synonym(QStringLiteral("TDateTime"), QStringLiteral("float"));
    // DateTime, Date and Time name the TDateTime alias registered just above, which itself stands
    // for float, so they reach float in two steps.
    unit.synonym(QStringLiteral("DateTime"), QStringLiteral("tdatetime"));
    unit.synonym(QStringLiteral("Date"), QStringLiteral("tdatetime"));
    unit.synonym(QStringLiteral("Time"), QStringLiteral("tdatetime"));
    // Registers || for each ordered pair of these four types, 4 x 4 = 16 entries, so integer ||
    // string and string || integer are both covered. The handler reads both operands as text
    // before joining them, which is why the result is a string even for two integers.
    const QStringList joined{Integer, QStringLiteral("float"), String, QStringLiteral("variant")};
    for (const QString &left : joined) {
        for (const QString &right : joined) {
            unit.binaryOperator(QStringLiteral("||"), left, right, String, [](HostCall &call) {
                call.setResult(call.asString(QStringLiteral("Left")) + call.asString(QStringLiteral("Right")));
            });
        }
    }

    // arguments() holds the program itself as item 0, so one is taken off: a run with two
    // arguments has three items and gives 2, the highest index that ParamStr can answer.
    ExposeFunction(QStringLiteral("ParamCount"), Integer, [](HostCall &call) {
        call.setResult(qint64(QCoreApplication::arguments().size()) - 1);
    });
    ExposeParam(ExposeFunction(QStringLiteral("ParamStr"), String, [](HostCall &call) {
        // value() returns a default-constructed text for an index outside the list, negative ones
        // included, where at() would require a valid index.
        call.setResult(QCoreApplication::arguments().value(call.asInteger(QStringLiteral("index"))));
    }), QStringLiteral("index"), Integer);
    ExposeFunction(QStringLiteral("GetTickCount"), Integer, [](HostCall &call) {
        // A signed 64-bit result holds the whole unsigned 32-bit range, so a count of 4294967295
        // stays positive.
        call.setResult(qint64(TScriptApplicationModule::TickCount()));
    });
    // The beep is queued to the application object's thread and the handler returns at once. In a
    // run without a QApplication nothing is queued and the call does nothing, without raising an
    // error.
    ExposeProcedure(QStringLiteral("Beep"), [](HostCall &) {
        // The sound is the main thread's; the script does not wait for it.
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    });
    ExposeParam(ExposeProcedure(QStringLiteral("Sleep"), [this](HostCall &call) {
        const qint64 wait = call.asInteger(QStringLiteral("waittime"));
        // Zero and negative times return at once. Without this test a negative time would reach
        // the unsigned cast below, where -1 becomes 18446744073709551615.
        if (wait <= 0)
            return;
        // A halt ends the pause at once rather than after it.
        TScriptRunner *runner = ApplicationModule().ScriptRunner();
        // The interruptible pause is used only when this code runs on the runner's own thread.
        // With no runner, or on another thread, the pause is a plain sleep of the full length,
        // which a halt cannot shorten.
        if (runner && QThread::currentThread() == runner)
            runner->SleepUnlessTerminated(wait);
        else
            QThread::msleep(quint64(wait));
    }), QStringLiteral("waittime"), Integer);
    ExposeFunction(QStringLiteral("GetUserName"), String, [](HostCall &call) { call.setResult(GetLocalUserName()); });
    ExposeFunction(QStringLiteral("GetComputerName"), String, [](HostCall &call) {
        call.setResult(GetLocalComputerName());
    });
    script::HostFunction &host = ExposeFunction(QStringLiteral("Host"), Integer, [this](HostCall &call) {
        // The arguments are read before the step is handed over, because the step receives nothing
        // but this list: position 0 is cmd, 1 is wait and 2 is hidden. A change of order has to be
        // made in both places.
        const QVariantList pars{call.asString(QStringLiteral("cmd")), call.asBoolean(QStringLiteral("wait")),
                                call.asBoolean(QStringLiteral("hidden"))};
        // The step's exit code travels back inside a QVariant and becomes the script's result.
        // With wait set, the step does not finish until RunAndWait has returned.
        call.setResult(ModuleVCLSync(ApplicationModule(), [](TScriptApplicationModule &, const QVariantList &p) {
            return QVariant(HostCommand(p.at(0).toString(), p.at(1).toBool(), p.at(2).toBool()));
        }, pars));
    });
    ExposeParam(host, QStringLiteral("cmd"), String);
    ExposeParam(host, QStringLiteral("wait"), Boolean);
    // The default of false lets a script leave this argument out, so Host(cmd, wait) is a complete
    // call. It therefore has to stay the last parameter.
    ExposeParam(host, QStringLiteral("hidden"), Boolean, false);
    // The text is read from the call first and carried over as item 0. The empty QVariant only
    // satisfies the step's return type; a procedure has no result to set.
    ExposeParam(ExposeProcedure(QStringLiteral("StringToClipboard"), [this](HostCall &call) {
        ModuleVCLSync(ApplicationModule(), [](TScriptApplicationModule &, const QVariantList &p) {
            clipboard().setText(p.at(0).toString());
            return QVariant();
        }, {call.asString(QStringLiteral("s"))});
    }), QStringLiteral("s"), String);
    // QClipboard::text() gives an empty string when the clipboard holds no text, so a script
    // cannot tell a copied image from an empty clipboard.
    ExposeFunction(QStringLiteral("ClipboardToString"), String, [this](HostCall &call) {
        call.setResult(ModuleVCLSync(ApplicationModule(), [](TScriptApplicationModule &, const QVariantList &) {
            return QVariant(clipboard().text());
        }, {}).toString());
    });
    ExposeParam(ExposeFunction(QStringLiteral("GetFileVersionInfo"), String, [](HostCall &call) {
        call.setResult(GetFileVersionShort(call.asString(QStringLiteral("FileName"))));
    }), QStringLiteral("FileName"), String);
    ExposeParam(ExposeFunction(QStringLiteral("EnvironmentString"), String, [](HostCall &call) {
        call.setResult(GetEnvVar(call.asString(QStringLiteral("EnvVar"))));
    }), QStringLiteral("EnvVar"), String);
    ExposeParam(ExposeFunction(QStringLiteral("CRC32"), Integer, [](HostCall &call) {
        // As with the tick count, the checksum is stored in 64 bits, so 0xFFFFFFFF reaches the
        // script as 4294967295 and not as -1.
        call.setResult(qint64(FileCRC32(call.asString(QStringLiteral("Filename")))));
    }), QStringLiteral("Filename"), String);
    // The handler always reads password; the default registered below supplies it when the script
    // leaves it out. MD5String follows the same scheme with a text in place of a file name.
    script::HostFunction &md5 = ExposeFunction(QStringLiteral("MD5"), String, [](HostCall &call) {
        call.setResult(FileMD5(call.asString(QStringLiteral("Filename")), call.asString(QStringLiteral("password"))));
    });
    ExposeParam(md5, QStringLiteral("Filename"), String);
    ExposeParam(md5, QStringLiteral("password"), String, QString());
    script::HostFunction &md5String = ExposeFunction(QStringLiteral("MD5String"), String, [](HostCall &call) {
        call.setResult(TextMD5(call.asString(QStringLiteral("s")), call.asString(QStringLiteral("password"))));
    });
    ExposeParam(md5String, QStringLiteral("s"), String);
    ExposeParam(md5String, QStringLiteral("password"), String, QString());
    // The default is passed down together with the path, so the choice between the stored value
    // and defvalue is made in RegReadString and not in this handler.
    script::HostFunction &regRead = ExposeFunction(QStringLiteral("RegistryReadKey"), String, [](HostCall &call) {
        call.setResult(RegReadString(call.asString(QStringLiteral("keyname")), call.asString(QStringLiteral("defvalue"))));
    });
    ExposeParam(regRead, QStringLiteral("keyname"), String);
    ExposeParam(regRead, QStringLiteral("defvalue"), String, QString());
    script::HostFunction &regWrite = ExposeProcedure(QStringLiteral("RegistryWriteKey"), [](HostCall &call) {
        RegWriteString(call.asString(QStringLiteral("keyname")), call.asString(QStringLiteral("value")));
    });
    ExposeParam(regWrite, QStringLiteral("keyname"), String);
    ExposeParam(regWrite, QStringLiteral("value"), String);
    ExposeParam(ExposeProcedure(QStringLiteral("RegistryDeleteKey"), [](HostCall &call) {
        RegDeleteValue(call.asString(QStringLiteral("keyname")));
    }), QStringLiteral("keyname"), String);
    ExposeParam(ExposeFunction(QStringLiteral("RegistryKeyExists"), Boolean, [](HostCall &call) {
        call.setResult(RegKeyExists(call.asString(QStringLiteral("keyname"))));
    }), QStringLiteral("keyname"), String);
    // the engine's standard routines, listed for the built-ins tree
    const QString Any = QStringLiteral("any");
    // These entries get a signature but no handler. The parameters of Max and Min are of type any
    // because the kind of result depends on the arguments given.
    for (const char *name : {"Max", "Min"})
        WithParams(ExposeInternalFunction(QString::fromLatin1(name), Any), {{QStringLiteral("A"), Any}, {QStringLiteral("B"), Any}});
    WithParams(ExposeInternalFunction(QStringLiteral("Sqr"), Any), {{QStringLiteral("X"), Any}});
    WithParams(ExposeInternalFunction(QStringLiteral("Sign"), Integer), {{QStringLiteral("X"), Any}});
    WithParams(ExposeInternalFunction(QStringLiteral("Power"), Float), {{QStringLiteral("Base"), Float}, {QStringLiteral("Exponent"), Float}});
    WithParams(ExposeInternalFunction(QStringLiteral("Odd"), QStringLiteral("boolean")), {{QStringLiteral("X"), Integer}});
    // The six functions share one signature, float to float, so one loop registers them. Another
    // function of that shape needs only its name here and a row in Descriptions.
    for (const char *name : {"Exp", "Ln", "Sin", "Cos", "Tan", "ArcTan"})
        WithParams(ExposeInternalFunction(QString::fromLatin1(name), Float), {{QStringLiteral("X"), Float}});
    ExposeInternalFunction(QStringLiteral("Pi"), Float);
    WithParams(ExposeInternalFunction(QStringLiteral("Int"), Float), {{QStringLiteral("X"), Float}});
    for (const char *name : {"RoundTo", "SimpleRoundTo"})
        WithParams(ExposeInternalFunction(QString::fromLatin1(name), Float),
                   {{QStringLiteral("X"), Float}, {QStringLiteral("Digits"), Integer}});
    // 2147483647 is 2^31 - 1. The registering call takes no type, so the type is set to integer
    // afterwards on the entry it returns.
    ExposeInternalConstantVariant(QStringLiteral("MaxInt"), qint64(2147483647)).type = Integer;
    for (const char *name : {"Ceil", "Floor"})
        WithParams(ExposeInternalFunction(QString::fromLatin1(name), Integer), {{QStringLiteral("X"), Float}});
    WithParams(ExposeInternalFunction(QStringLiteral("SizeOf"), Integer), {{QStringLiteral("X"), Any}});
    WithParams(ExposeInternalProcedure(QStringLiteral("FreeAndNil")), {{QStringLiteral("Obj"), Any}});
    WithParams(ExposeInternalProcedure(QStringLiteral("Halt")), {{QStringLiteral("ExitCode"), Integer}});
    // Runs after the registrations above, as the table refers to the elements by name. An element
    // added to this unit needs its own row there to have a text.
    Describe(scriptsystem::Descriptions);
}
