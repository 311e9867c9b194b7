#pragma once

#include "core/system/filestamp.h"
#include "model/compare/comparetypes.h"
#include "model/tree/fixedblockpool.h"
#include "model/tree/objecttypes.h"
#include "model/tree/propertytypes.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

class TOracleModuleDirectory;
class TOracleModuleFile;
class TOracleModuleLine;
class TOracleModuleNode;
class TOracleModuleObject;
class TOracleModuleProperty;
class TOracleModuleComparerDirectory;
class TOracleModuleComparerFile;
class TOracleModuleComparerFiles;
class TOracleModuleComparerLine;
class TOracleModuleComparerNode;
class TOracleModuleComparerObject;
class TOracleModuleComparerProperty;

// One node of a compare tree: one thing that exists on up to three sides (old, new,
// base), with the module-tree item of each side that has it, and two change sets:
// 2-way, Changes tells old against new and Changes2 stays empty; 3-way, Changes tells
// old against base and Changes2 new against base. The child bits say that a node
// below has the corresponding own bit.
//
// A node owns its children. The tree is built on the run's thread and read after
// the run; edits re-compare it on the thread that edits, the main thread.
class TOracleModuleComparerBase
{
public:
    TOracleModuleComparerBase(TOracleModuleComparerBaseHandler *ModComparer, TOracleModuleComparerBase *parentobj,
                              TOracleModuleBase *obold, TOracleModuleBase *obnew, TOracleModuleBase *obbase);
    // Children go first, from the last to the first; the side items leave the
    // handler's index.
    virtual ~TOracleModuleComparerBase();
    TOracleModuleComparerBase(const TOracleModuleComparerBase &) = delete;
    TOracleModuleComparerBase &operator=(const TOracleModuleComparerBase &) = delete;

    // --- what each kind answers
    virtual int GetImageIndex() const { return -1; }
    virtual QString GetDisplayName() const { return {}; }
    virtual QString GetValueOld() const { return {}; }
    virtual QString GetValueNew() const { return {}; }
    virtual QString GetValueBase() const { return {}; }
    virtual QString GetValueOldHL() const { return GetValueOld(); }
    virtual QString GetValueNewHL() const { return GetValueNew(); }
    virtual QString GetValueBaseHL() const { return GetValueBase(); }
    virtual int GetImageIndexOld() const { return -1; }
    virtual int GetImageIndexNew() const { return -1; }
    virtual int GetImageIndexBase() const { return -1; }
    // Appends the direct children.
    virtual void AddChildObjects(QList<TOracleModuleComparerBase *> &list) const;

    int ImageIndex() const { return GetImageIndex(); }
    QString DisplayName() const { return GetDisplayName(); }
    QString ValueOld() const { return GetValueOld(); }
    QString ValueNew() const { return GetValueNew(); }
    QString ValueBase() const { return GetValueBase(); }
    QString ValueOldHL() const { return GetValueOldHL(); }
    QString ValueNewHL() const { return GetValueNewHL(); }
    QString ValueBaseHL() const { return GetValueBaseHL(); }
    int ImageIndexOld() const { return GetImageIndexOld(); }
    int ImageIndexNew() const { return GetImageIndexNew(); }
    int ImageIndexBase() const { return GetImageIndexBase(); }
    QString ImageFilename() const;
    QString ImageFilenameOld() const;
    QString ImageFilenameNew() const;
    QString ImageFilenameBase() const;

    TOracleModuleComparerSimpleChangeType ModuleObjectOldChangeType() const;
    TOracleModuleComparerSimpleChangeType ModuleObjectNewChangeType() const;
    TOracleModuleComparerSimpleChangeType ModuleObjectBaseChangeType() const;

