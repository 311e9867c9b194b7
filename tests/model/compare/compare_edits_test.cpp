// Edits of a compared module re-compare the tree at once: renamed objects are paired
// anew, deleted ones leave their nodes (and empty lists go), added ones join their
// counterparts, changed values are compared again.

#include "comparedump.h"
#include "comparefixture.h"

#include <gtest/gtest.h>

namespace comparetest {

// One call of the subscription made in SetUp, reduced to values that outlive the node and the
// object. Only whether an object was passed is kept, so a test can state a whole sequence of calls
// as literals and compare it in order.
struct Announcement
{
    QString path; // of the node when it was announced
    TOracleModuleComparerChange change;
    bool withItem;
    bool operator==(const Announcement &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Announcement. The change is printed as its enum number.
void PrintTo(const Announcement &a, std::ostream *os)
{
    *os << a.path.toStdString() << " " << int(a.change) << (a.withItem ? " item" : "");
}

// Starts each test with a finished compare of the two sample forms and records what the run
// announces afterwards. Tests edit the new module's objects directly and then check both the
// compare tree and the recorded calls.
class CompareEdits : public CompareFiles
{
protected:
    // The order matters: the tree must exist before its paths can be remembered, and subscribing
    // last keeps announcements of the first compare out of the record.
    void SetUp() override
    {
        CompareFiles::SetUp();
        compare(QString::fromUtf8(kOldForm), QString::fromUtf8(kNewForm));
        // Only nodes of the first compare get a remembered path. A node created by a later edit
        // that then loses all its sides would be recorded with an empty path, since the lookup
        // gives a default string for an unknown key.
        rememberPaths(handler->ModuleObject());
        handler->Subscribe(&page, [this](TOracleModuleComparerBaseHandler *, TOracleModuleComparerBase *cmp,
                                         TOracleModuleBase *obj, TOracleModuleComparerChange change) {
            // A node left without sides has no name any more: it is known by its pointer.
            const QString path = cmp->ModuleObjectCount() > 0 ? cmp->GetPath(true, false, QStringLiteral("/"))
                                                               : paths.value(cmp);
            announced.push_back({path, change, obj != nullptr});
        });
    }

    void rememberPaths(const TOracleModuleComparerBase *node)
    {
        paths.insert(node, node->GetPath(true, false, QStringLiteral("/")));
        for (const TOracleModuleComparerBase *child : node->GetAllChildObjects())
            rememberPaths(child);
    }

    // The object of a path in the new module ("DEPT/LOC").
    TOracleModuleObject *newObject(const QString &block, const QString &item = QString()) const
    {
        // An object's children hang in lists below it, so each list is asked in turn and the first
        // one that has the type and name answers. A miss gives null, which callers can compare
        // against.
        const auto child = [](const TOracleModuleObject *parent, TOracleObjectType type, const QString &name) {
            for (const auto &node : parent->Nodes())
                if (TOracleModuleObject *found = node->GetChildObject(type, name))
                    return found;
            return static_cast<TOracleModuleObject *>(nullptr);
        };
        // The block has to exist when an item is asked for too, because the second lookup walks
        // the block's lists.
        TOracleModuleObject *object = child(loader(omotNew).root.get(), ootD2FFO_BLOCK, block);
        return item.isEmpty() ? object : child(object, ootD2FFO_ITEM, item);
    }

    QObject page;
    std::vector<Announcement> announced;
    // Keyed by address and filled before any edit, so the path of a node can still be told when
    // its sides are gone.
    QHash<const TOracleModuleComparerBase *, QString> paths;
};

// A rename changes the name by which objects are paired: the new module's block leaves its
// one-sided node and becomes the second side of the old module's OLDBLOCK.
TEST_F(CompareEdits, RenamingRepairsTheObject)
{
    ASSERT_TRUE(newObject(QStringLiteral("NEWBLOCK"))->RenameObject(nullptr, QStringLiteral("OLDBLOCK")));

    EXPECT_EQ(node(QStringLiteral("/Blocks/NEWBLOCK")), nullptr);
    const TOracleModuleComparerBase *block = node(QStringLiteral("/Blocks/OLDBLOCK"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->ModuleObjectCount(), 2);
    EXPECT_EQ(block->ModuleObjectNew(), newObject(QStringLiteral("OLDBLOCK")));
    EXPECT_EQ(handler->NodeOfItem(newObject(QStringLiteral("OLDBLOCK"))), block);
    const QStringList expected = {
        "/emp.fmb [ChildAdded,ChildDeleted,ChildChanged,ChildMoved] []",
        "/emp.fmb/Blocks [ChildAdded,ChildDeleted,ChildChanged,ChildMoved] []",
    };
    QStringList top = dumpChanged(handler->ModuleObject());
    // Keeps the root and the list of blocks: "/emp.fmb/Blocks" has two slashes and stays,
    // "/emp.fmb/Blocks/NEWBLOCK" has three and goes.
    top.removeIf([](const QString &line) { return line.count(QLatin1Char('/')) > 2; });
    EXPECT_EQ(top, expected);
    EXPECT_TRUE(dumpChanged(block).isEmpty()) << dumpChanged(block).join('\n').toStdString();
    // The block's own node goes, then the new module's block joins the old one's.
    ASSERT_FALSE(announced.empty());
    // Together with the search below this fixes the order: the deletion of the NEWBLOCK node is
    // somewhere in the record, and the last entry is an addition, so the deletion came first.
    EXPECT_EQ(announced.back().change, omccObjectAdded);
    EXPECT_TRUE(std::any_of(announced.begin(), announced.end(), [](const Announcement &a) {
        return a.path == QStringLiteral("/Blocks/NEWBLOCK") && a.change == omccDeleted;
    }));
}

TEST_F(CompareEdits, DeletingTheLastObjectOfAListFreesTheList)
{
    TOracleModuleObject *id = newObject(QStringLiteral("NEWBLOCK"), QStringLiteral("ID"));
    // The deletion is announced while the object still exists, and only then is it freed, so the
    // compare can still find the node that holds it.
    id->DoChanged(nullptr, omctDeleted);
    id->Free();

    EXPECT_EQ(node(QStringLiteral("/Blocks/NEWBLOCK/Items")), nullptr);
    // Nodes go from the leaves up, the later property first, and the emptied list last. None has
    // an item to pass, and their paths come from the remembered ones.
    const std::vector<Announcement> expected = {
        {"/Blocks/NEWBLOCK/Items/ID/Width", omccDeleted, false},
        {"/Blocks/NEWBLOCK/Items/ID/Name", omccDeleted, false},
        {"/Blocks/NEWBLOCK/Items/ID", omccDeleted, false},
        {"/Blocks/NEWBLOCK/Items", omccDeleted, false},
    };
    EXPECT_EQ(announced, expected);
    const QStringList block = {"/emp.fmb/Blocks/NEWBLOCK [Added,ChildAdded] []",
                               "/emp.fmb/Blocks/NEWBLOCK/Name [Added] []"};
    // The block keeps ChildAdded after losing its items because its Name property is still an
    // added child.
    EXPECT_EQ(dumpChanged(node(QStringLiteral("/Blocks/NEWBLOCK"))), block);
}

// EMPNO has a counterpart in the old module, so its node survives with one side and turns into a
// deletion, with its remaining properties marked below it.
TEST_F(CompareEdits, DeletingOneSideKeepsTheOther)
{
    TOracleModuleObject *empno = newObject(QStringLiteral("EMP"), QStringLiteral("EMPNO"));
    empno->DoChanged(nullptr, omctDeleted);
    empno->Free();

    const TOracleModuleComparerBase *node = this->node(QStringLiteral("/Blocks/EMP/Items/EMPNO"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ModuleObjectNew(), nullptr);
    EXPECT_TRUE(node->IsChanged());
    EXPECT_EQ(node->Changes(), TOracleModuleComparerChanges(mcDeleted | mcChildDeleted));
    EXPECT_EQ(announced.back(), (Announcement{"/Blocks/EMP/Items/EMPNO", omccObjectDeleted, true}));
}

// The new width equals the old module's, so the edit removes a difference: the row loses its mark,
// and so does the item above it, while only the row is announced.
TEST_F(CompareEdits, ChangedValuesAreComparedAgain)
{
    TOracleModuleProperty *width = newObject(QStringLiteral("EMP"), QStringLiteral("EMPNO"))->GetProperty(D2FP_WIDTH);
    width->SetValue(nullptr, 10);

    EXPECT_EQ(announced, (std::vector<Announcement>{{"/Blocks/EMP/Items/EMPNO/Width", omccObjectChanged, true}}));
    EXPECT_EQ(node(QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"))->Changes(), TOracleModuleComparerChanges());
    EXPECT_EQ(node(QStringLiteral("/Blocks/EMP/Items/EMPNO"))->Changes(), TOracleModuleComparerChanges());
}

TEST_F(CompareEdits, AddedObjectsJoinTheirCounterparts)
{
    TOracleModuleObject *emp = newObject(QStringLiteral("EMP"));
    TOracleModuleNode *items = emp->Nodes()[0].get();
    const qint64 handle = 9000;
    TOracleModuleObject *sal = items->AddObject(handle);
    // The fake host answers by handle, so type, name, property states and properties are all set
    // up before the addition is announced. The compare triggered by DoChanged then meets a
    // complete object.
    sal->SetObjectType(ootD2FFO_ITEM);
    treetest::FakeModuleHost &host = loader(omotNew).host;
    host.names[handle] = QStringLiteral("SAL");
    host.statuses[{handle, D2FP_NAME}] = opctChanged;
    host.statuses[{handle, D2FP_WIDTH}] = opctChanged;
    sal->AddProperty(D2FP_NAME, QStringLiteral("SAL"));
    sal->AddProperty(D2FP_WIDTH, 8);
    sal->DoChanged(nullptr, omctAdded);

    const TOracleModuleComparerBase *node = this->node(QStringLiteral("/Blocks/EMP/Items/SAL"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ModuleObjectNew(), sal);
    // The added item carries the same name and width as the old module's SAL, so the joined pair
    // shows no difference at all.
    EXPECT_TRUE(dumpChanged(node).isEmpty()) << dumpChanged(node).join('\n').toStdString();
    EXPECT_EQ(announced.front(), (Announcement{"/Blocks/EMP/Items/SAL", omccObjectAdded, true}));
    EXPECT_EQ(announced.size(), 3u); // the object and its two properties
}

// Subscribing again with the same recipient replaces its earlier callback: the one from SetUp and
// the first counter stay silent, and the last one is called once. A recipient destroyed before the
// edit takes its callback with it.
TEST_F(CompareEdits, ASubscriptionPerRecipient)
{
    int first = 0;
    int second = 0;
    handler->Subscribe(&page, [&first](auto...) { ++first; });
    handler->Subscribe(&page, [&second](auto...) { ++second; });
    {
        QObject gone;
        handler->Subscribe(&gone, [](auto...) { FAIL() << "a destroyed recipient is called"; });
    }
    newObject(QStringLiteral("EMP"), QStringLiteral("EMPNO"))->GetProperty(D2FP_WIDTH)->SetValue(nullptr, 11);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(announced.empty());
}

} // namespace comparetest
