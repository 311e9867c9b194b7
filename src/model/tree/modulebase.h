#pragma once

#include "model/tree/objecttypes.h"

#include <QChar>
#include <QList>
#include <QString>

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

class TOracleModuleBase;
class TOracleModuleHost;
class TOracleModuleObject;

enum TOracleModuleChangeType { omctAdded, omctDeleted, omctChanged };

// The originator of an edit: any object, or nullptr. Only compared, never used.
using TOracleChangeSender = const void *;

// Called after an item changed. With omctDeleted the item is being destroyed: use it
// only to recognise it, not to read it.
using TOnOracleModuleChanged =
    std::function<void(TOracleChangeSender Sender, TOracleModuleBase *item, TOracleModuleChangeType changetype)>;

// The receiving side of subscriptions. An owner (a view, a page, a script object)
// holds one and subscribes with it; destroying it releases every subscription it
// made, and an item that is destroyed first forgets it.
class TOracleModuleSubscriber
{
public:
    TOracleModuleSubscriber() = default;
    ~TOracleModuleSubscriber();
    TOracleModuleSubscriber(const TOracleModuleSubscriber &) = delete;
    TOracleModuleSubscriber &operator=(const TOracleModuleSubscriber &) = delete;

    // The items this subscriber is subscribed to, each once.
    const std::vector<TOracleModuleBase *> &Items() const { return m_items; }

private:
    friend class TOracleModuleBase;
    std::vector<TOracleModuleBase *> m_items;
};

// One item of a module tree or a directory tree. Every item is owned by its parent
// (the root by its loader or its creator) and destroys its children before itself.
// The tree has no lock: it is built on the loading thread and used by its owner
// afterwards; notifications run on the thread that performs the edit.
class TOracleModuleBase
{
public:
    TOracleModuleBase(TOracleModuleHost *ModLoader, TOracleModuleBase *ParObj);
    // Tells every subscriber omctDeleted, with the loader as Sender.
    virtual ~TOracleModuleBase();
    TOracleModuleBase(const TOracleModuleBase &) = delete;
    TOracleModuleBase &operator=(const TOracleModuleBase &) = delete;

    // --- what each kind answers
    virtual int GetImageIndex() const { return -1; }
    virtual int GetImageIndexValue() const { return -1; }
    virtual QString GetDisplayName() const { return {}; }
    virtual QString GetDisplayValue() const { return {}; }
    virtual QString GetDisplayValueHL() const { return GetDisplayValue(); }
    virtual int GetSortOrder() const { return 0; }
    virtual bool GetSortByName() const { return false; }
    // A one-character state text; only properties have one.
    virtual QString GetImageValueText() const { return {}; }
    // Appends the direct children in their natural order.
    virtual void AddChildObjects(QList<TOracleModuleBase *> &list) const;
    virtual bool GetHasChildObjects() const;
    virtual TOracleModuleType ModuleType() const;
    // The name the compare engine pairs items by.
    virtual QString MatchName() const { return GetDisplayName(); }
    // A rendering of another item (a canvas's picture) rather than an object of the
    // module: it is shown, never edited, copied or deleted.
    virtual bool IsView() const { return false; }

    int ImageIndex() const { return GetImageIndex(); }
    int ImageIndexValue() const { return GetImageIndexValue(); }
    QString ImageFilename() const;
    QString ImageValueFilename() const;
    QString ImageValueText() const { return GetImageValueText(); }
    QString DisplayName() const { return GetDisplayName(); }
    QString DisplayValue() const { return GetDisplayValue(); }
    QString DisplayValueHL() const { return GetDisplayValueHL(); }
    int SortOrder() const { return GetSortOrder(); }
    bool SortByName() const { return GetSortByName(); }
    bool HasChildObjects() const { return GetHasChildObjects(); }

    TOracleModuleHost *ModuleLoader() const { return m_loader; }
    TOracleModuleBase *Parent() const { return m_parent; }
    bool IsChanged() const { return m_isChanged; }
    void SetIsChanged(bool changed) { m_isChanged = changed; }
    int InternalSortAdjust() const { return m_internalSortAdjust; }
    void SetInternalSortAdjust(int adjust) { m_internalSortAdjust = adjust; }

    // --- tree operations
    QList<TOracleModuleBase *> GetAllChildObjects() const;
    // Higher sort classes first; within a class by name when both sort by name,
    // else in the natural order.
    QList<TOracleModuleBase *> GetAllChildObjectsSorted() const;
    // The first direct child that is an object of the type whose display name
    // equals nam ignoring case; nullptr when none.
    TOracleModuleObject *GetChildObject(TOracleObjectType typ, const QString &nam) const;

