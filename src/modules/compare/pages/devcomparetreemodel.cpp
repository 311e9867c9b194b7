/*
 * Turns a tree of compare nodes into rows for a Qt item view, either in full hierarchy or as a
 * flat list of changes. Building walks the nodes and makes a Row for those to show; the model
 * indexes carry the Row pointer, and two lookup tables lead from a node or an id back to its row.
 * Compared files inside a directory get their rows on the first fetchMore, which may load the file
 * again. Such loaded files are listed in m_kept, oldest use first, and when their bytes exceed the
 * budget the files at the front lose their rows and then their content. Row changes therefore have
 * to keep the lookup tables, the stored positions and m_kept in step.
 */
#include "modules/compare/pages/devcomparetreemodel.h"

#include "model/compare/comparecanvas.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "model/loader/moduleloader.h"
#include "model/tree/modulebase.h"
#include "model/tree/objecttypes.h"

#include <QMetaObject>

#include <algorithm>
#include <exception>

// A row refers to its compare node without owning it, but owns the rows below it. The invisible
// root is a Row with neither node nor parent.
struct TDevCompareTreeModel::Row
{
    TOracleModuleComparerBase *node = nullptr;
    Row *parent = nullptr;
    // Taken from a counter that clear and build do not reset, so an id remembered from before a
    // rebuild finds no row instead of a different one.
    quint64 id = 0;
    // Where the row stands among its parent's children, kept as they are placed so
    // that the view's many index and parent questions do not walk the siblings.
    int at = 0;
    // False while the rows below are still to be made.
    bool fetched = true;
    // Held by pointer so that sorting, or moving rows from a staging row to their final parent,
    // leaves each Row at its address. The model indexes and both lookup tables hold that address.
    std::vector<std::unique_ptr<Row>> children;

    int position() const
    {
        if (!parent)
            return 0;
        // The stored place is used only if this row really stands there; otherwise the siblings
        // are searched, and -1 means that the parent does not list the row.
        if (size_t(at) < parent->children.size() && parent->children[size_t(at)].get() == this)
            return at;
        for (size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this)
                return int(i);
        return -1;
    }
};

namespace {

bool isFileOrDirectory(const TOracleModuleComparerBase *node)
{
    return dynamic_cast<const TOracleModuleComparerFile *>(node)
           || dynamic_cast<const TOracleModuleComparerDirectory *>(node);
}

// A compared file of a directory compare: its rows are made when first needed.
bool fetchedLater(const TOracleModuleComparerBase *node)
{
    // A file without a parent directory, one compared by itself, gets its rows at once. As
    // holdsContent asks this too, such a file is not counted for the budget or released.
    const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(node);
    return file && file->ParentDirectory();
}

// Whether a file whose rows are not made yet has any; a file whose content was let
// go of is not loaded to tell.
bool mayHaveRows(const TOracleModuleComparerBase *node)
{
    // Answering yes for a released file may turn out wrong: once fetched without rows, hasChildren
    // reports the real, empty list.
    const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(node);
    if (file && file->IsContentReleased())
        return true;
    return !node->GetAllChildObjects().isEmpty();
}

bool addedOrDeleted(const TOracleModuleComparerBase *node)
{
    // Both change sets count, so a node added or deleted in just one of them is enough.
    return (node->Changes() | node->Changes2()) & (mcAdded | mcDeleted);
}

// The compared pictures of a canvas or tab-page node.
QList<TOracleModuleComparerCanvas *> canvasesShowing(const TOracleModuleComparerBase *node)
{
    if (!node->Comparer() || !dynamic_cast<const TOracleModuleComparerObject *>(node))
        return {};
    return node->Comparer()->CanvasesShowing(node);
}

// What a loaded file holds, as the directory run counts it for its budget: its
// properties with their share of the trees and compare nodes, and its pictures.
qint64 keptBytesOf(const TOracleModuleComparerFile *file)
{
    // Widened to 64 bits before the multiplication, so that a large property count cannot overflow
    // an int. Pictures are added only where the file's comparer is one that can tell their bytes.
    qint64 bytes = qint64(file->PropertyCount()) * TOracleModuleComparerDirectories::KeptBytesPerProperty;
    if (const auto *nested = dynamic_cast<const TOracleModuleComparerFiles *>(file->Comparer()))
        bytes += nested->PictureBytes();
    return bytes;
}

// A file whose content is loaded and could be let go of again.
bool holdsContent(const TOracleModuleComparerFile *file)
{
    return fetchedLater(file) && !file->IsContentReleased() && !file->HasLoadError();
}

} // namespace

