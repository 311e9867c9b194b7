/*
 * Registers the script routines that show message boxes, ask two-button questions and read a typed
 * value from the user. Init holds three local lambdas, one per family of routines, so the members
 * of a family differ just in the arguments given at registration. When a script calls a routine,
 * its handler reads the arguments by name, packs them into a variant list and passes them with a
 * dialog step to ModuleVCLSyncDialog. The answer comes back as a variant and is converted to the
 * routine's declared result type.
 */
#include "script/runtime/libraries/dialogslibrary.h"

#include "script/runtime/dialogs/askvalueform.h"
#include "script/runtime/scriptmodule.h"
#include "script/runtime/scriptrunner.h"

#include <QMessageBox>
#include <QMetaEnum>

namespace scriptdialogs {

// Handlers read arguments by the same constants that registered them, so a name is changed in one
// place. String is a type name; the other four are parameter names.
const QString String = QStringLiteral("string");
const QString Msg = QStringLiteral("msg");
const QString Prompt = QStringLiteral("prompt");
const QString Default = QStringLiteral("default");
const QString FileTypes = QStringLiteral("filetypes");

// The main-thread step of an input question: [kind, prompt, default, filter, empty].
QVariant askStep(TScriptApplicationModule &, const QVariantList &pars)
{
    TFormAskValue form;
    // The positions must match the list built in ask below. The kind travels as an int and is cast
    // back to TAskType here.
    return form.Execute(TAskType(pars.at(0).toInt()), pars.at(1).toString(), pars.at(2), pars.at(3), pars.at(4));
}

} // namespace scriptdialogs

namespace scriptdialogs {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"Debug", "Shows msg in an information box with an OK button."},
    {"WarnAlert", "Shows msg in a warning box with an OK button."},
    {"ErrorAlert", "Shows msg in an error box with an OK button."},
    {"ConfirmAlert", "Asks msg with the buttons OK and Cancel; True when OK was pressed."},
    {"YesNoAlert", "Asks msg with the buttons Yes and No; True when Yes was pressed."},
    {"AskString", "Asks for a line of text, showing prompt and starting from default."},
    {"AskMemo", "Asks for a text of several lines, showing prompt and starting from default."},
    {"AskPassword", "Asks for a text shown hidden, such as a password, showing prompt and starting from default."},
    {"AskNumber", "Asks for an integer, showing prompt and starting from default."},
    {"AskFloat", "Asks for a number, showing prompt and starting from default."},
    {"AskDate", "Asks for a date, showing prompt and starting from default."},
    {"AskDirectory", "Asks for a folder, showing prompt and starting from default, with a button to browse for it."},
    {"AskFilename", "Asks for a file to open, showing prompt and starting from default; filetypes filters the browse dialog."},
    {"AskSaveFilename", "Asks for a file to save to, showing prompt and starting from default; filetypes filters the browse dialog."},
};

} // namespace scriptdialogs

