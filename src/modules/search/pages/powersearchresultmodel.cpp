/*
 * Holds the rows of a search result as a tree for Qt views, with file rows at the root and item
 * rows below them, and a proxy that filters and sorts them through the search module. Each row is
 * owned by its parent's child list or by the root list, while model indexes and the lookup tables
 * by file, item and id hold raw pointers to it. A row therefore has to leave the tables before it
 * is destroyed. Its cached position among its siblings has to be renewed whenever rows before it
 * go. For bulk removal, a selection is reduced to its topmost rows, grouped into runs of
 * neighbours and then removed run by run or in one model reset.
 */
#include "modules/search/pages/powersearchresultmodel.h"

#include "core/plsql/highlightmarkers.h"
#include "model/search/powersearchmodule.h"
#include "model/tree/modulebase.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/search/powersearchapplicationmodule.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/tcolor.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>


namespace {

// Both values are offsets added to SysColorFlag before TColorToQColor turns them into a colour.
constexpr quint32 RowWindowColor = 5;
constexpr quint32 RowGrayTextColor = 17;

// A negative index stands for no image and gives an empty icon, as does an index whose image comes
// back null.
QIcon imageIcon(int index)
{
    if (index < 0)
        return {};
    const QImage image = FormSharedComponents().ImageListFormsReports().Image(index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// Object rows (files and canvases too) are shaded a little darker than the window.
QColor objectRowColor()
{
    const QColor window = TColorToQColor(SysColorFlag + RowWindowColor);
    // Each channel is scaled by itself, so a white window of 255 gives 247 (247.35 rounded).
    return QColor(qRound(window.red() * 0.97), qRound(window.green() * 0.97), qRound(window.blue() * 0.97));
}

// A file's state and its reason shown whole on the row's one line (every row is
// one line high, which keeps many rows fast): the lines of a message, a load
// error's say, joined by "; ".
QString oneLine(const QString &text)
{
    // Static, so the pattern is built once and not for each painted cell.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    // Text on a single line comes back as it is, untrimmed; only text with breaks goes through the
    // split below.
    if (!text.contains(lineBreaks))
        return text;
    QStringList lines;
    for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    return lines.join(QStringLiteral("; "));
}

} // namespace

TPowerSearchResultModel::TPowerSearchResultModel(QObject *parent) : QAbstractItemModel(parent) {}

TPowerSearchResultModel::~TPowerSearchResultModel() = default;

TPowerSearchRow *TPowerSearchResultModel::rowAt(const QModelIndex &index) const
{
    // The pointer is the one createIndex stored, so the index has to come from this model, not
    // from a proxy, and its row must still exist.
    return index.isValid() ? static_cast<TPowerSearchRow *>(index.internalPointer()) : nullptr;
}

// Uses the cached Number only after checking that the sibling list really holds this row there,
// which avoids a linear search. Gives -1 for a row that is not listed at that place. The row
// itself is dereferenced and so must be alive.
int TPowerSearchResultModel::rowNumber(const TPowerSearchRow *row) const
{
    const auto &siblings = row->Parent ? row->Parent->Children : m_roots;
    const bool listed = row->Number >= 0 && size_t(row->Number) < siblings.size()
                        && siblings[size_t(row->Number)].get() == row;
    return listed ? row->Number : -1;
}

std::vector<std::unique_ptr<TPowerSearchRow>> &TPowerSearchResultModel::siblingsOf(const TPowerSearchRow *row)
{
    return row->Parent ? row->Parent->Children : m_roots;
}

QModelIndex TPowerSearchResultModel::indexOf(const TPowerSearchRow *row, int column) const
{
    if (!row)
        return {};
    const int number = rowNumber(row);
    // An unlisted row gets an invalid index, which callers such as rowChanged take as "nothing to
    // tell the views".
    return number < 0 ? QModelIndex() : createIndex(number, column, const_cast<TPowerSearchRow *>(row));
}

QModelIndex TPowerSearchResultModel::index(int row, int column, const QModelIndex &parent) const
{
    const auto &list = parent.isValid() ? rowAt(parent)->Children : m_roots;
    if (row < 0 || row >= int(list.size()) || column < 0 || column >= colCount)
        return {};
    return createIndex(row, column, list[size_t(row)].get());
}

QModelIndex TPowerSearchResultModel::parent(const QModelIndex &child) const
{
    const TPowerSearchRow *row = rowAt(child);
    // File rows have no parent row and so answer with the invalid root index.
    return row && row->Parent ? indexOf(row->Parent) : QModelIndex();
}

int TPowerSearchResultModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention children hang below column 0, so the value column reports none.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(parent.isValid() ? rowAt(parent)->Children.size() : m_roots.size());
}

int TPowerSearchResultModel::columnCount(const QModelIndex &) const
{
    return colCount;
}

QVariant TPowerSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == colFilename ? QStringLiteral("Filename") : QStringLiteral("Value");
}

