/*
 * Two pages explore an Oracle Forms or Reports module: one picks the file and database and starts
 * the load, the other shows the loaded module as a tree with a path bar, an information panel,
 * find, save and export. When the loader is done its listener calls ShowModule, which makes the
 * root row; deeper rows are made later, when expanding, finding or a path to an item asks for
 * them. m_objectNodes leads from an item to its row and m_nodeIds from a row id to its row, so
 * both must drop a row before it is deleted. Rows store no text: they ask RowData, and a changed
 * item needs only a repaint signal. Updates that would disturb the tree in the middle of its own
 * handling are posted with zero timers.
 */
#include "modules/explore/pages/propexplorerpages.h"

#include "core/system/systemexception.h"
#include "core/tasks/tasklist.h"
#include "core/plsql/highlightmarkers.h"
#include "model/canvas/canvasresample.h"
#include "model/canvas/modulecanvas.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/common/exportactions.h"
#include "modules/common/pagehelpers.h"
#include "modules/explore/pages/apiinfopanel.h"
#include "modules/explore/propexplorermodule.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/dbconnect/dbconnection.h"
#include "shell/framework/htmlpanel.h"
#include "shell/recentfiles/rcufilelist.h"
#include "shell/resources/diskchangequestion.h"
#include "shell/resources/filedialogs.h"
#include "shell/settings/qvarsettings.h"
#include "shell/framework/helptopics.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

// The function-local static exists from the first call on, whichever code asks first. It is
// returned by reference so that SetPropExplorerViewerRoutes can assign through it; callers test
// the route before they call it, since it may still be empty.
TPropExplorerPropertyViewerRoute &propertyViewerRoute()
{
    static TPropExplorerPropertyViewerRoute route;
    return route;
}

// Works as propertyViewerRoute does, for the viewer of canvas rows.
TPropExplorerCanvasViewerRoute &canvasViewerRoute()
{
    static TPropExplorerCanvasViewerRoute route;
    return route;
}

// A row of the tree: it holds its item and id only and answers what it shows
// from the item when asked, so that a large module's rows stay small.
class TExplorerNode : public QTreeWidgetItem
{
public:
    // The row is made without a parent, so building it touches no tree yet. It owns neither
    // pointer: page and item must outlive the row, because data() follows both whenever the view
    // asks.
    TExplorerNode(const TFramePropExplorer *page, const TOracleModuleBase *item, quint64 id)
        : QTreeWidgetItem(UserType), m_page(page), m_item(item), m_id(id)
    {
    }

    const TOracleModuleBase *item() const { return m_item; }
    quint64 id() const { return m_id; }
    // The item changed: the views draw the row again.
    void refresh() { emitDataChanged(); }

    QVariant data(int column, int role) const override
    {
        // An invalid answer means RowData has nothing to say about the role, and the value stored
        // by Qt is used. An empty string is still a valid answer, which is how a picture row shows
        // no text without falling back.
        const QVariant shown = m_page->RowData(m_item, column, role);
        return shown.isValid() ? shown : QTreeWidgetItem::data(column, role);
    }

private:
    const TFramePropExplorer *m_page;
    const TOracleModuleBase *m_item;
    quint64 m_id;
};

// Once the derived destructor has run, the object is only a QTreeWidgetItem and the cast fails,
// which is why callers must be ready for nullptr. A null node gives nullptr too.
const TExplorerNode *explorerNode(const QTreeWidgetItem *node)
{
    // Also nullptr while a node is being destroyed and the view still asks about it.
    return dynamic_cast<const TExplorerNode *>(node);
}

// Serves throughout as the test for a picture row; a null item gives nullptr, so the result of
// ItemOf can be passed straight in.
const TOracleModuleCanvas *canvasOf(const TOracleModuleBase *item)
{
    return dynamic_cast<const TOracleModuleCanvas *>(item);
}

// Draws a canvas row's picture half a row below the row's top, across the whole
// row from its text indent, scaled down to the room the tree leaves; a row without
// room is drawn and sized as any other row.
class TExplorerItemDelegate : public QStyledItemDelegate
{
public:
    // The tree is the parent and deletes the delegate. The viewport's address is stored so that
    // eventFilter can compare it without asking the tree, which may be half destroyed by then.
    TExplorerItemDelegate(TFramePropExplorer *page, QTreeWidget *tree)
        : QStyledItemDelegate(tree), m_page(page), m_tree(tree), m_viewport(tree->viewport())
    {
        // The canvas rows' heights follow the tree's width.
        m_viewport->installEventFilter(this);
    }

    // The size of a canvas picture in a row starting at left; empty when the tree
    // leaves no room for it.
    QSize pictureSize(const TOracleModuleCanvas *canvas, int left) const
    {
        const QImage &image = canvas->Image();
        // One row height is kept free at the right edge. The rest, from the text indent on, is the
        // widest the picture may be.
        const int room = m_tree->viewport()->width() - left - rowHeight();
        if (image.isNull() || room <= 0)
            return {};
        // A picture is only ever scaled down: one that fits keeps its own size.
        if (image.width() <= room)
            return image.size();
        // The height keeps the proportions: 1200 x 900 with 600 pixels of room becomes 600 x 450.
        // The product is taken in 64 bits so that large pictures cannot overflow, and at least 1
        // pixel remains, as 4000 x 3 would otherwise come to height 0 and count as having no room.
        return QSize(room, qMax(1, int(qint64(image.height()) * room / image.width())));
    }

    // The height of a plain text row. pictureSize takes it as the right margin and paint takes
    // half of it as the top offset, so both follow the tree's font.
    int rowHeight() const { return m_tree->fontMetrics().height() + 4; }

    // Counts the ancestors and adds one step for the expand sign of the row itself: with an
    // indentation of 20 a root row starts at 20 and a row two levels down at 60. It needs no row
    // rectangles, which matters because sizeHint is asked while the tree is still laying its rows
    // out.
    int indentOf(const QModelIndex &index) const
    {
        int depth = 0;
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ++depth;
        return (depth + 1) * m_tree->indentation();
    }

    // Only the name cell asks for the extra height, since a row is as high as its tallest cell. A
    // picture of 450 above a text height of 20 gives a row of 470. This relies on the tree not
    // using uniform row heights.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() != TFramePropExplorer::colName)
            return size;
        // Both this and paint take the picture's size from pictureSize with the same indent; if
        // they differed, the picture would be cut off or leave a gap.
        if (const TOracleModuleCanvas *canvas = canvasOf(m_page->ItemOf(m_tree->itemFromIndex(index)))) {
            const QSize picture = pictureSize(canvas, indentOf(index));
            if (!picture.isEmpty())
                size.setHeight(picture.height() + size.height());
        }
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Background, selection and icon are drawn first, so the picture lies on top of them.
        QStyledItemDelegate::paint(painter, option, index);
        // paint runs once for each cell, but the item and the indent belong to the name column, so
        // every cell looks them up there.
        const QModelIndex first = index.siblingAtColumn(TFramePropExplorer::colName);
        const TOracleModuleCanvas *canvas = canvasOf(m_page->ItemOf(m_tree->itemFromIndex(first)));
        if (!canvas)
            return;
        const QSize picture = pictureSize(canvas, indentOf(first));
        if (picture.isEmpty())
            return;
        // The picture runs across the row from the first column's text indent; each
        // cell draws its part, so that no later cell paints over it.
        const int left = m_tree->visualRect(first).left();
        // The row is one text row higher than the picture, so starting half a row down leaves
        // about as much space above it as below. The left edge comes from the name column, even
        // when another cell is being drawn.
        const QRect target(left, option.rect.top() + rowHeight() / 2, picture.width(), picture.height());
        painter->save();
        // The clip limits the drawing to this cell's share of the picture. save and restore around
        // it are needed because the same painter goes on to other cells.
        painter->setClipRect(option.rect);
        painter->drawImage(target.topLeft(), scaled(canvas, picture));
        painter->restore();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared by address only: the filter also sees the viewport's events while the tree is destroyed.
        if (watched == m_viewport && event->type() == QEvent::Resize) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            // The room for pictures depends on the width alone, so a change of height needs no new
            // layout. The layout is posted because the tree is still in its resize, and with the
            // tree as context the call is dropped if the tree goes first.
            if (resize->size().width() != resize->oldSize().width())
                QTimer::singleShot(0, m_tree, [tree = m_tree] { tree->doItemsLayout(); });
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    // The picture at the size it is shown; the last scaling of each picture is kept,
    // as every cell of the row and every repaint draws it again.
    const QImage &scaled(const TOracleModuleCanvas *canvas, const QSize &size) const
    {
        // The returned reference points either into the canvas or into the cache and holds only
        // until the cache changes, so use it at once as paint does.
        const QImage &image = canvas->Image();
        if (size == image.size())
            return image;
        // The cache is emptied as a whole once it holds more than 64 pictures and a new one comes
        // in; pictures still shown are simply scaled again at their next repaint. A picture
        // already held never triggers this.
        if (m_scaled.size() > 64 && !m_scaled.contains(image.cacheKey()))
            m_scaled.clear();  // pictures of modules loaded before
        // A missing entry is created as an empty image, whose size differs from the one asked for,
        // so the next test scales it. The key belongs to the image's contents: a canvas drawn anew
        // gets a new key and cannot be served an old scaling.
        QImage &cached = m_scaled[image.cacheKey()];
        // Each picture is kept at one size only. A changed tree width replaces the entry instead
        // of adding another.
        if (cached.size() != size)
            cached = LanczosResample(image, size);
        return cached;
    }

