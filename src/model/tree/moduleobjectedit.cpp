// Extraction, re-binding after a reload, and the object-level edits of module objects.

#include "model/tree/moduleerror.h"
#include "model/tree/modulehost.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include "model/diff/modulematch.h"

#include <QHash>

#include <deque>

// Carries the work on whole objects of a module tree: filling them through the loader, dropping
// and restoring their API handles, deleting, replicating, moving and copying values, plus lookups
// by number, name or type. An unload sets the handles to 0 but keeps the tree; a later sync walks
// that same tree with the handles of the reloaded module and pairs them by name. Edits that pass
// handles to the loader therefore reload a freed module first. Deleting, creating and copying come
// in two variants, one silent and one that also notifies. Extraction does nothing when the item
// has no loader.
void TOracleModuleObject::Extract(TOracleChangeSender)
{
    if (TOracleModuleHost *loader = ModuleLoader())
        loader->ExtractObject(*this);
}

void TOracleModuleObject::UnloadOracleObject()
{
    // The flag must be taken before the handle is cleared. A second unload without a sync between
    // finds 0 and so records false.
    m_hadOracleObject = m_oracleObject != 0;
    m_oracleObject = 0;
    for (const auto &node : m_nodes)
        for (const auto &object : node->Objects())
            object->UnloadOracleObject();
}

namespace moduleobjectedit {

bool isProgramUnitType(TOracleObjectType type)
{
    return type == ootD2FFO_LIB_PROG_UNIT || type == ootD2FFO_PROG_UNIT;
}

// What tells objects of one list apart besides their name: a program unit's kind,
// so that a package specification and its body of one name each find their own.
QString syncKey(const QString &name, qint32 unitKind)
{
    // The kind follows the name after a bar: PKG with kind 3 gives "PKG|3", and with -1, used
    // where kinds don't matter, "PKG|-1".
    return name + QLatin1Char('|') + QString::number(unitKind);
}

} // namespace moduleobjectedit

void TOracleModuleObject::SyncOracleObject(qint64 obj)
{
    using namespace moduleobjectedit;
    // Cleared even when the checks below end the sync early. A descendant that finds no partner
    // isn't visited, so after an unload it keeps handle 0 and its flag.
    m_hadOracleObject = false;
    m_oracleObject = obj;
    TOracleModuleHost *loader = ModuleLoader();
    if (!loader || !loader->HasAPI() || (loader->ModuleType() != mtOracleForms && loader->ModuleType() != mtOracleReports))
        return;
    for (const auto &node : m_nodes) {
        // Lists the model added itself have no property number to ask the module for, so their
        // objects aren't re-bound here.
        if (node->D2XP() < 1)
            continue;
        // Only Forms program units carry a kind that separates equal names. Both sides of the
        // match must use this same test, or their keys would never meet.
        const bool units = isProgramUnitType(node->ObjectType()) && loader->ModuleType() == mtOracleForms;
        // The objects not bound yet, in tree order; each is bound once.
        QHash<QString, std::deque<TOracleModuleObject *>> unbound;
        // Objects with equal keys queue up in tree order. With two objects A in the list, the
        // first handle named A goes to the first, the second to the second, and a third finds the
        // queue empty and is passed over.
        for (const auto &object : node->Objects())
            unbound[syncKey(object->GetDisplayName(), units ? object->ProgramUnitKind() : -1)].push_back(object.get());
        for (const auto &[name, handle] : loader->GetSubObjects(obj, node->D2XP())) {
            if (name.isEmpty())
                continue;
            const qint32 kind = units ? loader->GetNumProp(handle, D2FP_PGU_TYP) : -1;
            auto found = unbound.find(syncKey(name, kind));
            if (found == unbound.end() || found->empty())
                continue;
            TOracleModuleObject *target = found->front();
            found->pop_front();
            // Goes one level down with the child's new handle, which that call needs to list its
            // own sub-objects.
            target->SyncOracleObject(handle);
        }
    }
}

