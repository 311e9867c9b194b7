/*
 * Shows the suite's scripts in a searchable tree with their descriptions, and follows a run on
 * tabs for its parameters and logs. The tree's top level mixes two kinds of rows, folders and
 * scripts for browsing and flat rows for searching, and FilterSearch decides which kind is
 * visible. A run goes from the Execute button to the module and comes back as script events, which
 * handleScriptEvent turns into tabs, log text and subtitles. Nodes hold bare pointers to items
 * that the suite owns. Before the page goes, the listener is detached and the run halted and
 * awaited, in that order.
 */
#include "script/suite/frmtalven.h"

#include "core/cli/logger.h"
#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "script/page/frmscript.h"
#include "script/page/modulelogpane.h"
#include "script/page/scriptexecutionlog.h"
#include "script/runtime/modulelog/modulelog.h"
#include "script/suite/appmoduletalven.h"
#include "script/suite/rtfreader.h"
#include "script/suite/talvenscriptsuite.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/popupmenux.h"
#include "shell/framework/htmlpanel.h"
#include "shell/settingspages/typedmodule.h"
#include "shell/framework/helptopics.h"

#include <QAction>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using talven::TTalvenItem;
using talven::TTalvenScript;

namespace frmtalven {

// The item's address stored as a number. The node does not own the item, so the tree must not be
// read after the suite is freed.
constexpr int ItemRole = Qt::UserRole + 1;
// True on the flat rows that only a search shows, false on the rows for browsing.
constexpr int SearchRole = Qt::UserRole + 2;
// The folder picture of the shared Forms/Reports images, for folders
// without an icon of their own.
constexpr int FolderImage = 85;

// The script page's module log pane, its Pause and Abort buttons working the
// module's run.
TTalvenModuleLogPane standardModuleLogPane(QWidget *container, TApplicationFrame *page,
                                           TScriptApplicationModule *module)
{
    auto *pane = new TFrameScriptExecutionModuleLog(container);
    if (container->layout())
        container->layout()->addWidget(pane);
    pane->DoInit(page);
    // The buttons may outlive the module, so they hold a guarded pointer and do nothing once it is
    // gone.
    const QPointer<TScriptApplicationModule> running(module);
    pane->SetOnResumePause([running] {
        if (running)
            running->PauseResume();
    });
    pane->SetOnHalt([running] {
        if (running)
            running->Halt();
    });
    // The page keeps the two callbacks below, while the container owns the pane and may delete it
    // first.
    const QPointer<TFrameScriptExecutionModuleLog> alive(pane);
    return TTalvenModuleLogPane{pane,
                                [alive](TScriptEvent event) {
                                    if (alive)
                                        alive->NotifyScriptEvent(event);
                                },
                                [alive] {
                                    if (alive)
                                        alive->Clear();
                                }};
}

TTalvenModuleLogPaneMaker &moduleLogPaneMaker()
{
    // Created on first use and handed out by reference, so that SetTalvenModuleLogPaneMaker can
    // replace it. Pages that are already open keep the pane they have.
    static TTalvenModuleLogPaneMaker maker = standardModuleLogPane;
    return maker;
}

TTalvenItem *itemOf(const QStandardItem *node)
{
    // A node that carries no address reads as 0 and so gives null as well.
    return node ? reinterpret_cast<TTalvenItem *>(node->data(ItemRole).value<quintptr>()) : nullptr;
}

// The tree's rows: the suite's entries with their icons, asked for when a
// row is painted, and folders in bold.
class TreeModel : public QStandardItemModel
{
public:
    TreeModel(TTalvenApplicationModule *module, QObject *parent) : QStandardItemModel(parent), m_module(module) {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DecorationRole && role != Qt::FontRole)
            return QStandardItemModel::data(index, role);
        // ItemOf calls data again with ItemRole, which the test above passes straight to the base
        // class, so this does not recurse further.
        TTalvenItem *item = TFrameTalven::ItemOf(index);
        if (!item || !m_module)
            return {};
        const bool folder = item->asDirectory() != nullptr;
        if (role == Qt::FontRole) {
            if (!folder)
                return {};
            // Only the weight is set on this font, so family and size still come from the view.
            QFont font;
            font.setBold(true);
            return font;
        }
        talven::TTalvenSuite &suite = m_module->Scripts();
        // An icon from the suite wins for folders and scripts alike. A negative index means none;
        // then a folder gets the common picture and a script stays without one.
        const int icon = suite.GetIconIndex(*item);
        if (icon >= 0)
            return QPixmap::fromImage(suite.CustomImageList().Image(icon));
        if (folder)
            return QPixmap::fromImage(FormSharedComponents().ImageListFormsReports().Image(FolderImage));
        return {};
    }

private:
    QPointer<TTalvenApplicationModule> m_module;
};

