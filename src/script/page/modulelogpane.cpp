/*
 * Shows a script module's log as a tree of rows with HTML cells, above a footer of counters and a
 * progress strip, and follows the log while a script runs. Changes arrive in batches; the pane
 * copies what an entry shows into a row of its own model, so drawing reads the copies and not the
 * log's entries. A new row stays hidden from the view until a single-shot timer or a direct flush
 * publishes it together with the others that wait. DoInit must come before any log traffic: it
 * ties the pane to the module's log and records it as that log's holder. Column widths follow a
 * tag per column, where a negative tag is a share of the free space and any other a fixed width.
 */
#include "script/page/modulelogpane.h"

#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "model/tree/objecttypes.h"
#include "script/page/counterbar.h"
#include "script/page/scriptexecutionprogress.h"
#include "script/page/scriptpagedialogs.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/applicationframe.h"
#include "shell/mainwindow/formmain.h"
#include "shell/pages/framebars.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace modulelogpane {

// Milliseconds between a notification and the view showing it: rows reach
// the view in batches, and the view repaints a few times a second, whatever
// the pace of the script.
constexpr int FlushDelay = 100;
// The side in pixels of the drawn square; iconAdded scales loaded pictures to the same size, so
// they are drawn without further scaling.
constexpr int IconSize = 16;
// Used by the HTML document and by the direct text path alike, so cells drawn either way start at
// the same offset.
constexpr int DocumentMargin = 2;

// Text the HTML document would show as it is: no tags, no entities.
bool isPlainText(const QString &text)
{
    for (QChar c : text) {
        // A lone ">" has no meaning in HTML without an opening "<", so these two characters
        // suffice. An empty text counts as plain.
        if (c == QLatin1Char('<') || c == QLatin1Char('&'))
            return false;
    }
    return true;
}

// What a row shows of an entry's copy. A picture the pane cannot show is
// none: the change's check raised it into the changing call.
void copyRow(TModuleLogRow &row, const TModuleLogEntryCopy &item)
{
    row.texts[0] = item.text;
    row.notes[0] = item.note;
    // Column n takes data[n - 1]: column 3 shows data[2]. Column 0 holds the entry's own text and
    // the last column its status, so the data columns lie between them.
    for (size_t n = 1; n <= 5; ++n) {
        row.texts[n] = item.data[n - 1];
        row.notes[n] = item.dataNotes[n - 1];
    }
    row.texts[ModuleLogColumnCount - 1] = item.statusText;
    row.notes[ModuleLogColumnCount - 1] = item.statusNote;
    const auto picture = [](int icon, int customIndex) {
        try {
            return ModuleLogIconPicture(icon, customIndex);
        } catch (const SystemException &) {
            return TModuleLogPicture();
        }
    };
    row.icon = picture(item.icon, item.iconCustomIndex);
    row.statusIcon = picture(item.statusIcon, int(item.statusIconCustomIndex));
}

// Raises what the pane cannot show of a change. It runs on the thread that
// made the change, so the error reaches the script's call as it happens.
void checkChange(const TModuleLogChange &change)
{
    // A type accepted here must also be handled in itemsChanged, whose default branch passes over
    // unknown types silently because this check has already raised them.
    switch (change.type) {
    case mlcAdded:
    case mlcChanged:
    case mlcProgressChanged:
        if (change.item) {
            // The returned pictures are dropped; the calls are made for the exception that an
            // unknown icon value raises.
            ModuleLogIconPicture(change.entry.icon, change.entry.iconCustomIndex);
            ModuleLogIconPicture(change.entry.statusIcon, int(change.entry.statusIconCustomIndex));
        }
        break;
    case mlcRemoved:
    case mlcCleared:
        break;
    default:
        throw SystemException(QStringLiteral("Unknown changetype for modulelog!"));
    }
}

// The starting state of one column. The tag is the layout rule: below zero a weight for sharing
// the free width, otherwise a fixed width in pixels. The width is what the header gets before the
// first layout.
struct ColumnDefault
{
    const char *caption;
    int tag;
    int width;
    bool visible;
};

// With these tags an 800 pixel wide view gives Result its fixed 250 and Filename the remaining
// 550. The data columns start hidden and get their real tag from columnAdded when they are shown.
constexpr std::array<ColumnDefault, ModuleLogColumnCount> Columns{{
    {"Filename", -30, 300, true},
    {"Data1", 150, 150, false},
    {"Data2", 90, 90, false},
    {"Data3", 0, 50, false},
    {"Data4", 0, 50, false},
    {"Data5", 0, 50, false},
    {"Result", 250, 250, true},
}};

// The pane that holds each log's handlers: a pane that goes detaches them
// only when no newer pane took the log over.
QHash<const TModuleLog *, const TFrameScriptExecutionModuleLog *> &logHolders()
{
    // Created on the first call and shared by all panes. The log addresses serve as keys and are
    // not followed through this map, so an entry says nothing about whether its log still exists.
    static QHash<const TModuleLog *, const TFrameScriptExecutionModuleLog *> holders;
    return holders;
}

// The result is borrowed, not owned: it points into the shared components or at the caller's
// custom list. It is null for a picture without a source.
const TImageList *listOf(TModuleLogPicture::Source source, const TImageList &custom)
{
    switch (source) {
    case TModuleLogPicture::Glyphs:
        return &FormSharedComponents().ilApplicationGlyphs();
    case TModuleLogPicture::FormsReports:
        return &FormSharedComponents().ImageListFormsReports();
    case TModuleLogPicture::Files:
        return &FormSharedComponents().ilFileIcons();
    case TModuleLogPicture::Custom:
        return &custom;
    case TModuleLogPicture::None:
        break;
    }
    return nullptr;
}

