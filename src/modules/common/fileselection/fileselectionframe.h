#pragma once

#include "core/system/quelvarexception.h"
#include "modules/common/fileselection/fileselectionfile.h"
#include "shared_resources/formsharedcomponents.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFileDialog;
class QItemSelectionModel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QTreeView;
class TVistaButton;

// A file selection that cannot be set up: a default mask naming an extension
// the open dialog has no kind for.
class EFileSelectionError : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// The file kinds an open dialog offers for a default file mask ("*.fmb;*.pll;"):
// every ";"-separated piece must be "*." and a known extension as a whole;
// anything else that is not blank raises "unhandled extension " and the piece.
TFileTypes FileSelectionMaskKinds(const QString &defaultMask);

// The listed files of a file selection, one row each, in the order they were added.
class TFileSelectionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { colFilename, colDate, colSize, colCount };

    explicit TFileSelectionModel(QObject *parent = nullptr);
    ~TFileSelectionModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const TFileSelectionFile &file(int row) const { return *m_files[size_t(row)]; }
    int count() const { return int(m_files.size()); }
    // The row of a listed file that is the same file as path; -1 when there is none.
    int rowOf(const QString &path) const;
    // Appends a file; its row.
    int append(const QString &path);
    void removeFileRows(QList<int> rows);
    void clear();

private:
    std::vector<std::unique_ptr<TFileSelectionFile>> m_files;
    // The identity of each listed file (its canonical path) to its file object.
    QHash<QString, const TFileSelectionFile *> m_identities;
};

// Sorts the files by name in natural order, by date or by whole size.
class TFileSelectionSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// The panel with which a parameter page names the files to process: either a list
// of files (page "Files": an open dialog, drops from the desktop) or a folder with
// a file mask and an optional descent into sub-folders (page "Directory").
class TFrameFileSelection : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool FileSelectionMode READ FileSelectionMode WRITE setFileSelectionMode)
    Q_PROPERTY(QString Files READ Files WRITE setFiles)
    Q_PROPERTY(QString Directory READ Directory WRITE setDirectory)
    Q_PROPERTY(bool IncludeSubdirs READ IncludeSubdirs WRITE setIncludeSubdirs)
    Q_PROPERTY(QString DirectoryFileMask READ DirectoryFileMask WRITE setDirectoryFileMask)

public:
    explicit TFrameFileSelection(QWidget *parent = nullptr);
    ~TFrameFileSelection() override;

    // Sets the mode, the files, the folder, the descent, the folder's mask, and the
    // default mask that prepares the open dialog; raises EFileSelectionError for a
    // default mask with an extension the dialog has no kind for.
    void Init(bool filselmode, const QString &fils, const QString &dir, bool incSubdir, const QString &dirfilmask,
        const QString &deffilmask);
    // Adds paths in one tree update; a path already listed selects its row instead.
    void AddFiles(const QStringList &fl);
    void Clear();
    // The complete file list: the listed files, or the matching files of the folder.
    QStringList GetAllFilenames() const;
    // The same, one path a line.
    QString GetAllFilenamesText() const;

    bool FileSelectionMode() const;
    void setFileSelectionMode(bool value);
    // Each listed path followed by CR LF, in the order they were added.
    QString Files() const;
    void setFiles(const QString &value);
    QString Directory() const;
    void setDirectory(const QString &value);
    bool IncludeSubdirs() const;
    void setIncludeSubdirs(bool value);
    // The mask edit's text; empty while it shows the default mask as placeholder.
    QString DirectoryFileMask() const;
    void setDirectoryFileMask(const QString &value);
    QString DefaultFileMask() const { return m_defaultMask; }

    // The listed paths whose rows are selected, in list order.
    QStringList SelectedFiles() const;

    // Button actions.
    void AddFileClick();
    void RemoveFilesClick();
    void ClearAllClick();

    // How the open dialog runs: by default modally; tests answer in its place.
    using DialogRunner = std::function<bool(QFileDialog &)>;
    void setOpenDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    void setDirectoryDialogRunner(std::function<QString(const QString &caption, const QString &start)> runner)
    {
        m_runDirectoryDialog = std::move(runner);
    }

    QTreeView *Tree() const { return m_tree; }
    QFileDialog *OpenDialog() const { return m_openDialog; }
    TFileSelectionModel *Model() const { return m_model; }
    QTabBar *TabBar() const { return m_tabs; }
    TVistaButton *AddButton() const { return m_addButton; }
    TVistaButton *RemoveButton() const { return m_removeButton; }
    TVistaButton *ClearButton() const { return m_clearButton; }
    QLineEdit *DirectoryEdit() const { return m_directoryEdit; }
    QLineEdit *MaskEdit() const { return m_maskEdit; }
    QCheckBox *SubdirsCheck() const { return m_subdirs; }
    QToolButton *BrowseButton() const { return m_browseButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFilesPage(QWidget *page);
    void buildDirectoryPage(QWidget *page);
    void selectRow(int sourceRow);
    void browseDirectory();

    TFileSelectionModel *m_model = nullptr;
    TFileSelectionSortModel *m_sortModel = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTreeView *m_tree = nullptr;
    TVistaButton *m_addButton = nullptr;
    TVistaButton *m_removeButton = nullptr;
    TVistaButton *m_clearButton = nullptr;
    QLineEdit *m_directoryEdit = nullptr;
    QLineEdit *m_maskEdit = nullptr;
    QCheckBox *m_subdirs = nullptr;
    QToolButton *m_browseButton = nullptr;
    QFileDialog *m_openDialog = nullptr;
    QString m_defaultMask = QStringLiteral("*.frm;*.rdf");
    DialogRunner m_runDialog;
    std::function<QString(const QString &, const QString &)> m_runDirectoryDialog;
};
