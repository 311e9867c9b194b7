#include "modules/compare/pages/devcompareframe.h"

#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "core/tasks/tasklist.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleproperty.h"
#include "modules/common/exportactions.h"
#include "modules/common/pagehelpers.h"
#include "modules/compare/devcomparemodule.h"
#include "modules/compare/pages/devcompareeditor.h"
#include "modules/compare/pages/devcompareparams.h"
#include "modules/compare/pages/devcomparesavedialog.h"
#include "modules/compare/pages/devcomparetreedelegate.h"
#include "modules/compare/pages/devcomparetreemodel.h"
#include "modules/compare/pages/pagehelpers.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/htmlpanel.h"
#include "shell/controls/vistabutton.h"
#include "shell/settings/qvarsettings.h"
#include "shell/framework/helptopics.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int QuickPathHeight = 25;

QString shortName(const QString &name)
{
    return QFileInfo(name).fileName().isEmpty() ? name : QFileInfo(name).fileName();
}

QString shortFolder(const QString &name)
{
    QString clean = name;
    while (clean.size() > 1 && (clean.endsWith(QLatin1Char('/')) || clean.endsWith(QLatin1Char('\\'))))
        clean.chop(1);
    return shortName(clean);
}

bool isObjectFileOrDirectory(const TOracleModuleComparerBase *node)
{
    return dynamic_cast<const TOracleModuleComparerObject *>(node)
           || dynamic_cast<const TOracleModuleComparerDirectory *>(node);
}

} // namespace

TDevCompareViewerRoutes &DevCompareViewerRoutes()
{
    // The module's own viewer pages; tests may put other routes in their place.
    static TDevCompareViewerRoutes routes{
        [](TDevCompareApplicationModule *module, TOracleModuleProperty *prop, int line) {
            module->ShowPropertyViewer(prop, line);
        },
        [](TDevCompareApplicationModule *module, TOracleModuleComparerProperty *prop, int line) {
            module->ShowPropertyViewer(prop, line);
        },
        [](TDevCompareApplicationModule *module, TOracleModuleComparerCanvas *canvas) {
            module->ShowCanvasViewer(canvas);
        },
    };
    return routes;
}

TFrameDevCompare::TFrameDevCompare(TApplicationModule *owner) : TApplicationFrame(owner)
{
    createActions();
    createLayout();
}

TFrameDevCompare::~TFrameDevCompare()
{
    // The editor outlives this part of the page: it must not call back into it.
    if (m_editor) {
        m_editor->OnDevCompareEditorSizeChange = nullptr;
        m_editor->OnDiffViewer = nullptr;
        m_editor->OnPropViewer = nullptr;
        m_editor->OnError = nullptr;
        m_editor->setCompareObject(nullptr);
    }
}

// --- construction

void TFrameDevCompare::createActions()
{
    const auto action = [this](const QString &caption, const QKeySequence &key = {}) {
        auto *a = new QAction(caption, this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    acFile = action(QStringLiteral("File Functions"), QKeySequence(Qt::ALT | Qt::Key_F));
    acOptions = action(QStringLiteral("Display Options"), QKeySequence(Qt::ALT | Qt::Key_O));
    acSave = action(QStringLiteral("Save / Save as ... "), QKeySequence(Qt::CTRL | Qt::Key_S));
    acSaveAsDummy = new QAction(QStringLiteral("Save as"), this);
    acSaveAsDummy->setVisible(false);
    acReload = action(QStringLiteral("Reload"), QKeySequence(Qt::Key_F5));
    acExportHTML = action(QStringLiteral("Export to HTML"));
    acExportTXT = action(QStringLiteral("Export to Text"));
    acExportXML = action(QStringLiteral("Export to XML"));
    acExportXLS = action(QStringLiteral("Export to Excel"));
    acExportJSON = action(QStringLiteral("Export to JSON"));
    acExportDB = action(QStringLiteral("Export to Database"));
    acPrint = action(QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    acOptionShowUnchanged = action(QStringLiteral("Show Unchanged Objects/Properties"), QKeySequence(Qt::CTRL | Qt::Key_U));
    acOptionShowAll = action(QStringLiteral("Show All"), QKeySequence(Qt::CTRL | Qt::Key_1));
    acOptionHideDefProp = action(QStringLiteral("Hide Default Properties"), QKeySequence(Qt::CTRL | Qt::Key_2));
    acOptionObjectsOnly = action(QStringLiteral("Show Objects Only"), QKeySequence(Qt::CTRL | Qt::Key_3));
    acOptionShowHierarchical = action(QStringLiteral("Show &Hierarchical"), QKeySequence(Qt::CTRL | Qt::Key_H));
    acOptionShowFlat = action(QStringLiteral("Show F&lat"), QKeySequence(Qt::CTRL | Qt::Key_L));
    acOptionShowQuickPath = action(QStringLiteral("Show Quick Path"));
    acOptionShowEditor = action(QStringLiteral("Show Compare Editor Panel"), QKeySequence(Qt::Key_F12));
    acCloseDialogs = action(QString(), QKeySequence(Qt::Key_Escape));

    acExportXLS->setEnabled(false);
    acExportDB->setEnabled(false);
    acPrint->setEnabled(false);
    acOptionShowUnchanged->setCheckable(true);
    for (QAction *a : {acOptionShowAll, acOptionHideDefProp, acOptionObjectsOnly, acOptionShowHierarchical,
                       acOptionShowFlat, acOptionShowQuickPath, acOptionShowEditor})
        a->setCheckable(true);
    m_filterGroup = new QActionGroup(this);
    m_filterGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : {acOptionShowAll, acOptionHideDefProp, acOptionObjectsOnly})
        m_filterGroup->addAction(a);
    m_displayGroup = new QActionGroup(this);
    m_displayGroup->addAction(acOptionShowHierarchical);
    m_displayGroup->addAction(acOptionShowFlat);
    acOptionShowHierarchical->setChecked(true);
    acOptionShowQuickPath->setChecked(true);
    acOptionShowEditor->setChecked(true);

    connect(acFile, &QAction::triggered, this, [this] { ShowPopupForAction(acFile); });
    connect(acOptions, &QAction::triggered, this, [this] { ShowPopupForAction(acOptions); });
    connect(acSave, &QAction::triggered, this, [this] { RunShowingErrors([this] { SaveChangedModules(false); }); });
    connect(acReload, &QAction::triggered, this, [this] { RunShowingErrors([this] { Reload(); }); });
    connect(acExportHTML, &QAction::triggered, this, [this] { runExport(QStringLiteral("HTML")); });
    connect(acExportTXT, &QAction::triggered, this, [this] { runExport(QStringLiteral("TXT")); });
    connect(acExportXML, &QAction::triggered, this, [this] { runExport(QStringLiteral("XML")); });
    connect(acExportXLS, &QAction::triggered, this, [this] { runExport(QStringLiteral("XLS")); });
    connect(acExportJSON, &QAction::triggered, this, [this] { runExport(QStringLiteral("JSON")); });
    connect(acOptionShowUnchanged, &QAction::triggered, this, [this](bool checked) {
        m_module->setShowUnchangedObjAndProps(checked);
        QvarSettings().setDevCompareShowUnchangedObjAndProps(checked);
        QvarSettings().SaveSettings();
        applyFilter();
    });
    connect(acOptionShowAll, &QAction::triggered, this, [this] { setFilterMode(efmAll); });
    connect(acOptionHideDefProp, &QAction::triggered, this, [this] { setFilterMode(efmChangedPropsOnly); });
    connect(acOptionObjectsOnly, &QAction::triggered, this, [this] { setFilterMode(efmObjectsOnly); });
    const auto display = [this](bool hierarchical) {
        m_module->setShowHierarchical(hierarchical);
        QvarSettings().setDevCompareShowHierarchical(hierarchical);
        QvarSettings().SaveSettings();
        BuildTree();
    };
    connect(acOptionShowHierarchical, &QAction::triggered, this, [display] { display(true); });
    connect(acOptionShowFlat, &QAction::triggered, this, [display] { display(false); });
    connect(acOptionShowQuickPath, &QAction::toggled, this, [this](bool on) { m_pnPath->setVisible(on); });
    connect(acOptionShowEditor, &QAction::toggled, this, [this] { updateEditorVisibility(); });
    connect(acCloseDialogs, &QAction::triggered, this, [this] {
        StopExpandAll();
        StopFind();
        if (m_findDialog)
            m_findDialog->Close();
    });
}

void TFrameDevCompare::createLayout()
{
    auto *outer = new QVBoxLayout(ClientWidget());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    outer->addLayout(middle, 1);

    m_pnSidebar = new QWidget(ClientWidget());
    m_pnSidebar->setObjectName(QStringLiteral("pnSidebar"));
    m_pnSidebar->setFixedWidth(43);
    auto *side = new QVBoxLayout(m_pnSidebar);
    side->setContentsMargins(4, 4, 4, 4);
    side->setSpacing(2);
    const auto speed = [&](const QString &hint, int glyph, const QString &text) {
        return AddStripButton(m_pnSidebar, side, hint, text, glyph);
    };
    m_sbExpand = speed(QStringLiteral("Expand"), -1, QStringLiteral("+"));
    m_sbExpandAll = speed(QStringLiteral("Expand All"), -1, QStringLiteral("++"));
    m_sbCollapse = speed(QStringLiteral("Collapse"), -1, QStringLiteral("-"));
    m_sbCollapseAll = speed(QStringLiteral("Collapse All"), -1, QStringLiteral("--"));
    side->addSpacing(8);
    m_sbPropertyView = speed(QStringLiteral("View/Edit currently focused property"), 12, QStringLiteral("V"));
    m_sbRemoveItem = speed(QStringLiteral("Hide/Remove selected items from compare results"), 69, QStringLiteral("X"));
    side->addStretch(1);
    for (QToolButton *b : {m_sbExpand, m_sbExpandAll, m_sbCollapse, m_sbCollapseAll, m_sbPropertyView})
        b->setEnabled(false);
    middle->addWidget(m_pnSidebar);

    m_tree = new QTreeView(ClientWidget());
    m_tree->setObjectName(QStringLiteral("vt"));
    m_model = new TDevCompareTreeModel(m_tree);
    m_model->setFileHold([this](const TOracleModuleComparerFile *file) { return holdsFile(file); });
    m_tree->setModel(m_model);
    m_delegate = new TDevCompareTreeDelegate(m_tree, m_model);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setUniformRowHeights(false);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setMouseTracking(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setSectionsMovable(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->resizeSection(dccName, 300);
    m_tree->header()->resizeSection(dccChange, 75);
    m_tree->header()->resizeSection(dccChange2, 75);
    for (int c : {dccValueOld, dccValueBase, dccValueNew})
        m_tree->header()->resizeSection(c, 150);
    m_tree->setColumnHidden(dccValueBase, true);
    m_tree->setColumnHidden(dccChange2, true);
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    middle->addWidget(m_tree, 1);

    m_pnPath = new QWidget(ClientWidget());
    m_pnPath->setObjectName(QStringLiteral("pnPath"));
    m_pnPath->setFixedHeight(QuickPathHeight);
    outer->addWidget(m_pnPath);

    m_editor = new TFrameDevCompareEditor(ClientWidget());
    m_editor->setObjectName(QStringLiteral("dcEditor"));
    m_editor->hide();
    outer->addWidget(m_editor);

    m_vtMenu = new QMenu(m_tree);
    pmCopyPath = m_vtMenu->addAction(QStringLiteral("Copy Object Path to Clibpoard"));
    m_vtMenu->addSeparator();
    pmDeleteObject = m_vtMenu->addAction(QStringLiteral("Delete Object"));
    pmInheritProperty = m_vtMenu->addAction(QStringLiteral("Inherit Property"));
    pmDeleteObject->setEnabled(false);
    pmInheritProperty->setEnabled(false);
    m_vtMenu->addSeparator();
    pmHideSelected = m_vtMenu->addAction(QStringLiteral("Hide Selected Compare Results"));
    connect(pmCopyPath, &QAction::triggered, this, [this] { copyPath(); });
    connect(pmHideSelected, &QAction::triggered, this, [this] { HideSelectedRows(); });

    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex at = m_tree->indexAt(pos);
        if (!at.isValid())
            return;
        m_vtMenu->setProperty("row", QVariant::fromValue(m_model->idOf(at.siblingAtColumn(0))));
        m_vtMenu->popup(m_tree->viewport()->mapToGlobal(pos));
    });
    connect(m_sbExpand, &QToolButton::clicked, this, [this] {
        m_tree->expand(m_tree->selectionModel()->selectedRows().value(0));
        updateSidebarButtons();
    });
    connect(m_sbExpandAll, &QToolButton::clicked, this,
            [this] { ExpandAll(m_tree->selectionModel()->selectedRows().value(0)); });
    connect(m_sbCollapse, &QToolButton::clicked, this, [this] {
        m_tree->collapse(m_tree->selectionModel()->selectedRows().value(0));
        updateSidebarButtons();
    });
    connect(m_sbCollapseAll, &QToolButton::clicked, this, [this] {
        StopExpandAll();
        const QModelIndex first = m_tree->selectionModel()->selectedRows().value(0);
        QList<QModelIndex> pending{first};
        while (!pending.isEmpty()) {
            const QModelIndex index = pending.takeLast();
            m_tree->collapse(index);
            for (int r = 0; r < m_model->rowCount(index); ++r)
                pending << m_model->index(r, 0, index);
        }
        updateSidebarButtons();
    });
    connect(m_sbPropertyView, &QToolButton::clicked, this, [this] { OpenRowViewer(m_tree->currentIndex()); });
    connect(m_sbRemoveItem, &QToolButton::clicked, this, [this] { HideSelectedRows(); });
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) { OpenRowViewer(index); });
    connect(m_tree, &QTreeView::expanded, this, [this] { updateSidebarButtons(); });
    // A file's rows made when first needed take the filter like every other row.
    connect(m_model, &TDevCompareTreeModel::rowsFetched, this, [this](const QModelIndex &parent) {
        // The rows are new, none hidden yet: only those the filter hides are told.
        if (m_module) {
            const bool hidden = rowHidden(parent);
            for (int r = 0; r < m_model->rowCount(parent); ++r)
                applyFilterTo(m_model->index(r, 0, parent), true, hidden);
        }
        if (const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(m_model->nodeAt(parent)))
            if (file->IsMarkedChangedOnDisk())
                showChangedOnDisk(file->ChangedOnDiskFile());
        updateSidebarButtons();
    });
    connect(m_tree, &QTreeView::collapsed, this, [this] { updateSidebarButtons(); });
    // A file shown is the last to be let go of, a file collapsed the first.
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &index) { m_model->fileShown(index); });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) { m_model->fileHidden(index); });
    // A file let go of shows its row closed: an open row would make its rows again.
    connect(m_model, &TDevCompareTreeModel::fileReleased, this,
            [this](const QModelIndex &index) { m_tree->collapse(index); });
    // Rows shown by an expansion may have longer names.
    connect(m_tree, &QTreeView::expanded, this, [this] { FitColumnsSoon(); });
    // A canvas opened by the person shows its picture, drawn now when the run left it
    // undrawn; after the current event, as the view is still opening the row.
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (m_openingRows > 0 || !m_model->picturesToDraw(index))
            return;
        QTimer::singleShot(0, this, [this, row = QPersistentModelIndex(index)] {
            if (row.isValid() && m_tree->isExpanded(row) && m_model->picturesToDraw(row))
                DrawPicturesOf(row);
        });
    });
    connect(m_tree->header(), &QHeaderView::sectionResized, this,
            [this](int column, int oldWidth, int newWidth) { ValueColumnResized(column, oldWidth, newWidth); });
}