    TFramePropExplorer *m_page;
    QTreeWidget *m_tree;
    // Used for its address only, never called after the constructor.
    QObject *m_viewport;
    // Mutable because painting is const but fills the cache. Keys are QImage cache keys, values
    // the picture at its last shown size.
    mutable QHash<qint64, QImage> m_scaled;
};

// The caller owns the dialog returned; the parent serves only to place it and as a last owner.
QFileDialog *newSaveDialog(QWidget *parent, const QString &title, const QString &defaultSuffix,
                           const QStringList &filters)
{
    auto *dialog = new QFileDialog(parent, title);
    // SaveModuleAs holds the dialog in a unique_ptr and reads the chosen files after it has
    // closed. Deleting itself on close would leave that pointer dangling.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(defaultSuffix);
    SetDialogNameFilters(*dialog, filters);
    return dialog;
}

} // namespace

// Sets both routes at once, replacing earlier ones. While a route is empty, the matching edit
// button, double click or Return does nothing.
void SetPropExplorerViewerRoutes(TPropExplorerPropertyViewerRoute propertyRoute,
                                 TPropExplorerCanvasViewerRoute canvasRoute)
{
    propertyViewerRoute() = std::move(propertyRoute);
    canvasViewerRoute() = std::move(canvasRoute);
}

// A wrong module type throws instead of giving nullptr, so callers use the result without a test.
// The frame itself must not be null.
TPropExplorerApplicationModule *PropExplorerModuleOf(const TApplicationFrame *frame)
{
    auto *module = dynamic_cast<TPropExplorerApplicationModule *>(frame->ApplicationModule());
    if (!module)
        throw SystemException(QStringLiteral("Application Module is not of the expected type ")
                              + QStringLiteral("TPropExplorerApplicationModule"));
    return module;
}

// ---------------------------------------------------------------- file selection page

TFramePropExplorerParam::TFramePropExplorerParam(TApplicationModule *owner) : TApplicationFrame(owner)
{
}

TFramePropExplorerParam::~TFramePropExplorerParam() = default;

// Builds the widgets, restores the last choice from the settings, then fills and wires the two
// recent lists. The lists are shown only after their handlers are set, so no click can come before
// there is something to answer it.
void TFramePropExplorerParam::DoInit()
{
    HelpContext = helpcontext::Explorer;
    setIsWhite(true);
    setShowSidebar(true);
    auto *layout = new QVBoxLayout(ClientWidget());
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Filename"), ClientWidget()), 0, 0);
    edFilename = new QLineEdit(ClientWidget());
    top->addWidget(edFilename, 0, 1);
    btnBrowse = new QToolButton(ClientWidget());
    btnBrowse->setText(QStringLiteral("..."));
    top->addWidget(btnBrowse, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Database"), ClientWidget()), 1, 0);
    edDatabase = new TframeDBConnection(ClientWidget());
    top->addWidget(edDatabase, 1, 1, 1, 2);
    btnStart = new TVistaButton(ClientWidget());
    btnStart->setCaption(QStringLiteral("Start Explorer"));
    btnStart->setFixedSize(180, 45);
    // The button spans both rows, next to the file name and the database.
    top->addWidget(btnStart, 0, 3, 2, 1);
    layout->addLayout(top);
    lblRecent = new QLabel(ClientWidget());
    QFont bold = lblRecent->font();
    bold.setBold(true);
    lblRecent->setFont(bold);
    layout->addWidget(lblRecent);
    scFiles = new QScrollArea(ClientWidget());
    scDirectories = new QScrollArea(ClientWidget());
    // Both areas take the same stretch in the layout, but only one is visible at a time, so the
    // visible one gets the whole space.
    for (QScrollArea *box : {scFiles, scDirectories}) {
        box->setFrameShape(QFrame::NoFrame);
        layout->addWidget(box, 1);
    }

    // A stored name that no longer names a file is not offered.
    const QString stored = QvarSettings().PropExplorerFilename();
    if (!stored.isEmpty() && QFileInfo(stored).isFile())
        edFilename->setText(stored);
    edDatabase->setConnection(QvarSettings().PropExplorerDB());

    // Each list reaches the store as soon as it changes, not with a later save.
    m_recentFiles = new TRCUFileList(this);
    m_recentFiles->SetText(QvarSettings().PropExplorerRCUFiles());
    // Set after SetText, so filling the list from the store cannot reach this handler and write
    // the same text back.
    m_recentFiles->OnFilesChange = [this] {
        QvarSettings().setPropExplorerRCUFiles(m_recentFiles->Text());
        QvarSettings().SaveSettings();
    };
    // A click on a recent file is the same as typing its name and pressing Start: the box is
    // filled first because Start reads the name from there.
    m_recentFiles->OnFileClick = [this](TRCUFileList *, TRCUFileEntry *entry) {
        edFilename->setText(entry->FileName);
        startShowingErrors();
    };
    m_recentDirectories = new TRCUFileList(this);
    m_recentDirectories->SetText(QvarSettings().PropExplorerRCUDirs());
    m_recentDirectories->OnFilesChange = [this] {
        QvarSettings().setPropExplorerRCUDirs(m_recentDirectories->Text());
        QvarSettings().SaveSettings();
    };
    // A folder only opens the file dialog in that place; the load still waits for a file to be
    // chosen and started.
    m_recentDirectories->OnFileClick = [this](TRCUFileList *, TRCUFileEntry *entry) { browse(entry->FileName); };
    m_recentFiles->ShowEntries(scFiles);
    m_recentDirectories->ShowEntries(scDirectories);

    // The folder is worked out at the click, so it follows whatever name stands in the box at that
    // moment.
    connect(btnBrowse, &QToolButton::clicked, this, [this] { browse(QFileInfo(edFilename->text()).absolutePath()); });
    connect(btnStart, &TVistaButton::OnClick, this, [this] { startShowingErrors(); });
    // The file name takes the keys; Return in a box starts the explorer.
    setFirstFocusControl(edFilename);
    setDefaultButton(btnStart);
    // Settles which of the two areas shows first; until here neither has been hidden.
    ShowRecentFiles();
}

// The flag, the caption and the visible area say the same thing and are changed together, here and
// in ShowRecentDirectories.
void TFramePropExplorerParam::ShowRecentFiles()
{
    m_showingFiles = true;
    lblRecent->setText(QStringLiteral("Recent Files ... "));
    scDirectories->hide();
    scFiles->show();
}

// The counterpart of ShowRecentFiles. The list contents are not touched, only which area is seen.
void TFramePropExplorerParam::ShowRecentDirectories()
{
    m_showingFiles = false;
    lblRecent->setText(QStringLiteral("Recent Directories ... "));
    scFiles->hide();
    scDirectories->show();
}

// Only fills the file name box and starts nothing. A cancelled dialog leaves the name that was
// there.
void TFramePropExplorerParam::browse(const QString &folder)
{
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    InitOpenDialog(dialog,
                   {TFileType::ftFormsModule, TFileType::ftFormsMenuModule, TFileType::ftFormsObjectLibrary,
                    TFileType::ftFormsPLSQLLibrary, TFileType::ftReportsModule},
                   true);
    dialog.setWindowTitle(QStringLiteral("Browse for Oracle Forms/Reports Module"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An empty folder leaves the dialog's own starting place.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (ExecuteFileDialog(dialog) && !dialog.selectedFiles().isEmpty())
        edFilename->setText(dialog.selectedFiles().constFirst());
}

// The way in for every click. Exceptions from Start end here as a message on the page, because
// they must not travel on through Qt's event handling.
void TFramePropExplorerParam::startShowingErrors()
{
    try {
        Start();
    } catch (const std::exception &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Error"), QString::fromUtf8(e.what()), 0);
    }
}

// Passes the choice to the application module, stores it, and then loads. It throws on failure, so
// user actions go through startShowingErrors.
void TFramePropExplorerParam::Start()
{
    TPropExplorerApplicationModule *module = PropExplorerModuleOf(this);
    // Spaces around a pasted name are dropped before the name is tested, stored or loaded.
    const QString file = edFilename->text().trimmed();
    // Only a file that exists joins the recent lists (its folder with it): a
    // mistyped name is not kept.
    if (QFileInfo(file).isFile()) {
        m_recentFiles->AddExistingFile(file);
        m_recentDirectories->AddExistingDirectory(QFileInfo(file).absolutePath());
    }
    // The rows are built again once the click that may have started this is handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_recentFiles->ShowEntries(scFiles);
            m_recentDirectories->ShowEntries(scDirectories);
        },
        Qt::QueuedConnection);
    const QString connection = edDatabase->Connection();
    // File and connection are set first, since LoadAndShowModule is given neither and works from
    // the module.
    module->setFilename(file);
    module->setDBConnection(connection);
    QvarSettings().setPropExplorerFilename(file);
    QvarSettings().setPropExplorerDB(connection);
    QvarSettings().setPropExplorerRCUFiles(m_recentFiles->Text());
    QvarSettings().setPropExplorerRCUDirs(m_recentDirectories->Text());
    // Saved before the load begins, so that a module that fails to load is still offered the next
    // time.
    QvarSettings().SaveSettings();
    // Stays last: an exception from here leaves nothing half stored.
    module->LoadAndShowModule(this);
}

// ---------------------------------------------------------------- tree page

TFramePropExplorer::TFramePropExplorer(TApplicationModule *owner) : TApplicationFrame(owner)
{
}

TFramePropExplorer::~TFramePropExplorer() = default;

// The order matters: the module is needed by everything after it, the tree must exist before
// createActions because setting the filter walks it, and the listener is wired before the task is
// shown so that the end of the load finds its handlers.
void TFramePropExplorer::DoInit()
{
    HelpContext = helpcontext::Explorer;
    m_module = PropExplorerModuleOf(this);
    m_module->SetAsMainFrame(this);
    // Back from another program (a shell, a version control tool): the file may
    // have changed meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A hidden page is passed over here and checks the file in DoShow instead.
        if (state == Qt::ApplicationActive && isVisible())
            RecheckFile();
    });
    setTabTitle(QStringLiteral("Property Explorer"));
    setTitle(QStringLiteral("Property Explorer"));
    setTitle2(QStringLiteral("(extraction running)"));
    setSubTitle(m_module->Filename());
    createLayout();
    createActions();

    m_loaderProgress = new TOracleModuleLoaderListener(this);
    m_loaderProgress->SetLoader(m_module->ModuleLoader());
    // The normal end of a load; this is where the tree is first filled.
    m_loaderProgress->OnLoadFinished = [this](QObject *) { ShowModule(); };
    m_loaderProgress->OnError = [this](QObject *, const std::exception *E) {
        // A missing exception is how a cancelled load is told from a failed one.
        loadFailed(E == nullptr, E ? QString::fromUtf8(E->what()) : QString());
    };
    m_loaderProgress->OnModuleChanged = [this](TOracleChangeSender, TOracleModuleBase *item,
                                               TOracleModuleChangeType changetype) {
        moduleChanged(item, changetype);
    };
    // A save under another name: the titles, the file row and the example
    // scripts name the new file.
    connect(m_module->ModuleLoader(), &TOracleModuleLoader::FilenameChanged, this, [this] {
        showFileName();
        // Only the root row shows the file, so it alone is redrawn. Before a load has ended there
        // is no root and the step is skipped.
        if (TOracleModuleFile *root = m_module->ModuleLoader()->ModuleObject())
            if (QTreeWidgetItem *node = m_objectNodes.value(root))
                styleNode(node);
        RefreshApiInfo();
    });
    // The loader drew the pictures again after edits: the picture rows take their
    // new sizes and drawings. A deleted canvas's rows left with its object's node.
    connect(m_module->ModuleLoader(), &TOracleModuleLoader::CanvasesChanged, this, [this] {
        // The layout asks for the row heights again; the repaint is needed as well for pictures
        // that changed without changing size.
        vt->doItemsLayout();
        vt->viewport()->update();
    });
    setFrameActionSave(actSave);
    setFrameActionSaveAs(actSaveAs);
    setFrameActionPrint(actPrint);
    ShowFrameTask(m_module->ModuleLoader()->TaskList(), true, QString(), QString(), 0,
                  QStringLiteral("Error loading the module!"));
}

