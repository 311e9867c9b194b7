/*
 * Checks how a tree component turns XML into nodes, shows them through its model and view, and
 * frees them. Tests write small documents into a temporary folder, load them, and read the result
 * back in tree order or by model index. The fixture's load() has to run before its component is
 * used, since the pointer starts out null. Lifetimes are followed with counted extra objects that
 * a derived tree attaches as nodes are made.
 */
#include "workbench_test_support.h"

#include "core/system/systemexception.h"
#include "core/text/texterror.h"
#include "script/workbench/simpletreeview.h"

#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::expectRaises;

// Counts the extra objects alive, so a test sees them freed with their nodes.
struct CountedExtra : TSimpleTreeViewExtra
{
    explicit CountedExtra(int &alive) : m_alive(alive) { ++m_alive; }
    ~CountedExtra() override { --m_alive; }
    // Held by reference, so the counter has to outlive every extra object.
    int &m_alive;
};

// A tree that hangs a counted extra object on every node made from XML.
class CountingTree : public TSimpleTreeViewComponent
{
public:
    CountingTree(QTreeView *tree, int &alive) : TSimpleTreeViewComponent(tree), m_alive(alive) {}

protected:
    void NodeCreated(const TXMLNode &, TSimpleTreeNode *, std::unique_ptr<TSimpleTreeViewExtra> &extra,
                     TSimpleTreeViewNodeData &) override
    {
        // The extra object is handed back through the reference parameter, so the count rises by
        // one for each node this is called for.
        extra = std::make_unique<CountedExtra>(m_alive);
    }

private:
    int &m_alive;
};

class SimpleTreeTest : public testing::Test
{
protected:
    // Loads the document into a fresh tree and returns it.
    TSimpleTreeViewComponent &load(const QByteArray &xml)
    {
        // The fixture never deletes the component; the lifetime test below shows a tree's nodes
        // going away with its view. Each call puts a further component on the same view, and only
        // the latest is reachable here.
        component = new TSimpleTreeViewComponent(&view);
        component->LoadXML(files.write(QStringLiteral("tree.xml"), xml));
        return *component;
    }

    // Needs a loaded tree with at least one node, because at(0) must not be used on an empty list.
    const TSimpleTreeViewNodeData &first() const { return *component->nodesInTreeOrder().at(0)->data; }

    testsupport::TempDir files;
    QTreeView view;
    TSimpleTreeViewComponent *component = nullptr;
};