void TFrameDevCompare::DoInit()
{
    HelpContext = helpcontext::CompareModules;
    m_module = dynamic_cast<TDevCompareApplicationModule *>(Module());
    if (!m_module)
        throw SystemException(QStringLiteral("Application Module is not of the expected type ")
                              + QStringLiteral("TDevCompareApplicationModule"));
    m_find.objectNamesOnly = true;
    setTabTitle(QStringLiteral("Compare"));
    setTitle(QStringLiteral("Compare"));
    setTitle2(QStringLiteral("(extraction running)"));
    setFilterMode(m_module->FilterMode());
    m_module->SetAsMainFrame(this);

    m_path = new THTMLPanel(m_pnPath);
    auto *pathLayout = new QVBoxLayout(m_pnPath);
    pathLayout->setContentsMargins(0, 2, 0, 0);
    pathLayout->addWidget(m_path);
    m_path->setFrameShape(QFrame::NoFrame);
    m_path->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_path->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_path->setFont(font());
    m_path->document()->setDefaultStyleSheet(TFormSharedComponents::QuickPathStyle());
    m_path->setOpenLinks(false);
    connect(m_path, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { followPathLink(url.toString()); });

    m_editor->OnDevCompareEditorSizeChange = [this](QObject *, int height) { editorSizeChanged(height); };
    m_editor->OnDiffViewer = [this](QObject *, TOracleModuleComparerBase *node) {
        if (auto *prop = dynamic_cast<TOracleModuleComparerProperty *>(node))
            ShowPropView(prop);
        else if (dynamic_cast<TOracleModuleComparerLine *>(node))
            ShowPropLineView(node);
    };
    m_editor->OnPropViewer = [this](QObject *, TOracleModuleBase *object) {
        auto &routes = DevCompareViewerRoutes();
        if (!routes.showProperty)
            return;
        viewerOpenedFor(m_editor->CompareObject());
        if (auto *prop = dynamic_cast<TOracleModuleProperty *>(object))
            routes.showProperty(m_module, prop, 0);
        else if (auto *line = dynamic_cast<TOracleModuleLine *>(object))
            routes.showProperty(m_module, line->ParentProperty(), line->Line());
    };
    m_editor->OnError = [this](const QString &message) {
        ShowFrameMessage(fmtError, QStringLiteral("Error!"), message, 0);
    };
    m_editor->OnChangedOnDisk = [this](const QString &path) {
        // The file's row tells which side changed (a folder compare's file is the
        // root of its rows).
        TOracleModuleComparerBase *node = m_editor->CompareObject();
        while (node && node->Parent())
            node = node->Parent();
        if (auto *file = dynamic_cast<TOracleModuleComparerFile *>(node))
            if (file->MarkIfChangedOnDisk())
                m_model->rowChanged(m_model->indexOfNode(file));
        showChangedOnDisk(path);
    };
    m_editor->ApplicationFrame = this;
    // Back from another program (a shell, a version control tool): the files may
    // have changed meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            RecheckFiles();
    });

    auto file = std::make_unique<TMenuButtonItem>();
    file->Action = acFile;
    file->Picture = bpFile;
    for (QAction *a : {acSave, static_cast<QAction *>(nullptr), acReload, static_cast<QAction *>(nullptr),
                       acExportHTML, acExportTXT, acExportXML, acExportXLS, static_cast<QAction *>(nullptr),
                       acExportDB, static_cast<QAction *>(nullptr), acPrint})
        file->AddItem(a);
    AddMenuButton(std::move(file));
    auto options = std::make_unique<TMenuButtonItem>();
    options->Action = acOptions;
    options->ShowCheckMark = true;
    options->Picture = bpOptions;
    for (QAction *a : {acOptionShowUnchanged, static_cast<QAction *>(nullptr), acOptionShowAll, acOptionHideDefProp,
                       acOptionObjectsOnly, static_cast<QAction *>(nullptr), acOptionShowQuickPath,
                       acOptionShowEditor})
        options->AddItem(a);
    AddMenuButton(std::move(options));

    bindRelay();

    acOptionShowUnchanged->setChecked(m_module->ShowUnchangedObjAndProps());
    if (!m_module->RunningFromCLI())
        m_module->setShowHierarchical(QvarSettings().DevCompareShowHierarchical());
    (m_module->ShowHierarchical() ? acOptionShowHierarchical : acOptionShowFlat)->setChecked(true);
    m_model->setFlat(!m_module->ShowHierarchical());
    FitNameColumn();
    FitValueColumns();

    updateSubtitles();
    const bool threeWay =
        m_module->CompareMode() == mcmFiles3Way || m_module->CompareMode() == mcmDirectory3Way;
    m_tree->setColumnHidden(dccValueBase, !threeWay);
    m_tree->setColumnHidden(dccChange2, !threeWay);

    setFrameActionSave(acSave);
    setFrameActionSaveAs(acSaveAsDummy);
    setFrameActionPrint(acPrint);
    if (engine())
        ShowFrameTask(engine()->TaskList(), true, QString(), QString(), 0, QStringLiteral("Error!"));
    updateActions();
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { QMetaObject::invokeMethod(this, [this] { focusChanged(); }, Qt::QueuedConnection); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { QMetaObject::invokeMethod(this, [this] { updateSidebarButtons(); }, Qt::QueuedConnection); });
}

