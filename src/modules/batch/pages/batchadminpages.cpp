/*
 * Shows the items of a running or finished batch as rows of a tree, with the lines reported for
 * each item as child rows, and offers filtering, sorting, removal, repeat runs, export and text
 * search on them. DoInit builds the page and then attaches a listener, whose item events arrive in
 * itemChanged, which adds, refills or deletes rows. Rows and engine objects refer to each other by
 * raw pointer: the row's data roles lead to the object, and m_itemNodes and m_lineNodes lead back,
 * so both sides must change together. The filter mode and the full path switch live in the
 * application module. DetachFromBatch must run before the batch's objects go away.
 */
#include "modules/batch/pages/batchadminpages.h"

#include "core/system/systemexception.h"
#include "core/tasks/tasklist.h"
#include "core/text/stringcollection.h"
#include "modules/batch/batchadminmodule.h"
#include "modules/common/exportactions.h"
#include "modules/common/pagehelpers.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/helptopics.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Engine pointers are stored as void pointers in column 0. Line rows carry itemRole too, pointing
// to the item they belong to, so a filled lineRole is what tells a line row from an item row.
const int itemRole = Qt::UserRole + 1;
const int lineRole = Qt::UserRole + 2;
// Set per column, unlike the two pointer roles. It repeats the grey tail of the cell's text, so
// that the delegate and the search can cut that tail off again.
const int grayRole = Qt::UserRole + 3;

QIcon imageIcon(int index)
{
    // A negative index means no image. The empty icon also clears a picture that an earlier fill
    // left in the cell.
    if (index < 0)
        return {};
    return QIcon(QPixmap::fromImage(FormSharedComponents().ImageListFormsReports().Image(index)));
}

// Modes without an entry of their own, such as baUpgrade and baChangeColor, get the general
// caption.
QString refreshCaption(int mode)
{
    switch (mode) {
    case baCompile: return QStringLiteral("Compile selected items again");
    case baConvert: return QStringLiteral("Convert selected items again");
    case baVersionChecker: return QStringLiteral("Check versions of selected items again");
    case baExtractProperty: return QStringLiteral("Extract selected items again");
    case baLibraryManager: return QStringLiteral("Process selected items again");
    case baDetectComments: return QStringLiteral("Search selected items again");
    case baBeautifier: return QStringLiteral("PL/SQL Beautify selected items again");
    case baAnalyzer: return QStringLiteral("Process selected items again");
    default: break;
    }
    return QStringLiteral("Refresh Selected Items");
}

QString modeTitle(int mode)
{
    switch (mode) {
    case baCompile: return QStringLiteral("Batch Compiler");
    case baConvert: return QStringLiteral("Batch Converter");
    case baVersionChecker: return QStringLiteral("Batch Version Checker");
    case baUpgrade: return QStringLiteral("Batch Version Upgrader");
    case baExtractProperty: return QStringLiteral("Batch Property Extractor");
    case baLibraryManager: return QStringLiteral("Batch Library Manager");
    case baDetectComments: return QStringLiteral("Batch Oversized Comment Detector");
    case baBeautifier: return QStringLiteral("Batch PL/SQL Beautifier");
    case baAnalyzer: return QStringLiteral("Batch Module Report");
    case baChangeColor: return QStringLiteral("Batch Colorpalette Changer");
    default: break;
    }
    return QStringLiteral("Batch Admin");
}

// Item rows sort by their own column keys; line rows keep their order.
class TBatchItemRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const auto *a = static_cast<TOracleBatchAdminItemBase *>(data(0, itemRole).value<void *>());
        const auto *b = static_cast<TOracleBatchAdminItemBase *>(other.data(0, itemRole).value<void *>());
        if (!a || !b || data(0, lineRole).value<void *>() || other.data(0, lineRole).value<void *>())
            return false;
        switch (treeWidget() ? treeWidget()->sortColumn() : 0) {
        case TFrameBatchAdmin::colDate: return a->Filedate() < b->Filedate();
        case TFrameBatchAdmin::colSize: return a->Filesize() < b->Filesize();
        case TFrameBatchAdmin::colResult:
            return a->DisplayText().compare(b->DisplayText(), Qt::CaseInsensitive) < 0;
        default: break;
        }
        return a->Filename().compare(b->Filename(), Qt::CaseInsensitive) < 0;
    }
};

