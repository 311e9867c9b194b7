/*
 * Shows the hits of a search as a sorted and filtered tree, from which files and hits are opened,
 * refreshed, removed, copied, moved, saved and exported. Engine events come in through m_listener
 * and end in fileChanged, which queues result items in m_pending; insertPendingRowsFor turns them
 * into rows a slice at a time, and the tree sees them through the proxy m_filter. A refresh leaves
 * old rows standing, their files noted in m_staleFiles, until replaceStaleRows swaps them. Rows
 * are remembered by id wherever they may go meanwhile. An index from the tree belongs to the proxy
 * and is mapped to the model first.
 */
#include "modules/search/pages/powersearchresultpage.h"

#include "core/plsql/highlightmarkers.h"
#include "core/system/filecopying.h"
#include "core/system/filewriting.h"
#include "core/system/quelvarexception.h"
#include "core/system/systemexception.h"
#include "core/tasks/tasklist.h"
#include "core/text/stringcollection.h"
#include "core_gui/highlight/drawhighlightedtext.h"
#include "model/loader/moduleloader.h"
#include "model/search/powersearch.h"
#include "model/search/powersearchmodule.h"
#include "model/search/powersearchmoduleloader.h"
#include "model/search/powersearchtextloader.h"
#include "model/tree/modulebase.h"
#include "model/tree/moduledirectory.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/common/exportactions.h"
#include "modules/common/pagehelpers.h"
#include "modules/search/pages/powersearchparampages.h"
#include "modules/search/pages/powersearchresultmodel.h"
#include "modules/search/powersearchapplicationmodule.h"
#include "shared_resources/tcolor.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/rowselection.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/helptopics.h"
#include "shell/framework/htmlpanel.h"
#include "shell/resources/diskchangequestion.h"
#include "shell/resources/filedialogs.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QResizeEvent>
#include <QSet>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The tool column has this width, and the bar of file buttons and the path row use it as their
// left margin, so that both begin where the tree begins.
constexpr int PageToolColumnWidth = 43;
constexpr quint32 PageGrayTextColor = 17;
// Found rows are added at most this many at a time, and for about this long
// before the event loop gets its turn.
constexpr qsizetype PendingBatchRows = 2000;
// The time is looked at between batches, not within one, so a slice may run over by as long as its
// last batch takes.
constexpr qint64 PendingSliceMs = 40;
// After each slice the tree lays out every row it shows, which with many rows
// takes longer than a slice: a slice then lasts as long as the event loop took
// since the last one, up to this, so adding rows keeps about half the time.
constexpr qint64 PendingSliceMaxMs = 250;
// Rows removed in more runs of neighbours than this go in one reset of the rows:
// each removal costs the tree and the sorting proxy a pass over what they hold.
constexpr qsizetype RemovalRunsBeforeReset = 32;
// The rows of files a refresh searched again are replaced together, at most
// about this often, and never sooner after the last replacement than a few times
// what it took: each replacement costs the tree a pass over every row it shows.
constexpr int StaleRowsMinIntervalMs = 200;
// A replacement that took 300 ms holds the next one back for at least 900 ms.
constexpr qint64 StaleRowsCostFactor = 3;
// Nor sooner than the refresh had run when the last replacement came: the
// replacements of a long refresh come at doubling times, a few of them in all,
// since each costs about the same whether it takes one file or a hundred.
// More files than this have their old rows replaced with the tree's open rows
// let go of first: each removal otherwise passes over all of them.
constexpr qsizetype StaleFilesBeforeCollapse = 2;
// A replacement adds the new rows in the same step, for up to this long: rows
// added a slice at a time would have the tree lay out every row after each
// slice, and the run waits for the window's turn before each file it searches again.
constexpr qint64 StaleRowsInsertMs = 400;

} // namespace

// Draws a row's grey static text after its text, highlight-marked values, and the
// save button of a file with unsaved changes.
class TPowerSearchResultDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether the cell shows a save button; the cell the pointer is over.
    std::function<bool(const QModelIndex &)> hasSaveButton;
    // A persistent index follows its row when rows are inserted, removed or sorted, and turns
    // invalid when the row goes. A plain index kept between two mouse moves could come to point at
    // another row.
    QPersistentModelIndex hotButton;

    // The button starts 150 pixels before the cell's right edge and is 140 wide.
    static QRect SaveButtonRect(const QRect &cell)
    {
        // QRect::right() is the last pixel inside the cell, hence the + 1. A cell from x 200 with
        // width 300 ends at pixel 499: the button starts at 350 and its last pixel is 489, which
        // leaves 10 pixels free. The height loses a pixel above and below and stops at 0, so the
        // empty rectangle of an invalid index gives a button that contains no point.
        return QRect(cell.right() + 1 - 150, cell.top() + 1, 140, std::max(0, cell.height() - 2));
    }
    static void paintSaveButton(QPainter &p, const QRect &button, bool hot);

    // A cell is drawn in one of three ways. With a save button, the normal cell comes first, then
    // the grey text cut off before the button, then the button on top. A value with highlight
    // markers has its text drawn by DrawHighlightedText. Anything else is the normal cell with the
    // grey text up to the end of the text area. eventFilter tests clicks against the same
    // SaveButtonRect, so drawing and clicking agree.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (hasSaveButton && hasSaveButton(index)) {
            // The row's state and its grey text (a warning, say) stay beside the button.
            const QRect button = SaveButtonRect(option.rect);
            QStyledItemDelegate::paint(painter, option, index);
            paintGrayText(painter, option, index, button.left() - 4);
            paintSaveButton(*painter, button, hotButton == index);
            return;
        }
        const QString marked = index.data(TPowerSearchResultModel::HighlightRole).toString();
        if (!marked.isEmpty() && HasHighlightMarkers(marked)) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            // With the text taken out, the style draws the rest of the cell, such as background
            // and selection. The marked text then goes into the text area the style reports; left
            // in, it would be drawn twice, once with its raw markers.
            opt.text.clear();
            QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
            // The view uses the same painter for its other cells, so font and pen must be put back
            // after each change.
            painter->save();
            painter->setFont(opt.font);
            DrawHighlightedText(textRect, *painter, marked, false);
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
        paintGrayText(painter, option, index, -1);
    }

private:
    // The row's grey text after its text, up to `right` (the text area's end when negative).
    void paintGrayText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, int right) const
    {
        const QString gray = index.data(TPowerSearchResultModel::GrayTextRole).toString();
        if (gray.isEmpty())
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const int end = right < 0 ? textRect.right() : std::min(right, textRect.right());
        // The row's text is measured in the item's own font, which may be bold; bold is switched
        // off below for the grey text alone. With a text area from 20 to 200 and a text 90 wide,
        // the grey text starts at 20 + 90 + 6 = 116 and gets 84 pixels. When the row's text
        // already fills the area, nothing is drawn.
        const int x = textRect.left() + QFontMetrics(opt.font).horizontalAdvance(opt.text) + 6;
        if (x >= end)
            return;
        painter->save();
        QFont font = opt.font;
        font.setBold(false);
        painter->setFont(font);
        painter->setPen(TColorToQColor(SysColorFlag + PageGrayTextColor));
        // A text longer than the cell ends in an ellipsis, not in half a letter.
        painter->drawText(QRect(x, textRect.top(), end - x, textRect.height()), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(font).elidedText(gray, Qt::ElideRight, end - x));
        painter->restore();
    }
};