void TFrameDevCompare::DoCleanup()
{
    DetachFromEngine();
}

void TFrameDevCompare::DetachFromEngine()
{
    StopExpandAll();
    StopFind();
    m_viewedFiles.clear();
    m_detached = true;
    if (m_editor)
        m_editor->setCompareObject(nullptr);
    if (m_subscribedEngine)
        m_subscribedEngine->UnSubscribe(this);
    m_relay.reset();
    m_currentRow = 0;
    m_model->clear();
}

TOracleModuleComparerBaseHandler *TFrameDevCompare::engine() const
{
    return m_module && !m_detached ? m_module->ModuleComparer() : nullptr;
}

bool TFrameDevCompare::running() const
{
    const TOracleModuleComparerBaseHandler *e = engine();
    return e && e->TaskList() && e->TaskList()->Running();
}

void TFrameDevCompare::bindRelay()
{
    m_relay = std::make_unique<TOracleModuleComparerProgress>();
    m_relay->OnFinished = [this](TOracleModuleComparerProgress *) { relayFinished(); };
    m_relay->OnError = [this](TOracleModuleComparerProgress *, const std::exception &e) { relayError(&e); };
    m_relay->OnCancelled = [this](TOracleModuleComparerProgress *) { relayError(nullptr); };
    m_relay->SetComparer(engine());
}

void TFrameDevCompare::relayFinished()
{
    ShowModule();
    if (engine() && engine()->HasLoadErrors())
        ShowFrameMessage(fmtError, QStringLiteral("Modules loading error!"),
                         QStringLiteral("One or more modules failed to load and compare results will be incomplete!"), 0);
    postUpdateActions();
}

void TFrameDevCompare::postUpdateActions()
{
    // The end events of a run come while its task list still says it runs: the
    // actions are decided once the run is over.
    QMetaObject::invokeMethod(this, [this] { updateActions(); }, Qt::QueuedConnection);
}

void TFrameDevCompare::relayError(const std::exception *e)
{
    postUpdateActions();
    if (!e) {
        returnToParameterPage(fmtWarning, QStringLiteral("Compare canceled .."),
                              QStringLiteral("You canceled the compare process by pressing the abort button."), 3000);
        return;
    }
    // A failed directory compare goes back to its page like a failed file compare.
    const auto *quelvar = dynamic_cast<const QuelvarException *>(e);
    const QString message = quelvar ? quelvar->message() : QString::fromUtf8(e->what());
    returnToParameterPage(fmtError, QStringLiteral("Error comparing the modules"), QStringLiteral("Error: ") + message,
                          0);
}

void TFrameDevCompare::returnToParameterPage(TFrameMessageType type, const QString &title, const QString &text,
                                             int autoclose)
{
    TApplicationFrame *page = FindOrCreateDevCompareParameterPage(m_module, m_module->CompareMode());
    m_module->SetAsMainFrame(nullptr);
    DetachFromEngine();
    ReplaceWith(page, true);
    page->ShowFrameMessage(type, title, text, autoclose);
}

void TFrameDevCompare::updateSubtitles()
{
    const TDevCompareApplicationModule &m = *m_module;
    switch (m.CompareMode()) {
    case mcmFiles3Way:
        setSubTitle(m.FilenameBase());
        setSubTitle2(m.FilenameOld() + QStringLiteral(" + ") + m.FilenameNew());
        break;
    case mcmFiles2Way:
        setSubTitle(m.FilenameOld());
        setSubTitle2(m.FilenameNew());
        break;
    case mcmDirectory3Way:
        setSubTitle(m.DirectoryBase());
        setSubTitle2(m.DirectoryOld() + QStringLiteral(" + ") + m.DirectoryNew());
        break;
    case mcmDirectory2Way:
        setSubTitle(m.DirectoryOld());
        setSubTitle2(m.DirectoryNew());
        break;
    }
}

// --- after the run

// The compared modules' or folders' names in the tab, the subtitle and the
// column headers.
void TFrameDevCompare::showNames()
{
    const TDevCompareApplicationModule &m = *m_module;
    const bool folders = m.CompareMode() == mcmDirectory2Way || m.CompareMode() == mcmDirectory3Way;
    const bool threeWay = m.CompareMode() == mcmFiles3Way || m.CompareMode() == mcmDirectory3Way;
    const QString oldName = folders ? m.DirectoryOld() : m.FilenameOld();
    const QString newName = folders ? m.DirectoryNew() : m.FilenameNew();
    const QString baseName = folders ? m.DirectoryBase() : m.FilenameBase();
    const auto shortOf = [folders](const QString &n) { return folders ? shortFolder(n) : shortName(n); };
    if (threeWay) {
        setSubTitle(oldName + QStringLiteral(" <-- ") + baseName + QStringLiteral(" --> ") + newName);
        setTabTitle(QStringLiteral("Compare - ") + shortOf(oldName) + QLatin1Char('<') + shortOf(baseName)
                    + QLatin1Char('>') + shortOf(newName));
        m_model->setHeaderData(dccValueOld, Qt::Horizontal,
                               (folders ? QStringLiteral("Directory #1 : ") : QStringLiteral("Module #1 : ")) + oldName);
        m_model->setHeaderData(dccValueBase, Qt::Horizontal,
                               (folders ? QStringLiteral("Base Directory : ") : QStringLiteral("Base Module : "))
                                   + baseName);
        m_model->setHeaderData(dccValueNew, Qt::Horizontal,
                               (folders ? QStringLiteral("Directory #2 : ") : QStringLiteral("Module #2 : ")) + newName);
    } else {
        setSubTitle(oldName + QStringLiteral(" <--> ") + newName);
        setTabTitle(QStringLiteral("Compare - ") + shortOf(oldName) + QStringLiteral("<>") + shortOf(newName));
        m_model->setHeaderData(dccValueOld, Qt::Horizontal,
                               (folders ? QStringLiteral("Old Directory : ") : QStringLiteral("Old Module : ")) + oldName);
        m_model->setHeaderData(dccValueNew, Qt::Horizontal,
                               (folders ? QStringLiteral("New Directory : ") : QStringLiteral("New Module : ")) + newName);
    }
}

// A module saved under another name is shown under it: in a files compare the
// module's names, the tab and the headers follow the sides' files; in every
// compare the rows and the path bar, which name the file, are shown anew.
void TFrameDevCompare::followSavedNames()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_nameConnections))
        disconnect(connection);
    m_nameConnections.clear();
    TOracleModuleComparerBaseHandler *e = engine();
    if (!e)
        return;
    // Only a module with unsaved changes is saved from the page, so the loaders that
    // join the change list are those that may take a new name (the files of a
    // folder compare are loaded as they are needed).
    if (TOracleModuleChangeList *changes = e->ModuleChangeList()) {
        m_nameConnections.append(
            connect(changes, &TOracleModuleChangeList::Added, this, &TFrameDevCompare::followSavedName));
        for (TOracleModuleLoader *loader : changes->ModuleList())
            followSavedName(loader);
    }
    TOracleModuleComparerBase *root = e->ModuleObject();
    if (!root || m_module->CompareMode() == mcmDirectory2Way || m_module->CompareMode() == mcmDirectory3Way)
        return;
    for (const int side : {int(omotOld), int(omotNew), int(omotBase)}) {
        const TOracleModuleBase *item = root->GetModuleObjectByPos(side);
        auto *loader = item ? dynamic_cast<TOracleModuleLoader *>(item->ModuleLoader()) : nullptr;
        if (!loader)
            continue;
        m_nameConnections.append(connect(loader, &TOracleModuleLoader::FilenameChanged, this,
                                         [this, side](const QString &filename) {
                                             if (side == omotOld)
                                                 m_module->setFilenameOld(filename);
                                             else if (side == omotNew)
                                                 m_module->setFilenameNew(filename);
                                             else
                                                 m_module->setFilenameBase(filename);
                                             showNames();
                                         }));
    }
}

void TFrameDevCompare::followSavedName(TOracleModuleLoader *loader)
{
    m_nameConnections.append(connect(loader, &TOracleModuleLoader::FilenameChanged, this,
                                     &TFrameDevCompare::showFileNames, Qt::UniqueConnection));
}

// The rows and the path bar read the file's name from the module: shown anew, they
// name the file the module has now.
void TFrameDevCompare::showFileNames()
{
    if (m_detached)
        return;
    const QModelIndex current = m_tree->currentIndex().siblingAtColumn(0);
    m_path->setHtml(current.isValid() ? QuickPathHTML(current) : QString());
    m_tree->viewport()->update();
}

