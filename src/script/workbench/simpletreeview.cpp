/*
 * Keeps a tree of owned nodes and shows it in a QTreeView. The model handles structure only: its
 * indexes carry node pointers, and it fetches each shown value through the component's virtual
 * GetNode methods, so a subclass changes the display without touching the model. Nodes enter
 * through AddNode, either from a caller or from LoadXML, which walks nested elements and adds each
 * node before its children. Nodes live on the heap, so a returned pointer stays valid until Clear
 * or the end of the component.
 */
#include "script/workbench/simpletreeview.h"

#include "core/system/conversions.h"
#include "core/xml/xmlnode.h"
#include "core/xml/xmlparser.h"
#include "script/workbench/statictextdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

namespace {

// The order must match the array in dataField, because a position found here is used there:
// "Data3" is position 2 in both.
const QStringList &dataNames()
{
    static const QStringList names = {QStringLiteral("Data"), QStringLiteral("Data2"), QStringLiteral("Data3"),
                                      QStringLiteral("Data4"), QStringLiteral("Data5")};
    return names;
}

QString *dataField(TSimpleTreeViewNodeData &data, int i)
{
    // Data is declared last in the struct but comes first here, hence the explicit list. The index
    // is not checked; callers take it from dataNames, so it stays within 0 to 4.
    QString *fields[] = {&data.Data, &data.Data2, &data.Data3, &data.Data4, &data.Data5};
    return fields[i];
}

} // namespace

bool simpleTreeTruth(const QString &value)
{
    return TextToBool(value);
}

int TSimpleTreeNode::row() const
{
    if (!parent)
        return 0;
    // The position is searched for by address and not stored, so the cost grows with the number of
    // siblings. parent and indexOf both pay it.
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return 0;
}

SimpleTreeModel::SimpleTreeModel(TSimpleTreeViewComponent &component) : m_component(component) {}

QModelIndex SimpleTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // An invalid parent index stands for the hidden root, whose children are the top-level rows.
    const TSimpleTreeNode *p = parent.isValid() ? nodeOf(parent) : &m_root;
    if (!p || row < 0 || row >= int(p->children.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex SimpleTreeModel::parent(const QModelIndex &child) const
{
    const TSimpleTreeNode *node = nodeOf(child);
    // The root has no index of its own, so a top-level node reports an invalid parent.
    if (!node || !node->parent || node->parent == &m_root)
        return {};
    // Parent indexes use column 0, matching rowCount, which gives children to that column alone.
    return createIndex(node->parent->row(), 0, node->parent);
}

int SimpleTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TSimpleTreeNode *p = parent.isValid() ? nodeOf(parent) : &m_root;
    return p ? int(p->children.size()) : 0;
}

int SimpleTreeModel::columnCount(const QModelIndex &) const
{
    // At least one column is reported, so captions show even when no headers were set.
    return std::max(1, int(m_headers.size()));
}

QVariant SimpleTreeModel::data(const QModelIndex &index, int role) const
{
    const TSimpleTreeNode *node = nodeOf(index);
    if (!node)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_component.GetNodeText(node, column);
    case StaticTextRole:
        return m_component.GetNodeStaticText(node, column);
    case Qt::ToolTipRole: {
        const QString hint = m_component.GetNodeHint(node, column);
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::FontRole:
        if (m_component.GetNodeIsBold(node, column)) {
            // Starting from the view's own font keeps its family and size; only the weight
            // changes.
            QFont font = m_component.tree() ? m_component.tree()->font() : QFont();
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::DecorationRole: {
        if (column != 0)
            return {};
        const int image = m_component.GetNodeImageIndex(node, column);
        // The default index of -1 fails this test, so a node without an image gets no icon.
        if (image >= 0 && image < m_component.images().size())
            return m_component.images().at(image);
        return {};
    }
    default:
        return {};
    }
}

QVariant SimpleTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return {};
}

TSimpleTreeNode *SimpleTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TSimpleTreeNode *>(index.internalPointer()) : nullptr;
}

QModelIndex SimpleTreeModel::indexOf(const TSimpleTreeNode *node, int column) const
{
    // The root maps to the invalid index, which is how append announces a top-level insertion to
    // the view.
    if (!node || node == &m_root)
        return {};
    return createIndex(node->row(), column, const_cast<TSimpleTreeNode *>(node));
}