TDevCompareTreeModel::TDevCompareTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Row>())
{
    m_captions = {QStringLiteral("Object/Property"), QStringLiteral("Change"), QStringLiteral("Value Old"),
                  QStringLiteral("Value Base"), QStringLiteral("Value New"), QStringLiteral("Change")};
}

TDevCompareTreeModel::~TDevCompareTreeModel() = default;

// Switching the display empties the model and does not refill it: the caller has to call build
// again. The rows go before m_flat changes, because cellText reads the flag and would give the old
// rows the texts of the other display.
void TDevCompareTreeModel::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    clear();
    m_flat = flat;
}

// The lookup tables hold plain pointers into the rows, so they are emptied within the same reset
// that frees those rows. m_sorted goes back to false, so later fetches keep the node order until
// sortRows runs again.
void TDevCompareTreeModel::clear()
{
    beginResetModel();
    m_root = std::make_unique<Row>();
    m_index.clear();
    m_ids.clear();
    m_sorted = false;
    m_kept.clear();
    endResetModel();
}

// Appends a row and enters it in both lookup tables, but sends no signal to the view. Callers work
// within a model reset or on a staging row whose children are inserted afterwards.
TDevCompareTreeModel::Row *TDevCompareTreeModel::addRow(Row *parent, TOracleModuleComparerBase *node)
{
    auto row = std::make_unique<Row>();
    row->node = node;
    row->parent = parent;
    row->id = m_nextId++;
    Row *raw = row.get();
    raw->at = int(parent->children.size());
    parent->children.push_back(std::move(row));
    m_index.insert(node, raw);
    m_ids.insert(raw->id, raw);
    return raw;
}

void TDevCompareTreeModel::addHierarchical(Row *parent, TOracleModuleComparerBase *node)
{
    Row *target = parent;
    const auto *object = dynamic_cast<const TOracleModuleComparerObject *>(node);
    // A dummy object gets no row of its own; its children move up to the row above. Files and
    // directories are exempt from that test and get a row in any case.
    if (!(object && !isFileOrDirectory(node) && object->IsDummyObject()))
        target = addRow(parent, node);
    // The file's children are left out here, and fetched = false makes hasChildren and
    // canFetchMore offer them later.
    if (target != parent && fetchedLater(node)) {
        target->fetched = false;
        return;
    }
    addHierarchicalChildren(target, node);
}

void TDevCompareTreeModel::addHierarchicalChildren(Row *row, TOracleModuleComparerBase *node)
{
    for (TOracleModuleComparerBase *child : node->GetAllChildObjects())
        addHierarchical(row, child);
    // The pictures of a canvas hang below it.
    for (TOracleModuleComparerCanvas *canvas : canvasesShowing(node))
        addRow(row, canvas);
}