// A row whose texts run over several lines grows by 5 pixels more.
class TBatchRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A row's grey part (the text after its main text) is drawn grey.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString gray = index.data(grayRole).toString();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Without a grey tail the standard drawing is enough. It gets the untouched option,
        // because the base class fills in its own copy from the index.
        if (gray.isEmpty() || !opt.text.endsWith(gray)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // For "a.sql (read only)" the text has 17 characters and the grey part 11, so the left 6
        // remain and trimming drops the joining space, which leaves "a.sql". The style then draws
        // background, icon and main text as for an ordinary cell.
        const QString main = opt.text.left(opt.text.size() - gray.size()).trimmed();
        opt.text = main;
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QFontMetrics metrics(opt.font);
        const QStringList lines = main.split(QLatin1Char('\n'));
        const int lineHeight = metrics.height();
        // The grey part goes beside the last line of the main text, whose block is centred in the
        // cell. With a text area starting at 100 and 60 high, and three lines of 16, the block
        // starts 6 lower and its last line another 32, which gives 138.
        const int top = textRect.top() + (textRect.height() - lineHeight * int(lines.size())) / 2
                        + lineHeight * int(lines.size() - 1);
        // The style leaves a margin left of the text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // The measured width includes one space, which stands for the separator trimmed off above.
        // Only the last line counts, since earlier lines do not share its height.
        const int left = textRect.left() + margin + metrics.horizontalAdvance(lines.constLast() + QLatin1Char(' '));
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(opt.font);
        // On a selected row the fixed grey gives way to the palette's highlighted text colour.
        painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText) : QColor(0x80, 0x80, 0x80));
        // When the main text already reaches past the right edge the remaining width would be
        // negative, so it is held at 0. Otherwise a grey part that is too long ends in an
        // ellipsis.
        painter->drawText(QRect(left, top, std::max(0, textRect.right() - left), lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(gray, Qt::ElideRight, std::max(0, textRect.right() - left)));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The display text includes the grey part, so a line break in either part makes the row
        // taller. This relies on the texts having gone through shownText, which leaves a plain
        // line feed for each CR LF pair.
        if (index.data(Qt::DisplayRole).toString().contains(QLatin1Char('\n')))
            size.setHeight(size.height() + 5);
        return size;
    }
};

