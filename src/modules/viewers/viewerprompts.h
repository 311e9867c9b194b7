#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

enum class TPromptAnswer { Yes, No, Cancel };

// What a save dialog of a viewer offers: its title, its file types ("Text Files(*.txt)"
// with their masks in parentheses) and the extension added to a name without one.
struct TSaveFileRequest
{
    QString Title;
    QStringList Filters;
    QString DefaultSuffix;
};

// The modal questions and file dialogs of the viewer pages. Tests answer them in place
// of a person; unset members fall back to the dialogs.
struct TViewerPrompts
{
    // withCancel offers Yes, No and Cancel; else Yes and No.
    std::function<TPromptAnswer(const QString &text, bool withCancel)> Ask;
    // The chosen file name, empty when the dialog was cancelled.
    std::function<QString(const TSaveFileRequest &request)> SaveFileName;
};
void SetViewerPrompts(TViewerPrompts prompts);

TPromptAnswer AskViewerQuestion(QWidget *parent, const QString &text, bool withCancel);
QString AskSaveFileName(QWidget *parent, const TSaveFileRequest &request);

// The save dialogs the viewers share.
TSaveFileRequest EditorContentsSaveRequest();
TSaveFileRequest HTMLExportSaveRequest();
TSaveFileRequest TextExportSaveRequest();
