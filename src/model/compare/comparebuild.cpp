// Filling a compare tree: matching the children of every node side by side, the change
// sets of each node, and the compare of property values and their lines.

#include "model/compare/comparehandler.h"

#include "model/diff/diffengine.h"
#include "model/diff/modulematch.h"
#include "model/tree/moduledirectory.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"

namespace comparebuild {

// Collects plain pointers in the order of the vector. Ownership stays with the vector, so the list
// must not outlive the entries.
template <class Item, class Owned>
QList<Item *> itemsOf(const std::vector<std::unique_ptr<Owned>> &owned)
{
    QList<Item *> items;
    items.reserve(qsizetype(owned.size()));
    for (const auto &entry : owned)
        items.append(entry.get());
    return items;
}

// The cast is unchecked: the caller must know from the kind of compare node that the item is a
// module object. A null item gives an empty list.
QList<TOracleModuleNode *> nodesOf(const TOracleModuleBase *item)
{
    const auto *object = static_cast<const TOracleModuleObject *>(item);
    return object ? itemsOf<TOracleModuleNode>(object->Nodes()) : QList<TOracleModuleNode *>();
}

QList<TOracleModuleProperty *> propertiesOf(const TOracleModuleBase *item)
{
    const auto *object = static_cast<const TOracleModuleObject *>(item);
    return object ? itemsOf<TOracleModuleProperty>(object->Properties()) : QList<TOracleModuleProperty *>();
}

// Here the item must be a tree node, not an object; callers reach this only from the branch for
// TOracleModuleComparerNode.
QList<TOracleModuleObject *> objectsOf(const TOracleModuleBase *item)
{
    const auto *node = static_cast<const TOracleModuleNode *>(item);
    return node ? itemsOf<TOracleModuleObject>(node->Objects()) : QList<TOracleModuleObject *>();
}

// Expects a directory item or null, again without a check of the type.
QList<TOracleModuleDirectory *> directoriesOf(const TOracleModuleBase *item)
{
    const auto *dir = static_cast<const TOracleModuleDirectory *>(item);
    return dir ? itemsOf<TOracleModuleDirectory>(dir->Directories()) : QList<TOracleModuleDirectory *>();
}

QList<TOracleModuleFile *> filesOf(const TOracleModuleBase *item)
{
    const auto *dir = static_cast<const TOracleModuleDirectory *>(item);
    return dir ? itemsOf<TOracleModuleFile>(dir->Files()) : QList<TOracleModuleFile *>();
}

// Whether the properties of two or three objects hold the same numbers in the same order
// in modules of one type: their names then agree one by one, so matching them by name
// pairs them by position, and that pairing needs no names.
bool sameNumbers(const TOracleModuleBase *first, const QList<TOracleModuleProperty *> &firstProperties,
                 const TOracleModuleBase *second, const QList<TOracleModuleProperty *> &secondProperties)
{
    // Both items must be non-null. Order matters as well as content: numbers 4, 9, 12 against 4,
    // 12, 9 fail at index 1, and the caller then matches by name.
    if (first->ModuleType() != second->ModuleType() || firstProperties.size() != secondProperties.size())
        return false;
    for (qsizetype i = 0; i < firstProperties.size(); ++i)
        if (firstProperties[i]->d2xp() != secondProperties[i]->d2xp())
            return false;
    return true;
}

// The item of a matched row at a side.
template <class Item>
Item *rowItem(const TOracleModuleComparerMatch<Item> &row, int position)
{
    switch (position) {
    case omotOld: return row.ObjectOld;
    case omotNew: return row.ObjectNew;
    default: return row.ObjectBase;
    }
}

// A property value as aligned lines: the plain lines with their highlighted twins.
TDiffItemList valueLines(const TOracleModuleProperty *property)
{
    // A missing property counts as a value without lines.
    if (!property)
        return TDiffItemList();
    try {
        return TDiffItemList(property->DisplayValue(), property->DisplayValueHL());
    } catch (const DiffException &) {
        // Highlighting that changed the line count cannot stand beside the lines.
        return TDiffItemList(property->DisplayValue());
    }
}

// A null entry is a gap left by the alignment and becomes a null line, so callers can pass both
// kinds of entry without testing first. The caller owns the result.
std::unique_ptr<TOracleModuleLine> lineOf(TOracleModuleProperty *property, const TDiffItem *entry)
{
    if (!entry)
        return nullptr;
    return std::make_unique<TOracleModuleLine>(property, entry->Text, entry->HTML, entry->Line);
}

// Whether a row lies within adjoining lines of a change: some row of the window
// around it is a change (an empty entry in any list or a changed entry).
bool isAdjoining(int row, int adjoining, int rowCount, const std::vector<const TDiffItemList *> &lists,
                 const std::vector<const TDiffItemList *> &changeLists)
{
    if (adjoining <= 0)
        return false;
    // The window is cut off at both ends of the lists. Row 1 with 3 adjoining lines in 10 rows
    // looks at rows 0 to 4.
    const int from = std::max(0, row - adjoining);
    const int to = std::min(rowCount - 1, row + adjoining);
    for (int r = from; r <= to; ++r) {
        // Gaps are looked for first, because the loop after this one dereferences the entries.
        // Every list in changeLists must therefore also be in lists.
        for (const TDiffItemList *list : lists)
            if (!list->Items(r))
                return true;
        for (const TDiffItemList *list : changeLists)
            if (list->Items(r)->Change != ckNone)
                return true;
    }
    return false;
}

} // namespace comparebuild

