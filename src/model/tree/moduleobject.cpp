/*
 * Holds the object part of the module tree: an object owns properties and nodes, a node owns the
 * objects of one type, and a file is an object that can sit in a directory. Property values may be
 * left in the module, with just their numbers kept in m_deferred; GetProperty reads one on demand,
 * BuildDeferredProperties reads the rest, and DeferPropertiesAgain gives untouched ones back.
 * Names, icons and unique names are all derived from properties, so asking for them can trigger
 * such a read. Edits pass through the host, and CanEditObjectProps tells whether they are
 * possible.
 */
#include "model/tree/moduleobject.h"

#include "model/tree/moduledirectory.h"
#include "model/tree/modulehost.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "shared_resources/formsharedcomponents.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

// ---------------------------------------------------------------- TOracleModuleObject

TOracleModuleObject::TOracleModuleObject(TOracleModuleHost *loader, TOracleModuleNode *parentNode, qint64 obj)
    : TOracleModuleBase(loader, parentNode), m_oracleObject(obj)
{
}

TOracleModuleObject::~TOracleModuleObject()
{
    FreeOwnedList(m_properties);
    FreeOwnedList(m_nodes);
}

// Starts from the image of the object type and replaces it where a property tells more. The
// subclass offset comes last, so it applies to whichever image was chosen.
int TOracleModuleObject::GetImageIndex() const
{
    int image = GetObjectTypeImageIndex(m_objectType);
    // A group child shows the image of the object type it really has, when that is known.
    if (m_objectType == ootD2FFO_OBG_CHILD && m_realD2XXO != -1)
        image = GetObjectTypeImageIndex(D2FFOToObjectType(m_realD2XXO));
    if (m_objectType == ootD2FFO_CANVAS) {
        // The canvas images follow each other from 79 on: a canvas type of 2 gives image 81.
        if (const TOracleModuleProperty *canvasType = GetProperty(D2FP_CNV_TYP))
            image = canvasType->Value().toInt() + 79;
    } else if (m_objectType == ootD2FFO_ITEM) {
        if (const TOracleModuleProperty *itemType = GetProperty(D2FP_ITM_TYP)) {
            const int version = ModuleLoader() ? ModuleLoader()->FormsVersionCode() : -1;
            const int itemImage = GetItemTypeImageIndex(version, itemType->Value().toInt());
            // A negative answer means there is no image for this item type, and the general item
            // image stays.
            if (itemImage >= 0)
                image = itemImage;
        }
    }
    // A negative index is left alone, since adding the offset could turn "no image" into a wrong
    // one.
    if (m_isSubclassed && image >= 0)
        image += FormSharedComponents().ImageListFormsReportsSubclassIndex();
    return image;
}

QString TOracleModuleObject::GetDisplayName() const
{
    // An empty name is not remembered in effect: the cache still looks unfilled, so the next call
    // asks the name property again.
    if (m_cachedName.isEmpty()) {
        const TOracleModuleProperty *nameProperty = GetNameProperty();
        m_cachedName = nameProperty ? nameProperty->Value().toString() : QStringLiteral("<?\?\?>");
    }
    return m_cachedName;
}

bool TOracleModuleObject::GetSortByName() const
{
    return GetObjectTypeSortByName(ModuleType(), m_objectType);
}

void TOracleModuleObject::AddChildObjects(QList<TOracleModuleBase *> &list) const
{
    // Fetched before the reserve, so that the count and the loop below work on the same list.
    const auto &properties = Properties();
    list.reserve(list.size() + qsizetype(m_nodes.size() + properties.size()));
    for (const auto &node : m_nodes)
        list.append(node.get());
    for (const auto &property : properties)
        list.append(property.get());
}

TOracleModuleProperty *TOracleModuleObject::AddProperty(qint32 d2xp, const QVariant &value)
{
    // Appended without a search for duplicates or for the right place. GetProperty answers with
    // the first match and inserts deferred values by number, so properties should be added in
    // number order. The returned pointer survives later growth of the list, because the vector
    // holds pointers and not the items.
    m_properties.push_back(std::make_unique<TOracleModuleProperty>(this, d2xp, value));
    return m_properties.back().get();
}