    // --- state
    TOracleModuleComparerBaseHandler *Comparer() const { return m_comparer; }
    void SetComparer(TOracleModuleComparerBaseHandler *comparer) { m_comparer = comparer; }
    TOracleModuleComparerBase *Parent() const { return m_parent; }
    TOracleModuleComparerChanges Changes() const { return m_changes; }
    TOracleModuleComparerChanges Changes2() const { return m_changes2; }
    // Store a new value and bring the ancestors up to date; an equal value does nothing.
    void SetChanges(TOracleModuleComparerChanges value);
    void SetChanges2(TOracleModuleComparerChanges value);
    // Stores both sets without touching the ancestors (the build hands bits up once
    // a node is complete).
    void setSets(TOracleModuleComparerChanges c1, TOracleModuleComparerChanges c2)
    {
        m_changes = c1;
        m_changes2 = c2;
    }
    bool ChangePos() const { return m_changePos; }
    void SetChangePos(bool value) { m_changePos = value; }
    bool ChangePos2() const { return m_changePos2; }
    void SetChangePos2(bool value) { m_changePos2 = value; }
    // The node was touched by an edit, or the item of a side was.
    bool IsChanged() const;
    void SetIsChanged(bool value) { m_isChanged = value; }

    TOracleModuleBase *ModuleObjectOld() const { return m_sides[omotOld]; }
    TOracleModuleBase *ModuleObjectNew() const { return m_sides[omotNew]; }
    TOracleModuleBase *ModuleObjectBase() const { return m_sides[omotBase]; }
    TOracleModuleBase *GetModuleObjectByPos(int position) const;
    void SetModuleObjectByPos(TOracleModuleBase *obj, int position);
    // Stores the item and enters it in the handler's item-to-node index.
    void SetAddModuleObjectByPos(TOracleModuleBase *obj, int position);
    bool GetModulePosByObject(const TOracleModuleBase *obj, int &pos) const;
    // The old side's item, else the new side's, else the base side's.
    TOracleModuleBase *GetAnyModuleObject() const;
    // The base side's item, else the new side's, else the old side's.
    TOracleModuleBase *RepresentativeObject() const;
    int ModuleObjectCount() const;
    bool Is3Way() const;
    // A side's item is a view (a canvas picture): no edit applies to the node.
    bool IsView() const;

    virtual TOracleModuleType ModuleType() const;
    TOracleModuleComparerFile *ParentFile() const;

    // --- paths
    QString GetPath(bool getshortpath, bool rawconstants, const QString &SepChar) const;
    QString GetFlatPath() const;
    QList<TOracleModuleComparerBase *> GetFlatPathParts(bool withNodes) const;

    // --- children
    QList<TOracleModuleComparerBase *> GetAllChildObjects() const;
    QList<TOracleModuleComparerBase *> GetAllChildObjectsSorted() const;

    // Recomputes the own change sets from the sides, with the child bits that the
    // children give, and brings the ancestors up to date.
    void ReCompare();
    // Hands this node's bits on to its ancestors; recalc first rebuilds each
    // ancestor's child bits from its children, so that bits that went away go.
    void UpdateParentChanges(bool recalc);
    // Adds child bits to every ancestor (and stops where they are all present).
    void AddToAncestors(TOracleModuleComparerChanges bits1, TOracleModuleComparerChanges bits2);
    // Unlists the node from the node that owns it and destroys it.
    void Free();

protected:
    friend class TOracleModuleComparerBaseHandler;

    // Hands over a child this node owns; nullptr when it owns no such child.
    virtual std::unique_ptr<TOracleModuleComparerBase> RemoveChildObject(TOracleModuleComparerBase *child);
    virtual void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const;
    virtual void AppendFlatPathElement(QString &path) const;
    // Files and directories: flat paths start below them.
    virtual bool IsFlatPathRoot() const { return false; }
    virtual bool IsChildListNode() const { return false; }
    // The node that takes this node's child bits: the parent, or a file's directory.
    virtual TOracleModuleComparerBase *PropagationParent() const { return m_parent; }
    // Whether the items of two sides differ, as the simple change kinds see it.
    // display: line nodes compare their texts as they stand.
    virtual bool SidesDiffer(int pos1, int pos2, bool display) const;
    // Appends a new child node and enters its side items in the index.
    template <class Node>
    static Node *addOwned(std::vector<std::unique_ptr<Node>> &list, std::unique_ptr<Node> node);

    // Rebuilds the child bits from the direct children; answers whether they changed.
    bool RecalcChildBits();
    // The child bits that the direct children give.
    void childUnion(TOracleModuleComparerChanges &bits1, TOracleModuleComparerChanges &bits2) const;
    TOracleModuleComparerChanges childBitsOf(bool second) const;
    void setParent(TOracleModuleComparerBase *parent) { m_parent = parent; }

private:
    TOracleModuleComparerSimpleChangeType sideChangeType(int position) const;