// The button strip stands left of a splitter with the tree and the information panel, and the path
// bar runs below both. Signals are connected at the end, when every widget they reach has been
// made.
void TFramePropExplorer::createLayout()
{
    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    auto *strip = new QVBoxLayout;
    // Disabled until the page's first button update.
    const auto stripButton = [this, strip](const QString &hint, const QString &text, int glyph = -1) {
        QToolButton *button = AddStripButton(ClientWidget(), strip, hint, text, glyph);
        button->setEnabled(false);
        return button;
    };
    btnExpand = stripButton(QStringLiteral("Expand"), QStringLiteral("+"));
    btnExpandAll = stripButton(QStringLiteral("Expand All"), QStringLiteral("++"));
    btnCollapse = stripButton(QStringLiteral("Collapse"), QStringLiteral("-"));
    btnCollapseAll = stripButton(QStringLiteral("Collapse All"), QStringLiteral("--"));
    strip->addSpacing(8);
    btnEditProperty = stripButton(QStringLiteral("Edit currently focused property"), QStringLiteral("E"), 12);
    strip->addStretch(1);
    middle->addLayout(strip);

    m_splitter = new QSplitter(Qt::Horizontal, ClientWidget());
    vt = new QTreeWidget(m_splitter);
    vt->setColumnCount(3);
    vt->setHeaderLabels({QStringLiteral("Object/Property"), QStringLiteral("Dflt."), QStringLiteral("Value")});
    vt->header()->resizeSection(colName, 280);
    vt->header()->resizeSection(colDefault, 35);
    vt->header()->setStretchLastSection(true);
    vt->headerItem()->setTextAlignment(colDefault, Qt::AlignCenter);
    // Several rows can be selected for copying. Commands for one row therefore go through
    // firstSelected.
    vt->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vt->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Picture rows are much higher than text rows. With uniform heights the view would give every
    // row the height of one.
    vt->setUniformRowHeights(false);
    vt->setContextMenuPolicy(Qt::CustomContextMenu);
    vt->setItemDelegate(new TExplorerItemDelegate(this, vt));
    // The page sees the tree's key presses before the tree does; eventFilter gives Return, Left
    // and Right their own meaning.
    vt->installEventFilter(this);
    apiPanel = new TApiInfoPanel(m_splitter);
    m_splitter->addWidget(vt);
    m_splitter->addWidget(apiPanel);
    // Extra width is shared 3 to 2: of 500 pixels gained the tree takes 300 and the panel 200.
    // While the panel is hidden the tree has it all.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    // Stays hidden until ShowModule or the menu entry calls ShowApiInfo.
    apiPanel->hide();
    middle->addWidget(m_splitter, 1);
    layout->addLayout(middle, 1);

    pathBar = new THTMLPanel(ClientWidget());
    pathBar->setFixedHeight(28);
    pathBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pathBar->document()->setDefaultStyleSheet(TFormSharedComponents::QuickPathStyle());
    // Path links name tree nodes, not commands: they are followed here.
    QObject::disconnect(pathBar, &QTextBrowser::anchorClicked, nullptr, nullptr);
    connect(pathBar, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) { PathLinkClicked(link.toString()); });
    layout->addWidget(pathBar);

    connect(btnExpand, &QToolButton::clicked, this, [this] {
        if (QTreeWidgetItem *node = firstSelected()) {
            // The child rows are made before the expansion, so that it opens onto rows already in
            // place.
            makeChildren(node);
            node->setExpanded(true);
        }
        updateButtons();
    });
    // Without a selected row this only stops an expansion under way.
    connect(btnExpandAll, &QToolButton::clicked, this, [this] { ExpandAll(firstSelected()); });
    connect(btnCollapse, &QToolButton::clicked, this, [this] {
        if (QTreeWidgetItem *node = firstSelected())
            node->setExpanded(false);
        updateButtons();
    });
    connect(btnCollapseAll, &QToolButton::clicked, this, [this] {
        if (QTreeWidgetItem *node = firstSelected()) {
            // Closes from the leaves up, so that opening the row again shows just its direct
            // children. Rows not made yet cannot be open and need no handling. It is a
            // std::function because a lambda cannot call itself by name otherwise.
            const std::function<void(QTreeWidgetItem *)> collapse = [&](QTreeWidgetItem *n) {
                for (int i = 0; i < n->childCount(); ++i)
                    collapse(n->child(i));
                n->setExpanded(false);
            };
            collapse(node);
        }
        updateButtons();
    });
    connect(btnEditProperty, &QToolButton::clicked, this, [this] {
        if (QTreeWidgetItem *node = firstSelected())
            if (auto *prop = dynamic_cast<TOracleModuleProperty *>(ItemOf(node)))
                if (propertyViewerRoute())
                    propertyViewerRoute()(m_module, prop, 0);
    });
    // A click usually changes both the current row and the selection. Both signals lead to
    // focusChanged, which merges them into one update.
    connect(vt, &QTreeWidget::currentItemChanged, this, [this] { focusChanged(); });
    connect(vt, &QTreeWidget::itemSelectionChanged, this, [this] {
        updateButtons();
        focusChanged();
    });
    connect(vt, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        // Covers expansions made in the tree itself, by mouse or key. makeChildren returns at once
        // for a row whose children exist.
        makeChildren(node);
        // While Expand All opens its rows, this runs for each of them; updating the buttons and
        // the panel every time would be slow and StopExpandAll updates the buttons once at the
        // end.
        if (m_quietExpand)
            return;
        updateButtons();
        RefreshApiInfo();
    });
    connect(vt, &QTreeWidget::itemCollapsed, this, [this] {
        if (m_quietExpand)
            return;
        updateButtons();
        RefreshApiInfo();
    });
    connect(vt, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) { openViewer(node); });
    connect(vt, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Each request gets a menu of its own, which deletes itself on closing. A click below the
        // last row passes nullptr and gives a menu with the entries for an item disabled.
        QMenu *menu = ContextMenuFor(vt->itemAt(pos));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(vt->viewport()->mapToGlobal(pos));
    });
}

