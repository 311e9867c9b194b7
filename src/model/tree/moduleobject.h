#pragma once

#include "model/tree/modulebase.h"
#include "model/tree/propertytypes.h"

#include <QVariant>

#include <memory>
#include <vector>

class TOracleModuleDirectory;
class TOracleModuleNode;
class TOracleModuleProperty;

// One Forms or Reports object with its properties and its child lists.
class TOracleModuleObject : public TOracleModuleBase
{
public:
    // parentNode is nullptr for a root; obj is the object's handle in the API layer.
    TOracleModuleObject(TOracleModuleHost *loader, TOracleModuleNode *parentNode, qint64 obj);
    // Frees the properties, then the nodes, each from last to first.
    ~TOracleModuleObject() override;

    int GetImageIndex() const override;
    QString GetDisplayName() const override;
    int GetSortOrder() const override { return 300000; }
    bool GetSortByName() const override;
    void AddChildObjects(QList<TOracleModuleBase *> &list) const override;
    bool GetHasChildObjects() const override
    {
        return !m_nodes.empty() || !m_properties.empty() || !m_deferred.empty();
    }
    QString MatchName() const override { return UniqueName(); }

    qint64 OracleObject() const { return m_oracleObject; }
    void SetOracleObject(qint64 obj) { m_oracleObject = obj; }
    // The object had a handle before the last unload, so an edit may reload it.
    bool HadOracleObject() const { return m_hadOracleObject; }
    void SetHadOracleObject(bool had) { m_hadOracleObject = had; }
    TOracleObjectType ObjectType() const { return m_objectType; }
    void SetObjectType(TOracleObjectType type) { m_objectType = type; }
    // The vendor type number the API reported.
    qint32 D2XXO() const { return m_d2xxo; }
    void SetD2XXO(qint32 d2xxo) { m_d2xxo = d2xxo; }
    // Type number of the real object behind an object-group child, -1 otherwise.
    qint32 RealD2XXO() const { return m_realD2XXO; }
    void SetRealD2XXO(qint32 d2xxo) { m_realD2XXO = d2xxo; }
    bool IsSubclassed() const { return m_isSubclassed; }
    void SetIsSubclassed(bool subclassed) { m_isSubclassed = subclassed; }
    bool IsPropertyClassed() const { return m_isPropertyClassed; }
    void SetIsPropertyClassed(bool classed) { m_isPropertyClassed = classed; }

    // Every property, the deferred ones read first (see DeferProperty).
    const std::vector<std::unique_ptr<TOracleModuleProperty>> &Properties() const
    {
        if (!m_deferred.empty())
            BuildDeferredProperties();
        return m_properties;
    }
    // A property whose value the load left in the module, to be read when first asked
    // for. A load leaves default values there: an object has some 80 properties, most
    // of them default, and nearly all of those are never looked at. Only an item with
    // a handle in a module that stays loaded may defer (its loader reads the deferred
    // values before it frees the module or writes to it); deferred properties are
    // default ones and keep their number order among the others.
    void DeferProperty(qint32 d2xp) { m_deferred.push_back(d2xp); }
    bool HasDeferredProperties() const { return !m_deferred.empty(); }
    // Reads the deferred values into properties; a value the module no longer gives
    // is left out.
    void BuildDeferredProperties() const;
    // The numbers still deferred, ascending.
    const std::vector<qint32> &DeferredProperties() const { return m_deferred; }
    // Defers again the properties of the given numbers that were read from deferred
    // values and are still unchanged defaults that nothing watches: a walk that looks
    // once at every property of a large module (a report) holds the values of the
    // objects it is in rather than of every object it passed (TOracleTransientValues).
    void DeferPropertiesAgain(const std::vector<qint32> &numbers) const;
    // Makes room for that many properties at once: a load knows how many an object's
    // type has, and a list grown one property at a time leaves its old buffers behind.
    void ReserveProperties(size_t count);
    const std::vector<std::unique_ptr<TOracleModuleNode>> &Nodes() const { return m_nodes; }
    TOracleModuleProperty *AddProperty(qint32 d2xp, const QVariant &value);
    // The same with the property's status known to the caller.
    TOracleModuleProperty *AddProperty(qint32 d2xp, const QVariant &value, TOraclePropertyChangeType changeType);
    TOracleModuleNode *AddNode(TOracleObjectType objType, qint32 propd2xp);
    // When the property is listed: unlists it, notifies omctDeleted on it and frees it.
    void RemoveProperty(TOracleChangeSender Sender, TOracleModuleProperty *prop);