// The image of a picture, null when its list has no such index (a custom
// index of -1 or beyond the loaded icons).
QImage pictureImage(const TModuleLogPicture &picture, const TImageList &custom)
{
    const TImageList *list = listOf(picture.source, custom);
    if (!list || picture.index < 0 || picture.index >= list->Count())
        return QImage();
    return list->Image(picture.index);
}

// HTML of the cells may name pictures of the program's image schemes, and
// nothing else: a script's text never makes the pane read a file.
class CellDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // The base class is not called, because its version may read the file that the URL names. A
    // name the shared components do not know gives an empty variant, which the document treats as
    // a missing picture.
    QVariant loadResource(int type, const QUrl &name) override
    {
        QImage image;
        if (type == QTextDocument::ImageResource && FormSharedComponents().GetImageForURL(name.toString(), image))
            return image;
        return QVariant();
    }
};

// Draws a cell: its picture, its text as HTML through the pane's one
// document, then its note plainly in grey.
class CellDelegate : public QStyledItemDelegate
{
public:
    // Both references must stay valid for as long as cells are painted. They refer to the pane's
    // members, so icons added later, and the fresh list that resetView assigns, are seen here
    // without any notice.
    CellDelegate(QTextDocument &doc, const TImageList &custom, QObject *parent)
        : QStyledItemDelegate(parent), m_doc(doc), m_custom(custom)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Text and icon are taken out of the option before the style draws it, which leaves the
        // style the background, selection and focus. Otherwise the raw markup would show beneath
        // the rendered text.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        // The cast holds because the tree is given the model directly. A proxy model put between
        // them would break it, as index.model() would then be the proxy.
        const auto *model = static_cast<const TModuleLogViewModel *>(index.model());
        const TModuleLogRow *row = model->rowOf(index);
        if (!row)
            return;
        const bool selected = opt.state & QStyle::State_Selected;
        QRect rect = opt.rect.adjusted(2, 0, -2, 0);
        painter->save();
        // Rendered HTML can be wider or higher than its cell; the clip keeps it out of the
        // neighbours. The save above and the restore at the end bracket it, so no path between
        // them may return early.
        painter->setClipRect(opt.rect);
        const TModuleLogPicture *picture =
            index.column() == 0 ? &row->icon : index.column() == ModuleLogColumnCount - 1 ? &row->statusIcon : nullptr;
        if (picture && picture->source != TModuleLogPicture::None) {
            const QImage image = pictureImage(*picture, m_custom);
            if (!image.isNull())
                painter->drawImage(QRect(rect.left(), rect.top() + (rect.height() - IconSize) / 2, IconSize, IconSize),
                                   image);
            // The room is taken even when the image came back null, so the text of a row with an
            // unknown custom icon still lines up with that of the other rows.
            rect.setLeft(rect.left() + IconSize + 2);
        }
        const QColor textColour = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const QString &text = row->texts[size_t(index.column())];
        int textWidth = 0;
        if (isPlainText(text)) {
            // What the document would draw for text without markup, at a
            // fraction of the cost: its margin, the text, nothing else.
            const QString plain = text.simplified();
            // The margin counts on both sides, as in the document's own width, so a note begins at
            // the same distance from the text on either path.
            textWidth = opt.fontMetrics.horizontalAdvance(plain) + 2 * DocumentMargin;
            painter->setPen(textColour);
            painter->drawText(rect.adjusted(DocumentMargin, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              plain);
        } else {
            // One document serves every cell that has markup, so its content is whatever was
            // painted last. It has to be set before its size is asked for.
            m_doc.setHtml(text);
            const QSizeF size = m_doc.size();
            textWidth = int(size.width());
            painter->save();
            // Centres the document in the row. When it is higher than the row the offset turns
            // negative and the clip cuts it equally at top and bottom.
            painter->translate(rect.left(), rect.top() + (rect.height() - size.height()) / 2);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette = opt.palette;
            // The text colour comes from the palette handed to the layout and not from the
            // painter's pen, so the highlighted colour of a selected row must be put in here.
            context.palette.setColor(QPalette::Text, textColour);
            context.clip = QRectF(0, 0, rect.width(), size.height());
            m_doc.documentLayout()->draw(painter, context);
            painter->restore();
        }
        const QString &note = row->notes[size_t(index.column())];
        if (!note.isEmpty()) {
            // The note gets what the text leaves over. With a long text the width falls to zero or
            // below and the note is left out altogether.
            const QRect noteRect = rect.adjusted(textWidth + 2, 0, 0, 0);
            if (noteRect.width() > 0) {
                painter->setPen(selected ? textColour : QColor(Qt::gray));
                painter->drawText(noteRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                                  opt.fontMetrics.elidedText(note, Qt::ElideRight, noteRect.width()));
            }
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height depends on the font and not on the cell's content, which the tree's uniform
        // row heights rely on. A font height of 15 gives max(18, 21) = 21, one of 10 gives max(18,
        // 16) = 18.
        return QSize(100, std::max(IconSize + 2, option.fontMetrics.height() + 6));
    }

private:
    QTextDocument &m_doc;
    const TImageList &m_custom;
};

// The owner deletes the separator in the end. Menus are rebuilt whenever the page shows, so DoShow
// deletes the old separators earlier, recognising them by this parent.
QAction *separatorAction(QObject *owner)
{
    auto *action = new QAction(owner);
    action->setSeparator(true);
    return action;
}

} // namespace modulelogpane

using namespace modulelogpane;