    TOracleModuleComparerBaseHandler *m_comparer;
    TOracleModuleComparerBase *m_parent;
    TOracleModuleComparerChanges m_changes;
    TOracleModuleComparerChanges m_changes2;
    bool m_changePos = false;
    bool m_changePos2 = false;
    bool m_isChanged = false;
    std::array<TOracleModuleBase *, 3> m_sides{};
};

// Raises the error of a position that is not old, new or base.
void CheckComparerPosition(int position);

// One child list of an object (blocks, items, triggers ...) on up to three sides.
class TOracleModuleComparerNode : public TOracleModuleComparerBase
{
public:
    TOracleModuleComparerNode(TOracleModuleComparerBaseHandler *comparer, TOracleModuleComparerObject *parent,
                              TOracleModuleNode *nodold, TOracleModuleNode *nodnew, TOracleModuleNode *nodbase);
    ~TOracleModuleComparerNode() override;

    int GetImageIndex() const override;
    QString GetDisplayName() const override;
    void AddChildObjects(QList<TOracleModuleComparerBase *> &list) const override;

    TOracleModuleComparerObject *AddObject(TOracleModuleObject *objold, TOracleModuleObject *objnew,
                                           TOracleModuleObject *objbase);
    TOracleModuleComparerObject *AddObject(TOracleModuleObject *obj1, int pos1);
    TOracleModuleComparerObject *AddObject(TOracleModuleObject *obj1, int pos1, TOracleModuleObject *obj2, int pos2);
    // Puts obj at pos1 of the object node of the same type and unique name, or of a new one.
    TOracleModuleComparerObject *AddOrUpdateObject(TOracleModuleObject *obj, int pos1);

    TOracleObjectType ObjectType() const;
    QString D2XPConstName() const;
    const std::vector<std::unique_ptr<TOracleModuleComparerObject>> &Objects() const { return m_objects; }
    TOracleModuleComparerObject *ParentObject() const;
    TOracleModuleNode *NodeOld() const;
    TOracleModuleNode *NodeNew() const;
    TOracleModuleNode *NodeBase() const;
    TOracleModuleNode *RepresentativeNode() const;
    // Every object node below releases the API objects of its sides.
    void UnloadOracleObject();

protected:
    std::unique_ptr<TOracleModuleComparerBase> RemoveChildObject(TOracleModuleComparerBase *child) override;
    void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const override;
    void AppendFlatPathElement(QString &) const override {}
    bool IsChildListNode() const override { return true; }

private:
    std::vector<std::unique_ptr<TOracleModuleComparerObject>> m_objects;
};

// One object on up to three sides, with its child lists and its properties.
class TOracleModuleComparerObject : public TOracleModuleComparerBase
{
public:
    TOracleModuleComparerObject(TOracleModuleComparerBaseHandler *loader, TOracleModuleComparerNode *parentNode,
                                TOracleModuleObject *objold, TOracleModuleObject *objnew,
                                TOracleModuleObject *objbase);
    ~TOracleModuleComparerObject() override;

    int GetImageIndex() const override;
    QString GetDisplayName() const override;
    void AddChildObjects(QList<TOracleModuleComparerBase *> &list) const override;

    TOracleModuleComparerNode *AddNode(TOracleModuleNode *nodold, TOracleModuleNode *nodnew,
                                       TOracleModuleNode *nodbase);
    TOracleModuleComparerNode *AddNode(TOracleModuleNode *node1, int pos1);
    TOracleModuleComparerNode *AddNode(TOracleModuleNode *node1, int pos1, TOracleModuleNode *node2, int pos2);
    TOracleModuleComparerProperty *AddProperty(TOracleModuleProperty *propold, TOracleModuleProperty *propnew,
                                               TOracleModuleProperty *propbase);
    TOracleModuleComparerProperty *AddProperty(TOracleModuleProperty *prop1, int pos1);
    TOracleModuleComparerProperty *AddProperty(TOracleModuleProperty *prop1, int pos1,
                                               TOracleModuleProperty *prop2, int pos2);
    // Puts node1 at pos1 of the child-list node of the same object type, or of a new one.
    TOracleModuleComparerNode *AddOrUpdateNode(TOracleModuleNode *node1, int pos1);
    // Puts obj at pos1 of the property node of the same number, or of a new one, and
    // rebuilds its lines.
    TOracleModuleComparerProperty *AddOrUpdateProperty(TOracleModuleProperty *obj, int pos1);

