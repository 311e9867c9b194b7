/*
 * Lets the user choose files either as an explicit list or as a directory with a mask. The list
 * lives in TFileSelectionModel, which owns the file objects and finds them again by identity; a
 * sort model lies between it and the tree, so rows from the tree are mapped back before the model
 * is touched. Buttons, drops and setFiles add through AddFiles, and removal goes through
 * removeFileRows. GetAllFilenames turns whichever page is current into one list of names. Init
 * sets the default mask on which the mask edit and the open dialog depend.
 */
#include "modules/common/fileselection/fileselectionframe.h"

#include "core/system/filelists.h"
#include "core/text/stringcollection.h"
#include "modules/batch/batchadminmodule.h"
#include "modules/common/taskcommandline.h"
#include "shared_resources/tcolor.h"
#include "shell/controls/vistabutton.h"
#include "shell/resources/filedialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The system colour index of button faces: missing files are drawn in it.
constexpr quint32 MissingFileColor = 15;
// Carries the read-only flag from the model's data to FileNameDelegate; it lies above Qt::UserRole
// to stay clear of Qt's own roles.
constexpr int FileRole = Qt::UserRole + 1;

struct MaskKind
{
    const char *extension;
    TFileType kind;
};

// The extensions a default mask may name. Several may share a kind, as htm and html do. The array
// size is written out, so a new row needs the number raised too.
constexpr std::array<MaskKind, 19> MaskKinds{{
    {"fmb", TFileType::ftFormsModule},
    {"pll", TFileType::ftFormsPLSQLLibrary},
    {"olb", TFileType::ftFormsObjectLibrary},
    {"mmb", TFileType::ftFormsMenuModule},
    {"rdf", TFileType::ftReportsModule},
    {"fmt", TFileType::ftFormsModuleText},
    {"pld", TFileType::ftFormsPLSQLLibraryText},
    {"olt", TFileType::ftFormsObjectLibraryText},
    {"mmt", TFileType::ftFormsMenuModuleText},
    {"rex", TFileType::ftReportsModuleText},
    {"sql", TFileType::ftSQL},
    {"txt", TFileType::ftText},
    {"htm", TFileType::ftHTML},
    {"html", TFileType::ftHTML},
    {"xml", TFileType::ftXML},
    {"rtf", TFileType::ftRTF},
    {"csv", TFileType::ftCSV},
    {"xls", TFileType::ftExcel},
    {"doc", TFileType::ftWinword},
}};

// Draws the grey note "(read only)" after the name of a read-only file.
class FileNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The normal cell is painted first, and the note then goes into the space left after the
        // name.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != TFileSelectionModel::colFilename || !index.data(FileRole).toBool())
            return;
        // The option passed in is const and does not yet hold this cell's text and font;
        // initStyleOption fills them into the copy so that the name can be measured.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QFontMetrics fm(opt.font);
        const int iconWidth = opt.decorationSize.width() + 6;
        // For a cell starting at 0 with a 16 pixel icon and a name 100 pixels wide, the note
        // starts at 0 + 22 + 100 + 8 = 130.
        const int x = opt.rect.left() + iconWidth + fm.horizontalAdvance(opt.text) + 8;
        // The name already fills the column, so the rectangle for the note would have no width.
        if (x >= opt.rect.right())
            return;
        // The view uses the same painter for the cells that follow, so the grey pen must not
        // outlast this one.
        painter->save();
        painter->setPen(QColor(Qt::gray));
        painter->drawText(QRect(x, opt.rect.top(), opt.rect.right() - x, opt.rect.height()),
            Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("(read only)"));
        painter->restore();
    }
};

} // namespace

// Turns a mask list into file kinds, in order of first appearance. "*.fmb; *.HTML" gives the forms
// module and HTML kinds; an empty mask gives an empty list, and a piece outside the table raises
// EFileSelectionError.
TFileTypes FileSelectionMaskKinds(const QString &defaultMask)
{
    TFileTypes kinds;
    const QStringList pieces = defaultMask.split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        const QString mask = piece.trimmed();
        if (mask.isEmpty())
            continue;
        // Whole pieces only: "*.html" is the html entry, never "*.htm" and a rest.
        const auto found = std::find_if(MaskKinds.begin(), MaskKinds.end(), [&](const MaskKind &mk) {
            return mask.compare(QStringLiteral("*.") + QLatin1String(mk.extension), Qt::CaseInsensitive) == 0;
        });
        if (found == MaskKinds.end())
            throw EFileSelectionError(QStringLiteral("unhandled extension ") + piece);
        // "*.htm;*.html" names one kind twice, which is listed once.
        if (!kinds.contains(found->kind))
            kinds.append(found->kind);
    }
    return kinds;
}