// Line breaks of the engine's texts as the tree draws them.
QString shownText(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

// Never returns null: a frame without an application module fails the cast just like one with a
// module of another type, and both end in the exception.
TBatchAdminApplicationModule *BatchAdminModuleOf(const TApplicationFrame *frame)
{
    auto *module = dynamic_cast<TBatchAdminApplicationModule *>(frame->ApplicationModule());
    if (!module)
        throw SystemException(QStringLiteral("Application Module is not of the expected type ")
                              + QStringLiteral("TBatchAdminApplicationModule"));
    return module;
}

TFrameBatchAdmin::TFrameBatchAdmin(TApplicationModule *owner) : TApplicationFrame(owner)
{
}

TFrameBatchAdmin::~TFrameBatchAdmin() = default;

// The order matters. The module comes first because the later steps read it, the layout comes
// before the actions because these connect to its buttons, and the actions must exist before their
// captions and check marks are set. The listener comes last, so its events find a complete page.
void TFrameBatchAdmin::DoInit()
{
    m_module = BatchAdminModuleOf(this);
    HelpContext = helpcontext::BatchResults;
    createLayout();
    createActions();
    const int mode = m_module->BatchType();
    setTitle(modeTitle(mode));
    setTabTitle(modeTitle(mode));
    acRefreshItem->setText(refreshCaption(mode));
    setTitle2(QStringLiteral("(batch running)"));
    setSubTitle(QStringLiteral("Processing ") + QString::number(m_module->Batch()->BatchItems().size())
                + QStringLiteral(" files"));
    // Sets the mode the module already has, for the sake of the side effects: the subtitle, the
    // check mark in the menu and the visibility of the rows.
    SetFilterMode(m_module->FilterMode());
    acShowFullPaths->setChecked(QvarSettings().BatchAdminShowFullPath());
    // Setting the check mark from code does not emit triggered, so the handler that passes the
    // value on and saves the settings does not run. The module therefore has to be told here.
    m_module->setShowFullPaths(acShowFullPaths->isChecked());
    m_module->SetAsMainFrame(this);
    ShowFrameTask(m_module->Batch()->Tasklist(), true, QString(), QString(), 0, QStringLiteral("Error!"));
    m_listener = new TOracleBatchAdminListener(this, m_module->Batch());
    m_listener->OnBatchStarted = [this](TOracleBatchAdminListener *) { batchStarted(); };
    m_listener->OnBatchEnded = [this](TOracleBatchAdminListener *) { batchEnded(); };
    m_listener->OnBatchError = [this](TOracleBatchAdminListener *, const std::exception *e) { batchError(e); };
    m_listener->OnItemChanged = [this](TOracleBatchAdminListener *, TOracleBatchAdmin *, TBatchItemSignalEventType event,
                                       TOracleBatchAdminItemBase *item, TOracleBatchAdminLineItem *line) {
        itemChanged(event, item, line);
    };
}

// The listener goes first, so no engine event can reach the page during the rest of the cleanup.
void TFrameBatchAdmin::DoCleanup()
{
    DetachFromBatch();
    if (m_findDialog)
        m_findDialog->Close();
}

// Cuts each link to the engine: first the listener, so that no event can add rows again, then both
// maps and the rows, which hold raw pointers to items and lines. A second call does no harm, since
// deleting a null listener and clearing empty containers change nothing.
void TFrameBatchAdmin::DetachFromBatch()
{
    delete m_listener;
    m_listener = nullptr;
    m_itemNodes.clear();
    m_lineNodes.clear();
    if (vt)
        vt->clear();
}

void TFrameBatchAdmin::createLayout()
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QVBoxLayout(ClientWidget());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(layout, 1);
    auto *strip = new QVBoxLayout;
    // Disabled until the page's first button update.
    const auto stripButton = [this, strip](const QString &hint, const QString &text, int glyph = -1) {
        QToolButton *button = AddStripButton(ClientWidget(), strip, hint, text, glyph);
        button->setEnabled(false);
        return button;
    };
    btnExpand = stripButton(QStringLiteral("Expand"), QStringLiteral("+"));
    btnCollapse = stripButton(QStringLiteral("Collapse"), QStringLiteral("-"));
    btnExpandAll = stripButton(QStringLiteral("Expand All"), QStringLiteral("++"));
    btnCollapseAll = stripButton(QStringLiteral("Collapse All"), QStringLiteral("--"));
    strip->addSpacing(8);
    btnRefresh = stripButton(QStringLiteral("Refresh selected items"), QStringLiteral("R"));
    btnRemove = stripButton(QStringLiteral("Remove selected items from batchlist"), QStringLiteral("X"), 69);
    strip->addStretch(1);
    layout->addLayout(strip);

    vt = new QTreeWidget(ClientWidget());
    vt->setColumnCount(4);
    vt->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Date"), QStringLiteral("Size"), QStringLiteral("Result")});
    // Date and size fit their contents; the file name and the result share the
    // rest of the page, so that a long name never pushes the result out of view.
    for (const int column : {colDate, colSize})
        vt->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    for (const int column : {colFilename, colResult})
        vt->header()->setSectionResizeMode(column, QHeaderView::Stretch);
    vt->header()->setMinimumSectionSize(60);
    vt->headerItem()->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
    vt->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vt->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows with several lines of text differ in height, so the tree must measure each row by
    // itself instead of taking over the height of the first.
    vt->setUniformRowHeights(false);
    vt->setWordWrap(true);
    // Full paths of one folder share their start: a name too long for its cell
    // loses its middle, so the file name at its end stays in view.
    vt->setTextElideMode(Qt::ElideMiddle);
    // The view does not take ownership of a delegate, so the tree is made its parent and deletes
    // it.
    vt->setItemDelegate(new TBatchRowDelegate(vt));
    vt->header()->setSectionsClickable(true);
    vt->header()->setSortIndicatorShown(true);
    vt->installEventFilter(this);
    layout->addWidget(vt, 1);

    // The tree's own sorting stays off, since it would also order the line rows. The header has
    // already moved or flipped its indicator when this signal arrives, so the order is read from
    // it and not toggled again here.
    connect(vt->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const Qt::SortOrder order = vt->header()->sortIndicatorSection() == column ? vt->header()->sortIndicatorOrder()
                                                                                    : Qt::AscendingOrder;
        sortItemRows(column, order);
    });
    // Expand and Collapse act on the first selected row only, the same row UpdateButtons looks at
    // when it enables them.
    connect(btnExpand, &QToolButton::clicked, this, [this] {
        if (!vt->selectedItems().isEmpty())
            vt->selectedItems().constFirst()->setExpanded(true);
        UpdateButtons();
    });
    connect(btnCollapse, &QToolButton::clicked, this, [this] {
        if (!vt->selectedItems().isEmpty())
            vt->selectedItems().constFirst()->setExpanded(false);
        UpdateButtons();
    });
    connect(btnExpandAll, &QToolButton::clicked, this, [this] {
        vt->expandAll();
        UpdateButtons();
    });
    connect(btnCollapseAll, &QToolButton::clicked, this, [this] {
        vt->collapseAll();
        UpdateButtons();
    });
    // Selection signals can come in bursts and in the middle of row deletions, so they only post
    // an update. Expanding and collapsing leave the set of rows alone and update at once.
    connect(vt, &QTreeWidget::itemSelectionChanged, this, [this] { postButtonUpdate(); });
    connect(vt, &QTreeWidget::currentItemChanged, this, [this] { postButtonUpdate(); });
    connect(vt, &QTreeWidget::itemExpanded, this, [this] { UpdateButtons(); });
    connect(vt, &QTreeWidget::itemCollapsed, this, [this] { UpdateButtons(); });
}

