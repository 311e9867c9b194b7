/*
 * Builds and keeps the tree that lines up the old, new and base versions of Oracle modules:
 * folders hold files, files and other objects hold nodes and properties, nodes hold objects, and
 * properties hold lines. Parents own their children; module items on the sides are merely pointed
 * to, except that a line owns its texts. addOwned enters the items in the handler's index and the
 * base destructor takes them out, so the handler must outlive the nodes. Two change sets per node
 * travel upwards as child bits along PropagationParent. The handler also supplies the compare
 * options.
 */
#include "model/compare/comparenodes.h"

#include "core/text/stringcollection.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparetext.h"
#include "model/tree/moduledirectory.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "shared_resources/formsharedcomponents.h"

#include <QFileInfo>

#include <algorithm>

namespace comparenodes {

// The child bits that a node's own bits (and its position flag) give its ancestors.
TOracleModuleComparerChanges childBitsFor(TOracleModuleComparerChanges own, bool changePos)
{
    // The position flag counts by itself, without mcPositionChanged in the set: mcAdded with
    // changePos true gives mcChildAdded and mcChildPositionChanged. Child bits already in the set
    // are not looked at here; childUnion carries those upwards.
    TOracleModuleComparerChanges bits;
    if (own & mcAdded)
        bits |= mcChildAdded;
    if (own & mcDeleted)
        bits |= mcChildDeleted;
    if (own & mcChanged)
        bits |= mcChildChanged;
    if (own & mcError)
        bits |= mcChildError;
    if (changePos || (own & mcPositionChanged))
        bits |= mcChildPositionChanged;
    return bits;
}

template <class Item>
Item *sideAs(const TOracleModuleComparerBase *node, int position)
{
    // The cast is not checked, so the caller must name the class that the node's sides really
    // hold. An empty side gives null, and a position out of range throws.
    return static_cast<Item *>(node->GetModuleObjectByPos(position));
}

template <class Item>
Item *representativeAs(const TOracleModuleComparerBase *node)
{
    return static_cast<Item *>(node->RepresentativeObject());
}

// The file name of a side without its folder.
QString fileSideName(const TOracleModuleBase *item)
{
    // Checked casts, because this serves files and folders alike; an item that is neither gets the
    // null string at the end.
    if (const auto *file = dynamic_cast<const TOracleModuleFile *>(item))
        return QFileInfo(file->Filename()).fileName();
    if (const auto *dir = dynamic_cast<const TOracleModuleDirectory *>(item)) {
        // QFileInfo::fileName gives nothing for a path that ends in a separator, so trailing ones
        // are cut off first: "forms/old//" becomes "forms/old" and is shown as "/old". One
        // character is kept, so a bare "/" does not shrink to nothing.
        QString name = dir->DirectoryName();
        while (name.size() > 1 && (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))))
            name.chop(1);
        return QLatin1Char('/') + QFileInfo(name).fileName();
    }
    return {};
}

// The present sides' names; a side without an item stays null.
std::array<QString, 3> sideNames(const TOracleModuleComparerBase *node)
{
    std::array<QString, 3> names;
    for (int p = omotOld; p <= omotBase; ++p)
        if (TOracleModuleBase *item = node->GetModuleObjectByPos(p)) {
            // Null is how ComparerJoinedSideNames recognises an absent side. A present item
            // without a name therefore gets a string that is not null, so that it still counts as
            // a side.
            const QString name = fileSideName(item);
            names[size_t(p)] = name.isNull() ? QStringLiteral("") : name;
        }
    return names;
}

} // namespace comparenodes

using comparenodes::representativeAs;
using comparenodes::sideAs;

// Guards the three-entry side arrays, which are indexed directly by position: 0 for old, 1 for
// new, 2 for base. Values such as -1 or 3 throw before an array is touched.
void CheckComparerPosition(int position)
{
    if (position < omotOld || position > omotBase)
        throw OracleModuleComparerException(QStringLiteral("unknown object position, only old/new/base are valid!"));
}

// Joins the names of the present sides and shows a single name where they agree. With two sides,
// old "a.fmb" and new "b.fmb" give "a.fmb<>b.fmb", while two equal names give just "a.fmb".
// Without a present side the result is a null string.
QString ComparerJoinedSideNames(const std::array<QString, 3> &names)
{
    std::vector<int> present;
    for (int p = omotOld; p <= omotBase; ++p)
        if (!names[size_t(p)].isNull())
            present.push_back(p);
    if (present.empty())
        return {};
    const QString &o = names[omotOld];
    if (present.size() == 3) {
        // With three sides, one differing name is enough to have all three written, the base in
        // the middle: old "a", new "b" and base "a" give "a<>a<>b".
        if (o == names[omotNew] && o == names[omotBase])
            return o;
        return o + QStringLiteral("<>") + names[omotBase] + QStringLiteral("<>") + names[omotNew];
    }
    // The first present side in the order old, new, base; the last in the order base, new, old.
    const QString &first = names[size_t(present.front())];
    const QString &last = names[size_t(present.back())];
    if (first == last)
        return first;
    return first + QStringLiteral("<>") + last;
}

// ---------------------------------------------------------------- TOracleModuleComparerBase

TOracleModuleComparerBase::TOracleModuleComparerBase(TOracleModuleComparerBaseHandler *ModComparer,
                                                     TOracleModuleComparerBase *parentobj, TOracleModuleBase *obold,
                                                     TOracleModuleBase *obnew, TOracleModuleBase *obbase)
    : m_comparer(ModComparer), m_parent(parentobj), m_sides{obold, obnew, obbase}
{
}

// Takes the items out of the handler's index, so that it does not keep pointing to a node that is
// gone. The side pointers are passed on as they stand, which is why a line clears its sides before
// its texts go.
TOracleModuleComparerBase::~TOracleModuleComparerBase()
{
    if (m_comparer)
        for (TOracleModuleBase *item : m_sides)
            if (item)
                m_comparer->UnindexItem(item, this);
}

void TOracleModuleComparerBase::AddChildObjects(QList<TOracleModuleComparerBase *> &) const
{
}

QString TOracleModuleComparerBase::ImageFilename() const
{
    return FormSharedComponents().GetImageFilename(ImageIndex());
}

QString TOracleModuleComparerBase::ImageFilenameOld() const
{
    return FormSharedComponents().GetImageFilename(ImageIndexOld());
}

QString TOracleModuleComparerBase::ImageFilenameNew() const
{
    return FormSharedComponents().GetImageFilename(ImageIndexNew());
}

QString TOracleModuleComparerBase::ImageFilenameBase() const
{
    return FormSharedComponents().GetImageFilename(ImageIndexBase());
}

// The node's own flag is enough; otherwise one changed item on a present side decides. This is
// separate from the change sets: a node whose sides differ can still answer false.
bool TOracleModuleComparerBase::IsChanged() const
{
    if (m_isChanged)
        return true;
    return std::any_of(m_sides.begin(), m_sides.end(), [](const TOracleModuleBase *item) {
        return item && item->IsChanged();
    });
}

bool TOracleModuleComparerBase::IsView() const
{
    for (const TOracleModuleBase *side : m_sides)
        if (side && side->IsView())
            return true;
    return false;
}

TOracleModuleBase *TOracleModuleComparerBase::GetModuleObjectByPos(int position) const
{
    CheckComparerPosition(position);
    return m_sides[size_t(position)];
}

// Stores the pointer and nothing else: the handler's index and the change sets stay as they are.
// Null empties the side. SetAddModuleObjectByPos also enters the item in the index, and ReCompare
// brings the marks up to date.
void TOracleModuleComparerBase::SetModuleObjectByPos(TOracleModuleBase *obj, int position)
{
    CheckComparerPosition(position);
    m_sides[size_t(position)] = obj;
}

void TOracleModuleComparerBase::SetAddModuleObjectByPos(TOracleModuleBase *obj, int position)
{
    SetModuleObjectByPos(obj, position);
    if (obj && m_comparer)
        m_comparer->IndexItem(obj, this);
}

// A null obj is never found; without that test it would match the first empty side. pos is written
// on success only, so the caller must look at the result before using it.
bool TOracleModuleComparerBase::GetModulePosByObject(const TOracleModuleBase *obj, int &pos) const
{
    for (int p = omotOld; p <= omotBase; ++p)
        if (obj && m_sides[size_t(p)] == obj) {
            pos = p;
            return true;
        }
    return false;
}