TSimpleTreeNode *SimpleTreeModel::append(TSimpleTreeNode *parent, std::unique_ptr<TSimpleTreeNode> node)
{
    TSimpleTreeNode *p = parent ? parent : &m_root;
    const int row = int(p->children.size());
    // The new row is the old child count: with three children, row 3 is announced. The
    // announcement must come before the vector grows, and the parent link must be set before
    // endInsertRows, since views may then ask for the new node's parent.
    beginInsertRows(indexOf(p), row, row);
    node->parent = p;
    p->children.push_back(std::move(node));
    endInsertRows();
    return p->children.back().get();
}

void SimpleTreeModel::clear()
{
    // The reset makes views drop their indexes, which hold raw node pointers that would dangle
    // once the children are freed. Pointers kept by callers become invalid here too.
    beginResetModel();
    m_root.children.clear();
    endResetModel();
}

void SimpleTreeModel::setHeaders(const QStringList &headers)
{
    // New headers can change the column count, hence a full reset. The nodes stay, but the view
    // forgets which of them were expanded.
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

TSimpleTreeViewComponent::TSimpleTreeViewComponent(QTreeView *tree)
    : QObject(tree), m_tree(tree), m_model(std::make_unique<SimpleTreeModel>(*this))
{
    // With a null tree the component still works as a plain node store; the calls that need the
    // view are skipped.
    if (m_tree) {
        m_tree->setModel(m_model.get());
        // A view does not take ownership of its delegate, so the tree is made its parent to free
        // it.
        m_tree->setItemDelegate(new StaticTextDelegate(SimpleTreeModel::StaticTextRole, m_tree));
    }
}

// The view lets go of a model that is destroyed; when the view itself goes
// first, it has stopped using the model before its children are freed.
TSimpleTreeViewComponent::~TSimpleTreeViewComponent() = default;

// Data may be null: the GetNode methods then return empty text, no image and not bold. The
// returned pointer is borrowed; the model owns the node.
TSimpleTreeNode *TSimpleTreeViewComponent::AddNode(TSimpleTreeNode *parent,
                                                   std::unique_ptr<TSimpleTreeViewNodeData> data,
                                                   std::unique_ptr<TSimpleTreeViewExtra> extraData)
{
    auto node = std::make_unique<TSimpleTreeNode>();
    node->data = std::move(data);
    node->extra = std::move(extraData);
    return m_model->append(parent, std::move(node));
}

void TSimpleTreeViewComponent::ExpandAll()
{
    if (m_tree)
        m_tree->expandAll();
}

void TSimpleTreeViewComponent::Clear()
{
    m_model->clear();
}

void TSimpleTreeViewComponent::setHeaders(const QStringList &headers)
{
    m_model->setHeaders(headers);
}

QList<TSimpleTreeNode *> TSimpleTreeViewComponent::nodesInTreeOrder() const
{
    QList<TSimpleTreeNode *> nodes;
    // The lambda calls itself, which is why it is held in a std::function. Node A with child A1,
    // followed by B, gives A, A1, B; the hidden root is left out.
    std::function<void(const TSimpleTreeNode &)> walk = [&](const TSimpleTreeNode &parent) {
        for (const auto &child : parent.children) {
            nodes.append(child.get());
            walk(*child);
        }
    };
    walk(m_model->root());
    return nodes;
}

// The column is ignored, so each column shows the caption unless a subclass decides otherwise.
QString TSimpleTreeViewComponent::GetNodeText(const TSimpleTreeNode *node, int) const
{
    return node && node->data ? node->data->Text : QString();
}

QString TSimpleTreeViewComponent::GetNodeStaticText(const TSimpleTreeNode *node, int) const
{
    return node && node->data ? node->data->StaticText : QString();
}

int TSimpleTreeViewComponent::GetNodeImageIndex(const TSimpleTreeNode *node, int) const
{
    return node && node->data ? node->data->ImageIndex : -1;
}

bool TSimpleTreeViewComponent::GetNodeIsBold(const TSimpleTreeNode *node, int) const
{
    return node && node->data && node->data->IsBold;
}

QString TSimpleTreeViewComponent::GetNodeHint(const TSimpleTreeNode *node, int) const
{
    return node && node->data ? node->data->Hint : QString();
}

void TSimpleTreeViewComponent::NodeCreated(const TXMLNode &, TSimpleTreeNode *,
                                           std::unique_ptr<TSimpleTreeViewExtra> &, TSimpleTreeViewNodeData &)
{
}

// Loaded nodes are added after those already present; call Clear first to replace the content.
void TSimpleTreeViewComponent::LoadXML(const QString &fn)
{
    TXMLParser document;
    document.LoadXML(fn);
    // The view is not repainted per node; updates come back also on failure.
    struct UpdateGuard
    {
        QTreeView *tree;
        // The earlier setting is restored instead of plain true, so a caller that had already
        // switched updates off keeps them off.
        bool wasEnabled;
        ~UpdateGuard()
        {
            if (tree)
                tree->setUpdatesEnabled(wasEnabled);
        }
    } guard{m_tree, m_tree ? m_tree->updatesEnabled() : true};
    if (m_tree)
        m_tree->setUpdatesEnabled(false);
    for (const TXMLNode *element : document.nodes())
        if (element->name() == QLatin1String("Node"))
            addXMLNode(*element, nullptr);
}

// Builds one node and, by recursion, its subtree. Attributes are converted before AddNode, so a
// failing conversion leaves no half-filled node in the tree, while the parents and siblings
// already added remain.
void TSimpleTreeViewComponent::addXMLNode(const TXMLNode &element, TSimpleTreeNode *parent)
{
    auto data = std::make_unique<TSimpleTreeViewNodeData>();
    TSimpleTreeViewNodeData &d = *data;
    // A missing attribute leaves the struct's default, such as -1 for the image index.
    if (element.hasAttribute(QStringLiteral("Text")))
        d.Text = element.getAttribute(QStringLiteral("Text"));
    if (element.hasAttribute(QStringLiteral("StaticText")))
        d.StaticText = element.getAttribute(QStringLiteral("StaticText"));
    if (element.hasAttribute(QStringLiteral("Hint")))
        d.Hint = element.getAttribute(QStringLiteral("Hint"));
    // The node is not made when its image index does not convert.
    if (element.hasAttribute(QStringLiteral("ImageIndex")))
        d.ImageIndex = StrToInt(element.getAttribute(QStringLiteral("ImageIndex")));
    if (element.hasAttribute(QStringLiteral("Bold")))
        d.IsBold = simpleTreeTruth(element.getAttribute(QStringLiteral("Bold")));
    for (int i = 0; i < dataNames().size(); ++i)
        if (element.hasAttribute(dataNames().at(i)))
            *dataField(d, i) = element.getAttribute(dataNames().at(i));
    TSimpleTreeNode *node = AddNode(parent, std::move(data));
    std::unique_ptr<TSimpleTreeViewExtra> extra;
    // The node is already in the model here, but its child elements have not been read, so an
    // override sees the attribute values and no children.
    NodeCreated(element, node, extra, *node->data);
    // This assignment is unconditional: an override must hand its object over through the extra
    // argument, as one stored directly in the node would be replaced.
    node->extra = std::move(extra);
    for (const TXMLNode *child : element.nodes()) {
        if (child->name() == QLatin1String("Node")) {
            addXMLNode(*child, node);
            continue;
        }
        // Child elements are read after the attributes and win over them: Data2="a" with a Data2
        // child holding "b" ends as "b". Other element names give -1 and are ignored.
        const int field = dataNames().indexOf(child->name());
        if (field >= 0)
            *dataField(*node->data, field) = child->text();
    }
    // Expanding comes last, when the node's children are already in the model; inner nodes are
    // therefore expanded before outer ones.
    if (element.hasAttribute(QStringLiteral("Expanded")) && simpleTreeTruth(element.getAttribute(QStringLiteral("Expanded")))
        && m_tree)
        m_tree->expand(m_model->indexOf(node));
}

TCodeCompletionTree::TCodeCompletionTree(QTreeView *tree) : TSimpleTreeViewComponent(tree) {}

QString TCodeCompletionTree::GetNodeText(const TSimpleTreeNode *node, int column) const
{
    if (column == 1)
        return node && node->data ? node->data->Data2 : QString();
    return TSimpleTreeViewComponent::GetNodeText(node, column);
}

QString TCodeCompletionTree::GetNodeHint(const TSimpleTreeNode *node, int column) const
{
    const QString own = TSimpleTreeViewComponent::GetNodeHint(node, column);
    // An explicit hint wins in either column. Without one, a node whose Data2 is "for loop" shows
    // "for loop" as the hint of column 1 and nothing on column 0.
    return own.isEmpty() && column == 1 ? GetNodeText(node, column) : own;
}