void TFrameBatchAdmin::createActions()
{
    const auto action = [this](const QString &caption, const QKeySequence &key = QKeySequence()) {
        return AddPageAction(this, caption, key);
    };
    // Page commands are connected through one helper, with the work passed in as a function. The
    // filter and path switches further down connect directly.
    const auto guarded = [this](QAction *act, const std::function<void()> &run) { ConnectPageAction(this, act, run); };
    acRefreshItem = action(QStringLiteral("Refresh Selected Items"), QKeySequence(Qt::Key_F5));
    acRemoveItem = action(QStringLiteral("Remove Selected Batch Items"), QKeySequence(Qt::Key_Delete));
    acCopyItem = action(QStringLiteral("Copy selected filenames"), QKeySequence(Qt::CTRL | Qt::Key_L));
    guarded(acRefreshItem, [this] { RefreshSelected(); });
    guarded(acRemoveItem, [this] { RemoveSelected(); });
    guarded(acCopyItem, [this] { CopySelected(); });
    // The strip buttons trigger the actions instead of calling the methods, so button, menu and
    // shortcut share one route, and a disabled action blocks all three.
    connect(btnRefresh, &QToolButton::clicked, acRefreshItem, &QAction::trigger);
    connect(btnRemove, &QToolButton::clicked, acRemoveItem, &QAction::trigger);
    acRefreshItem->setEnabled(false);
    acRemoveItem->setEnabled(false);
    acCopyItem->setEnabled(false);

    acExportHTML = action(QStringLiteral("Export to HTML"));
    acExportTXT = action(QStringLiteral("Export to Text"));
    acExportXML = action(QStringLiteral("Export to XML"));
    acExportXLS = action(QStringLiteral("Export to Excel"));
    acExportDB = action(QStringLiteral("Export to Database"));
    acPrint = action(QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    acExportXLS->setEnabled(false);
    acExportDB->setEnabled(false);
    acPrint->setEnabled(false);
    for (QAction *exportAction : {acExportHTML, acExportTXT, acExportXML})
        guarded(exportAction, [this, exportAction] { ExportTo(exportAction, QString()); });

    m_filterGroup = new QActionGroup(this);
    acShowAll = action(QStringLiteral("Show All"), QKeySequence(Qt::CTRL | Qt::Key_0));
    acShowSuccess = action(QStringLiteral("Show Only Success"), QKeySequence(Qt::CTRL | Qt::Key_1));
    acShowWarning = action(QStringLiteral("Show Only Warnings"), QKeySequence(Qt::CTRL | Qt::Key_2));
    // The doubled ampersand shows as a single one in a menu. One alone would mark the next
    // character as a keyboard mnemonic.
    acShowWarningError = action(QStringLiteral("Show Only Errors && Warnings"), QKeySequence(Qt::CTRL | Qt::Key_3));
    acShowError = action(QStringLiteral("Show Only Errors"), QKeySequence(Qt::CTRL | Qt::Key_4));
    // The modes are counted up from bafAll in the order of this list, so Show All gets bafAll,
    // Show Only Success bafAll + 1 and so on. The list, the baf constants and the list in
    // SetFilterMode must keep the same order. The action group is exclusive, which leaves one
    // filter checked at a time.
    int mode = bafAll;
    for (QAction *filter : {acShowAll, acShowSuccess, acShowWarning, acShowWarningError, acShowError}) {
        filter->setCheckable(true);
        m_filterGroup->addAction(filter);
        const int filterMode = mode++;
        connect(filter, &QAction::triggered, this, [this, filterMode] { SetFilterMode(filterMode); });
    }
    acShowFullPaths = action(QStringLiteral("Show full module location"));
    acShowFullPaths->setCheckable(true);
    acShowFullPaths->setChecked(true);
    // The switch changes only how names are shown, so refilling the item rows is enough. Line rows
    // do not depend on it, and the map itself stays unchanged while it is walked.
    connect(acShowFullPaths, &QAction::triggered, this, [this](bool checked) {
        m_module->setShowFullPaths(checked);
        QvarSettings().setBatchAdminShowFullPath(checked);
        QvarSettings().SaveSettings();
        for (auto it = m_itemNodes.cbegin(); it != m_itemNodes.cend(); ++it)
            fillItemRow(it.value());
    });

    auto functions = std::make_unique<TMenuButtonItem>();
    functions->Action = new QAction(QStringLiteral("Functions"), this);
    functions->Picture = bpFunctions;
    // The null pointer needs the cast because a braced list in a range loop must have a single
    // element type.
    for (QAction *entry : {acRefreshItem, static_cast<QAction *>(nullptr), acRemoveItem, acCopyItem})
        functions->AddItem(entry);
    AddMenuButton(std::move(functions));
    auto file = std::make_unique<TMenuButtonItem>();
    file->Action = new QAction(QStringLiteral("File Functions"), this);
    file->Action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    file->Picture = bpFile;
    for (QAction *entry : {acExportHTML, acExportTXT, acExportXML, acExportXLS, static_cast<QAction *>(nullptr),
                           acExportDB, static_cast<QAction *>(nullptr), acPrint})
        file->AddItem(entry);
    AddMenuButton(std::move(file));
    auto options = std::make_unique<TMenuButtonItem>();
    options->Action = new QAction(QStringLiteral("Display Options"), this);
    options->Action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    options->ShowCheckMark = true;
    options->Picture = bpOptions;
    for (QAction *entry : {acShowAll, static_cast<QAction *>(nullptr), acShowSuccess, acShowWarning, acShowWarningError,
                           acShowError, static_cast<QAction *>(nullptr), acShowFullPaths})
        options->AddItem(entry);
    AddMenuButton(std::move(options));
}

// --- the engine's events

bool TFrameBatchAdmin::running() const
{
    return m_module && m_module->Batch()->Tasklist()->Running();
}

// Runs for the first start and for each repeated run. Items that already have a row keep it, so a
// repeat adds only what is new, but it does put the sorting back to file name ascending.
void TFrameBatchAdmin::batchStarted()
{
    m_ended = false;
    vt->setUpdatesEnabled(false);
    for (TOracleBatchAdminItemBase *item : m_module->Batch()->BatchItems())
        findOrAddItemRow(item);
    sortItemRows(colFilename, Qt::AscendingOrder);
    // Done after sorting, because only then is it known which row comes first.
    if (vt->topLevelItemCount() > 0)
        vt->topLevelItem(0)->setExpanded(true);
    vt->setUpdatesEnabled(true);
    UpdateButtons();
}

// The button update is posted, so running() is asked once control is back in the event loop and
// not in the middle of the engine's event.
void TFrameBatchAdmin::batchEnded()
{
    m_ended = true;
    setTitle2(QString());
    setSubTitle(QStringLiteral("Processed ") + QString::number(m_module->Batch()->BatchItems().size())
                + QStringLiteral(" files in ") + StringCollection->MillisecondsToString(m_module->Batch()->ExecutionTime()));
    postButtonUpdate();
}

void TFrameBatchAdmin::batchError(const std::exception *e)
{
    if (!e)
        return;
    // The text is copied first because both ways of showing it below need it.
    const QString message = QString::fromUtf8(e->what());
    // The event comes from the engine: nothing may escape into its caller.
    try {
        // The message goes to the parameter page if the module can supply one. A null result or an
        // exception leads on to the call at the end, which shows the same message on this page.
        if (TApplicationFrame *param = m_module->ShowParam(m_module->BatchType(), this)) {
            param->ShowFrameMessage(fmtError, QStringLiteral("Error executing batch ..."), message, 0);
            return;
        }
    } catch (const std::exception &) {
    }
    ShowFrameMessage(fmtError, QStringLiteral("Error executing batch ..."), message, 0);
}

TOracleBatchAdminItemBase *TFrameBatchAdmin::ItemOf(const QTreeWidgetItem *row) const
{
    return row ? static_cast<TOracleBatchAdminItemBase *>(row->data(0, itemRole).value<void *>()) : nullptr;
}

TOracleBatchAdminLineItem *TFrameBatchAdmin::LineOf(const QTreeWidgetItem *row) const
{
    return row ? static_cast<TOracleBatchAdminLineItem *>(row->data(0, lineRole).value<void *>()) : nullptr;
}

// The map makes this safe to call repeatedly: one item never gets two rows. A new row is created
// inside the tree straight away, since hiding works only for a row that belongs to a view.
QTreeWidgetItem *TFrameBatchAdmin::findOrAddItemRow(TOracleBatchAdminItemBase *item)
{
    if (QTreeWidgetItem *row = m_itemNodes.value(item))
        return row;
    auto *row = new TBatchItemRow(vt);
    row->setData(0, itemRole, QVariant::fromValue(static_cast<void *>(item)));
    m_itemNodes.insert(item, row);
    fillItemRow(row);
    row->setHidden(!m_module->FilterModule(item));
    return row;
}

// Rewrites the whole row from the item's present state, so it serves new and changed items alike.
// The row must carry an item, as the pointer is used without a test.
void TFrameBatchAdmin::fillItemRow(QTreeWidgetItem *row) const
{
    const TOracleBatchAdminItemBase *item = ItemOf(row);
    // Without full paths, "C:/src/a.pkb" is shown as "a.pkb". Sorting and copying still use the
    // full name.
    const QString name = m_module->ShowFullPaths() ? item->Filename() : QFileInfo(item->Filename()).fileName();
    const QString gray = item->ReadOnly() ? QStringLiteral("(read only)") : QString();
    // Text and grey part are joined by exactly one space. The search cuts off the grey length plus
    // one, so a different separator here would break it.
    row->setText(colFilename, gray.isEmpty() ? name : name + QLatin1Char(' ') + gray);
    row->setData(colFilename, grayRole, gray);
    row->setIcon(colFilename, imageIcon(item->ImageIndex()));
    row->setText(colDate, StringCollection->DateTimeShortOracle(item->Filedate()));
    row->setText(colSize, BatchFileSizeText(item->Filesize()));
    row->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
    const QString result = shownText(item->DisplayText());
    const QString resultGray = shownText(item->DisplayGrayText());
    row->setText(colResult, resultGray.isEmpty() ? result : result + QLatin1Char(' ') + resultGray);
    row->setData(colResult, grayRole, resultGray);
    row->setIcon(colResult, imageIcon(item->StateImageIndex()));
}

void TFrameBatchAdmin::fillLineRow(QTreeWidgetItem *row) const
{
    const TOracleBatchAdminLineItem *line = LineOf(row);
    const QString text = shownText(line->Text());
    const QString gray = shownText(line->GrayText());
    row->setText(colFilename, gray.isEmpty() ? text : text + QLatin1Char(' ') + gray);
    row->setData(colFilename, grayRole, gray);
    row->setIcon(colFilename, imageIcon(line->ImageIndex()));
}

// Drops the map entries of an item row and its line rows but deletes nothing. Call it before
// deleting the row, because the line pointers are read from the child rows, which are destroyed
// along with their parent.
void TFrameBatchAdmin::forgetItemRow(QTreeWidgetItem *row)
{
    for (int i = 0; i < row->childCount(); ++i)
        m_lineNodes.remove(LineOf(row->child(i)));
    m_itemNodes.remove(ItemOf(row));
}

void TFrameBatchAdmin::itemChanged(TBatchItemSignalEventType event, TOracleBatchAdminItemBase *item,
                                   TOracleBatchAdminLineItem *line)
{
    switch (event) {
    case bieChanged:
        // A change to an item without a row is ignored. The filter is asked again because a new
        // state can move the item into or out of the current selection of results.
        if (QTreeWidgetItem *row = m_itemNodes.value(item)) {
            fillItemRow(row);
            row->setHidden(!m_module->FilterModule(item));
        }
        break;
    case bieAdded:
        // The second fill matters when the row already existed, since findOrAddItemRow returns
        // such a row as it is.
        fillItemRow(findOrAddItemRow(item));
        m_itemNodes.value(item)->setHidden(!m_module->FilterModule(item));
        break;
    case bieDeleted:
        // The item pointer serves only as a map key here and is not followed, so the event may
        // come while the item is being destroyed.
        if (QTreeWidgetItem *row = m_itemNodes.value(item)) {
            forgetItemRow(row);
            delete row;
        }
        break;
    // The item's row is created if this event comes before bieAdded. A line that is missing or
    // already shown adds nothing more.
    case bieItemAdded: {
        QTreeWidgetItem *row = findOrAddItemRow(item);
        if (!line || m_lineNodes.contains(line))
            break;
        auto *lineRow = new QTreeWidgetItem(row);
        lineRow->setData(0, itemRole, QVariant::fromValue(static_cast<void *>(item)));
        lineRow->setData(0, lineRole, QVariant::fromValue(static_cast<void *>(line)));
        // Line rows fill only the first column. Spanning lets their text use the width of the
        // whole row.
        lineRow->setFirstColumnSpanned(true);
        m_lineNodes.insert(line, lineRow);
        fillLineRow(lineRow);
        // Only the first line opens its item. Later lines leave the row alone, so an item the user
        // has collapsed stays collapsed while more lines arrive.
        if (row->childCount() == 1)
            vt->expandRecursively(vt->indexFromItem(row));
        break;
    }
    case bieItemDeleted:
        // take() removes the map entry and returns the row in one step, or null for an unknown
        // line. Deleting the row also takes it out of its parent.
        if (QTreeWidgetItem *lineRow = m_lineNodes.take(line))
            delete lineRow;
        break;
    case bieItemChanged:
        if (QTreeWidgetItem *lineRow = m_lineNodes.value(line))
            fillLineRow(lineRow);
        break;
    }
}

// --- filters, sorting, buttons

int TFrameBatchAdmin::FilterMode() const
{
    return m_module->FilterMode();
}

// Single entry point for the filter: it stores the mode in the module, describes it in the
// subtitle, marks the menu entry and hides or shows the rows. Modes without a case of their own
// clear the subtitle.
void TFrameBatchAdmin::SetFilterMode(int mode)
{
    m_module->setFilterMode(mode);
    const QString items = QStringLiteral("batch items");
    switch (mode) {
    case bafSuccess:
        setSubTitle2(QStringLiteral("Filter set to only show succesfully completed batch items"));
        break;
    case bafWarning:
        setSubTitle2(StatusFilterSubtitle(items, {QStringLiteral("Warning")}));
        break;
    case bafWarningError:
        setSubTitle2(StatusFilterSubtitle(items, {QStringLiteral("Warning"), QStringLiteral("Error")}));
        break;
    case bafError:
        setSubTitle2(StatusFilterSubtitle(items, {QStringLiteral("Error")}));
        break;
    default:
        setSubTitle2(QString());
        break;
    }
    const QList<QAction *> filters{acShowAll, acShowSuccess, acShowWarning, acShowWarningError, acShowError};
    // The mode is used as an index into the list, so bafAll has to be 0. A mode outside 0 to 4
    // leaves the check marks as they are. Checking an action from code does not emit triggered, so
    // this method is not entered again.
    if (mode >= 0 && mode < filters.size())
        filters[mode]->setChecked(true);
    applyFilter();
}

void TFrameBatchAdmin::applyFilter()
{
    vt->setUpdatesEnabled(false);
    // Only item rows are tested. Line rows disappear and return with their parent.
    for (int i = 0; i < vt->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = vt->topLevelItem(i);
        row->setHidden(!m_module->FilterModule(ItemOf(row)));
    }
    vt->setUpdatesEnabled(true);
}

void TFrameBatchAdmin::sortItemRows(int column, Qt::SortOrder order)
{
    // Only the top level is sorted: line rows keep the order of their item.
    QList<QTreeWidgetItem *> rows;
    // Taking a row out hands its ownership to the list until all rows are added back below, so
    // nothing in between may leave this method.
    while (vt->topLevelItemCount() > 0)
        rows.append(vt->takeTopLevelItem(0));
    vt->header()->setSortIndicator(column, order);
    // For descending order the two rows are swapped instead of negating the result. The comparison
    // stays strict, as the sort requires, and rows with equal keys keep their order in both
    // directions.
    std::stable_sort(rows.begin(), rows.end(), [this, column, order](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        const TOracleBatchAdminItemBase *x = ItemOf(order == Qt::AscendingOrder ? a : b);
        const TOracleBatchAdminItemBase *y = ItemOf(order == Qt::AscendingOrder ? b : a);
        switch (column) {
        case colDate: return x->Filedate() < y->Filedate();
        case colSize: return x->Filesize() < y->Filesize();
        case colResult: return x->DisplayText().compare(y->DisplayText(), Qt::CaseInsensitive) < 0;
        default: return x->Filename().compare(y->Filename(), Qt::CaseInsensitive) < 0;
        }
    });
    vt->addTopLevelItems(rows);
    // The hidden state belongs to the view and is lost when a row is taken out, so the filter is
    // applied anew.
    for (QTreeWidgetItem *row : rows)
        row->setHidden(!m_module->FilterModule(ItemOf(row)));
}

void TFrameBatchAdmin::postButtonUpdate()
{
    // However many signals arrive before the event loop runs, one update follows. The flag is
    // cleared before the update, so a change made by the update itself can post the next one.
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePosted = false;
        UpdateButtons();
    });
}

