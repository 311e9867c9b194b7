#include "shell/resources/filedialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QObject>
#include <QStringList>
#include <QTreeView>

namespace {

// Names a file's kind as the program knows it ("Forms Module", "Forms Menu",
// "Reports Module" ...) where the platform's file types know no module kinds.
// The dialog's file model asks from its own thread: the kind comes from the
// name alone.
class TModuleFileIconProvider : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        if (!info.isDir()) {
            const QString name = FileTypeDisplayName(info.fileName());
            if (!name.isEmpty())
                return name;
        }
        return QFileIconProvider::type(info);
    }
};

// Keeps a dialog's icon provider for as long as the dialog's file model lives:
// the model, made before it, goes first.
class TIconProviderHolder : public QObject
{
public:
    using QObject::QObject;
    TModuleFileIconProvider provider;
};

// The detail view of a dialog drawn by Qt: the module kind in the type column,
// size, type and date as wide as their texts, the name taking the rest. A
// dialog of the platform has no such view and is left as it is.
void showModuleColumns(QFileDialog &dialog)
{
    if (dynamic_cast<const TModuleFileIconProvider *>(dialog.iconProvider()))
        return;
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    auto *holder = new TIconProviderHolder(&dialog);
    dialog.setIconProvider(&holder->provider);
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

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
    showModuleColumns(od);
}

void InitSaveDialog(QFileDialog &sd, const TFileTypes &filetypes, bool allfiles)
{
    sd.setAcceptMode(QFileDialog::AcceptSave);
    sd.setFileMode(QFileDialog::AnyFile);
    sd.setOption(QFileDialog::DontConfirmOverwrite, false);
    sd.setWindowTitle(QStringLiteral("Save file as .. "));
    sd.selectFile(QString());
    SetDialogNameFilters(sd, qtFilters(SaveDialogFilters(filetypes, allfiles)));
    showModuleColumns(sd);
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

QString FileTypeDisplayName(const QString &fileName)
{
    const TFileType kind = GetFileTypeOfFile(fileName);
    if (kind == TFileType::ftUnknown)
        return QString();
    // The kind's own entry comes last, after a "Default" entry of its masks.
    const QList<TFileDialogFilter> filters = OpenDialogFilters({kind}, false);
    return filters.isEmpty() ? QString() : filters.constLast().Name;
}

bool ExecuteFileDialog(QFileDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