// A row without an Item is a file row and answers from its File; all other rows answer from their
// Item. Child rows matter as well: an item's value is shown only while it has none.
QVariant TPowerSearchResultModel::data(const QModelIndex &index, int role) const
{
    const TPowerSearchRow *row = rowAt(index);
    if (!row)
        return {};
    const bool valueColumn = index.column() == colValue;
    const TOracleModuleBase *item = row->Item;
    const TOraclePowerSearchModule *file = row->File;
    switch (role) {
    case Qt::DisplayRole:
        if (!item)
            return valueColumn ? oneLine(file->DisplayText()) : file->Filename();
        // The markers are stripped here for plain display; HighlightRole hands out the same value
        // with them, under the same condition.
        if (valueColumn)
            return row->Children.empty() ? HighlightMarkersToPlainText(item->DisplayValueHL()) : QString();
        return m_flat ? item->GetFlatPath() : item->DisplayName();
    case HighlightRole:
        if (item && valueColumn && row->Children.empty())
            return item->DisplayValueHL();
        return {};
    case GrayTextRole:
        if (item)
            return {};
        return valueColumn ? oneLine(file->DisplayGrayText()) : file->GetDisplayGrayHits();
    case Qt::DecorationRole:
        if (!item)
            return imageIcon(valueColumn ? file->GetStateImageIndex() : file->GetImageIndex());
        // A property that has child rows shows no value, so its value icon is left out too.
        if (valueColumn)
            return dynamic_cast<const TOracleModuleProperty *>(item) && !row->Children.empty()
                       ? QIcon()
                       : imageIcon(item->ImageIndexValue());
        return imageIcon(item->ImageIndex());
    case Qt::FontRole: {
        QFont font;
        // Bold are file rows, the whole value column and items that are neither lines nor
        // properties. Lines are italic in the tree but upright in the flat list; properties keep
        // the default font.
        if (!item || valueColumn) {
            font.setBold(true);
        } else if (dynamic_cast<const TOracleModuleLine *>(item)) {
            font.setItalic(!m_flat);
        } else if (!dynamic_cast<const TOracleModuleProperty *>(item)) {
            font.setBold(true);
        }
        return font;
    }
    case Qt::ForegroundRole:
        // Tested first, so a changed line is red even where it would otherwise be gray.
        if (item && item->IsChanged())
            return QColor(Qt::red);
        if (item && !valueColumn && !m_flat && dynamic_cast<const TOracleModuleLine *>(item))
            return TColorToQColor(SysColorFlag + RowGrayTextColor);
        return {};
    case Qt::BackgroundRole:
        if (!item || dynamic_cast<const TOracleModuleObject *>(item))
            return objectRowColor();
        return {};
    case ObjectRowRole:
        return !item || dynamic_cast<const TOracleModuleObject *>(item) != nullptr;
    case RowIdRole:
        return row->Id;
    default:
        return {};
    }
}

