/*
 * Asks the script page's modal questions and turns exceptions into text for it. Each public call
 * looks first at a runner held in a function-local static: an installed one gives the answer, an
 * empty one leaves it to the Qt dialog built here. The runners are shared by all callers and read
 * without a lock, so install them on the thread that runs the dialogs.
 */
#include "script/page/scriptpagedialogs.h"

#include "core/system/quelvarexception.h"
#include "shell/resources/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace scriptpagedialogs {

TScriptFileDialogRunner &fileDialogRunner()
{
    static TScriptFileDialogRunner runner;
    return runner;
}

TScriptQuestionRunner &questionRunner()
{
    static TScriptQuestionRunner runner;
    return runner;
}

QString runFileDialog(QWidget *parent, const TScriptFileDialogRequest &request)
{
    QFileDialog dialog(parent, request.title, request.directory);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDefaultSuffix(request.defaultSuffix);
    SetDialogNameFilters(dialog, request.filters);
    if (!request.okText.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.okText);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Cancelling and accepting without a selection look the same to the caller: both give an empty
    // text.
    if (!ExecuteFileDialog(dialog) || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

TQuestionAnswer askYesNoCancel(QWidget *parent, const QString &text)
{
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        parent, QString(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return TQuestionAnswer::Yes;
    if (answer == QMessageBox::No)
        return TQuestionAnswer::No;
    // Escape and the close box also end here, since the box has a Cancel button.
    return TQuestionAnswer::Cancel;
}

} // namespace scriptpagedialogs

void SetScriptFileDialogRunner(TScriptFileDialogRunner runner)
{
    scriptpagedialogs::fileDialogRunner() = std::move(runner);
}

QString RunScriptFileDialog(QWidget *parent, const TScriptFileDialogRequest &request)
{
    const TScriptFileDialogRunner &runner = scriptpagedialogs::fileDialogRunner();
    QString name = runner ? runner(parent, request) : scriptpagedialogs::runFileDialog(parent, request);
    // This runs on a runner's answer as well as on the dialog's. With the suffix "p2s", "report"
    // becomes "report.p2s", while "report.v2" already counts as having a suffix and stays. A
    // cancelled, empty name must stay empty, or it would turn into ".p2s".
    if (!name.isEmpty() && !request.defaultSuffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + request.defaultSuffix;
    return name;
}

void SetScriptQuestionRunner(TScriptQuestionRunner runner)
{
    scriptpagedialogs::questionRunner() = std::move(runner);
}

TQuestionAnswer AskYesNoCancel(QWidget *parent, const QString &text)
{
    const TScriptQuestionRunner &runner = scriptpagedialogs::questionRunner();
    return runner ? runner(parent, text) : scriptpagedialogs::askYesNoCancel(parent, text);
}

QString ScriptPageErrorText(const std::exception &e)
{
    // what() is the fallback for other exceptions and is read as UTF-8.
    if (const auto *quelvar = dynamic_cast<const QuelvarException *>(&e))
        return quelvar->message();
    return QString::fromUtf8(e.what());
}