// Decided by the type alone; whether a handle is set plays no part.
bool TOracleModuleObject::IsDummyObject() const
{
    switch (m_objectType) {
    case ootD2FFO_COORD:
    case ootD2RRO_LAYOUT:
    case ootD2RRO_BODY:
    case ootD2RRO_MARGIN:
    case ootD2RRO_LAYOUT_HEADER:
    case ootD2RRO_LAYOUT_MAIN:
    case ootD2RRO_LAYOUT_TRAILER:
    case ootD2RRO_REPORT_TRIGGER:
    case ootD2RRO_PARAM_FORM:
    case ootD2RRO_DATA_MODEL:
        return true;
    default:
        return false;
    }
}

QString TOracleModuleObject::ObjectPath() const
{
    QString path = GetPath(true, true, QLatin1Char('.'));
    // Path elements that add no text can leave separators in front, so "..A.B" becomes "A.B".
    // Points further inside stay.
    while (path.startsWith(QLatin1Char('.')))
        path.remove(0, 1);
    return path;
}

int TOracleModuleObject::ObjectCount() const
{
    // Starts with the object itself: a leaf gives 1, an object with two leaves gives 3. The nodes
    // between them aren't counted.
    int count = 1;
    for (const auto &node : m_nodes)
        for (const auto &object : node->Objects())
            count += object->ObjectCount();
    return count;
}

int TOracleModuleObject::PropertyCount() const
{
    // Adds the two sizes instead of calling Properties(), which would read each deferred value
    // just to count it: 5 read and 75 deferred give 80.
    int count = int(m_properties.size() + m_deferred.size());
    for (const auto &node : m_nodes)
        for (const auto &object : node->Objects())
            count += object->PropertyCount();
    return count;
}

TOraclePropertyCanEdit TOracleModuleObject::CanDelete() const
{
    // No loader, a read-only one and other module types are left to the edit rights.
    if (TOracleModuleHost *loader = ModuleLoader()) {
        const TOracleModuleType type = loader->ModuleType();
        if (type == mtOracleForms && m_objectType == ootD2FFO_COORD)
            return opcNo;
        if (type == mtOracleReports) {
            // Types beyond the table are not known to be deletable either.
            if (m_d2xxo == D2RRO_UNDEFINED || m_d2xxo < 0 || size_t(m_d2xxo) >= ReportsObjectTypeTable.size()
                || !ReportsObjectTypeTable[size_t(m_d2xxo)].Deletable)
                return opcNo;
        }
    }
    return CanEditObjectProps();
}

void TOracleModuleObject::DeleteObjectNoChangeNotification()
{
    TOracleModuleHost *loader = ModuleLoader();
    // Comes before the handle is used below, since an unloaded object holds 0 instead of a handle.
    if (loader && loader->IsFreed())
        loader->ReLoad();
    if (CanDelete() == opcNo)
        throw OracleModuleException(QStringLiteral("Object is read only, can't be deleted!"));
    if (loader && (loader->ModuleType() == mtOracleForms || loader->ModuleType() == mtOracleReports)) {
        loader->DestroyObject(m_oracleObject);
        // The destroyed handle must not be used again. The item stays in its list, so a caller can
        // still notify on it before its owner frees it.
        m_oracleObject = 0;
    }
}

void TOracleModuleObject::DeleteObject(TOracleChangeSender Sender)
{
    DeleteObjectNoChangeNotification();
    // Reached only when the deletion didn't throw, so listeners hear of no refused deletion. The
    // item still exists at this point, with its handle already 0 in a Forms or Reports module.
    DoChanged(Sender, omctDeleted);
}