QStandardItem *newNode(TTalvenItem *item, bool search)
{
    // The title is copied into the node. Whoever gives the node another item later must set its
    // text too, as AddItemNode does.
    auto *node = new QStandardItem(item->GetTitle());
    node->setEditable(false);
    node->setData(QVariant::fromValue(reinterpret_cast<quintptr>(item)), ItemRole);
    node->setData(search, SearchRole);
    return node;
}

} // namespace frmtalven

void SetTalvenModuleLogPaneMaker(TTalvenModuleLogPaneMaker maker)
{
    // An empty maker is allowed: DoInit then makes no pane and the page works without one.
    frmtalven::moduleLogPaneMaker() = std::move(maker);
}

// The order of the tree: folders before scripts, and within one kind by title ignoring case, so
// "alpha" comes before "Beta". The result is -1, 0 or 1.
int CompareTalvenItems(const TTalvenItem *a, const TTalvenItem *b)
{
    if (!a || !b)
        return 0;
    const bool aFolder = a->asDirectory() != nullptr;
    const bool bFolder = b->asDirectory() != nullptr;
    const bool aScript = a->asScript() != nullptr;
    const bool bScript = b->asScript() != nullptr;
    if ((aFolder && bFolder) || (aScript && bScript)) {
        const int order = QString::compare(a->GetTitle(), b->GetTitle(), Qt::CaseInsensitive);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    if (aFolder && bScript)
        return -1;
    if (aScript && bFolder)
        return 1;
    // Reached by an item that is neither folder nor script, even when it is compared with itself;
    // sortChildren relies on that for its check.
    throw SystemException(QStringLiteral("unhandled sorting event, can't compare"));
}

// 12 of 12 gives "12 Scripts", 3 of 12 gives "3 of 12 scripts showing", and an empty suite "0
// Scripts".
QString TalvenScriptCountText(int showing, int total)
{
    if (showing == total)
        return QString::number(total) + QStringLiteral(" Scripts");
    return QString::number(showing) + QStringLiteral(" of ") + QString::number(total)
        + QStringLiteral(" scripts showing");
}

// Anything outside the three schemes is refused, including "file:" links and relative links, whose
// scheme is empty.
bool IsTalvenOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

// --- Page --------------------------------------------------------------------------

TFrameTalven::TFrameTalven(TApplicationModule *owner) : TApplicationFrame(owner)
{
    setObjectName(QStringLiteral("TFrameTalven"));
    setMinimumSize(580, 280);
}

TFrameTalven::~TFrameTalven()
{
    // No script event may reach a page that is being taken apart.
    fListener.reset();
}

TTalvenApplicationModule *TFrameTalven::TalvenModule() const
{
    return TypedModuleOf<TTalvenApplicationModule>(this, "TTalvenApplicationModule");
}

TTalvenItem *TFrameTalven::ItemOf(const QModelIndex &index)
{
    return index.isValid() ? reinterpret_cast<TTalvenItem *>(index.data(frmtalven::ItemRole).value<quintptr>())
                           : nullptr;
}

bool TFrameTalven::IsSearchRow(const QModelIndex &index)
{
    return index.isValid() && index.data(frmtalven::SearchRole).toBool();
}

void TFrameTalven::DoInit()
{
    TApplicationFrame::DoInit();
    HelpContext = helpcontext::ScriptSuite;
    setIsWhite(false);
    // Must be set before createLayout, which passes the module to the tree model, and before
    // fillTree, which reads the suite from it.
    fModule = TalvenModule();
    fModule->SetWindowManager(this);

    createActions();
    createLayout();

    setTitle(QStringLiteral("Talven Script Suite"));
    setTitle2(QStringLiteral("(Application Launcher)"));
    setTabTitle(QStringLiteral("Talven Script Suite"));
    setBrowsingSubTitles();

    fillTree();

    fListener = std::make_unique<TScriptListener>();
    fListener->SetOnScriptEvent([this](TScriptApplicationModule *, TScriptEvent event) { handleScriptEvent(event); });
    fListener->SetScriptModule(fModule);

    // The pane sits on its page for the page's whole life, and its tab stays from here on. The
    // tabs for parameters and the module log come and go with the runs.
    m_execLog = new TFrameScriptExecutionLog(m_tbLog);
    m_tbLog->layout()->addWidget(m_execLog);
    addTab(QStringLiteral("Execution Log"), m_tbLog);

    // With an empty maker m_moduleLogPane keeps empty callbacks, which handleScriptEvent tests
    // before each call.
    if (const TTalvenModuleLogPaneMaker &maker = frmtalven::moduleLogPaneMaker())
        m_moduleLogPane = maker(m_tbModuleLog, this, fModule);
    // Adding the first tab made it current, and through the tab bar's signal the log page came to
    // the front. This brings the tree back.
    m_pc->setCurrentWidget(m_tbMain);

    const talven::TTalvenLoadProblems &problems = fModule->Scripts().Problems();
    if (!problems.isEmpty()) {
        // Each line is escaped on its own and joined with "<br>" afterwards; escaping the joined
        // text would show the breaks as letters.
        QStringList lines;
        for (const talven::TTalvenLoadProblem &problem : problems)
            lines.append((problem.path + QStringLiteral(": ") + problem.reason).toHtmlEscaped());
        ShowFrameMessage(fmtWarning, QStringLiteral("The script suite was loaded with problems:"),
                         lines.join(QStringLiteral("<br>")), 0);
    }
}

void TFrameTalven::DoShow()
{
    // Coming back to the page shows the folders again; the search text stays.
    FilterSearch(QString());
}

void TFrameTalven::DoCleanup()
{
    // A page closed without asking (its window went) ends the run first: an
    // embedded screen lies on this page and is released through it.
    if (fModule && fModule->IsExecuting()) {
        // Detached first, so that the events of the ending run no longer switch tabs or write logs
        // on this page.
        fListener->SetScriptModule(nullptr);
        fModule->Halt();
        fModule->WaitForRunEnd();
    }
    fListener.reset();
    // Another page may have registered itself since; its registration must stay.
    if (fModule && fModule->WindowManager() == this)
        fModule->SetWindowManager(nullptr);
    // The hash points at nodes that belong to the tree model and owns none of them.
    fSearchScripts.clear();
    TApplicationFrame::DoCleanup();
}

// Needed again when a run ends with parameter result 2, because starting the run has overwritten
// both lines.
void TFrameTalven::setBrowsingSubTitles()
{
    setSubTitle(QStringLiteral("Pick and launch a script from the listbelow."));
    setSubTitle2(QStringLiteral("You can launch multiple applications by pressing the \"+\" button in the tab above."));
}

void TFrameTalven::createActions()
{
    const auto make = [this](const char *name, const QString &caption, const QKeySequence &key) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            // Together with addAction below, this lets a key work only while the focus is on this
            // page or inside it. Two open suite pages therefore do not compete for the same keys.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(action);
        return action;
    };
    acOptions = make("acOptions", QStringLiteral("Options"), QKeySequence(Qt::ALT | Qt::Key_O));
    SetActionImageIndex(acOptions, 2);
    acOptionsSettings = make("acOptionsSettings", QStringLiteral("Options && Settings"), QKeySequence());
    // Disabled because the module's ShowSettings does nothing.
    acOptionsSettings->setEnabled(false);
    acAbout = make("acAbout", QStringLiteral("About..."), QKeySequence(Qt::CTRL | Qt::Key_A));
    // The run's keys of the script page: pause or resume, and stop.
    acPauseResume = make("acPauseResume", QStringLiteral("Pause"), QKeySequence(Qt::Key_F10));
    acHalt = make("acHalt", QStringLiteral("Abort"), QKeySequence(Qt::ALT | Qt::Key_F10));
    connect(acPauseResume, &QAction::triggered, this, [this] {
        if (fModule && fModule->IsExecuting())
            fModule->PauseResume();
    });
    connect(acHalt, &QAction::triggered, this, [this] {
        if (fModule && fModule->IsExecuting())
            fModule->Halt();
    });
    connect(acOptions, &QAction::triggered, this, [this] { ShowPopupForAction(acOptions); });
    connect(acOptionsSettings, &QAction::triggered, this, [this] {
        if (fModule)
            fModule->ShowSettings(this);
    });
    connect(acAbout, &QAction::triggered, this, [this] {
        if (fModule)
            fModule->ShowAbout(this);
    });

    MenuButtonsImages = &FormSharedComponents().ilApplicationMenuImages();
    MenuButtonsImagesGlow = &FormSharedComponents().ilApplicationMenuImagesGlow();
    MenuButtonsImagesDisabled = &FormSharedComponents().ilApplicationMenuImagesDisabled();
    setShowSidebar(false);
    auto options = std::make_unique<TMenuButtonItem>();
    options->Action = acOptions;
    options->MenuImages = &FormSharedComponents().ilApplicationGlyphs();
    options->ShowCheckMark = true;
    options->MenuItems = {acOptionsSettings, nullptr, acAbout};
    AddMenuButton(std::move(options));
}

