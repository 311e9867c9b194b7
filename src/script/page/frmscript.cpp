/*
 * Runs the script page: tabs for editors and logs, a side bar with built-ins and snippets, and the
 * list of compile errors. DoInit builds actions, layout, listener and tabs in that order. RunPause
 * hands the main editor's text to the module, which compiles and executes it and answers with
 * script events; handleScriptEvent turns these into button states, tab changes and log pulls.
 * Saving and reloading keep file name, disk stamp and modified mark of a page in step. The find
 * settings are shared by the editors and the execution log, and tabChanged decides what Save
 * means.
 */
#include "script/page/frmscript.h"

#include "core/system/filewriting.h"
#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "core/system/applicationbasedir.h"
#include "core/text/stringcollection.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "script/page/builtinstree.h"
#include "script/page/editorpage.h"
#include "script/page/modulelogpane.h"
#include "script/page/scriptexecutionlog.h"
#include "script/page/scriptpagedialogs.h"
#include "script/runtime/modulelog/modulelog.h"
#include "script/workbench/scripteditorassist.h"
#include "script/workbench/scriptstructure.h"
#include "script/workbench/simpletreeview.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/applyeditorsettings.h"
#include "shell/controls/popupmenux.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/resources/diskchangequestion.h"
#include "shell/framework/helptopics.h"
#include "shell/settings/qvarsettings.h"

#include <Qsci/qsciscintillabase.h>

#include <QAction>
#include <QCheckBox>
#include <QActionGroup>
#include <QComboBox>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QPalette>
#include <QSizePolicy>
#include <QDir>
#include <QDrag>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace frmscript {

// Milliseconds between a new run-log line and its pull onto the page.
constexpr int LogPullDelay = 25;

// FindEditor takes both names for the main page. This one is also compared with the raw module
// name of a compile error in JumpToError; the other is what UnitName returns for the main page.
const QString MainModuleName = QStringLiteral("*MainModule*");
const QString MainUnitName = QStringLiteral("<main>");

// The values are column indexes of the error tree and have to match the order of the header labels
// in createLayout.
enum ErrorColumn { colPos = 0, colUnit = 1, colKind = 2, colMessage = 3 };
// The raw line, column and module name lie beside the shown texts, so that sorting and jumping
// need not parse them back.
enum ErrorRole { roleLine = Qt::UserRole, roleColumn, roleUnit };

// Sorts the position column by line and column, the others as text.
class ErrorItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == colPos) {
            // Positions compare as numbers: 9 comes before 10, and 10:2 before 10:11. As text both
            // pairs would stand the other way round.
            const auto key = [](const QTreeWidgetItem &item) {
                return std::pair(item.data(colPos, roleLine).toInt(), item.data(colPos, roleColumn).toInt());
            };
            return key(*this) < key(other);
        }
        return QTreeWidgetItem::operator<(other);
    }
};

// Forwards one object's events to a function.
class EventHook : public QObject
{
public:
    // The hook is a child of the object it watches and is destroyed with it, so callers need not
    // keep the pointer. A handler that returns true ends the event there; false lets it go on to
    // the object.
    EventHook(QObject *watched, std::function<bool(QEvent *)> handler)
        : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return m_handler(event); }

private:
    std::function<bool(QEvent *)> m_handler;
};

// An index outside the list gives an empty icon, so a changed image list costs the picture and
// nothing more.
QIcon glyph(int index)
{
    const TImageList &list = FormSharedComponents().ilApplicationGlyphs();
    if (index < 0 || index >= list.Count())
        return QIcon();
    return QIcon(QPixmap::fromImage(list.Image(index)));
}

// The configured snippet folder is tried first, file by file: it may hold just one of the two
// resource files, and the other still comes from the metadata directory. That second path is
// returned without a look whether the file is there.
QString editorResourcePath(const QString &name)
{
    QString folder = QvarSettings().Script_SnippetPath().trimmed();
    if (!folder.isEmpty()) {
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (QFileInfo::exists(folder + name))
            return folder + name;
    }
    return QDir(GetMetadataDirectory()).filePath(name);
}

// Only the last suffix is exchanged: "load.v2.p2s" gives "load.v2.log" in the same folder. A
// script that itself ends in ".log" gets its own name back, which autosaveLog has to catch.
QString logFileOf(const QString &scriptFile)
{
    const QFileInfo info(scriptFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".log"));
}

const QStringList &scriptFilters()
{
    static const QStringList filters{QStringLiteral("Script Files(*.p2s)"), QStringLiteral("All Files (*.*)")};
    return filters;
}

// The selected text, else the word at the caret: what a new bar looks for.
QString searchTextAtCaret(const QsciScintilla &editor)
{
    QString text = editor.selectedText();
    if (text.isEmpty()) {
        int line = 0, index = 0;
        editor.getCursorPosition(&line, &index);
        text = editor.wordAtLineIndex(line, index);
    }
    return text;
}

// Every page holding the bar lets go of it (the bar is not freed here).
template <class Bar>
void letGoOfBar(const QList<TEditorPage *> &pages, const Bar *bar, Bar *(TEditorPage::*get)() const,
                void (TEditorPage::*set)(Bar *))
{
    for (TEditorPage *page : pages) {
        // Only pages that hold this very bar are touched. The setter empties the slot and hides
        // the bar, so the focus is moved to the editor, which would otherwise not get it back.
        if ((page->*get)() == bar) {
            (page->*set)(nullptr);
            page->Editor()->setFocus();
        }
    }
}

} // namespace frmscript

using namespace frmscript;

// Adds 76/256 of the distance between the face colour and a dark base to that base. A red value of
// 240 gives 80 + floor(160 * 76 / 256) = 80 + 47 = 127; a red of 0 gives 80 - 24 = 56. Rounding
// down matters for faces darker than the base, where plain integer division would round towards
// zero.
QColor TabStripBackground(const QColor &face)
{
    const auto channel = [](int faceValue, int dark) {
        const int value = dark + int(std::floor((faceValue - dark) * 76 / 256.0));
        return ((value % 256) + 256) % 256;
    };
    return QColor(channel(face.red(), 0x50), channel(face.green(), 0x51), channel(face.blue(), 0x51));
}

// Returns the strip and hands out its tab bar through tabs. The bar is a child of the strip, so
// the caller owns neither separately and has only to place the strip and connect the bar.
QWidget *CreateScriptTabStrip(QWidget *parent, QTabBar *&tabs)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("pnTabStrip"));
    // Without this the strip would not paint the window colour set in its palette below.
    strip->setAutoFillBackground(true);
    QPalette stripPalette = strip->palette();
    stripPalette.setColor(QPalette::Window, TabStripBackground(stripPalette.color(QPalette::Button)));
    strip->setPalette(stripPalette);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 3, 0, 0);
    tabs = new QTabBar(strip);
    tabs->setObjectName(QStringLiteral("ftabs"));
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setTabsClosable(false);
    stripLayout->addWidget(tabs);
    stripLayout->addStretch(1);
    return strip;
}

bool IsShippedSampleScript(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    // Both folders are resolved to their canonical paths, so a link or a ".." on the way does not
    // change the answer. A folder that does not exist resolves to an empty path, which the next
    // test turns into false.
    const QString folder = QFileInfo(QFileInfo(fileName).absolutePath()).canonicalFilePath();
    const QString samples = QFileInfo(GetApplicationBaseDir() + QStringLiteral("/Scripts")).canonicalFilePath();
    if (folder.isEmpty() || samples.isEmpty())
        return false;
    // The slash on both sides makes the comparison stop at folder borders: "/app/ScriptsOld/" does
    // not start with "/app/Scripts/", while the samples folder itself and its subfolders do.
    return (folder + QLatin1Char('/')).startsWith(samples + QLatin1Char('/'));
}

// FileWriteRefusal gives a reason as text, and any reason counts as read-only. An empty name or a
// file not yet there counts as writable, so that a new script can be edited and saved under a new
// name.
bool IsReadOnlyScriptFile(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo::exists(fileName) && !FileWriteRefusal(fileName).isEmpty();
}

QString CompileErrorPosText(int line, int column)
{
    if (line == 0)
        return QString();
    return column != 0 ? QString::number(line) + QLatin1Char(':') + QString::number(column) : QString::number(line);
}

// The result is an index into kindIcons in fillErrors, so the two orders have to change together.
// A type outside the four known ones throws instead of reading past that array.
int CompileErrorImageIndex(int messageType)
{
    switch (messageType) {
    case smError:
        return 0;
    case smWarning:
        return 1;
    case smInfo:
        return 2;
    case smUnknown:
        return 3;
    default:
        throw SystemException(QStringLiteral("invalid script error type!"));
    }
}

// --- Page ----------------------------------------------------------------------

TFrameScript::TFrameScript(TApplicationModule *owner) : TApplicationFrame(owner)
{
    setObjectName(QStringLiteral("TFrameScript"));
    setMinimumSize(600, 200);
    resize(993, 515);
}

// DoCleanup may have released both already; a second reset does nothing. The structure thread has
// to go as well, because its text callback reads the pages of this frame.
TFrameScript::~TFrameScript()
{
    // No event may reach a page that is being taken apart.
    m_listener.reset();
    m_structureThread.reset();
}

// Throws when the module has another type instead of returning null, so callers use the result
// without a test.
TScriptApplicationModule *TFrameScript::ScriptModule() const
{
    auto *module = dynamic_cast<TScriptApplicationModule *>(Module());
    if (!module)
        throw SystemException(QStringLiteral("Application Module is not of the expected type TScriptApplicationModule"));
    return module;
}