// Makes the actions with their shortcuts, then those used only in the context menu, and last the
// two menu buttons. Disabled actions keep their place in the menus.
void TFramePropExplorer::createActions()
{
    const auto action = [this](const QString &caption, const QKeySequence &key = QKeySequence()) {
        return AddPageAction(this, caption, key);
    };
    const auto guarded = [this](QAction *act, const std::function<void()> &run) { ConnectPageAction(this, act, run); };
    actSave = action(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveAs = action(QStringLiteral("Save as ... "));
    actReload = action(QStringLiteral("Reload"), QKeySequence(Qt::Key_F5));
    actExportHTML = action(QStringLiteral("Export to HTML"));
    actExportText = action(QStringLiteral("Export to Text"));
    actExportXML = action(QStringLiteral("Export to XML"));
    actExportJSON = action(QStringLiteral("Export to JSON"));
    actExportExcel = action(QStringLiteral("Export to Excel"));
    actExportDatabase = action(QStringLiteral("Export to Database"));
    actPrint = action(QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    actReload->setEnabled(false);
    actExportExcel->setEnabled(false);
    actExportDatabase->setEnabled(false);
    actPrint->setEnabled(false);
    guarded(actSave, [this] { SaveModule(); });
    guarded(actSaveAs, [this] { SaveModuleAs(); });
    // All these exports share one handler, which tells them apart by the action's address. The
    // empty name means that no target file has been given.
    for (QAction *exportAction : {actExportHTML, actExportText, actExportXML, actExportJSON, actExportExcel})
        guarded(exportAction, [this, exportAction] { ExportTo(exportAction, QString()); });

    m_filterGroup = new QActionGroup(this);
    actShowAll = action(QStringLiteral("Show All"), QKeySequence(Qt::CTRL | Qt::Key_1));
    actHideDefault = action(QStringLiteral("Hide Default Properties"), QKeySequence(Qt::CTRL | Qt::Key_2));
    actObjectsOnly = action(QStringLiteral("Show Objects Only"), QKeySequence(Qt::CTRL | Qt::Key_3));
    // Runs parallel to the action list in the loop below: the first mode belongs to actShowAll,
    // the second to actHideDefault, the third to actObjectsOnly. A change to one list must be made
    // in the other.
    const TOraclePropertyFilterMode modes[] = {efmAll, efmChangedPropsOnly, efmObjectsOnly};
    int index = 0;
    for (QAction *filter : {actShowAll, actHideDefault, actObjectsOnly}) {
        filter->setCheckable(true);
        m_filterGroup->addAction(filter);
        const int mode = modes[index++];
        // triggered comes only from the user, not from setChecked, so the check marks
        // SetFilterMode sets do not call it again. The mode is captured by value because the loop
        // moves on.
        connect(filter, &QAction::triggered, this, [this, mode] { SetFilterMode(mode); });
    }
    actShowApiInfo = action(QStringLiteral("Show Forms API Info"));
    actShowApiInfo->setCheckable(true);
    // ShowModule sets the check mark from the stored choice; as that does not emit triggered,
    // loading a module does not write the setting back.
    connect(actShowApiInfo, &QAction::triggered, this, [this](bool checked) {
        QvarSettings().setPropExplorerPrgInfo(checked);
        QvarSettings().SaveSettings();
        ShowApiInfo(checked);
    });
    actCopy = action(QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(actCopy, &QAction::triggered, this, [this] { Copy(); });
    actEscape = action(QStringLiteral("Close find bar"), QKeySequence(Qt::Key_Escape));
    connect(actEscape, &QAction::triggered, this, [this] {
        // Escape serves two purposes, and a running expansion goes first: with both active, the
        // first press stops the expansion and the second closes the find bar.
        if (ExpandingAll())
            StopExpandAll();
        else if (m_findDialog)
            m_findDialog->Close();
    });

    actDeleteObject = new QAction(QStringLiteral("Delete Object"), this);
    actCreateObject = new QAction(QStringLiteral("Create Object"), this);
    actCreateObject->setEnabled(false);
    // Separate from the shortcut action, because this one is disabled when nothing is selected
    // each time the menu is built. Doing that to actCopy would leave Ctrl+C dead after a later
    // selection.
    actCopyRows = new QAction(QStringLiteral("Copy"), this);
    actCopyValue = new QAction(QStringLiteral("Copy Current Value to Clipboard"), this);
    actCopyPath = new QAction(QStringLiteral("Copy Current Object Path to Clipboard"), this);
    actInheritProperty = new QAction(QStringLiteral("Inherit Property"), this);
    connect(actCopyRows, &QAction::triggered, this, [this] { Copy(); });

    auto fileButton = std::make_unique<TMenuButtonItem>();
    fileButton->Action = new QAction(QStringLiteral("File Functions"), this);
    fileButton->Action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    fileButton->Picture = bpFile;
    // The null entries separate groups. They need the cast so that the list has a single element
    // type, QAction pointer.
    for (QAction *entry : {actSave, actSaveAs, static_cast<QAction *>(nullptr), actReload,
                           static_cast<QAction *>(nullptr), actExportHTML, actExportText, actExportXML, actExportJSON,
                           actExportExcel, static_cast<QAction *>(nullptr), actExportDatabase,
                           static_cast<QAction *>(nullptr), actPrint})
        fileButton->AddItem(entry);
    // The button now belongs to the frame and fileButton is empty; entries must be added before
    // this.
    AddMenuButton(std::move(fileButton));
    auto displayButton = std::make_unique<TMenuButtonItem>();
    displayButton->Action = new QAction(QStringLiteral("Display Options"), this);
    displayButton->Action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    displayButton->ShowCheckMark = true;
    displayButton->Picture = bpOptions;
    for (QAction *entry : {actShowAll, actHideDefault, actObjectsOnly, static_cast<QAction *>(nullptr), actShowApiInfo})
        displayButton->AddItem(entry);
    AddMenuButton(std::move(displayButton));

    // Comes last because it sets the check marks of the filter actions. The tree is still empty,
    // so for now only the module's mode and the marks matter.
    SetFilterMode(m_module->FilterMode());
}

// Stops what could still reach the rows, first the expansion and then the load, before the lookups
// and the tree are emptied. The page may never have been built, hence the tests for null.
void TFramePropExplorer::DoCleanup()
{
    StopExpandAll();
    cancelLoad();
    if (m_findDialog)
        m_findDialog->Close();
    // The lookups hold plain pointers to rows, so they are emptied before the tree deletes those
    // rows.
    m_objectNodes.clear();
    m_nodeIds.clear();
    m_currentNode = nullptr;
    if (vt)
        vt->clear();
}

void TFramePropExplorer::cancelLoad()
{
    // The loader's events must not reach a page that is going: the listener is
    // silenced, the run stopped and waited for with its queued calls delivered.
    if (m_loaderProgress) {
        m_loaderProgress->OnLoadFinished = nullptr;
        m_loaderProgress->OnError = nullptr;
        m_loaderProgress->OnModuleChanged = nullptr;
    }
    // A load already finished, or none at all, leaves nothing to wait for. The method can thus run
    // twice, once from CanClose and again from DoCleanup.
    if (m_module && m_module->ModuleLoader() && m_module->ModuleLoader()->IsRunning()) {
        m_module->ModuleLoader()->CancelLoad();
        m_module->ModuleLoader()->TaskList()->WaitForFinish(true);
    }
}

// Goes back to the page ShowParam gives and puts the message there, because this page has no
// module to show.
void TFramePropExplorer::loadFailed(bool cancelled, const QString &message)
{
    // The module is held in a local, and after ShowParam nothing of this page is used any more, as
    // another page has taken its place.
    TPropExplorerApplicationModule *module = m_module;
    TApplicationFrame *param = module->ShowParam(this);
    if (!param)
        return;
    if (cancelled)
        param->ShowFrameMessage(fmtWarning, QStringLiteral("Extraction canceled .."),
                                QStringLiteral("You canceled the extraction process by pressing the abort button."),
                                3000);
    else
        param->ShowFrameMessage(fmtError, QStringLiteral("Error loading the module"),
                                QStringLiteral("Error: ") + message, 0);
}

// For a module /work/orders.fmb the tab reads "Property Explorer - orders.fmb" and the subtitle
// gives the full path. Used after a load and after a save under another name.
void TFramePropExplorer::showFileName()
{
    const QString file = m_module->ModuleLoader()->Filename();
    setTabTitle(QStringLiteral("Property Explorer - ") + QFileInfo(file).fileName());
    setSubTitle(file);
}

// Runs when the loader reports its end. It fills the titles, builds the tree, opens the root and
// refreshes the panel, and only then shows warnings about version and references, so that they
// appear over a page that is complete.
void TFramePropExplorer::ShowModule()
{
    TOracleModuleLoader *loader = m_module->ModuleLoader();
    const QString file = loader->Filename();
    apiPanel->SetReportsLabels(loader->ModuleType() == mtOracleReports);
    showFileName();
    setTitle(QStringLiteral("Property Explorer"));
    setTitle2(QString());
    // Without a root object the load gave no module; the tree is left alone and the subtitle
    // reports the failure.
    if (TOracleModuleFile *root = loader->ModuleObject()) {
        setSubTitle2(QStringLiteral("Extracted %1 Objects / %2 Properties in %3ms.")
                         .arg(root->ObjectCount())
                         .arg(root->PropertyCount())
                         .arg(loader->ExecutionTime()));
        buildTree();
        if (vt->topLevelItemCount() > 0) {
            // The root is opened at once so that the first level is seen. Deeper levels wait until
            // they are asked for.
            makeChildren(vt->topLevelItem(0));
            vt->topLevelItem(0)->setExpanded(true);
        }
        m_loaded = true;
        RefreshApiInfo();
        actShowApiInfo->setChecked(m_module->ShowProgrammerInfo());
        ShowApiInfo(m_module->ShowProgrammerInfo());
    } else {
        setSubTitle2(QStringLiteral("Extraction failed ..."));
    }
    const QString shortName = QFileInfo(file).fileName();
    // The version warning is separate from the one about references below, so a module can give
    // both. The two reference warnings exclude each other, as there is a single load status.
    switch (loader->VersionCompatibility()) {
    case mvcNewer:
        ShowFrameMessage(fmtWarning,
                         QStringLiteral("Module '") + shortName + QStringLiteral("' is saved in a newer Oracle Forms version (")
                             + loader->FileVersion() + QStringLiteral(")!"),
                         QStringLiteral("Please make sure the Oracle Forms version you use is the same or newer then the "
                                        "one of the module you load!"),
                         0);
        break;
    case mvcOlder:
        ShowFrameMessage(fmtWarning,
                         QStringLiteral("Module '") + shortName + QStringLiteral("' is saved in an older Oracle Forms version (")
                             + loader->FileVersion() + QStringLiteral(")!"),
                         QStringLiteral("The module has been automatically upgraded to the new Forms version. Please do "
                                        "not save this module if you didn't intend to upgrade to a new version!"),
                         0);
        break;
    default:
        break;
    }
    if (loader->LoadStatus() == mlsMissingRefModule)
        ShowFrameMessage(fmtWarning, QStringLiteral("Missing references in '") + shortName + QLatin1Char('\''),
                         QStringLiteral("Some of the inherited properties might not contain up to date and complete "
                                        "values. Check your FORMS_PATH!"),
                         0);
    else if (loader->LoadStatus() == mlsMissingLibAttachment)
        ShowFrameMessage(fmtWarning, QStringLiteral("Missing one or more attached library in '") + shortName + QLatin1Char('\''),
                         QStringLiteral("Module might not show all attached libraries. Check your FORMS_PATH!"), 0);
    // The update is posted, so the path bar is filled once the new tree has settled.
    focusChanged();
    ConsoleLog(QStringLiteral("TFramePropExplorer.moduleShown: ") + SubTitle2());
}

// --- the tree

TOracleModuleBase *TFramePropExplorer::ItemOf(const QTreeWidgetItem *node) const
{
    // Null and foreign rows give nullptr. Rows keep const pointers because they only show the
    // item; the const is dropped here for the viewers and commands that change it.
    const TExplorerNode *row = explorerNode(node);
    return row ? const_cast<TOracleModuleBase *>(row->item()) : nullptr;
}

// kind is a sum of flags: 1 for bold, 2 for italic. Objects and nodes ask for 1, lines for 2,
// plain properties for 0. Rows of a kind share one font, made at first use from the tree's font;
// buildTree discards them so that a new font is picked up.
const QFont &TFramePropExplorer::rowFont(int kind) const
{
    auto found = m_rowFonts.find(kind);
    if (found == m_rowFonts.end()) {
        QFont font = vt->font();
        font.setBold(kind & 1);
        font.setItalic(kind & 2);
        found = m_rowFonts.insert(kind, font);
    }
    return *found;
}

// Icons are made once for each image number and shared by all rows. A negative number stands for
// no picture and gets an empty icon, which is kept as well.
const QIcon &TFramePropExplorer::iconOf(int image) const
{
    auto found = m_icons.find(image);
    if (found == m_icons.end())
        found = m_icons.insert(image, image >= 0 ? QIcon(QPixmap::fromImage(
                                                       FormSharedComponents().ImageListFormsReports().Image(image)))
                                                 : QIcon());
    return *found;
}

// Puts a single row into the tree, as buildTree does for the root and moduleChanged for an added
// item. Whole child lists go through makeChildren.
QTreeWidgetItem *TFramePropExplorer::newNode(const TOracleModuleBase *item, QTreeWidgetItem *parentNode)
{
    // The row must be in the tree before setHidden is called, since Qt hides a row through the
    // view that holds it.
    QTreeWidgetItem *node = newDetachedNode(item);
    if (parentNode)
        parentNode->addChild(node);
    else
        vt->addTopLevelItem(node);
    if (!m_module->FilterObject(item))
        node->setHidden(true);
    return node;
}

// Registers the row in both lookups before it is in any tree, so the caller must insert it. The
// ShowIndicator policy set here also serves as the mark for children not made yet; makeChildren,
// moduleChanged, expandAllStep and updateButtons read it as such, so nothing else may set it.
QTreeWidgetItem *TFramePropExplorer::newDetachedNode(const TOracleModuleBase *item)
{
    // Numbers keep counting up when the tree is rebuilt, so a path link left from an earlier tree
    // cannot lead to a different row.
    const quint64 id = m_nextNodeId++;
    auto *node = new TExplorerNode(this, item, id);
    // The children are made when the node is first expanded; till then the node
    // shows that it has some.
    if (mayHaveChildren(item))
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    m_nodeIds.insert(id, node);
    m_objectNodes.insert(item, node);
    return node;
}

// Nothing is stored in the row: the signal makes the view ask RowData again, which reads the
// item's present state.
void TFramePropExplorer::styleNode(QTreeWidgetItem *node) const
{
    if (auto *row = const_cast<TExplorerNode *>(explorerNode(node)))
        row->refresh();
}

// Answers in two steps: first the roles that differ by column, then the look shared by all cells
// of a row. Roles it does not know give an invalid value, and TExplorerNode::data falls back to
// Qt's own.
QVariant TFramePropExplorer::RowData(const TOracleModuleBase *item, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // A canvas row shows its picture in place of a name, so its text is an empty string. The
        // path bar asks the item itself and still has the name.
        if (column == colName)
            return canvasOf(item) ? QString() : item->DisplayName();
        // Values carry markers for highlighting, which must not appear as text in the tree.
        if (column == colValue)
            return HighlightMarkersToPlainText(item->DisplayValueHL());
        return QString();
    case Qt::DecorationRole:
        // The value's origin as its picture; the sign it stands for is the hint.
        if (column == colName)
            return iconOf(item->ImageIndex());
        if (column == colDefault)
            return iconOf(item->ImageIndexValue());
        return QVariant();
    case Qt::ToolTipRole:
        return column == colDefault ? QVariant(item->ImageValueText()) : QVariant();
    default:
        break;
    }
    // The look of the row, the same in each cell.
    const bool isObject = dynamic_cast<const TOracleModuleObject *>(item) != nullptr;
    const bool isLine = dynamic_cast<const TOracleModuleLine *>(item) != nullptr;
    switch (role) {
    case Qt::FontRole: {
        const bool isNode = dynamic_cast<const TOracleModuleNode *>(item) != nullptr;
        // An object or a node gives 1 (bold), a line gives 2 (italic), anything else 0.
        return rowFont(((isObject || isNode) ? 1 : 0) | (isLine ? 2 : 0));
    }
    case Qt::ForegroundRole:
        // Tested before the line colour, so a changed line is red and not grey.
        if (item->IsChanged())
            return QBrush(Qt::red);
        if (isLine)
            return QBrush(vt->palette().color(QPalette::Disabled, QPalette::Text));
        return QVariant();
    case Qt::BackgroundRole: {
        const QColor base = vt->palette().color(QPalette::Base);
        if (!isObject)
            return QBrush(base);
        // Object rows are 3 percent darker than the base so that they stand out: white with 255
        // becomes 247, as 255 * 97 / 100 is cut to a whole number.
        return QBrush(QColor(base.red() * 97 / 100, base.green() * 97 / 100, base.blue() * 97 / 100));
    }
    default:
        return QVariant();
    }
}

// The way up that matches displayChildren on the way down. The two must agree: MakeNodeOf makes
// the children of the parent named here and then expects the item among them.
const TOracleModuleBase *TFramePropExplorer::displayParent(const TOracleModuleBase *item) const
{
    // A tab page's picture belongs under that page, other pictures under their canvas. The casts
    // give both branches the same pointer type.
    if (const TOracleModuleCanvas *canvas = canvasOf(item))
        return canvas->TabObject() ? static_cast<const TOracleModuleBase *>(canvas->TabObject())
                                   : static_cast<const TOracleModuleBase *>(canvas->CanvasObject());
    const TOracleModuleBase *parent = item->Parent();
    // Grouping objects without an API object of their own give their children
    // to their parent's row.
    for (;;) {
        // Climbs past any number of grouping objects in a row. At the top the parent is null, the
        // cast fails and null is returned, which marks the root.
        const auto *obj = dynamic_cast<const TOracleModuleObject *>(parent);
        if (!obj || !obj->IsDummyObject())
            return parent;
        parent = parent->Parent();
    }
}

// A cheap guess for the expand sign, made without collecting the children. Objects always say yes,
// because rendered canvases may hang below them that HasChildObjects does not have to know; if
// none turn up, makeChildren removes the sign.
bool TFramePropExplorer::mayHaveChildren(const TOracleModuleBase *item) const
{
    // A picture row shows its canvas; the canvas's own row holds what it contains.
    if (item->IsView())
        return false;
    return item->HasChildObjects() || dynamic_cast<const TOracleModuleObject *>(item) != nullptr;
}

// The one place that decides which rows stand below an item and in what order. The tree and the
// search both use it, so they agree. The filter is not applied here, and the items are not owned
// by the list.
QList<TOracleModuleBase *> TFramePropExplorer::displayChildren(const TOracleModuleBase *item) const
{
    QList<TOracleModuleBase *> children;
    if (item->IsView())
        return children;
    // A grouping object is replaced by its own children, at any depth: one with three children
    // adds three entries and none for itself.
    const std::function<void(const TOracleModuleBase *)> collect = [&](const TOracleModuleBase *parent) {
        for (TOracleModuleBase *child : parent->GetAllChildObjects()) {
            const auto *obj = dynamic_cast<const TOracleModuleObject *>(child);
            if (obj && obj->IsDummyObject())
                collect(child);
            else
                children.append(child);
        }
    };
    collect(item);
    // Rendered canvases hang below the canvas object they show, a tab page's picture
    // below its tab page (a tab canvas shows itself only through its pages).
    if (const auto *obj = dynamic_cast<const TOracleModuleObject *>(item))
        for (const auto &canvas : m_module->ModuleLoader()->Canvases())
            if (canvas->TabObject() ? canvas->TabObject() == obj : canvas->CanvasObject() == obj)
                children.append(canvas.get());
    // The sort is stable, so items that compare equal keep the order in which they were collected.
    // Without that, two calls could order them differently and the search order would not match
    // the rows.
    std::stable_sort(children.begin(), children.end(),
                     [](const TOracleModuleBase *a, const TOracleModuleBase *b) { return a->CompareTo(b, false) < 0; });
    return children;
}

// Makes the direct child rows once. Null and rows already done are accepted and ignored, so
// callers need not check first.
void TFramePropExplorer::makeChildren(QTreeWidgetItem *node)
{
    // Only a node whose children are not made yet shows the sign regardless.
    if (!node || node->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
        return;
    const QList<TOracleModuleBase *> children = displayChildren(ItemOf(node));
    // The children join the tree in one insertion; rows filtered out are hidden
    // once they are in it.
    QList<QTreeWidgetItem *> made;
    made.reserve(children.size());
    // An item that already has a row is passed over, as a second row would replace the first in
    // the lookup.
    for (const TOracleModuleBase *child : children)
        if (!m_objectNodes.contains(child))
            made << newDetachedNode(child);
    node->addChildren(made);
    // Hiding works only for rows that are in a tree, so it follows addChildren.
    for (QTreeWidgetItem *child : std::as_const(made))
        if (!m_module->FilterObject(ItemOf(child)))
            child->setHidden(true);
    // Marks the children as made, also when there are none; the expand sign then depends on real
    // child rows. Without this, each call would go through the children again.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Goes up until it meets a row that exists, then makes the children level by level on the way
// back. For an item three levels below a lone root, three calls of makeChildren follow. An item
// that is not shown, such as a grouping object, gives nullptr.
QTreeWidgetItem *TFramePropExplorer::MakeNodeOf(const TOracleModuleBase *item)
{
    if (!item)
        return nullptr;
    if (QTreeWidgetItem *node = m_objectNodes.value(item))
        return node;
    const TOracleModuleBase *parent = displayParent(item);
    QTreeWidgetItem *parentNode = parent ? MakeNodeOf(parent) : nullptr;
    makeChildren(parentNode);
    return m_objectNodes.value(item);
}

// Makes every row in one go without expanding any, whereas ExpandAll works in slices. A list of
// pending rows takes the place of recursion, so the depth of the tree does not matter.
void TFramePropExplorer::MakeAllNodes()
{
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < vt->topLevelItemCount(); ++i)
        pending << vt->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        makeChildren(node);
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
}

// Lists the items as the full tree would show them, working from the items and not the rows, so
// that a search reaches rows not made yet without making them.
QList<const TOracleModuleBase *> TFramePropExplorer::shownItemsInOrder() const
{
    QList<const TOracleModuleBase *> items;
    const TOracleModuleFile *root = m_module->ModuleLoader()->ModuleObject();
    if (!root)
        return items;
    // A row filtered out hides the rows below it.
    QList<const TOracleModuleBase *> pending{root};
    while (!pending.isEmpty()) {
        const TOracleModuleBase *item = pending.takeLast();
        // Skipping the item before its children are collected drops the whole branch.
        if (!m_module->FilterObject(item))
            continue;
        items << item;
        const QList<TOracleModuleBase *> children = displayChildren(item);
        // The last entry is taken first, so children are added from last to first: C, B, A go in,
        // then A and all below it come out before B.
        for (qsizetype i = children.size(); i-- > 0;)
            pending << children.at(i);
    }
    return items;
}

// Starts the tree afresh with only the root row. The expansion is stopped first because its
// pending list points to rows about to be deleted, and both lookups are emptied for the same
// reason.
void TFramePropExplorer::buildTree()
{
    StopExpandAll();
    m_rowFonts.clear();
    vt->clear();
    m_objectNodes.clear();
    m_nodeIds.clear();
    m_currentNode = nullptr;
    if (TOracleModuleFile *root = m_module->ModuleLoader()->ModuleObject())
        newNode(root, nullptr);
}

// --- Expand All

void TFramePropExplorer::ExpandAll(QTreeWidgetItem *node)
{
    // Also raises the run number, so the number captured below belongs to this run alone.
    StopExpandAll();
    if (!node)
        return;
    m_expandTop = node;
    m_expandPending = {node};
    m_expandPanel = ShowFrameMessage(fmtWarning, QStringLiteral("Expanding all rows .."),
                                     QStringLiteral("The rows are made one part after the other; Escape stops."), 0);
    if (m_expandPanel) {
        m_expandPanel->AddButton(QStringLiteral("Abort"), 24, [this] { StopExpandAll(); });
        m_expandPanel->relayout();
    }
    // The first slice is posted, which lets the message with its Abort button appear before the
    // work begins.
    QTimer::singleShot(0, this, [this, run = m_expandRun] { expandAllStep(run); });
}

void TFramePropExplorer::expandAllStep(quint64 run)
{
    // A posted step cannot be called back, so it carries its run number. If run 5 was stopped, the
    // counter stands at 6 and a late step of run 5 ends here without touching its rows.
    if (run != m_expandRun || m_expandPending.isEmpty())
        return;
    // The rows are made for a slice of time, then the events that came meanwhile
    // (keys, paints) are answered before the next slice.
    QElapsedTimer slice;
    slice.start();
    // The time is looked at between rows, so a single row with very many children can take a slice
    // past 40 ms.
    while (!m_expandPending.isEmpty() && slice.elapsed() < 40) {
        QTreeWidgetItem *node = m_expandPending.takeLast();
        makeChildren(node);
        // Only rows that have or may have children are added; plain leaves would cost a turn for
        // nothing. Going backwards means the first child is handled next.
        for (int i = node->childCount(); i-- > 0;)
            if (node->child(i)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || node->child(i)->childCount() > 0)
                m_expandPending << node->child(i);
    }
    if (!m_expandPending.isEmpty()) {
        QTimer::singleShot(0, this, [this, run] { expandAllStep(run); });
        return;
    }
    // Every row is made: the tree lays them out once.
    QTreeWidgetItem *top = m_expandTop;
    // Silences the handlers of expanded and collapsed rows during the mass opening. It must be
    // cleared right after, or the buttons would no longer follow the user.
    m_quietExpand = true;
    top->setExpanded(true);
    vt->expandRecursively(vt->indexFromItem(top));
    m_quietExpand = false;
    // Also ends a run that finished normally: it takes the message away and updates the buttons.
    StopExpandAll();
}

// Can be called at any time, with or without a run. Whatever deletes rows must call it first,
// since the pending list and the top row are plain pointers.
void TFramePropExplorer::StopExpandAll()
{
    // A step already asked for belongs to the run stopped now.
    ++m_expandRun;
    m_expandPending.clear();
    m_expandTop = nullptr;
    // The message panel is let go once and the pointer cleared, so a second stop does not touch
    // it.
    if (m_expandPanel)
        m_expandPanel->release();
    m_expandPanel = nullptr;
    // Cleanup may come before createLayout has made the buttons.
    if (btnExpandAll)
        updateButtons();
}

// Takes a row and all rows below it out of the lookups. It must run before the row is deleted,
// because it walks the children and reads their ids. The item serves only as a key and is not
// looked into.
void TFramePropExplorer::forgetSubtree(QTreeWidgetItem *node)
{
    for (int i = 0; i < node->childCount(); ++i)
        forgetSubtree(node->child(i));
    m_objectNodes.remove(ItemOf(node));
    if (const TExplorerNode *row = explorerNode(node))
        m_nodeIds.remove(row->id());
    if (m_currentNode == node)
        m_currentNode = nullptr;
}

// Brings the tree in line after the loader reports a change to one item. An item whose row is not
// made yet usually needs nothing, as its row will read the current state later.
void TFramePropExplorer::moduleChanged(TOracleModuleBase *item, int changetype)
{
    QTreeWidgetItem *node = m_objectNodes.value(item);
    switch (changetype) {
    case omctAdded:
        // A parent whose children are not made yet makes the new one with them.
        if (!node && item->Parent())
            if (QTreeWidgetItem *parentNode = m_objectNodes.value(displayParent(item))) {
                // If the children are not made, making them now brings the new item along; adding
                // a single row instead would leave its siblings missing. If they are made, the new
                // row is added after them.
                if (parentNode->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
                    makeChildren(parentNode);
                else
                    newNode(item, parentNode);
                // Opens the parent so that the new row can be seen.
                parentNode->setExpanded(true);
            }
        break;
    case omctDeleted:
        if (node) {
            // The expansion may still hold this row or one below it in its pending list.
            StopExpandAll();
            forgetSubtree(node);
            // Deleting the row takes it out of the tree and deletes the rows below it, which is
            // why the whole subtree was forgotten first.
            delete node;
            // Another row may be current now, so the path bar and the panel are brought up to
            // date.
            focusChanged();
        }
        break;
    case omctChanged:
        if (node)
            styleNode(node);
        break;
    }
}

// The mode is kept in the module, since FilterObject decides from it. It is set before applyFilter
// asks. The check marks are set here because createActions also calls this without a click.
void TFramePropExplorer::SetFilterMode(int mode)
{
    m_module->setFilterMode(TOraclePropertyFilterMode(mode));
    actShowAll->setChecked(mode == efmAll);
    actHideDefault->setChecked(mode == efmChangedPropsOnly);
    actObjectsOnly->setChecked(mode == efmObjectsOnly);
    applyFilter();
}

// Goes through the rows that exist; later ones are tested when they are made. Each row gets its
// own flag even below a hidden parent, so showing the parent again needs no further work.
void TFramePropExplorer::applyFilter()
{
    const std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *node) {
        node->setHidden(!m_module->FilterObject(ItemOf(node)));
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (int i = 0; i < vt->topLevelItemCount(); ++i)
        walk(vt->topLevelItem(i));
}

void TFramePropExplorer::ShowApiInfo(bool show)
{
    apiPanel->ApplyEditorSettings();
    apiPanel->setVisible(show);
}

// Runs even when the panel is hidden, because the answer of Refresh also decides whether the edit
// button is enabled.
void TFramePropExplorer::RefreshApiInfo()
{
    TOracleModuleBase *item = ItemOf(vt->currentItem());
    const bool isProperty = apiPanel->Refresh(item);
    btnEditProperty->setEnabled(isProperty);
}

// Qt gives the selected rows in no promised order. The tree is walked only when more than one is
// selected, which spares large trees the walk in the common case.
QTreeWidgetItem *TFramePropExplorer::firstSelected() const
{
    const QList<QTreeWidgetItem *> selected = vt->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    if (selected.size() == 1)
        return selected.constFirst();
    // The first in tree order.
    for (QTreeWidgetItemIterator it(vt); *it; ++it)
        if ((*it)->isSelected())
            return *it;
    return selected.constFirst();
}

// A row whose children are not made yet counts as having some. hasChildren is false without a
// node, so the tests after it never reach a null pointer.
void TFramePropExplorer::updateButtons()
{
    QTreeWidgetItem *node = firstSelected();
    const bool hasChildren =
        node && (node->childCount() > 0 || node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
    btnExpand->setEnabled(hasChildren && !node->isExpanded());
    btnExpandAll->setEnabled(hasChildren);
    btnCollapse->setEnabled(hasChildren && node->isExpanded());
    btnCollapseAll->setEnabled(hasChildren && node->isExpanded());
}

// Several changes in a row give one update: the first posts it, and the others find the flag set
// and return.
void TFramePropExplorer::focusChanged()
{
    // The tree finishes its own handling first.
    if (m_focusPosted)
        return;
    m_focusPosted = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a change caused by the update itself is posted again and
        // not lost.
        m_focusPosted = false;
        updatePathBar();
        RefreshApiInfo();
    });
}

// Walks from the current row to the root and puts each link in front, so the bar reads from the
// module down. Without a current row the bar is empty.
void TFramePropExplorer::updatePathBar()
{
    QTreeWidgetItem *node = vt->currentItem();
    m_currentNode = node;
    QStringList links;
    for (QTreeWidgetItem *n = node; n; n = n->parent()) {
        const TOracleModuleBase *item = ItemOf(n);
        // The link carries the row's id and not its address, so following it after the row is gone
        // finds nothing instead of a deleted row.
        links.prepend(RowPathLink(explorerNode(n)->id(), item->ImageIndex(), item->DisplayName()));
    }
    m_pathHtml = links.join(QStringLiteral(" &gt; "));
    pathBar->setHtml(m_pathHtml);
}

// A link that holds no id, or the id of a row deleted since, is ignored.
void TFramePropExplorer::PathLinkClicked(const QString &link)
{
    const std::optional<quint64> id = RowIdOfPathLink(link);
    QTreeWidgetItem *node = id ? m_nodeIds.value(*id) : nullptr;
    if (!node)
        return;
    selectOnly(node);
}

void TFramePropExplorer::selectOnly(QTreeWidgetItem *node)
{
    SelectOnlyRow(vt, node);
}

// Opens what suits the row: a canvas its own viewer, a property the property viewer, a line the
// viewer of the property it belongs to. Rows of other kinds do nothing.
void TFramePropExplorer::openViewer(QTreeWidgetItem *node)
{
    TOracleModuleBase *item = ItemOf(node);
    if (auto *canvas = dynamic_cast<TOracleModuleCanvas *>(item)) {
        if (canvasViewerRoute())
            canvasViewerRoute()(m_module, canvas);
    } else if (auto *prop = dynamic_cast<TOracleModuleProperty *>(item)) {
        if (propertyViewerRoute())
            propertyViewerRoute()(m_module, prop, 0);
    } else if (auto *line = dynamic_cast<TOracleModuleLine *>(item)) {
        // A line cannot be shown alone, so its property is opened with the line's place in it.
        auto *owner = dynamic_cast<TOracleModuleProperty *>(line->Parent());
        if (owner && propertyViewerRoute())
            propertyViewerRoute()(m_module, owner, owner->Lines().empty() ? 1 : [&] {
                // Finds the line by its address, as two lines may hold the same text. Places count
                // from 1: the third line stands at index 2 and gives 3. A property opened as a
                // whole passes 0 instead.
                int index = 0;
                for (const auto &l : owner->Lines()) {
                    if (l.get() == line)
                        break;
                    ++index;
                }
                return index + 1;
            }());
    }
}

// The actions are shared by all menus, so each call sets their state and connects them anew to
// this item. Without cutting the old connections, one click would also act on items of earlier
// menus. The menu is new each time and the caller sees to its deletion.
QMenu *TFramePropExplorer::ContextMenuFor(QTreeWidgetItem *node)
{
    TOracleModuleBase *item = ItemOf(node);
    auto *obj = dynamic_cast<TOracleModuleObject *>(item);
    auto *prop = dynamic_cast<TOracleModuleProperty *>(item);
    const bool isLine = dynamic_cast<TOracleModuleLine *>(item) != nullptr;
    // The module itself has no parent and cannot be deleted, nor can a picture row.
    actDeleteObject->setEnabled(obj && !canvasOf(obj) && obj->Parent());
    actInheritProperty->setEnabled(prop != nullptr);
    actCopyValue->setEnabled(prop || isLine);
    actCopyPath->setEnabled(item != nullptr);
    actCopyRows->setEnabled(CanCopy());
    auto *menu = new QMenu(vt);
    menu->addAction(actDeleteObject);
    menu->addAction(actCreateObject);
    menu->addSeparator();
    menu->addAction(actCopyRows);
    menu->addAction(actCopyValue);
    menu->addAction(actCopyPath);
    menu->addSeparator();
    menu->addAction(actInheritProperty);
    // The entries act on the item the menu was opened for.
    disconnect(actDeleteObject, &QAction::triggered, nullptr, nullptr);
    disconnect(actInheritProperty, &QAction::triggered, nullptr, nullptr);
    disconnect(actCopyValue, &QAction::triggered, nullptr, nullptr);
    disconnect(actCopyPath, &QAction::triggered, nullptr, nullptr);
    if (obj)
        ConnectPageAction(this, actDeleteObject, [this, obj] {
            obj->DeleteObject(this);
            obj->Free();
        });
    if (prop)
        ConnectPageAction(this, actInheritProperty, [this, prop] { prop->InheritProperty(this); });
    if (item) {
        connect(actCopyValue, &QAction::triggered, this, [item] {
            QApplication::clipboard()->setText(HighlightMarkersToPlainText(item->DisplayValueHL()));
        });
        connect(actCopyPath, &QAction::triggered, this,
                [item] { QApplication::clipboard()->setText(item->GetPath(true, false, QLatin1Char('\\'))); });
    }
    return menu;
}

// Returning true keeps a key from the tree. Return, Left and Right are kept even when nothing
// comes of them, so the tree's own handling never mixes in.
bool TFramePropExplorer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vt && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QTreeWidgetItem *current = vt->currentItem();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (QTreeWidgetItem *node = firstSelected()) {
                if (auto *prop = dynamic_cast<TOracleModuleProperty *>(ItemOf(node))) {
                    if (propertyViewerRoute())
                        propertyViewerRoute()(m_module, prop, 0);
                } else if (canvasOf(ItemOf(node))) {
                    // A picture row opens its viewer as a double click does.
                    openViewer(node);
                }
            }
            return true;
        }
        // Left goes straight to the parent row, open or not, where the tree would first close an
        // open row.
        if (key->key() == Qt::Key_Left && key->modifiers() == Qt::NoModifier) {
            if (current && current->parent())
                selectOnly(current->parent());
            return true;
        }
        // Right opens the row and moves to its first child in one press. Children hidden by the
        // filter are passed over; if all are hidden the selection stays.
        if (key->key() == Qt::Key_Right && key->modifiers() == Qt::NoModifier) {
            if (current) {
                makeChildren(current);
                current->setExpanded(true);
                for (int i = 0; i < current->childCount(); ++i)
                    if (!current->child(i)->isHidden()) {
                        selectOnly(current->child(i));
                        break;
                    }
            }
            return true;
        }
    }
    return TApplicationFrame::eventFilter(watched, event);
}