    QString GetPath(bool getshortpath, bool rawconstants, QChar SepChar) const;
    // Only objects contribute: the names of the object and its ancestors.
    QString GetPathName(QChar SepChar, bool isShort) const;
    // Object names, property label and line number joined by points.
    QString GetFlatPath() const;
    // The items from the root down to this one (see the .cpp for what counts).
    QList<TOracleModuleBase *> GetFlatPathParts(bool withNodes) const;
    // Negative when this item sorts first.
    int CompareTo(const TOracleModuleBase *cp, bool flatmode) const;
    QString DisplayPath() const { return GetPath(true, false, QLatin1Char('\\')); }
    QString FullDisplayPath() const { return GetPath(false, false, QLatin1Char('\\')); }

    // --- subscriptions and notifications
    // One recipient may subscribe several times; every subscription is called.
    void Subscribe(TOracleModuleSubscriber &Recipient, TOnOracleModuleChanged callback);
    // Removes every subscription of the recipient.
    void UnSubscribe(TOracleModuleSubscriber &Recipient);
    // Marks the item changed, calls its subscriptions in order and tells the loader,
    // which marks the module changed.
    void DoChanged(TOracleChangeSender Sender, TOracleModuleChangeType changetype);
    // The same calls without marking the item or the module changed.
    void NotifyChange(TOracleChangeSender Sender, TOracleModuleChangeType changetype);
    bool HasSubscriptions() const { return m_subscriptions && !m_subscriptions->list.empty(); }

    // Unlists the item from the parent that owns it and destroys it. An item
    // without an owning parent (a root) is left alone: its owner frees it.
    void Free();

protected:
    // Hands over a child this item owns; nullptr when it owns no such child.
    virtual std::unique_ptr<TOracleModuleBase> TakeChild(TOracleModuleBase *child);
    // Appends this item's own element to a path built so far (see GetPath).
    virtual void AppendPathElement(QString &path, bool getshortpath, bool rawconstants) const;
    // Adds this item's own element to a flat path.
    virtual void AppendFlatPathElement(QString &path) const;
    // Whether the flat path parts stop below this item (files and directories).
    virtual bool IsFlatPathRoot() const { return false; }
    virtual bool IsNode() const { return false; }
    // The line number of a line item, -1 for every other item.
    virtual int FlatLineNumber() const { return -1; }

    void setParent(TOracleModuleBase *parent) { m_parent = parent; }
    void setLoader(TOracleModuleHost *loader) { m_loader = loader; }
    // Sends omctDeleted and drops every subscription; run once by the destructor.
    void releaseSubscriptions();

private:
    // The owning kinds re-parent the children they adopt.
    friend class TOracleModuleNode;
    friend class TOracleModuleDirectory;

    // One subscription; the id tells it apart while callbacks change the list.
    struct TOracleModuleLoaderChangedRec
    {
        quint64 id;
        TOnOracleModuleChanged Callback;
        TOracleModuleSubscriber *Recipient;
    };
    // Made on the first subscription: most items (the properties of a loaded module)
    // never get one, and a tree holds hundreds of thousands of them.
    struct Subscriptions
    {
        std::vector<TOracleModuleLoaderChangedRec> list;
        quint64 nextId = 0;
    };

    void callSubscriptions(TOracleChangeSender Sender, TOracleModuleChangeType changetype);
    bool hasSubscriptionOf(const TOracleModuleSubscriber *recipient) const;
    static void forgetItem(TOracleModuleSubscriber &recipient, TOracleModuleBase *item);

    TOracleModuleHost *m_loader = nullptr;
    TOracleModuleBase *m_parent = nullptr;
    std::unique_ptr<Subscriptions> m_subscriptions;
    bool m_isChanged = false;
    int m_internalSortAdjust = 0;
};

// Takes an owned child out of a list of unique pointers; nullptr when it is not there.
template <class Item>
std::unique_ptr<TOracleModuleBase> TakeFromOwnedList(std::vector<std::unique_ptr<Item>> &list,
                                                     const TOracleModuleBase *child)
{
    // Searched from the end: lists are mostly pruned from last to first, so the item
    // is found at once and nothing after it has to move.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->get() == child) {
            std::unique_ptr<TOracleModuleBase> taken = std::move(*it);
            list.erase(std::next(it).base());
            return taken;
        }
    return nullptr;
}

// Destroys the items of an owned list from last to first, each unlisted first.
template <class Item>
void FreeOwnedList(std::vector<std::unique_ptr<Item>> &list)
{
    while (!list.empty()) {
        std::unique_ptr<Item> last = std::move(list.back());
        list.pop_back();
        last.reset();
    }
}
