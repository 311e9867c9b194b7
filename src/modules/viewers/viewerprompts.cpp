/*
 * Asks the viewers' modal questions through one replaceable set of functions. AskViewerQuestion
 * and AskSaveFileName look at that set on each call and use the function installed there; where it
 * is empty they run a Qt dialog until the user closes it. The request builders only supply data
 * for AskSaveFileName and open nothing.
 */
#include "modules/viewers/viewerprompts.h"

#include "shell/resources/filedialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include <utility>

namespace {

TViewerPrompts &prompts()
{
    static TViewerPrompts current;
    return current;
}

} // namespace

void SetViewerPrompts(TViewerPrompts value)
{
    // Replaces both functions at once: a value with only Ask set also clears an earlier
    // SaveFileName, and a default TViewerPrompts brings both dialogs back.
    prompts() = std::move(value);
}

TPromptAnswer AskViewerQuestion(QWidget *parent, const QString &text, bool withCancel)
{
    if (prompts().Ask)
        return prompts().Ask(text, withCancel);
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, buttons, parent);
    // Qt would otherwise guess the format, and a text with angle brackets could be taken for rich
    // text and lose characters.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Yes: return TPromptAnswer::Yes;
    case QMessageBox::No: return TPromptAnswer::No;
    default: break;
    }
    // Closing the box without a choice ends here as Cancel if that was offered, else as No, so it
    // is never taken for a Yes.
    return withCancel ? TPromptAnswer::Cancel : TPromptAnswer::No;
}

QString AskSaveFileName(QWidget *parent, const TSaveFileRequest &request)
{
    if (prompts().SaveFileName)
        return prompts().SaveFileName(request);
    QFileDialog dialog(parent, request.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    SetDialogNameFilters(dialog, request.Filters);
    FollowFilterSuffix(dialog, request.DefaultSuffix);
    // The dialog asks before an existing file is replaced; the folder must exist.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

TSaveFileRequest EditorContentsSaveRequest()
{
    return {QStringLiteral("Export editor contents ... "),
            {QStringLiteral("Text Files(*.txt)"), QStringLiteral("SQL Files(*.sql)"), QStringLiteral("All Files (*.*)")},
            QStringLiteral("txt")};
}

TSaveFileRequest HTMLExportSaveRequest()
{
    return {QStringLiteral("Export to HTML"),
            {QStringLiteral("HTML Webpage(*.htm, *.html) (*.htm *.html)"), QStringLiteral("All Files (*.*)")},
            QStringLiteral("htm")};
}

TSaveFileRequest TextExportSaveRequest()
{
    return {QStringLiteral("Export to Text"), {QStringLiteral("Text Files(*.txt)"), QStringLiteral("All Files (*.*)")},
            QStringLiteral("txt")};
}