// Maps an icon value to an image list and an index in it, without loading anything. customIndex
// matters for the custom, forms and reports icons and is ignored for the others. A custom index is
// passed on unchecked; pictureImage turns one out of range into no image.
TModuleLogPicture ModuleLogIconPicture(int icon, int customIndex)
{
    using P = TModuleLogPicture;
    switch (icon) {
    case mliNone:
        return {};
    case mliCustom:
        return {P::Custom, customIndex};
    case mliFormsObject:
        // Here the custom index is not a position in an image list: it is first converted to an
        // object type, and that type's image index is used.
        return {P::FormsReports, GetObjectTypeImageIndex(D2FFOToObjectType(customIndex))};
    case mliReportsObject:
        return {P::FormsReports, GetObjectTypeImageIndex(D2RROToObjectType(customIndex))};
    case mliError:
        return {P::Glyphs, 72};
    case mliInfo:
        return {P::Glyphs, 73};
    case mliWarning:
        return {P::Glyphs, 74};
    case mliSuccess:
        return {P::FormsReports, 90};
    case mliProcessing:
        return {P::FormsReports, 92};
    case mliMinus:
        return {P::Glyphs, 76};
    case mliPlus:
        return {P::Glyphs, 75};
    case mliChanged:
        return {P::Glyphs, 77};
    case mliPosChanged:
        return {P::Glyphs, 78};
    case mliBlock:
        return {P::Glyphs, 2};
    case mliCancel:
        return {P::Glyphs, 1};
    case mliBug:
        return {P::Glyphs, 36};
    case mliCheck:
        return {P::Glyphs, 0};
    case mliCog:
        return {P::Glyphs, 55};
    case mliView:
        return {P::Glyphs, 57};
    case mliWrench:
        return {P::Glyphs, 50};
    case mliZoom:
        return {P::Glyphs, 21};
    case mliShuffle:
        return {P::Glyphs, 47};
    case mliFlag:
        return {P::Glyphs, 53};
    case mliEdited:
        return {P::Glyphs, 13};
    case mliDoc:
        return {P::Glyphs, 51};
    case mliRefresh:
        return {P::Glyphs, 11};
    case mliFileFMB:
        return {P::Files, 7};
    case mliFileRDF:
        return {P::Files, 12};
    case mliFilePLL:
        return {P::Files, 10};
    case mliFileMMB:
        return {P::Files, 8};
    case mliFileTXT:
        return {P::Files, 13};
    case mliFileHTML:
        return {P::Files, 15};
    case mliFileOLB:
        return {P::Files, 9};
    case mliFileXML:
        return {P::Files, 14};
    case mliFileUnknown:
        return {P::Files, 6};
    case mliDirectory:
        return {P::Files, 5};
    default:
        // checkChange depends on this exception to reject an entry in the call that made it, while
        // copyRow catches it and shows no picture.
        throw SystemException(QStringLiteral("unhandled Module Log Icon type"));
    }
}

// Turns tags into widths, one per tag and in the same order. Fixed tags are taken off first and
// the rest is split by weight: a width of 550 with tags -30, 150 and -10 leaves 400, which gives
// 300, 150 and 100.
QList<int> ModuleLogColumnWidths(int width, const QList<int> &tags)
{
    // 64 bits are used because the free width is multiplied by a weight below, and weights can be
    // as large as column widths once the user has dragged them.
    qint64 free = width;
    qint64 weights = 0;
    for (int tag : tags) {
        if (tag < 0)
            weights += -qint64(tag);
        else
            free -= tag;
    }
    QList<int> widths;
    for (int tag : tags) {
        if (tag >= 0) {
            widths.append(tag);
            continue;
        }
        // The nearest whole number, a half going to the even neighbour; no
        // column gets less than nothing when the fixed ones take it all.
        const qint64 share = std::max<qint64>(free, 0) * -qint64(tag);
        // This is reached with a negative tag, which the first loop added to weights, so the
        // divisor is above zero. The remainder decides the rounding: 101 over two equal weights is
        // 50.5 and gives 50 to both, 103 is 51.5 and gives 52 to both.
        qint64 value = share / weights;
        const qint64 twiceRemainder = 2 * (share % weights);
        if (twiceRemainder > weights || (twiceRemainder == weights && value % 2 != 0))
            ++value;
        widths.append(int(value));
    }
    return widths;
}

// --- Model -----------------------------------------------------------------------

TModuleLogViewModel::TModuleLogViewModel(QObject *parent) : QAbstractItemModel(parent)
{
    for (size_t i = 0; i < Columns.size(); ++i)
        m_captions[i] = QLatin1String(Columns[i].caption);
}

TModuleLogViewModel::~TModuleLogViewModel() = default;

QModelIndex TModuleLogViewModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows from published on exist in the children but the view has not been told of them, so they
    // get no index. The row's address goes into the index; rows are held by unique_ptr, so that
    // address stays the same when the vector grows.
    const TModuleLogRow *p = parent.isValid() ? rowOf(parent) : &m_root;
    if (!p || row < 0 || row >= p->published || column < 0 || column >= ModuleLogColumnCount)
        return {};
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex TModuleLogViewModel::parent(const QModelIndex &child) const
{
    // The root row stands for the invalid index and is not shown, so a child of the root reports
    // no parent.
    const TModuleLogRow *row = rowOf(child);
    if (!row || !row->parent || row->parent == &m_root)
        return {};
    return indexOf(row->parent);
}

int TModuleLogViewModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention children hang on column 0, so the other cells of a row report none.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TModuleLogRow *p = parent.isValid() ? rowOf(parent) : &m_root;
    // The published count is given, not the size of the children. Qt requires the row count to
    // change between the begin and end calls of an insertion, while Add fills the vector earlier.
    return p ? p->published : 0;
}