TOracleModuleObject *TOracleModuleObject::CreateChildObjectNoChangeNotification(TOracleModuleObject *src)
{
    TOracleModuleHost *loader = ModuleLoader();
    TOracleModuleHost *srcLoader = src ? src->ModuleLoader() : nullptr;
    if (loader && loader->IsFreed())
        loader->ReLoad();
    // A source in the same module was covered by the reload above; only another module needs its
    // own.
    if (srcLoader && srcLoader != loader && srcLoader->IsFreed())
        srcLoader->ReLoad();
    // Both refusals come before the replication, so a rejected copy leaves no new object in the
    // module or the tree.
    if (!loader || !src || (loader->ModuleType() != mtOracleForms && loader->ModuleType() != mtOracleReports))
        throw OracleModuleException(QStringLiteral("Internal Error : creating this object is not supported"));
    if (src->IsView() || IsView())
        throw OracleModuleException(QStringLiteral("A canvas picture is a view of its canvas and can't be copied!"));
    const qint64 handle = loader->ReplicateObject(m_oracleObject, src->OracleObject(), src->GetDisplayName());
    const TOracleModuleNode *srcNode = src->ParentNode();
    // A root source has no node above it, so its own type and the number 0 stand in for the list
    // it would belong to.
    const TOracleObjectType nodeType = srcNode ? srcNode->ObjectType() : src->ObjectType();
    const qint32 nodeD2XP = srcNode ? srcNode->D2XP() : 0;
    TOracleModuleNode *target = nullptr;
    for (const auto &node : m_nodes)
        if (node->ObjectType() == nodeType && node->D2XP() == nodeD2XP) {
            target = node.get();
            break;
        }
    if (!target)
        target = AddNode(nodeType, nodeD2XP);
    TOracleModuleObject *created = target->AddObject(handle);
    // The new item holds just its handle until this reads its properties and children from the
    // module, so callers get a filled object.
    created->Extract(nullptr);
    return created;
}

TOracleModuleObject *TOracleModuleObject::CreateChildObject(TOracleChangeSender Sender, TOracleModuleObject *src)
{
    TOracleModuleObject *created = CreateChildObjectNoChangeNotification(src);
    // Notified after extraction, so listeners already see the copy's contents.
    created->DoChanged(Sender, omctAdded);
    return created;
}

void TOracleModuleObject::MoveBefore(TOracleChangeSender, TOracleModuleObject *dst)
{
    TOracleModuleHost *loader = ModuleLoader();
    if (!loader)
        return;
    if (loader->IsFreed())
        loader->ReLoad();
    // Other module types, Reports included, are left as they are without an error. A null dst is
    // passed on as 0, which stands for the end.
    if (loader->ModuleType() == mtOracleForms)
        loader->MoveObject(m_oracleObject, dst ? dst->OracleObject() : 0);
}

void TOracleModuleObject::CopyObjectFromNoChangeNotification(const TOracleModuleObject *src)
{
    copyDifferingValues(src, false, nullptr);
}

void TOracleModuleObject::CopyObjectFrom(TOracleChangeSender Sender, const TOracleModuleObject *src)
{
    copyDifferingValues(src, true, Sender);
}

void TOracleModuleObject::copyDifferingValues(const TOracleModuleObject *src, bool notify, TOracleChangeSender Sender)
{
    // A missing source or a view on either side ends the copy silently, unlike creating a child,
    // which throws.
    if (!src || src->IsView() || IsView())
        return;
    QList<TOracleModuleProperty *> mine;
    QList<TOracleModuleProperty *> theirs;
    // The full lists are needed, deferred values included: a property that is default on one side
    // may have been changed on the other.
    for (const auto &property : Properties())
        mine.append(property.get());
    for (const auto &property : src->Properties())
        theirs.append(property.get());
    // A property found on one side only is skipped, so copying neither adds nor removes
    // properties. "Old" is this object's property and the one written to; "new" is the source's.
    for (const auto &match : MatchModuleObjects(mine, theirs))
        if (match.ObjectOld && match.ObjectNew && match.ObjectOld->isDifferent(match.ObjectNew, false, false, false, false)) {
            if (notify)
                match.ObjectOld->SetValue(Sender, match.ObjectNew);
            else
                match.ObjectOld->SetValueNoChangeNotification(nullptr, match.ObjectNew->Value());
        }
}

// ---- lookups

TOracleModuleProperty *TOracleModuleObject::GetProperty(const QString &d2xpnam) const
{
    // Compares with exact case and reads deferred values first, as a match may be among them.
    for (const auto &property : Properties())
        if (property->D2XPConstName() == d2xpnam)
            return property.get();
    return nullptr;
}

