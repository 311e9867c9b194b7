#pragma once

#include "core/xml/xmlerrors.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TXMLNode;
class TXMLParser;
class TXPathParser;

// One attribute of an element. The value is the attribute's text as the
// program sees it: the reader decodes entities once when it stores a value
// read from a document, and the writer escapes it again.
class TXMLAttribute
{
public:
    TXMLAttribute() = default;
    TXMLAttribute(QString attributeName, QString attributeValue)
        : name(std::move(attributeName)), value(std::move(attributeValue)) {}

    std::unique_ptr<TXMLAttribute> cloneAttribute() const;

    QString name;
    QString value;
};

namespace xmlmodel {

// An owning list of nodes or attributes in document order. Index errors raise
// EXMLListError.
template <class T>
class OwningList
{
public:
    OwningList() = default;
    OwningList(const OwningList &) = delete;
    OwningList &operator=(const OwningList &) = delete;

    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    T *at(int index) const
    {
        if (index < 0 || index >= count())
            throw EXMLListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return m_items[static_cast<size_t>(index)].get();
    }
    T *operator[](int index) const { return at(index); }
    T *first() const { return m_items.empty() ? nullptr : m_items.front().get(); }
    T *last() const { return m_items.empty() ? nullptr : m_items.back().get(); }

    int indexOf(const T *item) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }

    T *append(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }

    T *insert(int index, std::unique_ptr<T> item)
    {
        if (index < 0 || index > count())
            throw EXMLListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return m_items.insert(m_items.begin() + index, std::move(item))->get();
    }

    // Removes the item from the list and hands it to the caller; null when it
    // is not in the list.
    std::unique_ptr<T> take(const T *item)
    {
        const int index = indexOf(item);
        if (index < 0)
            return nullptr;
        std::unique_ptr<T> taken = std::move(m_items[static_cast<size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        return taken;
    }

    // Moves every item out, leaving the list empty.
    std::vector<std::unique_ptr<T>> takeAll() { return std::exchange(m_items, {}); }

    void clear() { m_items.clear(); }

    // Iteration yields plain pointers.
    class const_iterator
    {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Base it) : m_it(it) {}
        T *operator*() const { return m_it->get(); }
        const_iterator &operator++() { ++m_it; return *this; }
        bool operator!=(const const_iterator &other) const { return m_it != other.m_it; }
        bool operator==(const const_iterator &other) const { return m_it == other.m_it; }

    private:
        Base m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

} // namespace xmlmodel

using TXMLNodeList = xmlmodel::OwningList<TXMLNode>;
using TXMLAttributeList = xmlmodel::OwningList<TXMLAttribute>;
// A caller's list of nodes it does not own (results of selections and walks).
using TXMLNodeRefList = QList<TXMLNode *>;

// An element node: name, attributes, text and owned children.
class TXMLNode
{
public:
    TXMLNode() = default;
    explicit TXMLNode(const QString &aname) { Setname(aname); }
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode &) = delete;
    TXMLNode &operator=(const TXMLNode &) = delete;

    // The element name as written, prefix included. Assigning a name with a
    // ":" takes its prefix as the namespace; a name without one keeps the
    // previous prefix.
    const QString &name() const { return m_name; }
    void Setname(const QString &aname);
    const QString &nameSpace() const { return m_namespace; }

    // Character data. Assigning it decides the CDATA flag: set exactly when
    // the text holds "<" or ">" and no "]]>".
    const QString &text() const { return m_text; }
    void Settext(const QString &atext);
    bool CDATA() const { return m_cdata; }
    void setCDATA(bool cdata) { m_cdata = cdata; }

    TXMLNode *parentNode() const { return m_parent; }
    // Expires when the node is freed, so that holders outside the tree (script
    // objects) can tell a freed node from a live one.
    std::weak_ptr<const void> liveness() const { return m_alive; }
    // Changes only the reference; no child list is touched.
    void SetparentNode(TXMLNode *parent) { m_parent = parent; }

    // The owned lists, for reading; children and attributes change through
    // the operations below, which keep parent references right.
    const TXMLNodeList &nodes() const { return m_nodes; }
    const TXMLAttributeList &attributes() const { return m_attributes; }

    int Getattributecount() const { return m_attributes.count(); }
    QString Getattributename(int index) const;
    TXMLNode *GetNode(int idx) const { return m_nodes.at(idx); }
    QString Getid() const { return getAttribute(QStringLiteral("id")); }
    void Setid(const QString &id) { setAttribute(QStringLiteral("id"), id); }

    // Children.
    TXMLNode *addNode(std::unique_ptr<TXMLNode> node);
    TXMLNode *insertNode(int index, std::unique_ptr<TXMLNode> node);
    void deleteNode(TXMLNode *node);
    // Takes the child out of the children without freeing it; null when it is
    // not a child.
    std::unique_ptr<TXMLNode> takeNode(TXMLNode *node);
    bool moveto(TXMLNode *node);
    std::unique_ptr<TXMLNode> cloneNode() const;
    void listChildren(TXMLNodeRefList &alist) const;
    // Frees every child and its subtree.
    void clearNodes();

    TXMLNode *FirstChild() const { return m_nodes.first(); }
    TXMLNode *LastChild() const { return m_nodes.last(); }
    TXMLNode *NextSibling() const;
    TXMLNode *PreviousSibling() const;

    TXMLNode *getChildByName(const QString &aname, bool descent = false) const;
    TXMLNode *getChildByID(const QString &aid, bool descent = false) const;
    TXMLNode *getChildByAttribute(const QString &AttributeName, const QString &AttributeValue) const;
    TXMLNode *getChildByPath(const QString &apath) const;
    TXMLNode *forceChildByName(const QString &aname);
    TXMLNode *forceChildByPath(const QString &apath);
    TXMLNode *addChildByName(const QString &aname);
    QString getChildText(const QString &pName) const;
    TXMLNode *getParentByName(const QString &aname) const;
    QString namespaceURI() const;

    // Attributes: by 0-based position or by exact name.
    QString getAttribute(int index) const;
    QString getAttribute(const QString &aname) const;
    void setAttribute(int index, const QString &Value);
    void setAttribute(const QString &aname, const QString &Value);
    bool hasAttribute(const QString &aname) const { return indexOfAttribute(aname) >= 0; }
    int indexOfAttribute(const QString &aname) const;
    bool renameAttribute(const QString &oldname, const QString &newname);
    // Takes the attribute out of the list without freeing it.
    std::unique_ptr<TXMLAttribute> deleteAttribute(TXMLAttribute *attribute);

    // Nodes of this subtree (this node included, pre-order) for which the
    // pattern holds; with `single` the descendants of a match are skipped.
    void selectNodes(TXMLNodeRefList &nodelist, const QString &pattern, bool single = false);
    void selectNodes(TXMLParser &parser, TXMLNodeRefList &nodelist, const QString &pattern,
                     bool single = false);

    // Applies an XSL stylesheet to this node and returns the produced text.
    QString transformNode(TXMLParser &stylesheet);
    // The "xel:var" element of that id visible from this node, or null.
    TXMLNode *getXELVariable(const QString &aname) const;

protected:
    // Empties the node completely: name and prefix, text, attributes, children.
    void resetNode();

private:
    TXMLNode *findChild(bool descent, const std::function<bool(const TXMLNode *)> &matches) const;

    QString m_name;
    QString m_namespace;
    QString m_text;
    bool m_cdata = false;
    TXMLNode *m_parent = nullptr;
    TXMLNodeList m_nodes;
    TXMLAttributeList m_attributes;
    std::shared_ptr<const char> m_alive = std::make_shared<const char>('\0');
};