void TFrameDevCompare::ShowModule()
{
    TOracleModuleComparerBaseHandler *e = engine();
    if (!e)
        return;
    const TDevCompareApplicationModule &m = *m_module;
    setTitle(QStringLiteral("Compare"));
    setTitle2(QString());
    showNames();
    followSavedNames();
    TOracleModuleComparerBase *root = e->ModuleObject();
    if (root) {
        if (auto *dir = dynamic_cast<TOracleModuleComparerDirectory *>(root))
            setSubTitle2(QStringLiteral("Compared %1 Files and Extracted %2 Objects / %3 Properties in %4ms.")
                             .arg(dir->FileCount())
                             .arg(dir->ObjectCount())
                             .arg(dir->PropertyCount())
                             .arg(e->ExecutionTime()));
        else if (auto *object = dynamic_cast<TOracleModuleComparerObject *>(root))
            setSubTitle2(QStringLiteral("Extracted %1 Objects / %2 Properties in %3ms.")
                             .arg(object->ObjectCount())
                             .arg(object->PropertyCount())
                             .arg(e->ExecutionTime()));
        if (!root->Changes() && !root->Changes2()) {
            TApplicationFrameMessage *panel = ShowFrameMessage(
                fmtSuccess, QStringLiteral("Compare detected no changes!"),
                QStringLiteral("The 2 files seem to be identical, there are no changes to display!"), 0);
            // Edits made since (a rename, say) are asked about before the page goes.
            panel->AddButton(QStringLiteral("Close"), 24, [this] { CloseIfCan(); });
            TVistaButton *back = panel->AddButton(QStringLiteral("Return to start screen"), 7, [this] {
                if (HasUnsavedWork()
                    && !ConfirmDiscardingEdits(this, QStringLiteral("Returning to the start screen")))
                    return;
                RunShowingErrors([this] {
                    auto *fresh = TApplicationModule::create<TDevCompareApplicationModule>(ApplicationManager());
                    fresh->StartReplace(this, true);
                });
            });
            back->resize(170, back->height());
            panel->relayout();
        }
        {
            const QSignalBlocker block(m_filterGroup);
            acOptionHideDefProp->setChecked(!m.ShowUnchangedObjAndProps());
            if (m.ShowUnchangedObjAndProps())
                for (QAction *a : m_filterGroup->actions())
                    a->setChecked(false);
        }
        // The page keeps the files it shows within the budget the run kept them in.
        if (const auto *directories = dynamic_cast<const TOracleModuleComparerDirectories *>(e))
            m_model->setKeptByteBudget(directories->keptByteBudget());
        BuildTree();
    } else {
        setSubTitle2(QStringLiteral("Extracted 0 Objects / 0 Properties in %1ms.").arg(e->ExecutionTime()));
    }

    for (const auto &compareLoader : e->ModuleLoaders()) {
        const TOracleModuleLoader *loader = dynamic_cast<const TOracleModuleLoader *>(compareLoader->Host());
        if (!loader)
            continue;
        const QString file = loader->Filename();
        if (loader->VersionCompatibility() == mvcNewer)
            ShowFrameMessage(fmtWarning,
                             QStringLiteral("Module '") + file + QStringLiteral("' is saved in a newer Oracle Forms version (")
                                 + loader->FileVersion() + QStringLiteral(")!"),
                             QStringLiteral("Please make sure the Oracle Forms version you use is the same or newer then "
                                            "the one of the module you load!"),
                             0);
        else if (loader->VersionCompatibility() == mvcOlder)
            ShowFrameMessage(fmtWarning,
                             QStringLiteral("Module '") + file + QStringLiteral("' is saved in an older Oracle Forms version (")
                                 + loader->FileVersion() + QStringLiteral(")!"),
                             QStringLiteral("Please do not save this module if you intend to keep your old Oracle Forms "
                                            "version!"),
                             0);
        if (loader->LoadStatus() == mlsMissingRefModule)
            ShowFrameMessage(fmtWarning, QStringLiteral("Missing references in '") + file + QLatin1Char('\''),
                             QStringLiteral("Some of the inherited properties might not contain up to date and complete "
                                            "values. Check your FORMS_PATH!"),
                             0);
        else if (loader->LoadStatus() == mlsMissingLibAttachment)
            ShowFrameMessage(fmtWarning,
                             QStringLiteral("Missing one or more attached library in '") + file + QLatin1Char('\''),
                             QStringLiteral("Module might not show all attached libraries. Check your FORMS_PATH!"), 0);
    }

    const QModelIndex first = m_model->index(0, 0);
    if (first.isValid())
        m_tree->setCurrentIndex(first);
    if (m_tree->isVisible())
        m_tree->setFocus();
    e->Subscribe(this, [this](TOracleModuleComparerBaseHandler *, TOracleModuleComparerBase *cmp, TOracleModuleBase *item,
                              TOracleModuleComparerChange changetype) { engineChanged(cmp, item, changetype); });
    m_subscribedEngine = e;
    FitValueColumns();
    ConsoleLog(className() + QStringLiteral(".compareEnded: ") + SubTitle()
               + (root && !root->Changes() && !root->Changes2() ? QStringLiteral(": no changes") : QString()));
}

void TFrameDevCompare::BuildTree()
{
    TOracleModuleComparerBaseHandler *e = engine();
    if (!e || !e->ModuleObject())
        return;
    StopExpandAll();
    StopFind();
    m_viewedFiles.clear();
    if (m_editor)
        m_editor->setCompareObject(nullptr);
    m_currentRow = 0;
    m_model->setFlat(!m_module->ShowHierarchical());
    FitNameColumn();
    FitValueColumns();
    m_tree->setUpdatesEnabled(false);
    m_model->build(e->ModuleObject());
    acOptionShowUnchanged->setEnabled(!m_model->Flat());
    if (acOptionHideDefProp->isChecked())
        setFilterMode(efmChangedPropsOnly);
    m_model->sortRows();
    if (e->IsDirectoryCompare())
        m_tree->expand(m_model->index(0, 0));
    else
        m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    // The names are known now: the name column takes the width they need.
    FitNameColumn();
    FitValueColumns();
    updateSidebarButtons();
}

// --- filter

TOraclePropertyFilterMode TFrameDevCompare::FilterMode() const
{
    return m_module ? m_module->FilterMode() : efmAll;
}

void TFrameDevCompare::setFilterMode(TOraclePropertyFilterMode mode)
{
    if (!m_module)
        return;
    m_module->setFilterMode(mode);
    acOptionShowAll->setChecked(mode == efmAll);
    acOptionHideDefProp->setChecked(mode == efmChangedPropsOnly);
    acOptionObjectsOnly->setChecked(mode == efmObjectsOnly);
    applyFilter();
}

void TFrameDevCompare::applyFilterTo(const QModelIndex &index, bool newRows, bool underHidden)
{
    // The view keeps a persistent index for each hidden row, and every insertion or
    // removal of rows walks through them all: a row below a hidden one is hidden with
    // it and is not marked itself. New rows, which are all shown, are told only when
    // they are hidden.
    const bool hide = index.isValid() && !underHidden && !m_module->FilterObject(m_model->nodeAt(index));
    for (int r = 0; r < m_model->rowCount(index); ++r)
        applyFilterTo(m_model->index(r, 0, index), newRows, underHidden || hide);
    if (!index.isValid())
        return;
    if (hide || !newRows)
        m_tree->setRowHidden(index.row(), index.parent(), hide);
}

void TFrameDevCompare::applyFilter()
{
    if (!m_model || m_model->rowCountTotal() == 0)
        return;
    m_tree->setUpdatesEnabled(false);
    applyFilterTo(QModelIndex());
    m_tree->setUpdatesEnabled(true);
}

// --- rows

TOracleModuleComparerBase *TFrameDevCompare::currentNode() const
{
    return m_model->nodeAt(m_model->indexOfId(m_currentRow));
}

void TFrameDevCompare::focusChanged()
{
    if (m_detached)
        return;
    const QModelIndex current = m_tree->currentIndex().siblingAtColumn(0);
    const quint64 id = m_model->idOf(current);
    m_followItems.clear();
    if (id == m_currentRow && id != 0)
        return;
    m_currentRow = id;
    m_model->fileShown(current);
    m_currentItems.clear();
    if (const TOracleModuleComparerBase *node = m_model->nodeAt(current))
        for (int side = omotOld; side <= omotBase; ++side)
            if (const TOracleModuleBase *item = node->GetModuleObjectByPos(side))
                m_currentItems << item;
    updateSidebarButtons();
    m_editor->setCompareObject(m_model->nodeAt(current));
    m_path->setHtml(current.isValid() ? QuickPathHTML(current) : QString());
}

QString TFrameDevCompare::QuickPathHTML(const QModelIndex &index) const
{
    const TOracleModuleComparerBase *node = m_model->nodeAt(index);
    QStringList parts;
    for (const TOracleModuleComparerBase *n = node; n; n = n->Parent()) {
        if (dynamic_cast<const TOracleModuleComparerDirectory *>(n))
            continue;
        const QModelIndex target = m_model->Flat() ? index : m_model->indexOfNode(n);
        QString element = QStringLiteral("<a href=\"row:%1\">").arg(m_model->idOf(target));
        if (n->ImageIndex() >= 0)
            element += QStringLiteral("<img src=\"frmicon://%1\"> ").arg(n->ImageIndex());
        element += n->DisplayName().toHtmlEscaped() + QStringLiteral("</a>");
        parts.prepend(element);
    }
    // Below a directory the path begins with the separator.
    QString html = parts.join(QStringLiteral(" &gt; "));
    if (node) {
        const TOracleModuleComparerBase *top = node;
        while (top->Parent())
            top = top->Parent();
        if (auto *file = dynamic_cast<const TOracleModuleComparerFile *>(top); file && file->ParentDirectory())
            html.prepend(QStringLiteral(" &gt; "));
    }
    return html;
}

void TFrameDevCompare::followPathLink(const QString &link)
{
    if (!link.startsWith(QLatin1String("row:")))
        return;
    const QModelIndex index = m_model->indexOfId(link.mid(4).toULongLong());
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
}

void TFrameDevCompare::updateSidebarButtons()
{
    if (!m_tree->selectionModel())
        return;
    const QModelIndex first = m_tree->selectionModel()->selectedRows().value(0);
    const bool children = first.isValid() && m_model->hasChildren(first);
    const bool expanded = children && m_tree->isExpanded(first);
    m_sbExpand->setEnabled(children && !expanded);
    m_sbExpandAll->setEnabled(children);
    m_sbCollapse->setEnabled(expanded);
    m_sbCollapseAll->setEnabled(expanded);
    const TOracleModuleComparerBase *focused = m_model->nodeAt(m_tree->currentIndex());
    m_sbPropertyView->setEnabled(dynamic_cast<const TOracleModuleComparerProperty *>(focused)
                                 || dynamic_cast<const TOracleModuleComparerLine *>(focused));
}

void TFrameDevCompare::updateActions()
{
    const bool idle = !running();
    const bool hasResult = idle && engine() && engine()->ModuleObject();
    TOracleModuleChangeList *changes = engine() ? engine()->ModuleChangeList() : nullptr;
    acSave->setEnabled(idle && changes && !changes->ModuleList().isEmpty());
    acReload->setEnabled(idle);
    for (QAction *a : {acExportHTML, acExportTXT, acExportXML, acExportJSON})
        a->setEnabled(hasResult);
}