// Decides which nodes deserve a line in the flat list. Files and directories stay as parent rows,
// grouping nodes vanish in favour of their children, and what is left is added directly under the
// file or directory, whatever its depth in the node tree.
void TDevCompareTreeModel::addFlat(Row *parent, TOracleModuleComparerBase *node)
{
    if (isFileOrDirectory(node)) {
        Row *row = addRow(parent, node);
        if (fetchedLater(node))
            row->fetched = false;
        else
            addFlatChildren(row, node);
        return;
    }
    if (dynamic_cast<TOracleModuleComparerNode *>(node)) {
        for (TOracleModuleComparerBase *child : node->GetAllChildObjects())
            addFlat(parent, child);
        return;
    }
    // A changed picture of a canvas stands beside the canvas's other changes.
    const auto addChangedCanvases = [this, parent, node] {
        for (TOracleModuleComparerCanvas *canvas : canvasesShowing(node))
            if ((canvas->Changes() | canvas->Changes2()) & (mcAdded | mcDeleted | mcChanged))
                addRow(parent, canvas);
    };
    // An added or deleted node is listed with its own properties and changed pictures, and the
    // walk stops there. Objects nested in an added block, for example, get no rows of their own,
    // since the block's row already stands for them.
    if (addedOrDeleted(node)) {
        addRow(parent, node);
        if (auto *object = dynamic_cast<TOracleModuleComparerObject *>(node))
            for (const auto &property : object->Properties())
                addRow(parent, property.get());
        addChangedCanvases();
        return;
    }
    const TOracleModuleComparerChanges both = node->Changes() | node->Changes2();
    const auto *property = dynamic_cast<const TOracleModuleComparerProperty *>(node);
    // A changed property made of lines is left out because the walk below lists its changed lines
    // instead. A node both changed and moved enters the first branch only, so it cannot be listed
    // twice.
    if (both & mcChanged) {
        if (!(property && property->HasLines()))
            addRow(parent, node);
    } else if (both & mcPositionChanged) {
        addRow(parent, node);
    }
    addChangedCanvases();
    for (TOracleModuleComparerBase *child : node->GetAllChildObjects())
        addFlat(parent, child);
}

void TDevCompareTreeModel::addFlatChildren(Row *row, TOracleModuleComparerBase *node)
{
    for (TOracleModuleComparerBase *child : node->GetAllChildObjects())
        addFlat(row, child);
}

// Replaces all rows in one model reset. A null root leaves the model empty. The kept files are
// counted last because countKeptFiles looks up the rows just made.
void TDevCompareTreeModel::build(TOracleModuleComparerBase *root)
{
    beginResetModel();
    m_root = std::make_unique<Row>();
    m_index.clear();
    m_ids.clear();
    m_sorted = false;
    m_kept.clear();
    if (root) {
        if (m_flat)
            addFlat(m_root.get(), root);
        else
            addHierarchical(m_root.get(), root);
        countKeptFiles(root);
    }
    endResetModel();
}

void TDevCompareTreeModel::countKeptFiles(TOracleModuleComparerBase *node)
{
    const auto *directory = dynamic_cast<const TOracleModuleComparerDirectory *>(node);
    if (!directory)
        return;
    // Files enter m_kept in directory order, a directory's own files before those of its
    // subdirectories, which is the order they are released in until something is shown or fetched.
    for (const auto &file : directory->Files()) {
        const Row *row = m_index.value(file.get(), nullptr);
        // A file that already has rows (a rebuild) is counted as shown below.
        if (!holdsContent(file.get()) || (row && row->fetched))
            continue;
        // A file whose sides have the same bytes was never loaded: it holds nothing.
        if (const qint64 bytes = keptBytesOf(file.get()); bytes > 0)
            m_kept.push_back({file.get(), bytes});
    }
    for (const auto &sub : directory->Directories())
        countKeptFiles(sub.get());
}

// Gives the file a node belongs to: the node itself if it is a file, otherwise its parent file,
// and null for a null node.
const TOracleModuleComparerFile *TDevCompareTreeModel::fileOf(const TOracleModuleComparerBase *node)
{
    if (!node)
        return nullptr;
    if (const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(node))
        return file;
    return node->ParentFile();
}

