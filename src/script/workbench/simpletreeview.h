#pragma once

// A simple data-bound tree on a QTreeView: every node holds one data object
// (caption, grey static text, hint, image, bold flag, five free strings) and
// an optional extra object, both owned by the node. A tree loads from an XML
// file of nested "Node" elements.

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QTreeView;
class TXMLNode;

struct TSimpleTreeViewNodeData
{
    QString Text;
    int ImageIndex = -1;
    QString StaticText;
    QString Hint;
    QString Data2;
    QString Data3;
    QString Data4;
    QString Data5;
    QString Data;
    bool IsBold = false;
};

// Base of the objects a tree user hangs on a node beside its data.
class TSimpleTreeViewExtra
{
public:
    virtual ~TSimpleTreeViewExtra() = default;
};

struct TSimpleTreeNode
{
    std::unique_ptr<TSimpleTreeViewNodeData> data;
    std::unique_ptr<TSimpleTreeViewExtra> extra;
    TSimpleTreeNode *parent = nullptr;
    std::vector<std::unique_ptr<TSimpleTreeNode>> children;

    int row() const;
};

class TSimpleTreeViewComponent;

// The model behind the view; it asks its component for every shown value.
class SimpleTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The grey text painted after the caption.
    static constexpr int StaticTextRole = Qt::UserRole + 1;

    explicit SimpleTreeModel(TSimpleTreeViewComponent &component);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    TSimpleTreeNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TSimpleTreeNode *node, int column = 0) const;
    const TSimpleTreeNode &root() const { return m_root; }

    TSimpleTreeNode *append(TSimpleTreeNode *parent, std::unique_ptr<TSimpleTreeNode> node);
    void clear();
    void setHeaders(const QStringList &headers);

private:
    TSimpleTreeViewComponent &m_component;
    TSimpleTreeNode m_root;
    QStringList m_headers;
};

class TSimpleTreeViewComponent : public QObject
{
    Q_OBJECT

public:
    // Owned by the tree; gives the tree its model and painting.
    explicit TSimpleTreeViewComponent(QTreeView *tree);
    ~TSimpleTreeViewComponent() override;

    QTreeView *tree() const { return m_tree; }
    SimpleTreeModel &model() const { return *m_model; }

    // Appends a child of parent (null: the top level) holding data and extra.
    TSimpleTreeNode *AddNode(TSimpleTreeNode *parent, std::unique_ptr<TSimpleTreeViewNodeData> data,
                             std::unique_ptr<TSimpleTreeViewExtra> extraData = nullptr);
    void ExpandAll();
    // Frees every node with its data and extra object.
    void Clear();
    // Loads the nodes of an XML file below the top level. A file that cannot be
    // read raises before the tree is touched; a bad "ImageIndex" raises after
    // the nodes loaded so far.
    void LoadXML(const QString &fn);

    // The images of ImageIndex; an index outside the list shows none.
    void setImages(QList<QIcon> images) { m_images = std::move(images); }
    const QList<QIcon> &images() const { return m_images; }
    void setHeaders(const QStringList &headers);

    // Every node in tree order, parents before their children.
    QList<TSimpleTreeNode *> nodesInTreeOrder() const;

    virtual QString GetNodeText(const TSimpleTreeNode *node, int column) const;
    virtual QString GetNodeStaticText(const TSimpleTreeNode *node, int column) const;
    virtual int GetNodeImageIndex(const TSimpleTreeNode *node, int column) const;
    virtual bool GetNodeIsBold(const TSimpleTreeNode *node, int column) const;
    virtual QString GetNodeHint(const TSimpleTreeNode *node, int column) const;

protected:
    // Called after a node was made from an element; what it leaves in extra
    // becomes the node's extra object.
    virtual void NodeCreated(const TXMLNode &element, TSimpleTreeNode *node,
                             std::unique_ptr<TSimpleTreeViewExtra> &extra, TSimpleTreeViewNodeData &data);

private:
    void addXMLNode(const TXMLNode &element, TSimpleTreeNode *parent);

    QTreeView *m_tree;
    std::unique_ptr<SimpleTreeModel> m_model;
    QList<QIcon> m_images;
};

// The quick-codes tree: column 1 shows "Data2", the code's description.
class TCodeCompletionTree : public TSimpleTreeViewComponent
{
    Q_OBJECT

public:
    explicit TCodeCompletionTree(QTreeView *tree);
    QString GetNodeText(const TSimpleTreeNode *node, int column) const override;
    // The description in full, for a column too narrow to show all of it.
    QString GetNodeHint(const TSimpleTreeNode *node, int column) const override;
};

// True for "YES", "TRUE", "Y", "1" or "T" in any case.
bool simpleTreeTruth(const QString &value);