// The order counts. The side bar's buttons trigger actions, so createActions comes before
// createLayout; adding the first tab runs tabChanged at once, which needs both. The quick codes
// are loaded after the main page exists and are then handed to it.
void TFrameScript::DoInit()
{
    TApplicationFrame::DoInit();
    HelpContext = helpcontext::ScriptEditor;
    m_first = true;
    m_module = ScriptModule();
    m_module->SetAsMainFrame(this);
    // The height of the snippet preview in thousandths of its page: 330 gives 198 pixels on a page
    // 600 high.
    m_snippetRatio = 330;

    // The outline is kept current without a side-bar page of its own.
    m_structureThread = std::make_unique<TScriptStructureThread>();
    // The outline reads whichever editor is in front; on a log tab it gets an empty text.
    m_structureThread->SetOnGetText([this] {
        TEditorPage *page = GetEditor();
        return page ? page->Text() : QString();
    });
    m_structureThread->start();

    createActions();
    createLayout();

    m_logPullTimer = new QTimer(this);
    // Single shot: handleScriptEvent starts it for a new log line, and the lines that arrive until
    // it fires share one pull.
    m_logPullTimer->setSingleShot(true);
    m_logPullTimer->setInterval(LogPullDelay);
    connect(m_logPullTimer, &QTimer::timeout, this, [this] { pullLog(); });
    m_listener = std::make_unique<TScriptListener>();
    m_listener->SetOnScriptEvent([this](TScriptApplicationModule *, TScriptEvent event) { handleScriptEvent(event); });
    m_listener->SetScriptModule(m_module);

    m_mainEditor = AddScript(QString(), m_module->Filename());
    addTab(QStringLiteral("Source"), m_mainEditor);
    m_execLog = new TFrameScriptExecutionLog(this);
    connect(m_execLog, &TFrameScriptExecutionLog::saveRequested, this, [this] { acSave->trigger(); });
    addTab(QStringLiteral("Execution Log"), m_execLog);
    m_tabs->setCurrentIndex(0);
    m_sidebarPages->setCurrentIndex(0);
    setTitle(QStringLiteral("Script"));

    // The module may have had its file name and script before the listener was set, so both events
    // are played once by hand. They fill the titles, the read-only state and the text of the main
    // page.
    handleScriptEvent(sceFilenameChanged);
    handleScriptEvent(sceScriptChanged);

    buildMenuBand();
    if (m_mainEditor->Editor()->focusPolicy() != Qt::NoFocus)
        m_mainEditor->Editor()->setFocus();
    buildBuiltinsTree();
    loadEditorResources();

    ApplyEditorSettings(*m_seSnippet, hlmP2S);
    // Set after ApplyEditorSettings, so that the preview's own choices have the last word over the
    // shared editor settings.
    m_seSnippet->setGutterVisible(false);
    m_seSnippet->setCaretLineVisible(false);
    m_seSnippet->setText(QString());

    // setChecked() does not emit triggered, so taking over the stored settings does not write them
    // back.
    acAutosaveScript->setChecked(QvarSettings().Script_Autosave());
    acAutosaveLog->setChecked(QvarSettings().Script_AutosaveLog());
    // The pane is made hidden and without a tab; showModuleLogTab inserts it when the module log
    // is wanted.
    m_moduleLogPane = new TFrameScriptExecutionModuleLog(this);
    m_moduleLogPane->hide();
    m_moduleLogPane->DoInit(this);
    // The pane's buttons go through the page's actions, so a disabled Pause or Stop does nothing
    // from there either.
    m_moduleLogPane->SetOnResumePause([this] { acRunPause->trigger(); });
    m_moduleLogPane->SetOnHalt([this] { acStop->trigger(); });
    // SetSidebar uses the value as an index into its titles and for the page number, so a stored
    // number out of range is brought to the nearest valid choice first.
    SetSidebar(tSidebar(std::clamp(QvarSettings().ScriptSidebar(), int(sbarNone), int(sbarStructure))));
    tabChanged(m_tabs->currentIndex());
    // Back from another program (a shell, a version control tool): the files may
    // have changed meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A page that is not visible skips the check here and makes up for it in DoShow.
        if (state == Qt::ApplicationActive && isVisible())
            RecheckFiles();
    });
}

void TFrameScript::DoShow()
{
    m_execLog->DoShow(this);
    m_moduleLogPane->DoShow();
    RecheckFiles();
    // Only the first showing puts the focus into the editor; later ones leave it where it was.
    if (m_first) {
        m_first = false;
        if (TEditorPage *page = GetEditor())
            page->Editor()->setFocus();
    }
}

// The listener goes first, so that no script event finds the pages half released. Clearing
// m_editors empties the list only; the pages are child widgets and are freed with the frame.
void TFrameScript::DoCleanup()
{
    m_listener.reset();
    m_structureThread.reset();
    if (m_errors)
        m_errors->clear();
    m_editors.clear();
    TApplicationFrame::DoCleanup();
}

void TFrameScript::createActions()
{
    // An empty key makes no shortcut and a negative image no icon. The shortcut works while the
    // focus is inside a widget that carries the action, so addAction is what brings it to life,
    // and two open script pages do not compete for the same keys.
    auto make = [this](const char *name, const QString &caption, const QKeySequence &key, int image) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        if (image >= 0) {
            SetActionImageIndex(action, image);
            action->setIcon(glyph(image));
        }
        addAction(action);
        return action;
    };
    acFile = make("acFile", QStringLiteral("File Functions"), QKeySequence(Qt::ALT | Qt::Key_F), 0);
    acRunPause = make("acRunPause", QStringLiteral("Execute (F9)"), QKeySequence(Qt::Key_F9), 4);
    acStop = make("acStop", QStringLiteral("Stop Script Execution"), QKeySequence(Qt::ALT | Qt::Key_F10), 6);
    acOptions = make("acOptions", QStringLiteral("Display Options"), QKeySequence(Qt::ALT | Qt::Key_O), 2);
    acLoadScript = make("acLoadScript", QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O), 3);
    acSave = make("acSave", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), 4);
    acSaveAs = make("acSaveAs", QStringLiteral("Save as ..."), QKeySequence(), 61);
    acSaveAll = make("acSaveAll", QStringLiteral("Save all..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), 62);
    acAddUnit = make("acAddUnit", QStringLiteral("Add new unit ..."), QKeySequence(), -1);
    acExportEncrypted = make("acExportEncrypted", QStringLiteral("Export Encrypted Script"), QKeySequence(), -1);
    acPrint = make("acPrint", QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P), 18);
    acHideSidebar = make("acHideSidebar", QStringLiteral("Hide Sidebar"), QKeySequence(), -1);
    acShowBuiltins = make("acShowBuiltins", QStringLiteral("Show Script Builtin Functions"), QKeySequence(), 10);
    acShowCodeSnippets = make("acShowCodeSnippets", QStringLiteral("Show Code Snippets"), QKeySequence(), 14);
    acShowQuickCodes = make("acShowQuickCodes", QStringLiteral("Show Editor Quick Codes"), QKeySequence(), 12);
    acShowStructureView = make("acShowStructureView", QStringLiteral("Show Code Structure"), QKeySequence(), 34);
    acAutosaveScript = make("acAutosaveScript", QStringLiteral("Autosave Script"), QKeySequence(), -1);
    acAutosaveLog = make("acAutosaveLog", QStringLiteral("Autosave Execution Log"), QKeySequence(), -1);
    acStop->setEnabled(false);
    // Bound to no operation: shown disabled, so that nothing invites a click
    // that does nothing.
    for (QAction *idle : {acAddUnit, acExportEncrypted, acPrint})
        idle->setEnabled(false);

    auto *sidebarGroup = new QActionGroup(this);
    sidebarGroup->setExclusive(true);
    const std::pair<QAction *, tSidebar> sidebarActions[] = {{acHideSidebar, sbarNone},
                                                             {acShowBuiltins, sbarBuiltins},
                                                             {acShowCodeSnippets, sbarSnippets},
                                                             {acShowQuickCodes, sbarQuickCodes},
                                                             {acShowStructureView, sbarStructure}};
    for (const auto &[action, value] : sidebarActions) {
        action->setCheckable(true);
        sidebarGroup->addAction(action);
        // triggered comes from a click, a shortcut or trigger(), not from setChecked(). SetSidebar
        // can therefore set the check marks itself without being called again.
        connect(action, &QAction::triggered, this, [this, value = value] { SetSidebar(value); });
    }
    acShowBuiltins->setChecked(true);
    acAutosaveScript->setCheckable(true);
    acAutosaveLog->setCheckable(true);
    connect(acAutosaveScript, &QAction::triggered, this, [](bool checked) {
        QvarSettings().setScript_Autosave(checked);
        QvarSettings().SaveSettings();
    });
    connect(acAutosaveLog, &QAction::triggered, this, [](bool checked) {
        QvarSettings().setScript_AutosaveLog(checked);
        QvarSettings().SaveSettings();
    });

    connect(acFile, &QAction::triggered, this, [this] { ShowPopupForAction(acFile); });
    connect(acOptions, &QAction::triggered, this, [this] { ShowPopupForAction(acOptions); });
    connect(acRunPause, &QAction::triggered, this, [this] { RunPause(); });
    connect(acStop, &QAction::triggered, this, [this] { Stop(); });
    connect(acLoadScript, &QAction::triggered, this, [this] { LoadScript(); });
    connect(acSave, &QAction::triggered, this, [this] { SaveActive(); });
    connect(acSaveAs, &QAction::triggered, this, [this] { SaveActiveAs(); });
    connect(acSaveAll, &QAction::triggered, this, [this] { SaveAll(true); });
}