TPowerSearchRow *TPowerSearchResultModel::addFileRow(TOraclePowerSearchModule *file)
{
    // Adding a file twice gives back its first row, so a file has at most one row.
    if (TPowerSearchRow *existing = m_fileRows.value(file))
        return existing;
    auto row = std::make_unique<TPowerSearchRow>();
    row->Id = m_nextId++;
    row->File = file;
    TPowerSearchRow *added = row.get();
    const int number = int(m_roots.size());
    row->Number = number;
    // Views must hear of the insertion before the list changes, with the position the row is about
    // to take, which is the current size.
    beginInsertRows(QModelIndex(), number, number);
    m_roots.push_back(std::move(row));
    m_fileRows.insert(file, added);
    m_ids.insert(added->Id, added);
    endInsertRows();
    return added;
}

TPowerSearchRow *TPowerSearchResultModel::addItemRow(TPowerSearchRow *parent, TOracleModuleBase *item)
{
    // Taking the front is allowed because a list of one item always yields one row.
    return addItemRows(parent, {item}).front();
}

// Appends all items under one insertion notice, which is cheaper for the views than one notice for
// each item. The parent must be a row of this model; it passes its File on to the new rows. The
// returned pointers stay valid while the lists grow, since the rows are held by pointer.
std::vector<TPowerSearchRow *> TPowerSearchResultModel::addItemRows(TPowerSearchRow *parent,
    const QList<TOracleModuleBase *> &items)
{
    std::vector<TPowerSearchRow *> added;
    // An empty list would announce a range whose last row lies before its first.
    if (items.isEmpty())
        return added;
    added.reserve(size_t(items.size()));
    const int first = int(parent->Children.size());
    // The range is inclusive: with 3 children present, 2 new items take rows 3 to 4.
    beginInsertRows(indexOf(parent), first, first + int(items.size()) - 1);
    parent->Children.reserve(parent->Children.size() + size_t(items.size()));
    for (TOracleModuleBase *item : items) {
        auto row = std::make_unique<TPowerSearchRow>();
        row->Id = m_nextId++;
        row->File = parent->File;
        row->Item = item;
        row->Parent = parent;
        row->Number = int(parent->Children.size());
        m_itemRows.insert(item, row.get());
        m_ids.insert(row->Id, row.get());
        added.push_back(row.get());
        parent->Children.push_back(std::move(row));
    }
    endInsertRows();
    // A row that got children shows no value any more.
    if (first == 0 && parent->Item)
        rowChanged(parent);
    return added;
}

// Takes a row and all its descendants out of the lookup tables, leaving the lists alone. Has to
// run while the rows still exist, because it reads their keys from them.
void TPowerSearchResultModel::unregister(TPowerSearchRow *row)
{
    for (const auto &child : row->Children)
        unregister(child.get());
    m_ids.remove(row->Id);
    if (row->Item)
        m_itemRows.remove(row->Item);
    else
        m_fileRows.remove(row->File);
}

void TPowerSearchResultModel::removeChildren(TPowerSearchRow *row)
{
    if (row->Children.empty())
        return;
    // The parent's index and the count are taken while the children are still in place; the rows
    // are unregistered next and destroyed last.
    beginRemoveRows(indexOf(row), 0, int(row->Children.size()) - 1);
    for (const auto &child : row->Children)
        unregister(child.get());
    row->Children.clear();
    endRemoveRows();
}

void TPowerSearchResultModel::removeRow(TPowerSearchRow *row)
{
    const int number = rowNumber(row);
    // A row that is not listed is left alone, with no notice sent.
    if (number < 0)
        return;
    beginRemoveRows(indexOf(row->Parent), number, number);
    unregister(row);
    auto &siblings = siblingsOf(row);
    // This destroys the row and everything below it, so the caller's pointer is dangling from here
    // on.
    siblings.erase(siblings.begin() + number);
    // The later siblings moved up by one: after removing row 1 of 0 to 3, the former rows 2 and 3
    // become 1 and 2.
    for (size_t i = size_t(number); i < siblings.size(); ++i)
        siblings[i]->Number = int(i);
    endRemoveRows();
}