void TFrameTalven::createLayout()
{
    auto *clientLayout = new QVBoxLayout(ClientWidget());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    // The tab strip in the script page's colours; hidden while browsing.
    m_strip = CreateScriptTabStrip(ClientWidget(), m_tabs);
    m_strip->hide();
    clientLayout->addWidget(m_strip);
    // A tab's position in the bar is also its index in m_tabPages. The index is -1 once the last
    // tab has gone, hence the range check.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabPages.size() && m_tabPages[index])
            m_pc->setCurrentWidget(m_tabPages[index]);
    });

    m_pc = new QStackedWidget(ClientWidget());
    m_pc->setObjectName(QStringLiteral("pc"));
    clientLayout->addWidget(m_pc, 1);
    // Makes one page of the stack. The pages stay in it for good; addTab and removeTab change only
    // the tab bar and m_tabPages. m_tbMain gets no tab and is brought up through m_pc directly.
    const auto page = [this](const char *name) {
        auto *widget = new QWidget(m_pc);
        widget->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_pc->addWidget(widget);
        return widget;
    };
    m_tbMain = page("tbMain");
    m_tbParameters = page("tbParameters");
    m_tbModuleLog = page("tbModuleLog");
    m_tbLog = page("tbLog");
    m_tbDocumentation = page("tbDocumentation");

    auto *splitter = new QSplitter(Qt::Horizontal, m_tbMain);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    m_tbMain->layout()->addWidget(splitter);

    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("pnLeft"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto *searchBar = new QWidget(left);
    searchBar->setObjectName(QStringLiteral("pnSearch"));
    searchBar->setFixedHeight(28);
    auto *searchLayout = new QHBoxLayout(searchBar);
    searchLayout->setContentsMargins(4, 2, 2, 2);
    searchLayout->addWidget(new QLabel(QStringLiteral("Search"), searchBar));
    m_edSearch = new QLineEdit(searchBar);
    m_edSearch->setObjectName(QStringLiteral("edSearch"));
    m_searchClear = m_edSearch->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton),
                                          QLineEdit::TrailingPosition);
    m_searchClear->setObjectName(QStringLiteral("edSearchRightButton"));
    m_searchClear->setToolTip(QStringLiteral("Clear"));
    m_searchClear->setVisible(false);
    searchLayout->addWidget(m_edSearch, 1);
    leftLayout->addWidget(searchBar);
    connect(m_edSearch, &QLineEdit::textChanged, this, [this](const QString &text) { edSearchChange(text); });
    connect(m_searchClear, &QAction::triggered, this, [this] {
        // With signals blocked edSearchChange does not run, so the two steps it would take, hiding
        // the button and filtering, follow here once each.
        const QSignalBlocker block(m_edSearch);
        m_edSearch->clear();
        m_searchClear->setVisible(false);
        FilterSearch(QString());
    });

    m_vt = new QTreeView(left);
    m_vt->setObjectName(QStringLiteral("vt"));
    m_vt->setHeaderHidden(true);
    m_vt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vt->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new frmtalven::TreeModel(fModule, m_vt);
    m_vt->setModel(m_model);
    leftLayout->addWidget(m_vt, 1);
    // Has to come after setModel, which gives the view a new selection model; a connection to the
    // earlier one would stay silent.
    connect(m_vt->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { vtFocusChanged(current); });

    auto *right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("pnRight"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_pnInfo = new QWidget(right);
    m_pnInfo->setObjectName(QStringLiteral("pnInfo"));
    m_pnInfo->setFixedHeight(65);
    auto *info = new QGridLayout(m_pnInfo);
    info->setContentsMargins(8, 6, 8, 6);
    info->setHorizontalSpacing(0);
    info->setVerticalSpacing(4);
    info->setColumnMinimumWidth(0, 115);
    auto *titleCaption = new QLabel(QStringLiteral("Title"), m_pnInfo);
    auto *descriptionCaption = new QLabel(QStringLiteral("Description"), m_pnInfo);
    info->addWidget(titleCaption, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    info->addWidget(descriptionCaption, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    m_lbScript = new QLabel(m_pnInfo);
    m_lbScript->setObjectName(QStringLiteral("lbScript"));
    // The title is shown letter by letter; without this a title that looks like markup would be
    // rendered.
    m_lbScript->setTextFormat(Qt::PlainText);
    QFont bold = m_lbScript->font();
    bold.setBold(true);
    m_lbScript->setFont(bold);
    m_lbUniqueID = new QLabel(m_pnInfo);
    m_lbUniqueID->setObjectName(QStringLiteral("lbUniqueID"));
    m_lbUniqueID->setTextFormat(Qt::PlainText);
    QPalette grey = m_lbUniqueID->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    m_lbUniqueID->setPalette(grey);
    m_lbVersion = new QLabel(m_pnInfo);
    m_lbVersion->setObjectName(QStringLiteral("lbVersion"));
    m_lbVersion->setTextFormat(Qt::PlainText);
    m_lbVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(m_lbScript);
    titleRow->addWidget(m_lbUniqueID);
    titleRow->addStretch(1);
    titleRow->addWidget(m_lbVersion);
    info->addLayout(titleRow, 0, 1);
    m_htDescription = new THTMLPanel(m_pnInfo);
    m_htDescription->setObjectName(QStringLiteral("htDescription"));
    m_htDescription->setFrameShape(QFrame::NoFrame);
    // No scroll bars are needed, as vtFocusChanged makes the panel as high as its text.
    m_htDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_htDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_htDescription->document()->setDocumentMargin(0);
    m_htDescription->document()->setDefaultStyleSheet(TFormSharedComponents::DefaultCSSStyle());
    QPalette panelPalette = m_htDescription->palette();
    panelPalette.setColor(QPalette::Base, Qt::transparent);
    m_htDescription->setPalette(panelPalette);
    info->addWidget(m_htDescription, 1, 1);
    info->setColumnStretch(1, 1);
    rightLayout->addWidget(m_pnInfo);

    m_rv = new QTextBrowser(right);
    m_rv->setObjectName(QStringLiteral("rv"));
    m_rv->setReadOnly(true);
    // The browser must not follow links by itself. A click still raises anchorClicked, and
    // rvURLClick decides what happens.
    m_rv->setOpenLinks(false);
    m_rv->setOpenExternalLinks(false);
    connect(m_rv, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { rvURLClick(url); });
    rightLayout->addWidget(m_rv, 1);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width goes to the descriptions, and the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({233, 600});

    auto *bottom = new QWidget(m_tbMain);
    bottom->setObjectName(QStringLiteral("pnBottom"));
    bottom->setFixedHeight(35);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 4, 6, 4);
    // A header without a table, used as a one-line status bar: its single column label is the
    // count text, written by FilterSearch and read back by CountText.
    m_hcLogCount = new QHeaderView(Qt::Horizontal, bottom);
    m_hcLogCount->setObjectName(QStringLiteral("hcLogCount"));
    m_countModel = new QStandardItemModel(0, 1, m_hcLogCount);
    m_hcLogCount->setModel(m_countModel);
    m_hcLogCount->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_hcLogCount->setSectionsClickable(false);
    m_hcLogCount->setStretchLastSection(true);
    bottomLayout->addWidget(m_hcLogCount, 1);
    m_btnExecute = new QPushButton(QStringLiteral("&Execute"), bottom);
    m_btnExecute->setObjectName(QStringLiteral("btnExecute"));
    m_btnExecute->setEnabled(false);
    connect(m_btnExecute, &QPushButton::clicked, this, [this] { btnExecuteClick(); });
    bottomLayout->addWidget(m_btnExecute);
    m_tbMain->layout()->addWidget(bottom);
}

// --- Tree ----------------------------------------------------------------------------

void TFrameTalven::fillTree()
{
    // No painting until the rows are filtered; otherwise the search rows would flash up among the
    // folders.
    m_vt->setUpdatesEnabled(false);
    // Clearing deletes the nodes, so the hash that points at them has to be emptied in the same
    // step.
    m_model->clear();
    fSearchScripts.clear();
    for (TTalvenItem *item : fModule->Scripts().GetAllItems())
        AddItemNode(item, nullptr);
    // The search rows lie on the top level too and are sorted with the rest, so a search result is
    // in title order without a sort of its own.
    sortChildren(m_model->invisibleRootItem());
    m_vt->expandAll();
    // Hides the search rows just added and writes the count.
    FilterSearch(QString());
    m_vt->setUpdatesEnabled(true);
    // The first row the tree shows gets the focus.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!m_vt->isRowHidden(row, QModelIndex())) {
            // Raises currentChanged, which fills the right side through vtFocusChanged.
            m_vt->setCurrentIndex(m_model->index(row, 0));
            return;
        }
    }
    // Without a visible row no focus change is reported, so the right side is blanked directly.
    vtFocusChanged(QModelIndex());
}