    TOracleModuleComparerNode *NodeByType(TOracleObjectType objType) const;
    TOracleModuleComparerProperty *GetProperty(qint32 d2xp) const;
    QList<TOracleModuleComparerProperty *> GetFilteredProperties(TOraclePropertyFilterMode filterMode) const;

    qint32 D2XXO() const;
    TOracleObjectType ObjectType() const;
    QString ObjectPath() const;
    QString D2XXOConstName() const;
    TOraclePropertyCanEdit CanEdit() const;
    // A grouping object without an API object of its own (coordinates, report layout parts).
    bool IsDummyObject() const;
    // Sums over the present sides of the side objects' counts, each with everything below.
    int ObjectCount() const;
    int PropertyCount() const;
    // The present side objects release their API objects; the trees stay.
    void UnloadOracleObject();
    const std::vector<std::unique_ptr<TOracleModuleComparerProperty>> &Properties() const
    {
        ensureContent();
        return m_properties;
    }
    // Room for that many more properties, so that adding a known number grows the list once.
    void ReserveProperties(size_t count)
    {
        ensureContent();
        m_properties.reserve(m_properties.size() + count);
    }
    const std::vector<std::unique_ptr<TOracleModuleComparerNode>> &Nodes() const
    {
        ensureContent();
        return m_nodes;
    }
    TOracleModuleComparerNode *ParentNode() const;
    TOracleModuleComparerObject *ParentObject() const;
    TOracleModuleObject *ObjectOld() const;
    TOracleModuleObject *ObjectNew() const;
    TOracleModuleObject *ObjectBase() const;
    TOracleModuleObject *RepresentativeModuleObject() const;

protected:
    std::unique_ptr<TOracleModuleComparerBase> RemoveChildObject(TOracleModuleComparerBase *child) override;
    // Frees the child lists and the property nodes (a file that lets go of its content).
    void freeChildren();

    // Set on a file whose content was let go of (see TOracleModuleComparerFile).
    bool m_contentReleased = false;

private:
    // A file whose content was let go of loads it again before any child is read.
    void ensureContent() const
    {
        if (m_contentReleased)
            reloadContent();
    }
    void reloadContent() const;

    std::vector<std::unique_ptr<TOracleModuleComparerProperty>> m_properties;
    std::vector<std::unique_ptr<TOracleModuleComparerNode>> m_nodes;
};

// One property on up to three sides, with the changed lines of a multi-line value.
class TOracleModuleComparerProperty : public TOracleModuleComparerBase
{
public:
    TOracleModuleComparerProperty(TOracleModuleComparerBaseHandler *comparer, TOracleModuleComparerObject *parent,
                                  TOracleModuleProperty *propold, TOracleModuleProperty *propnew,
                                  TOracleModuleProperty *propbase);
    ~TOracleModuleComparerProperty() override;
    // A compare holds one of these per property of its modules: they come from a pool.
    static void *operator new(std::size_t size)
    {
        return FixedBlockPool<sizeof(TOracleModuleComparerProperty)>::allocate(size);
    }
    static void operator delete(void *pointer, std::size_t size)
    {
        FixedBlockPool<sizeof(TOracleModuleComparerProperty)>::deallocate(pointer, size);
    }

    QString GetDisplayName() const override;
    QString GetValueOld() const override { return sideValue(omotOld, false); }
    QString GetValueNew() const override { return sideValue(omotNew, false); }
    QString GetValueBase() const override { return sideValue(omotBase, false); }
    QString GetValueOldHL() const override { return sideValue(omotOld, true); }
    QString GetValueNewHL() const override { return sideValue(omotNew, true); }
    QString GetValueBaseHL() const override { return sideValue(omotBase, true); }
    int GetImageIndexOld() const override { return sideImage(omotOld); }
    int GetImageIndexNew() const override { return sideImage(omotNew); }
    int GetImageIndexBase() const override { return sideImage(omotBase); }
    void AddChildObjects(QList<TOracleModuleComparerBase *> &list) const override;