TEST_F(SimpleTreeTest, NodeValuesFromAttributesAndChildElements)
{
    struct Case
    {
        const char *name;
        const char *xml;
        std::function<void(const TSimpleTreeViewNodeData &)> check;
    };
    // Each document holds exactly one node, so a check function only has to look at that node's
    // data.
    const Case cases[] = {
        {"onlyText", "<R><Node Text='a'/></R>",
         [](const TSimpleTreeViewNodeData &d) {
             EXPECT_EQ(d.Text, QStringLiteral("a"));
             EXPECT_EQ(d.ImageIndex, -1);
             EXPECT_FALSE(d.IsBold);
             EXPECT_TRUE(d.StaticText.isEmpty());
             EXPECT_TRUE(d.Hint.isEmpty());
         }},
        {"childDataReplacesAttribute", "<R><Node Data='x'><Data>y</Data></Node></R>",
         [](const TSimpleTreeViewNodeData &d) { EXPECT_EQ(d.Data, QStringLiteral("y")); }},
        {"allFiveData", "<R><Node Data='1' Data2='2' Data3='3'><Data4>4</Data4><Data5>5</Data5></Node></R>",
         [](const TSimpleTreeViewNodeData &d) {
             // Values from attributes and from child elements end up in the same five fields,
             // whichever form the document uses.
             EXPECT_EQ(QStringList({d.Data, d.Data2, d.Data3, d.Data4, d.Data5}),
                       QStringList({"1", "2", "3", "4", "5"}));
         }},
        {"boldYes", "<R><Node Bold='yes'/></R>", [](const TSimpleTreeViewNodeData &d) { EXPECT_TRUE(d.IsBold); }},
        {"boldT", "<R><Node Bold='t'/></R>", [](const TSimpleTreeViewNodeData &d) { EXPECT_TRUE(d.IsBold); }},
        {"boldOnIsNotTrue", "<R><Node Bold='on'/></R>",
         [](const TSimpleTreeViewNodeData &d) { EXPECT_FALSE(d.IsBold); }},
        {"imageStaticHint", "<R><Node ImageIndex='3' StaticText='s' Hint='h'/></R>",
         [](const TSimpleTreeViewNodeData &d) {
             EXPECT_EQ(d.ImageIndex, 3);
             EXPECT_EQ(d.StaticText, QStringLiteral("s"));
             EXPECT_EQ(d.Hint, QStringLiteral("h"));
         }},
        {"attributeNamesAreCaseSensitive", "<R><Node text='a' DATA='b'><data>c</data></Node></R>",
         [](const TSimpleTreeViewNodeData &d) {
             EXPECT_TRUE(d.Text.isEmpty());
             EXPECT_TRUE(d.Data.isEmpty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.xml);
        // Stops the test before first() would index an empty list.
        ASSERT_EQ(component->nodesInTreeOrder().size(), 1);
        c.check(first());
    }
}

TEST_F(SimpleTreeTest, OnlyNodeElementsMakeNodesInDocumentOrder)
{
    // "hidden" sits under Other and "hidden too" under Group: a Node is taken only directly below
    // the root or another taken Node. The lower-case "node" is not matched either.
    load("<R><Node Text='a'><Other><Node Text='hidden'/></Other><Node Text='a1'/></Node>"
         "<Group><Node Text='hidden too'/></Group><node Text='lower'/><Node Text='b'/></R>");
    QStringList texts;
    for (const TSimpleTreeNode *node : component->nodesInTreeOrder())
        texts << node->data->Text;
    EXPECT_EQ(texts, QStringList({"a", "a1", "b"}));
    // rowCount() without a parent counts top-level rows, so "a1", a child of "a", is not among the
    // two.
    EXPECT_EQ(component->model().rowCount(), 2);
}

TEST_F(SimpleTreeTest, ExpandedNodesAreExpandedAfterTheirChildren)
{
    load("<R><Node Text='open' Expanded='Y'><Node Text='c'/></Node><Node Text='shut'><Node Text='d'/></Node></R>");
    EXPECT_TRUE(view.isExpanded(component->model().index(0, 0)));
    EXPECT_FALSE(view.isExpanded(component->model().index(1, 0)));
    // Loading has to leave updates on, or the view would stop repainting.
    EXPECT_TRUE(view.updatesEnabled());
}

TEST_F(SimpleTreeTest, FailuresLeaveTheTreeAsDescribed)
{
    load("<R><Node Text='kept'/></R>");
    // A file that cannot be read fails before the tree is touched.
    EXPECT_THROW(component->LoadXML(files.file(QStringLiteral("missing.xml"))), TextFileError);
    EXPECT_EQ(component->nodesInTreeOrder().size(), 1);
    // A bad image index fails after the nodes before it; updates come back.
    const QString bad =
        files.write(QStringLiteral("bad.xml"), "<R><Node Text='before'/><Node Text='x' ImageIndex='two'/><Node Text='after'/></R>");
    expectRaises<ConvertException>([&] { component->LoadXML(bad); },
                                   QStringLiteral("'two' is not a valid integer value"));
    // There was one node before this load and there are two after it, so a failed load is not
    // rolled back.
    EXPECT_EQ(component->nodesInTreeOrder().size(), 2);
    // This holds on the path where the exception leaves LoadXML(), not just after a successful
    // load.
    EXPECT_TRUE(view.updatesEnabled());
    // A document without top-level nodes changes nothing.
    component->LoadXML(files.write(QStringLiteral("empty.xml"), "<R><Other/></R>"));
    EXPECT_EQ(component->nodesInTreeOrder().size(), 2);
}

TEST_F(SimpleTreeTest, ModelShowsTheAccessorsValues)
{
    load("<R><Node Text='caption' StaticText='grey' Hint='tip' Bold='1' Data2='described'/></R>");
    const QModelIndex index = component->model().index(0, 0);
    EXPECT_EQ(index.data().toString(), QStringLiteral("caption"));
    EXPECT_EQ(index.data(SimpleTreeModel::StaticTextRole).toString(), QStringLiteral("grey"));
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QStringLiteral("tip"));
    // Bold='1' counts as true too, beside the 'yes' and 't' of the table above.
    EXPECT_TRUE(index.data(Qt::FontRole).value<QFont>().bold());

    // A second tree reads the file that load() has just written. With two headers its model has a
    // second column, which shows Data2 beside the caption.
    QTreeView codes;
    TCodeCompletionTree tree(&codes);
    tree.setHeaders({QStringLiteral("Code"), QStringLiteral("Description")});
    tree.LoadXML(files.file(QStringLiteral("tree.xml")));
    EXPECT_EQ(tree.model().index(0, 0).data().toString(), QStringLiteral("caption"));
    EXPECT_EQ(tree.model().index(0, 1).data().toString(), QStringLiteral("described"));
}

TEST(SimpleTreeLifetime, ClearingOrFreeingFreesDataAndExtraObjects)
{
    testsupport::TempDir files;
    // Five nodes: the outer one, its two children, one grandchild and the last sibling.
    const QString xml = files.write(QStringLiteral("t.xml"), "<R><Node><Node/><Node><Node/></Node></Node><Node/></R>");
    // Declared outside the block, because the extra objects still count down while the view is
    // being destroyed.
    int alive = 0;
    {
        QTreeView view;
        auto *tree = new CountingTree(&view, alive);
        tree->LoadXML(xml);
        EXPECT_EQ(alive, 5);
        tree->Clear();
        EXPECT_EQ(alive, 0);
        tree->LoadXML(xml);
        // The extra object is passed in directly here, so the count goes from 5 to 6.
        tree->AddNode(nullptr, std::make_unique<TSimpleTreeViewNodeData>(), std::make_unique<CountedExtra>(alive));
        EXPECT_EQ(alive, 6);
    }
    // The tree was made with new and is not deleted by hand: the end of the view alone has to
    // bring the count from 6 to 0.
    EXPECT_EQ(alive, 0);
}

} // namespace