void TFrameTalven::AddItemNode(TTalvenItem *item, QStandardItem *parent)
{
    // Returning here leaves out everything below the hidden folder too. A script in it can still
    // be reached through a link that lies elsewhere.
    if (const talven::TTalvenDirectory *folder = item->asDirectory(); folder && folder->Hidden)
        return;
    QStandardItem *node = frmtalven::newNode(item, false);
    (parent ? parent : m_model->invisibleRootItem())->appendRow(node);
    if (const TTalvenScript *script = item->asScript()) {
        // One flat search row per script: the real script rather than a link.
        const QString id = script->GetUniqueID().toUpper();
        // The key is the id in upper case, so spellings that differ only in case meet in one row.
        // An unknown id gives null.
        QStandardItem *flat = fSearchScripts.value(id);
        const TTalvenItem *shown = frmtalven::itemOf(flat);
        const TTalvenScript *shownScript = shown ? shown->asScript() : nullptr;
        // Two scripts of their own (neither a link) are two scripts even when
        // their ids are the same: each keeps a search row and counts.
        if (flat && shownScript && !shownScript->IsLinkScript && !script->IsLinkScript
            && shownScript->Filename != script->Filename) {
            // This extra row is not put into the hash. The first script keeps the id, and a link
            // that comes later finds it there and adds nothing.
            m_model->invisibleRootItem()->appendRow(frmtalven::newNode(item, true));
        } else if (flat) {
            // The outcome does not depend on which comes first. If a link made the row, the script
            // found later takes it over; if the script made it, a later link changes nothing. A
            // second link replaces the first, until the script itself turns up.
            if (shownScript && shownScript->IsLinkScript) {
                flat->setData(QVariant::fromValue(reinterpret_cast<quintptr>(item)), frmtalven::ItemRole);
                flat->setText(item->GetTitle());
            }
        } else {
            QStandardItem *search = frmtalven::newNode(item, true);
            m_model->invisibleRootItem()->appendRow(search);
            fSearchScripts.insert(id, search);
        }
    }
    // Children hang below their own node, while the search rows made for them still go to the top
    // level.
    for (TTalvenItem *child : item->GetAllItems())
        AddItemNode(child, node);
}