    // Line nodes take over their side lines.
    TOracleModuleComparerLine *AddLine(const QString &title, std::unique_ptr<TOracleModuleLine> diold,
                                       std::unique_ptr<TOracleModuleLine> dinew,
                                       std::unique_ptr<TOracleModuleLine> dibase, TOracleModuleComparerChanges chng1,
                                       TOracleModuleComparerChanges chng2);
    TOracleModuleComparerLine *AddLine(const QString &title, std::unique_ptr<TOracleModuleLine> dio1, int pos1,
                                       TOracleModuleComparerChanges chng1);
    TOracleModuleComparerLine *AddLine(const QString &title, std::unique_ptr<TOracleModuleLine> dio1, int pos1,
                                       std::unique_ptr<TOracleModuleLine> dio2, int pos2,
                                       TOracleModuleComparerChanges chng1, TOracleModuleComparerChanges chng2);
    // Drops the line nodes and compares the values again.
    void ReCreateLines();

    const std::vector<std::unique_ptr<TOracleModuleComparerLine>> &ChangedLines() const;
    TOracleModuleComparerObject *ParentObject() const;
    qint32 d2xp() const;
    QString D2XPConstName() const;
    TOraclePropertyCanEdit CanEdit() const;
    bool IsSourceCode() const;
    bool IsMultiline() const;
    bool HasLines() const { return m_lines && !m_lines->empty(); }
    bool IsAllDefault() const;
    TOracleModuleProperty *PropertyOld() const;
    TOracleModuleProperty *PropertyNew() const;
    TOracleModuleProperty *PropertyBase() const;
    TOracleModuleProperty *RepresentativeProperty() const;

protected:
    std::unique_ptr<TOracleModuleComparerBase> RemoveChildObject(TOracleModuleComparerBase *child) override;
    void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const override;
    bool SidesDiffer(int pos1, int pos2, bool display) const override;

private:
    QString sideValue(int position, bool highlighted) const;
    int sideImage(int position) const;

    using LineList = std::vector<std::unique_ptr<TOracleModuleComparerLine>>;
    // Made with the first line: a compare tree holds a node for every property of the
    // compared objects, and only the changed multi-line values have lines.
    std::unique_ptr<LineList> m_lines;
};

// One changed (or adjoining) line of a multi-line value. Owns its side lines.
class TOracleModuleComparerLine : public TOracleModuleComparerBase
{
public:
    TOracleModuleComparerLine(TOracleModuleComparerBaseHandler *comparer, TOracleModuleComparerProperty *parent,
                              const QString &tit, std::unique_ptr<TOracleModuleLine> txtold,
                              std::unique_ptr<TOracleModuleLine> txtnew, std::unique_ptr<TOracleModuleLine> txtbase);
    ~TOracleModuleComparerLine() override;

    QString GetDisplayName() const override { return m_title; }
    QString GetValueOld() const override { return sideValue(omotOld, false); }
    QString GetValueNew() const override { return sideValue(omotNew, false); }
    QString GetValueBase() const override { return sideValue(omotBase, false); }
    QString GetValueOldHL() const override { return sideValue(omotOld, true); }
    QString GetValueNewHL() const override { return sideValue(omotNew, true); }
    QString GetValueBaseHL() const override { return sideValue(omotBase, true); }

    // Stores a line that this node then owns (nullptr frees the line of the side).
    void SetLine(std::unique_ptr<TOracleModuleLine> line, int position);
    TOracleModuleLine *GetAnyLine() const;
    TOracleModuleComparerProperty *ParentProperty() const;
    TOracleModuleComparerObject *ParentObject() const;
    const QString &Title() const { return m_title; }
    QString TextOld() const { return text(omotOld, false); }
    QString TextNew() const { return text(omotNew, false); }
    QString TextBase() const { return text(omotBase, false); }
    QString TextHLOld() const { return text(omotOld, true); }
    QString TextHLNew() const { return text(omotNew, true); }
    QString TextHLBase() const { return text(omotBase, true); }
    int LineOld() const { return number(omotOld); }
    int LineNew() const { return number(omotNew); }
    int LineBase() const { return number(omotBase); }

protected:
    void AppendPathElement(QString &path, bool, bool) const override { path += m_title; }
    void AppendFlatPathElement(QString &path) const override;
    bool SidesDiffer(int pos1, int pos2, bool display) const override;

private:
    TOracleModuleLine *line(int position) const;
    QString text(int position, bool highlighted) const;
    int number(int position) const;
    QString sideValue(int position, bool highlighted) const;