// --- TFileSelectionModel ------------------------------------------------------------

TFileSelectionModel::TFileSelectionModel(QObject *parent) : QAbstractTableModel(parent) {}

TFileSelectionModel::~TFileSelectionModel() = default;

int TFileSelectionModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; Qt expects a table model to answer 0 for the children of a
    // cell.
    return parent.isValid() ? 0 : count();
}

int TFileSelectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TFileSelectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    // Taking the file costs no disk access. The date, size, colour and read-only answers below
    // trigger the read, so rows the view does not ask about stay unread unless sorting needs them.
    const TFileSelectionFile &f = file(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case colFilename: return f.Filename();
        // A file not found on disk has no valid date, so its cell stays empty.
        case colDate: return f.Fileexists() ? StringCollection->DateTimeShortOracle(f.Filedate()) : QString();
        case colSize: return BatchFileSizeText(f.Filesize());
        default: return {};
        }
    case Qt::DecorationRole:
        if (index.column() == colFilename) {
            const QImage image = FormSharedComponents().ImageListFormsReports().Image(f.IconIndex());
            if (!image.isNull())
                return QIcon(QPixmap::fromImage(image));
        }
        return {};
    case Qt::ForegroundRole:
        if (!f.Fileexists())
            return QColor(SystemColorRgb(MissingFileColor));
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == colSize)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case FileRole:
        return f.ReadOnly();
    default: return {};
    }
}

QVariant TFileSelectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case colFilename: return QStringLiteral("Filename");
        case colDate: return QStringLiteral("Date");
        case colSize: return QStringLiteral("Size");
        default: return {};
        }
    }
    // A newly clicked column sorts ascending; the sort column's header toggles.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role == Qt::TextAlignmentRole && section == colSize)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Looks a path up by its identity and gives its current row, or -1. The index holds the file
// object and not a row number, because removals shift the rows; the row is therefore searched for
// each time.
int TFileSelectionModel::rowOf(const QString &path) const
{
    const TFileSelectionFile *f = m_identities.value(FileIdentity(path));
    if (!f)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (m_files[size_t(i)].get() == f)
            return i;
    return -1;
}

// Adds the file without checking for a duplicate; AddFiles asks rowOf first.
int TFileSelectionModel::append(const QString &path)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_files.push_back(std::make_unique<TFileSelectionFile>(path));
    // The index borrows the pointer that m_files owns. The object stays at its address when the
    // vector grows, so the entry remains valid until the file is removed.
    m_identities.insert(FileIdentity(path), m_files.back().get());
    endInsertRows();
    return row;
}

void TFileSelectionModel::removeFileRows(QList<int> rows)
{
    // Rows go from the highest down, so that removing one leaves the numbers still to come
    // unchanged: {2, 5, 2} becomes {5, 2}, and row 2 is the same file after row 5 has gone.
    // Sorting also puts duplicates side by side, as std::unique requires.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= count())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        const TFileSelectionFile *f = m_files[size_t(row)].get();
        // The index is keyed by identity, so the entry is found by its pointer. It must go before
        // the erase below destroys the file, or it would be left dangling.
        for (auto it = m_identities.begin(); it != m_identities.end();) {
            if (it.value() == f)
                it = m_identities.erase(it);
            else
                ++it;
        }
        m_files.erase(m_files.begin() + row);
        endRemoveRows();
    }
}

void TFileSelectionModel::clear()
{
    beginResetModel();
    m_files.clear();
    m_identities.clear();
    endResetModel();
}

// --- TFileSelectionSortModel --------------------------------------------------------

bool TFileSelectionSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The comparison uses the stored values and not the cell texts: 900 bytes sorts before 1024,
    // while as text "1024" would come first.
    const auto *model = static_cast<const TFileSelectionModel *>(sourceModel());
    const TFileSelectionFile &a = model->file(left.row());
    const TFileSelectionFile &b = model->file(right.row());
    switch (left.column()) {
    // Sorting by date or size reads the facts of every file compared, so on a long list the first
    // such sort is what reaches the disk.
    case TFileSelectionModel::colDate: return a.Filedate() < b.Filedate();
    case TFileSelectionModel::colSize: return a.Filesize() < b.Filesize();
    // Names use the collection's CompareStrNat; this branch also serves any other column.
    default: return StringCollection->CompareStrNat(a.Filename(), b.Filename()) < 0;
    }
}