void TFrameTalven::sortChildren(QStandardItem *parent)
{
    // Every pair must be comparable before anything moves: a raise in the
    // middle of a sort would leave rows behind.
    for (int row = 0; row < parent->rowCount(); ++row) {
        const TTalvenItem *item = frmtalven::itemOf(parent->child(row));
        // The result does not matter; the call raises for an item that is neither folder nor
        // script.
        CompareTalvenItems(item, item);
    }
    QList<QList<QStandardItem *>> rows;
    // takeRow hands the nodes over without deleting them, so the pointers in fSearchScripts remain
    // valid while the rows move.
    while (parent->rowCount() > 0)
        rows.append(parent->takeRow(0));
    // Stable, so that titles that compare equal, such as "Report" and "report", keep the order in
    // which they were added.
    std::stable_sort(rows.begin(), rows.end(), [](const QList<QStandardItem *> &a, const QList<QStandardItem *> &b) {
        return CompareTalvenItems(frmtalven::itemOf(a.first()), frmtalven::itemOf(b.first())) < 0;
    });
    for (const QList<QStandardItem *> &row : rows) {
        parent->appendRow(row);
        sortChildren(row.first());
    }
}

void TFrameTalven::FilterSearch(const QString &text)
{
    if (!m_vt)
        return;
    m_vt->setUpdatesEnabled(false);
    int total = 0;
    int showing = 0;
    // Only top-level rows are touched: a hidden folder row takes its children with it, and the
    // search rows have no children.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        const bool search = IsSearchRow(index);
        const TTalvenItem *item = ItemOf(index);
        // Without a search text the browsing rows show. With one they all disappear, and only
        // search rows whose title or description contains it remain.
        bool visible = !search;
        if (!text.isEmpty())
            visible = search && item && (item->GetTitle() + item->Description).contains(text, Qt::CaseInsensitive);
        m_vt->setRowHidden(row, QModelIndex(), !visible);
        // Each script counts once, by its search row. A link counts when it
        // leads to a script that the tree shows nowhere else (one in a hidden
        // folder); a link without its script does not count.
        const TTalvenScript *script = item ? item->asScript() : nullptr;
        if (search && script && (!script->IsLinkScript || !script->Filename.isEmpty())) {
            ++total;
            // While browsing the search rows are hidden but still count as showing, so the text
            // reads "12 Scripts" and not "0 of 12 scripts showing".
            if (visible || text.isEmpty())
                ++showing;
        }
    }
    m_countModel->setHorizontalHeaderLabels({TalvenScriptCountText(showing, total)});
    m_vt->setUpdatesEnabled(true);
}

