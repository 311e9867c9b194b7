/*
 * Implements an element tree in which a node owns its children and attributes through lists of
 * unique_ptr and refers to its parent by a plain pointer. Operations that add, take or move a node
 * change the owning list and the parent reference together. Searches hand out pointers the tree
 * still owns, valid until the node is freed. Walks through whole subtrees keep their pending nodes
 * in a vector instead of recursing, so deep documents do not use up the call stack.
 */
#include "core/xml/xmlnode.h"

#include <functional>

std::unique_ptr<TXMLAttribute> TXMLAttribute::cloneAttribute() const
{
    return std::make_unique<TXMLAttribute>(name, value);
}

TXMLNode::~TXMLNode()
{
    // Must run before the members are destroyed: m_nodes is then empty and its own destructor has
    // no subtree to descend into.
    clearNodes();
}

void TXMLNode::clearNodes()
{
    // Freed level by level with a work list, so that a deep tree cannot
    // exhaust the stack through nested destructors.
    std::vector<std::unique_ptr<TXMLNode>> pending = m_nodes.takeAll();
    while (!pending.empty()) {
        std::unique_ptr<TXMLNode> node = std::move(pending.back());
        pending.pop_back();
        // The grandchildren are moved out before `node` is freed at the end of the pass, so its
        // destructor finds no children.
        for (auto &child : node->m_nodes.takeAll())
            pending.push_back(std::move(child));
    }
}

// The parent reference and the liveness token stay, so the node keeps its place in a tree and
// outside holders still see it as live.
void TXMLNode::resetNode()
{
    clearNodes();
    m_attributes.clear();
    m_name.clear();
    m_namespace.clear();
    m_text.clear();
    m_cdata = false;
}

void TXMLNode::Setname(const QString &aname)
{
    m_name = aname;
    // The first ":" counts: "a:b:c" gives the prefix "a".
    const qsizetype colon = aname.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        m_namespace = aname.left(colon);
}

void TXMLNode::Settext(const QString &atext)
{
    m_text = atext;
    // "a<b" sets the flag. "a]]>b" does not, since "]]>" would end a section early. The flag is
    // recomputed on each call, so setCDATA has to come after Settext to last.
    m_cdata = (atext.contains(QLatin1Char('<')) || atext.contains(QLatin1Char('>')))
              && !atext.contains(QLatin1String("]]>"));
}

QString TXMLNode::Getattributename(int index) const
{
    // An index out of range gives an empty name here, while GetNode raises for one.
    if (index < 0 || index >= m_attributes.count())
        return {};
    return m_attributes.at(index)->name;
}

TXMLNode *TXMLNode::addNode(std::unique_ptr<TXMLNode> node)
{
    // The parent is set first because `node` is empty after the move. It must not be null.
    node->m_parent = this;
    return m_nodes.append(std::move(node));
}

TXMLNode *TXMLNode::insertNode(int index, std::unique_ptr<TXMLNode> node)
{
    // An index equal to the child count appends. One beyond it, or a negative one, raises
    // EXMLListError, and the node passed in is freed.
    node->m_parent = this;
    return m_nodes.insert(index, std::move(node));
}

void TXMLNode::deleteNode(TXMLNode *node)
{
    // Only direct children are found. The child and its subtree are freed when `taken` goes out of
    // scope.
    std::unique_ptr<TXMLNode> taken = m_nodes.take(node);
    if (!taken)
        throw EXMLListError(QStringLiteral("List index out of bounds (-1)"));
}

std::unique_ptr<TXMLNode> TXMLNode::takeNode(TXMLNode *node)
{
    std::unique_ptr<TXMLNode> taken = m_nodes.take(node);
    if (taken)
        taken->m_parent = nullptr;
    return taken;
}

// On success the node becomes the last child of the target, even when the target already was its
// parent. On false the tree is unchanged.
bool TXMLNode::moveto(TXMLNode *node)
{
    if (!m_parent || !node)
        return false;
    // A node cannot move into its own subtree: the subtree would own itself.
    for (const TXMLNode *ancestor = node; ancestor; ancestor = ancestor->m_parent)
        if (ancestor == this)
            return false;
    // SetparentNode can name a parent whose list does not hold this node; the take then yields
    // null.
    std::unique_ptr<TXMLNode> self = m_parent->m_nodes.take(this);
    if (!self)
        return false;
    node->addNode(std::move(self));
    return true;
}