// --- saving, closing and exports

void TFramePropExplorer::DoShow()
{
    // Catches changes made while the page was hidden, when the application handler passes it over.
    RecheckFile();
}

// Tells the user once about each new state of the file. It only informs: the module is neither
// reloaded nor changed.
void TFramePropExplorer::RecheckFile()
{
    const TOracleModuleLoader *loader = m_module ? m_module->ModuleLoader() : nullptr;
    // A load under way stamps the file itself.
    if (!loader || loader->IsRunning() || !loader->ModuleObject() || !loader->ChangedOnDisk()) {
        // With the file in step again, for instance after a save, the memory is cleared so that
        // the next change is told.
        m_toldDiskChange = FileStamp();
        return;
    }
    const FileStamp now = FileStamp::of(loader->Filename());
    // The same state is not told twice: a change to state A gives a message, coming back to the
    // page with A still there gives none, and a further change to B gives one again.
    if (now == m_toldDiskChange)
        return;
    m_toldDiskChange = now;
    ShowFrameMessage(fmtWarning, QStringLiteral("Changed on disk"),
                     QDir::toNativeSeparators(loader->Filename())
                         + QStringLiteral(" changed on disk since it was opened. The page shows the module as it "
                                          "was read; a save asks before it replaces the file."),
                     0);
}