void TFrameDevCompare::OpenRowViewer(const QModelIndex &index)
{
    TOracleModuleComparerBase *node = m_model->nodeAt(index);
    if (auto *prop = dynamic_cast<TOracleModuleComparerProperty *>(node)) {
        ShowPropView(prop);
        return;
    }
    if (dynamic_cast<TOracleModuleComparerLine *>(node)) {
        ShowPropLineView(node);
        return;
    }
    if (m_model->picturesToDraw(index)) {
        // The canvas viewer shows the picture the run left undrawn: it is drawn first.
        const QModelIndex drawn = DrawPicturesOf(index);
        if (!m_model->picturesToDraw(drawn) && drawn.isValid()) {
            OpenRowViewer(drawn);
            return;
        }
        node = m_model->nodeAt(drawn);
    }
    auto *object = dynamic_cast<TOracleModuleComparerObject *>(node);
    TOracleModuleComparerCanvas *canvas = dynamic_cast<TOracleModuleComparerCanvas *>(node);
    if (!canvas && object && engine())
        engine()->TryGetCanvasForObject(object, canvas);
    if (canvas && DevCompareViewerRoutes().showCanvas) {
        viewerOpenedFor(node);
        DevCompareViewerRoutes().showCanvas(m_module, canvas);
    }
}

void TFrameDevCompare::ShowPropView(TOracleModuleComparerProperty *prop)
{
    if (prop && DevCompareViewerRoutes().showDifference) {
        viewerOpenedFor(prop);
        DevCompareViewerRoutes().showDifference(m_module, prop, 0);
    }
}

void TFrameDevCompare::ShowPropLineView(TOracleModuleComparerBase *line)
{
    auto *compareLine = dynamic_cast<TOracleModuleComparerLine *>(line);
    if (!compareLine || !DevCompareViewerRoutes().showDifference)
        return;
    viewerOpenedFor(compareLine);
    const TOracleModuleLine *moduleLine = compareLine->GetAnyLine();
    DevCompareViewerRoutes().showDifference(m_module, compareLine->ParentProperty(),
                                            moduleLine ? moduleLine->Line() : 0);
}

void TFrameDevCompare::copyPath()
{
    const QModelIndex index = m_model->indexOfId(m_vtMenu->property("row").toULongLong());
    const TOracleModuleComparerBase *node = m_model->nodeAt(index);
    if (node)
        QApplication::clipboard()->setText(node->GetPath(false, false, QStringLiteral("\\")));
}

void TFrameDevCompare::forgetRows(const QList<TOracleModuleComparerBase *> &nodes)
{
    // The editor lets go of a node that goes away, and so does the current row.
    if (m_editor->CompareObject() && nodes.contains(m_editor->CompareObject()))
        m_editor->setCompareObject(nullptr);
    if (!m_model->indexOfId(m_currentRow).isValid())
        m_currentRow = 0;
    if (m_delegate->HotButton.isValid() && !m_model->nodeAt(m_delegate->HotButton))
        m_delegate->HotButton = QPersistentModelIndex();
}

void TFrameDevCompare::HideSelectedRows()
{
    if (running())
        return;
    m_tree->setUpdatesEnabled(false);
    while (true) {
        const QModelIndexList selected = m_tree->selectionModel()->selectedRows();
        if (selected.isEmpty())
            break;
        // The first selected row in tree order.
        QModelIndex first = selected.first();
        for (const QModelIndex &index : selected)
            if (m_tree->visualRect(index).top() < m_tree->visualRect(first).top())
                first = index;
        const QList<TOracleModuleComparerBase *> nodes = m_model->removeRowAndSubtree(first);
        if (nodes.isEmpty())
            break;
        forgetRows(nodes);
        // Deepest first: the children leave before their parents, and the
        // engine's own children of a freed node go with it.
        for (TOracleModuleComparerBase *node : nodes) {
            if (!node->Parent() && engine() && node == engine()->ModuleObject())
                continue;
            bool ancestorListed = false;
            for (TOracleModuleComparerBase *p = node->Parent(); p; p = p->Parent())
                if (nodes.contains(p)) {
                    ancestorListed = true;
                    break;
                }
            if (!ancestorListed)
                node->Free();
        }
    }
    moveFocusOffHiddenRow();
    m_tree->setUpdatesEnabled(true);
    focusChanged();
}

void TFrameDevCompare::moveFocusOffHiddenRow()
{
    // The focus may have passed to a row hidden by a filter: it moves on to the next
    // shown row (or the one before), so the editor never offers a hidden object.
    const QModelIndex current = m_tree->currentIndex().siblingAtColumn(0);
    bool currentHidden = false;
    for (QModelIndex i = current; i.isValid() && !currentHidden; i = i.parent())
        currentHidden = m_tree->isRowHidden(i.row(), i.parent());
    if (!currentHidden)
        return;
    QModelIndex shown = nextVisible(current, true);
    if (!shown.isValid())
        shown = nextVisible(current, false);
    m_tree->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TFrameDevCompare::holdsCurrentRow(const QModelIndex &index) const
{
    for (QModelIndex i = m_tree->currentIndex().siblingAtColumn(0); i.isValid(); i = i.parent())
        if (i == index)
            return true;
    return false;
}

void TFrameDevCompare::engineChanged(TOracleModuleComparerBase *cmp, TOracleModuleBase *item,
                                     TOracleModuleComparerChange changetype)
{
    if (m_detached || !cmp)
        return;
    if (changetype == omccDeleted) {
        const QModelIndex index = m_model->indexOfNode(cmp);
        if (index.isValid()) {
            if (holdsCurrentRow(index))
                m_followItems << m_currentItems;
            forgetRows(m_model->removeRowAndSubtree(index));
        }
    } else if (changetype == omccObjectChanged || changetype == omccObjectDeleted) {
        // An item leaving the current row may come back in another (renamed).
        if (changetype == omccObjectDeleted && item && m_currentItems.contains(item)
            && m_model->indexOfNode(cmp) == m_tree->currentIndex().siblingAtColumn(0))
            m_followItems << item;
        m_model->rowChanged(m_model->indexOfNode(cmp));
    } else if ((changetype == omccAdded || changetype == omccObjectAdded) && !m_model->hasRow(cmp)) {
        const TOracleModuleComparerBase *parent = cmp->Parent();
        if (m_model->Flat())
            parent = cmp->ParentFile();
        // A node whose parent has no row joins the nearest ancestor that has one
        // in the hierarchical display (grouping objects are lifted away).
        while (!m_model->Flat() && parent && !m_model->hasRow(parent))
            parent = parent->Parent();
        const QModelIndex parentIndex = m_model->indexOfNode(parent);
        // A file whose rows are not made yet makes this one with them.
        if (parentIndex.isValid() && !m_model->canFetchMore(parentIndex)) {
            const QModelIndex added = m_model->addSubtree(parentIndex, cmp);
            if (added.isValid()) {
                m_tree->expand(parentIndex);
                m_tree->expandRecursively(added);
                applyFilterTo(added, false, rowHidden(parentIndex));
            }
        }
    }
    // An item of the row that had the focus, now in this row: the focus goes with it.
    if ((changetype == omccAdded || changetype == omccObjectAdded) && item && m_followItems.contains(item)) {
        const QModelIndex followed = m_model->indexOfNode(cmp);
        if (followed.isValid())
            m_tree->selectionModel()->setCurrentIndex(followed, QItemSelectionModel::ClearAndSelect
                                                                    | QItemSelectionModel::Rows);
    }
    moveFocusOffHiddenRow();
    // A rename of the current row or of one above it shows in the path at once.
    if (changetype == omccObjectChanged && m_model->indexOfNode(cmp).isValid()
        && holdsCurrentRow(m_model->indexOfNode(cmp)))
        m_path->setHtml(QuickPathHTML(m_tree->currentIndex().siblingAtColumn(0)));
    updateActions();
    m_tree->viewport()->update();
}

// --- find

bool TFrameDevCompare::ShowFindDialog(TFrameFindDialog *bar)
{
    return DockResultFindBar(this, m_findDialog, bar, m_find, TFindBarWholeWords::fbwObjectNames);
}

void TFrameDevCompare::FindDialogClosed(TFrameFindDialog *bar)
{
    // Escape in the bar closes it and stops a find going on.
    StopFind();
    ResultFindBarClosed(m_findDialog, bar, m_tree);
}

bool TFrameDevCompare::FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(true, true));
}

bool TFrameDevCompare::FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(true, false));
}

bool TFrameDevCompare::FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(false, false));
}

bool TFrameDevCompare::FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(false, true));
}

void TFrameDevCompare::findAgain(bool backwards)
{
    FindAgainInRows(*this, m_findDialog, m_find, backwards,
                    [this, backwards](bool fromEdge) { return find(!backwards, fromEdge); });
}

void TFrameDevCompare::FindNext()
{
    findAgain(false);
}

void TFrameDevCompare::FindPrevious()
{
    findAgain(true);
}

bool TFrameDevCompare::rowMatches(const QModelIndex &index) const
{
    const TOracleModuleComparerBase *node = m_model->nodeAt(index);
    if (!node)
        return false;
    if (m_find.objectNamesOnly)
        return isObjectFileOrDirectory(node) && m_find.foundIn(node->DisplayName());
    return m_find.foundIn(node->DisplayName()) || m_find.foundIn(node->ValueOld()) || m_find.foundIn(node->ValueNew())
           || m_find.foundIn(node->ValueBase());
}

QModelIndex TFrameDevCompare::firstVisibleRow() const
{
    QModelIndex first = m_model->index(0, 0);
    while (first.isValid() && m_tree->isRowHidden(first.row(), first.parent()))
        first = m_tree->indexBelow(first);
    return first;
}

QModelIndex TFrameDevCompare::lastVisibleRow() const
{
    // The last row in pre-order: the last top row's last row, level by level.
    QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
    while (last.isValid() && enterRow(last))
        last = m_model->index(m_model->rowCount(last) - 1, 0, last);
    if (last.isValid() && rowHidden(last))
        last = nextVisible(last, false);
    return last;
}

bool TFrameDevCompare::rowHidden(const QModelIndex &index) const
{
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        if (m_tree->isRowHidden(i.row(), i.parent()))
            return true;
    return false;
}