// A negative budget means no limit. Lowering the budget frees nothing during this call; the
// release is queued by askRelease.
void TDevCompareTreeModel::setKeptByteBudget(qint64 bytes)
{
    m_keptByteBudget = bytes;
    askRelease();
}

qint64 TDevCompareTreeModel::keptBytes() const
{
    qint64 bytes = 0;
    for (const Kept &kept : m_kept)
        bytes += kept.bytes;
    return bytes;
}

QList<const TOracleModuleComparerFile *> TDevCompareTreeModel::keptFiles() const
{
    QList<const TOracleModuleComparerFile *> out;
    for (const Kept &kept : m_kept)
        out << kept.file;
    return out;
}

void TDevCompareTreeModel::forgetKept(const TOracleModuleComparerFile *file)
{
    m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(), [file](const Kept &k) { return k.file == file; }),
                 m_kept.end());
}

// Puts the file at the end of m_kept as the most recently used and measures it anew, since its
// content may have been loaded again. Removing the old entry first keeps a file from being counted
// twice.
void TDevCompareTreeModel::keepFile(const TOracleModuleComparerFile *file)
{
    forgetKept(file);
    if (!holdsContent(file))
        return;
    if (const qint64 bytes = keptBytesOf(file); bytes > 0)
        m_kept.push_back({file, bytes});
}

// Any row of a file counts as using it, so the file moves to the end of m_kept and is released
// last. A file that is not listed, or is last already, needs no move.
void TDevCompareTreeModel::fileShown(const QModelIndex &index)
{
    const TOracleModuleComparerFile *file = fileOf(nodeAt(index));
    const auto at = std::find_if(m_kept.begin(), m_kept.end(), [file](const Kept &k) { return k.file == file; });
    if (!file || at == m_kept.end() || at + 1 == m_kept.end())
        return;
    const Kept kept = *at;
    m_kept.erase(at);
    m_kept.push_back(kept);
}

// Moves the file to the front, where it is the first candidate for release. Unlike fileShown this
// acts only on the file's own row: hiding a row inside the file says nothing about the rest of it.
void TDevCompareTreeModel::fileHidden(const QModelIndex &index)
{
    const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(nodeAt(index));
    const auto at = std::find_if(m_kept.begin(), m_kept.end(), [file](const Kept &k) { return k.file == file; });
    if (!file || at == m_kept.end())
        return;
    const Kept kept = *at;
    m_kept.erase(at);
    m_kept.insert(m_kept.begin(), kept);
}

// Unsaved edits can sit in the compare file itself or in the loader of one of its modules. The
// loop covers the positions from omotOld to omotBase, and a position without a module is skipped.
bool TDevCompareTreeModel::hasEdits(const TOracleModuleComparerFile *file)
{
    if (file->IsChanged())
        return true;
    // A side with unsaved edits keeps its module.
    for (int p = omotOld; p <= omotBase; ++p) {
        const TOracleModuleBase *item = file->GetModuleObjectByPos(p);
        const auto *loader = item ? dynamic_cast<const TOracleModuleLoader *>(item->ModuleLoader()) : nullptr;
        if (loader && loader->IsChanged())
            return true;
    }
    return false;
}

// m_hold is an optional callback through which the model's user can keep a file loaded; without
// one, only the file's own state decides.
bool TDevCompareTreeModel::canRelease(const TOracleModuleComparerFile *file) const
{
    return holdsContent(file) && !hasEdits(file) && !(m_hold && m_hold(file));
}

void TDevCompareTreeModel::dropFileRows(Row *row)
{
    if (!row->children.empty()) {
        // The view is told before the rows go, and forget clears the lookup entries while the Row
        // objects still exist. Clearing the children then frees the whole subtree.
        beginRemoveRows(indexOfRow(row), 0, int(row->children.size()) - 1);
        QList<TOracleModuleComparerBase *> dropped;
        for (const auto &child : row->children)
            forget(child.get(), dropped);
        row->children.clear();
        endRemoveRows();
    }
    // Set even if there were no rows, so that the next fetchMore reads the file again.
    row->fetched = false;
}