// Returns true only when the module was written. The answer to a file changed on disk can also
// lead to SaveModuleAs, whose result is then passed on.
bool TFramePropExplorer::SaveModule()
{
    const TOracleModuleLoader *loader = m_module->ModuleLoader();
    switch (ConfirmSaveOverFile(this, loader->Filename(), loader->DiskStamp())) {
    case TDiskChangeAnswer::Cancel:
        return false;
    case TDiskChangeAnswer::SaveAs:
        return SaveModuleAs();
    case TDiskChangeAnswer::Overwrite:
        break;
    }
    m_module->SaveModule();
    vt->viewport()->update();
    // Whether a row is red depends on the item's changed state, which a save can alter without a
    // signal for each item. Only rows already made are visited; the others read the state later.
    for (QTreeWidgetItemIterator it(vt); *it; ++it)
        styleNode(*it);
    ShowFrameMessage(fmtSuccess, QStringLiteral("Module saved successfully"),
                     QStringLiteral("The module successfully saved to ") + m_module->Filename() + QLatin1Char('.'), 2000);
    return true;
}

// Returns false when the user gives up, and writes nothing in that case.
bool TFramePropExplorer::SaveModuleAs()
{
    TOracleModuleLoader *loader = m_module->ModuleLoader();
    QStringList filters;
    for (const auto &type : loader->GetFileDialogTypes())
        filters << type.first;
    filters << QStringLiteral("All Files (*.*)");
    QString file;
    for (;;) {
        // Made anew in each round, so every try starts from the loader's current file name and
        // type.
        std::unique_ptr<QFileDialog> dialog(
            newSaveDialog(this, QStringLiteral("Save file as .. "), QFileInfo(loader->Filename()).suffix(), filters));
        dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
        dialog->selectFile(loader->Filename());
        if (!ExecuteFileDialog(*dialog) || dialog->selectedFiles().isEmpty())
            return false;
        file = dialog->selectedFiles().constFirst();
        // Another file ends the loop, since the stamp of the opened file says nothing about it.
        // Comparing as QFileInfo and not as text lets different spellings of one path count as the
        // same file.
        if (QFileInfo(file) != QFileInfo(loader->Filename()))
            break;
        const TDiskChangeAnswer answer = ConfirmSaveOverFile(this, file, loader->DiskStamp());
        if (answer == TDiskChangeAnswer::Cancel)
            return false;
        // The remaining answer, to save elsewhere, goes round again and opens the dialog once
        // more.
        if (answer == TDiskChangeAnswer::Overwrite)
            break;
    }
    m_module->SaveAsModule(file);
    // The save can alter the changed state of the items, so the rows are drawn again as in
    // SaveModule.
    for (QTreeWidgetItemIterator it(vt); *it; ++it)
        styleNode(*it);
    ShowFrameMessage(fmtSuccess, QStringLiteral("Module saved successfully"),
                     QStringLiteral("The module successfully saved to ") + file + QLatin1Char('.'), 2000);
    return true;
}