bool TFrameDevCompare::enterRow(const QModelIndex &index) const
{
    // A shown file whose rows are not made yet gets them as the walk passes it;
    // below a hidden row nothing is shown, so nothing is made.
    if (rowHidden(index))
        return false;
    if (m_model->canFetchMore(index)) {
        if (!m_findMayRead) {
            m_findReadRefused = true;
            return false;
        }
        m_model->fetchMore(index);
        ++m_findFilesRead;
        // A walk over many files keeps no more of them than the budget allows.
        m_model->releaseBeyondBudget();
    }
    return m_model->rowCount(index) > 0;
}

QModelIndex TFrameDevCompare::nextInTree(const QModelIndex &index, bool forward) const
{
    if (forward) {
        if (!index.isValid())
            return m_model->index(0, 0);
        if (enterRow(index))
            return m_model->index(0, 0, index);
        for (QModelIndex i = index; i.isValid(); i = i.parent()) {
            const QModelIndex sibling = i.siblingAtRow(i.row() + 1);
            if (sibling.isValid())
                return sibling;
        }
        return {};
    }
    if (!index.isValid())
        return {};
    if (index.row() == 0)
        return index.parent();
    QModelIndex last = index.siblingAtRow(index.row() - 1);
    while (enterRow(last))
        last = m_model->index(m_model->rowCount(last) - 1, 0, last);
    return last;
}

QModelIndex TFrameDevCompare::nextVisible(const QModelIndex &index, bool forward) const
{
    // Rows inside collapsed rows count too: the whole tree in pre-order, hidden rows skipped.
    for (QModelIndex candidate = nextInTree(index.siblingAtColumn(0), forward); candidate.isValid();
         candidate = nextInTree(candidate, forward))
        if (!rowHidden(candidate))
            return candidate;
    return {};
}

bool TFrameDevCompare::find(bool forward, bool fromStart)
{
    StopFind();
    if (m_find.text.isEmpty()) {
        if (QWidget *window = MainForm())
            for (QAction *a : window->actions())
                if (a->objectName() == QLatin1String("acFind")) {
                    a->trigger();
                    return false;
                }
        return false;
    }
    // A search from the other end right after a miss of the same text stops where
    // the miss began: the rows after it were searched already.
    const bool wrapping = fromStart && m_missedFind.valid && m_missedFind.forward == forward
                          && m_missedFind.text == m_find.text && m_missedFind.caseSensitive == m_find.caseSensitive
                          && m_missedFind.objectNamesOnly == m_find.objectNamesOnly;
    const QPersistentModelIndex stopAt = wrapping ? m_missedFind.origin : QPersistentModelIndex();
    m_missedFind.valid = false;
    m_findFilesRead = 0;
    QModelIndex at;
    if (fromStart) {
        // The first visible row (the last one backwards) is tested too.
        at = forward ? firstVisibleRow() : lastVisibleRow();
        if (at.isValid() && rowMatches(at)) {
            showFound(at);
            return true;
        }
    } else {
        at = m_tree->currentIndex().siblingAtColumn(0);
        if (!at.isValid())
            at = firstVisibleRow();
    }
    if (fromStart && stopAt.isValid() && at == QModelIndex(stopAt))
        return false;
    QModelIndex resume;
    const std::optional<bool> found = walkFind(at, forward, stopAt, resume);
    if (found) {
        if (!*found && !fromStart && at.isValid())
            m_missedFind = {QPersistentModelIndex(at), m_find.text, m_find.caseSensitive, m_find.objectNamesOnly,
                            forward, true};
        return *found;
    }
    // The walk reads files: it goes on in steps, and a miss goes on from the other
    // end here, as the find bar and F3 do after a miss they are told of.
    m_findRun.active = true;
    m_findRun.forward = forward;
    m_findRun.wrap = !fromStart;
    m_findRun.wrapped = false;
    m_findRun.origin = QPersistentModelIndex(at);
    m_findRun.resume = QPersistentModelIndex(resume);
    m_findRun.stopAt = stopAt;
    m_findRun.panel = ShowFrameMessage(fmtWarning, QStringLiteral("Searching .."),
                                       QStringLiteral("Searching for '") + m_find.text
                                           + QStringLiteral("' in the files one after the other; Escape stops."),
                                       0);
    if (m_findRun.panel) {
        m_findRun.panel->AddButton(QStringLiteral("Abort"), 24, [this] { StopFind(); });
        m_findRun.panel->relayout();
    }
    QTimer::singleShot(0, this, [this, run = m_findRun.run] { findStep(run); });
    return true;
}

std::optional<bool> TFrameDevCompare::walkFind(QModelIndex at, bool forward, const QPersistentModelIndex &stopAt,
                                               QModelIndex &resume)
{
    QElapsedTimer clock;
    clock.start();
    m_findFilesRead = 0;
    // One file is read per step: the walk into a second one waits for the next step.
    const auto reading = qScopeGuard([this] { m_findMayRead = true; });
    for (QModelIndex next = at;;) {
        m_findMayRead = m_findFilesRead == 0;
        m_findReadRefused = false;
        const QModelIndex before = next;
        next = nextVisible(before, forward);
        if (m_findReadRefused) {
            resume = before;
            return std::nullopt;
        }
        if (!next.isValid())
            return false;
        if (rowMatches(next)) {
            showFound(next);
            return true;
        }
        if (stopAt.isValid() && next == QModelIndex(stopAt))
            return false;
        // A long walk over rows made before goes on in the next step too.
        if (clock.elapsed() > 100) {
            resume = next;
            return std::nullopt;
        }
    }
}

void TFrameDevCompare::findStep(quint64 run)
{
    if (run != m_findRun.run || !m_findRun.active)
        return;
    QModelIndex at = m_findRun.resume;
    if (!at.isValid()) {
        // The rows the find stood on went (a rebuild): it ends without an outcome.
        StopFind();
        return;
    }
    QModelIndex resume;
    std::optional<bool> found = walkFind(at, m_findRun.forward, m_findRun.stopAt, resume);
    if (found && !*found && m_findRun.wrap && !m_findRun.wrapped) {
        // From the other end, up to where the find began.
        m_findRun.wrapped = true;
        m_findRun.stopAt = m_findRun.origin;
        at = m_findRun.forward ? firstVisibleRow() : lastVisibleRow();
        if (!at.isValid() || at == QModelIndex(m_findRun.stopAt))
            found = false;
        else if (rowMatches(at)) {
            showFound(at);
            found = true;
        } else {
            found = std::nullopt;
            resume = at;
        }
    }
    if (FindStepHook)
        FindStepHook();
    if (run != m_findRun.run)
        return;
    if (found) {
        findEnded(*found);
        return;
    }
    m_findRun.resume = QPersistentModelIndex(resume);
    QTimer::singleShot(0, this, [this, run] { findStep(run); });
}

void TFrameDevCompare::showFound(const QModelIndex &row)
{
    m_tree->setCurrentIndex(row);
    m_tree->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(row);
    m_tree->setFocus();
}

void TFrameDevCompare::findEnded(bool found)
{
    const bool wrapped = m_findRun.wrapped;
    const bool forward = m_findRun.forward;
    StopFind();
    const QString note = !found      ? QStringLiteral("Not found")
                         : !wrapped  ? QString()
                         : forward   ? QStringLiteral("Continued from the start")
                                     : QStringLiteral("Continued from the end");
    ConsoleLog(className() + QStringLiteral(".findEnded: ") + (found ? QStringLiteral("found") : note));
    if (!found)
        QApplication::beep();
    // An open bar shows the outcome where it shows its own; otherwise a panel does.
    if (m_findDialog) {
        m_findDialog->ShowOutcome(found, found ? note : QString());
        return;
    }
    const QString searched = QLatin1Char('\'') + m_find.text + QLatin1Char('\'');
    if (!found)
        ShowFrameMessage(fmtWarning, note, searched + QStringLiteral(" was not found"), 3500);
    else if (wrapped)
        ShowFrameMessage(fmtSuccess, note, QStringLiteral("Searching for ") + searched, 3500);
}

void TFrameDevCompare::StopFind()
{
    // A step already asked for belongs to the find stopped now.
    ++m_findRun.run;
    m_findRun.active = false;
    m_findRun.resume = QPersistentModelIndex();
    m_findRun.stopAt = QPersistentModelIndex();
    m_findRun.origin = QPersistentModelIndex();
    if (m_findRun.panel)
        m_findRun.panel->release();
    m_findRun.panel = nullptr;
}

// --- saving, closing, reloading

TOracleModuleLoader *TFrameDevCompare::ChangedLoaderOf(const TOracleModuleComparerBase *node, int column)
{
    const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(node);
    if (!file)
        return nullptr;
    const int side = column == dccValueOld ? omotOld : column == dccValueNew ? omotNew : column == dccValueBase ? omotBase : -1;
    if (side < 0)
        return nullptr;
    const TOracleModuleBase *item = file->GetModuleObjectByPos(side);
    auto *loader = item ? dynamic_cast<TOracleModuleLoader *>(item->ModuleLoader()) : nullptr;
    return loader && loader->IsChanged() ? loader : nullptr;
}

void TFrameDevCompare::SaveSideModule(TOracleModuleLoader *loader)
{
    if (!loader || running())
        return;
    RunShowingErrors([&] { AskSaveModuleAs(this, *loader); });
    updateActions();
    m_tree->viewport()->update();
}