    TOracleModuleNode *ParentNode() const;
    // The object above the parent node; nullptr for a root.
    TOracleModuleObject *ParentObject() const;

    // The first property with the number; nullptr when none.
    TOracleModuleProperty *GetProperty(qint32 d2xp) const;
    // The property that holds the object's name; nullptr when none.
    TOracleModuleProperty *GetNameProperty() const;
    // Sets the cached display name.
    void SetObjectName(const QString &value) { m_cachedName = value; }
    // Whether a Forms property of that number names its object or tells its kind of
    // program unit: the properties that the display name and the unique name read.
    static bool IsNamingProperty(qint32 d2xp);
    // Fixes the display name and the program-unit kind to their current values, so
    // that both outlive the properties they come from (a search prunes them).
    void PersistObjectName();
    // D2FP_PGU_TYP of a program unit: the property's value, else the kept one; -1 when
    // neither exists.
    qint32 ProgramUnitKind() const;
    // The display name and the type's ordinal; package specifications and bodies
    // add their program-unit type, so both may share a name.
    QString UniqueName() const;

    // Reads the object with everything below it through the API layer.
    void Extract(TOracleChangeSender Sender);
    // Remembers whether a handle was set and clears it, here and below.
    void UnloadOracleObject();
    // Re-binds this object to a handle of a reloaded module, and its descendants
    // to the objects of the same unique name, each item once.
    void SyncOracleObject(qint64 obj);
    // Grouping objects without an API object of their own.
    bool IsDummyObject() const;
    // The short path with raw constants, separated by points.
    QString ObjectPath() const;
    // 1 plus the objects below; the properties here and below.
    int ObjectCount() const;
    int PropertyCount() const;

    TOraclePropertyCanEdit CanDelete() const;
    // Destroys the object in the module; the item stays (handle 0) for its owner to free.
    void DeleteObjectNoChangeNotification();
    void DeleteObject(TOracleChangeSender Sender);
    // A copy of another module's object as a child of this one, extracted.
    TOracleModuleObject *CreateChildObjectNoChangeNotification(TOracleModuleObject *src);
    TOracleModuleObject *CreateChildObject(TOracleChangeSender Sender, TOracleModuleObject *src);
    // Moves the object in front of dst in the module (nullptr: to the end); the tree keeps its order.
    void MoveBefore(TOracleChangeSender Sender, TOracleModuleObject *dst);
    // Takes over the values of src's properties that differ, pairing the properties by
    // name; the plain variant notifies per property it changes.
    void CopyObjectFromNoChangeNotification(const TOracleModuleObject *src);
    void CopyObjectFrom(TOracleChangeSender Sender, const TOracleModuleObject *src);

    // --- lookups
    // The first property whose constant name is exactly d2xpnam; nullptr when none.
    TOracleModuleProperty *GetProperty(const QString &d2xpnam) const;
    bool TryGetProperty(qint32 d2xp, TOracleModuleProperty *&prop) const;
    // Resolves the constant name (ignoring case) and looks up by number.
    bool TryGetProperty(const QString &d2xpnam, TOracleModuleProperty *&prop) const;
    // A copy of the value; invalid when the object has no such property.
    QVariant GetPropertyValue(qint32 d2xp) const;
    bool GetPropertyValueMatches(qint32 d2xp, const QVariant &val) const;
    // A new list: every property, the changed ones, or none (objects only).
    QList<TOracleModuleProperty *> GetFilteredProperties(TOraclePropertyFilterMode filterMode) const;
    TOracleModuleNode *NodeByType(TOracleObjectType objType) const;
    bool TryGetNodeByType(TOracleObjectType objType, TOracleModuleNode *&nd) const;
    // The constant name of the vendor type; empty for undefined types.
    QString D2XXOConstName() const;
    bool CanEditName() const;

    TOraclePropertyCanEdit CanEditObjectProps() const;
    // Renames the object when no sibling would then share its unique name; answers
    // whether the name was changed.
    bool RenameObjectNoChangeNotification(const QString &newName);
    bool RenameObject(TOracleChangeSender Sender, const QString &newName);

protected:
    std::unique_ptr<TOracleModuleBase> TakeChild(TOracleModuleBase *child) override;
    void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const override;
    QString uniqueNameFor(const QString &name) const;

private:
    // Takes over src's differing property values, notifying per property when asked.
    void copyDifferingValues(const TOracleModuleObject *src, bool notify, TOracleChangeSender Sender);
    // The deferred property's value read into a property in its place; nullptr when
    // the module does not give it.
    std::unique_ptr<TOracleModuleProperty> readDeferredProperty(qint32 d2xp) const;