// The outline is drawn half a pixel inside the rectangle: with antialiasing, a line one pixel wide
// then falls on whole pixels instead of blurring over two. The glyph is centred vertically, and
// the caption starts 8 pixels plus the glyph's width from the left edge, so a wider glyph moves it
// along.
void TPowerSearchResultDelegate::paintSaveButton(QPainter &p, const QRect &button, bool hot)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.fillPath(path, hot ? QColor(0xFF, 0xE8, 0xA6) : QColor(0xF4, 0xF4, 0xF4));
    p.setPen(hot ? QColor(0xE0, 0xA0, 0x30) : QColor(0x90, 0x90, 0x90));
    p.drawPath(path);
    const TImageList &glyphs = FormSharedComponents().ilApplicationGlyphs();
    glyphs.Draw(p, button.left() + 4, button.top() + (button.height() - glyphs.Height()) / 2, 4);
    p.setPen(Qt::black);
    p.drawText(button.adjusted(glyphs.Width() + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Save changes"));
    p.restore();
}

namespace {

// Cancel is the preset button, and closing the box gives Cancel as well. askToSave relies on
// getting one of these three answers and throws on any other value.
int askYesNoCancelBox(QWidget *owner, const QString &question)
{
    return QMessageBox::question(owner, QStringLiteral("Question"), question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
}

// No is preset, so pressing Enter without reading leaves the changed copies alone. RefreshSelected
// gives up the whole refresh on No, not just the files listed.
bool confirmRebuildChangedCopiesBox(QWidget *owner, const QStringList &copies)
{
    return QMessageBox::question(owner, QStringLiteral("Question"),
               QStringLiteral("Changed on disk since the search wrote it:\n") + copies.join(QLatin1Char('\n'))
                   + QStringLiteral("\n\nRefreshing builds the copy again from its source and the changes are "
                                    "lost.\n\nRefresh anyway?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// The switch has no default, so a compiler can warn about a mode that has no title. A value that
// matches no case falls through to the exception instead of giving the page an empty title.
QString modeTitle(TPowerSearchMode mode)
{
    switch (mode) {
    case psSimpleSearch: return QStringLiteral("Simple Search");
    case psMultiSearch: return QStringLiteral("Multi Search");
    case psAdvancedSearch: return QStringLiteral("Advanced Regular Expression Search");
    case psSearchReplace: return QStringLiteral("Search and Replace");
    case psPropertySearch: return QStringLiteral("Property Search");
    }
    throw QuelvarException(QStringLiteral("unhandled Search type"));
}

} // namespace

// The page asks its questions through this table. It is one object for the whole program, made at
// the first call and returned by reference, so an entry replaced by a caller holds for each page
// from then on.
TPowerSearchPageDialogs &PowerSearchPageDialogs()
{
    // The entries are given in the order in which the struct declares its members, so a new member
    // needs its value at the same place here. The one left empty is saveModules: Save and CanClose
    // test it before calling and otherwise save the modules one by one.
    static TPowerSearchPageDialogs dialogs{
        [](QFileDialog &dialog) { return ExecuteFileDialog(dialog); },
        [](QWidget *owner, const QString &title) { return QFileDialog::getExistingDirectory(owner, title); },
        askYesNoCancelBox,
        [](QWidget *owner, const QString &target) {
            return int(QMessageBox::question(owner, QStringLiteral("Question"),
                QStringLiteral("The file ") + target + QStringLiteral(" exists. Replace it?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel));
        },
        {},
        AskChangedOnDisk,
        confirmRebuildChangedCopiesBox,
    };
    return dialogs;
}

TFramePowerSearch::TFramePowerSearch(TApplicationModule *owner) : TApplicationFrame(owner)
{
    // The simple search's help holds the result page's keys; a page shown for
    // another search takes that search's help.
    HelpContext = helpcontext::SimpleSearch;
}

TFramePowerSearch::~TFramePowerSearch()
{
    // The listener first: no engine event may reach a page being torn down.
    m_listener.reset();
}

// The order of the steps matters. The module comes first because the filter and the settings need
// it; model and filter exist before the layout, which hands the filter to the tree; the actions
// are made before the buttons that trigger them. The listener is connected after all of these,
// because its events add rows, expand the tree and set buttons.
void TFramePowerSearch::DoInit()
{
    TApplicationFrame::DoInit();
    m_module = GetSearchModule(this);
    m_autoResize = false;
    m_initialFinish = false;
    m_find.objectNamesOnly = true;

    m_model = new TPowerSearchResultModel(this);
    m_filter = new TPowerSearchResultFilter(m_module, this);
    m_filter->setSourceModel(m_model);
    // A single-shot timer of 0 ms fires when the event loop next gets round to it, so painting and
    // input can come in between two slices. insertPendingRowsFor starts it again for as long as
    // something is queued.
    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setSingleShot(true);
    m_pendingTimer->setInterval(0);
    connect(m_pendingTimer, &QTimer::timeout, this, &TFramePowerSearch::insertPendingRows);
    m_staleTimer = new QTimer(this);
    m_staleTimer->setSingleShot(true);
    connect(m_staleTimer, &QTimer::timeout, this, &TFramePowerSearch::replaceStaleRows);
    createActions();
    buildLayout();

    // A run from the command line keeps the choice already set in the module; otherwise the saved
    // setting replaces it. The model's flag must be set before the first rows come, because
    // queueChildren reads it to decide which items become rows.
    if (!m_module->RunningFromCLI())
        m_module->SetShowHierarchical(QvarSettings().PowerSearchShowHierarchical());
    m_model->setFlat(!m_module->ShowHierarchical());
    acOptionShowHierarchical->setChecked(m_module->ShowHierarchical());
    acOptionShowFlat->setChecked(!m_module->ShowHierarchical());

    TOraclePowerSearch *engine = m_module->Search();
    const QString shown = engine->GetDisplaySearchText();
    setTabTitle(QStringLiteral("Search[") + shown + QLatin1Char(']'));
    setTitle(modeTitle(m_module->SearchMode()));
    setTitle2(QStringLiteral("(Search running)"));
    setSubTitle(QStringLiteral("Searching for \"") + shown + QLatin1Char('"'));

    ApplicationModule()->SetAsMainFrame(this);
    sizeColumns();
    addMenuButtons();

    ShowFrameTask(engine->Tasklist(), true, QString(), QString(), 0, QStringLiteral("Search failed to complete ..."),
        QStringLiteral("Search aborted at your request ..."),
        QStringLiteral("Result are likely to have missing search hits. Please check the module loading results for "
                       "more information."));

    // The callbacks hold a plain pointer to the page, so the listener must not outlive it.
    // DoCleanup, searchError and the destructor each reset it, and resetting it a second time does
    // nothing.
    m_listener = std::make_unique<TOraclePowerSearchListener>(nullptr, engine);
    m_listener->OnSearchStarted = [this](QObject *) { searchStarted(); };
    m_listener->OnSearchEnded = [this](QObject *) { searchEnded(); };
    m_listener->OnSearchError = [this](QObject *, const std::exception *e) { searchError(e); };
    m_listener->OnSearchStopped = [this](QObject *) { searchStopped(); };
    m_listener->OnModuleChanged = [this](QObject *, TOraclePowerSearch *, TPowerSearchSignalEventType sigevnt,
                                      TOraclePowerSearchModule *modobj, TOracleModuleBase *itmobj) {
        fileChanged(sigevnt, modobj, itmobj);
    };
    setFrameActionSave(acSave);
    auto *saveAs = new QAction(this);
    saveAs->setVisible(false);
    setFrameActionSaveAs(saveAs);
    setFrameActionPrint(acPrint);

    // This comes last because it checks an action, filters and sorts the tree and writes the
    // subtitle, and so needs all that was made above.
    setFilterMode(psfAll);
}

// Events stop first, so that none adds rows during the teardown. Queue and model are emptied next,
// since rows and queue entries point at items of the files' results. Only then may
// releaseStaleFiles let the files give up their earlier results.
void TFramePowerSearch::DoCleanup()
{
    m_listener.reset();
    m_pending.clear();
    if (m_model)
        m_model->clear();
    releaseStaleFiles();
    TApplicationFrame::DoCleanup();
}

void TFramePowerSearch::createActions()
{
    // Adding the action to the page is what makes its shortcut work, and
    // WidgetWithChildrenShortcut limits it to times when the focus is in the page or something
    // inside it. Two open pages can so use the same keys without getting in each other's way.
    auto make = [this](const QString &caption, const QKeySequence &key = QKeySequence()) {
        auto *action = new QAction(caption, this);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(action);
        return action;
    };
    acEditProperty = make(QStringLiteral("Edit Property"));
    acRemoveItem = make(QStringLiteral("Remove Selected Search Items"), QKeySequence(Qt::Key_Delete));
    acRefreshItem = make(QStringLiteral("Refresh Selected Items"), QKeySequence(Qt::Key_F5));
    acCopyModuleNames = make(QStringLiteral("Copy selected filenames"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    acSearchInSelected = make(QStringLiteral("Refine Search in Selected Modules"));
    acCopyModuleFiles = make(QStringLiteral("Copy Selected Modules"));
    acMoveSelectedModuleFiles = make(QStringLiteral("Move Selected Module Files"));
    acShowAll = make(QStringLiteral("Show All"), QKeySequence(Qt::CTRL | Qt::Key_0));
    acShowFound = make(QStringLiteral("Show Only Modules with Hits"), QKeySequence(Qt::CTRL | Qt::Key_1));
    acShowWarning = make(QStringLiteral("Show Only Warnings"), QKeySequence(Qt::CTRL | Qt::Key_2));
    acShowNotFound = make(QStringLiteral("Show Only Modules with Misses"), QKeySequence(Qt::CTRL | Qt::Key_3));
    acShowError = make(QStringLiteral("Show Only Errors"), QKeySequence(Qt::CTRL | Qt::Key_4));
    acOptionShowHierarchical = make(QStringLiteral("Show &Hierarchical"), QKeySequence(Qt::CTRL | Qt::Key_H));
    acOptionShowFlat = make(QStringLiteral("Show F&lat"), QKeySequence(Qt::CTRL | Qt::Key_L));
    acCloseDialogs = make(QString(), QKeySequence(Qt::Key_Escape));
    acSave = make(QStringLiteral("Save / Save as ..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    acExportHTML = make(QStringLiteral("Export to HTML"));
    acExportTXT = make(QStringLiteral("Export to Text"));
    acExportXML = make(QStringLiteral("Export to XML"));
    acExportXLS = make(QStringLiteral("Export to Excel"));
    acExportJSON = make(QStringLiteral("Export to JSON"));
    acExportDB = make(QStringLiteral("Export to Database"));
    acExportDB->setEnabled(false);
    acPrint = make(QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    acPrint->setEnabled(false);
    acFunctions = make(QStringLiteral("Functions"));
    acFile = make(QStringLiteral("File Functions"), QKeySequence(Qt::ALT | Qt::Key_F));
    acOptions = make(QStringLiteral("Display Options"), QKeySequence(Qt::ALT | Qt::Key_O));

    // An action group is exclusive unless told otherwise: checking one filter unchecks the one
    // before. setFilterMode therefore only checks the new action and leaves the others to the
    // group.
    m_filterGroup = new QActionGroup(this);
    const QList<QPair<QAction *, TPowerSearchFilterMode>> filters{{acShowAll, psfAll}, {acShowFound, psfFound},
        {acShowWarning, psfWarning}, {acShowNotFound, psfNotFound}, {acShowError, psfError}};
    for (const auto &[action, mode] : filters) {
        action->setCheckable(true);
        m_filterGroup->addAction(action);
        const TPowerSearchFilterMode filter = mode;
        // The signal is triggered and not toggled: setChecked does not send triggered, so
        // setFilterMode can check the action itself without being called again from here.
        connect(action, &QAction::triggered, this, [this, filter] { setFilterMode(filter); });
    }
    m_viewGroup = new QActionGroup(this);
    for (QAction *action : {acOptionShowHierarchical, acOptionShowFlat}) {
        action->setCheckable(true);
        m_viewGroup->addAction(action);
    }
    connect(acOptionShowHierarchical, &QAction::triggered, this, [this] { setShowHierarchical(true); });
    connect(acOptionShowFlat, &QAction::triggered, this, [this] { setShowHierarchical(false); });

    connect(acEditProperty, &QAction::triggered, this, &TFramePowerSearch::EditProperty);
    connect(acRemoveItem, &QAction::triggered, this, &TFramePowerSearch::RemoveSelected);
    connect(acRefreshItem, &QAction::triggered, this, &TFramePowerSearch::RefreshSelected);
    connect(acCopyModuleNames, &QAction::triggered, this, &TFramePowerSearch::CopyModuleNames);
    connect(acSearchInSelected, &QAction::triggered, this, &TFramePowerSearch::SearchInSelected);
    connect(acCopyModuleFiles, &QAction::triggered, this, [this] { CopySelectedFiles(false); });
    connect(acMoveSelectedModuleFiles, &QAction::triggered, this, [this] { CopySelectedFiles(true); });
    connect(acCloseDialogs, &QAction::triggered, this, [this] {
        if (m_findDialog)
            m_findDialog->Close();
    });
    connect(acSave, &QAction::triggered, this, &TFramePowerSearch::Save);
    // The five exports share one slot, and the captured action tells Export which of them was
    // chosen. A new format needs an entry here and one in the table in Export.
    for (QAction *action : {acExportHTML, acExportTXT, acExportXML, acExportXLS, acExportJSON})
        connect(action, &QAction::triggered, this, [this, action] { Export(action); });
}

void TFramePowerSearch::buildLayout()
{
    QWidget *client = ClientWidget();
    auto *tools = new QWidget(client);
    tools->setFixedWidth(PageToolColumnWidth);
    auto *toolLayout = new QVBoxLayout(tools);
    toolLayout->setContentsMargins(4, 4, 4, 4);
    // A tool button triggers its action but does not take over whether the action is enabled.
    // updateButtons sets the buttons of this column itself, next to the actions.
    auto tool = [&](const QString &hint, const QString &text, int glyph = -1, QAction *action = nullptr) {
        QToolButton *b = AddStripButton(tools, toolLayout, hint, text, glyph);
        if (action)
            connect(b, &QToolButton::clicked, action, &QAction::trigger);
        return b;
    };
    m_btExpand = tool(QStringLiteral("Expand"), QStringLiteral("+"));
    m_btExpandAll = tool(QStringLiteral("Expand All"), QStringLiteral("++"));
    m_btCollapse = tool(QStringLiteral("Collapse"), QStringLiteral("-"));
    m_btCollapseAll = tool(QStringLiteral("Collapse All"), QStringLiteral("--"));
    toolLayout->addSpacing(10);
    m_btEdit = tool(QStringLiteral("Edit currently focused property"), QStringLiteral("E"), 12, acEditProperty);
    m_btRemove = tool(QStringLiteral("Remove selected items from searchresults"), QStringLiteral("X"), 69, acRemoveItem);
    m_btRefresh = tool(QStringLiteral("Refresh selected modules"), QStringLiteral("R"), -1, acRefreshItem);
    toolLayout->addStretch(1);
    for (QToolButton *b : {m_btExpand, m_btExpandAll, m_btCollapse, m_btCollapseAll})
        b->setEnabled(false);

    m_tree = new QTreeView(client);
    m_tree->setModel(m_filter);
    UseRowSelection(m_tree);
    auto *delegate = new TPowerSearchResultDelegate(m_tree);
    // A save button belongs to the value column of a file row whose file has unsaved changes; a
    // row for an item never has one. The delegate asks this while painting and eventFilter asks it
    // under the pointer, so the answer must stay cheap. An invalid index has column -1 and is
    // turned away by the first test.
    delegate->hasSaveButton = [this](const QModelIndex &index) {
        if (index.column() != TPowerSearchResultModel::colValue)
            return false;
        const TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(index));
        return row && !row->Item && row->File && hasUnsavedChanges(row->File);
    };
    m_delegate = delegate;
    m_tree->setItemDelegate(delegate);
    // Without mouse tracking the viewport gets move events only while a mouse button is held, and
    // the save button would not light up under the pointer.
    m_tree->viewport()->setMouseTracking(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The tree measures one row and takes that height for all the others, which matters with many
    // thousands of rows. A delegate that made some rows taller would break this.
    m_tree->setUniformRowHeights(true);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(TPowerSearchResultModel::colFilename, Qt::AscendingOrder);
    m_tree->header()->setSectionsMovable(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setFixedHeight(25);
    // With this policy the context menu is made of the actions added to the tree itself, which
    // follow below; an action that belongs to the page alone does not show up there.
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto separator = [this] {
        auto *s = new QAction(m_tree);
        s->setSeparator(true);
        return s;
    };
    m_tree->addActions({acRefreshItem, separator(), acRemoveItem, separator(), acCopyModuleNames});
    // The tree gets the key presses, its viewport the mouse and resize events. The filter
    // therefore goes on both, and eventFilter tells them apart by the watched object.
    m_tree->installEventFilter(this);
    // The columns share the tree's width: sized again whenever it changes.
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        OpenHit(m_model->rowAt(m_filter->mapToSource(index)));
    });
    connect(m_tree, &QTreeView::clicked, this, [this] { updateButtons(); });
    // Many rows open at once when rows come in: the buttons follow once, after.
    connect(m_tree, &QTreeView::expanded, this, [this] { postUpdateButtons(); });
    connect(m_tree, &QTreeView::collapsed, this, [this] { postUpdateButtons(); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { postUpdateButtons(); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { postFocusChanged(); });
    // The width a person drags a column to is kept as a weight, and sizeColumns then shares the
    // viewport by the weights. With 900 pixels and weights 600 and 300, dragging the first column
    // to 900 makes the weights 900 and 300, and the columns end at 675 and 225. Setting those
    // widths sends this signal again; m_autoResize keeps it from calling sizeColumns in a circle.
    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < 0 || section > 1 || size <= 0)
            return;
        m_columnTag[section] = size;
        if (!m_autoResize)
            sizeColumns();
    });
    auto firstSelected = [this]() -> QModelIndex {
        const QModelIndexList rows = SelectedRows(*m_tree->selectionModel());
        return rows.isEmpty() ? QModelIndex() : rows.first();
    };
    connect(m_btExpand, &QToolButton::clicked, this, [this, firstSelected] { m_tree->expand(firstSelected()); });
    connect(m_btCollapse, &QToolButton::clicked, this, [this, firstSelected] { m_tree->collapse(firstSelected()); });
    connect(m_btExpandAll, &QToolButton::clicked, m_tree, &QTreeView::expandAll);
    connect(m_btCollapseAll, &QToolButton::clicked, m_tree, &QTreeView::collapseAll);

    // The file operations: copying names, refining, copying and moving files.
    m_fileBar = new QWidget(client);
    m_fileBar->setFixedHeight(28);
    auto *fileLayout = new QHBoxLayout(m_fileBar);
    fileLayout->setContentsMargins(PageToolColumnWidth, 2, 4, 2);
    const QList<QPair<QString, QAction *>> fileButtons{{QStringLiteral("Copy Filenames"), acCopyModuleNames},
        {QStringLiteral("Refine Search"), acSearchInSelected}, {QStringLiteral("Copy Files"), acCopyModuleFiles},
        {QStringLiteral("Move Files"), acMoveSelectedModuleFiles}};
    for (const auto &[caption, action] : fileButtons) {
        auto *b = new QToolButton(m_fileBar);
        b->setText(caption);
        QAction *act = action;
        connect(b, &QToolButton::clicked, act, &QAction::trigger);
        // These buttons do copy the enabled state, each time their action reports a change, so
        // updateButtons needs to set the actions alone.
        connect(act, &QAction::changed, b, [b, act] { b->setEnabled(act->isEnabled()); });
        fileLayout->addWidget(b);
    }
    fileLayout->addStretch(1);

    // The path lines up with the tree, right of the tool column.
    auto *pathRow = new QWidget(client);
    pathRow->setFixedHeight(25);
    auto *pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(PageToolColumnWidth, 0, 0, 0);
    m_pathPanel = new THTMLPanel(pathRow);
    pathLayout->addWidget(m_pathPanel);
    m_pathPanel->setFixedHeight(25);
    m_pathPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pathPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pathPanel->document()->setDefaultStyleSheet(TFormSharedComponents::QuickPathStyle());
    m_pathPanel->document()->setDocumentMargin(2);
    m_pathPanel->setFrameShape(QFrame::NoFrame);
    // The links are made by focusChanged and carry row ids, which PathLinkClicked reads back. The
    // panel never holds a pointer to a row, so an old link cannot reach a deleted one.
    connect(m_pathPanel, &QTextBrowser::anchorClicked, this,
        [this](const QUrl &url) { PathLinkClicked(url.toString()); });

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(tools);
    top->addWidget(m_tree, 1);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top, 1);
    layout->addWidget(m_fileBar);
    layout->addWidget(pathRow);
}

// The menus hold the very actions that the buttons, the context menu and the shortcuts trigger, so
// enabling or checking one shows everywhere at once. The separators are children of the page,
// which deletes them.
void TFramePowerSearch::addMenuButtons()
{
    auto separator = [this] {
        auto *s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    auto functions = std::make_unique<TMenuButtonItem>();
    functions->Action = acFunctions;
    functions->Picture = bpFunctions;
    functions->MenuItems = {acEditProperty, acRemoveItem, separator(), acRefreshItem, separator(), acCopyModuleNames,
        separator(), acSearchInSelected, acCopyModuleFiles, acMoveSelectedModuleFiles};
    AddMenuButton(std::move(functions));
    auto file = std::make_unique<TMenuButtonItem>();
    file->Action = acFile;
    file->Picture = bpFile;
    file->MenuItems = {acSave, separator(), acExportHTML, acExportTXT, acExportXML, acExportJSON, acExportXLS,
        separator(), acExportDB, separator(), acPrint};
    AddMenuButton(std::move(file));
    auto options = std::make_unique<TMenuButtonItem>();
    options->Action = acOptions;
    options->ShowCheckMark = true;
    options->Picture = bpOptions;
    options->MenuItems = {acShowAll, separator(), acShowFound, acShowNotFound, acShowWarning, acShowError,
        separator(), acOptionShowHierarchical, acOptionShowFlat};
    AddMenuButton(std::move(options));
}

// --- engine events ----------------------------------------------------------------------

void TFramePowerSearch::searchStarted()
{
    // Each file gets its row before it is searched, so files still waiting are listed too.
    // queueFileResults later finds the row through fileRow and puts the hits below it.
    for (TOraclePowerSearchModule *file : m_module->Search()->Modules())
        m_model->addFileRow(file);
    if (!m_model->roots().empty())
        m_tree->expand(m_filter->mapFromSource(m_model->indexOf(m_model->roots().front().get())));
    updateButtons();
}

// Both the first run and each refresh end here, and m_initialFinish tells them apart. Rows still
// waiting to be replaced are taken care of first, without waiting for the timer. The first run
// then writes the summary and the message about files that failed or gave warnings; a refresh
// leaves the summary of the first run standing.
void TFramePowerSearch::searchEnded()
{
    replaceStaleRows();
    updateButtons();
    if (m_initialFinish) {
        // A refresh ended: the actions follow once the run has let go of the files.
        postUpdateButtons();
        logRefreshDone();
        return;
    }
    // This must be set before logRowsShownOnce is called below, which does nothing while the first
    // run counts as unfinished. From here on fileChanged also brings the header's count of hits up
    // to date.
    m_initialFinish = true;
    TOraclePowerSearch *engine = m_module->Search();
    setTitle2(QString());
    // The summary is put together once and kept, because the engine's figures may change with a
    // later refresh. The count of hits is left out on purpose of the stored text: showSubtitle
    // adds the current one each time.
    m_runSummary = QStringLiteral("Searched [") + QString::number(engine->Modules().size()) + QStringLiteral(" files]  [")
        + QString::number(engine->GetObjectsSearched()) + QStringLiteral(" objects]  [")
        + QString::number(engine->GetPropertiesSearched()) + QStringLiteral(" properties]  in ")
        + StringCollection->MillisecondsToString(engine->GetExecutionTime());
    showSubtitle();
    // The summary goes to the debug log too, where a run can be checked without the screen.
    ConsoleLog(className() + QStringLiteral(".searchEnded: ") + SubTitle2());
    logRowsShownOnce();
    // The two counts choose the message: errors alone, errors together with warnings, or warnings
    // alone. Two errors and three warnings give one red message naming both numbers; with neither
    // there is no message.
    int warnings = 0;
    int errors = 0;
    for (const TOraclePowerSearchModule *file : engine->Modules()) {
        warnings += file->ItemState() == pisWarning ? 1 : 0;
        errors += file->ItemState() == pisError ? 1 : 0;
    }
    const QString missing = QStringLiteral(
        "Search results might have missing search hits! Please check the module loading results for more information.");
    if (errors > 0 && warnings == 0)
        ShowFrameMessage(fmtError, QStringLiteral("Warning, ") + QString::number(errors)
                + QStringLiteral(" file(/s) failed to load ..."), missing, 0);
    else if (errors > 0)
        ShowFrameMessage(fmtError, QStringLiteral("Warning, ") + QString::number(errors)
                + QStringLiteral(" file(/s) failed to load and ") + QString::number(warnings)
                + QStringLiteral(" encountered a warning ..."), missing, 0);
    else if (warnings > 0)
        ShowFrameMessage(fmtWarning, QStringLiteral("Warning, ") + QString::number(warnings)
                + QStringLiteral(" of the files to search encountered problems ..."),
            QStringLiteral("Minor problems during load might result in missing search hits. Please check the module "
                           "loading results for more information."), 0);
    postUpdateButtons();
}

// A run can be stopped during the first search or during a refresh. Only the first search gets a
// new title and summary, in which the processed files count as searched, as in "Stopped after
// searching [12 of 40 files]". It then counts as finished, so a later refresh is not taken for a
// first run.
void TFramePowerSearch::searchStopped()
{
    replaceStaleRows();
    // What the run found stays on the page; the task panel says that it was stopped.
    if (!m_initialFinish) {
        m_initialFinish = true;
        TOraclePowerSearch *engine = m_module->Search();
        qsizetype searched = 0;
        for (const TOraclePowerSearchModule *file : engine->Modules())
            searched += file->IsProcessed() ? 1 : 0;
        setTitle2(QStringLiteral("(Search stopped)"));
        m_runSummary = QStringLiteral("Stopped after searching [") + QString::number(searched) + QStringLiteral(" of ")
            + QString::number(engine->Modules().size()) + QStringLiteral(" files]  [")
            + QString::number(engine->GetObjectsSearched()) + QStringLiteral(" objects]  [")
            + QString::number(engine->GetPropertiesSearched()) + QStringLiteral(" properties]");
        showSubtitle();
        ConsoleLog(className() + QStringLiteral(".searchStopped: ") + SubTitle2());
    }
    // The buttons are set now and once more from the event loop, since the task list may still
    // report itself as running while this event is handled.
    updateButtons();
    postUpdateButtons();
    logRefreshDone();
}

// The line has two parts, either of which may be missing. Until the first run ends or is stopped
// there is no summary and the filter's text stands alone; with all rows shown there is no filter
// text. The hits are asked from the engine at each call, so the number follows edits while the
// rest of the summary stays.
void TFramePowerSearch::showSubtitle()
{
    QString text;
    if (!m_runSummary.isEmpty())
        text = m_runSummary + QStringLiteral(" and located ") + QString::number(m_module->Search()->GetFindHits())
            + QStringLiteral(" hits.");
    const QString filter = filterSubtitle();
    if (!filter.isEmpty())
        text = text.isEmpty() ? filter : text + QStringLiteral("  ") + filter;
    setSubTitle2(text);
}

// A failed search gives its place up to the start page, which then shows the error. The module
// pointer is copied and the listener dropped beforehand, and no member of this page is used once
// StartReplace has put another frame in its place. A null exception is allowed: the cast then
// gives null too, and no message is shown.
void TFramePowerSearch::searchError(const std::exception *e)
{
    const QString message = e ? QString::fromUtf8(e->what()) : QString();
    const auto *qe = dynamic_cast<const QuelvarException *>(e);
    TPowerSearchApplicationModule *module = m_module;
    module->SetAsMainFrame(nullptr);
    m_listener.reset();
    TApplicationFrame *start = module->StartReplace(this, true);
    if (start && e)
        start->ShowFrameMessage(fmtError, QStringLiteral("Error executing Search ..."),
            qe ? qe->message() : message, 0);
}

// Turns each engine event into the smallest change of the rows. In a refresh, pseReseted notes the
// file as stale with false, pseCompleted sets it to true, and replaceStaleRows then swaps the
// rows. A file that is not noted as stale shows its results as soon as it completes. Files and
// items without a row are passed over, since the lookups give null for them.
void TFramePowerSearch::fileChanged(TPowerSearchSignalEventType sigevnt, TOraclePowerSearchModule *modobj,
    TOracleModuleBase *itmobj)
{
    switch (sigevnt) {
    case pseChanged:
        // The proxy filters and sorts dynamically: the changed row alone is
        // filtered again, whatever the number of rows (its children follow the
        // file's own state).
        if (TPowerSearchRow *row = m_model->fileRow(modobj))
            m_model->rowChanged(row);
        break;
    case pseCompleted:
        if (const auto stale = m_staleFiles.find(modobj); stale != m_staleFiles.end()) {
            // True means that the new result is there, so the next replacement shows it. With
            // false the replacement takes the old rows away and the new ones follow later.
            stale.value() = true;
            scheduleStaleRows();
        } else {
            showFileResults(modobj);
        }
        break;
    case pseReseted:
        // The run searches the file again. Its rows stay on the earlier result,
        // which the file keeps aside, until the next replacement takes them with
        // those of the other files searched meanwhile. A result kept aside by an
        // earlier reset goes before this reset replaces it.
        if (m_staleFiles.contains(modobj))
            replaceStaleRows();
        // Items still queued for this file belong to the result that is being set aside. Left in
        // the queue, they would become rows beside or after the new ones and point at items the
        // file may free.
        dropPendingRows(modobj);
        if (TPowerSearchRow *row = m_model->fileRow(modobj); row && !row->Children.empty()) {
            m_staleFiles.insert(modobj, false);
            scheduleStaleRows();
        } else {
            // No row shows the earlier result, so there is nothing to wait for and the file can
            // let go of it now.
            modobj->ReleaseRetiredResult();
        }
        break;
    case pseDeleted:
        // The file goes, and the earlier result it kept aside with it.
        m_staleFiles.remove(modobj);
        // Queued items below this row need no care here: their entries name the parent by id, and
        // insertPendingRowsFor drops an entry whose parent is no longer found.
        if (TPowerSearchRow *row = m_model->fileRow(modobj))
            m_model->removeRow(row);
        break;
    case pseItemChanged:
        if (TPowerSearchRow *row = m_model->itemRow(itmobj))
            m_model->rowChanged(row);
        break;
    case pseItemDeleted:
        // The item may be queued without having a row yet. It has to leave the queue as well, or a
        // later slice would make a row for a deleted item.
        forgetPendingItem(itmobj);
        if (TPowerSearchRow *row = m_model->itemRow(itmobj))
            m_model->removeRow(row);
        break;
    case pseItemReset:
        if (TPowerSearchRow *row = m_model->itemRow(itmobj)) {
            // The item stays but what is below it was made anew, so its rows are dropped and built
            // again from the item. The row itself keeps its id, so a selection or path link that
            // names it still works.
            m_model->removeChildren(row);
            addChildren(row, itmobj);
            m_tree->expand(m_filter->mapFromSource(m_model->indexOf(row)));
            m_model->rowChanged(row);
        }
        // An edit: the file's count of hits and the Save action follow it.
        if (TPowerSearchRow *row = m_model->fileRow(modobj))
            m_model->rowChanged(row);
        postUpdateButtons();
        break;
    default:
        break;
    }
    // The header's count of hits follows the edits and the runs of single files.
    if (m_initialFinish && sigevnt != pseChanged)
        showSubtitle();
}

// The new items go to the end of the queue and a slice runs at once, so a small change shows up
// immediately. If much is queued already, these rows come in their turn with the timer.
void TFramePowerSearch::addChildren(TPowerSearchRow *row, TOracleModuleBase *item)
{
    queueChildren(row, item);
    insertPendingRows();
}

// Decides which items become rows below this one. Take a file with an object A holding properties
// p and q, and a property r beside A. Hierarchically, A and r are queued here, and p and q once A
// has its row. In the flat list p, q and r are queued right below the file and A gets no row,
// since only items without children count.
void TFramePowerSearch::queueChildren(TPowerSearchRow *row, TOracleModuleBase *item)
{
    QList<TOracleModuleBase *> items;
    if (m_model->Flat()) {
        // Only the leaves, all right below the file's row.
        std::function<void(TOracleModuleBase *)> leaves = [&](TOracleModuleBase *node) {
            for (TOracleModuleBase *child : node->GetAllChildObjects()) {
                if (child->GetAllChildObjects().isEmpty())
                    items.append(child);
                else
                    leaves(child);
            }
        };
        leaves(item);
    } else {
        items = item->GetAllChildObjects();
    }
    // The entry keeps the parent's id and not its pointer, because the row may be removed before
    // its turn comes. An item without children leaves no entry.
    if (!items.isEmpty())
        m_pending.push_back({row->Id, std::move(items), 0});
}

void TFramePowerSearch::insertPendingRows()
{
    insertPendingRowsFor(PendingSliceMs);
}

// Adds queued rows for about sliceMs, or longer when the event loop was busy since the last slice.
// With the usual 40 ms, a gap of 10 ms gives a slice of 40, a gap of 120 gives 120, and a gap of
// 900 gives 250. With the 400 ms of a replacement both limits are 400, so it gets just that; the
// inner std::max keeps the upper limit from falling below the lower one.
void TFramePowerSearch::insertPendingRowsFor(qint64 sliceMs)
{
    if (m_lastSliceEnd.isValid())
        sliceMs = std::clamp(m_lastSliceEnd.elapsed(), sliceMs, std::max(sliceMs, PendingSliceMaxMs));
    QElapsedTimer clock;
    clock.start();
    while (!m_pending.empty() && clock.elapsed() < sliceMs) {
        TPendingRows &entry = m_pending.front();
        // A row removed meanwhile takes the rows that were to come below it along.
        TPowerSearchRow *parent = m_model->rowById(entry.parentId);
        if (!parent || entry.next >= entry.items.size()) {
            m_pending.pop_front();
            continue;
        }
        // An entry with 5000 items goes in as 2000, 2000 and 1000, and is dropped on the pass
        // after that, when next has reached its size.
        const qsizetype count = std::min(entry.items.size() - entry.next, PendingBatchRows);
        // The batch is copied and the entry moved on before any row is added. Adding rows runs
        // code of the proxy and the tree, and queueChildren below appends to the same queue, so
        // the entry is not touched again after this.
        const QList<TOracleModuleBase *> items = entry.items.mid(entry.next, count);
        entry.next += count;
        const std::vector<TPowerSearchRow *> added = m_model->addItemRows(parent, items);
        // Children go to the end of the queue, so the rows come level by level: the upper rows of
        // all queued files appear before the deeper ones. A flat list has nothing below its
        // leaves.
        if (!m_model->Flat()) {
            for (TPowerSearchRow *row : added)
                queueChildren(row, row->Item);
        }
        // Every row with hits below it is shown open. Expanding with the layout
        // deferred costs one layout for all the rows, not one per row.
        const QModelIndex index = m_filter->mapFromSource(m_model->indexOf(parent));
        // The index is invalid when the filter hides the parent; there is then nothing to open.
        if (index.isValid())
            m_tree->expandRecursively(index, 0);
    }
    // The clock measures how long the event loop takes until the next slice. When the queue runs
    // empty it is invalidated, so that an idle minute before the next result does not count as a
    // busy event loop and stretch the first slice.
    if (!m_pending.empty()) {
        m_lastSliceEnd.start();
        m_pendingTimer->start();
    } else {
        m_lastSliceEnd.invalidate();
    }
    logRowsShownOnce();
    logRefreshDone();
}

void TFramePowerSearch::logRowsShownOnce()
{
    // The debug log tells when the first run's rows are all on the page, for runs
    // checked without the screen.
    if (m_rowsShownLogged || !m_initialFinish || !m_pending.empty())
        return;
    m_rowsShownLogged = true;
    ConsoleLog(className() + QStringLiteral(".rowsShown: ") + QString::number(m_model->rowCount())
               + QStringLiteral(" top rows"));
}

// A refresh is done when the engine has stopped, no rows are queued and no file waits for its
// replacement. These can come true in any order, so this is called wherever one of them may have
// changed, and the call that finds all of them met writes the line. Clearing m_refreshLogPending
// keeps it to one line per refresh.
void TFramePowerSearch::logRefreshDone()
{
    if (!m_refreshLogPending || engineRunning() || !m_pending.empty() || !m_staleFiles.isEmpty())
        return;
    m_refreshLogPending = false;
    ConsoleLog(className() + QStringLiteral(".refreshed: ") + QString::number(m_filter->rowCount())
               + QStringLiteral(" top rows shown"));
}

// Entries at any depth below the file go, since each row carries its file. Entries whose parent
// row no longer exists are swept out on the way.
void TFramePowerSearch::dropPendingRows(const TOraclePowerSearchModule *file)
{
    std::erase_if(m_pending, [&](const TPendingRows &entry) {
        const TPowerSearchRow *parent = m_model->rowById(entry.parentId);
        return !parent || parent->File == file;
    });
}

void TFramePowerSearch::forgetPendingItem(TOracleModuleBase *item)
{
    for (TPendingRows &entry : m_pending) {
        // The search starts at next because the items before it already have rows, which the
        // caller removes through the model. Taking an item out at or after next leaves next
        // pointing at the right item.
        const qsizetype at = entry.items.indexOf(item, entry.next);
        if (at >= 0)
            entry.items.removeAt(at);
    }
}

void TFramePowerSearch::showFileResults(TOraclePowerSearchModule *file)
{
    queueFileResults(file);
    insertPendingRows();
}

// Starts the file's rows over: queue entries and rows from before go first, so a file that
// completes twice does not show its hits twice. The new items are only queued; the caller has to
// run insertPendingRows or insertPendingRowsFor afterwards. A file without a loader or a result
// tree is left with its bare row.
void TFramePowerSearch::queueFileResults(TOraclePowerSearchModule *file)
{
    TPowerSearchRow *row = m_model->fileRow(file);
    if (!row)
        row = m_model->addFileRow(file);
    dropPendingRows(file);
    m_model->removeChildren(row);
    if (file->IsProcessed() && file->ModuleLoader()) {
        if (TOracleModuleBase *tree = file->ModuleLoader()->ModuleObject()) {
            queueChildren(row, tree);
            // The debug log tells when the first hits come in, for runs checked without the screen.
            if (!m_firstHitsLogged && !tree->GetAllChildObjects().isEmpty()) {
                m_firstHitsLogged = true;
                ConsoleLog(className() + QStringLiteral(".firstHits"));
            }
        }
    }
    // The file's row may now pass the filter or fail it, and its text may differ, even when no
    // hits were queued.
    m_model->rowChanged(row);
}

// Works out how long the next replacement has to wait. Say the refresh started 10 s ago and the
// last replacement ended 1 s ago after taking 500 ms: the gap is the largest of 200, 1500 and 9000
// ms, so the timer is set to 8000 ms. Before the first replacement the clocks give 0 and it comes
// after 200 ms. When the gap has already passed, the wait is 0.
void TFramePowerSearch::scheduleStaleRows()
{
    // A timer that is already running is left alone. Starting it again with each file would keep
    // pushing the replacement back while files come in quickly.
    if (m_staleTimer->isActive())
        return;
    const qint64 sinceLast = m_staleClock.isValid() ? m_staleClock.elapsed() : 0;
    const qint64 ageAtLast = m_refreshClock.isValid() && m_staleClock.isValid()
                                 ? std::max<qint64>(0, m_refreshClock.elapsed() - sinceLast)
                                 : 0;
    const qint64 gap =
        std::max({qint64(StaleRowsMinIntervalMs), StaleRowsCostFactor * m_staleCostMs, ageAtLast});
    m_staleTimer->start(int(std::clamp<qint64>(gap - sinceLast, 0, gap)));
}

// Takes the old rows of all stale files away and shows the new results in one step. It runs from
// the timer, at the end or stop of a run, and when a file is reset a second time before its turn
// came. With few files the rows are simply removed; with more, the tree's open rows and its scroll
// position are set aside first and put back after.
void TFramePowerSearch::replaceStaleRows()
{
    m_staleTimer->stop();
    if (m_staleFiles.isEmpty())
        return;
    QElapsedTimer clock;
    clock.start();
    // The set is emptied before any work is done, so a signal or event handled on the way no
    // longer finds these files waiting, and awaitsRefresh stops holding their rows back on that
    // account.
    const QHash<TOraclePowerSearchModule *, bool> stale = std::exchange(m_staleFiles, {});
    std::vector<TPowerSearchRow *> rows;
    for (auto it = stale.cbegin(); it != stale.cend(); ++it)
        if (TPowerSearchRow *row = m_model->fileRow(it.key()); row && !row->Children.empty())
            rows.push_back(row);
    if (qsizetype(rows.size()) > StaleFilesBeforeCollapse) {
        // Every removal makes the sorting proxy go through each row the tree holds
        // open, and the tree holds open nearly every row with rows below it. The
        // tree lets go of them first and opens those still there again after, and
        // the row at the top comes back by row id. The selection follows the
        // removals itself: a refresh leaves it on the file rows, a few ranges.
        const quint64 topId = [this] {
            const TPowerSearchRow *top = m_model->rowAt(m_filter->mapToSource(m_tree->indexAt(QPoint(0, 0))));
            // Zero stands for no row: the model counts its ids from 1, so rowById finds nothing
            // for it.
            return top ? top->Id : quint64(0);
        }();
        // The row at the top may be a hit that is about to be replaced and whose id will not come
        // back. Its file's row stays, so its id is kept as the second choice.
        const quint64 topFileId = [this, topId] {
            const TPowerSearchRow *top = m_model->rowById(topId);
            const TPowerSearchRow *file = top ? m_model->fileRow(top->File) : nullptr;
            return file ? file->Id : quint64(0);
        }();
        const std::vector<quint64> expanded = expandedRowIds();
        {
            // This holds back the signals the tree sends, not those it receives, so it still
            // follows the model. The buttons, which would otherwise be posted for each collapsed
            // row, are posted once at the end.
            const QSignalBlocker quiet(m_tree);
            m_tree->collapseAll();
        }
        for (TPowerSearchRow *row : rows)
            m_model->removeChildren(row);
        showRefreshedResults(stale);
        // The rows are all in: the tree lays them out once, when it scrolls the
        // top row back, and paints on that layout.
        expandRowsById(expanded);
        const TPowerSearchRow *top = m_model->rowById(topId);
        if (!top)
            top = m_model->rowById(topFileId);
        if (top)
            m_tree->scrollTo(m_filter->mapFromSource(m_model->indexOf(top)), QAbstractItemView::PositionAtTop);
    } else {
        for (TPowerSearchRow *row : rows)
            m_model->removeChildren(row);
        showRefreshedResults(stale);
    }
    // The measured time covers removing, adding and scrolling. Together with the clock started
    // here it decides in scheduleStaleRows when the next replacement may come.
    m_staleCostMs = clock.elapsed();
    m_staleClock.start();
    postUpdateButtons();
}

void TFramePowerSearch::showRefreshedResults(const QHash<TOraclePowerSearchModule *, bool> &stale)
{
    // No row shows the earlier results any more: the files may free them. Those
    // the run has searched again show their new results.
    for (auto it = stale.cbegin(); it != stale.cend(); ++it) {
        it.key()->ReleaseRetiredResult();
        // A file that is still being searched has left m_staleFiles by now, so its pseCompleted
        // event will go straight to showFileResults. Until then its row stands without hits and is
        // only redrawn here.
        if (it.value())
            queueFileResults(it.key());
        else if (TPowerSearchRow *row = m_model->fileRow(it.key()))
            m_model->rowChanged(row);
    }
    insertPendingRowsFor(StaleRowsInsertMs);
}

// Frees the earlier results without showing anything in their place. The caller must have removed
// the rows of these files before, as DoCleanup and rebuild do by clearing the model.
void TFramePowerSearch::releaseStaleFiles()
{
    m_staleTimer->stop();
    for (auto it = m_staleFiles.cbegin(); it != m_staleFiles.cend(); ++it)
        it.key()->ReleaseRetiredResult();
    m_staleFiles.clear();
}

// --- filter, view and sorting ----------------------------------------------------------

TPowerSearchFilterMode TFramePowerSearch::FilterMode() const
{
    return m_module->FilterMode();
}

// The mode is kept in the module, where the filter finds it, so it has to be set there before the
// filter runs. The selection is taken off and put back by row id around the filtering, because the
// proxy's indexes do not last through it.
void TFramePowerSearch::setFilterMode(TPowerSearchFilterMode mode)
{
    m_module->SetFilterMode(mode);
    switch (mode) {
    case psfAll:
        acShowAll->setChecked(true);
        break;
    case psfFound:
        acShowFound->setChecked(true);
        break;
    case psfNotFound:
        acShowNotFound->setChecked(true);
        break;
    case psfWarning:
        acShowWarning->setChecked(true);
        break;
    case psfError:
        acShowError->setChecked(true);
        break;
    default:
        throw QuelvarException(QStringLiteral("unknown filtermode"));
    }
    showSubtitle();
    // The rows the filter hides leave the selection at once, not one parent's
    // rows at a time through all its ranges; the rows still shown are selected again.
    const TKeptSelection kept = letGoOfSelection();
    m_filter->refilter();
    // Choosing a filter also puts the order back to ascending file names, whatever column was
    // sorted by before.
    m_tree->sortByColumn(TPowerSearchResultModel::colFilename, Qt::AscendingOrder);
    m_filter->invalidate();
    selectRowsById(kept);
    postUpdateButtons();
    ConsoleLog(className() + QStringLiteral(".filtered: ") + QString::number(m_filter->rowCount())
               + QStringLiteral(" top rows shown"));
}

// For the mode that shows all rows the text is empty, and showSubtitle then leaves the filter's
// part out.
QString TFramePowerSearch::filterSubtitle() const
{
    switch (FilterMode()) {
    case psfFound:
        return QStringLiteral("Filter set to only show modules with hits");
    case psfNotFound:
        return QStringLiteral("Filter set to only show modules with misses/no hits");
    case psfWarning:
        return StatusFilterSubtitle(QStringLiteral("Search items"), {QStringLiteral("Warning")});
    case psfError:
        return StatusFilterSubtitle(QStringLiteral("Search items"), {QStringLiteral("Error")});
    default:
        return {};
    }
}

bool TFramePowerSearch::ShowHierarchical() const
{
    return !m_model->Flat();
}

// The model's flag does not change rows that are already there: it is read when items are queued.
// That is why the flag is set first and rebuild then makes all rows anew. The choice is also
// saved, so the next page opened from the program starts with it.
void TFramePowerSearch::setShowHierarchical(bool value)
{
    m_module->SetShowHierarchical(value);
    QvarSettings().setPowerSearchShowHierarchical(value);
    QvarSettings().SaveSettings();
    acOptionShowHierarchical->setChecked(value);
    acOptionShowFlat->setChecked(!value);
    m_model->setFlat(!value);
    rebuild();
}

// Throws all rows away and makes them again from the results the files hold, without searching
// anything. All ids change with this, so the remembered focus is reset and the path is drawn
// afresh.
void TFramePowerSearch::rebuild()
{
    m_pending.clear();
    m_model->clear();
    // The rows on the results a refresh replaced are gone; the files searched
    // again meanwhile get their rows below, the others when they complete.
    releaseStaleFiles();
    m_currentRowId = 0;
    sizeColumns();
    for (TOraclePowerSearchModule *file : m_module->Search()->Modules()) {
        TPowerSearchRow *row = m_model->addFileRow(file);
        // Files still in the worker's hands get their results when they complete.
        if (file->IsProcessed() && file->ItemState() != pisProcessing && file->ModuleLoader())
            if (TOracleModuleBase *tree = file->ModuleLoader()->ModuleObject())
                queueChildren(row, tree);
    }
    // One slice of rows goes in here. expandAll below opens what is there by then; rows added by
    // later slices are opened by insertPendingRowsFor.
    insertPendingRows();
    m_filter->refilter();
    m_tree->sortByColumn(TPowerSearchResultModel::colFilename, Qt::AscendingOrder);
    m_tree->expandAll();
    postFocusChanged();
}

// Shares the viewport's width between the two columns by their weights. With 1000 pixels and
// weights 1 and 2 they get 333 and 666: both are rounded down, so together they are never wider
// than the viewport and cause no horizontal scroll bar. The product is worked out in 64 bits so
// that it cannot overflow. Before the tree has a width nothing is done.
void TFramePowerSearch::sizeColumns()
{
    if (!m_tree)
        return;
    const int client = m_tree->viewport()->width();
    const int sum = m_columnTag[0] + m_columnTag[1];
    if (client <= 0 || sum <= 0)
        return;
    m_autoResize = true;
    const int tag0 = m_columnTag[0];
    const int tag1 = m_columnTag[1];
    m_tree->setColumnWidth(0, int(qint64(client) * tag0 / sum));
    m_tree->setColumnWidth(1, int(qint64(client) * tag1 / sum));
    // Setting a width sends sectionResized, whose slot writes the rounded width over the weight.
    // The weights from before are put back, or rounding would shift the proportion a little with
    // each resize.
    m_columnTag[0] = tag0;
    m_columnTag[1] = tag1;
    m_autoResize = false;
}

// --- buttons and focus ----------------------------------------------------------------

bool TFramePowerSearch::engineRunning() const
{
    return m_module->Search() && m_module->Search()->Tasklist()->Running();
}

// Any number of calls before the event loop runs again lead to one update. The flag is cleared
// before updateButtons runs, so a change made during the update can ask for another. Because the
// page is the context object, a call still waiting is dropped when the page is deleted.
void TFramePowerSearch::postUpdateButtons()
{
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    QMetaObject::invokeMethod(this, [this] {
        m_updatePosted = false;
        updateButtons();
    }, Qt::QueuedConnection);
}

// Works like postUpdateButtons. The current index can also change in the middle of a removal or a
// filter run; by the time the queued call comes, model and proxy agree again.
void TFramePowerSearch::postFocusChanged()
{
    if (m_focusPosted)
        return;
    m_focusPosted = true;
    QMetaObject::invokeMethod(this, [this] {
        m_focusPosted = false;
        focusChanged();
    }, Qt::QueuedConnection);
}

// Works everything out anew from the first selected row, the focused row and the engine's state,
// so it can be called at any moment and does not depend on what changed. Actions that alter files
// or rows are off while the engine runs.
void TFramePowerSearch::updateButtons()
{
    const TPowerSearchRow *firstRow = firstSelectedRow();
    const QModelIndex first = firstRow ? m_filter->mapFromSource(m_model->indexOf(firstRow)) : QModelIndex();
    const bool hasChildren = first.isValid() && m_filter->rowCount(first) > 0;
    m_btExpand->setEnabled(hasChildren && !m_tree->isExpanded(first));
    m_btCollapse->setEnabled(hasChildren && m_tree->isExpanded(first));
    m_btExpandAll->setEnabled(true);
    m_btCollapseAll->setEnabled(true);
    const bool rowsEditable = firstRow && !engineRunning();
    for (QAction *action : {acRemoveItem, acRefreshItem, acCopyModuleNames, acCopyModuleFiles,
             acMoveSelectedModuleFiles, acSearchInSelected})
        action->setEnabled(rowsEditable);
    m_btRemove->setEnabled(rowsEditable);
    m_btRefresh->setEnabled(rowsEditable);
    const TPowerSearchRow *focused = FocusedRow();
    // The button is on for the two kinds of items OpenHit can open, a property or a line, and off
    // while the row waits to be replaced. The action is looser and is on for any focused row;
    // OpenHit checks for itself and ignores the rest.
    m_btEdit->setEnabled(focused && focused->Item && !awaitsRefresh(focused)
        && (dynamic_cast<const TOracleModuleProperty *>(focused->Item)
            || dynamic_cast<const TOracleModuleLine *>(focused->Item)));
    acEditProperty->setEnabled(focused != nullptr);
    // An export reads every file's result tree: not while the worker writes them.
    for (QAction *action : {acExportHTML, acExportTXT, acExportXML, acExportXLS, acExportJSON})
        action->setEnabled(!engineRunning());
    acSave->setEnabled(!changedModules().isEmpty() || !changedTextFiles().isEmpty());
    // The run counts as running until it has let go of the files, after it ended:
    // the buttons are updated again then, and a refresh is done.
    logRefreshDone();
}

TPowerSearchRow *TFramePowerSearch::FocusedRow() const
{
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? m_model->rowAt(m_filter->mapToSource(current)) : nullptr;
}

// Writes the path of the focused row as links, from the file down to the item. It stops early when
// the row is the same and the panel is filled or empty as that row requires. Setting
// m_currentRowId to 0 beforehand therefore forces a redraw for a focused row, as saveFileAs does
// after a file got a new name.
void TFramePowerSearch::focusChanged()
{
    const TPowerSearchRow *row = FocusedRow();
    const quint64 id = row ? row->Id : 0;
    if (id == m_currentRowId && !m_pathPanel->toPlainText().isEmpty() == (row != nullptr))
        return;
    m_currentRowId = id;
    updateButtons();
    if (!row) {
        m_pathPanel->setHtml(QString());
        return;
    }
    const TPowerSearchRow *fileRow = row;
    while (fileRow->Parent)
        fileRow = fileRow->Parent;
    QString html =
        RowPathLink(fileRow->Id, row->File->GetImageIndex(), QFileInfo(row->File->Filename()).fileName());
    if (row->Item) {
        QList<const TOracleModuleBase *> chain;
        const TOracleModuleBase *top = row->File->ModuleLoader() ? row->File->ModuleLoader()->ModuleObject() : nullptr;
        // Climbs from the item towards the root of the result tree and puts each step in front, so
        // the chain reads from the top down. The root itself is left out, because the file's own
        // link already stands for it.
        for (const TOracleModuleBase *item = row->Item; item && item != top; item = item->Parent())
            chain.prepend(item);
        for (const TOracleModuleBase *item : chain) {
            // In the flat list the items in between have no rows, so their links lead to the
            // focused row itself. The same holds for an item that has no row yet.
            const TPowerSearchRow *target = m_model->Flat() ? row : m_model->itemRow(item);
            if (!target)
                target = row;
            html += QStringLiteral(" &gt; ") + RowPathLink(target->Id, item->ImageIndex(), item->DisplayName());
        }
    }
    m_pathPanel->setHtml(html);
}

// A row the filter hides has no index in the tree and is not selected. Moving the current index
// also brings the path up to date, through the currentChanged signal.
void TFramePowerSearch::selectRow(const TPowerSearchRow *row)
{
    const QModelIndex index = m_filter->mapFromSource(m_model->indexOf(row));
    if (!index.isValid())
        return;
    m_tree->selectionModel()->clearSelection();
    m_tree->selectionModel()->setCurrentIndex(index,
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
}

void TFramePowerSearch::PathLinkClicked(const QString &link)
{
    const std::optional<quint64> id = RowIdOfPathLink(link);
    // A link to a row removed since the panel was drawn does nothing.
    const TPowerSearchRow *row = id ? m_model->rowById(*id) : nullptr;
    if (!row)
        return;
    selectRow(row);
    m_tree->setFocus();
}

// Handles three things: the viewport's resizing, the save button under the pointer, and the keys
// that this tree treats differently from a plain QTreeView. Returning true keeps an event from the
// tree; whatever is not handled goes on to the base class.
bool TFramePowerSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_tree && watched == m_tree->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    if (m_tree && m_delegate && watched == m_tree->viewport()
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::Leave)) {
        QModelIndex onButton;
        // A Leave event is not a mouse event and has no position, so it must not reach the cast.
        // onButton then stays invalid, which takes the highlight off.
        if (event->type() != QEvent::Leave) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex at = m_tree->indexAt(pos);
            const QRect button = TPowerSearchResultDelegate::SaveButtonRect(m_tree->visualRect(at));
            if (m_delegate->hasSaveButton(at) && button.contains(pos))
                onButton = at;
        }
        // The viewport is repainted when the pointer enters or leaves a button, not with each
        // move.
        if (QPersistentModelIndex(onButton) != m_delegate->hotButton) {
            m_delegate->hotButton = onButton;
            m_tree->viewport()->update();
        }
        // The press is swallowed, so saving from the button does not change selection or focus in
        // the tree.
        if (event->type() == QEvent::MouseButtonPress && onButton.isValid()) {
            if (TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(onButton)))
                saveFile(row->File);
            m_tree->viewport()->update();
            return true;
        }
    }
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys of the numeric pad carry KeypadModifier, which is why it is let through. With
        // Shift, Ctrl or Alt the tree handles the key itself, for instance to extend the
        // selection.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            const QModelIndex current = m_tree->currentIndex();
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                EditProperty();
                return true;
            case Qt::Key_Left:
                // Left goes to the parent at once, where a plain tree would first close an open
                // row. On a file row, which has no parent, the key does nothing.
                if (current.isValid() && current.parent().isValid()) {
                    m_tree->selectionModel()->setCurrentIndex(current.parent(),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    m_tree->scrollTo(current.parent());
                }
                return true;
            case Qt::Key_Right: {
                // Right opens the first selected row and then steps to the first child the filter
                // shows below the focused one. On a row without shown children the focus stays
                // where it is.
                const QModelIndexList selected = SelectedRows(*m_tree->selectionModel());
                if (!selected.isEmpty())
                    m_tree->expand(selected.first());
                if (current.isValid() && m_filter->rowCount(current) > 0) {
                    const QModelIndex child = m_filter->index(0, 0, current);
                    m_tree->selectionModel()->setCurrentIndex(child,
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    m_tree->scrollTo(child);
                }
                return true;
            }
            default:
                break;
            }
        }
    }
    return TApplicationFrame::eventFilter(watched, event);
}

// --- operations ----------------------------------------------------------------------------

void TFramePowerSearch::EditProperty()
{
    // While the find bar is open and the focus is outside the tree, the command is taken as a
    // request to find from the start. In all other cases it opens the focused hit.
    if (m_findDialog && !m_tree->hasFocus()) {
        m_findDialog->findFromStartClicked();
        return;
    }
    OpenHit(FocusedRow());
}

// There are two such spans of time: the file is marked for a refresh that has not reached it, or
// it has been reset and its rows still show the earlier result. A file left marked after the run
// has ended does not count.
bool TFramePowerSearch::awaitsRefresh(const TPowerSearchRow *row) const
{
    // The rows of a file that a running refresh is about to search again go with
    // its earlier results: no viewer edits them meanwhile.
    return row && row->File
           && ((row->File->RefreshRequested() && engineRunning()) || m_staleFiles.contains(row->File));
}

// Opens the viewer for a property, or for a line's property at that line: Line() is passed on plus
// one, so a line numbered 0 asks for 1. Rows for files, objects and directories do nothing.
void TFramePowerSearch::OpenHit(const TPowerSearchRow *row)
{
    if (!row || !row->Item || awaitsRefresh(row))
        return;
    if (auto *prop = dynamic_cast<TOracleModuleProperty *>(row->Item))
        m_module->ShowPropertyViewer(prop, 0);
    else if (auto *line = dynamic_cast<TOracleModuleLine *>(row->Item))
        m_module->ShowPropertyViewer(line->ParentProperty(), line->Line() + 1);
}

// Gives the files with a selected row of their own or a selected hit, each once. With tens of
// thousands of selected hits, going through ranges takes a few steps where a list of all rows
// would take one per hit.
QList<TOraclePowerSearchModule *> TFramePowerSearch::SelectedFiles() const
{
    QSet<const TOraclePowerSearchModule *> selected;
    // A range below a row holds rows of that row's file alone: its parent tells
    // the file. Only the file rows are looked at one by one.
    const QItemSelection ranges = m_tree->selectionModel()->selection();
    // The short way needs ranges that cover both columns. A range over a single column may be one
    // of two pieces of the same row, and SelectedRows sorts that out in the other branch.
    const bool wholeRows = std::all_of(ranges.begin(), ranges.end(),
        [](const QItemSelectionRange &range) { return range.width() >= TPowerSearchResultModel::colCount; });
    if (wholeRows) {
        for (const QItemSelectionRange &range : ranges) {
            if (const QModelIndex parent = range.parent(); parent.isValid()) {
                if (const TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(parent)))
                    selected.insert(row->File);
                continue;
            }
            for (int r = range.top(); r <= range.bottom(); ++r)
                if (const TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(m_filter->index(r, 0))))
                    selected.insert(row->File);
        }
    } else {
        for (const QModelIndex &index : SelectedRows(*m_tree->selectionModel()))
            if (const TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(index)))
                selected.insert(row->File);
    }
    // Every file row is a top-level row with the file's other rows below it: the
    // files come in the order of their rows.
    QList<TOraclePowerSearchModule *> files;
    // The walk over the file rows ends as soon as all selected files are found; the set alone
    // would give them in no fixed order.
    for (int r = 0; r < m_filter->rowCount() && files.size() < selected.size(); ++r) {
        const TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(m_filter->index(r, 0)));
        if (row && selected.contains(row->File))
            files.append(row->File);
    }
    return files;
}

// Removes the selected rows, and with them their items or files from the search; files on disk are
// not deleted here. All that is needed from the rows, such as items, files and the next focus, is
// read before the rows go, since removeRuns destroys them.
void TFramePowerSearch::RemoveSelected()
{
    if (engineRunning())
        return;
    // A removed file row takes the file's loader along, and its unsaved edits with it.
    bool losesEdits = false;
    std::vector<quint64> selected;
    for (const TPowerSearchRow *row : selectedRowList()) {
        // The rows are kept by id across the question below. A message box runs the event loop, in
        // which timers and events may remove rows, so the ids are looked up again afterwards and
        // those that are gone drop out.
        selected.push_back(row->Id);
        losesEdits = losesEdits || (!row->Item && row->File && hasUnsavedChanges(row->File));
    }
    if (losesEdits && !ConfirmDiscardingEdits(this, QStringLiteral("Removing the selected files")))
        return;
    std::vector<TPowerSearchRow *> rows;
    rows.reserve(selected.size());
    for (const quint64 id : selected)
        if (TPowerSearchRow *row = m_model->rowById(id))
            rows.push_back(row);
    // A removed row takes its rows along: a selected row below another is passed over.
    rows = TPowerSearchResultModel::withoutDescendants(rows);
    if (rows.empty())
        return;
    QList<TOracleModuleBase *> items;
    QList<TOraclePowerSearchModule *> files;
    for (const TPowerSearchRow *row : rows) {
        if (row->Item)
            items.append(row->Item);
        else
            files.append(row->File);
    }
    const quint64 nextCurrent = currentAfterRemoving(rows);
    // With the selection empty, the selection model has no ranges to split and move while the rows
    // are removed.
    m_tree->selectionModel()->clear();
    m_currentRowId = 0;
    // The rows go in runs of neighbours, one removal each; many runs go in one
    // reset, after which the rows that were open are opened again.
    const std::vector<TPowerSearchResultModel::TRemovalRun> runs = m_model->removalRuns(rows);
    const bool everyRow = m_model->takesEveryRow(runs);
    // Runs are counted twice because rows that are neighbours in the model may be far apart in the
    // tree once sorted, and the reverse. A hundred files added one after the other are one run in
    // the model, but can be fifty runs as shown, and that is enough for a reset.
    const bool reset = everyRow || qsizetype(runs.size()) > RemovalRunsBeforeReset
                       || shownRuns(rows) > RemovalRunsBeforeReset;
    const std::vector<quint64> expanded = reset && !everyRow ? expandedRowIds() : std::vector<quint64>();
    m_model->removeRuns(runs, reset);
    if (reset && !everyRow)
        expandRowsById(expanded);
    // The rows are gone: their items leave the files' result trees, their files the search.
    for (TOracleModuleBase *item : items)
        item->Free();
    for (TOraclePowerSearchModule *file : files)
        m_module->Search()->RemoveModule(file);
    // With no ids to select, this moves the focus alone; the row next to the removed ones is not
    // selected.
    selectRowsById({{}, nextCurrent});
    postUpdateButtons();
    postFocusChanged();
    ConsoleLog(className() + QStringLiteral(".removed: ") + QString::number(m_filter->rowCount())
               + QStringLiteral(" top rows left"));
}

std::vector<TPowerSearchRow *> TFramePowerSearch::selectedRowList() const
{
    std::vector<TPowerSearchRow *> rows;
    for (const QModelIndex &index : SelectedRows(*m_tree->selectionModel()))
        if (TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(index)))
            rows.push_back(row);
    return rows;
}

// The first range is enough to name a selected row, so the buttons can be updated often without
// listing a large selection.
const TPowerSearchRow *TFramePowerSearch::firstSelectedRow() const
{
    const QItemSelection ranges = m_tree->selectionModel()->selection();
    if (ranges.isEmpty())
        return nullptr;
    const QItemSelectionRange &range = ranges.first();
    if (range.width() < TPowerSearchResultModel::colCount) {
        // A row selected by parts of its columns: the whole list tells.
        const QModelIndexList rows = SelectedRows(*m_tree->selectionModel());
        return rows.isEmpty() ? nullptr : m_model->rowAt(m_filter->mapToSource(rows.first()));
    }
    return m_model->rowAt(m_filter->mapToSource(m_filter->index(range.top(), 0, range.parent())));
}

// Takes the selection and focus off the tree and hands them back as row ids. Pass the result to
// selectRowsById once the rows have settled; in between, nothing is selected.
TFramePowerSearch::TKeptSelection TFramePowerSearch::letGoOfSelection()
{
    TKeptSelection kept;
    for (const TPowerSearchRow *row : selectedRowList())
        kept.rowIds.push_back(row->Id);
    if (const TPowerSearchRow *current = FocusedRow())
        kept.currentId = current->Id;
    m_tree->selectionModel()->clear();
    return kept;
}

// Puts a selection back from ids with as few ranges as possible. Ids of rows that are gone or
// hidden are left out without a word. Rows 3, 4, 5 and 9 below one parent become the ranges 3 to 5
// and 9.
void TFramePowerSearch::selectRowsById(const TKeptSelection &kept)
{
    // The shown rows below each parent, the parents in the order they first come.
    QHash<QModelIndex, std::vector<int>> numbers;
    std::vector<QModelIndex> parents;
    for (const quint64 id : kept.rowIds) {
        const TPowerSearchRow *row = m_model->rowById(id);
        const QModelIndex index = row ? m_filter->mapFromSource(m_model->indexOf(row)) : QModelIndex();
        if (!index.isValid())
            continue;
        // A row shown below a hidden one is not shown.
        const QModelIndex parent = index.parent();
        if (m_model->rowAt(m_filter->mapToSource(parent)) != row->Parent)
            continue;
        auto found = numbers.find(parent);
        if (found == numbers.end()) {
            parents.push_back(parent);
            found = numbers.insert(parent, {});
        }
        found->push_back(index.row());
    }
    QItemSelection selection;
    const int lastColumn = TPowerSearchResultModel::colCount - 1;
    for (const QModelIndex &parent : parents) {
        std::vector<int> &list = numbers[parent];
        std::sort(list.begin(), list.end());
        for (size_t i = 0; i < list.size();) {
            size_t j = i;
            // The comparison with <= also takes a number that occurs twice into the run, so a
            // repeated id does not make a second range.
            while (j + 1 < list.size() && list[j + 1] <= list[j] + 1)
                ++j;
            selection.append(QItemSelectionRange(m_filter->index(list[i], 0, parent),
                m_filter->index(list[j], lastColumn, parent)));
            i = j + 1;
        }
    }
    // One call for the whole selection sends one change signal, however many rows it holds.
    if (!selection.isEmpty())
        m_tree->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (const TPowerSearchRow *current = m_model->rowById(kept.currentId)) {
        const QModelIndex index = m_filter->mapFromSource(m_model->indexOf(current));
        // NoUpdate moves the focus without touching the selection that was just made, so a focused
        // row need not be a selected one.
        if (index.isValid())
            m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

// Goes through the proxy, so rows the filter hides are not recorded. A parent comes before its
// children in the list, and expandRowsById opens them in that order.
std::vector<quint64> TFramePowerSearch::expandedRowIds() const
{
    std::vector<quint64> ids;
    // Rows inside a closed row keep their own state too.
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        const int count = m_filter->rowCount(parent);
        for (int r = 0; r < count; ++r) {
            const QModelIndex index = m_filter->index(r, 0, parent);
            // Asked of a row without rows below it, the proxy answers without
            // setting up a list of them.
            if (!m_filter->hasChildren(index))
                continue;
            if (m_tree->isExpanded(index))
                if (const TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(index)))
                    ids.push_back(row->Id);
            collect(index);
        }
    };
    collect(QModelIndex());
    return ids;
}

void TFramePowerSearch::expandRowsById(const std::vector<quint64> &ids)
{
    // After a reset the tree lays its rows out later, once: each row opened now
    // is only noted. The buttons follow once, not once per row.
    const QSignalBlocker quiet(m_tree);
    for (const quint64 id : ids)
        if (const TPowerSearchRow *row = m_model->rowById(id))
            m_tree->expand(m_filter->mapFromSource(m_model->indexOf(row)));
}

// Tells where the focus goes, and must be asked while the rows are still there. If the focused row
// stays, it keeps the focus. With rows 0 to 4 shown, focus on 2 and rows 1 and 2 going, the answer
// is 0; with 0 to 2 going it is 3. When no neighbour is left the parent gets it, and with no
// parent the answer is 0, no row.
quint64 TFramePowerSearch::currentAfterRemoving(const std::vector<TPowerSearchRow *> &rows) const
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return 0;
    const QSet<const TPowerSearchRow *> gone(rows.begin(), rows.end());
    const auto rowOf = [this](const QModelIndex &index) { return m_model->rowAt(m_filter->mapToSource(index)); };
    // The topmost removed row at or above the focused one.
    QModelIndex taken;
    // The loop goes on to the top even after a match: if a hit and the object above it are both
    // removed, a neighbour of the object is wanted, not one of the hit.
    for (QModelIndex up = current.siblingAtColumn(0); up.isValid(); up = up.parent())
        if (gone.contains(rowOf(up)))
            taken = up;
    if (!taken.isValid()) {
        const TPowerSearchRow *row = rowOf(current);
        return row ? row->Id : 0;
    }
    const QModelIndex parent = taken.parent();
    const int count = m_filter->rowCount(parent);
    for (int r = taken.row() - 1; r >= 0; --r)
        if (const TPowerSearchRow *row = rowOf(m_filter->index(r, 0, parent)); row && !gone.contains(row))
            return row->Id;
    for (int r = taken.row() + 1; r < count; ++r)
        if (const TPowerSearchRow *row = rowOf(m_filter->index(r, 0, parent)); row && !gone.contains(row))
            return row->Id;
    const TPowerSearchRow *above = parent.isValid() ? rowOf(parent) : nullptr;
    return above ? above->Id : 0;
}

// Counts the runs of neighbours in the order the tree shows, where sorting may have split or
// joined those of the model. Shown numbers 2, 3 and 7 below one parent make two runs; rows the
// filter hides do not count.
qsizetype TFramePowerSearch::shownRuns(const std::vector<TPowerSearchRow *> &rows) const
{
    QHash<QModelIndex, std::vector<int>> numbers;
    for (const TPowerSearchRow *row : rows) {
        const QModelIndex index = m_filter->mapFromSource(m_model->indexOf(row));
        if (index.isValid())
            numbers[index.parent()].push_back(index.row());
    }
    qsizetype runs = 0;
    for (auto it = numbers.begin(); it != numbers.end(); ++it) {
        std::vector<int> &list = it.value();
        std::sort(list.begin(), list.end());
        for (size_t i = 0; i < list.size(); ++i)
            runs += i == 0 || list[i] > list[i - 1] + 1 ? 1 : 0;
    }
    return runs;
}

// Starts a run over the files marked with RequestRefresh, so callers have to mark them first. The
// task panel is set up before the run starts, and the buttons are updated after it so that the
// actions a run forbids go off.
void TFramePowerSearch::runTask(const QString &successTitle, const QString &successText, int autoclose)
{
    ShowFrameTask(m_module->Search()->Tasklist(), true, successTitle, successText, autoclose, QString(),
        QStringLiteral("Refresh aborted at your request ..."),
        QStringLiteral("The files it had not searched again yet keep their earlier results."));
    m_module->runShown();
    updateButtons();
}

// Asks about everything that would be lost before it changes anything, so that No leaves the page
// as it was. Then the selection is reduced to file rows, the files are marked, and the run is
// started.
void TFramePowerSearch::RefreshSelected()
{
    if (engineRunning())
        return;
    const QList<TOraclePowerSearchModule *> files = SelectedFiles();
    if (files.isEmpty())
        return;
    const bool losesEdits =
        std::any_of(files.begin(), files.end(), [this](const TOraclePowerSearchModule *file) { return hasUnsavedChanges(file); });
    if (losesEdits && !ConfirmDiscardingEdits(this, QStringLiteral("Refreshing the selected files")))
        return;
    // A refresh of a replace result builds its copy again from the source: a
    // change made in the copy since the run wrote it is not lost unasked.
    QStringList changedCopies;
    // A file whose name differs from its source's is a copy that the search wrote. A file searched
    // in place is not asked about here, since a refresh only reads it again.
    for (const TOraclePowerSearchModule *file : files)
        if (file->Filename() != file->SourceFilename() && file->CopyChangedOnDisk())
            changedCopies << file->Filename();
    if (!changedCopies.isEmpty() && !PowerSearchPageDialogs().confirmRebuildChangedCopies(this, changedCopies))
        return;
    // The run takes away the hit rows of every file it searches again, and with
    // them their part of the selection: the selection keeps the selected file
    // rows alone now, in a few ranges, instead of following each file's rows
    // through all its ranges as they go. The focus on a hit moves to its file.
    TKeptSelection kept;
    if (const TPowerSearchRow *current = FocusedRow())
        kept.currentId = current->Id;
    const QItemSelection ranges = m_tree->selectionModel()->selection();
    for (const QItemSelectionRange &range : ranges) {
        // A range with a parent holds hit rows, which the run will remove. Ranges without one are
        // file rows, and these keep their ids through the refresh.
        if (range.parent().isValid())
            continue;
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (const TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(m_filter->index(r, 0))))
                kept.rowIds.push_back(row->Id);
    }
    m_tree->selectionModel()->clear();
    // The focus moves from a hit to its file's row only when that file is refreshed; a focused hit
    // of another file keeps it.
    if (const TPowerSearchRow *current = m_model->rowById(kept.currentId); current && current->Item
        && files.contains(current->File))
        if (const TPowerSearchRow *fileRow = m_model->fileRow(current->File))
            kept.currentId = fileRow->Id;
    selectRowsById(kept);
    // Each file keeps its rows until the run searches it again: a stopped refresh
    // leaves the files it did not get to as they were.
    for (TOraclePowerSearchModule *file : files)
        file->RequestRefresh();
    // scheduleStaleRows reckons with these. Left over from the previous refresh, they would make
    // the first replacement wait by the age and cost of that one instead of the shortest interval.
    m_refreshClock.start();
    m_staleClock.invalidate();
    m_staleCostMs = 0;
    m_refreshLogPending = true;
    runTask(QStringLiteral("Re-processed selected items"), QStringLiteral("The selected items have been reprocessed."),
        1500);
}