QString TFrameTalven::CountText() const
{
    return m_countModel->headerData(0, Qt::Horizontal).toString();
}

void TFrameTalven::edSearchChange(const QString &text)
{
    m_searchClear->setVisible(!text.isEmpty());
    FilterSearch(text);
}

void TFrameTalven::vtFocusChanged(const QModelIndex &index)
{
    TTalvenItem *item = ItemOf(index);
    // Emptied for every change of focus, so an item without a long text does not keep that of the
    // item before it.
    m_rv->clear();
    if (!item) {
        m_lbScript->clear();
        m_lbUniqueID->hide();
        m_htDescription->setHtml(QStringLiteral("<html></html>"));
        m_lbVersion->hide();
        updateExecute();
        return;
    }
    m_lbScript->setText(item->GetTitle());
    // Unlike the title, the description is read as HTML.
    m_htDescription->setHtml(item->Description);
    if (const TTalvenScript *script = item->asScript()) {
        m_lbUniqueID->setText(QStringLiteral("(ScriptID: ") + script->GetUniqueID().toUpper() + QLatin1Char(')'));
        m_lbUniqueID->show();
        const QString version = script->GetVersion();
        m_lbVersion->setText(version.isEmpty() ? QString() : QStringLiteral("(Version: ") + version + QLatin1Char(')'));
        m_lbVersion->show();
    } else {
        m_lbUniqueID->hide();
        m_lbVersion->hide();
    }
    // The info panel grows with the description, measured at its width.
    QTextDocument *document = m_htDescription->document();
    // Before the first layout the panel may have no width yet; the lower limit of 1 keeps the
    // wrapping width positive. The size read next depends on this width.
    document->setTextWidth(std::max(1, m_htDescription->viewport()->width()));
    // Rounded up, so 31.2 gives 32 and the last line is not cut.
    const int descriptionHeight = int(std::ceil(document->size().height()));
    m_htDescription->setFixedHeight(descriptionHeight);
    const QMargins margins = m_pnInfo->layout()->contentsMargins();
    const int descriptionTop = margins.top() + m_lbScript->sizeHint().height()
        + static_cast<QGridLayout *>(m_pnInfo->layout())->verticalSpacing();
    // With a description of 32, margins of 6, a title of 16 and a spacing of 4, descriptionTop is
    // 6 + 16 + 4 = 26 and the panel gets 32 + 6 + 6 + 26 + 4 = 74.
    m_pnInfo->setFixedHeight(descriptionHeight + margins.top() + margins.bottom() + descriptionTop + 4);
    if (!item->RTF.isEmpty())
        LoadRtfDocument(*m_rv->document(), item->RTF);
    updateExecute();
}