// Keeps the rows that have no listed ancestor, once each and in their given order. With O a child
// of F, the list O, F, G, F gives F, G. Removing F destroys O as well, so a separate removal of O
// would touch a freed row.
std::vector<TPowerSearchRow *> TPowerSearchResultModel::withoutDescendants(const std::vector<TPowerSearchRow *> &rows)
{
    const QSet<const TPowerSearchRow *> listed(rows.begin(), rows.end());
    QSet<const TPowerSearchRow *> taken;
    std::vector<TPowerSearchRow *> topmost;
    topmost.reserve(rows.size());
    for (TPowerSearchRow *row : rows) {
        bool below = false;
        for (const TPowerSearchRow *up = row->Parent; up && !below; up = up->Parent)
            below = listed.contains(up);
        if (!below && !taken.contains(row)) {
            taken.insert(row);
            topmost.push_back(row);
        }
    }
    return topmost;
}

// Turns rows into inclusive ranges of neighbours for each parent, highest range first, so that
// removing one range does not shift the numbers of those still to come. Rows 5, 2, 3, 3 of one
// parent become the runs 5 to 5 and 2 to 3. Unlisted rows are skipped.
std::vector<TPowerSearchResultModel::TRemovalRun> TPowerSearchResultModel::removalRuns(
    const std::vector<TPowerSearchRow *> &rows) const
{
    // The row numbers below each parent, the parents in the order they first come.
    QHash<TPowerSearchRow *, std::vector<int>> numbers;
    std::vector<TPowerSearchRow *> parents;
    for (const TPowerSearchRow *row : rows) {
        const int number = rowNumber(row);
        if (number < 0)
            continue;
        auto found = numbers.find(row->Parent);
        if (found == numbers.end()) {
            // Kept beside the hash because a QHash iterates in no defined order.
            parents.push_back(row->Parent);
            found = numbers.insert(row->Parent, {});
        }
        found->push_back(number);
    }
    std::vector<TRemovalRun> runs;
    for (TPowerSearchRow *parent : parents) {
        std::vector<int> &list = numbers[parent];
        std::sort(list.begin(), list.end());
        // Duplicates must go, or a repeated number would start a second run over a row already
        // covered.
        list.erase(std::unique(list.begin(), list.end()), list.end());
        const size_t start = runs.size();
        for (const int number : list) {
            // The comparison with start keeps a run from being joined to the last run of the
            // parent before.
            if (runs.size() > start && runs.back().last + 1 == number)
                runs.back().last = number;
            else
                runs.push_back({parent, number, number});
        }
        std::reverse(runs.begin() + qsizetype(start), runs.end());
    }
    return runs;
}

// Counts the file rows covered by runs at the root. Since runs do not overlap, the sum equals the
// number of roots only when all of them are covered; runs below a parent count as 0.
bool TPowerSearchResultModel::takesEveryRow(const std::vector<TRemovalRun> &runs) const
{
    qsizetype files = 0;
    for (const TRemovalRun &run : runs)
        files += run.parent ? 0 : run.last - run.first + 1;
    return files == qsizetype(m_roots.size());
}

// Removes one run without telling the views, so the caller has to wrap it in the begin and end
// notices. The rows are unregistered before the erase destroys them, and the siblings that close
// up are renumbered from the gap on.
void TPowerSearchResultModel::dropRun(const TRemovalRun &run)
{
    auto &siblings = run.parent ? run.parent->Children : m_roots;
    for (int i = run.first; i <= run.last; ++i)
        unregister(siblings[size_t(i)].get());
    siblings.erase(siblings.begin() + run.first, siblings.begin() + run.last + 1);
    for (size_t i = size_t(run.first); i < siblings.size(); ++i)
        siblings[i]->Number = int(i);
}