int TModuleLogViewModel::columnCount(const QModelIndex &) const
{
    return ModuleLogColumnCount;
}

QVariant TModuleLogViewModel::data(const QModelIndex &index, int role) const
{
    const TModuleLogRow *row = rowOf(index);
    if (!row)
        return {};
    const size_t column = size_t(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return row->texts[column];
    case NoteRole:
        return row->notes[column];
    default:
        return {};
    }
}

QVariant TModuleLogViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ModuleLogColumnCount)
        return m_captions[size_t(section)];
    return {};
}

Qt::ItemFlags TModuleLogViewModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// All columns of a row carry the same pointer. It is followed unchecked, so an index must not be
// used after its row was removed.
TModuleLogRow *TModuleLogViewModel::rowOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TModuleLogRow *>(index.internalPointer()) : nullptr;
}

QModelIndex TModuleLogViewModel::indexOf(const TModuleLogRow *row, int column) const
{
    if (!row || row == &m_root)
        return {};
    // The position is read from the row itself and not searched for, so finding it costs the same
    // in a log of any size. Remove has to keep these numbers right.
    return createIndex(row->row, column, const_cast<TModuleLogRow *>(row));
}

// Takes over the row and appends it without telling the view; Publish does that later. A null
// parent means the top level. The returned pointer stays good until the row or one of its
// ancestors is removed, or the model is cleared.
TModuleLogRow *TModuleLogViewModel::Add(TModuleLogRow *parent, std::unique_ptr<TModuleLogRow> row)
{
    TModuleLogRow *p = parent ? parent : &m_root;
    row->parent = p;
    row->row = int(p->children.size());
    p->children.push_back(std::move(row));
    // The flag puts a parent into the pending list once, however many children it gets before the
    // next Publish.
    if (!p->pendingChildren) {
        p->pendingChildren = true;
        m_pending.push_back(p);
    }
    return p->children.back().get();
}

QList<QModelIndex> TModuleLogViewModel::Publish()
{
    // A parent got its first pending row after its own row was added, so it
    // is published before its children are.
    QList<QModelIndex> parents;
    // The list is taken out before any signal goes to the view, so rows added in response would
    // start a new list and not alter the one being walked.
    const std::vector<TModuleLogRow *> pending = std::exchange(m_pending, {});
    for (TModuleLogRow *p : pending) {
        p->pendingChildren = false;
        const int count = int(p->children.size());
        if (count <= p->published)
            continue;
        const QModelIndex parentIndex = indexOf(p);
        // The range is inclusive: with 3 rows published and 5 present, rows 3 and 4 are announced
        // by a single pair of calls. The published count moves between the two calls, as Qt
        // demands.
        beginInsertRows(parentIndex, p->published, count - 1);
        p->published = count;
        endInsertRows();
        // The root's index is invalid and there is nothing to expand for it, so it is not
        // returned.
        if (parentIndex.isValid())
            parents.append(parentIndex);
    }
    return parents;
}

// Publishing first makes sure that the row is known to the view and that neither it nor a
// descendant is left in the pending list, which holds raw pointers. The published count can then
// simply drop by one.
void TModuleLogViewModel::Remove(TModuleLogRow *row)
{
    Publish();
    TModuleLogRow *p = row->parent;
    const int at = row->row;
    beginRemoveRows(indexOf(p), at, at);
    // This frees the row with its whole subtree, so the caller must have dropped its own pointers
    // to them beforehand; the pane does so in forgetRows.
    p->children.erase(p->children.begin() + at);
    --p->published;
    // Later siblings move up one place: after row 2 of 5 goes, the former rows 3 and 4 become 2
    // and 3. It must be done before endRemoveRows, after which the view asks for indexes built
    // from these numbers.
    for (size_t i = size_t(at); i < p->children.size(); ++i)
        p->children[i]->row = int(i);
    endRemoveRows();
}

void TModuleLogViewModel::Clear()
{
    beginResetModel();
    // The pending list points at rows that the next line deletes, so it has to be emptied along
    // with them.
    m_pending.clear();
    m_root.children.clear();
    m_root.published = 0;
    m_root.pendingChildren = false;
    endResetModel();
}