// --- TFrameFileSelection ------------------------------------------------------------

TFrameFileSelection::TFrameFileSelection(QWidget *parent) : QWidget(parent)
{
    // Both models must exist before buildFilesPage, which hands the sort model to the tree.
    m_model = new TFileSelectionModel(this);
    m_sortModel = new TFileSelectionSortModel(this);
    m_sortModel->setSourceModel(m_model);

    m_tabs = new QTabBar(this);
    m_tabs->addTab(QStringLiteral("Files"));
    m_tabs->addTab(QStringLiteral("Directory"));
    m_tabs->setDrawBase(false);
    m_pages = new QStackedWidget(this);
    auto *filesPage = new QWidget(m_pages);
    auto *directoryPage = new QWidget(m_pages);
    // The files page must be index 0 and the directory page index 1, matching the tabs: the
    // connection below passes the tab index straight on, and FileSelectionMode tests for 0.
    m_pages->addWidget(filesPage);
    m_pages->addWidget(directoryPage);
    buildFilesPage(filesPage);
    buildDirectoryPage(directoryPage);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);

    // One dialog is kept for the life of the frame and set up again by Init, not created for each
    // click.
    m_openDialog = new QFileDialog(this);
    m_openDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    m_openDialog->setFileMode(QFileDialog::ExistingFiles);
    // Init prepares the kinds of its default mask; until then every file is offered.
    InitOpenDialog(*m_openDialog, TFileTypes(), true);
    m_openDialog->setWindowTitle(QStringLiteral("Select the files"));
    // Both dialogs run through stored functions: AddFileClick calls this one and browseDirectory
    // the next. A replacement must return true for a confirmed selection here, and an empty string
    // for a cancelled directory choice there.
    m_runDialog = [](QFileDialog &dialog) { return ExecuteFileDialog(dialog); };
    m_runDirectoryDialog = [this](const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(this, caption, start);
    };
}

TFrameFileSelection::~TFrameFileSelection() = default;