// Looks in the order old, new, base, while RepresentativeObject goes the other way. On a node with
// old and base, this gives the old item and RepresentativeObject the base one, so the two are not
// interchangeable.
TOracleModuleBase *TOracleModuleComparerBase::GetAnyModuleObject() const
{
    for (TOracleModuleBase *item : m_sides)
        if (item)
            return item;
    return nullptr;
}

// Base first, then new, then old. The derived classes take names, types and images from this item,
// so what they show can change when a side of higher rank is filled or emptied. Null when no side
// is present.
TOracleModuleBase *TOracleModuleComparerBase::RepresentativeObject() const
{
    for (int p = omotBase; p >= omotOld; --p)
        if (m_sides[size_t(p)])
            return m_sides[size_t(p)];
    return nullptr;
}

int TOracleModuleComparerBase::ModuleObjectCount() const
{
    return int(std::count_if(m_sides.begin(), m_sides.end(), [](const TOracleModuleBase *item) { return item; }));
}

bool TOracleModuleComparerBase::Is3Way() const
{
    // Without a handler a node counts as two-way.
    return m_comparer && m_comparer->Is3WayCompare();
}

TOracleModuleType TOracleModuleComparerBase::ModuleType() const
{
    return m_comparer ? m_comparer->ModuleType() : mtUnknown;
}

// Starts above the node, so a file does not find itself. A folder gets null too, since its parents
// are folders.
TOracleModuleComparerFile *TOracleModuleComparerBase::ParentFile() const
{
    for (TOracleModuleComparerBase *node = m_parent; node; node = node->m_parent)
        if (auto *file = dynamic_cast<TOracleModuleComparerFile *>(node))
            return file;
    return nullptr;
}

// --- change sets

void TOracleModuleComparerBase::SetChanges(TOracleModuleComparerChanges value)
{
    // An equal value spares the walk up. A real change recalculates the ancestors instead of
    // adding bits to them, because the new value may have lost some that they still show.
    if (value == m_changes)
        return;
    m_changes = value;
    UpdateParentChanges(true);
}

// The second set, which ReCompare fills with new against base in a three-way compare. In a two-way
// compare it gets no added, deleted or changed mark from the sides.
void TOracleModuleComparerBase::SetChanges2(TOracleModuleComparerChanges value)
{
    if (value == m_changes2)
        return;
    m_changes2 = value;
    UpdateParentChanges(true);
}

// Translates the node's own marks into what its parent shows; with second true, the second set and
// m_changePos2 are read. Child bits that the node carries itself are not part of this, so
// childUnion adds them separately.
TOracleModuleComparerChanges TOracleModuleComparerBase::childBitsOf(bool second) const
{
    TOracleModuleComparerChanges bits = second ? comparenodes::childBitsFor(m_changes2, m_changePos2)
                                               : comparenodes::childBitsFor(m_changes, m_changePos);
    // A file that went through its compare counts as a changed child of its folder
    // when it carries any mark.
    if (!second && (m_changes || m_changes2))
        if (const auto *file = dynamic_cast<const TOracleModuleComparerFile *>(this); file && file->m_compared)
            bits |= mcChildChanged;
    return bits;
}

// Collects what the children contribute; the callers pass both sets in empty. A child with
// mcChanged and mcChildAdded brings its whole set plus mcChildChanged, of which mcChildChanged and
// mcChildAdded remain after the mask at the end.
void TOracleModuleComparerBase::childUnion(TOracleModuleComparerChanges &bits1,
                                           TOracleModuleComparerChanges &bits2) const
{
    for (TOracleModuleComparerBase *child : GetAllChildObjects()) {
        bits1 |= child->m_changes | child->childBitsOf(false);
        bits2 |= child->m_changes2 | child->childBitsOf(true);
    }
    // A changed picture is a change below the canvas or tab page it shows.
    if (m_comparer)
        for (const TOracleModuleComparerBase *picture : m_comparer->CanvasesShowing(this)) {
            if (picture->Changes() & mcChanged)
                bits1 |= mcChildChanged;
            if (picture->Changes2() & mcChanged)
                bits2 |= mcChildChanged;
        }
    // The children's sets were merged in whole, so their own bits have to go. Without the mask, an
    // added child would make its parent look added too.
    bits1 &= ChildChangeBits;
    bits2 &= ChildChangeBits;
}

// Keeps the own bits and replaces the child bits by the children's union, so marks can disappear
// as well as appear. The members are written directly, not through SetChanges, since
// UpdateParentChanges does the walk upwards and uses the result to know when to stop.
bool TOracleModuleComparerBase::RecalcChildBits()
{
    TOracleModuleComparerChanges union1;
    TOracleModuleComparerChanges union2;
    childUnion(union1, union2);
    // A file's own error stays; the child bits come from the children alone.
    const TOracleModuleComparerChanges new1 = (m_changes & OwnChangeBits) | union1;
    const TOracleModuleComparerChanges new2 = (m_changes2 & OwnChangeBits) | union2;
    const bool changed = new1 != m_changes || new2 != m_changes2;
    m_changes = new1;
    m_changes2 = new2;
    return changed;
}

// Two ways up: with recalc the ancestors are rebuilt from their children, which can also remove
// bits. Without it bits are just added; that visits no siblings, but is right only if this node
// has lost no bit.
void TOracleModuleComparerBase::UpdateParentChanges(bool recalc)
{
    // An ancestor that stays the same has nothing new to pass on, so the walk ends there.
    if (recalc) {
        // Bits that went away must go from every ancestor that only had them from here.
        for (TOracleModuleComparerBase *p = PropagationParent(); p; p = p->PropagationParent())
            if (!p->RecalcChildBits())
                break;
        return;
    }
    AddToAncestors(childBitsOf(false), childBitsOf(true));
}

// ORs the given child bits into the ancestors' sets. Stopping at an ancestor that has them relies
// on those above it having them too; code that sets child bits without going further up would
// break this. For instance, the walk from a second changed property of an object ends at that
// object, where mcChildChanged is already set.
void TOracleModuleComparerBase::AddToAncestors(TOracleModuleComparerChanges bits1,
                                               TOracleModuleComparerChanges bits2)
{
    for (TOracleModuleComparerBase *p = PropagationParent(); p; p = p->PropagationParent()) {
        // These are the bits that p lacks. The walk goes on while either of the two sets still
        // gains something.
        const TOracleModuleComparerChanges add1 = bits1 & ~p->m_changes;
        const TOracleModuleComparerChanges add2 = bits2 & ~p->m_changes2;
        if (!add1 && !add2)
            break;
        p->m_changes |= add1;
        p->m_changes2 |= add2;
    }
}

// Derives both sets anew from the sides, the position flags and the children. In a two-way compare
// c1 is new as seen from old, so an item in new alone is mcAdded. In a three-way compare c1 is old
// and c2 is new, both seen from the base: an unchanged item that is missing in new leaves c1 empty
// and gives mcDeleted in c2.
void TOracleModuleComparerBase::ReCompare()
{
    const TOracleModuleBase *o = m_sides[omotOld];
    const TOracleModuleBase *n = m_sides[omotNew];
    const TOracleModuleBase *b = m_sides[omotBase];
    TOracleModuleComparerChanges c1;
    TOracleModuleComparerChanges c2;
    // side is the reference and other is what is held against it, so a missing other means
    // deleted. Values are compared for properties alone; other kinds with both sides present get
    // no mark here and show a change through the bits of their children.
    auto versus = [this](const TOracleModuleBase *side, const TOracleModuleBase *other, int sidePos, int otherPos) {
        TOracleModuleComparerChanges c;
        if (side && !other)
            c = mcDeleted;
        else if (!side && other)
            c = mcAdded;
        else if (side && other && dynamic_cast<const TOracleModuleComparerProperty *>(this)
                 && SidesDiffer(sidePos, otherPos, false))
            c = mcChanged;
        return c;
    };
    if (Is3Way()) {
        // Against the base: a side's own item without a base one is an addition.
        c1 = versus(b, o, omotBase, omotOld);
        c2 = versus(b, n, omotBase, omotNew);
    } else {
        c1 = versus(o, n, omotOld, omotNew);
    }
    if (m_changePos)
        c1 |= mcPositionChanged;
    if (m_changePos2)
        c2 |= mcPositionChanged;
    // What the children say stays: a changed child still marks this node.
    TOracleModuleComparerChanges below1;
    TOracleModuleComparerChanges below2;
    childUnion(below1, below2);
    c1 |= below1;
    c2 |= below2;
    if (c1 == m_changes && c2 == m_changes2)
        return;
    // Both sets are assigned before one walk up. Going through SetChanges and SetChanges2 could
    // walk the ancestors twice.
    m_changes = c1;
    m_changes2 = c2;
    UpdateParentChanges(true);
}