using comparebuild::rowItem;

// Fills the tree below one compare node. The number of sides that hold an item picks the build
// step, and that step adds the children and calls back here for each of them, so the tree grows
// depth first. Position flags must be set on a node before it is passed in, since they are turned
// into change marks at the end.
void TOracleModuleComparerBaseHandler::BuildCompareTree(TOracleModuleComparerBase *node)
{
    for (int p = omotOld; p <= omotBase; ++p)
        IndexItem(node->GetModuleObjectByPos(p), node);
    // Positions are collected in the order of the loop, so a base item comes last. buildTwoSides
    // relies on this when it tests only its second position for the base.
    std::vector<int> present;
    for (int p = omotOld; p <= omotBase; ++p)
        if (node->GetModuleObjectByPos(p))
            present.push_back(p);
    // Properties first: they are most of the nodes.
    const bool known = dynamic_cast<TOracleModuleComparerProperty *>(node)
                       || dynamic_cast<TOracleModuleComparerObject *>(node)
                       || dynamic_cast<TOracleModuleComparerNode *>(node)
                       || dynamic_cast<TOracleModuleComparerDirectory *>(node);
    if (!known)
        throw OracleModuleComparerException(QStringLiteral("Internal Error, Unhandled object type in compare-added"));
    if (present.size() == 1)
        buildOneSide(node, present.front());
    else if (present.size() == 2)
        buildTwoSides(node, present.front(), present.back());
    else if (present.size() == 3)
        buildThreeSides(node);
    // Added with |= after the build step, because the property compares assign the change sets
    // outright and would wipe a mark set earlier.
    if (node->ChangePos())
        node->m_changes |= mcPositionChanged;
    if (node->ChangePos2())
        node->m_changes2 |= mcPositionChanged;
    // By now the whole subtree has been built, and each node in it has already gone through this
    // same call.
    node->UpdateParentChanges(false);
}