    QString m_title;
    std::array<std::unique_ptr<TOracleModuleLine>, 3> m_ownedLines;
};

// One module file on up to three sides: first the entries of the scanned folders,
// after its compare the loaded modules' roots. It is the root of its object tree
// (no parent); its folder is ParentDirectory, which owns it.
class TOracleModuleComparerFile : public TOracleModuleComparerObject
{
public:
    TOracleModuleComparerFile(TOracleModuleComparerBaseHandler *loader, TOracleModuleComparerDirectory *pardir,
                              TOracleModuleFile *objold, TOracleModuleFile *objnew, TOracleModuleFile *objbase);
    ~TOracleModuleComparerFile() override;

    int GetImageIndex() const override;
    QString GetDisplayName() const override;
    // The load error stands on the side whose file failed to load.
    QString GetValueOld() const override { return sideLoadError(omotOld); }
    QString GetValueNew() const override { return sideLoadError(omotNew); }
    QString GetValueBase() const override { return sideLoadError(omotBase); }
    int GetImageIndexOld() const override { return sideLoadErrorImage(omotOld); }
    int GetImageIndexNew() const override { return sideLoadErrorImage(omotNew); }
    int GetImageIndexBase() const override { return sideLoadErrorImage(omotBase); }
    TOracleModuleType ModuleType() const override;

    // Compares the files of a directory run in a nested files compare, then frees its
    // modules in the API layer; a failure stays on this node as its load error.
    void Compare();
    // The files of all present sides have the same bytes (no side or one side: true).
    bool QuickCompareAllSame() const;
    // The file names of the present sides, old, new, base.
    std::vector<QString> SideFilenames() const;
    // Frees the loaded modules in the API layer; the trees stay.
    void FreeModules();
    // Lets go of the compared modules' trees and of every node below this one, keeping
    // the file's change marks and counts: a directory run of thousands of changed files
    // cannot keep them all. The first read of a child loads and compares the files
    // again, which gives the same nodes as before (the files are read as they are
    // then). Does nothing to a file with a load error or with edits. A file changed on
    // disk since the run compared it is not read again: it carries a load error that
    // says so, in place of content the run never compared.
    void ReleaseContent();
    bool IsContentReleased() const { return m_contentReleased; }
    // For a page about to show the file: a form compared with only the canvases that
    // can differ drawn is loaded and compared again with every canvas drawn, so that
    // an unchanged canvas shows its picture too. Does nothing to a file whose every
    // canvas is drawn, to one with a load error or with edits, and to other modules.
    // A file the run kept whose file changed on disk since is not read again: its
    // rows stay those the run made, and it is marked changed on disk instead.
    void DrawEveryCanvas();
    // The side (omotOld, omotNew, omotBase) whose file changed on disk since the run
    // compared it; -1 when every side is as compared.
    int SideChangedOnDisk() const;
    // Marks the file changed on disk when a side's file is no longer what the run
    // compared (the side then shows it); whether it is marked.
    bool MarkIfChangedOnDisk();
    bool IsMarkedChangedOnDisk() const { return m_changedOnDiskSide >= 0; }
    // The file of the side marked changed on disk; empty when none is.
    QString ChangedOnDiskFile() const;

    bool HasLoadError() const { return m_hasLoadError; }
    const QString &LoadError() const { return m_loadError; }
    const QString &LoadErrorFile() const { return m_loadErrorFile; }
    // The side (omotOld, omotNew, omotBase) of the file that failed to load; the old
    // side when the failure came from no one file.
    int LoadErrorSide() const { return m_loadErrorSide; }
    TOracleModuleComparerDirectory *ParentDirectory() const { return m_parentDirectory; }
    TOracleModuleFile *FileOld() const;
    TOracleModuleFile *FileNew() const;
    TOracleModuleFile *FileBase() const;
    TOracleModuleFile *FileByPos(int position) const;

protected:
    void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const override;
    void AppendFlatPathElement(QString &) const override {}
    bool IsFlatPathRoot() const override { return true; }
    TOracleModuleComparerBase *PropagationParent() const override;

private:
    friend class TOracleModuleComparerBase;
    friend class TOracleModuleComparerObject;
    friend class TOracleModuleComparerDirectory;
    void freeComparedModules();
    // Loads and compares the files again after ReleaseContent.
    void reloadContent();
    // Keeps a failure of the nested compare (nullptr when none was made) as this file's
    // load error.
    void keepLoadError(const std::exception &e, const TOracleModuleComparerFiles *nested);
    // Sets the error mark of the load error's side.
    void markLoadErrorSide();
    // What the side's file was when this page last had it as it shows it: as the
    // run compared it, or as a save of the side's module wrote it since.
    const FileStamp &sideStamp(int position) const;
    bool hasLoadErrorOn(int position) const { return m_hasLoadError && m_loadErrorSide == position; }
    QString sideLoadError(int position) const;
    int sideLoadErrorImage(int position) const
    {
        return hasLoadErrorOn(position) || m_changedOnDiskSide == position ? 89 : -1;
    }