// --- simple change kinds

bool TOracleModuleComparerBase::SidesDiffer(int, int, bool) const
{
    // By default two sides do not differ in value. Properties and lines, which have something to
    // compare, override this.
    return false;
}

// Tells how one side looks, worked out from the sides at the time of the call and not from the
// stored change sets. In a two-way compare, a node present in new alone reports mscDeleted for old
// and mscAdded for new.
TOracleModuleComparerSimpleChangeType TOracleModuleComparerBase::sideChangeType(int position) const
{
    const int count = ModuleObjectCount();
    const bool has = m_sides[size_t(position)] != nullptr;
    if (!Is3Way()) {
        // A two-way compare has no base to report on. This test must come first, as the choice of
        // the other side below would take the base for new.
        if (position == omotBase)
            return mscNone;
        const int other = position == omotOld ? omotNew : omotOld;
        if (!has)
            return mscDeleted;
        if (!m_sides[size_t(other)])
            return mscAdded;
        return SidesDiffer(omotOld, omotNew, false) ? mscChanged : mscNone;
    }
    const bool hasBase = m_sides[omotBase] != nullptr;
    // The base answers for both comparisons. Standing alone it is mscAdded, and missing beside at
    // least one other item it is mscDeleted. With three items it is mscChanged as soon as old or
    // new differs from it.
    if (position == omotBase) {
        if (count == 1)
            return hasBase ? mscAdded : mscDeleted;
        if (count == 2) {
            if (!hasBase)
                return mscDeleted;
            // Two items with the base among them leave exactly one of old and new; this picks the
            // one that exists.
            const int other = m_sides[omotOld] ? omotOld : omotNew;
            // The true asks a line to compare its exact texts, so a difference that the compare
            // options would ignore still shows. Properties take no notice of the flag.
            return SidesDiffer(other, omotBase, true) ? mscChanged : mscNone;
        }
        if (count == 3)
            return SidesDiffer(omotOld, omotBase, false) || SidesDiffer(omotNew, omotBase, false) ? mscChanged
                                                                                                   : mscNone;
        return mscNone;
    }
    // From here on position is old or new. A single item is added on its own side and deleted on
    // the two others: old alone gives mscAdded for old and mscDeleted for new and base.
    if (count == 1)
        return has ? mscAdded : mscDeleted;
    // Two items without a base are old and new, so both are additions. With a base, one of old and
    // new is missing: that side is mscDeleted, and the other one is compared with the base.
    if (count == 2) {
        if (!hasBase)
            return mscAdded;
        if (!has)
            return mscDeleted;
        return SidesDiffer(position, omotBase, true) ? mscChanged : mscNone;
    }
    if (count == 3)
        return SidesDiffer(position, omotBase, true) ? mscChanged : mscNone;
    return mscNone;
}

TOracleModuleComparerSimpleChangeType TOracleModuleComparerBase::ModuleObjectOldChangeType() const
{
    return sideChangeType(omotOld);
}

TOracleModuleComparerSimpleChangeType TOracleModuleComparerBase::ModuleObjectNewChangeType() const
{
    return sideChangeType(omotNew);
}

TOracleModuleComparerSimpleChangeType TOracleModuleComparerBase::ModuleObjectBaseChangeType() const
{
    return sideChangeType(omotBase);
}

// --- paths

QString TOracleModuleComparerBase::GetPath(bool getshortpath, bool rawconstants, const QString &SepChar) const
{
    // The parents come first, and SepChar is put before the element at this level, so a full path
    // starts with the separator, as in "/a/b/c". AppendPathElement gets the whole path so far,
    // which lets a file drop it for the short form.
    QString path = (m_parent ? m_parent->GetPath(getshortpath, rawconstants, SepChar) : QString()) + SepChar;
    AppendPathElement(path, getshortpath, rawconstants);
    return path;
}

// With rawconstants, objects and folders still give their display name. Another kind of node has
// to override this with its constant, as nodes and properties do, or it ends in the exception.
void TOracleModuleComparerBase::AppendPathElement(QString &path, bool, bool rawconstants) const
{
    if (rawconstants && !dynamic_cast<const TOracleModuleComparerObject *>(this)
        && !dynamic_cast<const TOracleModuleComparerDirectory *>(this))
        throw OracleModuleComparerException(QStringLiteral("unhandled object type"));
    path += GetDisplayName();
}

void TOracleModuleComparerBase::AppendFlatPathElement(QString &path) const
{
    path += QLatin1Char('.') + GetDisplayName();
}

// The elements bring their own joint: a dot before a name, or parentheses for a line. Names A and
// B and a line whose Line() is 4 give ".A.B(5)", and the dot in front is trimmed. The walk follows
// m_parent, so the folder above a file does not appear in the path.
QString TOracleModuleComparerBase::GetFlatPath() const
{
    QString path = m_parent ? m_parent->GetFlatPath() : QString();
    AppendFlatPathElement(path);
    return StringCollection->Trim(path, QLatin1Char('.'));
}

// Lists nodes from the top down to this one. From a flat path root, the chain of roots above it is
// followed through PropagationParent, which leads from a file to its folder. From another node the
// walk goes through m_parent and stops short of the root; child list nodes are left out unless
// withNodes is set.
QList<TOracleModuleComparerBase *> TOracleModuleComparerBase::GetFlatPathParts(bool withNodes) const
{
    QList<TOracleModuleComparerBase *> parts;
    auto *self = const_cast<TOracleModuleComparerBase *>(this);
    if (IsFlatPathRoot()) {
        for (TOracleModuleComparerBase *node = self; node && node->IsFlatPathRoot(); node = node->PropagationParent())
            parts.prepend(node);
        return parts;
    }
    for (TOracleModuleComparerBase *node = self; node && !node->IsFlatPathRoot(); node = node->m_parent)
        if (withNodes || !node->IsChildListNode())
            parts.prepend(node);
    return parts;
}

// --- children

QList<TOracleModuleComparerBase *> TOracleModuleComparerBase::GetAllChildObjects() const
{
    QList<TOracleModuleComparerBase *> list;
    AddChildObjects(list);
    return list;
}

// CompareTo works on module items, so a child is represented by its GetAnyModuleObject. During the
// sort these items carry their place in the list as sort adjust, which is set back to 0
// afterwards. The method therefore writes to the module items although it is const; the order of
// the owned lists does not change.
QList<TOracleModuleComparerBase *> TOracleModuleComparerBase::GetAllChildObjectsSorted() const
{
    QList<TOracleModuleComparerBase *> list = GetAllChildObjects();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (TOracleModuleBase *item = list[i]->GetAnyModuleObject())
            item->SetInternalSortAdjust(int(i));
    // A stable sort leaves children that compare equal in the order given by AddChildObjects.
    std::stable_sort(list.begin(), list.end(), [](const TOracleModuleComparerBase *a, const TOracleModuleComparerBase *b) {
        const TOracleModuleBase *ia = a->GetAnyModuleObject();
        const TOracleModuleBase *ib = b->GetAnyModuleObject();
        if (!ia || !ib)
            return false;
        return ia->CompareTo(ib, false) < 0;
    });
    for (TOracleModuleComparerBase *child : list)
        if (TOracleModuleBase *item = child->GetAnyModuleObject())
            item->SetInternalSortAdjust(0);
    return list;
}

// Node kinds that own children override this; null tells the caller that it has taken nothing
// over.
std::unique_ptr<TOracleModuleComparerBase> TOracleModuleComparerBase::RemoveChildObject(TOracleModuleComparerBase *)
{
    return nullptr;
}

// Deletes this node, so neither it nor pointers to it may be used after the call. The owner gives
// up its unique_ptr, and the reset runs the destructor. A file has no m_parent, so its folder is
// found through PropagationParent. Without an owner nothing happens. The ancestors' marks are not
// recalculated here.
void TOracleModuleComparerBase::Free()
{
    TOracleModuleComparerBase *owner = m_parent ? m_parent : PropagationParent();
    if (!owner)
        return;
    std::unique_ptr<TOracleModuleComparerBase> self = owner->RemoveChildObject(this);
    self.reset();
}