// Handles an item found on one side only. Its children can exist on that side only as well, so the
// recursion comes back here with the same position until nothing is left below. A property ends
// the descent and gets no lines, as there is no other value to compare it with.
void TOracleModuleComparerBaseHandler::buildOneSide(TOracleModuleComparerBase *node, int s)
{
    // In a three-way compare the first set describes old against base and the second new against
    // base. An item only in old was added there and leaves the second set empty; an item only in
    // the base was deleted on both sides.
    if (m_is3Way) {
        if (s == omotOld)
            node->setSets(mcAdded, {});
        else if (s == omotNew)
            node->setSets({}, mcAdded);
        else
            node->setSets(mcDeleted, mcDeleted);
    } else if (s == omotOld) {
        // In a two-way compare the direction runs from old to new, so an item only in old is a
        // deletion.
        node->setSets(mcDeleted, {});
    } else if (s == omotNew) {
        node->setSets(mcAdded, {});
    }
    TOracleModuleBase *item = node->GetModuleObjectByPos(s);
    if (auto *object = dynamic_cast<TOracleModuleComparerObject *>(node)) {
        for (TOracleModuleNode *child : comparebuild::nodesOf(item))
            BuildCompareTree(object->AddNode(child, s));
        for (TOracleModuleProperty *child : comparebuild::propertiesOf(item))
            BuildCompareTree(object->AddProperty(child, s));
    } else if (auto *list = dynamic_cast<TOracleModuleComparerNode *>(node)) {
        for (TOracleModuleObject *child : comparebuild::objectsOf(item))
            BuildCompareTree(list->AddObject(child, s));
    } else if (auto *dir = dynamic_cast<TOracleModuleComparerDirectory *>(node)) {
        for (TOracleModuleDirectory *child : comparebuild::directoriesOf(item))
            BuildCompareTree(dir->AddDirectory(child, s));
        for (TOracleModuleFile *child : comparebuild::filesOf(item))
            BuildCompareTree(dir->AddFile(child, s));
    }
}

// Handles an item present at exactly two positions, with p1 before p2. In a three-way compare
// either of them may be old or new at p1, while p2 is new or the base.
void TOracleModuleComparerBaseHandler::buildTwoSides(TOracleModuleComparerBase *node, int p1, int p2)
{
    // The absent side explains the change. Old and new without a base means both added the item;
    // old and base without new means new deleted it, which goes into the second set.
    if (m_is3Way) {
        if (p2 != omotBase)
            node->setSets(mcAdded, mcAdded);
        else if (p1 == omotOld)
            node->setSets({}, mcDeleted);
        else
            node->setSets(mcDeleted, {});
    }
    TOracleModuleBase *x1 = node->GetModuleObjectByPos(p1);
    TOracleModuleBase *x2 = node->GetModuleObjectByPos(p2);
    if (auto *property = dynamic_cast<TOracleModuleComparerProperty *>(node)) {
        compareProperty2Way(property, static_cast<TOracleModuleProperty *>(x1), p1,
                            static_cast<TOracleModuleProperty *>(x2), p2);
    } else if (auto *object = dynamic_cast<TOracleModuleComparerObject *>(node)) {
        // The matcher's old and new mean its first and second list, not the sides of the compare.
        // With new against base, row.ObjectNew is the base item, so the positions p1 and p2 must
        // be passed along. A row without a partner has one null item and takes the one-side path
        // in the recursion.
        for (const auto &row : MatchModuleObjects(comparebuild::nodesOf(x1), comparebuild::nodesOf(x2)))
            BuildCompareTree(object->AddNode(row.ObjectOld, p1, row.ObjectNew, p2));
        const QList<TOracleModuleProperty *> properties1 = comparebuild::propertiesOf(x1);
        const QList<TOracleModuleProperty *> properties2 = comparebuild::propertiesOf(x2);
        // Equal number sequences allow pairing by index, which skips the matching by name and lets
        // the room for the children be reserved up front.
        if (comparebuild::sameNumbers(x1, properties1, x2, properties2)) {
            object->ReserveProperties(size_t(properties1.size()));
            for (qsizetype i = 0; i < properties1.size(); ++i)
                BuildCompareTree(object->AddProperty(properties1[i], p1, properties2[i], p2));
        } else {
            for (const auto &row : MatchModuleObjects(properties1, properties2))
                BuildCompareTree(object->AddProperty(row.ObjectOld, p1, row.ObjectNew, p2));
        }
    } else if (auto *list = dynamic_cast<TOracleModuleComparerNode *>(node)) {
        for (const auto &row : MatchModuleObjects(comparebuild::objectsOf(x1), comparebuild::objectsOf(x2))) {
            TOracleModuleComparerObject *child = list->AddObject(row.ObjectOld, p1, row.ObjectNew, p2);
            // A move is measured against the base in a three-way compare: old uses the first flag,
            // new the second. With old and new but no base there is no reference order, so the
            // row's flag is dropped.
            if (row.ChangePos) {
                if (p2 == omotBase)
                    (p1 == omotOld ? child->m_changePos : child->m_changePos2) = true;
                else if (!m_is3Way)
                    child->m_changePos = true;
            }
            // Comes after the flags, because BuildCompareTree reads them to set mcPositionChanged.
            BuildCompareTree(child);
        }
    } else if (auto *dir = dynamic_cast<TOracleModuleComparerDirectory *>(node)) {
        // Directories and files are paired by file name and, unlike objects, carry no position
        // change.
        for (const auto &row : MatchFileNames(comparebuild::directoriesOf(x1), comparebuild::directoriesOf(x2)))
            BuildCompareTree(dir->AddDirectory(row.ObjectOld, p1, row.ObjectNew, p2));
        for (const auto &row : MatchFileNames(comparebuild::filesOf(x1), comparebuild::filesOf(x2)))
            BuildCompareTree(dir->AddFile(row.ObjectOld, p1, row.ObjectNew, p2));
    }
}