// A horizontal splitter holds the work area and the side bar; the work area is a vertical splitter
// with the tabs above the error list. The error list starts hidden and is shown by
// ShowErrorsIfAny.
void TFrameScript::createLayout()
{
    auto *clientLayout = new QHBoxLayout(ClientWidget());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    m_npSplitter = new QSplitter(Qt::Horizontal, ClientWidget());
    m_npSplitter->setObjectName(QStringLiteral("npSplitter"));
    m_npSplitter->setChildrenCollapsible(false);
    clientLayout->addWidget(m_npSplitter);

    m_mainContainer = new QSplitter(Qt::Vertical, m_npSplitter);
    m_mainContainer->setObjectName(QStringLiteral("pnMainContainer"));
    m_mainContainer->setChildrenCollapsible(false);
    auto *pnMain = new QWidget(m_mainContainer);
    pnMain->setObjectName(QStringLiteral("pnMain"));
    auto *mainLayout = new QVBoxLayout(pnMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(CreateScriptTabStrip(pnMain, m_tabs));
    m_pageStack = new QStackedWidget(pnMain);
    mainLayout->addWidget(m_pageStack, 1);
    // Connected before any tab is added, so that the first tab already passes through tabChanged.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { tabChanged(index); });

    m_errorsPanel = new QWidget(m_mainContainer);
    m_errorsPanel->setObjectName(QStringLiteral("pnErrors"));
    auto *errorsLayout = new QVBoxLayout(m_errorsPanel);
    errorsLayout->setContentsMargins(0, 0, 0, 0);
    m_errors = new QTreeWidget(m_errorsPanel);
    m_errors->setObjectName(QStringLiteral("vtErrors"));
    m_errors->setColumnCount(4);
    m_errors->setHeaderLabels({QStringLiteral("Pos"), QStringLiteral("Unit"), QString(), QStringLiteral("Message")});
    m_errors->headerItem()->setTextAlignment(colPos, Qt::AlignRight | Qt::AlignVCenter);
    m_errors->setRootIsDecorated(false);
    m_errors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_errors->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_errors->setSortingEnabled(true);
    m_errors->sortByColumn(colPos, Qt::AscendingOrder);
    m_errors->header()->setSectionResizeMode(colKind, QHeaderView::Fixed);
    m_errors->setColumnWidth(colPos, 80);
    m_errors->setColumnWidth(colUnit, 140);
    m_errors->setColumnWidth(colKind, 25);
    m_errors->header()->setStretchLastSection(true);
    connect(m_errors, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { JumpToError(item); });
    errorsLayout->addWidget(m_errors);
    // Added height goes to the pages; the error list keeps its own when the window grows.
    m_mainContainer->setStretchFactor(0, 1);
    m_errorsPanel->hide();

    createSidebar();
    m_npSplitter->setStretchFactor(0, 1);
    // At the constructor's width of 993 this leaves 685 pixels for the work area.
    m_npSplitter->setSizes({width() - 308, 308});
}

// The pages have to be added in the order of tSidebar without its first value: built-ins,
// snippets, quick codes, then the empty page of the outline. SetSidebar finds them by value minus
// one.
void TFrameScript::createSidebar()
{
    m_sidebarPanel = new QWidget(m_npSplitter);
    m_sidebarPanel->setObjectName(QStringLiteral("pnSidebar"));
    m_sidebarPanel->resize(308, m_sidebarPanel->height());
    auto *layout = new QVBoxLayout(m_sidebarPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebarTitle = new QLabel(m_sidebarPanel);
    m_sidebarTitle->setObjectName(QStringLiteral("npSidebarTitle"));
    m_sidebarTitle->setContentsMargins(6, 4, 6, 4);
    QFont titleFont = m_sidebarTitle->font();
    titleFont.setBold(true);
    m_sidebarTitle->setFont(titleFont);
    layout->addWidget(m_sidebarTitle);
    m_sidebarPages = new QStackedWidget(m_sidebarPanel);
    m_sidebarPages->setObjectName(QStringLiteral("npSidebar"));
    layout->addWidget(m_sidebarPages, 1);

    // Built-in functions.
    auto *builtins = new QWidget(m_sidebarPages);
    builtins->setObjectName(QStringLiteral("nppScriptFunctions"));
    auto *builtinsLayout = new QVBoxLayout(builtins);
    builtinsLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(4, 2, 4, 2);
    searchRow->addWidget(new QLabel(QStringLiteral("Search"), builtins));
    m_edSearch = new QLineEdit(builtins);
    m_edSearch->setObjectName(QStringLiteral("edSearch"));
    // A framed white field, told apart from the grey panel it sits on.
    m_edSearch->setClearButtonEnabled(true);
    m_edSearch->setPlaceholderText(QStringLiteral("Name of a function, class or constant"));
    QPalette searchPalette = m_edSearch->palette();
    searchPalette.setColor(QPalette::Base, Qt::white);
    m_edSearch->setPalette(searchPalette);
    connect(m_edSearch, &QLineEdit::textChanged, this, [this](const QString &text) { filterBuiltins(text); });
    searchRow->addWidget(m_edSearch, 1);
    builtinsLayout->addLayout(searchRow);
    m_vtFunctions = new QTreeView(builtins);
    m_vtFunctions->setObjectName(QStringLiteral("vtFunctions"));
    m_vtFunctions->setHeaderHidden(true);
    m_builtins = new TScriptBuiltinsTree(m_vtFunctions);
    builtinsLayout->addWidget(m_vtFunctions, 1);
    m_sidebarPages->addWidget(builtins);

    // Code snippets.
    m_snippetsPage = new QWidget(m_sidebarPages);
    m_snippetsPage->setObjectName(QStringLiteral("nppCodeSnippets"));
    auto *snippetsLayout = new QVBoxLayout(m_snippetsPage);
    snippetsLayout->setContentsMargins(0, 0, 0, 0);
    auto *snippetsHint = new QLabel(QStringLiteral("Code snippets show common building blocks for scripts. Drag "
                                                   "snippets into the editor by mouse.<br>"),
                                    m_snippetsPage);
    snippetsHint->setWordWrap(true);
    snippetsHint->setContentsMargins(4, 4, 4, 0);
    snippetsLayout->addWidget(snippetsHint);
    m_splSnippets = new QSplitter(Qt::Vertical, m_snippetsPage);
    m_splSnippets->setObjectName(QStringLiteral("splSnippets"));
    m_vtSnippets = new QTreeView(m_splSnippets);
    m_vtSnippets->setObjectName(QStringLiteral("vtSnippets"));
    m_vtSnippets->setHeaderHidden(true);
    m_vtSnippets->setAcceptDrops(false);
    m_snippetTree = new TSimpleTreeViewComponent(m_vtSnippets);
    auto *snippetEditor = new QWidget(m_splSnippets);
    snippetEditor->setObjectName(QStringLiteral("pnSnippetEditor"));
    auto *snippetEditorLayout = new QVBoxLayout(snippetEditor);
    snippetEditorLayout->setContentsMargins(0, 0, 0, 0);
    snippetEditorLayout->setSpacing(0);
    auto *snippetHeader = new QLabel(QStringLiteral("Selected Snippet"), snippetEditor);
    snippetHeader->setObjectName(QStringLiteral("nphSnippets"));
    snippetHeader->setContentsMargins(4, 2, 4, 2);
    snippetEditorLayout->addWidget(snippetHeader);
    m_seSnippet = new TZEMUSynEdit(snippetEditor);
    m_seSnippet->setObjectName(QStringLiteral("seSnippet"));
    snippetEditorLayout->addWidget(m_seSnippet, 1);
    snippetsLayout->addWidget(m_splSnippets, 1);
    // Dragging the handle stores the preview's share, 150 of 600 pixels as 250. setSizes() does
    // not emit this signal, so the resize hook below does not change the share through its own
    // rounding.
    connect(m_splSnippets, &QSplitter::splitterMoved, this, [this] {
        const int total = m_snippetsPage->height();
        if (total > 0)
            m_snippetRatio = m_splSnippets->sizes().value(1) * 1000 / total;
    });
    // Keeps the preview's share when the page changes its height. The result is false, so the page
    // still handles the resize itself.
    new EventHook(m_snippetsPage, [this](QEvent *event) {
        if (event->type() == QEvent::Resize) {
            const int total = m_splSnippets->height();
            const int preview = m_snippetsPage->height() * m_snippetRatio / 1000;
            // A preview larger than the splitter would make the first size negative; it is held at
            // 0.
            m_splSnippets->setSizes({std::max(total - preview, 0), preview});
        }
        return false;
    });
    // A view gets a new selection model with each setModel(). This connection therefore lasts only
    // as long as the tree keeps its present model, and snippetFocused expects indexes of that
    // model.
    connect(m_vtSnippets->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) { snippetFocused(index); });
    m_sidebarPages->addWidget(m_snippetsPage);

    // Quick codes.
    auto *quickCodes = new QWidget(m_sidebarPages);
    quickCodes->setObjectName(QStringLiteral("nppQuickCodes"));
    auto *quickLayout = new QVBoxLayout(quickCodes);
    quickLayout->setContentsMargins(0, 0, 0, 0);
    auto *quickHint = new QLabel(QStringLiteral("To use QuickCodes enter the code exactly as shown here and then press "
                                                "<B>Ctrl+Space</B> key to activate.<br>"),
                                 quickCodes);
    quickHint->setWordWrap(true);
    quickHint->setContentsMargins(4, 4, 4, 0);
    quickLayout->addWidget(quickHint);
    m_vtCode = new QTreeView(quickCodes);
    m_vtCode->setObjectName(QStringLiteral("vtCode"));
    m_vtCode->setRootIsDecorated(false);
    m_codeTree = new TCodeCompletionTree(m_vtCode);
    m_codeTree->setHeaders({QStringLiteral("Code"), QStringLiteral("Description")});
    m_vtCode->setColumnWidth(0, 100);
    m_vtCode->setColumnWidth(1, 206);
    quickLayout->addWidget(m_vtCode, 1);
    m_sidebarPages->addWidget(quickCodes);

    // The outline has no page: its choice shows an empty one.
    auto *noPage = new QWidget(m_sidebarPages);
    noPage->setObjectName(QStringLiteral("nppNone"));
    m_sidebarPages->addWidget(noPage);

    // The navigation buttons at the bottom.
    auto *buttons = new QWidget(m_sidebarPanel);
    auto *buttonsLayout = new QVBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(0);
    const std::pair<QString, QAction *> pageButtons[] = {
        {QStringLiteral("Script Builtin Functions"), acShowBuiltins},
        {QStringLiteral("Code Snippets"), acShowCodeSnippets},
        {QStringLiteral("Editor Quick Codes"), acShowQuickCodes}};
    for (const auto &[caption, action] : pageButtons) {
        auto *button = new QToolButton(buttons);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The buttons only trigger the actions, so menu and buttons take the same way through
        // SetSidebar.
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        buttonsLayout->addWidget(button);
    }
    layout->addWidget(buttons);

    // The source names travel in the payload and are compared in DropOnEditor; a new drag source
    // needs a branch there.
    startTreeDrags(m_vtFunctions, QStringLiteral("builtins"));
    startTreeDrags(m_vtSnippets, QStringLiteral("snippets"));
}

void TFrameScript::startTreeDrags(QTreeView *tree, const QString &source)
{
    // Shared with the handler, which lives as long as the viewport, long after this method has
    // returned.
    auto pressed = std::make_shared<QPoint>();
    new EventHook(tree->viewport(), [this, tree, source, pressed](QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress) {
            *pressed = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto *move = static_cast<QMouseEvent *>(event);
            // A drag starts only with the left button down, a current row, and enough distance
            // from the press. With Qt's usual distance of 10, a move of 6 right and 3 down adds up
            // to 9 and still counts as a click.
            if (!(move->buttons() & Qt::LeftButton) || !tree->currentIndex().isValid()
                || (move->position().toPoint() - *pressed).manhattanLength() < QApplication::startDragDistance())
                return false;
            auto *mime = new QMimeData;
            mime->setData(QLatin1String(ScriptPageDragMimeType), DragPayload(source).toUtf8());
            // The drag takes over the MIME data, and Qt deletes the drag itself when it is
            // finished, so nothing is freed here.
            auto *drag = new QDrag(tree);
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
            return true;
        }
        return false;
    });
}