void TFramePowerSearch::CopyModuleNames()
{
    QString text;
    for (const TOraclePowerSearchModule *file : SelectedFiles())
        text += file->Filename() + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

void TFramePowerSearch::SearchInSelected()
{
    const QList<TOraclePowerSearchModule *> files = SelectedFiles();
    if (files.isEmpty())
        return;
    QString text;
    for (const TOraclePowerSearchModule *file : files)
        text += file->Filename() + QStringLiteral("\r\n");
    // The refined search is a module of its own that gets the file names as text, one per line.
    // This page and its results stay as they are.
    auto *refined = TApplicationModule::create<TPowerSearchApplicationModule>(ApplicationManager());
    refined->SetRefineFiles(text);
    refined->Start();
}

// Copies or moves file by file. A file that fails is noted and the loop goes on; Cancel in the
// question about an existing file ends the loop, but files already handled stay copied or moved.
// The failures are shown together in one message at the end.
void TFramePowerSearch::CopySelectedFiles(bool move)
{
    if (engineRunning())
        return;
    const QList<TOraclePowerSearchModule *> files = SelectedFiles();
    if (files.isEmpty())
        return;
    // A moved file is searched again where it went: its unsaved edits go.
    const bool losesEdits = move
        && std::any_of(files.begin(), files.end(), [this](const TOraclePowerSearchModule *file) { return hasUnsavedChanges(file); });
    if (losesEdits && !ConfirmDiscardingEdits(this, QStringLiteral("Moving the selected files")))
        return;
    const QString title = (move ? QStringLiteral("Move selected ") : QStringLiteral("Copy selected "))
                          + QString::number(files.size()) + QStringLiteral(" modules to ..");
    const QString folder = PowerSearchPageDialogs().chooseFolder(this, title);
    if (folder.isEmpty())
        return;
    QStringList failures;
    QList<TOraclePowerSearchModule *> edited;
    for (TOraclePowerSearchModule *file : files) {
        const QString source = file->Filename();
        const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
        // A file whose target is itself is passed over before the question about replacing it. A
        // Yes there would delete the target, which is the only copy of the source.
        if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
            continue;
        if (QFileInfo::exists(target)) {
            const int answer = PowerSearchPageDialogs().askReplaceFile(this, target);
            if (answer == QMessageBox::Cancel)
                break;
            if (answer != QMessageBox::Yes)
                continue;
            // The target goes only where the one write rule lets it go: a read-only
            // file stays, whoever runs the program.
            try {
                DeleteFileChecked(target);
            } catch (const FileWriteError &e) {
                failures << target + QStringLiteral(": cannot be replaced (") + e.reason() + QLatin1Char(')');
                continue;
            }
        }
        try {
            if (move)
                MoveFileChecked(source, target);
            else
                CopyFileChecked(source, target);
        } catch (const QuelvarException &e) {
            failures << source + QStringLiteral(": cannot be ") + (move ? QStringLiteral("moved") : QStringLiteral("copied"))
                            + QStringLiteral(" (") + e.message() + QLatin1Char(')');
            // The target may already have been deleted at this point, after the person agreed to
            // replace it. The file's row keeps the old name, because FileMoved is not reached.
            continue;
        }
        if (move) {
            // The row, its loader and a later save name the moved file.
            if (hasUnsavedChanges(file))
                edited << file;
            // Unsaved changes are looked up before this call, while the file still has its state
            // from before the move.
            file->FileMoved(target);
            if (TPowerSearchRow *row = m_model->fileRow(file))
                m_model->rowChanged(row);
        }
    }
    // The edits the person agreed to lose: the files are searched again where they are now.
    if (!edited.isEmpty()) {
        // Files moved without unsaved edits keep their results and only get the new name, so a run
        // is started for the others alone.
        for (TOraclePowerSearchModule *file : edited)
            file->RequestRefresh();
        runTask(QStringLiteral("Re-processed moved items"), QStringLiteral("The moved items have been reprocessed."),
            1500);
    }
    if (!failures.isEmpty()) {
        QStringList lines;
        for (const QString &failure : failures)
            lines << QStringLiteral("\u25B8 ") + failure;
        ShowFrameMessage(fmtError, move ? QStringLiteral("Not every file was moved")
                                        : QStringLiteral("Not every file was copied"),
            lines.join(QStringLiteral("\r\n")), 0);
    }
}

// --- exports -----------------------------------------------------------------------------

void TFramePowerSearch::Export(QAction *action)
{
    if (engineRunning())
        return;
    using Module = TPowerSearchApplicationModule;
    // RunExportAction gets the whole table together with the action and picks the entry to run.
    // Each entry binds the module, so the export function lacks just the arguments that
    // RunExportAction supplies.
    const QList<TExportAction> exports = {
        {acExportHTML, tofHTML, QStringLiteral("Search exported to HTML"), std::bind_front(&Module::ExportToHTML, m_module)},
        {acExportTXT, tofTXT, QStringLiteral("Search exported to text"), std::bind_front(&Module::ExportToTEXT, m_module)},
        {acExportXML, tofXML, QStringLiteral("Search exported to XML"), std::bind_front(&Module::ExportToXML, m_module)},
        {acExportXLS, tofExcel, QStringLiteral("Search exported to Excel"), std::bind_front(&Module::ExportToExcel, m_module)},
        {acExportJSON, tofJSON, QStringLiteral("Search exported to JSON"), std::bind_front(&Module::ExportToJSON, m_module)},
    };
    TExportOptions options;
    options.runDialog = PowerSearchPageDialogs().runFileDialog;
    // The export follows the view's choice of a hierarchical or flat list.
    options.beforeExport = [this] { m_module->SetShowHierarchical(acOptionShowHierarchical->isChecked()); };
    try {
        RunExportAction(this, exports, action, QString(), QStringLiteral("The search results have been saved to "),
            options);
    } catch (const QuelvarException &e) {
        // The error is shown on the page under the caption of the chosen action, which tells which
        // export failed.
        ShowFrameMessage(fmtError, action->text(), e.message(), 0);
    }
}

// --- saving ------------------------------------------------------------------------------

QList<TOracleModuleLoader *> TFramePowerSearch::changedModules() const
{
    if (!m_module || !m_module->Search() || !m_module->Search()->ModuleChangeList())
        return {};
    return m_module->Search()->ModuleChangeList()->ModuleList();
}

// Text files are not in the engine's list of changed modules and have to be found by going through
// all files. Save and CanClose therefore ask for both lists. While the engine runs this one is
// empty, since hasUnsavedChanges then answers false.
QList<TOraclePowerSearchModule *> TFramePowerSearch::changedTextFiles() const
{
    QList<TOraclePowerSearchModule *> files;
    if (!m_module || !m_module->Search())
        return files;
    for (TOraclePowerSearchModule *file : m_module->Search()->Modules())
        if (hasUnsavedChanges(file) && dynamic_cast<const TPowerSearchTextLoader *>(file->ModuleLoader()))
            files.append(file);
    return files;
}

// Asks for a name and saves there through the given function. The result is true only when the
// file was written; a cancelled dialog, a refused overwrite and a failed write all give false, and
// CanClose then keeps the page open.
bool TFramePowerSearch::saveFileAs(const QString &filename, const QStringList &filters,
    const std::function<void(const QString &)> &save)
{
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setWindowTitle(QStringLiteral("Save file as .. "));
    // A name typed without an extension gets that of the file being saved.
    dialog.setDefaultSuffix(QFileInfo(filename).suffix());
    QStringList types = filters;
    types << QStringLiteral("All Files (*.*)");
    SetDialogNameFilters(dialog, types);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    // The dialog starts in the file's own folder, whatever the current one.
    const QFileInfo file(filename);
    dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
    TOraclePowerSearchModule *item = fileNamed(filename);
    QString target;
    // The loop ends with a target that may be written. Another file than the original leaves it at
    // once. The original, if changed on disk, is asked about: overwriting goes on to the save,
    // saving under another name shows the dialog again, and cancelling gives up.
    for (;;) {
        if (!PowerSearchPageDialogs().runFileDialog(dialog) || dialog.selectedFiles().isEmpty())
            return false;
        target = dialog.selectedFiles().first();
        // Saved over its own file: asked about first when that changed on disk.
        bool saveAs = false;
        if (!item || QFileInfo(target).absoluteFilePath() != QFileInfo(filename).absoluteFilePath())
            break;
        if (mayOverwrite(item, saveAs))
            break;
        if (!saveAs)
            return false;
    }
    try {
        // The check comes before the save and inside the same try, so a file that must not be
        // written is reported like a failed save and not a byte of it has been touched.
        CheckFileWrite(target);
        save(target);
    } catch (const QuelvarException &e) {
        // A failed save is no save: the file stays changed.
        ShowFrameMessage(fmtError, QStringLiteral("Save failed"), e.message(), 0);
        return false;
    }
    // The file's row names the file it was saved to.
    if (const TOraclePowerSearch *search = m_module ? m_module->Search() : nullptr) {
        for (TOraclePowerSearchModule *file : search->Modules()) {
            if (file->Filename() == filename) {
                file->SetFilename(target);
                file->FileSaved();
            }
        }
    }
    m_tree->viewport()->update();
    // The focused row is the same as before but its file may have a new name, so the path has to
    // be drawn again.
    m_currentRowId = 0;
    focusChanged();
    postUpdateButtons();
    return true;
}

TOraclePowerSearchModule *TFramePowerSearch::fileNamed(const QString &filename) const
{
    if (const TOraclePowerSearch *search = m_module ? m_module->Search() : nullptr)
        for (TOraclePowerSearchModule *file : search->Modules())
            if (file->Filename() == filename)
                return file;
    return nullptr;
}

// One such file is enough for Save and CanClose to leave the dialog for several modules aside and
// save one by one, where saveFileAs asks about each changed file.
bool TFramePowerSearch::anyChangedOnDisk(const QList<TOracleModuleLoader *> &modules) const
{
    return std::any_of(modules.begin(), modules.end(), [this](const TOracleModuleLoader *loader) {
        const TOraclePowerSearchModule *file = fileNamed(loader->Filename());
        return file && file->ChangedOnDisk();
    });
}

// There are three outcomes. True: write over the file. False with saveAs set: the person wants
// another name. False without it: do not save at all. A file that is null or unchanged on disk
// gives true without a question, and an answer outside the list counts as a refusal.
bool TFramePowerSearch::mayOverwrite(const TOraclePowerSearchModule *file, bool &saveAs)
{
    saveAs = false;
    if (!file || !file->ChangedOnDisk())
        return true;
    switch (PowerSearchPageDialogs().askChangedOnDisk(this, file->Filename())) {
    case TDiskChangeAnswer::Overwrite: return true;
    case TDiskChangeAnswer::SaveAs: saveAs = true; return false;
    case TDiskChangeAnswer::Cancel: return false;
    }
    return false;
}

bool TFramePowerSearch::saveSingleModule(TOracleModuleLoader *loader)
{
    QStringList filters;
    // Qt wants the patterns in a name filter separated by spaces, the loader gives them with
    // semicolons: a name Forms with the mask *.a;*.b becomes "Forms (*.a *.b)". The mask is copied
    // first, as replace changes the string it is called on.
    for (const auto &[name, mask] : loader->GetFileDialogTypes())
        filters << name + QStringLiteral(" (") + QString(mask).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return saveFileAs(loader->Filename(), filters, [loader](const QString &name) { loader->SaveAs(name); });
}

// The file type offered comes from the current name: a suffix sql gives "SQL Files (*.sql)", and a
// name without a suffix leaves the dialog with the entry for all files alone. A file with another
// kind of loader is not saved here and gives false.
bool TFramePowerSearch::saveTextFile(TOraclePowerSearchModule *file)
{
    auto *text = dynamic_cast<TPowerSearchTextLoader *>(file->ModuleLoader());
    if (!text)
        return false;
    const QString suffix = QFileInfo(text->Filename()).suffix();
    QStringList filters;
    if (!suffix.isEmpty())
        filters << suffix.toUpper() + QStringLiteral(" Files (*.") + suffix + QLatin1Char(')');
    const bool saved = saveFileAs(text->Filename(), filters, [text](const QString &name) { text->SaveAs(name); });
    if (saved)
        if (TPowerSearchRow *row = m_model->fileRow(file))
            m_model->rowChanged(row);
    return saved;
}

// During a run the answer is false whatever the file holds, so false alone does not mean there is
// nothing to lose. RemoveSelected, RefreshSelected and CopySelectedFiles leave early while the
// engine runs, before they rely on it.
bool TFramePowerSearch::hasUnsavedChanges(const TOraclePowerSearchModule *file) const
{
    // The run's worker makes the files' loaders: they are looked at once it is over.
    if (engineRunning())
        return false;
    const TPowerSearchLoader *loader = file->ModuleLoader();
    if (const auto *text = dynamic_cast<const TPowerSearchTextLoader *>(loader))
        return text->IsChanged();
    if (const auto *module = dynamic_cast<const TPowerSearchModuleLoader *>(loader))
        return module->Loader().IsChanged();
    return false;
}

// Saves one file under its own name, without a file dialog, as the button in its row asks for. The
// dialog comes up only when the file changed on disk and the person chooses another name; the two
// kinds of loader then go their separate ways.
bool TFramePowerSearch::saveFile(TOraclePowerSearchModule *file)
{
    if (!file || !hasUnsavedChanges(file))
        return false;
    TPowerSearchLoader *loader = file->ModuleLoader();
    // The file changed on disk since it was read: asked before it is replaced.
    bool saveAs = false;
    if (!mayOverwrite(file, saveAs)) {
        if (!saveAs)
            return false;
        if (auto *module = dynamic_cast<TPowerSearchModuleLoader *>(loader))
            return saveSingleModule(&module->Loader());
        return saveTextFile(file);
    }
    try {
        if (auto *module = dynamic_cast<TPowerSearchModuleLoader *>(loader)) {
            CheckFileWrite(module->Loader().Filename());
            module->Loader().Save();
        } else if (auto *text = dynamic_cast<TPowerSearchTextLoader *>(loader)) {
            CheckFileWrite(text->Filename());
            text->SaveAs(text->Filename());
        } else {
            return false;
        }
    } catch (const QuelvarException &e) {
        // A failed save is no save: the file stays changed.
        ShowFrameMessage(fmtError, QStringLiteral("Save failed"), e.message(), 0);
        return false;
    }
    // Reached only when nothing was thrown, so a failed write leaves both the file's state and the
    // save button as they were.
    file->FileSaved();
    if (TPowerSearchRow *row = m_model->fileRow(file))
        m_model->rowChanged(row);
    m_tree->viewport()->update();
    postUpdateButtons();
    return true;
}

// Saves under a name asked for, module files first and text files after. Both lists are copies
// taken at the start, so files leaving the list of changed modules as they are saved do not
// disturb the loops. A save that is cancelled or fails does not stop the rest; that file stays
// changed and can be saved again.
void TFramePowerSearch::Save()
{
    const QList<TOracleModuleLoader *> modules = changedModules();
    const QList<TOraclePowerSearchModule *> texts = changedTextFiles();
    if (modules.size() == 1) {
        saveSingleModule(modules.first());
    } else if (modules.size() > 1) {
        if (PowerSearchPageDialogs().saveModules && !anyChangedOnDisk(modules))
            PowerSearchPageDialogs().saveModules(this, modules, false);
        else
            for (TOracleModuleLoader *loader : modules)
                saveSingleModule(loader);
    }
    for (TOraclePowerSearchModule *file : texts)
        saveTextFile(file);
}

// The result tells whether closing may go on. Yes passes on the outcome of the save, so a failed
// or cancelled save counts as a no to closing; No goes on and gives the changes up.
bool TFramePowerSearch::askToSave(const std::function<bool()> &save)
{
    switch (PowerSearchPageDialogs().askYesNoCancel(this,
        QStringLiteral("There are unsaved changes. Do you want to save/apply them?"))) {
    case QMessageBox::Yes: return save();
    case QMessageBox::No: return true;
    case QMessageBox::Cancel: return false;
    default: throw QuelvarException(QStringLiteral("Unhandled dialog return."));
    }
}

// The page may close when each changed file was saved or given up. The first refusal ends the
// questions and keeps the page open, though files saved before it stay saved. The page is shown
// first, so that the questions do not appear over some other page.
bool TFramePowerSearch::CanClose()
{
    const QList<TOracleModuleLoader *> modules = changedModules();
    const QList<TOraclePowerSearchModule *> texts = changedTextFiles();
    if (modules.isEmpty() && texts.isEmpty())
        return true;
    Show();
    if (modules.size() > 1) {
        if (PowerSearchPageDialogs().saveModules && !anyChangedOnDisk(modules)) {
            if (!PowerSearchPageDialogs().saveModules(this, modules, true))
                return false;
        } else {
            // Without the dialog for several modules each file gets its own save dialog, and
            // cancelling one of them keeps the page open. A single module is asked about first,
            // with the choice to give its changes up.
            for (TOracleModuleLoader *loader : modules)
                if (!saveSingleModule(loader))
                    return false;
        }
    } else if (modules.size() == 1) {
        if (!askToSave([&] { return saveSingleModule(modules.first()); }))
            return false;
    }
    for (TOraclePowerSearchModule *file : texts)
        if (!askToSave([&] { return saveTextFile(file); }))
            return false;
    return true;
}

// --- finding ----------------------------------------------------------------------------------

bool TFramePowerSearch::ShowFindDialog(TFrameFindDialog *bar)
{
    return DockResultFindBar(this, m_findDialog, bar, m_find, TFindBarWholeWords::fbwObjectNames);
}

// The four ways to find differ in two flags alone: whether to start at an edge of the list or at
// the focused row, and in which direction to go. Each first stores the text and options in m_find,
// where findAgain finds them for repeating the search.
bool TFramePowerSearch::FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(true, false));
}