    qint64 m_oracleObject = 0;
    bool m_hadOracleObject = false;
    TOracleObjectType m_objectType = ootUNKNOWN;
    qint32 m_d2xxo = -1;
    qint32 m_realD2XXO = -1;
    bool m_isSubclassed = false;
    bool m_isPropertyClassed = false;
    // Taken once and kept, so a display name stays stable while its property changes
    // through other roads.
    mutable QString m_cachedName;
    qint32 m_cachedUnitKind = -1;
    // Mutable: reading a deferred property is a lookup to the object's users.
    mutable std::vector<std::unique_ptr<TOracleModuleProperty>> m_properties;
    // Deferred property numbers, ascending.
    mutable std::vector<qint32> m_deferred;
    std::vector<std::unique_ptr<TOracleModuleNode>> m_nodes;
};

// The root object of a loaded module, or one file entry of a directory tree.
class TOracleModuleFile : public TOracleModuleObject
{
public:
    // The root of a loaded module: the loader's file and the module's handle.
    TOracleModuleFile(TOracleModuleHost *loader, qint64 obj);
    // A file entry of a directory tree: no loader, no handle; the directory that
    // adopts it (TOracleModuleDirectory::AddFile) becomes its parent.
    explicit TOracleModuleFile(const QString &fname);

    int GetImageIndex() const override { return GetFileImageIndex(m_filename); }
    QString GetDisplayName() const override;
    int GetSortOrder() const override { return 600000; }
    bool GetSortByName() const override { return true; }
    TOracleModuleType ModuleType() const override;
    QString MatchName() const override { return GetDisplayName(); }

    const QString &Filename() const { return m_filename; }
    // The module's file after a save under another name.
    void SetFilename(const QString &filename) { m_filename = filename; }
    // The module kind of the file name, for an item without a loader.
    TOracleModuleType InternalModuleType() const { return m_internalModuleType; }
    TOracleModuleDirectory *ParentDirectory() const;
    // Moves the file from the directory that owns it into another one.
    void SetParentDirectory(TOracleModuleDirectory *dir);

protected:
    void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const override;
    void AppendFlatPathElement(QString &) const override {}
    bool IsFlatPathRoot() const override { return true; }

private:
    friend class TOracleModuleDirectory;
    QString m_filename;
    TOracleModuleType m_internalModuleType = mtUnknown;
};

// One child list of an object: the objects one object-valued property holds.
class TOracleModuleNode : public TOracleModuleBase
{
public:
    // propd2xp: the parent's property holding the list; 0 or d2fp_none for the
    // lists the model adds itself.
    TOracleModuleNode(TOracleModuleObject *parent, TOracleObjectType objType, qint32 propd2xp);
    // Frees the objects from last to first.
    ~TOracleModuleNode() override;

    int GetImageIndex() const override { return GetObjectTypeImageIndex(m_objectType); }
    QString GetDisplayName() const override { return GetNodeTypeName(this, m_objectType); }
    int GetSortOrder() const override { return GetObjectTypeSortOrder(ModuleType(), m_objectType); }
    void AddChildObjects(QList<TOracleModuleBase *> &list) const override;
    bool GetHasChildObjects() const override { return !m_objects.empty(); }

    TOracleObjectType ObjectType() const { return m_objectType; }
    qint32 D2XP() const { return m_d2xp; }
    TOracleModuleObject *ParentObject() const;
    const std::vector<std::unique_ptr<TOracleModuleObject>> &Objects() const { return m_objects; }
    // Creates an object with the handle in this list and appends it.
    TOracleModuleObject *AddObject(qint64 obj);
    // Appends an object made elsewhere; the node becomes its parent and owner.
    TOracleModuleObject *AdoptObject(std::unique_ptr<TOracleModuleObject> object);

protected:
    std::unique_ptr<TOracleModuleBase> TakeChild(TOracleModuleBase *child) override;
    void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const override;
    void AppendFlatPathElement(QString &) const override {}
    bool IsNode() const override { return true; }

private:
    friend class TOracleModuleObject;
    TOracleObjectType m_objectType;
    qint32 m_d2xp;
    std::vector<std::unique_ptr<TOracleModuleObject>> m_objects;
};