// Handles an item present on all three sides. Its presence is no change in itself, so no sets are
// assigned for the node as a whole; differences come from property values, moves and the children.
void TOracleModuleComparerBaseHandler::buildThreeSides(TOracleModuleComparerBase *node)
{
    TOracleModuleBase *o = node->GetModuleObjectByPos(omotOld);
    TOracleModuleBase *n = node->GetModuleObjectByPos(omotNew);
    TOracleModuleBase *b = node->GetModuleObjectByPos(omotBase);
    using namespace comparebuild;
    if (auto *property = dynamic_cast<TOracleModuleComparerProperty *>(node)) {
        compareProperty3Way(property);
    } else if (auto *object = dynamic_cast<TOracleModuleComparerObject *>(node)) {
        for (const auto &row : MatchModuleObjects3Way(nodesOf(o), nodesOf(n), nodesOf(b)))
            BuildCompareTree(object->AddNode(row.ObjectOld, row.ObjectNew, row.ObjectBase));
        const QList<TOracleModuleProperty *> oldProperties = propertiesOf(o);
        const QList<TOracleModuleProperty *> newProperties = propertiesOf(n);
        const QList<TOracleModuleProperty *> baseProperties = propertiesOf(b);
        // Comparing each side with the base is enough: if both agree with it, they agree with each
        // other, and one index serves all three lists.
        if (sameNumbers(o, oldProperties, b, baseProperties) && sameNumbers(n, newProperties, b, baseProperties)) {
            object->ReserveProperties(size_t(baseProperties.size()));
            for (qsizetype i = 0; i < baseProperties.size(); ++i)
                BuildCompareTree(object->AddProperty(oldProperties[i], newProperties[i], baseProperties[i]));
        } else {
            for (const auto &row : MatchModuleObjects3Way(oldProperties, newProperties, baseProperties))
                BuildCompareTree(object->AddProperty(row.ObjectOld, row.ObjectNew, row.ObjectBase));
        }
    } else if (auto *list = dynamic_cast<TOracleModuleComparerNode *>(node)) {
        for (const auto &row : MatchModuleObjects3Way(objectsOf(o), objectsOf(n), objectsOf(b))) {
            TOracleModuleComparerObject *child = list->AddObject(row.ObjectOld, row.ObjectNew, row.ObjectBase);
            // The three-way matcher reports the move of each side separately, so both flags are
            // copied as they are, again before the child is built.
            child->m_changePos = row.ChangePos;
            child->m_changePos2 = row.ChangePos2;
            BuildCompareTree(child);
        }
    } else if (auto *dir = dynamic_cast<TOracleModuleComparerDirectory *>(node)) {
        for (const auto &row : MatchFileNames3Way(directoriesOf(o), directoriesOf(n), directoriesOf(b)))
            BuildCompareTree(dir->AddDirectory(row.ObjectOld, row.ObjectNew, row.ObjectBase));
        for (const auto &row : MatchFileNames3Way(filesOf(o), filesOf(n), filesOf(b)))
            BuildCompareTree(dir->AddFile(row.ObjectOld, row.ObjectNew, row.ObjectBase));
    }
}