// The menu passes an empty name; a caller that already knows the target gives it here.
void TFramePropExplorer::ExportTo(QAction *exportAction, const QString &filename)
{
    using Module = TPropExplorerApplicationModule;
    // Each entry joins the action, the format, the message and the export function with the module
    // already bound as its object. RunExportAction finds the entry by the action, so a new export
    // needs an entry here as well as an action in createActions.
    const QList<TExportAction> exports = {
        {actExportHTML, tofHTML, QStringLiteral("Module exported to HTML"),
         std::bind_front(&Module::ExportToHTML, m_module)},
        {actExportText, tofTXT, QStringLiteral("Module exported to TXT"),
         std::bind_front(&Module::ExportToTEXT, m_module)},
        {actExportXML, tofXML, QStringLiteral("Module exported to XML"),
         std::bind_front(&Module::ExportToXML, m_module)},
        {actExportJSON, tofJSON, QStringLiteral("Module exported to JSON"),
         std::bind_front(&Module::ExportToJSON, m_module)},
        {actExportExcel, tofExcel, QStringLiteral("Module exported to Excel"),
         std::bind_front(&Module::ExportToEXCEL, m_module)},
    };
    RunExportAction(this, exports, exportAction, filename, QStringLiteral("The file was saved to "));
}

// Answers whether the page may go, and on yes already stops its work and empties the tree. After
// true the caller must go on closing, as nothing is left to show.
bool TFramePropExplorer::CanClose()
{
    TOracleModuleLoader *loader = m_module ? m_module->ModuleLoader() : nullptr;
    if (loader && loader->IsChanged()) {
        // Brings the page forward, so that the user sees which module the question is about.
        Show();
        const auto answer = QMessageBox::question(this, Title(),
                                                  QStringLiteral("There are unsaved changes. Do you want to save them?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        switch (answer) {
        case QMessageBox::Yes:
            // Saving goes through the file dialog. Giving up there counts as not closing, so the
            // changes are kept.
            if (!SaveModuleAs())
                return false;
            break;
        case QMessageBox::No:
            break;
        case QMessageBox::Cancel:
            return false;
        default:
            throw SystemException(QStringLiteral("Unhandled dialog return."));
        }
    }
    // Reached only when closing is settled. Before this point the page must stay intact, since the
    // user may still cancel.
    StopExpandAll();
    cancelLoad();
    m_objectNodes.clear();
    m_nodeIds.clear();
    m_currentNode = nullptr;
    vt->clear();
    return true;
}

bool TFramePropExplorer::CanCopy() const
{
    return !vt->selectedItems().isEmpty();
}

void TFramePropExplorer::Copy()
{
    // An empty result leaves the clipboard as it was.
    const QString text = TreeSelectionText(*vt, colName);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// --- find

bool TFramePropExplorer::ShowFindDialog(TFrameFindDialog *bar)
{
    return DockResultFindBar(this, m_findDialog, bar, m_find, TFindBarWholeWords::fbwObjectNames);
}

void TFramePropExplorer::FindDialogClosed(TFrameFindDialog *bar)
{
    ResultFindBarClosed(m_findDialog, bar, vt);
}

// With the object names option, only objects count and values are not searched. Otherwise either
// the name or the value may match; the value is stripped of its highlight markers so that they
// cannot split a word.
bool TFramePropExplorer::matches(const TOracleModuleBase *item) const
{
    if (m_find.objectNamesOnly)
        return dynamic_cast<const TOracleModuleObject *>(item) && m_find.foundIn(item->DisplayName());
    return m_find.foundIn(item->DisplayName()) || m_find.foundIn(HighlightMarkersToPlainText(item->DisplayValueHL()));
}

// Searches the items, then makes only the rows needed to reach the hit. fromStart means from the
// edge the search sets out from: the first row going forward, the last going backward.
bool TFramePropExplorer::find(bool forward, bool fromStart)
{
    // The rows not filtered out in display order, also those not made yet.
    const QList<const TOracleModuleBase *> shown = shownItemsInOrder();
    if (shown.isEmpty())
        return false;
    // start is the place just before the first row looked at. With 10 rows, a forward search from
    // the edge starts at -1, a backward one at 10, and a search from the fifth row at 4.
    qsizetype start = -1;
    if (!fromStart) {
        // The current row may be missing or filtered out; the search then goes on from the first
        // row.
        start = shown.indexOf(ItemOf(vt->currentItem()));
        if (start < 0)
            start = 0;
    } else if (!forward) {
        start = shown.size();
    }
    // From the beginning the first node itself may match.
    const qsizetype found =
        NextMatchingRow(shown.size(), start, forward, [&](qsizetype i) { return matches(shown[i]); });
    if (found < 0)
        return false;
    // The hit may lie in a part of the tree never opened, so its row and those above it are made
    // first.
    QTreeWidgetItem *node = MakeNodeOf(shown[found]);
    if (!node)
        return false;
    selectOnly(node);
    return true;
}

// The text and options are stored in m_find before the search, so that FindNext and FindPrevious
// can repeat it later without being given them.
bool TFramePropExplorer::FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(true, true));
}

// Repeats the stored search in either direction. The shared helper says through fromEdge whether
// to go on from the current row or begin again at the edge.
void TFramePropExplorer::findAgain(bool backwards)
{
    FindAgainInRows(*this, m_findDialog, m_find, backwards,
                    [this, backwards](bool fromEdge) { return find(!backwards, fromEdge); });
}

void TFramePropExplorer::FindNext()
{
    findAgain(false);
}

// Takes over the text as it stands in the find bar and goes on from the current row, which itself
// is not looked at first.
bool TFramePropExplorer::FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(true, false));
}

void TFramePropExplorer::FindPrevious()
{
    findAgain(true);
}

// The same as FindNextText, going up.
bool TFramePropExplorer::FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(false, false));
}

// Backward together with from the edge means beginning at the last row, so the last match is found
// first.
bool TFramePropExplorer::FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(false, true));
}