// Derives the button and action states from the selection and the running state, so it can be
// called at any time after the page is built.
void TFrameBatchAdmin::UpdateButtons()
{
    const QList<QTreeWidgetItem *> selected = vt->selectedItems();
    QTreeWidgetItem *first = selected.isEmpty() ? nullptr : selected.constFirst();
    const bool hasChildren = first && first->childCount() > 0;
    // hasChildren is false without a selection, so the short circuit keeps a null first row from
    // being used.
    btnExpand->setEnabled(hasChildren && !first->isExpanded());
    btnCollapse->setEnabled(hasChildren && first->isExpanded());
    btnExpandAll->setEnabled(true);
    btnCollapseAll->setEnabled(true);
    const bool canAct = first && !running();
    for (QAction *act : {acRefreshItem, acRemoveItem, acCopyItem})
        act->setEnabled(canAct);
    btnRefresh->setEnabled(canAct);
    btnRemove->setEnabled(canAct);
    // Exports need the finished run's results.
    for (QAction *act : {acExportHTML, acExportTXT, acExportXML})
        act->setEnabled(!running());
}

// --- item actions

QList<TOracleBatchAdminItemBase *> TFrameBatchAdmin::SelectedItems() const
{
    QList<TOracleBatchAdminItemBase *> items;
    for (QTreeWidgetItem *row : vt->selectedItems())
        if (TOracleBatchAdminItemBase *item = ItemOf(row); item && !items.contains(item))
            items.append(item);
    return items;
}