void TOracleModuleComparerBaseHandler::compareProperty2Way(TOracleModuleComparerProperty *node,
                                                           TOracleModuleProperty *P1, int p1,
                                                           TOracleModuleProperty *P2, int p2)
{
    const bool differ = P1->isValueDifferent(P2, m_caseInsensitive, m_ignoreWhitespace, m_ignoreComments);
    // Properties with equal values still count as changed when their change types differ, unless
    // inheritance is to be ignored.
    if (differ || (!m_ignorePropertyInheritance && P1->ChangeType() != P2->ChangeType())) {
        if (!m_is3Way || (p1 == omotOld && p2 == omotBase))
            node->m_changes = mcChanged;
        else
            node->m_changes2 = mcChanged;
    }
    // A difference in change type alone yields no lines, since the texts are the same. One
    // multiline value is enough to ask for them.
    if (!differ || !(P1->IsMultiline() || P2->IsMultiline()))
        return;

    TDiffItemList list1 = comparebuild::valueLines(P1);
    TDiffItemList list2 = comparebuild::valueLines(P2);
    TDiff().CompareItems(list1, list2, m_caseInsensitive, false, m_adjoiningLines);
    // Against a base the direction turns: a line only the base has was removed on
    // the other side, a line the base lacks was added there.
    const bool againstBase = m_is3Way && p2 == omotBase;
    // The alignment leaves both lists with the same number of rows and a null entry where a side
    // lacks the line, so one count serves both. Lines a, b, c against a, c give the rows a-a,
    // b-gap, c-c.
    const int rows = list1.Count();
    for (int r = 0; r < rows; ++r) {
        const TDiffItem *e1 = list1[r];
        const TDiffItem *e2 = list2[r];
        // Both sides have the line. A modified pair is always listed, an equal pair only when it
        // lies near a change; other equal lines are left out of the tree.
        if (e1 && e2) {
            if (e1->Change == ckModify)
                node->AddLine(QStringLiteral("(line changed)"), comparebuild::lineOf(P1, e1), p1,
                              comparebuild::lineOf(P2, e2), p2, mcChanged, {});
            else if (comparebuild::isAdjoining(r, m_adjoiningLines, rows, {&list1, &list2}, {&list1}))
                node->AddLine(QStringLiteral("(adjoining line)"), comparebuild::lineOf(P1, e1), p1,
                              comparebuild::lineOf(P2, e2), p2, {}, {});
        } else if (e2) {
            // In a two-way compare a line found only in the second value was added. If that second
            // value is the base, the same row means the other side deleted the line.
            const bool added = !againstBase;
            TOracleModuleComparerLine *line = node->AddLine(
                added ? QStringLiteral("(line added)") : QStringLiteral("(line deleted)"), nullptr, p1,
                added ? mcAdded : mcDeleted);
            // The line was created with an empty place at p1; its text belongs to the second
            // position.
            line->SetLine(comparebuild::lineOf(P2, e2), p2);
        } else if (e1) {
            // The mirror case: a line only in the first value is a deletion, or an addition when
            // the second value is the base.
            const bool deleted = !againstBase;
            node->AddLine(deleted ? QStringLiteral("(line deleted)") : QStringLiteral("(line added)"),
                          comparebuild::lineOf(P1, e1), p1, deleted ? mcDeleted : mcAdded);
        }
    }
}