bool TFrameDevCompare::SaveChangedModules(bool allowAbort)
{
    TOracleModuleChangeList *list = engine() ? engine()->ModuleChangeList() : nullptr;
    if (!list || list->ModuleList().isEmpty())
        return true;
    Show();
    const QList<TOracleModuleLoader *> modules = list->ModuleList();
    bool result = true;
    if (modules.size() > 1) {
        TFormDevCompareSaveDialog dialog(window());
        result = dialog.ShowModulesToSave(modules, allowAbort);
    } else {
        bool save = true;
        if (allowAbort) {
            const auto answer = QMessageBox::question(
                window(), QStringLiteral("Confirm"),
                QStringLiteral("There are unsaved changes. Do you want to save/apply them?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            switch (answer) {
            case QMessageBox::Cancel:
                return false;
            case QMessageBox::No:
                return true;
            case QMessageBox::Yes:
                break;
            default:
                throw SystemException(QStringLiteral("Unhandled dialog return."));
            }
        }
        if (save)
            result = AskSaveModuleAs(window(), *modules.first());
    }
    updateActions();
    m_tree->viewport()->update();
    return result;
}

bool TFrameDevCompare::HasUnsavedWork() const
{
    const TOracleModuleChangeList *changes = engine() ? engine()->ModuleChangeList() : nullptr;
    return changes && !changes->ModuleList().isEmpty();
}

bool TFrameDevCompare::CanClose()
{
    bool result = true;
    if (!RunShowingErrors([&] { result = SaveChangedModules(true); }))
        return false;
    return result;
}

void TFrameDevCompare::showChangedOnDisk(const QString &path)
{
    showChangedOnDisk(QStringList{path});
}

void TFrameDevCompare::showChangedOnDisk(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // A version control update changes many files at once: one panel names them.
    constexpr qsizetype named = 5;
    QStringList shown = paths.first(std::min(paths.size(), named));
    if (paths.size() > named)
        shown << QStringLiteral("%1 more").arg(paths.size() - named);
    const QString text = paths.size() == 1
        ? paths.first() + QStringLiteral(" changed on disk since it was compared. The page shows what was compared; "
                                         "an edit would go into content that was never compared. Compare again to see "
                                         "the file as it is now.")
        : QStringLiteral("%1 files changed on disk since they were compared (%2). The page shows what was compared; "
                         "an edit would go into content that was never compared. Compare again to see the files as "
                         "they are now.")
              .arg(paths.size())
              .arg(shown.join(QStringLiteral(", ")));
    TApplicationFrameMessage *panel = ShowFrameMessage(fmtWarning, QStringLiteral("Changed on disk"), text, 0);
    if (panel)
        panel->AddButton(QStringLiteral("Compare again"), 0, [this] { Reload(); });
}

namespace {

// The compared files at and below a node of the compare tree: a file compare's root,
// a folder compare's file rows.
void collectComparedFiles(TOracleModuleComparerBase *node, std::vector<TOracleModuleComparerFile *> &files)
{
    if (auto *file = dynamic_cast<TOracleModuleComparerFile *>(node)) {
        files.push_back(file);
        return;
    }
    if (auto *directory = dynamic_cast<TOracleModuleComparerDirectory *>(node)) {
        for (const auto &child : directory->Files())
            files.push_back(child.get());
        for (const auto &child : directory->Directories())
            collectComparedFiles(child.get(), files);
    }
}

} // namespace

void TFrameDevCompare::RecheckFiles()
{
    if (running() || !engine())
        return;
    std::vector<TOracleModuleComparerFile *> files;
    collectComparedFiles(engine()->ModuleObject(), files);
    QStringList changed;
    for (TOracleModuleComparerFile *file : files) {
        // A file marked before was told then.
        if (file->IsMarkedChangedOnDisk() || !file->MarkIfChangedOnDisk())
            continue;
        changed << file->ChangedOnDiskFile();
        if (const QModelIndex index = m_model->indexOfNode(file); index.isValid())
            m_model->rowChanged(index);
    }
    showChangedOnDisk(changed);
}

void TFrameDevCompare::DoShow()
{
    RecheckFiles();
}

void TFrameDevCompare::Reload()
{
    if (running() || !engine())
        return;
    // The compare is read again from the files: unsaved edits go unless kept.
    if (HasUnsavedWork() && !ConfirmDiscardingEdits(this, QStringLiteral("Reloading the compare")))
        return;
    if (!m_module->CloseAllIfCanExcept(this))
        return;
    StopExpandAll();
    StopFind();
    m_viewedFiles.clear();
    if (m_editor)
        m_editor->setCompareObject(nullptr);
    m_currentRow = 0;
    m_model->clear();
    m_path->clear();
    ClearMessages();
    bindRelay();
    setTitle2(QStringLiteral("(extraction running)"));
    if (m_module->Reload())
        ShowFrameTask(engine()->TaskList(), true, QString(), QString(), 0, QStringLiteral("Error!"));
    updateActions();
}

// --- exports

void TFrameDevCompare::runExport(const QString &kind)
{
    if (running())
        return;
    RunShowingErrors([&] { ExportTo(kind, QString()); });
}

void TFrameDevCompare::ExportTo(const QString &kind, const QString &filename)
{
    using Module = TDevCompareApplicationModule;
    const QList<TExportAction> exports = {
        {acExportHTML, tofHTML, QStringLiteral("Compare exported to HTML"), std::bind_front(&Module::ExportToHTML, m_module)},
        {acExportTXT, tofTXT, QStringLiteral("Compare exported to Text"), std::bind_front(&Module::ExportToTEXT, m_module)},
        {acExportXML, tofXML, QStringLiteral("Compare exported to XML"), std::bind_front(&Module::ExportToXML, m_module)},
        {acExportJSON, tofJSON, QStringLiteral("Compare exported to JSON"), std::bind_front(&Module::ExportToJSON, m_module)},
        {acExportXLS, tofExcel, QStringLiteral("Compare exported to Excel"),
         std::bind_front(&Module::ExportToExcel, m_module)},
    };
    const std::pair<QLatin1String, QAction *> kinds[] = {
        {QLatin1String("HTML"), acExportHTML}, {QLatin1String("TXT"), acExportTXT}, {QLatin1String("XML"), acExportXML},
        {QLatin1String("JSON"), acExportJSON}, {QLatin1String("XLS"), acExportXLS},
    };
    TExportOptions options;
    options.dialogOwner = window();
    // The export follows the view's choice of a hierarchical or flat list.
    options.beforeExport = [this] { m_module->setShowHierarchical(acOptionShowHierarchical->isChecked()); };
    for (const auto &[name, action] : kinds)
        if (kind == name)
            RunExportAction(this, exports, action, filename, QStringLiteral("The compare results have been saved to "),
                            options);
}

// --- columns

int TFrameDevCompare::columnWeight(int column) const
{
    return column >= dccValueOld && column <= dccValueNew ? m_weights[column - dccValueOld] : 0;
}

void TFrameDevCompare::FitColumnsSoon()
{
    // Measuring the shown rows costs about what opening a file does: while Expand All
    // opens file after file the columns are fitted at most once a second, and once
    // more when it ends.
    if (ExpandingAll() && m_lastColumnFit.isValid() && m_lastColumnFit.elapsed() < 1000) {
        m_columnFitAfterExpandAll = true;
        return;
    }
    if (m_columnFitPending)
        return;
    m_columnFitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_columnFitPending = false;
        m_lastColumnFit.start();
        FitNameColumn();
        FitValueColumns();
    });
}

void TFrameDevCompare::FitNameColumn()
{
    // The name column keeps its share of the tree's width until the person sizes it.
    if (!m_tree || !m_model || m_nameSizedByPerson)
        return;
    // It takes at least its share of the width, and more when its names need it
    // and there is room: the value columns keep what their values need, and at
    // least half of the width left by the change columns.
    const int width = m_tree->viewport()->width();
    const int share = width * (m_model->Flat() ? 30 : 20) / 100;
    QHeaderView *header = m_tree->header();
    const int room = width - header->sectionSize(dccChange)
                     - (m_tree->isColumnHidden(dccChange2) ? 0 : header->sectionSize(dccChange2));
    // The view's hint (public through the base class) covers the shown rows,
    // indentation included.
    const QAbstractItemView *view = m_tree;
    int values = 0;
    for (int c : {dccValueOld, dccValueBase, dccValueNew})
        if (!m_tree->isColumnHidden(c))
            values += std::max(30, view->sizeHintForColumn(c));
    const int limit = std::max(room / 2, room - values);
    m_autoResize = true;
    header->resizeSection(dccName, std::max(share, std::min(view->sizeHintForColumn(dccName), limit)));
    m_autoResize = false;
}

void TFrameDevCompare::FitValueColumns()
{
    if (!m_tree)
        return;
    const bool threeWay = !m_tree->isColumnHidden(dccValueBase);
    QHeaderView *header = m_tree->header();
    const int room = m_tree->viewport()->width() - header->sectionSize(dccName) - header->sectionSize(dccChange)
                     - (threeWay ? header->sectionSize(dccChange2) : 0);
    int sum = m_weights[0] + m_weights[2] + (threeWay ? m_weights[1] : 0);
    if (sum <= 0)
        sum = 1;
    m_autoResize = true;
    for (int c : {dccValueOld, dccValueBase, dccValueNew}) {
        if (c == dccValueBase && !threeWay)
            continue;
        // Never narrower than 30 pixels, however the weights went.
        header->resizeSection(c, std::max(30, int(qint64(room) * columnWeight(c) / sum)));
    }
    m_autoResize = false;
}

void TFrameDevCompare::ValueColumnResized(int column, int oldWidth, int newWidth)
{
    // Hiding or showing a column is no resize by the person.
    if (m_autoResize || oldWidth == 0 || newWidth == 0)
        return;
    if (column < dccValueOld || column > dccValueNew) {
        if (column == dccName)
            m_nameSizedByPerson = true;
        if (column == dccName || column == dccChange || column == dccChange2)
            FitValueColumns();
        return;
    }
    const bool threeWay = !m_tree->isColumnHidden(dccValueBase);
    const int d = newWidth - oldWidth;
    m_weights[column - dccValueOld] = newWidth;
    for (int c : {dccValueOld, dccValueBase, dccValueNew}) {
        if (c == column || (c == dccValueBase && !threeWay))
            continue;
        int &w = m_weights[c - dccValueOld];
        // A weight never falls below the narrowest column.
        w = std::max(30, w - (threeWay ? d / 2 : d));
    }
    FitValueColumns();
}

void TFrameDevCompare::resizeEvent(QResizeEvent *event)
{
    TApplicationFrame::resizeEvent(event);
    FitNameColumn();
    FitValueColumns();
}

// --- editor

void TFrameDevCompare::editorSizeChanged(int height)
{
    m_editorHeight = height;
    updateEditorVisibility();
}

void TFrameDevCompare::updateEditorVisibility()
{
    if (!m_editor)
        return;
    m_editor->setFixedHeight(std::max(0, m_editorHeight));
    m_editor->setVisible(m_editorHeight != 0 && acOptionShowEditor->isChecked());
}

// --- events of the tree