// The payload is this frame's address in hexadecimal, a bar and the source, such as
// "7f3a10|snippets". It carries no text: DropOnEditor takes the current built-in or the previewed
// snippet at the moment of the drop.
QString TFrameScript::DragPayload(const QString &source) const
{
    return QString::number(quintptr(this), 16) + QLatin1Char('|') + source;
}

// Comparing the address turns away drags from another script page, whose trees hold a different
// current row.
bool TFrameScript::IsOwnDrag(const QString &payload) const
{
    return payload.section(QLatin1Char('|'), 0, 0) == QString::number(quintptr(this), 16);
}

void TFrameScript::DropOnEditor(TEditorPage *page, const QString &payload)
{
    // The drag was accepted over a read-only page too, so the drop has to check for it and then
    // changes nothing.
    if (!IsOwnDrag(payload) || page->IsReadOnly())
        return;
    const QString source = payload.section(QLatin1Char('|'), 1);
    QsciScintilla &editor = *page->Editor();
    if (source == QLatin1String("builtins")) {
        const QModelIndex index = m_vtFunctions->currentIndex();
        // With nothing selected this inserts at the caret, which the drag has placed under the
        // mouse. Column 0 holds the name, whichever column was clicked.
        if (index.isValid())
            editor.replaceSelectedText(index.siblingAtColumn(0).data(Qt::DisplayRole).toString());
    } else if (source == QLatin1String("snippets")) {
        // The caret column is read before the insertion, so that the later lines of the snippet
        // line up under its first one.
        editor.replaceSelectedText(IndentSnippet(m_seSnippet->text(), editorCaret(editor).column, editorLineEnd(editor)));
    }
}

// Rows without data, and no row at all, leave the preview as it is, so a drop after that still
// inserts the snippet shown.
void TFrameScript::snippetFocused(const QModelIndex &index)
{
    const TSimpleTreeNode *node = m_snippetTree->model().nodeOf(index);
    if (node && node->data)
        m_seSnippet->setText(node->data->Data);
}

// Puts the actions into the window's menu band, so createActions must have run. Each item is moved
// into AddMenuButton and may not be used afterwards.
void TFrameScript::buildMenuBand()
{
    MenuButtonsImages = &FormSharedComponents().ilApplicationMenuImages();
    MenuButtonsImagesGlow = &FormSharedComponents().ilApplicationMenuImagesGlow();
    MenuButtonsImagesDisabled = &FormSharedComponents().ilApplicationMenuImagesDisabled();
    const TImageList *glyphs = &FormSharedComponents().ilApplicationGlyphs();

    auto file = std::make_unique<TMenuButtonItem>();
    file->Action = acFile;
    file->MenuImages = glyphs;
    file->MenuItems = {acLoadScript, nullptr, acSave, acSaveAs, acSaveAll, nullptr, acAddUnit, nullptr,
                       acExportEncrypted, nullptr, acPrint};
    AddMenuButton(std::move(file));
    auto run = std::make_unique<TMenuButtonItem>();
    run->Action = acRunPause;
    AddMenuButton(std::move(run));
    auto stop = std::make_unique<TMenuButtonItem>();
    stop->Action = acStop;
    AddMenuButton(std::move(stop));
    auto options = std::make_unique<TMenuButtonItem>();
    options->Action = acOptions;
    options->MenuImages = glyphs;
    options->ShowCheckMark = true;
    options->MenuItems = {acHideSidebar, acShowBuiltins, acShowCodeSnippets, acShowQuickCodes, nullptr,
                          acAutosaveScript, acAutosaveLog};
    AddMenuButton(std::move(options));

    // The window's Save, Save as and Print reach the page through these actions; their enabled
    // state follows the tab in tabChanged.
    setFrameActionSave(acSave);
    setFrameActionSaveAs(acSaveAs);
    setFrameActionPrint(acPrint);
}

void TFrameScript::loadEditorResources()
{
    const auto load = [this](TSimpleTreeViewComponent &tree, const QString &name, const QString &what) {
        const QString path = editorResourcePath(name);
        // A resource file that cannot be read empties its tree and leaves a warning with the path.
        // The page goes on without it, and the other file is still loaded.
        try {
            tree.LoadXML(path);
        } catch (const std::exception &e) {
            tree.Clear();
            ShowFrameMessage(fmtWarning, what + QStringLiteral(" not loaded"),
                             QDir::toNativeSeparators(path) + QStringLiteral(": ") + ScriptPageErrorText(e), 0);
        }
    };
    load(*m_codeTree, QStringLiteral("p2complete.xml"), QStringLiteral("Editor quick codes"));
    m_quickCodes = quickCodesOf(*m_codeTree);
    // The list is shown sorted by code; the expander keeps the file's order.
    auto *sorted = new QSortFilterProxyModel(m_vtCode);
    sorted->setSourceModel(&m_codeTree->model());
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_vtCode->setModel(sorted);
    m_vtCode->setSortingEnabled(true);
    m_vtCode->sortByColumn(0, Qt::AscendingOrder);
    // The widths given in createSidebar belonged to the columns of the former model, so they are
    // set once more after the sorted one is in place.
    m_vtCode->setColumnWidth(0, 100);
    m_vtCode->setColumnWidth(1, 206);
    // Pages made before this point, the main page among them, received the still empty list in
    // AddScript.
    for (TEditorPage *page : std::as_const(m_editors))
        page->Assist().setQuickCodes(m_quickCodes);
    load(*m_snippetTree, QStringLiteral("p2snippets.xml"), QStringLiteral("Code snippets"));
}

void TFrameScript::buildBuiltinsTree()
{
    m_builtins->Build(m_module->ScriptUnit());
}

void TFrameScript::filterBuiltins(const QString &text)
{
    if (m_builtins)
        m_builtins->Filter(text);
}

void TFrameScript::notifyModuleLogPane(TScriptEvent event)
{
    // DoInit plays two events before it makes the pane, so there may be none to tell yet.
    if (m_moduleLogPane)
        m_moduleLogPane->NotifyScriptEvent(event);
}

void TFrameScript::clearModuleLogPane()
{
    m_moduleLogPane->Clear();
}

// Inserts the pane's tab when it has none and brings it forward in any case. The tab goes just
// before the execution log: with Source at 0 and the log at 1, it takes 1 and the log moves to 2.
void TFrameScript::showModuleLogTab()
{
    if (tabIndexOf(m_moduleLogPane) < 0) {
        const int at = std::max(tabIndexOf(m_execLog), 0);
        m_pageStack->addWidget(m_moduleLogPane);
        // The page list is filled before the strip, which may announce a tab change during the
        // insertion.
        m_tabPages.insert(at, m_moduleLogPane);
        m_tabs->insertTab(at, QStringLiteral("Module Log"));
    }
    m_tabs->setCurrentIndex(tabIndexOf(m_moduleLogPane));
    // The runner waits for this step: a repaint only, as at the start.
    repaint();
}

void TFrameScript::hideModuleLogTab()
{
    const int at = tabIndexOf(m_moduleLogPane);
    if (at < 0)
        return;
    // The list first: the strip announces its new current tab at once.
    m_tabPages.removeAt(at);
    m_tabs->removeTab(at);
    // removeWidget() does not delete the pane, so its content is there when the tab is shown
    // again.
    m_pageStack->removeWidget(m_moduleLogPane);
    m_moduleLogPane->hide();
    m_tabs->setCurrentIndex(tabIndexOf(m_execLog));
}

// --- Editors and tabs --------------------------------------------------------------

TEditorPage *TFrameScript::AddScript(const QString &text, const QString &fileName)
{
    // load is false because the text comes from the caller; the file name only names the page.
    // SetText marks the page as edited, which is taken back right after.
    auto *page = new TEditorPage(this, fileName, false);
    page->SetText(text);
    page->Editor()->setModified(false);
    page->Assist().setQuickCodes(m_quickCodes);
    // Escape with no helper window open closes the tab's bars first; only
    // when none was open does it hide the compile errors.
    page->Assist().setHideErrors([this, page] {
        if (!page->CloseDialogs())
            HideErrors(true);
    });
    page->Assist().setSuggestionSource(ScriptEditorAssist::moduleSuggestions(m_module, [this] {
        // Suggestions look at the main script's text from whichever page they are asked. The test
        // covers the first page, which is made before m_mainEditor is set.
        return m_mainEditor ? m_mainEditor->Text() : QString();
    }));
    m_editors.append(page);
    return page;
}