// Takes over the node and enters its items in the handler's index, one per present side. The
// returned pointer stays valid while the list grows, because the vector moves the unique_ptrs and
// not the nodes. Lines are not added through here, so their texts are not indexed.
template <class Node>
Node *TOracleModuleComparerBase::addOwned(std::vector<std::unique_ptr<Node>> &list, std::unique_ptr<Node> node)
{
    Node *raw = node.get();
    for (int p = omotOld; p <= omotBase; ++p)
        if (TOracleModuleBase *item = raw->GetModuleObjectByPos(p); item && raw->Comparer())
            raw->Comparer()->IndexItem(item, raw);
    list.push_back(std::move(node));
    return raw;
}

namespace comparenodes {

// Searches by address and moves the ownership to the caller. Null means that child is not in this
// list, which lets a caller with two lists try the other one. The emptied slot is erased, so no
// null entry stays behind.
template <class Node>
std::unique_ptr<TOracleModuleComparerBase> takeFrom(std::vector<std::unique_ptr<Node>> &list,
                                                    const TOracleModuleComparerBase *child)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == child) {
            std::unique_ptr<TOracleModuleComparerBase> taken = std::move(*it);
            list.erase(it);
            return taken;
        }
    return nullptr;
}

// Frees from the back, an order that a vector's own destruction does not promise. A node leaves
// the list before it is destroyed, so code reached from its destructor does not meet a dying entry
// there.
template <class Node>
void freeFromLast(std::vector<std::unique_ptr<Node>> &list)
{
    while (!list.empty()) {
        std::unique_ptr<Node> last = std::move(list.back());
        list.pop_back();
        last.reset();
    }
}

// The sides of a node with one or two items placed at their positions.
template <class Item>
std::array<Item *, 3> placed(Item *item1, int pos1, Item *item2 = nullptr, int pos2 = -1)
{
    // Positions are checked before they serve as an index; -1 for pos2 means that there is no
    // second item. An item x at 1 gives {null, x, null}; x at 0 and y at 2 give {x, null, y}. If
    // both positions are the same, item2 wins.
    CheckComparerPosition(pos1);
    std::array<Item *, 3> sides{};
    sides[size_t(pos1)] = item1;
    if (pos2 != -1) {
        CheckComparerPosition(pos2);
        sides[size_t(pos2)] = item2;
    }
    return sides;
}

} // namespace comparenodes

// ---------------------------------------------------------------- TOracleModuleComparerNode

TOracleModuleComparerNode::TOracleModuleComparerNode(TOracleModuleComparerBaseHandler *comparer,
                                                     TOracleModuleComparerObject *parent, TOracleModuleNode *nodold,
                                                     TOracleModuleNode *nodnew, TOracleModuleNode *nodbase)
    : TOracleModuleComparerBase(comparer, parent, nodold, nodnew, nodbase)
{
}

// Runs before the base destructor, so the children leave the handler's index before this node
// does.
TOracleModuleComparerNode::~TOracleModuleComparerNode()
{
    comparenodes::freeFromLast(m_objects);
}

// Throws rather than returning null, which is why the accessors built on it use the result
// unchecked. GetDisplayName and ObjectType therefore throw as well once the sides are all empty.
TOracleModuleNode *TOracleModuleComparerNode::RepresentativeNode() const
{
    auto *node = representativeAs<TOracleModuleNode>(this);
    if (!node)
        throw OracleModuleComparerException(QStringLiteral("No underlying node for this object"));
    return node;
}

int TOracleModuleComparerNode::GetImageIndex() const
{
    return RepresentativeNode()->ImageIndex();
}

QString TOracleModuleComparerNode::GetDisplayName() const
{
    return RepresentativeNode()->DisplayName();
}

void TOracleModuleComparerNode::AddChildObjects(QList<TOracleModuleComparerBase *> &list) const
{
    for (const auto &object : m_objects)
        list.append(object.get());
}

TOracleModuleComparerObject *TOracleModuleComparerNode::AddObject(TOracleModuleObject *objold,
                                                                  TOracleModuleObject *objnew,
                                                                  TOracleModuleObject *objbase)
{
    return addOwned(m_objects, std::make_unique<TOracleModuleComparerObject>(Comparer(), this, objold, objnew, objbase));
}

TOracleModuleComparerObject *TOracleModuleComparerNode::AddObject(TOracleModuleObject *obj1, int pos1)
{
    const auto sides = comparenodes::placed(obj1, pos1);
    return AddObject(sides[0], sides[1], sides[2]);
}

TOracleModuleComparerObject *TOracleModuleComparerNode::AddObject(TOracleModuleObject *obj1, int pos1,
                                                                  TOracleModuleObject *obj2, int pos2)
{
    const auto sides = comparenodes::placed(obj1, pos1, obj2, pos2);
    return AddObject(sides[0], sides[1], sides[2]);
}

// Finds a child by the object type and unique name of its representative item and puts obj on its
// side pos1, replacing what stood there. Without a match a new child with this one side is added.
// The change sets are left as they are. obj must not be null.
TOracleModuleComparerObject *TOracleModuleComparerNode::AddOrUpdateObject(TOracleModuleObject *obj, int pos1)
{
    for (const auto &child : m_objects) {
        const TOracleModuleObject *rep = representativeAs<TOracleModuleObject>(child.get());
        if (rep && rep->ObjectType() == obj->ObjectType() && rep->UniqueName() == obj->UniqueName()) {
            child->SetAddModuleObjectByPos(obj, pos1);
            return child.get();
        }
    }
    return AddObject(obj, pos1);
}

TOracleObjectType TOracleModuleComparerNode::ObjectType() const
{
    return RepresentativeNode()->ObjectType();
}

QString TOracleModuleComparerNode::D2XPConstName() const
{
    const TOracleModuleNode *node = RepresentativeNode();
    return GetObjectTypeConstName(node, node->ObjectType());
}

// The constructor accepts nothing but an object as parent, so the unchecked cast holds.
TOracleModuleComparerObject *TOracleModuleComparerNode::ParentObject() const
{
    return static_cast<TOracleModuleComparerObject *>(Parent());
}

TOracleModuleNode *TOracleModuleComparerNode::NodeOld() const { return sideAs<TOracleModuleNode>(this, omotOld); }
TOracleModuleNode *TOracleModuleComparerNode::NodeNew() const { return sideAs<TOracleModuleNode>(this, omotNew); }
TOracleModuleNode *TOracleModuleComparerNode::NodeBase() const { return sideAs<TOracleModuleNode>(this, omotBase); }

void TOracleModuleComparerNode::UnloadOracleObject()
{
    for (const auto &object : m_objects)
        object->UnloadOracleObject();
}

std::unique_ptr<TOracleModuleComparerBase> TOracleModuleComparerNode::RemoveChildObject(TOracleModuleComparerBase *child)
{
    return comparenodes::takeFrom(m_objects, child);
}

void TOracleModuleComparerNode::AppendPathElement(QString &path, bool, bool rawconstants) const
{
    // With rawconstants the type constant stands in brackets in place of the display name.
    path += rawconstants ? QLatin1Char('[') + D2XPConstName() + QLatin1Char(']') : GetDisplayName();
}

// ---------------------------------------------------------------- TOracleModuleComparerObject

TOracleModuleComparerObject::TOracleModuleComparerObject(TOracleModuleComparerBaseHandler *loader,
                                                         TOracleModuleComparerNode *parentNode,
                                                         TOracleModuleObject *objold, TOracleModuleObject *objnew,
                                                         TOracleModuleObject *objbase)
    : TOracleModuleComparerBase(loader, parentNode, objold, objnew, objbase)
{
}

TOracleModuleComparerObject::~TOracleModuleComparerObject()
{
    // Children from the last to the first: the properties were listed last.
    comparenodes::freeFromLast(m_properties);
    comparenodes::freeFromLast(m_nodes);
}

// Empties the lists early for the destructor of TOracleModuleComparerFile. The same pass in this
// class's destructor then finds nothing left to do.
void TOracleModuleComparerObject::freeChildren()
{
    comparenodes::freeFromLast(m_properties);
    comparenodes::freeFromLast(m_nodes);
}

