#pragma once

#include "reporting/templates/templatemanager.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QFileDialog;
class QWidget;
class TApplicationFrame;

// One export of a result page: the action that starts it, the format (each has
// one save dialog, the same on every page), the title of the success panel and
// the module's export into a file.
struct TExportAction
{
    QAction *action = nullptr;
    TOutputFormat format = tofHTML;
    QString doneTitle;
    std::function<void(const QString &filename)> run;
};

// How a page runs its exports, where it differs from the others.
struct TExportOptions
{
    // Owns the save dialog; the page when unset.
    QWidget *dialogOwner = nullptr;
    // Runs the save dialog, true when confirmed; ExecuteFileDialog when unset.
    std::function<bool(QFileDialog &dialog)> runDialog;
    // Runs once the file is known, right before the export (a page hands its
    // view choices to the module here).
    std::function<void()> beforeExport;
};

// Prepares the save dialog of a format (HTML, text, XML, JSON or Excel): its
// title ("Export to HTML" ...), the default extension, its file type then
// "All Files (*.*)" with the first chosen, a prompt before overwriting and the
// button "Save".
void InitExportDialog(QFileDialog &dialog, TOutputFormat format);

// Runs the export of action: with an empty filename the format's save dialog asks
// for the file first. The export writes the file and the page shows a success
// panel for 2000 ms: the export's title, savedText, the file name and ".". False
// when no export belongs to action or the dialog was cancelled; a failing export
// raises.
bool RunExportAction(TApplicationFrame *page, const QList<TExportAction> &exports, QAction *action,
                     const QString &filename, const QString &savedText, const TExportOptions &options = {});