QList<TOracleBatchAdminLineItem *> TFrameBatchAdmin::SelectedLines() const
{
    QList<TOracleBatchAdminLineItem *> lines;
    for (QTreeWidgetItem *row : vt->selectedItems())
        if (TOracleBatchAdminLineItem *line = LineOf(row); line && !lines.contains(line))
            lines.append(line);
    return lines;
}

void TFrameBatchAdmin::CopySelected()
{
    QString text;
    for (const TOracleBatchAdminItemBase *item : SelectedItems())
        text += item->Filename() + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

// Resets the selected items, shows the task display and then starts the whole batch again in the
// background. The running test is repeated here because the enabled state of the action can lag
// behind until a posted update has run.
void TFrameBatchAdmin::RefreshSelected()
{
    if (running())
        return;
    const QList<TOracleBatchAdminItemBase *> items = SelectedItems();
    for (TOracleBatchAdminItemBase *item : items)
        item->ResetItem();
    ShowFrameTask(m_module->Batch()->Tasklist(), true, QStringLiteral("Re-processed selected items"),
                  QStringLiteral("The selected items have been reprocessed."), 3000, QString());
    setTitle2(QStringLiteral("(batch running)"));
    m_module->Batch()->RunAsync();
    UpdateButtons();
}

void TFrameBatchAdmin::RemoveSelected()
{
    if (running())
        return;
    // Both lists are taken before anything is freed, because the selection shrinks as rows are
    // deleted.
    const QList<TOracleBatchAdminLineItem *> lines = SelectedLines();
    const QList<TOracleBatchAdminItemBase *> items = SelectedItems();
    vt->setUpdatesEnabled(false);
    // Lines are freed through their owner, and before the items, while those owners still exist.
    // Their rows are not deleted here; itemChanged does that on bieItemDeleted.
    for (TOracleBatchAdminLineItem *line : lines)
        if (TOracleBatchAdminItemBase *owner = line->BatchAdminItem())
            owner->FreeLine(line);
    for (TOracleBatchAdminItemBase *item : items)
        if (QTreeWidgetItem *row = m_itemNodes.value(item)) {
            // The row is forgotten and deleted before its item. A deletion event for that item
            // then finds no row, and no row is left pointing to a freed item.
            forgetItemRow(row);
            delete row;
            delete item;
        }
    vt->setUpdatesEnabled(true);
    UpdateButtons();
}

void TFrameBatchAdmin::ExportTo(QAction *exportAction, const QString &filename)
{
    using Module = TBatchAdminApplicationModule;
    // Each entry ties an action to its file type, its message and the module method that writes
    // the file, bound to the module. RunExportAction gets the whole table together with the action
    // that was triggered.
    const QList<TExportAction> exports = {
        {acExportHTML, tofHTML, QStringLiteral("Batch results exported to HTML"),
         std::bind_front(&Module::ExportToHTML, m_module)},
        {acExportTXT, tofTXT, QStringLiteral("Batch results exported to TXT"),
         std::bind_front(&Module::ExportToTEXT, m_module)},
        {acExportXML, tofXML, QStringLiteral("Batch results exported to XML"),
         std::bind_front(&Module::ExportToXML, m_module)},
        {acExportXLS, tofExcel, QStringLiteral("Batch results exported to Excel"),
         std::bind_front(&Module::ExportToExcel, m_module)},
    };
    RunExportAction(this, exports, exportAction, filename, QStringLiteral("The file was saved to "));
}

// --- keys and find

bool TFrameBatchAdmin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vt && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QTreeWidgetItem *current = vt->currentItem();
        // Both Enter keys are swallowed, so they do not activate the current row.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        // Left only moves from a line to its item. On an item row it does nothing and, unlike the
        // tree's own handling, does not collapse the row.
        if (key->key() == Qt::Key_Left && key->modifiers() == Qt::NoModifier) {
            if (current && current->parent())
                selectOnly(current->parent());
            return true;
        }
        // Right opens the row and steps to its first line in a single key press, where the tree
        // itself would take two.
        if (key->key() == Qt::Key_Right && key->modifiers() == Qt::NoModifier) {
            if (!vt->selectedItems().isEmpty())
                vt->selectedItems().constFirst()->setExpanded(true);
            if (current && current->childCount() > 0)
                selectOnly(current->child(0));
            return true;
        }
    }
    return TApplicationFrame::eventFilter(watched, event);
}