// The downcast is unchecked, so this must not be called on an object that is not a file. The
// const_cast lets const methods trigger the reading.
void TOracleModuleComparerObject::reloadContent() const
{
    // Only a file lets go of its content; reading it back changes nothing it shows.
    const_cast<TOracleModuleComparerFile *>(static_cast<const TOracleModuleComparerFile *>(this))->reloadContent();
}

TOracleModuleObject *TOracleModuleComparerObject::RepresentativeModuleObject() const
{
    auto *object = representativeAs<TOracleModuleObject>(this);
    if (!object)
        throw OracleModuleComparerException(QStringLiteral("No underlying object for this object"));
    return object;
}

int TOracleModuleComparerObject::GetImageIndex() const
{
    return RepresentativeModuleObject()->ImageIndex();
}

QString TOracleModuleComparerObject::GetDisplayName() const
{
    return RepresentativeModuleObject()->DisplayName();
}

// Nodes come before properties, the order that destruction reverses. ensureContent has to run
// before the lists are read, since a file may have let go of its content.
void TOracleModuleComparerObject::AddChildObjects(QList<TOracleModuleComparerBase *> &list) const
{
    ensureContent();
    for (const auto &node : m_nodes)
        list.append(node.get());
    for (const auto &property : m_properties)
        list.append(property.get());
}

TOracleModuleComparerNode *TOracleModuleComparerObject::AddNode(TOracleModuleNode *nodold, TOracleModuleNode *nodnew,
                                                                TOracleModuleNode *nodbase)
{
    // Comes before the insertion, so that the new node joins the file's content and not lists that
    // were emptied by a release.
    ensureContent();
    return addOwned(m_nodes, std::make_unique<TOracleModuleComparerNode>(Comparer(), this, nodold, nodnew, nodbase));
}

TOracleModuleComparerNode *TOracleModuleComparerObject::AddNode(TOracleModuleNode *node1, int pos1)
{
    const auto sides = comparenodes::placed(node1, pos1);
    return AddNode(sides[0], sides[1], sides[2]);
}

TOracleModuleComparerNode *TOracleModuleComparerObject::AddNode(TOracleModuleNode *node1, int pos1,
                                                                TOracleModuleNode *node2, int pos2)
{
    const auto sides = comparenodes::placed(node1, pos1, node2, pos2);
    return AddNode(sides[0], sides[1], sides[2]);
}

TOracleModuleComparerProperty *TOracleModuleComparerObject::AddProperty(TOracleModuleProperty *propold,
                                                                        TOracleModuleProperty *propnew,
                                                                        TOracleModuleProperty *propbase)
{
    ensureContent();
    return addOwned(m_properties,
                    std::make_unique<TOracleModuleComparerProperty>(Comparer(), this, propold, propnew, propbase));
}

TOracleModuleComparerProperty *TOracleModuleComparerObject::AddProperty(TOracleModuleProperty *prop1, int pos1)
{
    const auto sides = comparenodes::placed(prop1, pos1);
    return AddProperty(sides[0], sides[1], sides[2]);
}

TOracleModuleComparerProperty *TOracleModuleComparerObject::AddProperty(TOracleModuleProperty *prop1, int pos1,
                                                                        TOracleModuleProperty *prop2, int pos2)
{
    const auto sides = comparenodes::placed(prop1, pos1, prop2, pos2);
    return AddProperty(sides[0], sides[1], sides[2]);
}

// A node is recognised by its object type alone. The first match gets node1 on side pos1,
// replacing what stood there; without a match a node with this one side is added. node1 must not
// be null.
TOracleModuleComparerNode *TOracleModuleComparerObject::AddOrUpdateNode(TOracleModuleNode *node1, int pos1)
{
    ensureContent();
    for (const auto &child : m_nodes) {
        const TOracleModuleNode *rep = representativeAs<TOracleModuleNode>(child.get());
        if (rep && rep->ObjectType() == node1->ObjectType()) {
            child->SetAddModuleObjectByPos(node1, pos1);
            return child.get();
        }
    }
    return AddNode(node1, pos1);
}

// Matches by the d2xp of the representative item. The lines are rebuilt whether the property was
// found or added, as those made from a former value no longer fit. Subscribers hear about the
// lines from ReCreateLines; the property itself is not reported here.
TOracleModuleComparerProperty *TOracleModuleComparerObject::AddOrUpdateProperty(TOracleModuleProperty *obj, int pos1)
{
    ensureContent();
    TOracleModuleComparerProperty *found = nullptr;
    for (const auto &child : m_properties) {
        const TOracleModuleProperty *rep = representativeAs<TOracleModuleProperty>(child.get());
        if (rep && rep->d2xp() == obj->d2xp()) {
            child->SetAddModuleObjectByPos(obj, pos1);
            found = child.get();
            break;
        }
    }
    if (!found)
        found = AddProperty(obj, pos1);
    found->ReCreateLines();
    return found;
}

// Searches the direct nodes and not deeper levels. The representative item supplies the type, and
// a node without an item is passed over.
TOracleModuleComparerNode *TOracleModuleComparerObject::NodeByType(TOracleObjectType objType) const
{
    ensureContent();
    for (const auto &node : m_nodes) {
        const TOracleModuleNode *rep = representativeAs<TOracleModuleNode>(node.get());
        if (rep && rep->ObjectType() == objType)
            return node.get();
    }
    return nullptr;
}

// Null when no property matches. A property whose sides are all empty is skipped here, whereas
// asking it for its d2xp would throw.
TOracleModuleComparerProperty *TOracleModuleComparerObject::GetProperty(qint32 d2xp) const
{
    ensureContent();
    for (const auto &property : m_properties) {
        const TOracleModuleProperty *rep = representativeAs<TOracleModuleProperty>(property.get());
        if (rep && rep->d2xp() == d2xp)
            return property.get();
    }
    return nullptr;
}

// efmChangedPropsOnly is about defaults and not about differences: a property stays in the list
// when at least one side has a change type other than opctDefault, even if the sides are equal.
// efmObjectsOnly gives an empty list. A value outside the three cases falls out of the switch and
// throws.
QList<TOracleModuleComparerProperty *>
TOracleModuleComparerObject::GetFilteredProperties(TOraclePropertyFilterMode filterMode) const
{
    ensureContent();
    QList<TOracleModuleComparerProperty *> list;
    switch (filterMode) {
    case efmAll:
    case efmChangedPropsOnly:
        for (const auto &property : m_properties)
            if (filterMode == efmAll || !property->IsAllDefault())
                list.append(property.get());
        return list;
    case efmObjectsOnly:
        return list;
    }
    throw OracleModuleComparerException(QStringLiteral("Unknown filter mode!"));
}

qint32 TOracleModuleComparerObject::D2XXO() const
{
    return RepresentativeModuleObject()->D2XXO();
}

TOracleObjectType TOracleModuleComparerObject::ObjectType() const
{
    return RepresentativeModuleObject()->ObjectType();
}

QString TOracleModuleComparerObject::ObjectPath() const
{
    return RepresentativeModuleObject()->GetPathName(QLatin1Char('.'), true);
}

QString TOracleModuleComparerObject::D2XXOConstName() const
{
    const TOracleModuleObject *object = RepresentativeModuleObject();
    return GetObjectTypeConstName(object, object->ObjectType());
}

TOraclePropertyCanEdit TOracleModuleComparerObject::CanEdit() const
{
    return RepresentativeModuleObject()->CanEditObjectProps();
}

bool TOracleModuleComparerObject::IsDummyObject() const
{
    return RepresentativeModuleObject()->IsDummyObject();
}

// Sums over the sides, so an object present in old and new counts twice: 10 in old and 12 in new
// give 22. A file that has released its content answers from its stored count, without bringing
// the content back.
int TOracleModuleComparerObject::ObjectCount() const
{
    if (m_contentReleased)
        return static_cast<const TOracleModuleComparerFile *>(this)->m_releasedObjectCount;
    int count = 0;
    for (int p = omotOld; p <= omotBase; ++p)
        if (const TOracleModuleObject *object = sideAs<TOracleModuleObject>(this, p))
            count += object->ObjectCount();
    return count;
}

// Adds up the sides as ObjectCount does, with a stored count for a released file as well.
int TOracleModuleComparerObject::PropertyCount() const
{
    if (m_contentReleased)
        return static_cast<const TOracleModuleComparerFile *>(this)->m_releasedPropertyCount;
    int count = 0;
    for (int p = omotOld; p <= omotBase; ++p)
        if (const TOracleModuleObject *object = sideAs<TOracleModuleObject>(this, p))
            count += object->PropertyCount();
    return count;
}