void TModuleLogViewModel::SetCaption(int column, const QString &caption)
{
    if (m_captions[size_t(column)] == caption)
        return;
    m_captions[size_t(column)] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// --- Pane ------------------------------------------------------------------------

TFrameScriptExecutionModuleLog::TFrameScriptExecutionModuleLog(QWidget *parent)
    : QWidget(parent), m_doc(std::make_unique<CellDocument>())
{
    setObjectName(QStringLiteral("TFrameScriptExecutionModuleLog"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_model = new TModuleLogViewModel(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("vt"));
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setModel(m_model);
    // The view measures one row and uses its height for the rest, which keeps large logs quick. It
    // is valid because the delegate's height does not depend on the row.
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setItemDelegate(new CellDelegate(*m_doc, m_customIcons, m_tree));
    QHeaderView *header = m_tree->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(true);
    // A proportional column may be laid out with width 0 when the fixed ones fill the view; a
    // larger minimum would override that.
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (size_t i = 0; i < Columns.size(); ++i) {
        m_tags[i] = Columns[i].tag;
        header->resizeSection(int(i), Columns[i].width);
        header->setSectionHidden(int(i), !Columns[i].visible);
    }
    // Connected after the initial sizing above, which therefore does not count as the user's
    // doing. Later layouts set m_layingOut for the same purpose.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!m_layingOut)
            m_userResized = true;
    });
    // The two filters serve eventFilter: the header's viewport reports the end of a drag, the
    // tree's viewport a change of the available width.
    header->viewport()->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    m_layout->addWidget(m_tree, 1);

    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("pnFooter"));
    footer->setFixedHeight(35);
    footer->setFrameShape(QFrame::NoFrame);
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(0);
    auto *line = new QFrame(footer);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    footerLayout->addWidget(line);
    auto *footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(0, 4, 4, 4);
    // The order must match the labels in CounterTexts and the values in m_counts: successes,
    // errors, warnings, infos, total.
    const TModuleLogPicture counterPictures[] = {ModuleLogIconPicture(mliSuccess, 0), ModuleLogIconPicture(mliError, 0),
                                                 ModuleLogIconPicture(mliWarning, 0), ModuleLogIconPicture(mliInfo, 0),
                                                 ModuleLogIconPicture(mliDoc, 0)};
    QList<QIcon> pictures;
    for (const TModuleLogPicture &picture : counterPictures) {
        const QImage image = pictureImage(picture, m_customIcons);
        // A missing image still takes its place with an empty icon, so the icons after it stay
        // beside their own counters.
        pictures << (image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    }
    m_counters = new TCounterBar(pictures, footer);
    m_counters->setObjectName(QStringLiteral("hcLogCount"));
    footerRow->addWidget(m_counters);
    footerRow->addStretch(1);
    m_saveButton = new QToolButton(footer);
    m_saveButton->setObjectName(QStringLiteral("btnSaveLog"));
    m_saveButton->setText(QStringLiteral("Save Log"));
    m_saveButton->setAutoRaise(true);
    connect(m_saveButton, &QToolButton::clicked, this, [this] { saveShowingErrors(); });
    footerRow->addWidget(m_saveButton);
    footerLayout->addLayout(footerRow);
    m_layout->addWidget(footer);

    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(FlushDelay);
    connect(m_flushTimer, &QTimer::timeout, this, [this] { Flush(); });

    // The popup's actions must exist before PopupActions is called in the loop below.
    buildPopup();
    for (QWidget *target : {static_cast<QWidget *>(m_tree), static_cast<QWidget *>(footer)}) {
        target->setContextMenuPolicy(Qt::ActionsContextMenu);
        target->addActions(PopupActions());
    }
    // No log is tied to the pane yet, so this just puts the starting counter texts on show.
    Flush();
}

// The handlers given to the log hold a shared copy of the alive flag, so a call that comes after
// this point finds it false and does not touch the pane.
TFrameScriptExecutionModuleLog::~TFrameScriptExecutionModuleLog()
{
    *m_alive = false;
    // Another pane may have been initialised on the same log since. The map then names that pane,
    // and clearing the handlers here would cut it off.
    const bool holder = m_moduleLog && logHolders().value(m_moduleLog) == this;
    if (holder)
        logHolders().remove(m_moduleLog);
    // The log goes with its module; a log that is still there lets go.
    if (holder && m_module) {
        m_moduleLog->SetOnItemsChanged({});
        m_moduleLog->SetOnColumnAdded({});
        m_moduleLog->SetOnIconAdded({});
    }
}

// Needs a frame whose module is a script module and raises otherwise. The progress strip is made
// before that check; the log's handlers are set after it.
void TFrameScriptExecutionModuleLog::DoInit(TApplicationFrame *scrframe)
{
    m_progress = new TFrameScriptExecutionProgress(this);
    m_progress->setObjectName(QStringLiteral("frmExecutionProgress"));
    m_progress->DoInit();
    m_progress->hide();
    m_layout->addWidget(m_progress);
    m_progress->SetOnResumePause([this](TFrameScriptExecutionProgress *) {
        if (m_onResumePause)
            m_onResumePause();
    });
    m_progress->SetOnHalt([this](TFrameScriptExecutionProgress *) {
        if (m_onHalt)
            m_onHalt();
    });
    m_doc->setDefaultFont(font());
    // Must equal the margin that the delegate adds on its direct text path, or plain and HTML
    // cells would not line up.
    m_doc->setDocumentMargin(DocumentMargin);
    m_mainFrame = scrframe;
    m_itemsToNode.clear();
    auto *module = scrframe ? qobject_cast<TScriptApplicationModule *>(scrframe->Module()) : nullptr;
    if (!module)
        throw SystemException(QStringLiteral("unknown application module!"));
    m_module = module;
    m_moduleLog = &module->ModuleLog();
    // Replaces an earlier pane's entry for this log; from here on that pane's destructor leaves
    // the handlers alone.
    logHolders().insert(m_moduleLog, this);
    // Captured by value, so the flag lives as long as the log's handlers do, even after the pane
    // is gone.
    const std::shared_ptr<bool> alive = m_alive;
    // The pair is a check and a receiver. The check is a free function that uses no state of the
    // pane, so it can run on the script's thread; the receiver changes rows and widgets.
    m_moduleLog->SetOnItemsChanged({modulelogpane::checkChange, [this, alive](const std::vector<TModuleLogChange> &changes) {
                                         if (*alive)
                                             itemsChanged(changes);
                                     }});
    m_moduleLog->SetOnColumnAdded([this, alive](TModuleLog *, int dataid, const QString &title, int width) {
        if (*alive)
            columnAdded(dataid, title, width);
    });
    // The index goes back to the log through the reference. When the pane is gone the reference is
    // left as it came.
    m_moduleLog->SetOnIconAdded([this, alive](TModuleLog *, const QString &filename, int &iconindex) {
        if (*alive)
            iconAdded(filename, iconindex);
    });
}

void TFrameScriptExecutionModuleLog::buildPopup()
{
    m_previousError = new QAction(QStringLiteral("Previous error"), this);
    m_previousError->setShortcut(QKeySequence(Qt::Key_F11));
    m_nextError = new QAction(QStringLiteral("Next error"), this);
    m_nextError->setShortcut(QKeySequence(Qt::Key_F12));
    // The log's entries have no error lines to walk between.
    for (QAction *action : {m_previousError, m_nextError}) {
        // The actions stay visible but disabled, so F11 and F12 do nothing here; the context would
        // limit them to the widget that has them and its children.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setEnabled(false);
    }
    const auto own = [this](const QString &caption, std::function<void()> run) {
        auto *action = new QAction(caption, this);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return action;
    };
    // Stand-ins for the main window's actions where the page has no main window.
    const auto onFrame = [this](void (TApplicationFrame::*call)()) {
        return [this, call] {
            if (m_mainFrame)
                (m_mainFrame.data()->*call)();
        };
    };
    // The order is a contract with PopupActions, which picks by position: cut, copy, paste, select
    // all, find, save.
    m_ownActions = {own(QStringLiteral("Cut"), onFrame(&TApplicationFrame::Cut)),
                    own(QStringLiteral("Copy"), onFrame(&TApplicationFrame::Copy)),
                    own(QStringLiteral("paste"), onFrame(&TApplicationFrame::Paste)),
                    own(QStringLiteral("SelectAll"), onFrame(&TApplicationFrame::SelectAll)),
                    own(QStringLiteral("find"),
                        [this] {
                            if (m_mainFrame)
                                OpenFrameFindDialog(m_mainFrame);
                        }),
                    own(QStringLiteral("Save log"), [this] { saveShowingErrors(); })};
}

QList<QAction *> TFrameScriptExecutionModuleLog::PopupActions() const
{
    // The two sets are interchangeable because they list the same six commands in the same order.
    // In the constructor there is no frame yet, so the pane's own set is used until DoShow asks
    // again.
    QList<QAction *> shared = m_ownActions;
    auto *window = m_mainFrame ? qobject_cast<TFormMain *>(m_mainFrame->MainForm()) : nullptr;
    if (window)
        shared = {window->acCut, window->acCopy, window->acPaste, window->acSelectAll, window->acFind, window->acSave};
    // The separators need a parent that can be modified, which this const method does not have.
    // Each call creates three new ones, so calls should be matched by the clean-up in DoShow.
    auto *self = const_cast<TFrameScriptExecutionModuleLog *>(this);
    return {m_previousError, m_nextError, separatorAction(self), shared[0], shared[1], shared[2], shared[3],
            separatorAction(self), shared[4], separatorAction(self), shared[5]};
}

void TFrameScriptExecutionModuleLog::DoShow()
{
    // The menus are built anew because the main window may have become available since the last
    // time, and its actions then replace the pane's own.
    for (QWidget *target : {static_cast<QWidget *>(m_tree), m_counters->parentWidget()}) {
        // actions() returns a copy of the list, so actions can be taken off the widget while the
        // loop runs.
        for (QAction *action : target->actions()) {
            target->removeAction(action);
            // Separators made for the old menu belong to the pane and are deleted; the commands
            // are shared or used again and are merely detached.
            if (action->isSeparator() && action->parent() == this)
                action->deleteLater();
        }
        target->addActions(PopupActions());
    }
    // The strip may have been given to another parent in the meantime; it is taken back and put at
    // the bottom.
    if (m_progress && m_progress->parentWidget() != this) {
        m_progress->setParent(this);
        m_layout->addWidget(m_progress);
    }
}

QStringList TFrameScriptExecutionModuleLog::CounterTexts() const
{
    const char *labels[] = {"SUC:", "ERR:", "WRN:", "INF:", "TOT:"};
    QStringList texts;
    for (int i = 0; i < 5; ++i)
        texts << QLatin1String(labels[i]) + QString::number(m_counts[size_t(i)]);
    return texts;
}

void TFrameScriptExecutionModuleLog::copyCounters()
{
    if (!m_moduleLog)
        return;
    // Reads the log directly, unlike itemsChanged, which takes the counts that travelled with a
    // batch.
    m_counts = {m_moduleLog->LogSuccess(), m_moduleLog->LogErrors(), m_moduleLog->LogWarnings(),
                m_moduleLog->LogInfos(), m_moduleLog->TaskItemCount()};
}

void TFrameScriptExecutionModuleLog::Clear()
{
    Cleared();
    if (m_moduleLog)
        m_moduleLog->Clear();
}

void TFrameScriptExecutionModuleLog::Cleared()
{
    // Empties what the pane shows and leaves the log's entries alone; Clear goes on to empty the
    // log as well.
    resetView();
    copyCounters();
    publish();
}

// Returns rows, captions, tags, data columns and custom icons to their starting state. It also
// runs in the middle of a batch on mlcCleared, so it must leave the pane ready for the rows that
// follow in the same batch.
void TFrameScriptExecutionModuleLog::resetView()
{
    // Nothing is left to show at this point. Within a batch, itemsChanged starts the timer again
    // at its end.
    m_flushTimer->stop();
    m_model->Clear();
    // The map holds raw pointers to the rows that the model has just deleted, so the two must be
    // emptied together.
    m_itemsToNode.clear();
    SetShowProgress(true);
    m_logProgress = 0;
    m_model->SetCaption(0, QStringLiteral("Filename"));
    m_tags[0] = -30;
    m_model->SetCaption(ModuleLogColumnCount - 1, QStringLiteral("Result"));
    m_tags[ModuleLogColumnCount - 1] = 200;
    // Counts the data columns on show, from which columnAdded works out the place of the next one.
    // It has to fall back to 0 together with the hiding below.
    m_colCount = 0;
    for (int column = 1; column < ModuleLogColumnCount - 1; ++column)
        m_tree->header()->setSectionHidden(column, true);
    // The next icon loaded gets index 0 again. The new list is assigned into the same member
    // because the delegate holds a reference to it.
    m_customIcons = TImageList(IconSize, IconSize);
    LayoutColumns(m_tree->viewport()->width());
}

void TFrameScriptExecutionModuleLog::NotifyScriptEvent(TScriptEvent event)
{
    // It may come on the script thread: nothing is touched.
    if (event == sceLogAdded || !m_progress)
        return;
    m_progress->NotifyScriptEvent(event);
    if (event == sceStarting) {
        SetShowProgress(true);
    } else if (event == sceEnded) {
        // Shows the last rows, counters and progress at once and not after the timer's delay,
        // before the strip disappears.
        Flush();
        SetShowProgress(false);
    }
}

bool TFrameScriptExecutionModuleLog::ShowProgress() const
{
    // isHidden tells whether the strip itself was hidden, so the answer stays right while the
    // pane's tab is in the background, when isVisible would be false.
    return m_progress && !m_progress->isHidden();
}

void TFrameScriptExecutionModuleLog::SetShowProgress(bool value)
{
    if (!m_progress)
        return;
    // Below every other control at the bottom.
    m_layout->removeWidget(m_progress);
    m_layout->addWidget(m_progress);
    m_progress->setVisible(value);
}

TFrameFindDialog *TFrameScriptExecutionModuleLog::FindDialog() const
{
    return m_findDialog.data();
}

void TFrameScriptExecutionModuleLog::SetFindDialog(TFrameFindDialog *bar)
{
    if (m_findDialog == bar)
        return;
    // The former bar is taken out and hidden but not deleted. A null argument just removes the
    // current one.
    if (m_findDialog) {
        m_layout->removeWidget(m_findDialog);
        m_findDialog->hide();
    }
    m_findDialog = bar;
    if (bar) {
        bar->setParent(this);
        // Above the footer and the progress strip.
        m_layout->insertWidget(1, bar);
        bar->show();
    }
}

void TFrameScriptExecutionModuleLog::CloseDialogs()
{
    if (m_findDialog)
        m_findDialog->Close();
}

void TFrameScriptExecutionModuleLog::Save()
{
    TScriptFileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save file as .. ");
    for (const TFileDialogFilter &filter : SaveDialogFilters({TFileType::ftText, TFileType::ftHTML, TFileType::ftXML},
                                                             false))
        request.filters << filter.QtFilter();
    const QString fileName = RunScriptFileDialog(this, request);
    // An empty name means that the dialog was cancelled; nothing is written and no message
    // appears.
    if (fileName.isEmpty() || !m_moduleLog)
        return;
    m_moduleLog->Save(fileName, QString());
    if (m_mainFrame)
        m_mainFrame->ShowFrameMessage(fmtSuccess, QStringLiteral("Module log was exported"),
                                      QStringLiteral("The module log was saved to ") + fileName + QLatin1Char('.'),
                                      2000);
}

void TFrameScriptExecutionModuleLog::saveShowingErrors()
{
    // The button and the menu come through here and not straight to Save, because an exception
    // must not escape from a slot into Qt's event loop.
    try {
        Save();
    } catch (const std::exception &e) {
        ShowErrorMessage(ScriptPageErrorText(e));
    }
}

// --- Notifications -------------------------------------------------------------------

void TFrameScriptExecutionModuleLog::forgetRows(const TModuleLogRow &row)
{
    // Drops the row and then its descendants, depth first. It must run while the rows still exist,
    // that is before the model removes them.
    m_itemsToNode.remove(row.entry);
    for (const auto &child : row.children)
        forgetRows(*child);
}

// Applies a batch in order, which matters since a change can refer to an entry added earlier in
// the same batch. Entry pointers serve as keys alone and the contents come from the copy in the
// change, so an entry may be gone by now.
void TFrameScriptExecutionModuleLog::itemsChanged(const std::vector<TModuleLogChange> &changes)
{
    for (const TModuleLogChange &change : changes) {
        // An entry the pane has no row for gives null, and its removal or change is then ignored.
        TModuleLogRow *row = change.item ? m_itemsToNode.value(change.item, nullptr) : nullptr;
        switch (change.type) {
        case mlcAdded: {
            if (!change.item)
                break;
            // A parent that is unknown or absent gives null, which the model takes as the top
            // level.
            TModuleLogRow *parent = m_itemsToNode.value(change.parent, nullptr);
            auto added = std::make_unique<TModuleLogRow>();
            added->entry = change.item;
            copyRow(*added, change.entry);
            m_itemsToNode.insert(change.item, m_model->Add(parent, std::move(added)));
            break;
        }
        case mlcRemoved:
            if (row) {
                // Rows of this batch that are not shown yet are shown with
                // their parents expanded before the view loses a row.
                publishRows();
                // This order is needed: the map is cleaned while the subtree can still be walked,
                // then the model deletes it.
                forgetRows(*row);
                m_model->Remove(row);
                m_rowsChanged = true;
            }
            break;
        case mlcChanged:
        case mlcProgressChanged:
            if (row) {
                // The row may not be published yet; it then appears with the newer contents
                // straight away.
                copyRow(*row, change.entry);
                m_rowsChanged = true;
            }
            break;
        case mlcCleared:
            resetView();
            break;
        default:
            // The change's check raised it into the changing call.
            break;
        }
    }
    if (changes.empty())
        return;
    // Each change carries the log's counts, and those of the last one hold for the whole batch.
    const TModuleLogCounts &counts = changes.back().counts;
    m_counts = {counts.success, counts.errors, counts.warnings, counts.infos, counts.tasks};
    m_logProgress = counts.progress;
    // A running timer is not restarted. Otherwise a script that logs without pause would keep
    // putting the update off and the view would stand still.
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

// Ids 1 to 5 name the data columns, -1 the first column and -2 the last; any other raises before
// something is changed. The width becomes the column's tag, so a negative one makes it
// proportional.
void TFrameScriptExecutionModuleLog::columnAdded(int dataid, const QString &title, int width)
{
    int column = 0;
    if (dataid >= 1 && dataid <= 5)
        column = dataid;
    else if (dataid == -1)
        column = 0;
    else if (dataid == -2)
        column = ModuleLogColumnCount - 1;
    else
        throw SystemException(QStringLiteral("Invalid ColumnID!"));
    m_model->SetCaption(column, title);
    m_tags[size_t(column)] = width;
    QHeaderView *header = m_tree->header();
    // A column already on show keeps its place and just takes the new caption and width. A hidden
    // one goes behind those shown before it: adding 3 and then 1 gives Filename, Data3, Data1.
    if (header->isSectionHidden(column)) {
        header->setSectionHidden(column, false);
        // Data columns follow the first in the order they are shown.
        header->moveSection(header->visualIndex(column), m_colCount + 1);
        ++m_colCount;
    }
    LayoutColumns(m_tree->viewport()->width());
}

void TFrameScriptExecutionModuleLog::iconAdded(const QString &filename, int &iconindex)
{
    // Set before loading, so a failed load leaves an index for which pictureImage draws nothing.
    iconindex = -1;
    QImage image;
    if (!image.load(filename, "PNG"))
        throw SystemException(QStringLiteral("The icon ") + filename + QStringLiteral(" could not be loaded as a PNG picture"));
    // The format with an alpha channel keeps transparent edges through the smooth scaling. The
    // aspect ratio is given up so that the picture fills the square.
    m_customIcons.Add(image.convertToFormat(QImage::Format_ARGB32)
                          .scaled(IconSize, IconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    iconindex = m_customIcons.Count() - 1;
}

// Delivery comes before publishing, so rows that itemsChanged adds during it are shown by this
// same call, and publish stops the timer that they started.
void TFrameScriptExecutionModuleLog::Flush()
{
    if (m_moduleLog)
        m_moduleLog->DeliverChanges();
    publish();
}

void TFrameScriptExecutionModuleLog::publishRows()
{
    // A parent is expanded whenever it gets new children, so one that the user collapsed opens
    // again.
    for (const QModelIndex &parent : m_model->Publish())
        m_tree->expand(parent);
}

void TFrameScriptExecutionModuleLog::publish()
{
    m_flushTimer->stop();
    publishRows();
    // Rows are drawn from their copies: repainting the view's visible rows
    // shows changed rows at the same cost for any size of log.
    if (m_rowsChanged) {
        m_rowsChanged = false;
        m_tree->viewport()->update();
    }
    m_counters->setTexts(CounterTexts());
    // The bar is set when its value differs, which spares it a needless update at every flush.
    if (m_progress && m_progress->ProgressBar()->value() != m_logProgress)
        m_progress->ProgressBar()->setValue(m_logProgress);
}

// --- Columns -------------------------------------------------------------------------

void TFrameScriptExecutionModuleLog::LayoutColumns(int width)
{
    // Hidden columns are left out and neither take space nor count as weight, so those on show
    // share the full width.
    QHeaderView *header = m_tree->header();
    QList<int> columns;
    QList<int> tags;
    for (int column = 0; column < ModuleLogColumnCount; ++column) {
        if (!header->isSectionHidden(column)) {
            columns << column;
            tags << m_tags[size_t(column)];
        }
    }
    const QList<int> widths = ModuleLogColumnWidths(width, tags);
    // resizeSection emits sectionResized; the flag keeps the handler from taking this layout for a
    // drag by the user.
    m_layingOut = true;
    for (qsizetype i = 0; i < columns.size(); ++i)
        header->resizeSection(columns.at(i), widths.at(i));
    m_layingOut = false;
}

bool TFrameScriptExecutionModuleLog::eventFilter(QObject *watched, QEvent *event)
{
    // Both cases are observed and passed on, so the tree and the header still handle the events
    // themselves.
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize) {
        LayoutColumns(m_tree->viewport()->width());
    } else if (watched == m_tree->header()->viewport() && event->type() == QEvent::MouseButtonRelease
               && m_userResized) {
        // The user's widths become the rules: proportional columns keep
        // their proportions in later layouts.
        m_userResized = false;
        QHeaderView *header = m_tree->header();
        for (int column = 0; column < ModuleLogColumnCount; ++column) {
            if (header->isSectionHidden(column))
                continue;
            const int size = header->sectionSize(column);
            // The sign is kept, so a column stays fixed or proportional. Two proportional columns
            // dragged to 500 and 100 become -500 and -100 and get 1000 and 200 of a free width of
            // 1200. The minimum of 1 matters because a weight of 0 would read as a fixed width of
            // 0.
            m_tags[size_t(column)] = m_tags[size_t(column)] < 0 ? -std::max(size, 1) : size;
        }
        LayoutColumns(m_tree->viewport()->width());
    }
    return QWidget::eventFilter(watched, event);
}