void TDevCompareTreeModel::releaseFile(const TOracleModuleComparerFile *file)
{
    forgetKept(file);
    Row *row = m_index.value(file, nullptr);
    QModelIndex at;
    if (row) {
        // Removing the rows below does not move the file's own row, so this index is still good
        // for the signals after the release. A file without a row is released all the same.
        at = indexOfRow(row);
        dropFileRows(row);
    }
    // The rows are gone: nothing points into the nodes that go now.
    const_cast<TOracleModuleComparerFile *>(file)->ReleaseContent();
    if (row) {
        rowChanged(at);
        emit fileReleased(at);
    }
}

// Walks m_kept from the oldest use on. With a budget of 100 and files of 60, 50 and 30 the total
// is 140: releasing the first leaves 80 and the walk ends. If the first cannot be released it is
// passed over, and the second goes instead, leaving 90.
void TDevCompareTreeModel::releaseBeyondBudget()
{
    m_releaseAsked = false;
    if (m_keptByteBudget < 0)
        return;
    qint64 total = keptBytes();
    // The most recent file stays, however much it holds.
    for (size_t i = 0; total > m_keptByteBudget && i + 1 < m_kept.size();) {
        // Copied because releaseFile erases this entry. The next file then slides into place i,
        // which is why i advances only past files that stay.
        const Kept kept = m_kept[i];
        if (!canRelease(kept.file)) {
            ++i;
            continue;
        }
        total -= kept.bytes;
        releaseFile(kept.file);
    }
}

// Several requests before the next turn of the event loop become one release. Queuing it also lets
// the caller finish first, so rows do not disappear under a view that is in the middle of a fetch.
void TDevCompareTreeModel::askRelease()
{
    if (m_releaseAsked || m_keptByteBudget < 0)
        return;
    m_releaseAsked = true;
    QMetaObject::invokeMethod(this, [this] { releaseBeyondBudget(); }, Qt::QueuedConnection);
}

void TDevCompareTreeModel::renumber(Row *row)
{
    for (size_t i = 0; i < row->children.size(); ++i)
        row->children[i]->at = int(i);
}

// The sort is stable, so siblings that compare equal keep the order they were built in. The stored
// places are wrong once the pointers have moved, hence renumber before going down a level.
void TDevCompareTreeModel::sortChildren(Row *row)
{
    const bool flat = m_flat;
    std::stable_sort(row->children.begin(), row->children.end(),
                     [flat](const std::unique_ptr<Row> &a, const std::unique_ptr<Row> &b) {
                         const TOracleModuleBase *ma = a->node->GetAnyModuleObject();
                         const TOracleModuleBase *mb = b->node->GetAnyModuleObject();
                         if (!ma || !mb)
                             return false;
                         return ma->CompareTo(mb, flat) < 0;
                     });
    renumber(row);
    for (const auto &child : row->children)
        sortChildren(child.get());
}

