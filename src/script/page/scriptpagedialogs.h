#pragma once

// The modal steps of the script page: its file dialogs and its three-way
// question. Each goes through a replaceable runner so that the page can be
// driven without a person (tests install their own answers).

#include <QString>
#include <QStringList>

#include <functional>

#include <exception>

class QWidget;

struct TScriptFileDialogRequest
{
    bool save = false;
    QString title;
    // Without a dot: "p2s", "log". Added to a chosen name that has no suffix.
    QString defaultSuffix;
    // "Name (*.ext)" entries, in order.
    QStringList filters;
    QString okText;
    QString directory;
    QString fileName;
};

// The chosen file, or an empty text when the dialog was cancelled.
using TScriptFileDialogRunner = std::function<QString(QWidget *parent, const TScriptFileDialogRequest &request)>;
void SetScriptFileDialogRunner(TScriptFileDialogRunner runner);
// Runs the dialog and adds the default suffix to a name without one.
QString RunScriptFileDialog(QWidget *parent, const TScriptFileDialogRequest &request);

enum class TQuestionAnswer { Yes, No, Cancel };
// A warning with the buttons Yes, No and Cancel.
using TScriptQuestionRunner = std::function<TQuestionAnswer(QWidget *parent, const QString &text)>;
void SetScriptQuestionRunner(TScriptQuestionRunner runner);
TQuestionAnswer AskYesNoCancel(QWidget *parent, const QString &text);

// The message of an error as the page shows it.
QString ScriptPageErrorText(const std::exception &e);