std::unique_ptr<TXMLNode> TXMLNode::cloneNode() const
{
    // Goes through the setters, so the copy's prefix and CDATA flag follow from its name and text
    // and are not taken from the source's fields.
    auto copyOne = [](const TXMLNode *source) {
        auto copy = std::make_unique<TXMLNode>();
        copy->Setname(source->m_name);
        copy->Settext(source->m_text);
        for (const TXMLAttribute *attribute : source->m_attributes)
            copy->m_attributes.append(attribute->cloneAttribute());
        return copy;
    };
    std::unique_ptr<TXMLNode> root = copyOne(this);
    // Copied with a work list rather than recursion: documents may be deep.
    std::vector<std::pair<const TXMLNode *, TXMLNode *>> pending{{this, root.get()}};
    while (!pending.empty()) {
        auto [source, target] = pending.back();
        pending.pop_back();
        // All children of one source are appended in a single pass, so their order holds although
        // the work list takes the last pair first.
        for (const TXMLNode *child : source->m_nodes)
            pending.emplace_back(child, target->addNode(copyOne(child)));
    }
    return root;
}

// Appends the descendants in pre-order, without this node and without clearing the list. Children
// are pushed last to first so that the first is popped first: A(B, C), D comes out as A, B, C, D.
void TXMLNode::listChildren(TXMLNodeRefList &alist) const
{
    std::vector<TXMLNode *> pending;
    for (int i = m_nodes.count() - 1; i >= 0; --i)
        pending.push_back(m_nodes.at(i));
    while (!pending.empty()) {
        TXMLNode *node = pending.back();
        pending.pop_back();
        alist.append(node);
        for (int i = node->m_nodes.count() - 1; i >= 0; --i)
            pending.push_back(node->m_nodes.at(i));
    }
}

TXMLNode *TXMLNode::NextSibling() const
{
    if (!m_parent)
        return nullptr;
    // A linear search, so stepping through many siblings this way is quadratic; iterating nodes()
    // is not.
    const int index = m_parent->m_nodes.indexOf(this);
    if (index < 0 || index + 1 >= m_parent->m_nodes.count())
        return nullptr;
    return m_parent->m_nodes.at(index + 1);
}

TXMLNode *TXMLNode::PreviousSibling() const
{
    if (!m_parent)
        return nullptr;
    const int index = m_parent->m_nodes.indexOf(this);
    if (index <= 0)
        return nullptr;
    return m_parent->m_nodes.at(index - 1);
}

// Shared by the getChildBy methods. This node itself is not tested, and the first match in
// document order wins.
TXMLNode *TXMLNode::findChild(bool descent, const std::function<bool(const TXMLNode *)> &matches) const
{
    if (!descent) {
        for (TXMLNode *child : m_nodes)
            if (matches(child))
                return child;
        return nullptr;
    }
    // Depth first: a child that does not match is searched before the next child.
    std::vector<TXMLNode *> pending;
    for (int i = m_nodes.count() - 1; i >= 0; --i)
        pending.push_back(m_nodes.at(i));
    while (!pending.empty()) {
        TXMLNode *node = pending.back();
        pending.pop_back();
        if (matches(node))
            return node;
        for (int i = node->m_nodes.count() - 1; i >= 0; --i)
            pending.push_back(node->m_nodes.at(i));
    }
    return nullptr;
}

TXMLNode *TXMLNode::getChildByName(const QString &aname, bool descent) const
{
    return findChild(descent, [&](const TXMLNode *node) { return node->m_name == aname; });
}

TXMLNode *TXMLNode::getChildByID(const QString &aid, bool descent) const
{
    return findChild(descent, [&](const TXMLNode *node) {
        return node->Getid() == aid;
    });
}