// The runs are expected as removalRuns makes them, and no run's parent may lie inside another run,
// since it would be destroyed while still needed. With reset the views get one model reset and
// lose what they hold by index, such as selection; without it they get a notice for each run.
void TPowerSearchResultModel::removeRuns(const std::vector<TRemovalRun> &runs, bool reset)
{
    if (runs.empty())
        return;
    // Checked before this method's own beginResetModel, because clear does a reset itself and the
    // two must not nest.
    if (reset && takesEveryRow(runs)) {
        clear();
        return;
    }
    if (!reset) {
        for (const TRemovalRun &run : runs) {
            beginRemoveRows(indexOf(run.parent), run.first, run.last);
            dropRun(run);
            endRemoveRows();
        }
        return;
    }
    beginResetModel();
    // Each parent's list is compacted once, whatever the number of its runs: the
    // rows of the runs are taken out first and the rest closed up in one pass.
    QHash<TPowerSearchRow *, int> parents;
    for (const TRemovalRun &run : runs) {
        auto &siblings = run.parent ? run.parent->Children : m_roots;
        for (int i = run.first; i <= run.last; ++i) {
            unregister(siblings[size_t(i)].get());
            // Emptying the slot keeps the list's length, so the row numbers of the remaining runs
            // stay right until the compaction.
            siblings[size_t(i)].reset();
        }
        // The hash serves as a set: the 0 is never read, and a parent with several runs is entered
        // once.
        parents.insert(run.parent, 0);
    }
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        auto &siblings = it.key() ? it.key()->Children : m_roots;
        std::erase_if(siblings, [](const std::unique_ptr<TPowerSearchRow> &row) { return !row; });
        for (size_t i = 0; i < siblings.size(); ++i)
            siblings[i]->Number = int(i);
    }
    endResetModel();
}

// The tables go along with the rows because they hold raw pointers to them. The id counter runs
// on, so an id from before is not given to a new row.
void TPowerSearchResultModel::clear()
{
    beginResetModel();
    m_roots.clear();
    m_fileRows.clear();
    m_itemRows.clear();
    m_ids.clear();
    endResetModel();
}

void TPowerSearchResultModel::rowChanged(const TPowerSearchRow *row)
{
    const QModelIndex first = indexOf(row, colFilename);
    // One signal spans both columns, since a change can affect the name's look as well as the
    // value.
    if (first.isValid())
        emit dataChanged(first, indexOf(row, colValue));
}

// --- TPowerSearchResultFilter -----------------------------------------------------------

TPowerSearchResultFilter::TPowerSearchResultFilter(TPowerSearchApplicationModule *module, QObject *parent)
    : QSortFilterProxyModel(parent), m_module(module)
{
}

// The source model must be a TPowerSearchResultModel, as the cast is unchecked. The module decides
// from the file and the item, and gets a null item for a file row.
bool TPowerSearchResultFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *model = static_cast<const TPowerSearchResultModel *>(sourceModel());
    const TPowerSearchRow *row = model->rowAt(model->index(sourceRow, 0, sourceParent));
    return row && m_module->FilterModule(row->File, row->Item);
}

// The proxy compares siblings, so the two rows are either both items or both files. Items use
// their own order, which depends on whether the list is flat.
bool TPowerSearchResultFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = static_cast<const TPowerSearchResultModel *>(sourceModel());
    const TPowerSearchRow *a = model->rowAt(left);
    const TPowerSearchRow *b = model->rowAt(right);
    if (a->Item && b->Item)
        return a->Item->CompareTo(b->Item, model->Flat()) < 0;
    // Unfiltered, files sort by name. Under any other filter mode they sort by their state text
    // followed by the gray text, which brings files with the same state together. Case is ignored
    // both times.
    if (m_module->FilterMode() == psfAll)
        return a->File->Filename().compare(b->File->Filename(), Qt::CaseInsensitive) < 0;
    return (a->File->DisplayText() + a->File->DisplayGrayText())
               .compare(b->File->DisplayText() + b->File->DisplayGrayText(), Qt::CaseInsensitive)
           < 0;
}
