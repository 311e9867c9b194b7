/*
 * Takes an export from the triggered action to the success panel. RunExportAction searches the
 * page's list for the entry of that action and, when the caller gives no file name, runs a save
 * dialog that InitExportDialog fills from the format table. The page's hook, the entry's export
 * and the message follow in that order.
 */
#include "modules/common/exportactions.h"

#include "core/system/systemexception.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/applicationframe.h"
#include "shell/resources/filedialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace {

struct ExportFormatDialog
{
    TOutputFormat format;
    const char *title;
    const char *suffix;
    // The file type as the dialog names it, and its ";"-separated masks.
    const char *typeName;
    const char *masks;
};

const ExportFormatDialog formatDialogs[] = {
    {tofHTML, "Export to HTML", "htm", "HTML Webpage(*.htm, *.html)", "*.htm;*.html"},
    {tofTXT, "Export to Text", "txt", "Text Files(*.txt)", "*.txt"},
    {tofXML, "Export to XML", "xml", "XML Files(*.xml)", "*.XML"},
    {tofJSON, "Export to JSON", "json", "JSON Files(*.json)", "*.JSON"},
    {tofExcel, "Export to Excel", "xlsx", "Excel Files(*.xlsx)", "*.XLSX"},
};

const ExportFormatDialog &formatDialog(TOutputFormat format)
{
    for (const ExportFormatDialog &entry : formatDialogs)
        if (entry.format == format)
            return entry;
    // Only a page's own table names a format, so this is a slip in the program.
    throw SystemException(QStringLiteral("no export dialog for this format"));
}

} // namespace

void InitExportDialog(QFileDialog &dialog, TOutputFormat format)
{
    const ExportFormatDialog &entry = formatDialog(format);
    // The shared save set-up brings the overwrite prompt and the "All Files" entry.
    InitSaveDialog(dialog, {}, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(QString::fromLatin1(entry.title));
    // A name typed without an extension gets this one: "report" becomes "report.htm" for HTML.
    dialog.setDefaultSuffix(QString::fromLatin1(entry.suffix));
    // The format's own type goes in front of the entries InitSaveDialog left, so the filters are
    // read after that call.
    const QStringList filters = QStringList{TFileDialogFilter{QString::fromLatin1(entry.typeName),
                                                              QString::fromLatin1(entry.masks)}
                                                .QtFilter()}
                                + dialog.nameFilters();
    SetDialogNameFilters(dialog, filters);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
}

bool RunExportAction(TApplicationFrame *page, const QList<TExportAction> &exports, QAction *action,
                     const QString &filename, const QString &savedText, const TExportOptions &options)
{
    for (const TExportAction &entry : exports) {
        if (entry.action != action)
            continue;
        // A name passed in skips the dialog, and with it the overwrite prompt.
        QString file = filename;
        if (file.isEmpty()) {
            QFileDialog saveDialog(options.dialogOwner ? options.dialogOwner : page);
            InitExportDialog(saveDialog, entry.format);
            const bool confirmed = options.runDialog ? options.runDialog(saveDialog) : ExecuteFileDialog(saveDialog);
            // Leaving here comes before beforeExport, so a cancelled dialog has not run the hook.
            if (!confirmed || saveDialog.selectedFiles().isEmpty())
                return false;
            file = saveDialog.selectedFiles().constFirst();
        }
        if (options.beforeExport)
            options.beforeExport();
        // An exception from the export leaves the function here, so the success panel appears only
        // after run has returned.
        entry.run(file);
        page->ShowFrameMessage(fmtSuccess, entry.doneTitle, savedText + file + QLatin1Char('.'), 2000);
        return true;
    }
    // Callers get the same false for an unknown action as for a cancelled dialog.
    return false;
}