void TFrameBatchAdmin::selectOnly(QTreeWidgetItem *row)
{
    SelectOnlyRow(vt, row);
}

bool TFrameBatchAdmin::ShowFindDialog(TFrameFindDialog *bar)
{
    return DockResultFindBar(this, m_findDialog, bar, m_find, TFindBarWholeWords::fbwHidden);
}

void TFrameBatchAdmin::FindDialogClosed(TFrameFindDialog *bar)
{
    ResultFindBarClosed(m_findDialog, bar, vt);
}

// fromStart means the edge at which the chosen direction begins: the first row going forward, the
// last row going backward. Without it the search goes on from the current row. Returns whether a
// row was found and selected; without a search text it opens the find dialog and reports no match.
bool TFrameBatchAdmin::find(bool forward, bool fromStart)
{
    if (m_find.text.isEmpty()) {
        OpenFrameFindDialog(this);
        return false;
    }
    const QList<QTreeWidgetItem *> visible = VisibleTreeRows(vt, true);
    // Grey texts are not searched: only the rows' own texts.
    const auto rowText = [this](QTreeWidgetItem *row) {
        QStringList parts;
        for (int column = 0; column < vt->columnCount(); ++column) {
            QString text = row->text(column);
            const QString gray = row->data(column, grayRole).toString();
            // Cuts the grey part and its joining space: "a.sql (read only)" loses 11 + 1 of its 17
            // characters and leaves "a.sql". The columns are then joined by spaces, so a match may
            // run across a column border.
            if (!gray.isEmpty() && text.endsWith(gray))
                text.chop(gray.size() + 1);
            parts << text;
        }
        return parts.join(QLatin1Char(' ')).trimmed();
    };
    // The two edge values lie just outside the list, so that no row at the end is left out: with 5
    // rows they are -1 going forward and 5 going backward. A current row that is missing or not
    // visible gives -1 here and is turned into the matching edge below.
    qsizetype start = fromStart ? (forward ? -1 : visible.size()) : visible.indexOf(vt->currentItem());
    if (!fromStart && start < 0)
        start = forward ? -1 : visible.size();
    const qsizetype found = NextMatchingRow(visible.size(), start, forward,
                                            [&](qsizetype i) { return m_find.foundIn(rowText(visible[i])); });
    if (found < 0)
        return false;
    selectOnly(visible[found]);
    return true;
}

// The four searches that receive a text all store it with its options first, so a later FindNext
// or FindPrevious repeats the same search. They differ only in direction and in starting at an
// edge or at the current row.
bool TFrameBatchAdmin::FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(true, true));
}

// Repeats the stored search. The helper decides through fromEdge whether the callback continues
// from the current row or begins at the edge for its direction.
void TFrameBatchAdmin::findAgain(bool backwards)
{
    FindAgainInRows(*this, m_findDialog, m_find, backwards,
                    [this, backwards](bool fromEdge) { return find(!backwards, fromEdge); });
}

void TFrameBatchAdmin::FindNext()
{
    findAgain(false);
}

bool TFrameBatchAdmin::FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(true, false));
}

void TFrameBatchAdmin::FindPrevious()
{
    findAgain(true);
}

bool TFrameBatchAdmin::FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(false, false));
}

bool TFrameBatchAdmin::FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    m_find.take(text, caseSensitive, wholeWords);
    return BeepOnMiss(m_find, find(false, true));
}