void TFrameFileSelection::buildFilesPage(QWidget *page)
{
    m_tree = new QTreeView(page);
    // The tree's indexes belong to the sort model. They need mapToSource before they can serve as
    // rows of m_model, and mapFromSource the other way.
    m_tree->setModel(m_sortModel);
    m_tree->setRootIsDecorated(false);
    // Every row has the same height, which lets the view lay out a long list without measuring
    // each row.
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setItemDelegate(new FileNameDelegate(m_tree));
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(TFileSelectionModel::colFilename, Qt::AscendingOrder);
    m_tree->header()->setSortIndicatorShown(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(TFileSelectionModel::colFilename, QHeaderView::Stretch);
    m_tree->setColumnWidth(TFileSelectionModel::colDate, 150);
    m_tree->setColumnWidth(TFileSelectionModel::colSize, 90);
    m_tree->setAcceptDrops(true);
    m_tree->viewport()->setAcceptDrops(true);
    // In a scroll area the drag and drop events arrive at the viewport, while key presses go to
    // the tree itself, hence a filter on each.
    m_tree->viewport()->installEventFilter(this);

    m_tree->installEventFilter(this);

    auto *buttons = new QWidget(page);
    buttons->setFixedWidth(170);
    const TImageList &glyphs = FormSharedComponents().ilApplicationGlyphs();
    // Places a button of 150 by 30 in the 170 wide panel, leaving 10 pixels on either side. The
    // tops 20, 60 and 100 leave gaps of 10; a negative image index means no picture.
    auto makeButton = [&](const QString &caption, int image, int top) {
        auto *b = new TVistaButton(buttons);
        b->setCaption(caption);
        if (image >= 0) {
            b->setImages(&glyphs);
            b->setImageIndex(image);
        }
        b->setFlat(false);
        b->setGeometry(10, top, 150, 30);
        return b;
    };
    m_addButton = makeButton(QStringLiteral("Add File(s)"), 65, 20);
    m_removeButton = makeButton(QStringLiteral("Remove File(s)"), 66, 60);
    m_clearButton = makeButton(QStringLiteral("Clear All"), -1, 100);
    connect(m_addButton, &TVistaButton::OnClick, this, &TFrameFileSelection::AddFileClick);
    connect(m_removeButton, &TVistaButton::OnClick, this, &TFrameFileSelection::RemoveFilesClick);
    connect(m_clearButton, &TVistaButton::OnClick, this, &TFrameFileSelection::ClearAllClick);

    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
}

void TFrameFileSelection::buildDirectoryPage(QWidget *page)
{
    auto *directoryLabel = new QLabel(QStringLiteral("&Directory"), page);
    m_directoryEdit = new QLineEdit(page);
    // The buddy makes the "&" in the label work as a shortcut that moves the focus to the edit.
    directoryLabel->setBuddy(m_directoryEdit);
    m_browseButton = new QToolButton(page);
    m_browseButton->setText(QStringLiteral("..."));
    auto *browse = m_browseButton;
    connect(browse, &QToolButton::clicked, this, &TFrameFileSelection::browseDirectory);
    auto *maskLabel = new QLabel(QStringLiteral("&Filtermask"), page);
    m_maskEdit = new QLineEdit(page);
    maskLabel->setBuddy(m_maskEdit);
    // The default mask shows in grey while the edit is empty and reads as empty.
    m_maskEdit->setPlaceholderText(m_defaultMask);
    m_subdirs = new QCheckBox(QStringLiteral("Include sub directories"), page);
    m_subdirs->setChecked(true);

    auto *layout = new QVBoxLayout(page);
    // The folder edit grows with the page, 20 pixels short of its right edge.
    layout->setContentsMargins(10, 10, 20, 10);
    layout->addWidget(directoryLabel);
    auto *row = new QHBoxLayout;
    row->addWidget(m_directoryEdit, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(maskLabel);
    layout->addWidget(m_maskEdit);
    layout->addWidget(m_subdirs);
    layout->addStretch(1);
}

void TFrameFileSelection::browseDirectory()
{
    // A cancelled choice comes back empty and leaves the edit as it was.
    const QString dir = m_runDirectoryDialog(QStringLiteral("Select the directory ..."), Directory());
    if (!dir.isEmpty())
        setDirectory(QDir::toNativeSeparators(dir));
}

// Loads a stored selection into both pages, whichever mode is current. A default mask with an
// unknown extension raises EFileSelectionError, but only after the fields have been filled and
// before the open dialog is prepared.
void TFrameFileSelection::Init(bool filselmode, const QString &fils, const QString &dir, bool incSubdir,
    const QString &dirfilmask, const QString &deffilmask)
{
    setFileSelectionMode(filselmode);
    setFiles(fils);
    setDirectory(dir);
    setIncludeSubdirs(incSubdir);
    // Must be set before setDirectoryFileMask, which compares its value with the default to decide
    // whether the edit stays empty.
    m_defaultMask = deffilmask;
    m_maskEdit->setPlaceholderText(deffilmask);
    setDirectoryFileMask(dirfilmask);
    const TFileTypes kinds = FileSelectionMaskKinds(deffilmask);
    InitOpenDialog(*m_openDialog, kinds, true);
    m_openDialog->setWindowTitle(QStringLiteral("Select the files"));
}

// Takes a row of m_model and adds it to the selection, keeping what is already selected.
void TFrameFileSelection::selectRow(int sourceRow)
{
    const QModelIndex index = m_sortModel->mapFromSource(m_model->index(sourceRow, 0));
    m_tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Adds the paths and selects their rows. A path already listed is not added again, but its row is
// selected as well, so the user sees where it is. Blank entries are skipped.
void TFrameFileSelection::AddFiles(const QStringList &fl)
{
    // Painting is held back so that the tree does not redraw for each file added.
    m_tree->setUpdatesEnabled(false);
    for (const QString &path : fl) {
        if (path.trimmed().isEmpty())
            continue;
        int row = m_model->rowOf(path);
        if (row < 0)
            row = m_model->append(path);
        selectRow(row);
    }
    m_tree->setUpdatesEnabled(true);
}

void TFrameFileSelection::Clear()
{
    m_model->clear();
}

// Gives the names the current page stands for: the list as it is, or the result of a search made
// anew at each call. Files that no longer exist stay in the first kind of result.
QStringList TFrameFileSelection::GetAllFilenames() const
{
    QStringList list;
    if (FileSelectionMode()) {
        // The order is that of adding; sorting the tree does not change it.
        for (int i = 0; i < m_model->count(); ++i)
            list.append(m_model->file(i).Filename());
        return list;
    }
    // An empty mask edit shows the default only as a placeholder, so the real default is put in
    // here.
    QString mask = DirectoryFileMask();
    if (mask.trimmed().isEmpty())
        mask = m_defaultMask;
    const QString dir = Directory();
    // No directory gives an empty result without starting a search.
    if (dir.trimmed().isEmpty())
        return list;
    FindFilesRecursive(dir, mask, IncludeSubdirs(), list);
    return list;
}

QString TFrameFileSelection::GetAllFilenamesText() const
{
    // Line ends stand only between the names: "a" and "b" give "a\r\nb", while Files would also
    // end the last line.
    return GetAllFilenames().join(QStringLiteral("\r\n"));
}

bool TFrameFileSelection::FileSelectionMode() const
{
    return m_pages->currentIndex() == 0;
}

void TFrameFileSelection::setFileSelectionMode(bool value)
{
    // The tab bar signals only a change of index, so the page is set directly as well.
    m_tabs->setCurrentIndex(value ? 0 : 1);
    m_pages->setCurrentIndex(value ? 0 : 1);
}

// Gives the listed files in the form setFiles takes back, whichever page is showing. Each name
// ends with a line end, so an empty list gives an empty text.
QString TFrameFileSelection::Files() const
{
    QString text;
    for (int i = 0; i < m_model->count(); ++i)
        text += m_model->file(i).Filename() + QStringLiteral("\r\n");
    return text;
}

void TFrameFileSelection::setFiles(const QString &value)
{
    Clear();
    // Any of the three line ends separates names. "a\r\nb\r\n" splits into "a", "b" and an empty
    // piece, which AddFiles drops; the two-character end comes first in the pattern so that it
    // counts as one.
    AddFiles(value.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
    // AddFiles selects what it adds, but a freshly loaded list should start with nothing selected.
    m_tree->selectionModel()->clearSelection();
}

QString TFrameFileSelection::Directory() const
{
    return m_directoryEdit->text();
}

void TFrameFileSelection::setDirectory(const QString &value)
{
    m_directoryEdit->setText(value);
}

bool TFrameFileSelection::IncludeSubdirs() const
{
    return m_subdirs->isChecked();
}

void TFrameFileSelection::setIncludeSubdirs(bool value)
{
    m_subdirs->setChecked(value);
}

// Returns only what was typed or set, so it is empty while the default applies; GetAllFilenames
// makes the substitution.
QString TFrameFileSelection::DirectoryFileMask() const
{
    return m_maskEdit->text();
}

// With the default "*.fmb", the value "*.fmb" empties the edit while "*.pll" is written into it.
// The comparison is exact, so "*.FMB" is written too.
void TFrameFileSelection::setDirectoryFileMask(const QString &value)
{
    // The default mask written back reads as the placeholder it was shown as.
    m_maskEdit->setText(value == m_defaultMask ? QString() : value);
}

QStringList TFrameFileSelection::SelectedFiles() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_tree->selectionModel()->selectedRows())
        rows.append(m_sortModel->mapToSource(index).row());
    // The selection may come in any order; sorting the mapped rows gives the names in the order of
    // adding.
    std::sort(rows.begin(), rows.end());
    QStringList list;
    for (int row : rows)
        list.append(m_model->file(row).Filename());
    return list;
}

void TFrameFileSelection::AddFileClick()
{
    if (!m_runDialog(*m_openDialog))
        return;
    // Clearing comes after the confirmation, so cancelling keeps the selection; afterwards just
    // the files picked are selected.
    m_tree->selectionModel()->clearSelection();
    AddFiles(m_openDialog->selectedFiles());
}

void TFrameFileSelection::RemoveFilesClick()
{
    // The rows are collected before any is removed, because each removal changes the selection
    // being read. removeFileRows takes them in any order.
    QList<int> rows;
    for (const QModelIndex &index : m_tree->selectionModel()->selectedRows())
        rows.append(m_sortModel->mapToSource(index).row());
    m_model->removeFileRows(rows);
}

void TFrameFileSelection::ClearAllClick()
{
    Clear();
}

// Handles Delete on the tree and file drags over its viewport. Returning true ends the event here,
// so the tree's own handling does not see it.
bool TFrameFileSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        RemoveFilesClick();
        return true;
    }
    if (watched == m_tree->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            // Qt derives the enter and move events from QDropEvent, so one cast serves both.
            // Accepting them is what lets the drop follow.
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            QStringList paths;
            // Only local files become paths; a web address dragged in is passed over.
            if (const QMimeData *mime = drop->mimeData())
                for (const QUrl &url : mime->urls())
                    if (url.isLocalFile())
                        paths.append(QDir::toNativeSeparators(url.toLocalFile()));
            // Dropped files join the current selection, unlike those from the dialog, which
            // replace it.
            AddFiles(paths);
            drop->acceptProposedAction();
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