// The strip comes last: adding its first tab announces index 0 at once, and tabChanged then looks
// the page up in m_tabPages and shows it in the stack.
void TFrameScript::addTab(const QString &caption, QWidget *page)
{
    m_pageStack->addWidget(page);
    m_tabPages.append(page);
    m_tabs->addTab(caption);
}

// Entry i of m_tabPages is the page of tab i, so both have to change together. A page without a
// tab, such as the module log pane while hidden, gives -1.
int TFrameScript::tabIndexOf(const QWidget *page) const
{
    for (int i = 0; i < m_tabPages.size(); ++i)
        if (m_tabPages.at(i) == page)
            return i;
    return -1;
}

// Null when the strip is not made yet, has no current tab, or the page behind the tab has been
// destroyed.
QWidget *TFrameScript::activePage() const
{
    const int index = m_tabs ? m_tabs->currentIndex() : -1;
    return index >= 0 && index < m_tabPages.size() ? m_tabPages.at(index).data() : nullptr;
}

TEditorPage *TFrameScript::GetEditor() const
{
    // On a log tab the cast gives null, which is how the callers tell script pages from logs.
    return qobject_cast<TEditorPage *>(activePage());
}

// An empty name and the two main names stand for the main page. Any other name is compared without
// its folder and without regard to case, so "a/Load.p2s" finds a page for "b/load.p2s"; the first
// match in the order of the list wins. page is null when the result is false.
bool TFrameScript::FindEditor(const QString &fileName, TEditorPage *&page) const
{
    page = nullptr;
    if (fileName.isEmpty() || fileName == MainUnitName || fileName == MainModuleName) {
        page = m_mainEditor;
        return page != nullptr;
    }
    const QString wanted = QFileInfo(fileName).fileName();
    for (TEditorPage *candidate : m_editors) {
        if (QFileInfo(candidate->FileName()).fileName().compare(wanted, Qt::CaseInsensitive) == 0) {
            page = candidate;
            return true;
        }
    }
    return false;
}

void TFrameScript::MakeEditorVisible(TEditorPage *page)
{
    const int index = tabIndexOf(page);
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
}

// Sets focus, Save actions, side bar and error list for the tab in front. It only sets states, so
// SetSidebar can call it again for the same tab to apply a new choice.
void TFrameScript::tabChanged(int index)
{
    if (index < 0 || index >= m_tabPages.size() || !m_tabPages.at(index))
        return;
    QWidget *page = m_tabPages.at(index);
    m_pageStack->setCurrentWidget(page);
    if (auto *editorPage = qobject_cast<TEditorPage *>(page)) {
        editorPage->Editor()->setFocus();
        acSave->setEnabled(true);
        acSave->setText(QStringLiteral("Save"));
        acSaveAll->setEnabled(true);
        acSaveAs->setEnabled(true);
        m_sidebarPanel->setVisible(!acHideSidebar->isChecked());
        // The list comes back here if it still has entries: the log tabs hide it with
        // HideErrors(false), which keeps them.
        ShowErrorsIfAny(false);
        editorPage->Assist().setQuickCodes(m_quickCodes);
    } else if (page == m_execLog) {
        m_execLog->LogView()->setFocus();
        acSave->setEnabled(true);
        acSave->setText(QStringLiteral("Save Log"));
        acSaveAll->setEnabled(false);
        acSaveAs->setEnabled(false);
        m_sidebarPanel->setVisible(false);
        HideErrors(false);
    } else if (page == m_moduleLogPane) {
        // Save exports the module log: the pane's popup and the window's
        // Save reach it through this action.
        acSave->setText(QStringLiteral("Save"));
        acSave->setEnabled(true);
        acSaveAll->setEnabled(false);
        acSaveAs->setEnabled(false);
        // The side bar is hidden by the tab here, not by the person's choice, so acHideSidebar
        // stays as it is and decides again on the next editor tab.
        m_sidebarPanel->setVisible(false);
        HideErrors(false);
    } else {
        acSave->setText(QStringLiteral("Save"));
        acSave->setEnabled(false);
        acSaveAll->setEnabled(false);
        acSaveAs->setEnabled(false);
        m_sidebarPanel->setVisible(false);
        HideErrors(false);
    }
}

// Brings the editor's modified flag and the star on its tab to the same state. setModified()
// reports back through UpdateStatus into this method; the comparison makes that inner call skip
// it, so the recursion ends.
void TFrameScript::EditorChanged(TEditorPage *page, bool modified)
{
    if (page->Editor()->isModified() != modified)
        page->Editor()->setModified(modified);
    const int index = tabIndexOf(page);
    if (index < 0)
        return;
    QString caption = m_tabs->tabText(index);
    // Old stars are removed first, so that a second report of the same state leaves "Source*" and
    // not "Source**".
    while (caption.endsWith(QLatin1Char('*')))
        caption.chop(1);
    if (modified)
        caption += QLatin1Char('*');
    m_tabs->setTabText(index, caption);
    m_tabs->update();
}

void TFrameScript::EditorLineChanged(TEditorPage *, int line)
{
    // The thread is released in DoCleanup while the pages still exist and may go on reporting,
    // hence the test here and in EditorTextChanged.
    if (m_structureThread)
        m_structureThread->SetCurrentLine(line);
}

void TFrameScript::EditorTextChanged(TEditorPage *)
{
    if (m_structureThread)
        m_structureThread->Rescan();
}

// --- Side bar ------------------------------------------------------------------------

void TFrameScript::SetSidebar(tSidebar value)
{
    // Stores the choice, shows its page and marks its action; the visibility of the panel is left
    // to tabChanged, as it also depends on the tab in front.
    m_sidebar = value;
    const QString titles[] = {QString(), QStringLiteral("Script Builtin Functions"), QStringLiteral("Code Snippets"),
                              QStringLiteral("Editor Quick Codes"), QString()};
    if (value != sbarNone) {
        // sbarNone has no page, so each choice lies one lower in the stack: the snippets with
        // value 2 are page 1. For sbarNone the old page stays behind the hidden panel.
        m_sidebarPages->setCurrentIndex(int(value) - 1);
        m_sidebarTitle->setText(titles[value]);
    }
    acHideSidebar->setChecked(value == sbarNone);
    acShowBuiltins->setChecked(value == sbarBuiltins);
    acShowCodeSnippets->setChecked(value == sbarSnippets);
    acShowQuickCodes->setChecked(value == sbarQuickCodes);
    acShowStructureView->setChecked(value == sbarStructure);
    if (m_structureThread)
        m_structureThread->SetEnabled(value == sbarStructure);
    QvarSettings().setScriptSidebar(int(value));
    QvarSettings().SaveSettings();
    tabChanged(m_tabs->currentIndex());
}

// --- Compile errors --------------------------------------------------------------------

void TFrameScript::ShowErrorsIfAny(bool force)
{
    // Without force an empty list stays hidden. showCompileErrors forces it and fills the list
    // afterwards, when it cannot be judged yet.
    if (!force && m_errors->topLevelItemCount() == 0)
        return;
    // The height is set only when the panel comes up, so a splitter position chosen by hand is
    // kept while it stays open.
    if (!m_errorsPanel->isVisible()) {
        m_errorsPanel->show();
        const int total = m_mainContainer->height();
        m_mainContainer->setSizes({std::max(total - 121, 0), 121});
    }
}

// With clear false the entries are kept for the return to an editor tab; with true they are gone,
// and ShowErrorsIfAny(false) no longer brings the panel back.
void TFrameScript::HideErrors(bool clear)
{
    m_errorsPanel->hide();
    if (clear)
        m_errors->clear();
}

bool TFrameScript::ErrorsShown() const
{
    // isHidden() asks for the panel's own state. isVisible() would also be false whenever the
    // whole page is not on screen.
    return !m_errorsPanel->isHidden();
}

void TFrameScript::showCompileErrors()
{
    ShowErrorsIfAny(true);
    fillErrors();
}