void TOracleModuleComparerObject::UnloadOracleObject()
{
    // A released file holds no API objects.
    if (m_contentReleased)
        return;
    // The call goes to the module objects on the sides, not down through the compare nodes.
    for (int p = omotOld; p <= omotBase; ++p)
        if (TOracleModuleObject *object = sideAs<TOracleModuleObject>(this, p))
            object->UnloadOracleObject();
}

// Null for a file, which has no tree parent.
TOracleModuleComparerNode *TOracleModuleComparerObject::ParentNode() const
{
    return dynamic_cast<TOracleModuleComparerNode *>(Parent());
}

// Skips the level in between: an object's parent is a node, and that node's parent is the object
// above.
TOracleModuleComparerObject *TOracleModuleComparerObject::ParentObject() const
{
    const TOracleModuleComparerNode *node = ParentNode();
    return node ? node->ParentObject() : nullptr;
}

TOracleModuleObject *TOracleModuleComparerObject::ObjectOld() const { return sideAs<TOracleModuleObject>(this, omotOld); }
TOracleModuleObject *TOracleModuleComparerObject::ObjectNew() const { return sideAs<TOracleModuleObject>(this, omotNew); }
TOracleModuleObject *TOracleModuleComparerObject::ObjectBase() const { return sideAs<TOracleModuleObject>(this, omotBase); }

// Tries the properties, then the nodes, and returns null if child is in neither list. The match is
// by address, so a child of a child is not found.
std::unique_ptr<TOracleModuleComparerBase>
TOracleModuleComparerObject::RemoveChildObject(TOracleModuleComparerBase *child)
{
    ensureContent();
    if (auto taken = comparenodes::takeFrom(m_properties, child))
        return taken;
    return comparenodes::takeFrom(m_nodes, child);
}

// ---------------------------------------------------------------- TOracleModuleComparerProperty

TOracleModuleComparerProperty::TOracleModuleComparerProperty(TOracleModuleComparerBaseHandler *comparer,
                                                             TOracleModuleComparerObject *parent,
                                                             TOracleModuleProperty *propold,
                                                             TOracleModuleProperty *propnew,
                                                             TOracleModuleProperty *propbase)
    : TOracleModuleComparerBase(comparer, parent, propold, propnew, propbase)
{
}

TOracleModuleComparerProperty::~TOracleModuleComparerProperty()
{
    // m_lines stays null until AddLine first needs it.
    if (m_lines)
        comparenodes::freeFromLast(*m_lines);
}

// A shared empty list stands in while m_lines is null, so callers can loop without a test.
// Iterators into the real list do not survive AddLine or ReCreateLines.
const std::vector<std::unique_ptr<TOracleModuleComparerLine>> &TOracleModuleComparerProperty::ChangedLines() const
{
    static const LineList none;
    return m_lines ? *m_lines : none;
}

TOracleModuleProperty *TOracleModuleComparerProperty::RepresentativeProperty() const
{
    auto *property = representativeAs<TOracleModuleProperty>(this);
    if (!property)
        throw OracleModuleComparerException(QStringLiteral("No underlying property for this object"));
    return property;
}

QString TOracleModuleComparerProperty::GetDisplayName() const
{
    return RepresentativeProperty()->DisplayName();
}

QString TOracleModuleComparerProperty::sideValue(int position, bool highlighted) const
{
    const auto *property = sideAs<TOracleModuleProperty>(this, position);
    if (!property)
        return {};
    return highlighted ? property->DisplayValueHL() : property->DisplayValue();
}

// -1 stands for an absent side.
int TOracleModuleComparerProperty::sideImage(int position) const
{
    const auto *property = sideAs<TOracleModuleProperty>(this, position);
    return property ? property->ImageIndexValue() : -1;
}

void TOracleModuleComparerProperty::AddChildObjects(QList<TOracleModuleComparerBase *> &list) const
{
    for (const auto &line : ChangedLines())
        list.append(line.get());
}

// The other overloads end up here. The list is made with the first line, and the line takes over
// the texts. It goes straight into the list and not through addOwned, so it gets no entry in the
// handler's index.
TOracleModuleComparerLine *TOracleModuleComparerProperty::AddLine(const QString &title,
                                                                  std::unique_ptr<TOracleModuleLine> diold,
                                                                  std::unique_ptr<TOracleModuleLine> dinew,
                                                                  std::unique_ptr<TOracleModuleLine> dibase,
                                                                  TOracleModuleComparerChanges chng1,
                                                                  TOracleModuleComparerChanges chng2)
{
    auto node = std::make_unique<TOracleModuleComparerLine>(Comparer(), this, title, std::move(diold),
                                                             std::move(dinew), std::move(dibase));
    node->setSets(chng1, chng2);
    if (!m_lines)
        m_lines = std::make_unique<LineList>();
    m_lines->push_back(std::move(node));
    return m_lines->back().get();
}

// Places one text and derives both sets from chng1. The first set concerns old and the second new:
// a text on the new side leaves the first set empty, one on the old side leaves the second empty,
// and one on the base side puts chng1 in both.
TOracleModuleComparerLine *TOracleModuleComparerProperty::AddLine(const QString &title,
                                                                  std::unique_ptr<TOracleModuleLine> dio1, int pos1,
                                                                  TOracleModuleComparerChanges chng1)
{
    CheckComparerPosition(pos1);
    std::array<std::unique_ptr<TOracleModuleLine>, 3> sides;
    sides[size_t(pos1)] = std::move(dio1);
    const TOracleModuleComparerChanges c1 = pos1 == omotNew ? TOracleModuleComparerChanges() : chng1;
    const TOracleModuleComparerChanges c2 = pos1 == omotOld ? TOracleModuleComparerChanges() : chng1;
    return AddLine(title, std::move(sides[0]), std::move(sides[1]), std::move(sides[2]), c1, c2);
}

// Adds the line with its first text and then completes it. With pos1 as base and pos2 as old, both
// sets start as chng1 and SetChanges then replaces the first by chng2. With pos2 as base, the sets
// stay as the one-sided overload made them.
TOracleModuleComparerLine *TOracleModuleComparerProperty::AddLine(const QString &title,
                                                                  std::unique_ptr<TOracleModuleLine> dio1, int pos1,
                                                                  std::unique_ptr<TOracleModuleLine> dio2, int pos2,
                                                                  TOracleModuleComparerChanges chng1,
                                                                  TOracleModuleComparerChanges chng2)
{
    // Checked before the line is added; if SetLine were the first to find a bad pos2, a line with
    // one side would stay behind in the list.
    CheckComparerPosition(pos2);
    TOracleModuleComparerLine *line = AddLine(title, std::move(dio1), pos1, chng1);
    line->SetLine(std::move(dio2), pos2);
    if (pos2 == omotOld)
        line->SetChanges(chng2);
    else if (pos2 == omotNew)
        line->SetChanges2(chng2);
    return line;
}

// Drops the lines and has the handler build them again, telling the subscribers about both. A
// property that is no longer multiline but still has lines goes on past the first test, so that
// its old lines are removed.
void TOracleModuleComparerProperty::ReCreateLines()
{
    if (!IsMultiline() && !HasLines())
        return;
    TOracleModuleComparerBaseHandler *handler = Comparer();
    while (HasLines()) {
        // The line leaves the list before it is reported: subscribers get one that is still alive
        // but no longer among ChangedLines. It dies at the end of this pass, so they must not keep
        // the pointer.
        std::unique_ptr<TOracleModuleComparerLine> line = std::move(m_lines->front());
        m_lines->erase(m_lines->begin());
        if (handler)
            handler->NotifySubscribers(line.get(), nullptr, omccDeleted);
    }
    // Without a handler the old lines are gone and no new ones can be built.
    if (!handler)
        return;
    // Has to come before ReCompare, which takes child bits from the lines, and before the loop
    // that reports the new lines.
    handler->BuildCompareTree(this);
    // The value compare only adds marks: the sets are made right from the sides.
    if (ModuleObjectCount() > 0)
        ReCompare();
    for (const auto &line : ChangedLines())
        handler->NotifySubscribers(line.get(), nullptr, omccAdded);
}

TOracleModuleComparerObject *TOracleModuleComparerProperty::ParentObject() const
{
    return static_cast<TOracleModuleComparerObject *>(Parent());
}