void TDevCompareTreeModel::sortRows()
{
    emit layoutAboutToBeChanged();
    // Read after layoutAboutToBeChanged, since a view may create persistent indexes in answer to
    // that signal. They are remembered as Row pointers, which survive the sort, and turned back
    // into indexes at the new places. Without this, selection and expanded rows would point at
    // whatever now stands at the old positions.
    const QModelIndexList before = persistentIndexList();
    QList<Row *> rows;
    for (const QModelIndex &index : before)
        rows << rowOf(index);
    sortChildren(m_root.get());
    // From now on fetchMore sorts the rows it makes, so files opened later match the rest.
    m_sorted = true;
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << (rows[i] ? indexOfRow(rows[i], before[i].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

bool TDevCompareTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    const Row *row = parent.isValid() ? rowOf(parent) : m_root.get();
    if (!row)
        return false;
    // Answered without making the rows, so the view can draw an expander for a file that has not
    // been opened.
    if (!row->fetched)
        return mayHaveRows(row->node);
    return !row->children.empty();
}

bool TDevCompareTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Row *row = rowOf(parent);
    return row && !row->fetched && parent.column() == 0;
}

void TDevCompareTreeModel::fetchMore(const QModelIndex &parent)
{
    Row *row = rowOf(parent);
    if (!row || row->fetched)
        return;
    // Set before the rows are made, so that a nested call for the same row returns at once. It
    // stays true after a failed read too, so the file is not tried again until its rows are
    // dropped or rebuilt.
    row->fetched = true;
    // The rows are made aside (reading the nodes may load the file again), then
    // inserted in one step.
    Row staging;
    try {
        // The rows the run kept show what it compared: a file written since is marked so.
        if (auto *file = dynamic_cast<TOracleModuleComparerFile *>(row->node);
            file && !file->IsContentReleased() && !file->HasLoadError()
            && dynamic_cast<const TOracleModuleComparerFiles *>(file->Comparer()))
            file->MarkIfChangedOnDisk();
        if (m_flat)
            addFlatChildren(&staging, row->node);
        else
            addHierarchicalChildren(&staging, row->node);
    } catch (const std::exception &) {
        // A file that cannot be read again shows its error on its own row.
        QList<TOracleModuleComparerBase *> dropped;
        for (const auto &child : staging.children)
            forget(child.get(), dropped);
        staging.children.clear();
    }
    const QModelIndex at = parent.siblingAtColumn(0);
    // Sorted while still aside, when the view does not know the rows yet and needs no layout
    // signal.
    if (m_sorted)
        sortChildren(&staging);
    if (!staging.children.empty()) {
        beginInsertRows(at, 0, int(staging.children.size()) - 1);
        for (auto &child : staging.children) {
            // Until here the parent pointer leads to the local staging row, which ends with this
            // method; it has to be replaced before the view can ask for a parent.
            child->parent = row;
            child->at = int(row->children.size());
            row->children.push_back(std::move(child));
        }
        endInsertRows();
    }
    // A file loaded again may carry new marks (an error when it changed on disk).
    rowChanged(at);
    if (auto *file = dynamic_cast<const TOracleModuleComparerFile *>(row->node)) {
        keepFile(file);
        askRelease();
    }
    emit rowsFetched(at);
}

// Tells whether a canvas or tab page has no picture yet but could get one from drawEveryCanvas.
// The flat display is refused, as are files without loaded content and comparers that show no
// canvases or draw every one already.
bool TDevCompareTreeModel::picturesToDraw(const QModelIndex &index) const
{
    if (m_flat)
        return false;
    const auto *object = dynamic_cast<const TOracleModuleComparerObject *>(nodeAt(index));
    if (!object || dynamic_cast<const TOracleModuleComparerCanvas *>(object)
        || (object->ObjectType() != ootD2FFO_CANVAS && object->ObjectType() != ootD2FFO_TAB_PAGE))
        return false;
    // A tab canvas shows itself through its pages only.
    if (object->ObjectType() == ootD2FFO_CANVAS)
        if (const TOracleModuleComparerNode *pages = object->NodeByType(ootD2FFO_TAB_PAGE);
            pages && !pages->Objects().empty())
            return false;
    const TOracleModuleComparerFile *file = fileOf(object);
    const TOracleModuleComparerBaseHandler *comparer = object->Comparer();
    if (!file || !holdsContent(file) || !comparer || !comparer->ShowCanvases()
        || comparer->CanvasDrawing() == TComparerCanvasDrawing::Every)
        return false;
    return canvasesShowing(object).isEmpty();
}

bool TDevCompareTreeModel::drawEveryCanvas(const QModelIndex &index)
{
    auto *file = const_cast<TOracleModuleComparerFile *>(fileOf(nodeAt(index)));
    Row *row = file ? m_index.value(file, nullptr) : nullptr;
    // Only a file with its rows made and its content loaded qualifies, and one with unsaved edits
    // is refused before anything is dropped.
    if (!row || !row->fetched || !holdsContent(file) || hasEdits(file))
        return false;
    // Nothing may point into the nodes while the file is read again.
    forgetKept(file);
    dropFileRows(row);
    try {
        file->DrawEveryCanvas();
    } catch (const std::exception &) {
        // The file shows what it can: its error on its row, or the rows it kept.
    }
    // Dropping the rows marked the file as not fetched, so this makes them anew and lists the file
    // as most recently used. It runs after a failed drawing too, so the row is not left without
    // its children.
    fetchMore(indexOfRow(row));
    return true;
}

void TDevCompareTreeModel::fetchAll(const QModelIndex &index)
{
    if (canFetchMore(index)) {
        fetchMore(index);
        // Released at once, because the queued release cannot run while this recursion holds the
        // event loop and the content of a whole directory would pile up. The file just fetched
        // stands last in m_kept if it holds anything, so it stays while its rows are walked.
        releaseBeyondBudget();
    }
    for (int r = 0; r < rowCount(index); ++r)
        fetchAll(this->index(r, 0, index));
}

TOracleModuleComparerBase *TDevCompareTreeModel::nodeAt(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    return row ? row->node : nullptr;
}

QModelIndex TDevCompareTreeModel::indexOfNode(const TOracleModuleComparerBase *node) const
{
    const Row *row = m_index.value(node, nullptr);
    return row ? indexOfRow(row) : QModelIndex();
}

quint64 TDevCompareTreeModel::idOf(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    return row ? row->id : 0;
}

QModelIndex TDevCompareTreeModel::indexOfId(quint64 id) const
{
    const Row *row = m_ids.value(id, nullptr);
    return row ? indexOfRow(row) : QModelIndex();
}

// Takes a subtree out of both lookup tables and collects its nodes, children before their parent.
// The rows themselves are left for the caller to remove.
void TDevCompareTreeModel::forget(Row *row, QList<TOracleModuleComparerBase *> &nodes)
{
    for (const auto &child : row->children)
        forget(child.get(), nodes);
    nodes << row->node;
    m_index.remove(row->node);
    m_ids.remove(row->id);
}

QList<TOracleModuleComparerBase *> TDevCompareTreeModel::removeRowAndSubtree(const QModelIndex &index)
{
    QList<TOracleModuleComparerBase *> nodes;
    Row *row = rowOf(index);
    if (!row || !row->parent)
        return nodes;
    Row *parent = row->parent;
    // The place is read before anything is erased, as both the signal and the erase need it. Later
    // siblings move up by one, so renumber has to run before the view asks again.
    const int position = row->position();
    beginRemoveRows(index.parent(), position, position);
    forget(row, nodes);
    parent->children.erase(parent->children.begin() + position);
    renumber(parent);
    endRemoveRows();
    // A file whose row goes is no longer counted: its node may be freed.
    for (const TOracleModuleComparerBase *node : nodes)
        if (const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(node))
            forgetKept(file);
    return nodes;
}

// Appends a node's rows after the existing children, without sorting them. With three children
// present and two new rows, places 3 to 4 are announced and the index of row 3 is returned. A
// dummy object can bring several rows or none; with none the result is an invalid index.
QModelIndex TDevCompareTreeModel::addSubtree(const QModelIndex &parent, TOracleModuleComparerBase *node)
{
    Row *parentRow = parent.isValid() ? rowOf(parent) : m_root.get();
    if (!parentRow)
        return {};
    // The new rows are built aside, then inserted in one step.
    Row staging;
    addHierarchical(&staging, node);
    if (staging.children.empty())
        return {};
    const int first = int(parentRow->children.size());
    beginInsertRows(parent, first, first + int(staging.children.size()) - 1);
    for (auto &child : staging.children) {
        child->parent = parentRow;
        child->at = int(parentRow->children.size());
        parentRow->children.push_back(std::move(child));
    }
    endInsertRows();
    return indexOfRow(parentRow->children[size_t(first)].get());
}

void TDevCompareTreeModel::collect(const Row *row, QList<QModelIndex> &out) const
{
    for (const auto &child : row->children) {
        out << indexOfRow(child.get());
        collect(child.get(), out);
    }
}

// Lists the rows made so far, parents before their children. Files not fetched yet appear without
// content, since nothing is loaded for this.
QList<QModelIndex> TDevCompareTreeModel::allRows() const
{
    QList<QModelIndex> out;
    collect(m_root.get(), out);
    return out;
}

TDevCompareTreeModel::Row *TDevCompareTreeModel::rowOf(const QModelIndex &index) const
{
    // The internal pointer is a Row only in indexes this model made, so those of another model are
    // turned away before the cast. An invalid index gives null, and callers for which it means the
    // top level use m_root instead.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Row *>(index.internalPointer());
}

QModelIndex TDevCompareTreeModel::indexOfRow(const Row *row, int column) const
{
    if (!row || !row->parent)
        return {};
    return createIndex(row->position(), column, const_cast<Row *>(row));
}

QModelIndex TDevCompareTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Row *parentRow = parent.isValid() ? rowOf(parent) : m_root.get();
    if (!parentRow || row < 0 || row >= int(parentRow->children.size()) || column < 0 || column >= dccColumnCount)
        return {};
    return createIndex(row, column, parentRow->children[size_t(row)].get());
}