// Judges old and new separately against the base and never against each other. All three
// properties must be present, which holds because buildThreeSides is reached only with three
// items.
void TOracleModuleComparerBaseHandler::compareProperty3Way(TOracleModuleComparerProperty *node)
{
    TOracleModuleProperty *O = node->PropertyOld();
    TOracleModuleProperty *N = node->PropertyNew();
    TOracleModuleProperty *B = node->PropertyBase();
    const bool a = O->isValueDifferent(B, m_caseInsensitive, m_ignoreWhitespace, m_ignoreComments);
    const bool b = N->isValueDifferent(B, m_caseInsensitive, m_ignoreWhitespace, m_ignoreComments);
    // With old 10, base 10 and new 12, and equal change types, only the second set is marked.
    if (a || (!m_ignorePropertyInheritance && O->ChangeType() != B->ChangeType()))
        node->m_changes = mcChanged;
    if (b || (!m_ignorePropertyInheritance && N->ChangeType() != B->ChangeType()))
        node->m_changes2 = mcChanged;
    // A changed value on one side is enough for lines, and so is one multiline value among the
    // three.
    if (!(a || b) || !(O->IsMultiline() || N->IsMultiline() || B->IsMultiline()))
        return;

    TDiffItemList lo = comparebuild::valueLines(O);
    TDiffItemList lb = comparebuild::valueLines(B);
    TDiffItemList ln = comparebuild::valueLines(N);
    // The base goes in the middle, between old and new. Afterwards one row number addresses the
    // same line in all three lists.
    TDiff().CompareItems(lo, lb, ln, m_caseInsensitive, false, m_adjoiningLines);
    const int rows = lb.Count();
    for (int r = 0; r < rows; ++r) {
        const TDiffItem *eo = lo[r];
        const TDiffItem *eb = lb[r];
        const TDiffItem *en = ln[r];
        if (eo && eb && en) {
            // Each side's own entry tells whether that side changed the line: the
            // base entry carries the marks of both alignments.
            const bool oldChanged = eo->Change == ckModify;
            const bool newChanged = en->Change == ckModify;
            // A line changed on one side only marks that side's set and leaves the other empty,
            // but the texts of all three sides are kept for display.
            if (oldChanged || newChanged)
                node->AddLine(QStringLiteral("(line changed)"), comparebuild::lineOf(O, eo),
                              comparebuild::lineOf(N, en), comparebuild::lineOf(B, eb),
                              oldChanged ? TOracleModuleComparerChanges(mcChanged) : TOracleModuleComparerChanges(),
                              newChanged ? TOracleModuleComparerChanges(mcChanged) : TOracleModuleComparerChanges());
            else if (comparebuild::isAdjoining(r, m_adjoiningLines, rows, {&lo, &lb, &ln}, {&lo, &lb, &ln}))
                node->AddLine(QStringLiteral("(adjoining line)"), comparebuild::lineOf(O, eo),
                              comparebuild::lineOf(N, en), comparebuild::lineOf(B, eb), {}, {});
        } else if (eb) {
            // The base has the line and at least one side lacks it. A side that still has it
            // passes its text on, a missing one becomes a null line.
            node->AddLine(QStringLiteral("(line deleted)"), comparebuild::lineOf(O, eo), comparebuild::lineOf(N, en),
                          comparebuild::lineOf(B, eb), mcDeleted, mcDeleted);
        } else {
            // Without a base entry the line comes from old, new or both, and the base place stays
            // null.
            node->AddLine(QStringLiteral("(line added)"), comparebuild::lineOf(O, eo), comparebuild::lineOf(N, en),
                          nullptr, mcAdded, mcAdded);
        }
    }
}