TXMLNode *TXMLNode::getChildByAttribute(const QString &AttributeName, const QString &AttributeValue) const
{
    // An absent attribute reads as empty, so an empty AttributeValue also matches a child that
    // lacks the attribute.
    return findChild(false, [&](const TXMLNode *node) {
        return node->getAttribute(AttributeName) == AttributeValue;
    });
}

// Follows the first child of each name without going back: if the first "a" has no "b", "a/b" is
// null even when a second "a" has one. An empty segment ends the walk, so "a/b/" equals "a/b" and
// an empty path gives this node.
TXMLNode *TXMLNode::getChildByPath(const QString &apath) const
{
    const TXMLNode *node = this;
    for (const QString &segment : apath.split(QLatin1Char('/'))) {
        if (segment.isEmpty())
            break;
        node = node->getChildByName(segment);
        if (!node)
            return nullptr;
    }
    return const_cast<TXMLNode *>(node);
}

TXMLNode *TXMLNode::forceChildByName(const QString &aname)
{
    if (TXMLNode *child = getChildByName(aname))
        return child;
    return addChildByName(aname);
}

// Reuses what exists: with "a" present, "a/b/c" adds only "b" under it and "c" under that.
TXMLNode *TXMLNode::forceChildByPath(const QString &apath)
{
    TXMLNode *node = this;
    for (const QString &segment : apath.split(QLatin1Char('/'))) {
        if (segment.isEmpty())
            break;
        node = node->forceChildByName(segment);
    }
    return node;
}

TXMLNode *TXMLNode::addChildByName(const QString &aname)
{
    return addNode(std::make_unique<TXMLNode>(aname));
}

QString TXMLNode::getChildText(const QString &pName) const
{
    const TXMLNode *child = getChildByName(pName);
    return child ? child->m_text : QString();
}

TXMLNode *TXMLNode::getParentByName(const QString &aname) const
{
    for (TXMLNode *node = m_parent; node; node = node->m_parent)
        if (node->m_name == aname)
            return node;
    return nullptr;
}

// For the prefix "xsl" this looks for "xmlns:xsl" on the node and then upwards; the nearest value
// that is not empty wins.
QString TXMLNode::namespaceURI() const
{
    if (m_namespace.isEmpty())
        return {};
    const QString attributeName = QLatin1String("xmlns:") + m_namespace;
    for (const TXMLNode *node = this; node; node = node->m_parent) {
        const QString uri = node->getAttribute(attributeName);
        if (!uri.isEmpty())
            return uri;
    }
    return {};
}

QString TXMLNode::getAttribute(int index) const
{
    if (index < 0 || index >= m_attributes.count())
        return {};
    return m_attributes.at(index)->value;
}

QString TXMLNode::getAttribute(const QString &aname) const
{
    const int index = indexOfAttribute(aname);
    return index < 0 ? QString() : m_attributes.at(index)->value;
}

void TXMLNode::setAttribute(int index, const QString &Value)
{
    if (index >= 0 && index < m_attributes.count())
        m_attributes.at(index)->value = Value;
}

// An existing attribute keeps its position and gets the new value, so a name set twice does not
// appear twice.
void TXMLNode::setAttribute(const QString &aname, const QString &Value)
{
    const int index = indexOfAttribute(aname);
    if (index >= 0)
        m_attributes.at(index)->value = Value;
    else
        m_attributes.append(std::make_unique<TXMLAttribute>(aname, Value));
}

int TXMLNode::indexOfAttribute(const QString &aname) const
{
    for (int i = 0; i < m_attributes.count(); ++i)
        if (m_attributes.at(i)->name == aname)
            return i;
    return -1;
}

bool TXMLNode::renameAttribute(const QString &oldname, const QString &newname)
{
    const int index = indexOfAttribute(oldname);
    if (index < 0)
        return false;
    m_attributes.at(index)->name = newname;
    return true;
}

// The caller becomes the owner, and dropping the result frees the attribute. Null when it is not
// in this node's list.
std::unique_ptr<TXMLAttribute> TXMLNode::deleteAttribute(TXMLAttribute *attribute)
{
    return m_attributes.take(attribute);
}