bool TOracleModuleObject::TryGetProperty(qint32 d2xp, TOracleModuleProperty *&prop) const
{
    prop = GetProperty(d2xp);
    return prop != nullptr;
}

bool TOracleModuleObject::TryGetProperty(const QString &d2xpnam, TOracleModuleProperty *&prop) const
{
    qint32 d2xp = -1;
    if (ModuleType() == mtOracleReports) {
        // The Reports lookup reports an unknown name by throwing; here that has to end as a plain
        // false.
        try {
            d2xp = ReportsPropertyNumber(d2xpnam.toUpper());
        } catch (const std::exception &) {
            d2xp = -1; // an unknown name finds nothing
        }
    } else {
        d2xp = TryGetConstantValue(d2xpnam);
    }
    // On failure prop is set to nullptr, so a caller's earlier pointer doesn't survive.
    prop = d2xp != -1 ? GetProperty(d2xp) : nullptr;
    return prop != nullptr;
}

QVariant TOracleModuleObject::GetPropertyValue(qint32 d2xp) const
{
    const TOracleModuleProperty *property = GetProperty(d2xp);
    return property ? property->Value() : QVariant();
}

bool TOracleModuleObject::GetPropertyValueMatches(qint32 d2xp, const QVariant &val) const
{
    const TOracleModuleProperty *property = GetProperty(d2xp);
    // A missing property never matches, not even an invalid val, although GetPropertyValue answers
    // an invalid value for it.
    return property && property->Value() == val;
}

QList<TOracleModuleProperty *> TOracleModuleObject::GetFilteredProperties(TOraclePropertyFilterMode filterMode) const
{
    QList<TOracleModuleProperty *> list;
    switch (filterMode) {
    case efmAll:
    case efmChangedPropsOnly: {
        // Deferred properties are default ones: only the full list reads them.
        const auto &properties = filterMode == efmAll ? Properties() : m_properties;
        // The whole size is reserved in both modes; for changed properties it is just an upper
        // bound.
        list.reserve(qsizetype(properties.size()));
        for (const auto &property : properties)
            if (filterMode == efmAll || property->ChangeType() != opctDefault)
                list.append(property.get());
        return list;
    }
    case efmObjectsOnly:
        return list;
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    throw OracleModuleException(QStringLiteral("Unknown filter mode!"));
}

TOracleModuleNode *TOracleModuleObject::NodeByType(TOracleObjectType objType) const
{
    // With several lists of one type the first in node order wins; the property number isn't
    // compared.
    for (const auto &node : m_nodes)
        if (node->ObjectType() == objType)
            return node.get();
    return nullptr;
}

bool TOracleModuleObject::TryGetNodeByType(TOracleObjectType objType, TOracleModuleNode *&nd) const
{
    nd = NodeByType(objType);
    return nd != nullptr;
}

QString TOracleModuleObject::D2XXOConstName() const
{
    // The two vendors' tables number their types separately, so the object type picks the table
    // before the number is used as an index. Extra types look in the Forms table.
    if (IsFormsObjectType(m_objectType) || IsExtraObjectType(m_objectType)) {
        if (m_d2xxo >= 0 && m_d2xxo != D2FFO_UNDEFINED && size_t(m_d2xxo) < FormsObjectTypeTable.size())
            return FormsObjectTypeTable[size_t(m_d2xxo)].constname;
        return {};
    }
    if (m_d2xxo >= 0 && m_d2xxo != D2RRO_UNDEFINED && size_t(m_d2xxo) < ReportsObjectTypeTable.size())
        return ReportsObjectTypeTable[size_t(m_d2xxo)].constname;
    return {};
}

bool TOracleModuleObject::CanEditName() const
{
    const TOracleModuleProperty *property = GetNameProperty();
    // Without a name property there is nothing to rename; any right other than opcNo counts as
    // editable.
    return property && property->CanEdit() != opcNo;
}