void TFrameTalven::updateExecute()
{
    const TTalvenItem *item = ItemOf(m_vt->currentIndex());
    // Depends on the focused row and on the run, so it is refreshed when the focus changes and
    // when a run starts or ends.
    m_btnExecute->setEnabled(item && item->asScript() && fModule && !fModule->IsExecuting());
}

void TFrameTalven::rvURLClick(const QUrl &url)
{
    // The long descriptions come from outside the program: only web and mail
    // links are opened, as in the HTML panels.
    if (IsTalvenOpenableLink(url))
        OpenFrameUrl(url);
    else
        ConsoleLog(QStringLiteral("link not opened: ") + url.toString());
}

// --- Runs ----------------------------------------------------------------------------

void TFrameTalven::btnExecuteClick()
{
    const TTalvenItem *item = ItemOf(m_vt->currentIndex());
    const TTalvenScript *script = item ? item->asScript() : nullptr;
    // The button's state is refreshed only at certain events, so its conditions are checked again
    // at the click.
    if (!script || !fModule || fModule->IsExecuting())
        return;
    // A mode left by an earlier run must not decide whether this run's module log appears.
    fModule->ModuleLog().SetDisplayMode(mldmAuto);
    fModule->ExecuteTalvenScript(this, *script);
}

void TFrameTalven::ShowCompileErrors()
{
    QStringList lines;
    for (const TCompileErrorEntry &entry : fModule->CompileErrors()) {
        // Only errors are listed, each as "[12:5] message". The message is filled in last, so a %1
        // inside it is not taken for a placeholder.
        if (entry.MessageType() == smError)
            lines.append(QStringLiteral("[%1:%2] %3").arg(entry.Line()).arg(entry.Column()).arg(entry.Error()).toHtmlEscaped());
    }
    ShowFrameMessage(fmtError, QStringLiteral("The script could not be compiled"), lines.join(QStringLiteral("<br>")), 0);
}

void TFrameTalven::handleScriptEvent(TScriptEvent event)
{
    // Handled before anything that touches a widget, because widgets may be used only in the
    // thread of the user interface.
    if (event == sceLogAdded) {
        // Any thread: only the pull is queued, once until it has run.
        if (!m_logPullPosted.exchange(true))
            QMetaObject::invokeMethod(this, [this] { pullLog(); }, Qt::QueuedConnection);
        return;
    }
    if (m_moduleLogPane.notify)
        m_moduleLogPane.notify(event);
    switch (event) {
    case sceStarting:
        m_execLog->Clear();
        if (m_moduleLogPane.clear)
            m_moduleLogPane.clear();
        // Goes with the clearing above: the log pane is empty and reading starts from the
        // beginning.
        flastLogRead = 0;
        // A cancelled screen of an earlier run says nothing about this one.
        fModule->SetParamScreenResult(0);
        // The module log of the last run loses its tab; sceShowModuleLog or the mode mldmShow
        // brings it back.
        removeTab(m_tbModuleLog);
        m_strip->show();
        activateTab(m_tbLog);
        updateExecute();
        // The runner waits for this step: a repaint only, no event processing
        // that could close the page or start a second run under it.
        repaint();
        break;
    case sceEnded:
        // Read directly instead of waiting for a queued call, so the log is complete before the
        // page shows the end. A call still in the queue finds nothing new and adds nothing.
        pullLog();
        // With result 2 the page returns to the tree as if nothing had been started. Any other
        // result leaves the tabs open, so the log can be read.
        if (fModule->ParamScreenResult() == 2) {
            m_strip->hide();
            m_pc->setCurrentWidget(m_tbMain);
            setBrowsingSubTitles();
        } else if (const QString running = QStringLiteral("Executing script "); SubTitle().startsWith(running)) {
            // "Executing script ListBlocks" becomes "Finished script ListBlocks"; a subtitle with
            // another beginning stays as it is.
            setSubTitle(QStringLiteral("Finished script ") + SubTitle().mid(running.size()));
        }
        updateExecute();
        break;
    case sceShowModuleLog:
        showModuleLogTab();
        break;
    case sceModuleLogModeChanged:
        switch (fModule->ModuleLog().DisplayMode()) {
        // Both modes take the tab away. The execution log comes to the front, as the page of the
        // removed tab would otherwise stay visible in the stack.
        case mldmNever:
        case mldmHide:
            removeTab(m_tbModuleLog);
            activateTab(m_tbLog);
            break;
        case mldmShow:
            showModuleLogTab();
            break;
        // Changes nothing at once; the tab then appears with sceShowModuleLog.
        case mldmAuto:
            break;
        }
        break;
    default:
        break;
    }
}