TOracleModuleProperty *TOracleModuleObject::AddProperty(qint32 d2xp, const QVariant &value,
                                                       TOraclePropertyChangeType changeType)
{
    m_properties.push_back(std::make_unique<TOracleModuleProperty>(this, d2xp, value, changeType));
    return m_properties.back().get();
}

void TOracleModuleObject::ReserveProperties(size_t count)
{
    m_properties.reserve(count);
}

TOracleModuleNode *TOracleModuleObject::AddNode(TOracleObjectType objType, qint32 propd2xp)
{
    m_nodes.push_back(std::make_unique<TOracleModuleNode>(this, objType, propd2xp));
    return m_nodes.back().get();
}

void TOracleModuleObject::RemoveProperty(TOracleChangeSender Sender, TOracleModuleProperty *prop)
{
    // The property leaves the list first but lives until this method returns, so listeners told of
    // omctDeleted can still look at it. A property that is not in the list causes no announcement.
    std::unique_ptr<TOracleModuleBase> taken = TakeFromOwnedList(m_properties, prop);
    if (!taken)
        return;
    taken->DoChanged(Sender, omctDeleted);
}

TOracleModuleNode *TOracleModuleObject::ParentNode() const
{
    return dynamic_cast<TOracleModuleNode *>(Parent());
}

TOracleModuleObject *TOracleModuleObject::ParentObject() const
{
    // Goes up two levels, since a node stands between an object and its owner. An object without a
    // node above it, such as a file, gives nullptr.
    const TOracleModuleNode *node = ParentNode();
    return node ? node->ParentObject() : nullptr;
}

TOracleModuleProperty *TOracleModuleObject::GetProperty(qint32 d2xp) const
{
    for (const auto &property : m_properties)
        if (property->d2xp() == d2xp)
            return property.get();
    // A deferred property asked for by number is read alone: looking at one property
    // (an icon, a name) need not read the object's other defaults.
    const auto deferred = std::find(m_deferred.begin(), m_deferred.end(), d2xp);
    if (deferred == m_deferred.end())
        return nullptr;
    // Struck off before the read, so a value that cannot be read is not tried again: later calls
    // find the number in neither list and answer nullptr.
    m_deferred.erase(deferred);
    std::unique_ptr<TOracleModuleProperty> read = readDeferredProperty(d2xp);
    if (!read)
        return nullptr;
    // Keeps the list in number order: with 3, 7 and 12 present, 9 goes in front of 12. Pointers
    // handed out earlier stay valid, but iterators into the list do not.
    const auto at = std::find_if(m_properties.begin(), m_properties.end(),
                                 [d2xp](const auto &property) { return property->d2xp() > d2xp; });
    return m_properties.insert(at, std::move(read))->get();
}

void TOracleModuleObject::BuildDeferredProperties() const
{
    // The list is emptied before the first read, so a nested call finds nothing left to do.
    // Numbers whose read fails are dropped for good.
    const std::vector<qint32> numbers = std::exchange(m_deferred, {});
    if (numbers.empty())
        return;
    m_properties.reserve(m_properties.size() + numbers.size());
    for (const qint32 d2xp : numbers)
        if (std::unique_ptr<TOracleModuleProperty> read = readDeferredProperty(d2xp))
            m_properties.push_back(std::move(read));
    // Both runs are in number order: merged, the list is as a load that read every
    // value would have built it.
    std::stable_sort(m_properties.begin(), m_properties.end(),
                     [](const auto &a, const auto &b) { return a->d2xp() < b->d2xp(); });
}