    bool m_compared = false;
    bool m_hasLoadError = false;
    QString m_loadError;
    QString m_loadErrorFile;
    int m_loadErrorSide = omotOld;
    int m_changedOnDiskSide = -1;
    TOracleModuleComparerDirectory *m_parentDirectory;
    // While the content is let go of: the file entries that stand on the sides, and
    // what the released trees answered.
    std::array<std::unique_ptr<TOracleModuleFile>, 3> m_standIns;
    int m_releasedObjectCount = 0;
    int m_releasedPropertyCount = 0;
    TOracleModuleType m_releasedType = mtUnknown;
    // Size and time of each side's file as the run compared it: a released file that
    // changed on disk since is not read again in its place.
    std::array<FileStamp, 3> m_comparedStamps;
};

// One folder on up to three sides, with its files and sub-folders.
class TOracleModuleComparerDirectory : public TOracleModuleComparerBase
{
public:
    TOracleModuleComparerDirectory(TOracleModuleComparerBaseHandler *loader, TOracleModuleComparerDirectory *parent,
                                   TOracleModuleDirectory *dirold, TOracleModuleDirectory *dirnew,
                                   TOracleModuleDirectory *dirbase);
    ~TOracleModuleComparerDirectory() override;

    int GetImageIndex() const override { return 85; }
    QString GetDisplayName() const override;
    void AddChildObjects(QList<TOracleModuleComparerBase *> &list) const override;

    TOracleModuleComparerDirectory *AddDirectory(TOracleModuleDirectory *dirold, TOracleModuleDirectory *dirnew,
                                                 TOracleModuleDirectory *dirbase);
    TOracleModuleComparerDirectory *AddDirectory(TOracleModuleDirectory *dir1, int pos1);
    TOracleModuleComparerDirectory *AddDirectory(TOracleModuleDirectory *dir1, int pos1,
                                                 TOracleModuleDirectory *dir2, int pos2);
    TOracleModuleComparerFile *AddFile(TOracleModuleFile *fileold, TOracleModuleFile *filenew,
                                       TOracleModuleFile *filebase);
    TOracleModuleComparerFile *AddFile(TOracleModuleFile *file1, int pos1);
    TOracleModuleComparerFile *AddFile(TOracleModuleFile *file1, int pos1, TOracleModuleFile *file2, int pos2);

    const std::vector<std::unique_ptr<TOracleModuleComparerFile>> &Files() const { return m_files; }
    const std::vector<std::unique_ptr<TOracleModuleComparerDirectory>> &Directories() const { return m_directories; }
    TOracleModuleDirectory *DirectoryOld() const;
    TOracleModuleDirectory *DirectoryNew() const;
    TOracleModuleDirectory *DirectoryBase() const;
    // The file nodes in this folder and below.
    int FileCount() const;
    // The sums over the file nodes in this folder and below.
    int ObjectCount() const;
    int PropertyCount() const;

protected:
    std::unique_ptr<TOracleModuleComparerBase> RemoveChildObject(TOracleModuleComparerBase *child) override;
    void AppendFlatPathElement(QString &) const override {}
    bool IsFlatPathRoot() const override { return true; }

private:
    std::vector<std::unique_ptr<TOracleModuleComparerFile>> m_files;
    std::vector<std::unique_ptr<TOracleModuleComparerDirectory>> m_directories;
};

// File and directory display names from the sides' names (null for a side without an
// item): one name when they are equal (as the file system compares them: with their
// letter case), else joined by "<>".
QString ComparerJoinedSideNames(const std::array<QString, 3> &names);
