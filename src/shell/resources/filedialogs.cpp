#include "shell/resources/filedialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>

namespace {

QStringList qtFilters(const QList<TFileDialogFilter> &filters)
{
    QStringList list;
    for (const TFileDialogFilter &f : filters)
        list << CaseInsensitiveNameFilter(f.QtFilter());
    return list;
}

} // namespace

void InitOpenDialog(QFileDialog &od, const TFileTypes &filetypes, bool allfiles)
{
    const bool multiSelect = od.fileMode() == QFileDialog::ExistingFiles;
    od.setAcceptMode(QFileDialog::AcceptOpen);
    od.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    od.setWindowTitle(QStringLiteral("Select file ..."));
    const QStringList filters = qtFilters(OpenDialogFilters(filetypes, allfiles));
    od.setNameFilters(filters);
    if (!filters.isEmpty())
        od.selectNameFilter(filters.first());
}

void InitSaveDialog(QFileDialog &sd, const TFileTypes &filetypes, bool allfiles)
{
    sd.setAcceptMode(QFileDialog::AcceptSave);
    sd.setFileMode(QFileDialog::AnyFile);
    sd.setOption(QFileDialog::DontConfirmOverwrite, false);
    sd.setWindowTitle(QStringLiteral("Save file as .. "));
    sd.selectFile(QString());
    const QStringList filters = qtFilters(SaveDialogFilters(filetypes, allfiles));
    sd.setNameFilters(filters);
    if (!filters.isEmpty())
        sd.selectNameFilter(filters.first());
}

bool ExecuteFileDialog(QFileDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
