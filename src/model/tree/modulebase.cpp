/*
 * Gives tree items their shared behaviour: listing and sorting children, building paths, comparing
 * items, and telling subscribers about changes. Child lists start from the virtual
 * AddChildObjects; the sorting helpers and the run cache of TOracleChildOrder arrange what it
 * returns. Paths are built by recursion through the parent, each level appending its own element.
 * A subscription is recorded on both sides, in the item's list and in the subscriber's m_items,
 * and the two must be kept in step because either side may be destroyed first. An edit reaches the
 * item's subscribers first and the loader after them.
 */
#include "model/tree/modulebase.h"

#include "core/text/stringcollection.h"
#include "model/tree/childorder.h"
#include "model/tree/moduleerror.h"
#include "model/tree/modulehost.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "shared_resources/formsharedcomponents.h"

#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace modulebase {

// Ordering ignoring the case of A to Z only.
int compareTextAscii(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *ua = QStringView(a).utf16();
    const char16_t *ub = QStringView(b).utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = ua[i];
        char16_t cb = ub[i];
        // Names mostly share their start: equal units need no folding.
        if (ca == cb)
            continue;
        // Folding goes to upper case, which decides where the characters between the two letter
        // ranges sort: for "a_" and "ab", "_" is 95 and "b" becomes 66, so "a_" comes second.
        // Letters outside A to Z compare by their code unit, unfolded.
        if (ca >= u'a' && ca <= u'z')
            ca = char16_t(ca - 32);
        if (cb >= u'a' && cb <= u'z')
            cb = char16_t(cb - 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "AB" against "abc" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Takes 64 bits so that the difference of two int values cannot overflow before its sign is read.
int sign(qint64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace modulebase

TOracleModuleSubscriber::~TOracleModuleSubscriber()
{
    // UnSubscribe removes the item from m_items, which is what ends this loop. It calls no
    // callback, so the owner gets no notification while it is being destroyed.
    while (!m_items.empty())
        m_items.back()->UnSubscribe(*this);
}

TOracleModuleBase::TOracleModuleBase(TOracleModuleHost *ModLoader, TOracleModuleBase *ParObj)
    : m_loader(ModLoader), m_parent(ParObj)
{
}

TOracleModuleBase::~TOracleModuleBase()
{
    // The derived parts are already destroyed at this point, so a virtual call on the item from a
    // callback would reach the base version.
    releaseSubscriptions();
}

void TOracleModuleBase::releaseSubscriptions()
{
    // One at a time, so that a callback that destroys another recipient finds the
    // list still consistent.
    while (m_subscriptions && !m_subscriptions->list.empty()) {
        std::vector<TOracleModuleLoaderChangedRec> &list = m_subscriptions->list;
        // Moved out before the erase, so the callback stays alive while it runs, whatever it does
        // to the list.
        TOracleModuleLoaderChangedRec subscription = std::move(list.front());
        list.erase(list.begin());
        // The recipient keeps this item listed while another of its subscriptions remains here.
        // Forgetting it earlier would let the recipient be destroyed without unsubscribing, and
        // the remaining record would point to a dead recipient.
        if (!hasSubscriptionOf(subscription.Recipient))
            forgetItem(*subscription.Recipient, this);
        if (subscription.Callback)
            subscription.Callback(m_loader, this, omctDeleted);
    }
}

void TOracleModuleBase::AddChildObjects(QList<TOracleModuleBase *> &) const
{
}

bool TOracleModuleBase::GetHasChildObjects() const
{
    // Builds the whole child list just to see whether it is empty; a kind that can tell more
    // cheaply may override this.
    QList<TOracleModuleBase *> list;
    AddChildObjects(list);
    return !list.isEmpty();
}

TOracleModuleType TOracleModuleBase::ModuleType() const
{
    return m_loader ? m_loader->ModuleType() : mtUnknown;
}

QString TOracleModuleBase::ImageFilename() const
{
    return FormSharedComponents().GetImageFilename(ImageIndex());
}

QString TOracleModuleBase::ImageValueFilename() const
{
    return FormSharedComponents().GetImageFilename(ImageIndexValue());
}

QList<TOracleModuleBase *> TOracleModuleBase::GetAllChildObjects() const
{
    QList<TOracleModuleBase *> list;
    AddChildObjects(list);
    return list;
}

namespace modulebase {

// Sorts a list of children in the order of CompareTo outside the flat mode, with
// each child's sort facts read once rather than at every comparison: higher
// sort orders first, then by name where both sort by name, else in the natural
// order.
void sortChildren(QList<TOracleModuleBase *> &list)
{
    // The facts that decide a child's place, read once. The name is filled only where byName is
    // set, since the comparison reads it only when both sides sort by name.
    struct SortKey
    {
        TOracleModuleBase *item;
        int sortOrder;
        bool byName;
        QString name;
        qsizetype position;
    };
    std::vector<SortKey> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        TOracleModuleBase *child = list.at(i);
        if (!child) {
            keys.push_back({nullptr, 0, false, QString(), i});
            continue;
        }
        const bool byName = child->SortByName();
        keys.push_back({child, child->SortOrder(), byName, byName ? child->DisplayName() : QString(), i});
    }
    // The keys stay in place and only pointers to them move while sorting.
    std::vector<const SortKey *> order;
    order.reserve(keys.size());
    for (const SortKey &key : keys)
        order.push_back(&key);
    // Children with sort orders 1, 3 and 3, the last two named "b" and "a" and sorted by name,
    // come out as "a", "b", then the one with 1. Equal names compare as equal, and the stable sort
    // leaves them in their natural order.
    std::stable_sort(order.begin(), order.end(), [](const SortKey *a, const SortKey *b) {
        if (!a->item || !b->item)
            return false;
        if (a->sortOrder != b->sortOrder)
            return a->sortOrder > b->sortOrder;
        if (a->byName && b->byName)
            return modulebase::compareTextAscii(a->name, b->name) < 0;
        return a->position < b->position;
    });
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = order[size_t(i)]->item;
}

// The adjustment is what CompareTo uses to separate items of one sort class that do not both sort
// by name. After the reset such items compare as equal there until an adjustment is set again.
void resetSortAdjust(const QList<TOracleModuleBase *> &list)
{
    for (TOracleModuleBase *child : list)
        if (child)
            child->SetInternalSortAdjust(0);
}

} // namespace modulebase

// The sort takes the natural order from the list positions and does not read the adjustments, so
// resetting them afterwards does not affect the result.
QList<TOracleModuleBase *> TOracleModuleBase::GetAllChildObjectsSorted() const
{
    QList<TOracleModuleBase *> list = GetAllChildObjects();
    modulebase::sortChildren(list);
    modulebase::resetSortAdjust(list);
    return list;
}

std::size_t TOracleChildOrder::RunHash::operator()(const std::vector<qint32> &run) const
{
    std::size_t hash = 14695981039346656037ULL;
    // The result depends on the order of the numbers as well as their values, as the key does.
    // Going through quint32 keeps a negative number from being sign-extended. A collision costs
    // only time, because the map also compares the whole run.
    for (const qint32 number : run)
        hash = (hash ^ std::size_t(quint32(number))) * 1099511628211ULL;
    return hash;
}

// Splits the children into properties and others, looks up the order of the properties by their
// run, sorts only the others, and merges the two. Whenever the properties cannot be treated as one
// closed block, it falls back to sorting the complete list. The item must not be null.
QList<TOracleModuleBase *> TOracleChildOrder::sorted(const TOracleModuleBase *item)
{
    QList<TOracleModuleBase *> list = item->GetAllChildObjects();
    // The properties, and the other children in their natural order. Only when
    // the properties form a sort class of their own, all sorted by name, does
    // the order of their run stand apart from the other children's.
    std::vector<TOracleModuleProperty *> properties;
    QList<TOracleModuleBase *> others;
    bool apart = true;
    for (TOracleModuleBase *child : list) {
        // Leaving early makes both partial lists incomplete, which does no harm: the fallback
        // below works on the untouched list.
        if (!child) {
            apart = false;
            break;
        }
        // A property of exactly that class is told by its type alone, without a
        // search of the class tree: most children are.
        auto *property = typeid(*child) == typeid(TOracleModuleProperty) ? static_cast<TOracleModuleProperty *>(child)
                                                                          : dynamic_cast<TOracleModuleProperty *>(child);
        if (property) {
            if (!property->SortByName()
                || (!properties.empty() && property->SortOrder() != properties.front()->SortOrder()))
                apart = false;
            properties.push_back(property);
        } else {
            others.append(child);
        }
    }
    // A single property has no order worth looking up.
    if (!apart || properties.size() < 2) {
        modulebase::sortChildren(list);
        modulebase::resetSortAdjust(list);
        return list;
    }
    const int propertyClass = properties.front()->SortOrder();
    // Another child in the properties' own sort class might belong between two of them, which a
    // stored order of the properties alone cannot express.
    for (const TOracleModuleBase *other : others)
        if (other->SortOrder() == propertyClass) {
            modulebase::sortChildren(list);
            modulebase::resetSortAdjust(list);
            return list;
        }
    m_run.clear();
    // The module type leads the key, so equal property numbers in modules of different types get
    // separate entries. The numbers follow in natural order, so the same set in another order is a
    // different run.
    m_run.push_back(qint32(item->ModuleType()));
    for (const TOracleModuleProperty *property : properties)
        m_run.push_back(property->d2xp());
    auto known = m_propertyOrders.find(m_run);
    if (known == m_propertyOrders.end()) {
        // A property's name depends on its number and its module's type alone.
        QList<TOracleModuleBase *> byName(properties.begin(), properties.end());
        modulebase::sortChildren(byName);
        std::vector<qint32> positions;
        positions.reserve(properties.size());
        // Stores indexes rather than pointers, so that the entry fits other items with the same
        // run. Properties named "Width", "Color", "Height" in natural order sort to Color, Height,
        // Width and give 1, 2, 0.
        for (TOracleModuleBase *child : byName)
            positions.push_back(qint32(std::find(properties.begin(), properties.end(), child) - properties.begin()));
        // The map keeps its own copy of the run, which leaves m_run free to be refilled by the
        // next call.
        known = m_propertyOrders.emplace(m_run, std::move(positions)).first;
    }
    modulebase::sortChildren(others);
    // Higher sort classes first: the others above the properties' class, the
    // properties, then the others below it.
    list.clear();
    list.reserve(others.size() + qsizetype(properties.size()));
    qsizetype next = 0;
    // No other child shares the properties' class here, so this test splits the others cleanly:
    // with a property class of 5 and others of 9 and 2, the result is 9, the properties, 2.
    while (next < others.size() && others.at(next)->SortOrder() > propertyClass)
        list.append(others.at(next++));
    for (const qint32 position : known->second)
        list.append(properties[size_t(position)]);
    while (next < others.size())
        list.append(others.at(next++));
    modulebase::resetSortAdjust(list);
    return list;
}

TOracleModuleObject *TOracleModuleBase::GetChildObject(TOracleObjectType typ, const QString &nam) const
{
    for (TOracleModuleBase *child : GetAllChildObjects()) {
        auto *object = dynamic_cast<TOracleModuleObject *>(child);
        // This comparison folds case for all of Unicode, unlike compareTextAscii: "ä" and "Ä"
        // match here, though the sort tells them apart.
        if (object && object->ObjectType() == typ && object->DisplayName().compare(nam, Qt::CaseInsensitive) == 0)
            return object;
    }
    return nullptr;
}

QString TOracleModuleBase::GetPath(bool getshortpath, bool rawconstants, QChar SepChar) const
{
    // A root starts with the separator and each level adds one before its element, so a root "M"
    // with a child "A" gives "\M" and "\M\A" when the separator is a backslash.
    QString path = m_parent ? m_parent->GetPath(getshortpath, rawconstants, SepChar) + SepChar : QString(SepChar);
    AppendPathElement(path, getshortpath, rawconstants);
    return path;
}

void TOracleModuleBase::AppendPathElement(QString &path, bool, bool rawconstants) const
{
    // Only a kind that overrides this method can supply a raw element. Since GetPath recurses
    // through the ancestors, one ancestor without an override makes the whole raw path fail.
    if (rawconstants)
        throw OracleModuleException(QStringLiteral("unhandled object type"));
    path += GetDisplayName();
}

QString TOracleModuleBase::GetPathName(QChar SepChar, bool isShort) const
{
    QString path = m_parent ? m_parent->GetPathName(SepChar, true) : QString();
    if (const auto *object = dynamic_cast<const TOracleModuleObject *>(this))
        if (object->ParentObject() || !isShort)
            path += SepChar + GetDisplayName();
    if (path.startsWith(SepChar))
        path.remove(0, 1);
    return path;
}

void TOracleModuleBase::AppendFlatPathElement(QString &path) const
{
    path += QLatin1Char('.') + GetDisplayName();
}

QString TOracleModuleBase::GetFlatPath() const
{
    QString path = m_parent ? m_parent->GetFlatPath() : QString();
    AppendFlatPathElement(path);
    // Each element brings its own leading point, so even a root's path begins with one before the
    // trim.
    return StringCollection->Trim(path, QLatin1Char('.'));
}

QList<TOracleModuleBase *> TOracleModuleBase::GetFlatPathParts(bool withNodes) const
{
    QList<TOracleModuleBase *> parts;
    auto *self = const_cast<TOracleModuleBase *>(this);
    // A flat path root answers with the unbroken chain of roots ending in itself, and withNodes
    // has no effect. Any other item answers with the parts below the nearest root, which is left
    // out.
    if (IsFlatPathRoot()) {
        for (TOracleModuleBase *item = self; item && item->IsFlatPathRoot(); item = item->m_parent)
            parts.prepend(item);
        return parts;
    }
    for (TOracleModuleBase *item = self; item && !item->IsFlatPathRoot(); item = item->m_parent)
        if (withNodes || !item->IsNode())
            parts.prepend(item);
    return parts;
}

int TOracleModuleBase::CompareTo(const TOracleModuleBase *cp, bool flatmode) const
{
    // A missing partner counts as equal, not as smaller or larger.
    if (!cp)
        return 0;
    if (!flatmode) {
        const int mine = SortOrder();
        const int theirs = cp->SortOrder();
        if (mine != theirs)
            return mine > theirs ? -1 : 1;
        if (SortByName() && cp->SortByName())
            return modulebase::compareTextAscii(DisplayName(), cp->DisplayName());
        // Within one class the natural order (the smaller adjustment) comes first.
        const qint64 a = qint64(mine) - InternalSortAdjust();
        const qint64 b = qint64(theirs) - cp->InternalSortAdjust();
        // The sort orders are equal here, so only the adjustments count: with order 5 and
        // adjustments 1 and 3, a is 4 and b is 2, which gives -1 and puts this item first.
        return modulebase::sign(b - a);
    }
    const QList<TOracleModuleBase *> mine = GetFlatPathParts(true);
    const QList<TOracleModuleBase *> theirs = cp->GetFlatPathParts(true);
    const qsizetype common = std::min(mine.size(), theirs.size());
    for (qsizetype i = 0; i < common; ++i) {
        // The parts are compared outside the flat mode, from the top down, so the first differing
        // level decides. A tie goes to the line numbers if both parts have one, otherwise to the
        // names.
        int result = mine[i]->CompareTo(theirs[i], false);
        if (result == 0) {
            const int lineA = mine[i]->FlatLineNumber();
            const int lineB = theirs[i]->FlatLineNumber();
            if (lineA >= 0 && lineB >= 0)
                result = modulebase::sign(qint64(lineA) - lineB);
            else
                result = modulebase::compareTextAscii(mine[i]->DisplayName(), theirs[i]->DisplayName());
        }
        if (result != 0)
            return result;
    }
    // When all common parts are equal the shorter path comes first, which places an item ahead of
    // its own descendants.
    return modulebase::sign(qint64(mine.size()) - theirs.size());
}

void TOracleModuleBase::Subscribe(TOracleModuleSubscriber &Recipient, TOnOracleModuleChanged callback)
{
    if (!m_subscriptions)
        m_subscriptions = std::make_unique<Subscriptions>();
    // Ids only count up and are not reused after an unsubscribe, so callSubscriptions cannot
    // mistake a newer record for one it noted earlier.
    m_subscriptions->list.push_back(
        TOracleModuleLoaderChangedRec{m_subscriptions->nextId++, std::move(callback), &Recipient});
    auto &items = Recipient.m_items;
    if (std::find(items.begin(), items.end(), this) == items.end())
        items.push_back(this);
}

void TOracleModuleBase::UnSubscribe(TOracleModuleSubscriber &Recipient)
{
    if (m_subscriptions)
        std::erase_if(m_subscriptions->list,
                      [&Recipient](const TOracleModuleLoaderChangedRec &s) { return s.Recipient == &Recipient; });
    // Runs even when no record was found, because the subscriber's destructor relies on the item
    // leaving m_items.
    forgetItem(Recipient, this);
}

bool TOracleModuleBase::hasSubscriptionOf(const TOracleModuleSubscriber *recipient) const
{
    return m_subscriptions
           && std::any_of(m_subscriptions->list.begin(), m_subscriptions->list.end(),
                          [recipient](const TOracleModuleLoaderChangedRec &s) { return s.Recipient == recipient; });
}

void TOracleModuleBase::forgetItem(TOracleModuleSubscriber &recipient, TOracleModuleBase *item)
{
    // Compares addresses only, so it also works for an item that is being destroyed, and does
    // nothing if the item is not listed.
    std::erase(recipient.m_items, item);
}

void TOracleModuleBase::callSubscriptions(TOracleChangeSender Sender, TOracleModuleChangeType changetype)
{
    if (!m_subscriptions)
        return;
    // A callback may unsubscribe itself or others: call only what is still listed.
    std::vector<quint64> ids;
    ids.reserve(m_subscriptions->list.size());
    for (const TOracleModuleLoaderChangedRec &s : m_subscriptions->list)
        ids.push_back(s.id);
    const std::vector<TOracleModuleLoaderChangedRec> &list = m_subscriptions->list;
    // Each id is searched for afresh, since a callback may have erased records or made the vector
    // reallocate. A subscription added during the round has no id in the snapshot and is first
    // called at the next change.
    for (const quint64 id : ids) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [id](const TOracleModuleLoaderChangedRec &s) { return s.id == id; });
        if (it == list.end() || !it->Callback)
            continue;
        // Called through a copy: a callback that unsubscribes erases its own record, which would
        // otherwise destroy the function while it runs.
        const TOnOracleModuleChanged callback = it->Callback;
        callback(Sender, this, changetype);
    }
}