qint32 TOracleModuleComparerProperty::d2xp() const
{
    return RepresentativeProperty()->d2xp();
}

QString TOracleModuleComparerProperty::D2XPConstName() const
{
    return RepresentativeProperty()->D2XPConstName();
}

TOraclePropertyCanEdit TOracleModuleComparerProperty::CanEdit() const
{
    return RepresentativeProperty()->CanEdit();
}

bool TOracleModuleComparerProperty::IsSourceCode() const
{
    return RepresentativeProperty()->IsSourceCode();
}

// One multiline side is enough, whatever the others hold.
bool TOracleModuleComparerProperty::IsMultiline() const
{
    for (int p = omotOld; p <= omotBase; ++p)
        if (const auto *property = sideAs<TOracleModuleProperty>(this, p); property && property->IsMultiline())
            return true;
    return false;
}

// Absent sides are skipped, so a property in new alone is judged by that side. With no item at all
// the answer is true.
bool TOracleModuleComparerProperty::IsAllDefault() const
{
    for (int p = omotOld; p <= omotBase; ++p)
        if (const auto *property = sideAs<TOracleModuleProperty>(this, p);
            property && property->ChangeType() != opctDefault)
            return false;
    return true;
}

TOracleModuleProperty *TOracleModuleComparerProperty::PropertyOld() const { return sideAs<TOracleModuleProperty>(this, omotOld); }
TOracleModuleProperty *TOracleModuleComparerProperty::PropertyNew() const { return sideAs<TOracleModuleProperty>(this, omotNew); }
TOracleModuleProperty *TOracleModuleComparerProperty::PropertyBase() const { return sideAs<TOracleModuleProperty>(this, omotBase); }

std::unique_ptr<TOracleModuleComparerBase>
TOracleModuleComparerProperty::RemoveChildObject(TOracleModuleComparerBase *child)
{
    return m_lines ? comparenodes::takeFrom(*m_lines, child) : nullptr;
}

void TOracleModuleComparerProperty::AppendPathElement(QString &path, bool, bool rawconstants) const
{
    const TOracleModuleType type = RepresentativeProperty()->ModuleType();
    // The constant is used for Forms and Reports modules; properties of other module types show
    // their display name even with rawconstants.
    if (rawconstants && (type == mtOracleForms || type == mtOracleReports))
        path += QLatin1Char('[') + D2XPConstName() + QLatin1Char(']');
    else
        path += GetDisplayName();
}

// A missing side gives false, because the callers judge presence themselves and report it as added
// or deleted. The options are read from the handler, so one must be set.
bool TOracleModuleComparerProperty::SidesDiffer(int pos1, int pos2, bool) const
{
    const auto *a = sideAs<TOracleModuleProperty>(this, pos1);
    const auto *b = sideAs<TOracleModuleProperty>(this, pos2);
    if (!a || !b)
        return false;
    const TOracleModuleComparerBaseHandler *h = Comparer();
    return a->isDifferent(b, h->CaseInsensitive(), h->IgnoreWhitespace(), h->IgnoreComments(),
                          h->IgnorePropertyInheritance());
}

// ---------------------------------------------------------------- TOracleModuleComparerLine

TOracleModuleComparerLine::TOracleModuleComparerLine(TOracleModuleComparerBaseHandler *comparer,
                                                     TOracleModuleComparerProperty *parent, const QString &tit,
                                                     std::unique_ptr<TOracleModuleLine> txtold,
                                                     std::unique_ptr<TOracleModuleLine> txtnew,
                                                     std::unique_ptr<TOracleModuleLine> txtbase)
    : TOracleModuleComparerBase(comparer, parent, txtold.get(), txtnew.get(), txtbase.get()), m_title(tit)
{
    // The base class took the raw pointers before these moves. Moving a unique_ptr leaves its
    // object where it is, so m_sides and m_ownedLines point to the same texts.
    m_ownedLines[omotOld] = std::move(txtold);
    m_ownedLines[omotNew] = std::move(txtnew);
    m_ownedLines[omotBase] = std::move(txtbase);
}

// m_ownedLines is destroyed before the base destructor runs, which would then pass dangling
// pointers to UnindexItem. Emptying the sides here prevents that.
TOracleModuleComparerLine::~TOracleModuleComparerLine()
{
    for (int p = omotOld; p <= omotBase; ++p)
        SetModuleObjectByPos(nullptr, p);
}

// The side pointer and the ownership have to change together, and get() must be read before the
// move empties the parameter. The assignment deletes the text that stood there before. Null clears
// the side.
void TOracleModuleComparerLine::SetLine(std::unique_ptr<TOracleModuleLine> line, int position)
{
    CheckComparerPosition(position);
    SetModuleObjectByPos(line.get(), position);
    m_ownedLines[size_t(position)] = std::move(line);
}

// Unlike SetLine this does not check the position, so the caller must pass old, new or base.
TOracleModuleLine *TOracleModuleComparerLine::line(int position) const
{
    return m_ownedLines[size_t(position)].get();
}

TOracleModuleLine *TOracleModuleComparerLine::GetAnyLine() const
{
    for (const auto &owned : m_ownedLines)
        if (owned)
            return owned.get();
    return nullptr;
}

TOracleModuleComparerProperty *TOracleModuleComparerLine::ParentProperty() const
{
    return static_cast<TOracleModuleComparerProperty *>(Parent());
}

TOracleModuleComparerObject *TOracleModuleComparerLine::ParentObject() const
{
    return ParentProperty() ? ParentProperty()->ParentObject() : nullptr;
}

QString TOracleModuleComparerLine::text(int position, bool highlighted) const
{
    const TOracleModuleLine *side = line(position);
    if (!side)
        return {};
    return highlighted ? side->TextHL() : side->Text();
}

// 0 also stands for an absent side; sideValue therefore tests for the side before it shows a
// number.
int TOracleModuleComparerLine::number(int position) const
{
    const TOracleModuleLine *side = line(position);
    return side ? side->Line() : 0;
}

// Number and text of one side: 7 gives "0007:" and 12345 gives "12345:", each followed by the
// text. The text is joined on after arg has run, so a "%1" in it is not taken for a placeholder.
QString TOracleModuleComparerLine::sideValue(int position, bool highlighted) const
{
    if (!line(position))
        return {};
    // At least four digits; longer numbers stay whole.
    return QStringLiteral("%1:").arg(number(position), 4, 10, QLatin1Char('0')) + text(position, highlighted);
}

// Adds a number in parentheses where other elements add a dotted name: a Line() of 11 is shown as
// "(12)". If the sides have different numbers, GetAnyLine decides, old before new before base. A
// line without a text gives "(1)".
void TOracleModuleComparerLine::AppendFlatPathElement(QString &path) const
{
    const TOracleModuleLine *any = GetAnyLine();
    // Counted from 1, as lines are everywhere the user reads them.
    path += QStringLiteral("(%1)").arg(any ? any->Line() + 1 : 1);
}

// With display the texts are compared exactly, so a difference in case alone counts. Otherwise the
// handler's options go into the comparison, and a handler must be set. A missing side gives false,
// as it does for properties.
bool TOracleModuleComparerLine::SidesDiffer(int pos1, int pos2, bool display) const
{
    const TOracleModuleLine *a = line(pos1);
    const TOracleModuleLine *b = line(pos2);
    if (!a || !b)
        return false;
    if (display)
        return a->Text() != b->Text();
    const TOracleModuleComparerBaseHandler *h = Comparer();
    const TOracleModuleComparerProperty *property = ParentProperty();
    bool sourceCode = true;
    if (property) {
        // IsSourceCode throws when the property has no item on its sides. The line owns its texts
        // and can still be compared, so they are then treated as source code, just as for a line
        // without a property.
        try {
            sourceCode = property->IsSourceCode();
        } catch (const OracleModuleComparerException &) {
            sourceCode = true;
        }
    }
    return comparetext::IsLineTextDifferent(a->Text(), b->Text(), h->CaseInsensitive(), h->IgnoreWhitespace(),
                                            h->IgnoreComments(), sourceCode);
}

// ---------------------------------------------------------------- TOracleModuleComparerFile

TOracleModuleComparerFile::TOracleModuleComparerFile(TOracleModuleComparerBaseHandler *loader,
                                                     TOracleModuleComparerDirectory *pardir, TOracleModuleFile *objold,
                                                     TOracleModuleFile *objnew, TOracleModuleFile *objbase)
    : TOracleModuleComparerObject(loader, nullptr, objold, objnew, objbase), m_parentDirectory(pardir)
{
}