void TFrameScript::fillErrors()
{
    m_errors->clear();
    // With sorting on, each text set below could move the row within the tree. It is turned on
    // again after the loop, which sorts the rows once.
    m_errors->setSortingEnabled(false);
    // The order has to match the numbers from CompileErrorImageIndex: error, warning, information,
    // unknown.
    const QStyle::StandardPixmap kindIcons[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                                QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
    QTreeWidgetItem *firstError = nullptr;
    for (const TCompileErrorEntry &entry : m_module->CompileErrors()) {
        auto *item = new ErrorItem(m_errors);
        item->setText(colPos, CompileErrorPosText(entry.Line(), entry.Column()));
        item->setTextAlignment(colPos, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(colPos, roleLine, entry.Line());
        item->setData(colPos, roleColumn, entry.Column());
        item->setText(colUnit, CompileErrorUnitText(entry.Module(), m_module->Filename()));
        item->setData(colUnit, roleUnit, entry.Module());
        item->setIcon(colKind, style()->standardIcon(kindIcons[CompileErrorImageIndex(entry.MessageType())]));
        item->setText(colMessage, entry.Error());
        // The first error in the module's own order, not the top row after sorting. Warnings and
        // information never move the caret.
        if (!firstError && entry.MessageType() == smError)
            firstError = item;
    }
    m_errors->setSortingEnabled(true);
    if (firstError)
        JumpToError(firstError);
}

void TFrameScript::JumpToError(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Called for a double click and from fillErrors. Selecting the row here shows in the second
    // case which of the errors the caret has gone to.
    m_errors->clearSelection();
    item->setSelected(true);
    m_errors->setCurrentItem(item);
    const int line = item->data(colPos, roleLine).toInt();
    const int column = item->data(colPos, roleColumn).toInt();
    // A unit column that names the script's file goes to the main page.
    if (!JumpToSource(item->text(colUnit), line, column) && item->data(colUnit, roleUnit).toString() == MainModuleName)
        JumpToSource(QString(), line, column);
}

bool TFrameScript::JumpToSource(const QString &unit, int line, int column)
{
    TEditorPage *page = nullptr;
    if (!FindEditor(unit, page))
        return false;
    if (GetEditor() != page)
        MakeEditorVisible(page);
    page->Editor()->setFocus();
    if (line > 0) {
        // EditorPos takes the column first and then the line. A missing column becomes 1, the
        // start of the line.
        setEditorCaret(*page->Editor(), EditorPos{column > 0 ? column : 1, line});
        page->Editor()->SendScintilla(QsciScintillaBase::SCI_VERTICALCENTRECARET);
    }
    return true;
}

// --- Runs ------------------------------------------------------------------------------

void TFrameScript::RunPause()
{
    // During a run the same action switches between pause and resume. A pause that was asked for
    // but has not taken effect counts as paused, so a second press takes it back.
    if (m_module->IsExecuting()) {
        const script::Debugger::State state = m_module->ScriptDebugger().state();
        if (state == script::Debugger::State::Suspending || state == script::Debugger::State::Suspended)
            m_module->Resume();
        else
            m_module->Pause();
        return;
    }
    const QString fileName = m_module->Filename();
    // Sample scripts and read-only files are run without being saved, with the text of the editor.
    // Otherwise a save that fails or is cancelled stops the run before it begins.
    if (acAutosaveScript->isChecked() && !IsShippedSampleScript(fileName) && !IsReadOnlyScriptFile(fileName)) {
        if (!SaveAll(false))
            return;
    }
    // A mode set by an earlier script does not carry over: each run started here begins with the
    // automatic display.
    m_module->ModuleLog().SetDisplayMode(mldmAuto);
    // The run takes the main page's text, saved or not, whichever tab is in front.
    m_module->SetScript(m_mainEditor->Text());
    m_execLog->Clear();
    clearModuleLogPane();
    // The log begins anew, so the reading position of pullLog has to go back to its start.
    m_lastLogRead = 0;
    try {
        const bool compiled = m_module->Compile();
        // Shown whatever the outcome, because a script that compiles may still have warnings.
        showCompileErrors();
        if (compiled) {
            // Set before Execute, since sceStarting reads it to leave out the clearing already
            // done above. If no run starts it is taken back; otherwise the next run from elsewhere
            // would pass for one of this page.
            m_runStartedHere = true;
            if (!m_module->Execute())
                m_runStartedHere = false;
        }
    } catch (const std::exception &e) {
        ShowErrorMessage(ScriptPageErrorText(e));
    }
}

void TFrameScript::Stop()
{
    m_module->Halt();
}

// One action serves Execute, Pause and Resume, and its key moves along: F9 starts and resumes, F10
// pauses.
void TFrameScript::setRunPause(const QString &caption, int image, const QKeySequence &key)
{
    acRunPause->setText(caption);
    SetActionImageIndex(acRunPause, image);
    acRunPause->setIcon(glyph(image));
    acRunPause->setShortcut(key);
}

void TFrameScript::handleScriptEvent(TScriptEvent event)
{
    // This branch may run off the main thread, so it must not touch widgets and has to stay ahead
    // of everything below. The exchange lets only the first line post the start of the timer.
    if (event == sceLogAdded) {
        // Any thread: only the pull is queued, once until it has run.
        // The pull waits a moment so that a fast script's lines arrive in
        // batches and the page keeps up with any amount of log.
        if (!m_logPullPosted.exchange(true))
            QMetaObject::invokeMethod(this, [this] { m_logPullTimer->start(); }, Qt::QueuedConnection);
        return;
    }
    // The pane hears of an event before the page reacts to it. At sceStarting the page may still
    // clear the pane after that.
    notifyModuleLogPane(event);
    switch (event) {
    case sceScriptChanged: {
        QString script = m_module->Script();
        // The page's own text comes back this way when it is handed to the module for a run or a
        // save. Setting it again would lose the caret and wrongly drop the modified mark.
        if (script == m_mainEditor->Text())
            break;
        // Another text came in (a script opened, a new one made): the errors
        // of the old one name lines it no longer has.
        HideErrors(true);
        // A new script can say where the caret goes: the first marker, in any case of letters, is
        // cut out with its 15 characters.
        const qsizetype marker = script.indexOf(QStringLiteral("{#cursormarker}"), 0, Qt::CaseInsensitive);
        if (marker >= 0) {
            script.remove(marker, 15);
            m_mainEditor->SetText(script);
            // SCI_GOTOPOS counts bytes of UTF-8, not characters. With a single "ä" before the
            // marker the index is 1 and the byte position 2.
            const long bytes = long(script.left(marker).toUtf8().size());
            m_mainEditor->Editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(bytes));
        } else {
            m_mainEditor->SetText(script);
        }
        m_mainEditor->Editor()->setModified(false);
        if (m_structureThread)
            m_structureThread->Rescan();
        break;
    }
    case sceFilenameChanged: {
        const QString fileName = m_module->Filename();
        // The tab shows the name without its folder, as in "Script [load.p2s]", while the subtitle
        // below has the full one.
        setTabTitle(fileName.isEmpty() ? QStringLiteral("Script")
                                       : QStringLiteral("Script [") + QFileInfo(fileName).fileName()
                                             + QLatin1Char(']'));
        setSubTitle(fileName.isEmpty() ? QStringLiteral("<new script>") : fileName);
        // Another file may have another write state, so the editor follows it as soon as the name
        // changes.
        m_mainEditor->FollowFileReadOnly();
        break;
    }
    case sceStarting:
        // Every run starts with an empty module log, also one the page did
        // not start (a command line showing the page): its first entry then
        // brings the "Module Log" tab forward.
        if (!m_runStartedHere)
            clearModuleLogPane();
        m_runStartedHere = false;
        // Fixed at the start as an absolute path: the log is later saved beside the script that
        // ran, even if the name or the working directory has changed by then.
        m_runScriptFile = m_module->Filename().isEmpty() ? QString()
                                                         : QFileInfo(m_module->Filename()).absoluteFilePath();
        m_tabs->setCurrentIndex(tabIndexOf(m_execLog));
        setRunPause(QStringLiteral("Pause (F10)"), 5, QKeySequence(Qt::Key_F10));
        acStop->setEnabled(true);
        acLoadScript->setEnabled(false);
        // The runner waits for this step: a repaint only, no event processing
        // that could close the page or start a second run under it.
        repaint();
        break;
    case sceEnded:
        setRunPause(QStringLiteral("Execute (F9)"), 4, QKeySequence(Qt::Key_F9));
        // sceHalting has disabled the action; the end of the run makes it available again.
        acRunPause->setEnabled(true);
        acStop->setEnabled(false);
        acLoadScript->setEnabled(true);
        // Takes the remaining lines at once instead of waiting for the timer, so the page is
        // complete when the run is reported as ended.
        pullLog();
        autosaveLog();
        ConsoleLog(QStringLiteral("TFrameScript.runEnded"));
        break;
    case scePaused:
        setRunPause(QStringLiteral("Resume (F9)"), 4, QKeySequence(Qt::Key_F9));
        break;
    case sceResumed:
        setRunPause(QStringLiteral("Pause (F10)"), 5, QKeySequence(Qt::Key_F10));
        repaint();
        break;
    // Both buttons stay off from here until sceEnded, as a halt cannot be paused or asked for
    // twice.
    case sceHalting:
        acRunPause->setEnabled(false);
        acStop->setEnabled(false);
        break;
    case sceCompileFailed:
        showCompileErrors();
        break;
    case sceShowModuleLog:
        showModuleLogTab();
        break;
    case sceModuleLogModeChanged:
        switch (m_module->ModuleLog().DisplayMode()) {
        case mldmNever:
        case mldmHide:
            hideModuleLogTab();
            break;
        case mldmShow:
            showModuleLogTab();
            break;
        // The automatic mode leaves the tab as it is; sceShowModuleLog brings it forward when
        // there is something to show.
        case mldmAuto:
            break;
        }
        break;
    default:
        break;
    }
}

void TFrameScript::pullLog()
{
    // Cleared before the log is read: a line that arrives during the reading then posts a new
    // pull. Cleared afterwards, such a line could wait unseen until the next one.
    m_logPullPosted.store(false);
    m_logPullTimer->stop();
    if (!m_module)
        return;
    const QString text = m_module->GetLogUpdate(m_lastLogRead);
    if (!text.isEmpty())
        m_execLog->AddLog(text);
}

// Called at the end of a run. The name taken at its start comes first; the module's present name
// serves a script that had none then and was saved during the run.
void TFrameScript::autosaveLog()
{
    const QString fileName = m_runScriptFile.isEmpty() ? m_module->Filename() : m_runScriptFile;
    if (!acAutosaveLog->isChecked() || fileName.isEmpty())
        return;
    const QString logFile = logFileOf(fileName);
    // For a script named "run.log" the log file would be the script itself, so it is left alone
    // and a warning says why.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("log"), Qt::CaseInsensitive) == 0) {
        ShowFrameMessage(fmtWarning, QStringLiteral("Execution log not saved"),
                         QStringLiteral("The log would overwrite the script ") + QDir::toNativeSeparators(fileName)
                             + QLatin1Char('.'),
                         0);
        return;
    }
    try {
        m_module->SaveLog(logFile);
    } catch (const std::exception &e) {
        ShowFrameMessage(fmtWarning, QStringLiteral("Execution log not saved"), ScriptPageErrorText(e), 0);
    }
}

// --- Files -----------------------------------------------------------------------------

QString TFrameScript::askSaveName(const QString &current)
{
    TScriptFileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save Script File .. ");
    request.defaultSuffix = QStringLiteral("p2s");
    request.filters = scriptFilters();
    request.fileName = current;
    // The dialog opens in the folder of the current file; a script without a name leaves the
    // choice of folder to the dialog. Callers take an empty result as cancelled.
    request.directory = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    return RunScriptFileDialog(this, request);
}