bool TFramePowerSearch::FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(false, false));
}

bool TFramePowerSearch::FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(false, true));
}

bool TFramePowerSearch::FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(true, true));
}

void TFramePowerSearch::findAgain(bool backwards)
{
    FindAgainInRows(*this, m_findDialog, m_find, backwards,
                    [this, backwards](bool fromEdge) { return find(fromEdge, backwards); });
}

void TFramePowerSearch::FindNext()
{
    findAgain(false);
}

void TFramePowerSearch::FindPrevious()
{
    findAgain(true);
}

void TFramePowerSearch::FindDialogClosed(TFrameFindDialog *bar)
{
    ResultFindBarClosed(m_findDialog, bar, m_tree);
}

// Looks through the rows the tree shows, in the order shown: rows the filter hides or that lie
// inside a closed row are not found. The list is built anew at each call, since rows can be
// opened, closed or sorted between two searches. A match is selected and scrolled to the middle.
bool TFramePowerSearch::find(bool fromStart, bool backwards)
{
    if (m_find.text.isEmpty())
        return false;
    // The visible rows in their order.
    QList<QModelIndex> rows;
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_filter->rowCount(parent); ++r) {
            const QModelIndex index = m_filter->index(r, 0, parent);
            rows.append(index);
            if (m_tree->isExpanded(index))
                collect(index);
        }
    };
    collect(QModelIndex());
    if (rows.isEmpty())
        return false;
    // From the end the last row itself is tested too.
    qsizetype start = fromStart ? (backwards ? rows.size() : 0) : rows.indexOf(m_tree->currentIndex());
    // indexOf gives -1 when no row has the focus or the focused one is not in the list, for
    // instance because it lies in a closed row. The search then starts at the first row.
    if (start < 0)
        start = 0;
    const auto matches = [&](qsizetype i) {
        const TPowerSearchRow *row = m_model->rowAt(m_filter->mapToSource(rows[i]));
        // File rows carry no item and never match. With objectNamesOnly set, only the names of
        // objects and directories are compared.
        if (!row || !row->Item)
            return false;
        const TOracleModuleBase *item = row->Item;
        if (m_find.objectNamesOnly)
            return (dynamic_cast<const TOracleModuleObject *>(item) || dynamic_cast<const TOracleModuleDirectory *>(item))
                   && m_find.foundIn(item->DisplayName());
        // The markers are taken out of the value before comparing; otherwise a text that is only
        // partly highlighted would be broken up by them and not be found.
        return m_find.foundIn(item->DisplayName()) || m_find.foundIn(HighlightMarkersToPlainText(item->DisplayValueHL()));
    };
    const qsizetype found = NextMatchingRow(rows.size(), start, !backwards, matches);
    if (found < 0)
        return false;
    m_tree->selectionModel()->setCurrentIndex(rows[found], QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(rows[found], QAbstractItemView::PositionAtCenter);
    m_tree->setFocus();
    return true;
}

// Gives one line of text for each row that passes the filter, in the shown order. Unlike find it
// goes into closed rows as well. Each level is indented by two spaces, so a row two levels below
// its file starts with four; grey text follows the name after a space, and a value follows after "
// | ".
QStringList TFramePowerSearch::VisibleRowTexts() const
{
    QStringList texts;
    std::function<void(const QModelIndex &, int)> collect = [&](const QModelIndex &parent, int depth) {
        for (int r = 0; r < m_filter->rowCount(parent); ++r) {
            const QModelIndex index = m_filter->index(r, 0, parent);
            QString text = QString(depth * 2, QLatin1Char(' ')) + index.data().toString();
            const QString gray = index.data(TPowerSearchResultModel::GrayTextRole).toString();
            if (!gray.isEmpty())
                text += QLatin1Char(' ') + gray;
            const QString value = index.siblingAtColumn(1).data().toString();
            if (!value.isEmpty())
                text += QStringLiteral(" | ") + value;
            texts << text;
            collect(index, depth + 1);
        }
    };
    collect(QModelIndex(), 0);
    return texts;
}