// Frees the children while the members of this class still exist; in the base class destructor
// they would already be gone.
TOracleModuleComparerFile::~TOracleModuleComparerFile()
{
    // The nodes below go before the entries that may stand on the sides.
    freeChildren();
}

// A checked cast, unlike sideAs: null for an empty side and also for an item that is not a
// TOracleModuleFile.
TOracleModuleFile *TOracleModuleComparerFile::FileByPos(int position) const
{
    return dynamic_cast<TOracleModuleFile *>(GetModuleObjectByPos(position));
}

TOracleModuleFile *TOracleModuleComparerFile::FileOld() const { return FileByPos(omotOld); }
TOracleModuleFile *TOracleModuleComparerFile::FileNew() const { return FileByPos(omotNew); }
TOracleModuleFile *TOracleModuleComparerFile::FileBase() const { return FileByPos(omotBase); }

int TOracleModuleComparerFile::GetImageIndex() const
{
    return RepresentativeModuleObject()->ImageIndex();
}

QString TOracleModuleComparerFile::GetDisplayName() const
{
    return ComparerJoinedSideNames(comparenodes::sideNames(this));
}

// Asks the file's own items instead of the handler, so the type is that of this file. After a
// release the stored type answers.
TOracleModuleType TOracleModuleComparerFile::ModuleType() const
{
    if (m_contentReleased)
        return m_releasedType;
    const TOracleModuleBase *item = GetAnyModuleObject();
    return item ? item->ModuleType() : mtUnknown;
}

// For the short form, what was collected so far is thrown away, and the elements below start the
// path: "/a/b" in place of "/emp.fmb/a/b". The short path of the file itself is empty.
void TOracleModuleComparerFile::AppendPathElement(QString &path, bool getshortpath, bool) const
{
    if (getshortpath)
        path.clear();
    else
        path += GetDisplayName();
}

// A file is created without a tree parent, so GetPath and ParentFile end at it. Change marks and
// Free still have to reach the folder, which is why they use this method.
TOracleModuleComparerBase *TOracleModuleComparerFile::PropagationParent() const
{
    return Parent() ? Parent() : m_parentDirectory;
}

// Absent sides leave no gap, so an index into the result is not a side position: a file with new
// and base gives two entries, new first.
std::vector<QString> TOracleModuleComparerFile::SideFilenames() const
{
    std::vector<QString> files;
    for (int p = omotOld; p <= omotBase; ++p)
        if (const TOracleModuleFile *file = FileByPos(p))
            files.push_back(file->Filename());
    return files;
}

bool TOracleModuleComparerFile::QuickCompareAllSame() const
{
    // Needs just the file names of the sides; the compare nodes below are not consulted.
    return comparetext::AllSameFileContents(SideFilenames());
}

// The handler finds the loader that belongs to a side's item. A side without an item or without a
// loader is passed over, and without a handler nothing is freed.
void TOracleModuleComparerFile::FreeModules()
{
    for (int p = omotOld; p <= omotBase; ++p)
        if (const TOracleModuleBase *item = GetModuleObjectByPos(p); item && Comparer())
            if (TOracleModuleCompareLoader *loader = Comparer()->LoaderOfItem(item))
                loader->FreeModule();
}

// ---------------------------------------------------------------- TOracleModuleComparerDirectory

TOracleModuleComparerDirectory::TOracleModuleComparerDirectory(TOracleModuleComparerBaseHandler *loader,
                                                               TOracleModuleComparerDirectory *parent,
                                                               TOracleModuleDirectory *dirold,
                                                               TOracleModuleDirectory *dirnew,
                                                               TOracleModuleDirectory *dirbase)
    : TOracleModuleComparerBase(loader, parent, dirold, dirnew, dirbase)
{
}

// Files go before folders, the reverse of their order in AddChildObjects. The destructors of the
// subfolders repeat this further down.
TOracleModuleComparerDirectory::~TOracleModuleComparerDirectory()
{
    comparenodes::freeFromLast(m_files);
    comparenodes::freeFromLast(m_directories);
}

QString TOracleModuleComparerDirectory::GetDisplayName() const
{
    return ComparerJoinedSideNames(comparenodes::sideNames(this));
}

void TOracleModuleComparerDirectory::AddChildObjects(QList<TOracleModuleComparerBase *> &list) const
{
    for (const auto &directory : m_directories)
        list.append(directory.get());
    for (const auto &file : m_files)
        list.append(file.get());
}

TOracleModuleComparerDirectory *TOracleModuleComparerDirectory::AddDirectory(TOracleModuleDirectory *dirold,
                                                                             TOracleModuleDirectory *dirnew,
                                                                             TOracleModuleDirectory *dirbase)
{
    return addOwned(m_directories,
                    std::make_unique<TOracleModuleComparerDirectory>(Comparer(), this, dirold, dirnew, dirbase));
}

TOracleModuleComparerDirectory *TOracleModuleComparerDirectory::AddDirectory(TOracleModuleDirectory *dir1, int pos1)
{
    const auto sides = comparenodes::placed(dir1, pos1);
    return AddDirectory(sides[0], sides[1], sides[2]);
}

TOracleModuleComparerDirectory *TOracleModuleComparerDirectory::AddDirectory(TOracleModuleDirectory *dir1, int pos1,
                                                                             TOracleModuleDirectory *dir2, int pos2)
{
    const auto sides = comparenodes::placed(dir1, pos1, dir2, pos2);
    return AddDirectory(sides[0], sides[1], sides[2]);
}

// The file receives this folder as its m_parentDirectory and not as its tree parent, so Parent()
// does not lead back here but PropagationParent does.
TOracleModuleComparerFile *TOracleModuleComparerDirectory::AddFile(TOracleModuleFile *fileold,
                                                                   TOracleModuleFile *filenew,
                                                                   TOracleModuleFile *filebase)
{
    return addOwned(m_files, std::make_unique<TOracleModuleComparerFile>(Comparer(), this, fileold, filenew, filebase));
}

TOracleModuleComparerFile *TOracleModuleComparerDirectory::AddFile(TOracleModuleFile *file1, int pos1)
{
    const auto sides = comparenodes::placed(file1, pos1);
    return AddFile(sides[0], sides[1], sides[2]);
}

TOracleModuleComparerFile *TOracleModuleComparerDirectory::AddFile(TOracleModuleFile *file1, int pos1,
                                                                   TOracleModuleFile *file2, int pos2)
{
    const auto sides = comparenodes::placed(file1, pos1, file2, pos2);
    return AddFile(sides[0], sides[1], sides[2]);
}

TOracleModuleDirectory *TOracleModuleComparerDirectory::DirectoryOld() const { return sideAs<TOracleModuleDirectory>(this, omotOld); }
TOracleModuleDirectory *TOracleModuleComparerDirectory::DirectoryNew() const { return sideAs<TOracleModuleDirectory>(this, omotNew); }
TOracleModuleDirectory *TOracleModuleComparerDirectory::DirectoryBase() const { return sideAs<TOracleModuleDirectory>(this, omotBase); }

// Counts file nodes down the whole folder tree. A file present in old and new is one node and
// counts once, while ObjectCount adds up both of its sides.
int TOracleModuleComparerDirectory::FileCount() const
{
    int count = int(m_files.size());
    for (const auto &directory : m_directories)
        count += directory->FileCount();
    return count;
}

// Released files contribute their stored counts, so the sum does not bring their content back.
int TOracleModuleComparerDirectory::ObjectCount() const
{
    int count = 0;
    for (const auto &file : m_files)
        count += file->ObjectCount();
    for (const auto &directory : m_directories)
        count += directory->ObjectCount();
    return count;
}

int TOracleModuleComparerDirectory::PropertyCount() const
{
    int count = 0;
    for (const auto &file : m_files)
        count += file->PropertyCount();
    for (const auto &directory : m_directories)
        count += directory->PropertyCount();
    return count;
}

// Searches the direct children alone: a file in a subfolder gives null and has to be removed
// through that subfolder.
std::unique_ptr<TOracleModuleComparerBase>
TOracleModuleComparerDirectory::RemoveChildObject(TOracleModuleComparerBase *child)
{
    if (auto taken = comparenodes::takeFrom(m_directories, child))
        return taken;
    return comparenodes::takeFrom(m_files, child);
}