// An empty fileName saves under the page's own name, a given one is a choice already made in Save
// as. The name is settled first, then the questions are asked, then the file is written, and only
// then is the page changed. On false the page keeps its name and its modified mark.
bool TFrameScript::SaveEditor(TEditorPage *page, const QString &fileName)
{
    QString name = fileName.isEmpty() ? page->FileName() : fileName;
    if (fileName.isEmpty() && IsReadOnlyScriptFile(name)) {
        // Save never replaces a read-only script: it asks for another name.
        ShowFrameMessage(fmtWarning, QStringLiteral("Read Only"),
                         QStringLiteral("The script ") + QDir::toNativeSeparators(name)
                             + QStringLiteral(" is read-only and is not replaced: save it under another name."),
                         3500);
        name = askSaveName(name);
    } else if (name.isEmpty()) {
        name = askSaveName(QString());
    }
    if (name.isEmpty())
        return false;
    // The page's own file, changed on disk since the page read it, is replaced
    // only when the person says so; Cancel keeps the edits and the file.
    if (!page->FileName().isEmpty() && QFileInfo(name) == QFileInfo(page->FileName()) && page->ChangedOnDisk()) {
        switch (AskChangedOnDisk(this, name)) {
        case TDiskChangeAnswer::Cancel:
            return false;
        case TDiskChangeAnswer::SaveAs:
            // The edits go to another file and the changed one stays as it is on disk.
            name = askSaveName(name);
            if (name.isEmpty())
                return false;
            break;
        case TDiskChangeAnswer::Overwrite:
            break;
        }
    }
    // The first test covers the page's own file only. This one also catches a read-only file
    // picked in one of the dialogs.
    if (IsReadOnlyScriptFile(name)) {
        ShowErrorMessage(QStringLiteral("The file ") + QDir::toNativeSeparators(name)
                         + QStringLiteral(" is read-only and is not replaced."));
        return false;
    }
    try {
        if (page->IsMain()) {
            // The module writes its own copy of the script, so it has to receive the editor's text
            // before SaveAs.
            m_module->SetScript(page->Text());
            m_module->SaveAs(name);
        } else {
            StringCollection->SaveStr(page->Text(), name, emAutodetect);
        }
    } catch (const std::exception &e) {
        ShowErrorMessage(ScriptPageErrorText(e));
        return false;
    }
    // The page takes the name only once the file holds its text.
    page->SetFileName(name);
    // Follows SetFileName because the stamp is taken of the file the page now names. On the main
    // page it does nothing, as the module stamps its own file.
    page->StampDisk();
    // The change reported for the old state is settled, so a later one is announced afresh.
    m_toldChanges.remove(page);
    EditorChanged(page, false);
    page->UpdateStatus();
    return true;
}

// Runs when the page is shown and when the application comes to the front. m_toldChanges keeps for
// each page the stamp already reported, so one change is announced once however often the person
// switches windows.
void TFrameScript::RecheckFiles()
{
    for (TEditorPage *page : std::as_const(m_editors)) {
        const QString name = page->FileName();
        // A file that matches its page again, or a page without a file, is forgotten, so that the
        // next change counts as new.
        if (name.isEmpty() || !page->ChangedOnDisk()) {
            m_toldChanges.remove(page);
            continue;
        }
        const FileStamp now = FileStamp::of(name);
        const auto told = m_toldChanges.constFind(page);
        // Same stamp as last time: already told. A further write gives another stamp and a new
        // message.
        if (told != m_toldChanges.constEnd() && *told == now)
            continue;
        m_toldChanges.insert(page, now);
        const bool edited = page->Editor()->isModified();
        TApplicationFrameMessage *panel = ShowFrameMessage(
            fmtWarning, QStringLiteral("Changed on disk"),
            QDir::toNativeSeparators(name) + QStringLiteral(" changed on disk since it was opened.")
                + (edited ? QStringLiteral(" Reading it again drops this page's edits; a save asks before it "
                                           "replaces the file.")
                          : QString()),
            0);
        if (!panel)
            continue;
        // The message can outlive the page, so the button holds a guarded pointer and does nothing
        // but close when the page is gone.
        QPointer<TEditorPage> target(page);
        panel->AddButton(QStringLiteral("Reload"), 0, [this, target, panel] {
            if (target)
                ReloadFromDisk(target);
            panel->release();
        });
    }
}

void TFrameScript::ReloadFromDisk(TEditorPage *page)
{
    // A run keeps its text.
    if (m_module->IsExecuting())
        return;
    try {
        if (page->IsMain()) {
            // There is no SetText here: the text reaches the main page through the module's
            // sceScriptChanged.
            m_module->Load(page->FileName());
        } else {
            page->SetText(StringCollection->LoadStr(page->FileName()));
            // Without a new stamp the page would be reported as changed again at the next check.
            // The main page leaves this to its module.
            page->StampDisk();
        }
    } catch (const std::exception &e) {
        ShowErrorMessage(ScriptPageErrorText(e));
        // After a failed read the modified mark and the remembered change are left alone.
        return;
    }
    page->Editor()->setModified(false);
    m_toldChanges.remove(page);
    EditorChanged(page, false);
    page->UpdateStatus();
}

// Saves the edited pages in turn and stops at the first one that fails or is cancelled; those
// before it stay saved. With askForNames false, as before a run, pages without a name are passed
// over instead of opening a dialog.
bool TFrameScript::SaveAll(bool askForNames)
{
    for (TEditorPage *page : std::as_const(m_editors)) {
        if (!page->Editor()->isModified())
            continue;
        if (!askForNames && page->FileName().isEmpty())
            continue;
        if (!SaveEditor(page, QString()))
            return false;
    }
    return true;
}

// The one Save action works on the tab in front: a script page goes through SaveEditor, which
// reports its own failures, while the two logs throw and are caught here.
void TFrameScript::SaveActive()
{
    if (TEditorPage *page = GetEditor()) {
        SaveEditor(page, QString());
    } else if (activePage() == m_execLog || activePage() == m_moduleLogPane) {
        try {
            if (activePage() == m_execLog)
                m_execLog->Save();
            else
                m_moduleLogPane->Save();
        } catch (const std::exception &e) {
            ShowErrorMessage(ScriptPageErrorText(e));
        }
    }
}

void TFrameScript::SaveActiveAs()
{
    TEditorPage *page = GetEditor();
    // A log tab has no name to change here, so the call falls back to its plain save.
    if (!page) {
        SaveActive();
        return;
    }
    const QString name = askSaveName(page->FileName());
    if (!name.isEmpty())
        SaveEditor(page, name);
}

// True means the caller may go on: nothing was edited, all was saved, or the person chose No.
// Cancel and a save that did not succeed give false. No itself discards nothing; the edits are
// lost only by what the caller does next.
bool TFrameScript::AskSaveUnsavedSources()
{
    const bool modified = std::any_of(m_editors.cbegin(), m_editors.cend(),
                                      [](const TEditorPage *page) { return page->Editor()->isModified(); });
    if (!modified)
        return true;
    switch (AskYesNoCancel(this, QStringLiteral("There are unsaved source files open.\nDo you want to save them now?"))) {
    case TQuestionAnswer::Yes:
        return SaveAll(true);
    case TQuestionAnswer::No:
        return true;
    case TQuestionAnswer::Cancel:
        break;
    }
    return false;
}

void TFrameScript::LoadScript()
{
    // A run keeps its page: opening would clear the panes under it.
    if (m_module->IsExecuting() || !AskSaveUnsavedSources())
        return;
    TScriptFileDialogRequest request;
    request.title = QStringLiteral("Load Script File");
    request.defaultSuffix = QStringLiteral("p2s");
    request.filters = scriptFilters();
    request.okText = QStringLiteral("Load");
    const QString name = RunScriptFileDialog(this, request);
    if (name.isEmpty())
        return;
    try {
        m_module->LoadAndAddRecent(name);
    } catch (const std::exception &e) {
        ShowErrorMessage(ScriptPageErrorText(e));
        // Nothing has been cleared yet at this point, so a failed load leaves the logs of the last
        // run in place.
        return;
    }
    // Needed although sceScriptChanged does the same: when the loaded text equals the editor's,
    // that handler stops early and an old modified mark would remain.
    m_mainEditor->Editor()->setModified(false);
    m_execLog->Clear();
    clearModuleLogPane();
    m_tabs->setCurrentIndex(tabIndexOf(m_mainEditor));
}

// A running script is halted and its end awaited before the question about unsaved files, so the
// run is over when the page closes. Cancelling that second question keeps the page open, but the
// run has ended.
bool TFrameScript::CanClose()
{
    if (m_module && m_module->IsExecuting()) {
        if (!ConfirmMessage(QStringLiteral("Are you sure you want to abbort this script execution?")))
            return false;
        m_module->Halt();
        m_module->WaitForRunEnd();
    }
    return AskSaveUnsavedSources();
}

// The built-in chosen in the tree comes first, then the word at the caret in capitals, "writeln"
// as "WRITELN". Without the focus in either the result is empty, and Help opens the page's own
// topic.
QString TFrameScript::HelpKeyword() const
{
    if (m_vtFunctions->hasFocus())
        return m_vtFunctions->currentIndex().data(Qt::DisplayRole).toString();
    TEditorPage *page = GetEditor();
    if (!page || !page->Editor()->hasFocus())
        return QString();
    int line = 0, index = 0;
    page->Editor()->getCursorPosition(&line, &index);
    return page->Editor()->wordAtLineIndex(line, index).toUpper();
}

void TFrameScript::Help()
{
    // A word in an editor or a built-in chosen in the tree opens its entry of
    // the script reference; anything else the page's help.
    const QString keyword = HelpKeyword();
    if (keyword.isEmpty())
        TApplicationFrame::Help();
    else
        OpenHelpKeyword(keyword);
}

// --- Find, replace, go to ------------------------------------------------------------------

TZEMUSynEdit *TFrameScript::findTarget() const
{
    if (TEditorPage *page = GetEditor())
        return page->Editor();
    if (activePage() == m_execLog)
        return m_execLog->LogView();
    return nullptr;
}

// Closes the bars on the pages in the background too, which keeps the page to one bar at a time.
void TFrameScript::closeAllDialogs()
{
    for (TEditorPage *page : std::as_const(m_editors))
        page->CloseDialogs();
    m_execLog->CloseDialogs();
    if (m_moduleLogPane)
        m_moduleLogPane->CloseDialogs();
}