void TFrameTalven::pullLog()
{
    // Cleared before the log is read: text added during the read then queues another call. Cleared
    // afterwards, such text could wait unseen until the next event.
    m_logPullPosted.store(false);
    if (!fModule || !m_execLog)
        return;
    const QString text = fModule->GetLogUpdate(flastLogRead);
    if (!text.isEmpty())
        m_execLog->AddLog(text);
}

void TFrameTalven::showModuleLogTab()
{
    if (tabIndexOf(m_tbModuleLog) < 0) {
        const int logTab = tabIndexOf(m_tbLog);
        // The module log goes right before the execution log: "Parameters, Execution Log" becomes
        // "Parameters, Module Log, Execution Log".
        addTab(QStringLiteral("Module Log"), m_tbModuleLog, logTab < 0 ? -1 : logTab);
    }
    activateTab(m_tbModuleLog);
}

bool TFrameTalven::CanClose()
{
    if (!fModule || !fModule->IsExecuting())
        return true;
    if (!ConfirmMessage(QStringLiteral("Are you sure you want to abbort this script execution?")))
        return false;
    // Done only after the user agrees; a refused close leaves the run going and the page still
    // listening. Once the wait is over, DoCleanup finds no run to end.
    fListener->SetScriptModule(nullptr);
    fModule->Halt();
    // The run ends before the page (and with the last page the module) goes;
    // an embedded screen is released on the way.
    fModule->WaitForRunEnd();
    return true;
}

// --- Tabs and embedded screens ---------------------------------------------------------

void TFrameTalven::addTab(const QString &caption, QWidget *page, int position)
{
    // A negative position or one past the end appends, so with two tabs both -1 and 5 mean 2.
    const int at = position < 0 || position > m_tabs->count() ? m_tabs->count() : position;
    // The page list is right before the tab bar reports its new current tab.
    m_tabPages.insert(at, page);
    m_tabs->insertTab(at, caption);
}

int TFrameTalven::tabIndexOf(const QWidget *page) const
{
    for (int i = 0; i < m_tabPages.size(); ++i) {
        if (m_tabPages[i] == page)
            return i;
    }
    return -1;
}

void TFrameTalven::removeTab(const QWidget *page)
{
    const int index = tabIndexOf(page);
    if (index < 0)
        return;
    // As in addTab the list changes first, because removing the tab may report a new current index
    // at once, which is looked up in the list.
    m_tabPages.removeAt(index);
    m_tabs->removeTab(index);
}

void TFrameTalven::activateTab(const QWidget *page)
{
    const int index = tabIndexOf(page);
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
    // Also set directly, because the tab bar reports nothing when the tab is already current, for
    // instance when the tree lies in front while the log tab is current. A page without a tab is
    // shown this way too.
    m_pc->setCurrentWidget(const_cast<QWidget *>(page));
}

QStringList TFrameTalven::TabTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_tabs->count(); ++i)
        texts.append(m_tabs->tabText(i));
    return texts;
}

QWidget *TFrameTalven::GetParamScreenParent()
{
    // A second parameter screen in the same run reuses the tab if it is still there.
    if (tabIndexOf(m_tbParameters) < 0)
        addTab(QStringLiteral("Parameters"), m_tbParameters, 0);
    activateTab(m_tbParameters);
    return m_tbParameters;
}

void TFrameTalven::ReleaseParamScreenParent(QWidget *)
{
    // The tab tells whether a screen is embedded, so a repeated release does nothing.
    if (tabIndexOf(m_tbParameters) < 0)
        return;
    removeTab(m_tbParameters);
    // Direct children only: deleting them takes their own children along, and a full list would
    // delete those twice. The layout is no widget and stays for the next screen.
    const QList<QWidget *> left = m_tbParameters->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(left);
    activateTab(m_tbLog);
}