void TOracleModuleBase::DoChanged(TOracleChangeSender Sender, TOracleModuleChangeType changetype)
{
    // Set before the callbacks, so that they already see IsChanged() as true. The item must
    // outlive them, as m_loader is read afterwards.
    m_isChanged = true;
    callSubscriptions(Sender, changetype);
    if (m_loader)
        m_loader->DoModuleChanged(Sender, this, changetype);
}

void TOracleModuleBase::NotifyChange(TOracleChangeSender Sender, TOracleModuleChangeType changetype)
{
    callSubscriptions(Sender, changetype);
    if (m_loader)
        m_loader->NotifyModuleChanged(Sender, this, changetype);
}

void TOracleModuleBase::Free()
{
    if (!m_parent)
        return;
    // Unlisted before it is destroyed, so that a subscriber told omctDeleted no longer finds it
    // among the parent's children. If the parent does not own it, the result is null and nothing
    // is destroyed. No member may be touched after the reset.
    std::unique_ptr<TOracleModuleBase> self = m_parent->TakeChild(this);
    self.reset();
}

std::unique_ptr<TOracleModuleBase> TOracleModuleBase::TakeChild(TOracleModuleBase *)
{
    // The base owns no children, so Free has no effect under a parent that does not override this.
    return nullptr;
}