void TFrameDevCompare::treeKey(QKeyEvent *event)
{
    const QModelIndex current = m_tree->currentIndex().siblingAtColumn(0);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenRowViewer(current);
        break;
    case Qt::Key_Left:
        if (current.parent().isValid()) {
            m_tree->setCurrentIndex(current.parent());
            m_tree->selectionModel()->select(current.parent(),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        break;
    case Qt::Key_Right:
        if (m_model->canFetchMore(current))
            m_model->fetchMore(current);
        if (m_model->rowCount(current) > 0) {
            m_tree->expand(current);
            const QModelIndex child = m_model->index(0, 0, current);
            m_tree->setCurrentIndex(child);
            m_tree->selectionModel()->select(child, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        break;
    default:
        break;
    }
}

bool TFrameDevCompare::eventFilter(QObject *watched, QEvent *event)
{
    // The columns follow the tree's own width, known once the layout gave it its size.
    if (m_tree && watched == m_tree->viewport() && event->type() == QEvent::Resize) {
        FitNameColumn();
        FitValueColumns();
    }
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Left
                || key->key() == Qt::Key_Right)) {
            treeKey(key);
            return true;
        }
    }
    if (watched == m_tree->viewport()
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::Leave)) {
        QPersistentModelIndex hot;
        if (event->type() != QEvent::Leave) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex at = m_tree->indexAt(pos);
            if (ChangedLoaderOf(m_model->nodeAt(at), at.column())
                && TDevCompareTreeDelegate::SaveButtonRect(m_tree->visualRect(at)).contains(pos))
                hot = at;
        }
        if (hot != m_delegate->HotButton) {
            m_delegate->HotButton = hot;
            m_tree->viewport()->update();
        }
        if (event->type() == QEvent::MouseButtonPress && hot.isValid()) {
            QPointer<TOracleModuleLoader> loader = ChangedLoaderOf(m_model->nodeAt(hot), hot.column());
            QMetaObject::invokeMethod(this, [this, loader] { SaveSideModule(loader); }, Qt::QueuedConnection);
            return true;
        }
    }
    return TApplicationFrame::eventFilter(watched, event);
}

// --- files kept loaded, Expand All

bool TFrameDevCompare::holdsFile(const TOracleModuleComparerFile *file) const
{
    if (TDevCompareTreeModel::fileOf(m_model->nodeAt(m_tree->currentIndex())) == file)
        return true;
    if (m_editor && TDevCompareTreeModel::fileOf(m_editor->CompareObject()) == file)
        return true;
    return viewerHoldsFile(file);
}

bool TFrameDevCompare::viewerHoldsFile(const TOracleModuleComparerFile *file) const
{
    if (!m_viewedFiles.contains(file) || !m_module)
        return false;
    // A viewer opened from the file's rows reads its trees while it is open.
    for (const TApplicationFrame *frame : m_module->Frames())
        if (frame != this)
            return true;
    return false;
}

namespace {

// The names of the rows from below top down to row, which name the same row again
// once the rows below top are made anew.
QStringList namesBelow(const QAbstractItemModel &model, const QModelIndex &top, QModelIndex row)
{
    QStringList names;
    for (; row.isValid() && row != top; row = row.parent())
        names.prepend(model.data(row.siblingAtColumn(0)).toString());
    return row == top ? names : QStringList();
}

// The row the names lead to from top; the deepest one found when some are gone.
QModelIndex rowOfNames(const QAbstractItemModel &model, QModelIndex top, const QStringList &names)
{
    for (const QString &name : names) {
        QModelIndex next;
        for (int r = 0, n = model.rowCount(top); r < n && !next.isValid(); ++r)
            if (model.data(model.index(r, 0, top)).toString() == name)
                next = model.index(r, 0, top);
        if (!next.isValid())
            break;
        top = next;
    }
    return top;
}

} // namespace

QModelIndex TFrameDevCompare::DrawPicturesOf(const QModelIndex &index)
{
    const QModelIndex row = index.siblingAtColumn(0);
    const TOracleModuleComparerFile *file = TDevCompareTreeModel::fileOf(m_model->nodeAt(row));
    const QModelIndex fileRow = m_model->indexOfNode(file);
    if (!fileRow.isValid() || viewerHoldsFile(file) || running())
        return row;
    // Where the person is: the open rows, the focus and the row shown, by their names.
    const QStringList shown = namesBelow(*m_model, fileRow, row);
    const QModelIndex current = m_tree->currentIndex().siblingAtColumn(0);
    const bool currentInFile = TDevCompareTreeModel::fileOf(m_model->nodeAt(current)) == file;
    const QStringList focused = currentInFile ? namesBelow(*m_model, fileRow, current) : QStringList();
    QList<QStringList> open;
    QList<QModelIndex> pending{fileRow};
    while (!pending.isEmpty()) {
        const QModelIndex at = pending.takeLast();
        for (int r = 0, n = m_model->rowCount(at); r < n; ++r) {
            const QModelIndex child = m_model->index(r, 0, at);
            if (m_tree->isExpanded(child)) {
                open << namesBelow(*m_model, fileRow, child);
                pending << child;
            }
        }
    }
    // Nothing the page shows may point into the nodes that go: the focus and the
    // editor move to the file's row until the rows are back.
    if (currentInFile) {
        m_tree->setCurrentIndex(fileRow);
        focusChanged();
    }
    const QPersistentModelIndex keptFileRow(fileRow);
    if (!m_model->drawEveryCanvas(fileRow))
        return currentInFile ? QModelIndex(keptFileRow) : row;
    ++m_openingRows;
    m_tree->expand(keptFileRow);
    for (const QStringList &names : open)
        if (const QModelIndex again = rowOfNames(*m_model, keptFileRow, names); again != QModelIndex(keptFileRow))
            m_tree->expand(again);
    --m_openingRows;
    const QModelIndex after = rowOfNames(*m_model, keptFileRow, shown);
    if (currentInFile) {
        const QModelIndex focus = rowOfNames(*m_model, keptFileRow, focused);
        m_tree->setCurrentIndex(focus);
        m_tree->selectionModel()->select(focus, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        focusChanged();
    }
    m_tree->viewport()->update();
    return after;
}

void TFrameDevCompare::viewerOpenedFor(const TOracleModuleComparerBase *node)
{
    const TOracleModuleComparerFile *file = TDevCompareTreeModel::fileOf(node);
    if (file && !m_viewedFiles.contains(file))
        m_viewedFiles << file;
}

void TFrameDevCompare::ExpandAll(const QModelIndex &index)
{
    StopExpandAll();
    const QModelIndex first = index.siblingAtColumn(0);
    if (!first.isValid())
        return;
    // Below a folder: the folders open now, the files are queued.
    QList<QModelIndex> pending{first};
    while (!pending.isEmpty()) {
        const QModelIndex row = pending.takeFirst();
        const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(m_model->nodeAt(row));
        if (file && file->ParentDirectory()) {
            m_expandAllPending << QPersistentModelIndex(row);
            continue;
        }
        if (!dynamic_cast<const TOracleModuleComparerDirectory *>(m_model->nodeAt(row))) {
            // Rows of one file (or of a file compare): everything below at once.
            m_model->fetchAll(row);
            expandSubtree(row);
            continue;
        }
        m_tree->expand(row);
        for (int r = m_model->rowCount(row); r-- > 0;)
            pending.prepend(m_model->index(r, 0, row));
    }
    m_expandAllOpened = 0;
    if (m_expandAllPending.isEmpty()) {
        updateSidebarButtons();
        return;
    }
    m_expandAllPanel = ShowFrameMessage(fmtWarning, QStringLiteral("Expanding all rows .."),
                                        QStringLiteral("The files open one after the other; Escape stops."), 0);
    if (m_expandAllPanel) {
        m_expandAllPanel->AddButton(QStringLiteral("Abort"), 24, [this] { StopExpandAll(); });
        m_expandAllPanel->relayout();
    }
    QTimer::singleShot(0, this, [this, run = m_expandAllRun] {
        if (run == m_expandAllRun)
            expandAllStep();
    });
}

void TFrameDevCompare::expandAllStep()
{
    if (m_expandAllPending.isEmpty())
        return;
    const QModelIndex row = m_expandAllPending.takeFirst();
    if (row.isValid()) {
        if (m_model->canFetchMore(row))
            m_model->fetchMore(row);
        // The files beyond the budget go before the view lays out the new rows.
        m_model->releaseBeyondBudget();
        expandSubtree(row);
        FitColumnsSoon();
        ++m_expandAllOpened;
    }
    const int left = int(m_expandAllPending.size());
    if (ExpandAllStepHook)
        ExpandAllStepHook(left);
    if (m_expandAllPending.isEmpty()) {
        ConsoleLog(className() + QStringLiteral(".expandedAll: %1 files opened").arg(m_expandAllOpened));
        StopExpandAll();
        return;
    }
    // The next file after the events that came meanwhile (keys, paints).
    QTimer::singleShot(0, this, [this, run = m_expandAllRun] {
        if (run == m_expandAllRun)
            expandAllStep();
    });
}

void TFrameDevCompare::expandSubtree(const QModelIndex &row)
{
    ++m_openingRows;
    const auto opened = qScopeGuard([this] { --m_openingRows; });
    // With the view's layout put off (this call asks for it), each row opened below is
    // only noted, and the whole subtree is laid out once.
    m_tree->expandRecursively(row, 0);
    // Only rows with rows below them are opened: the view keeps a persistent index for
    // each open row, and every later insertion or removal of rows walks through them.
    QList<QModelIndex> pending{row};
    while (!pending.isEmpty()) {
        const QModelIndex at = pending.takeLast();
        for (int r = 0, n = m_model->rowCount(at); r < n; ++r) {
            const QModelIndex child = m_model->index(r, 0, at);
            if (m_model->rowCount(child) > 0) {
                m_tree->expand(child);
                pending << child;
            }
        }
    }
}

void TFrameDevCompare::StopExpandAll()
{
    // A step already asked for belongs to the run stopped now.
    ++m_expandAllRun;
    m_expandAllPending.clear();
    if (m_expandAllPanel)
        m_expandAllPanel->release();
    m_expandAllPanel = nullptr;
    if (m_columnFitAfterExpandAll) {
        m_columnFitAfterExpandAll = false;
        FitColumnsSoon();
    }
    if (m_sbExpandAll)
        updateSidebarButtons();
}