bool TFrameScript::CanFind()
{
    return findTarget() != nullptr;
}

// True means the bar was docked and now belongs to the tab. On false it was not taken, either
// because one is open there already or because the tab has nothing to search.
bool TFrameScript::ShowFindDialog(TFrameFindDialog *bar)
{
    if (TEditorPage *page = GetEditor()) {
        if (!dockBar(page, bar, &TEditorPage::FindDialog, &TEditorPage::SetFindDialog))
            return false;
        // The editors offer the selection or the word at the caret as the search text; for the log
        // below the field is left as it is.
        bar->cbFind->setCurrentText(searchTextAtCaret(*page->Editor()));
        // The switches of the last search stay set.
        bar->cbCaseSensitive->setChecked(m_findCaseSensitive);
        bar->cbWholeWords->setChecked(m_findWholeWords);
        return true;
    }
    // The log view is no TEditorPage, so the steps of dockBar are written out for it here.
    if (activePage() == m_execLog) {
        if (m_execLog->FindDialog()) {
            m_execLog->FindDialog()->SetFocus();
            return false;
        }
        closeAllDialogs();
        m_execLog->SetFindDialog(bar);
        bar->cbCaseSensitive->setChecked(m_findCaseSensitive);
        bar->cbWholeWords->setChecked(m_findWholeWords);
        bar->SetFocus();
        return true;
    }
    return false;
}

// All searches end here, with the text and switches stored in the frame. origin says whether to
// search on from the caret or from one end of the text.
bool TFrameScript::find(FindOrigin origin, bool backwards)
{
    TZEMUSynEdit *target = findTarget();
    if (!target)
        return false;
    if (m_findString.isEmpty()) {
        // Nothing asked yet: what the main window's Find does.
        OpenFrameFindDialog(this);
        return false;
    }
    TSynSearchOptions options;
    options.MatchCase = m_findCaseSensitive;
    options.WholeWord = m_findWholeWords;
    options.Backwards = backwards;
    // The engine belongs to the view, and the tab may have changed since the last search, so the
    // pattern is set again each time.
    target->SearchEngine().SetPattern(m_findString, options);
    // Kept before the jump to the start or end, which moves the caret even when the search then
    // fails.
    int line = 0;
    int index = 0;
    target->getCursorPosition(&line, &index);
    if (origin == FindOrigin::Start)
        target->setCursorPosition(0, 0);
    else if (origin == FindOrigin::End)
        target->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    if (!target->SearchNext()) {
        // A search that finds nothing leaves the caret where it was.
        if (origin != FindOrigin::Caret)
            target->setCursorPosition(line, index);
        return false;
    }
    target->setFocus();
    return true;
}

void TFrameScript::findAgain(bool backwards)
{
    if (!findTarget())
        return;
    // The helper asks for a search from the caret or from the edge. The edge is the end of the
    // text when searching backwards and its start otherwise, which makes the search wrap round.
    const bool found = FindAgainWrapping(*this, openFindBar(), m_findString, backwards, [&](bool fromEdge) {
        const FindOrigin edge = backwards ? FindOrigin::End : FindOrigin::Start;
        return find(fromEdge ? edge : FindOrigin::Caret, backwards);
    });
    if (!found)
        QApplication::beep();
}

TFrameFindDialog *TFrameScript::openFindBar() const
{
    if (TEditorPage *page = GetEditor())
        return page->FindDialog();
    if (activePage() == m_execLog)
        return m_execLog->FindDialog();
    return nullptr;
}

// Storing text and switches first is what lets FindNext and FindPrevious repeat this search later,
// on another tab as well. The unnamed bar parameter is not needed for that.
bool TFrameScript::FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_findString = text;
    m_findCaseSensitive = caseSensitive;
    m_findWholeWords = wholeWords;
    const bool found = find(FindOrigin::Start, false);
    if (!found)
        QApplication::beep();
    return found;
}

bool TFrameScript::FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_findString = text;
    m_findCaseSensitive = caseSensitive;
    m_findWholeWords = wholeWords;
    const bool found = find(FindOrigin::End, true);
    if (!found)
        QApplication::beep();
    return found;
}

void TFrameScript::FindNext()
{
    findAgain(false);
}

// Unlike FindFromStart it makes no sound when nothing is found; the caller has the result and
// decides.
bool TFrameScript::FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_findString = text;
    m_findCaseSensitive = caseSensitive;
    m_findWholeWords = wholeWords;
    return find(FindOrigin::Caret, false);
}

void TFrameScript::FindPrevious()
{
    findAgain(true);
}

bool TFrameScript::FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_findString = text;
    m_findCaseSensitive = caseSensitive;
    m_findWholeWords = wholeWords;
    return find(FindOrigin::Caret, true);
}

void TFrameScript::FindDialogClosed(TFrameFindDialog *bar)
{
    // The closed bar may sit on an editor page or in the log view, so both are searched for it.
    letGoOfBar(m_editors, bar, &TEditorPage::FindDialog, &TEditorPage::SetFindDialog);
    if (m_execLog && m_execLog->FindDialog() == bar) {
        m_execLog->SetFindDialog(nullptr);
        m_execLog->LogView()->setFocus();
    }
}

bool TFrameScript::CanReplace()
{
    return GetEditor() != nullptr;
}

bool TFrameScript::ShowReplaceDialog(TFrameReplaceDialog *bar)
{
    TEditorPage *page = GetEditor();
    // The short circuit keeps dockBar from running without a page. The switches set below are
    // those of the replace bar, kept apart from the ones of the find bar.
    if (!page || !dockBar(page, bar, &TEditorPage::ReplaceDialog, &TEditorPage::SetReplaceDialog))
        return false;
    bar->cbFind->setCurrentText(searchTextAtCaret(*page->Editor()));
    // The switches as the last replace bar left them.
    bar->cbCaseSensitive->setChecked(m_replaceCaseSensitive);
    bar->cbWholeWords->setChecked(m_replaceWholeWords);
    return true;
}

void TFrameScript::ReplaceAll(const QString &findText, const QString &replaceText, bool caseSensitive,
                              bool wholeWords, TFrameReplaceDialog *bar)
{
    TEditorPage *page = GetEditor();
    // On a log tab or with an empty search text nothing is replaced, but the bar is still released
    // at the end.
    if (page && !findText.isEmpty()) {
        if (page->IsReadOnly()) {
            // A read-only text changes nothing; saying otherwise would mislead.
            ShowFrameMessage(fmtWarning, QStringLiteral("Search and Replace"),
                             QStringLiteral("The script is read-only, nothing got replaced!"), 3500);
        } else {
            TSynSearchOptions options;
            options.MatchCase = caseSensitive;
            options.WholeWord = wholeWords;
            // This overwrites the pattern of the editor's engine. Find next is not disturbed,
            // because find() sets its own before each search.
            page->Editor()->SearchEngine().SetPattern(findText, options);
            const int count = page->Editor()->ReplaceAll(replaceText);
            if (count > 0) {
                ShowFrameMessage(fmtSuccess, QStringLiteral("Replaced ") + QString::number(count)
                                                 + QStringLiteral(" occurences"),
                                 QStringLiteral("Search and replace found ") + QString::number(count)
                                     + QStringLiteral(" of '") + findText + QStringLiteral("' with '") + replaceText
                                     + QLatin1Char('\''),
                                 3500);
            } else {
                ShowFrameMessage(fmtWarning, QStringLiteral("Search and Replace"),
                                 QLatin1Char('\'') + findText + QStringLiteral("' not found, nothing got replaced!"),
                                 3500);
            }
        }
        page->Editor()->setFocus();
    }
    // Reached on each path through the method, so the bar also goes when nothing was found. A call
    // without a bar is allowed.
    if (bar)
        bar->Release();
}

void TFrameScript::ReplaceDialogClosed(TFrameReplaceDialog *bar)
{
    // Read while the bar is still whole; the next replace bar starts with these switches.
    m_replaceCaseSensitive = bar->cbCaseSensitive->isChecked();
    m_replaceWholeWords = bar->cbWholeWords->isChecked();
    letGoOfBar(m_editors, bar, &TEditorPage::ReplaceDialog, &TEditorPage::SetReplaceDialog);
}

bool TFrameScript::CanGoto()
{
    return GetEditor() != nullptr;
}

bool TFrameScript::ShowGotoDialog(TFrameGotoDialog *bar)
{
    TEditorPage *page = GetEditor();
    return page && dockBar(page, bar, &TEditorPage::GotoDialog, &TEditorPage::SetGotoDialog);
}

void TFrameScript::GotoLine(int line, TFrameGotoDialog *bar)
{
    if (TEditorPage *page = GetEditor()) {
        // Numbers below 1 go to the first line. The caret is put in column 1, and the line is then
        // scrolled to the middle of the view.
        setEditorCaret(*page->Editor(), EditorPos{1, std::max(line, 1)});
        page->Editor()->SendScintilla(QsciScintillaBase::SCI_VERTICALCENTRECARET);
        page->Editor()->setFocus();
    }
    if (bar)
        bar->Release();
}

void TFrameScript::GotoDialogClosed(TFrameGotoDialog *bar)
{
    letGoOfBar(m_editors, bar, &TEditorPage::GotoDialog, &TEditorPage::SetGotoDialog);
}

// Docks a find, replace or go-to bar; get and set name the slot of the page, so one body serves
// all three.
template <class Bar>
bool TFrameScript::dockBar(TEditorPage *page, Bar *bar, Bar *(TEditorPage::*get)() const,
                           void (TEditorPage::*set)(Bar *))
{
    // A page with its bar open only focuses it; the caller frees the new one.
    if (Bar *open = (page->*get)()) {
        open->SetFocus();
        return false;
    }
    // Has to come before the new bar is docked, as it would otherwise close that one along with
    // the rest.
    closeAllDialogs();
    (page->*set)(bar);
    bar->SetFocus();
    return true;
}