// Turns properties back into mere numbers to free their memory. The numbers must be in ascending
// order for the search below. Pointers to the properties freed here become invalid, so nobody may
// hold one without a subscription across this call.
void TOracleModuleObject::DeferPropertiesAgain(const std::vector<qint32> &numbers) const
{
    const TOracleModuleHost *loader = ModuleLoader();
    // Without the host's promise to read deferred values before the module is freed or written to,
    // a value given up here could be lost.
    if (numbers.empty() || !loader || !loader->KeepsDeferredValues())
        return;
    // The properties are asked in their list's order, which is mostly number
    // order: the search goes on from where the last one ended, and starts
    // over only for a number not above the ones passed.
    auto next = numbers.begin();
    // With numbers 3, 7, 12, asking for 7 stops at 7 and asking for 12 goes on from there. Asking
    // for 3 next starts over, because 3 is not above the 7 already passed.
    const auto wasDeferred = [&numbers, &next](qint32 d2xp) {
        if (next != numbers.begin() && d2xp <= *(next - 1))
            next = numbers.begin();
        while (next != numbers.end() && *next < d2xp)
            ++next;
        return next != numbers.end() && *next == d2xp;
    };
    // Only the ones a value read made and nobody has touched since: anything else
    // may be looked at, held or changed elsewhere and stays. The cheap tests go first.
    const auto untouched = [&](const std::unique_ptr<TOracleModuleProperty> &property) {
        return property->ChangeType() == opctDefault && !property->IsChanged() && !property->HasSubscriptions() &&
               !property->HasLines() && wasDeferred(property->d2xp());
    };
    // One pass: each property is looked at once, the ones deferred again are
    // freed and the others close up behind them.
    const size_t before = m_deferred.size();
    // Marks where the next surviving property goes. With 3, 7 and 12 and only 7 deferred again, 12
    // moves into the second slot and the third is left over.
    auto kept = m_properties.begin();
    for (auto it = m_properties.begin(); it != m_properties.end(); ++it) {
        if (untouched(*it)) {
            m_deferred.push_back((*it)->d2xp());
            it->reset();
        } else {
            // Until the first property is freed both iterators are at the same slot and nothing
            // needs to move.
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
    }
    if (m_deferred.size() == before)
        return;
    // The slots behind kept hold empty pointers by now; left in the list, they would crash the
    // next search, which follows each pointer.
    m_properties.erase(kept, m_properties.end());
    // The new numbers stand behind the old ones, and the merge relies on each run being ascending:
    // 5, 20 and 7, 12 become 5, 7, 12, 20. The border is kept as a count, because push_back may
    // have moved the vector's storage.
    std::inplace_merge(m_deferred.begin(), m_deferred.begin() + std::ptrdiff_t(before), m_deferred.end());
}

std::unique_ptr<TOracleModuleProperty> TOracleModuleObject::readDeferredProperty(qint32 d2xp) const
{
    TOracleModuleHost *loader = ModuleLoader();
    // Without a live handle there is nothing to read from, so the caller gets the same answer as
    // for a missing property.
    if (!loader || m_oracleObject == 0 || loader->IsFreed())
        return nullptr;
    try {
        // The item's parent pointer is not const: the object owns what it builds here.
        auto *self = const_cast<TOracleModuleObject *>(this);
        // The status is set without asking the host for it. DeferPropertiesAgain relies on this
        // status to recognize values that may be given up again.
        return std::make_unique<TOracleModuleProperty>(self, d2xp, loader->GetValue(m_oracleObject, d2xp),
                                                       opctDefault);
    } catch (const std::exception &) {
        // A refused read counts as "no such property", so drawing an icon or a name does not fail
        // because of one value.
        return nullptr;
    }
}

namespace {

// The Forms properties that may hold an object's name, in the order they are looked for.
std::array<qint32, 4> formsNameProperties()
{
    return {D2FP_NAME, D2FP_DSA_NAM, D2FP_DSC_NAM, D2FP_LABEL};
}

} // namespace

bool TOracleModuleObject::IsNamingProperty(qint32 d2xp)
{
    // Needed because a name constant that the installation lacks is -1 as well and would match.
    if (d2xp == -1)
        return false;
    const std::array<qint32, 4> names = formsNameProperties();
    // D2FP_PGU_TYP holds no name but counts here, because it is part of the unique name of a
    // package specification or body.
    return d2xp == D2FP_PGU_TYP || std::find(names.begin(), names.end(), d2xp) != names.end();
}

TOracleModuleProperty *TOracleModuleObject::GetNameProperty() const
{
    switch (ModuleType()) {
    case mtOracleForms:
        // The first of these properties that the object has wins, so the order of the array
        // matters. Numbers of -1 are skipped, as they stand for no property.
        for (const qint32 d2xp : formsNameProperties())
            if (d2xp != -1)
                if (TOracleModuleProperty *property = GetProperty(d2xp))
                    return property;
        return nullptr;
    case mtOracleReports:
        return D2RP_NAME != -1 ? GetProperty(D2RP_NAME) : nullptr;
    default:
        return nullptr;
    }
}

void TOracleModuleObject::PersistObjectName()
{
    // Cleared first, since GetDisplayName would otherwise return the old cached name instead of
    // reading the property.
    m_cachedName.clear();
    m_cachedName = GetDisplayName();
    // Kept beside the name so that ProgramUnitKind still has an answer when the property can no
    // longer be read. Without the property the earlier value stays.
    if (const TOracleModuleProperty *unitType = GetProperty(D2FP_PGU_TYP))
        m_cachedUnitKind = unitType->Value().toInt();
}

qint32 TOracleModuleObject::ProgramUnitKind() const
{
    if (const TOracleModuleProperty *unitType = GetProperty(D2FP_PGU_TYP))
        return unitType->Value().toInt();
    return m_cachedUnitKind;
}

// Builds the key by which siblings are told apart: name, then type number, then for packages the
// unit kind. If the type number were 12 and the kind 3, CALC would give "CALC123". A package
// specification and its body share a name, so without the kind they would count as duplicates.
QString TOracleModuleObject::uniqueNameFor(const QString &name) const
{
    QString unique = name + QString::number(int(m_objectType));
    if (m_objectType == ootD2FFO_LIB_PROG_UNIT || m_objectType == ootD2FFO_PROG_UNIT) {
        const qint32 type = ProgramUnitKind();
        // The test for -1 keeps an unknown kind from matching a package constant that is itself
        // missing.
        if (type != -1 && (type == D2FC_PGTY_PACKAGEBODY || type == D2FC_PGTY_PACKAGESPEC))
            unique += QString::number(type);
    }
    return unique;
}

QString TOracleModuleObject::UniqueName() const
{
    return uniqueNameFor(GetDisplayName());
}

// Decides from the outside in: no loader, a read-only module or a view rules out editing at once.
// After that, Forms and Reports objects also need the API and a handle.
TOraclePropertyCanEdit TOracleModuleObject::CanEditObjectProps() const
{
    TOracleModuleHost *loader = ModuleLoader();
    if (!loader || loader->IsReadOnly() || IsView())
        return opcNo;
    const TOracleModuleType type = loader->ModuleType();
    // Other module types are not edited through an API handle, so the checks below do not apply to
    // them.
    if (type != mtOracleForms && type != mtOracleReports)
        return opcYes;
    // An object that had a handle once still qualifies while its handle is 0. If the module was
    // freed, the answer is opcNeedsReload, telling the caller to reload before writing.
    if ((m_oracleObject != 0 || m_hadOracleObject) && loader->HasAPI())
        return loader->IsFreed() ? opcNeedsReload : opcYes;
    return opcNo;
}

// Returns false, with nothing changed, when there is no name property or a sibling already has the
// name. A failed write raises its exception instead, so callers have to expect both.
bool TOracleModuleObject::RenameObjectNoChangeNotification(const QString &newName)
{
    TOracleModuleProperty *nameProperty = GetNameProperty();
    if (!nameProperty)
        return false;
    // Siblings are compared by unique name, so a package body may take the name of its
    // specification. An object without a node has no siblings to check.
    if (const TOracleModuleNode *node = ParentNode()) {
        const QString wanted = uniqueNameFor(newName);
        for (const auto &sibling : node->Objects())
            if (sibling.get() != this && sibling->UniqueName() == wanted)
                return false;
    }
    // The cached name goes first, so that writing the name property does not start
    // a second rename; it is put back when the write fails.
    const QString oldName = m_cachedName;
    m_cachedName = newName;
    try {
        // Skipped when the property already holds the name, for instance when the rename follows
        // from a write to that property.
        if (nameProperty->Value().toString() != newName)
            nameProperty->SetValueNoChangeNotification(nullptr, newName);
    } catch (...) {
        m_cachedName = oldName;
        throw;
    }
    return true;
}

bool TOracleModuleObject::RenameObject(TOracleChangeSender Sender, const QString &newName)
{
    // Listeners hear of the rename only once it succeeded; a refusal returns false silently, and
    // an exception leaves before the announcement.
    const bool renamed = RenameObjectNoChangeNotification(newName);
    if (renamed)
        DoChanged(Sender, omctChanged);
    return renamed;
}

std::unique_ptr<TOracleModuleBase> TOracleModuleObject::TakeChild(TOracleModuleBase *child)
{
    // Both lists are tried because the caller knows the child only by its base type; an empty
    // result means it is in neither.
    if (std::unique_ptr<TOracleModuleBase> taken = TakeFromOwnedList(m_properties, child))
        return taken;
    return TakeFromOwnedList(m_nodes, child);
}

void TOracleModuleObject::AppendPathElement(QString &path, bool, bool) const
{
    path += GetDisplayName();
}

// ---------------------------------------------------------------- TOracleModuleFile

TOracleModuleFile::TOracleModuleFile(TOracleModuleHost *loader, qint64 obj)
    : TOracleModuleObject(loader, nullptr, obj),
      m_filename(loader ? loader->Filename() : QString()),
      m_internalModuleType(GetModuleTypeByFilename(m_filename))
{
}

// Makes a file that is known by name alone, as a directory scan lists it. It has no loader and no
// handle, so CanEditObjectProps answers opcNo and the module type comes from the file name.
TOracleModuleFile::TOracleModuleFile(const QString &fname)
    : TOracleModuleObject(nullptr, nullptr, 0), m_filename(fname), m_internalModuleType(GetModuleTypeByFilename(fname))
{
}

QString TOracleModuleFile::GetDisplayName() const
{
    // A file shows its name on disk, not the module name stored in its name property.
    return QFileInfo(m_filename).fileName();
}

TOracleModuleType TOracleModuleFile::ModuleType() const
{
    // The loader's type takes precedence; the type guessed from the file name serves only while
    // there is no loader.
    return ModuleLoader() ? ModuleLoader()->ModuleType() : m_internalModuleType;
}

TOracleModuleDirectory *TOracleModuleFile::ParentDirectory() const
{
    return dynamic_cast<TOracleModuleDirectory *>(Parent());
}

void TOracleModuleFile::SetParentDirectory(TOracleModuleDirectory *dir)
{
    TOracleModuleDirectory *old = ParentDirectory();
    // Only a move from one directory to another is possible: the old directory has to give up its
    // ownership, so a file that is in none is left as it is.
    if (!dir || !old || old == dir)
        return;
    // Ownership passes straight from one list to the other, so the file is never freed on the way.
    // The stored file name does not change, and nothing is moved on disk.
    dir->AddFile(old->RemoveFile(this));
}

void TOracleModuleFile::AppendPathElement(QString &path, bool getshortpath, bool) const
{
    // A short path starts below the file.
    if (getshortpath)
        path.clear();
    else
        path += GetDisplayName();
}

// ---------------------------------------------------------------- TOracleModuleNode

TOracleModuleNode::TOracleModuleNode(TOracleModuleObject *parent, TOracleObjectType objType, qint32 propd2xp)
    : TOracleModuleBase(parent ? parent->ModuleLoader() : nullptr, parent), m_objectType(objType), m_d2xp(propd2xp)
{
}

TOracleModuleNode::~TOracleModuleNode()
{
    FreeOwnedList(m_objects);
}

void TOracleModuleNode::AddChildObjects(QList<TOracleModuleBase *> &list) const
{
    for (const auto &object : m_objects)
        list.append(object.get());
}

TOracleModuleObject *TOracleModuleNode::ParentObject() const
{
    // The constructor accepts a null parent, and such a node has no object here either.
    return dynamic_cast<TOracleModuleObject *>(Parent());
}

TOracleModuleObject *TOracleModuleNode::AddObject(qint64 obj)
{
    // The new object gets the node's own loader, so a whole tree talks to a single host.
    m_objects.push_back(std::make_unique<TOracleModuleObject>(ModuleLoader(), this, obj));
    return m_objects.back().get();
}

TOracleModuleObject *TOracleModuleNode::AdoptObject(std::unique_ptr<TOracleModuleObject> object)
{
    if (!object)
        return nullptr;
    // Set while the pointer still holds the object; after the move it is empty.
    object->setParent(this);
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

std::unique_ptr<TOracleModuleBase> TOracleModuleNode::TakeChild(TOracleModuleBase *child)
{
    return TakeFromOwnedList(m_objects, child);
}

void TOracleModuleNode::AppendPathElement(QString &path, bool, bool rawconstants) const
{
    // With raw constants the element is the type's constant name in square brackets, which does
    // not depend on the wording of the display name.
    if (rawconstants)
        path += QLatin1Char('[') + GetObjectTypeConstName(this, m_objectType) + QLatin1Char(']');
    else
        path += GetDisplayName();
}