void TScriptFunctions_Dialogs::Init()
{
    using namespace scriptdialogs;
    using script::HostCall;
    SetScriptUnitName(QStringLiteral("Dialogs"));

    // Unattended, the message becomes a run-log line of the box's kind.
    const auto message = [this](const QString &name, QMessageBox::Icon icon, TLogType kind) {
        // Icon, kind and this are captured by value because the handler runs long after Init and
        // this lambda's arguments are gone.
        ExposeParam(ExposeProcedure(name, [this, icon, kind](HostCall &call) {
            const QString msg = call.asString(Msg);
            // Tested before a box is built. Logging and returning normally lets an unattended
            // script carry on with its next statement.
            if (ApplicationModule().Unattended()) {
                ApplicationModule().LogAdd(msg, kind);
                return;
            }
            // A stop closes the box as it closes a question.
            ModuleVCLSyncDialog(ApplicationModule(), [](TScriptApplicationModule &, const QVariantList &p) {
                QMessageBox box(QMessageBox::Icon(p.at(1).toInt()), QString(), p.at(0).toString(), QMessageBox::Ok);
                // The pressed button is ignored, since OK is the sole choice, and the empty
                // variant stands for no answer.
                box.exec();
                return QVariant();
            }, {msg, int(icon)}, msg);
        }), Msg, String);
    };
    message(QStringLiteral("Debug"), QMessageBox::Information, LogInfo);
    message(QStringLiteral("WarnAlert"), QMessageBox::Warning, LogWarning);
    message(QStringLiteral("ErrorAlert"), QMessageBox::Critical, LogError);

    // The yes argument names the one button that counts as True. Closing the box with Escape gives
    // Cancel or No, hence False.
    const auto question = [this](const QString &name, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton yes) {
        ExposeParam(ExposeFunction(name, QStringLiteral("boolean"), [this, buttons, yes](HostCall &call) {
            const QString msg = call.asString(Msg);
            const QVariant answer = ModuleVCLSyncDialog(ApplicationModule(), [buttons, yes](TScriptApplicationModule &,
                                                                                            const QVariantList &p) {
                QMessageBox box(QMessageBox::Question, QString(), p.at(0).toString(), buttons);
                return QVariant(box.exec() == yes);
            }, {msg}, msg);
            // An answer without a value converts to False, so it can't pass for consent.
            call.setResult(answer.toBool());
        }), Msg, String);
    };
    question(QStringLiteral("ConfirmAlert"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    question(QStringLiteral("YesNoAlert"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);

    // Defaults go to the form as values of their own type, so that a date
    // or a float arrives whole.
    const auto ask = [this](const QString &name, const QString &type, TAskType kind, bool filter) {
        script::HostFunction &f = ExposeFunction(name, type, [this, kind, filter](HostCall &call) {
            QVariant dflt;
            // The accessor has to agree with the type under which Default is registered below, so
            // a new numeric kind needs a case both here and in the result switch.
            switch (kind) {
            case askNumber:
                dflt = call.asInteger(Default);
                break;
            case askFloat:
            case askDate:
                dflt = call.asFloat(Default);
                break;
            default:
                dflt = call.asString(Default);
                break;
            }
            // FileTypes is read just for the kinds that register it. The others put an empty
            // string there, which keeps the last entry at position 4 for askStep.
            const QVariantList pars{int(kind), call.asString(Prompt), dflt, filter ? call.asString(FileTypes) : QString(),
                                    QVariant()};
            const QVariant answer = ModuleVCLSyncDialog(ApplicationModule(), askStep, pars, pars.at(1).toString());
            switch (kind) {
            case askNumber:
                call.setResult(answer.toLongLong());
                break;
            // A date is a plain double in both directions: 2.5 means 1 January 1900 at noon.
            case askFloat:
            case askDate:
                call.setResult(answer.toDouble());
                break;
            default:
                call.setResult(answer.toString());
                break;
            }
        });
        // Registered in the order of the script's arguments: prompt, default, then filetypes where
        // there is one.
        ExposeParam(f, Prompt, String);
        ExposeParam(f, Default, type);
        if (filter)
            ExposeParam(f, FileTypes, String, QString());
    };
    // The type given here serves as both the result type and the type of default, and must fit the
    // kind's case in the switches above.
    ask(QStringLiteral("AskString"), String, askString, false);
    ask(QStringLiteral("AskMemo"), String, askMemo, false);
    ask(QStringLiteral("AskPassword"), String, askPassword, false);
    ask(QStringLiteral("AskNumber"), QStringLiteral("integer"), askNumber, false);
    ask(QStringLiteral("AskFloat"), QStringLiteral("float"), askFloat, false);
    ask(QStringLiteral("AskDate"), QStringLiteral("tdatetime"), askDate, false);
    ask(QStringLiteral("AskDirectory"), String, askDirectory, false);
    ask(QStringLiteral("AskFilename"), String, askFilename, true);
    ask(QStringLiteral("AskSaveFilename"), String, askSaveFilename, true);
    Describe(scriptdialogs::Descriptions);
}
