#include "shell/resources/filedialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>

namespace {

QStringList qtFilters(const QList<TFileDialogFilter> &filters)
{
    QStringList list;
    for (const TFileDialogFilter &f : filters)
        list << f.QtFilter();
    return list;
}

} // namespace

void InitOpenDialog(QFileDialog &od, const TFileTypes &filetypes, bool allfiles)
{
    const bool multiSelect = od.fileMode() == QFileDialog::ExistingFiles;
    od.setAcceptMode(QFileDialog::AcceptOpen);
    od.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    od.setWindowTitle(QStringLiteral("Select file ..."));
    SetDialogNameFilters(od, qtFilters(OpenDialogFilters(filetypes, allfiles)));
}

void InitSaveDialog(QFileDialog &sd, const TFileTypes &filetypes, bool allfiles)
{
    sd.setAcceptMode(QFileDialog::AcceptSave);
    sd.setFileMode(QFileDialog::AnyFile);
    sd.setOption(QFileDialog::DontConfirmOverwrite, false);
    sd.setWindowTitle(QStringLiteral("Save file as .. "));
    sd.selectFile(QString());
    SetDialogNameFilters(sd, qtFilters(SaveDialogFilters(filetypes, allfiles)));
}

void SetDialogNameFilters(QFileDialog &dialog, const QStringList &filters, qsizetype selected)
{
    const QStringList widened = CaseInsensitiveNameFilters(filters);
    dialog.setNameFilters(widened);
    if (selected >= 0 && selected < widened.size())
        dialog.selectNameFilter(widened.at(selected));
}

void FollowFilterSuffix(QFileDialog &dialog, const QString &fallback)
{
    const auto suffixOf = [fallback](const QString &filter) {
        const QString suffix = NameFilterSuffix(filter);
        return suffix.isEmpty() ? fallback : suffix;
    };
    for (const QString &filter : dialog.nameFilters()) {
        if (NameFilterSuffix(filter).compare(fallback, Qt::CaseInsensitive) == 0) {
            dialog.selectNameFilter(filter);
            break;
        }
    }
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffixOf](const QString &filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
}

bool ExecuteFileDialog(QFileDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