QModelIndex TDevCompareTreeModel::parent(const QModelIndex &child) const
{
    const Row *row = rowOf(child);
    // Top-level rows hang below m_root, which the view must not see, so their parent is the
    // invalid index.
    if (!row || !row->parent || row->parent == m_root.get())
        return {};
    return indexOfRow(row->parent);
}

int TDevCompareTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only cells in the first column have children, as is usual for Qt tree models. A file not
    // fetched yet counts 0 rows here even though hasChildren may say yes.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Row *row = parent.isValid() ? rowOf(parent) : m_root.get();
    return row ? int(row->children.size()) : 0;
}

int TDevCompareTreeModel::columnCount(const QModelIndex &) const
{
    return dccColumnCount;
}

QString TDevCompareTreeModel::cellText(const TOracleModuleComparerBase *node, int column) const
{
    if (!node)
        return {};
    switch (column) {
    case dccName:
        // The flat display has lost the levels above a row, so the name column gives the path
        // instead; files and directories keep their plain name.
        if (m_flat && !isFileOrDirectory(node))
            return node->GetFlatPath();
        return node->DisplayName();
    case dccValueOld:
        return node->ValueOld();
    case dccValueBase:
        return node->ValueBase();
    case dccValueNew:
        return node->ValueNew();
    // The change columns have no text.
    default:
        return {};
    }
}

void TDevCompareTreeModel::rowChanged(const QModelIndex &index)
{
    // Covers the row from its first to its last column, whichever cell the index names; an invalid
    // index sends nothing.
    if (index.isValid())
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount(index.parent()) - 1));
}

QVariant TDevCompareTreeModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowOf(index);
    if (!row)
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // The view asks while it paints: a node that cannot give its text shows none.
    try {
        return cellText(row->node, index.column());
    } catch (const std::exception &) {
        return {};
    }
}

QVariant TDevCompareTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section number is the caption's place in m_captions, so the list has to stay in column
    // order. setHeaderData can replace the captions.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole
        && (section == dccChange || section == dccChange2))
        return int(Qt::AlignCenter);
    return {};
}

bool TDevCompareTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= m_captions.size())
        return false;
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TDevCompareTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
