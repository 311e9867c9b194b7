// Compares of the sample modules loaded by module loaders: a form against copies
// changed through the API layer, 2-way and 3-way, and a directory run over copies of
// the sample application.

#include "comparedump.h"
#include "../loader/loader_test_support.h"

#include "model/compare/compareloaderadapter.h"
#include "model/compare/comparehandler.h"
#include "model/tree/moduleproperty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

namespace comparesamplestest {

using loadertest::objectNamed;

// Loads a module, applies the edit through the loader's tree and saves it.
void editModule(const QString &file, const std::function<void(TOracleModuleLoader &)> &edit)
{
    // The loader lives only for this call, so the saved file is the sole result and a later
    // compare reads it with a loader of its own. If the edit throws, for example from required(),
    // Save is skipped.
    TOracleModuleLoader loader;
    loader.Load(file);
    edit(loader);
    loader.Save();
}

// The nodes with a change bit, as the golden dumps of the fake loader's tests show them,
// without the properties of an added or deleted object: they only repeat that object.
void summaryInto(const TOracleModuleComparerBase *node, QStringList &out)
{
    // A node without bits in either set ends the descent, so a change further down shows up only
    // if its ancestors carry the matching Child bits. The expected lists therefore check that
    // passing-up as well.
    const TOracleModuleComparerChanges both = node->Changes() | node->Changes2();
    if (!both)
        return;
    QStringList own;
    // Only the first line that dumpInto adds is kept, as the line of the node itself. Which
    // descendants follow is decided by the recursion below.
    comparetest::dumpInto(node, own);
    out << own.front();
    // A bit in either set is enough to stop. CUSTOMER_NAME/Triggers, for instance, is listed as
    // Added while the trigger inside it gets no line.
    if (both & (mcAdded | mcDeleted))
        return;
    for (const TOracleModuleComparerBase *child : node->GetAllChildObjects())
        summaryInto(child, out);
}

QStringList summary(const TOracleModuleComparerBase *node)
{
    // Lines come out depth first, a parent before its children and siblings in tree order, so
    // comparing two lists also compares the order of the nodes.
    QStringList out;
    summaryInto(node, out);
    return out;
}

// Throws instead of using ASSERT_NE, because gtest's fatal assertions return from the function and
// so cannot be used in one that returns a value. Returning the pointer lets callers chain the edit
// onto the lookup.
TOracleModuleObject *required(TOracleModuleObject *object, const char *what)
{
    if (!object)
        throw std::runtime_error(std::string("missing ") + what);
    return object;
}

class CompareSamples : public loadertest::LoaderTest
{
protected:
    void SetUp() override
    {
        // An override replaces the base set-up, so that runs only through this explicit call.
        LoaderTest::SetUp();
        activate(QStringLiteral("12c"));
    }

    // The order form with its library in a folder of its own; the form's path.
    QString orderForm(const QString &folder)
    {
        // Each folder gets its own form and library, so an edit to one side cannot leak into
        // another. mkpath also succeeds when the folder already exists.
        QDir().mkpath(m_work.file(folder));
        copySample(QStringLiteral("12c"), QStringLiteral("orders_lib.pll"), folder + QStringLiteral("/orders_lib.pll"));
        return copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"), folder + QStringLiteral("/orders.fmb"));
    }

    // The edits of the new side: a renamed, a moved, an added and a deleted object, a
    // changed width and trigger text, and a prompt that goes back to being inherited.
    static void editNewSide(TOracleModuleLoader &form, const QString &donorFile)
    {
        // Items are paired by name, so the compare reports this rename as two nodes: PRIORITY
        // deleted and URGENCY added.
        required(objectNamed(form, ootD2FFO_ITEM, QStringLiteral("PRIORITY")), "PRIORITY")
            ->RenameObject(nullptr, QStringLiteral("URGENCY"));
        // Only one item carries the Moved bit for this step, and which one depends on the kind of
        // compare: STATUS in the 2-way list, PAID in the 3-way list.
        required(objectNamed(form, ootD2FFO_ITEM, QStringLiteral("PAID")), "PAID")
            ->MoveBefore(nullptr, objectNamed(form, ootD2FFO_ITEM, QStringLiteral("STATUS")));
        // The donor is only read and never saved. It has to stay alive until CreateChildObject
        // below has run, because the trigger passed there belongs to its tree.
        TOracleModuleLoader donor;
        donor.Load(donorFile);
        TOracleModuleObject *name = required(objectNamed(donor, ootD2FFO_ITEM, QStringLiteral("NAME")), "NAME");
        required(objectNamed(form, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_NAME")), "CUSTOMER_NAME")
            ->CreateChildObject(nullptr, name->NodeByType(ootD2FFO_TRIGGER)->Objects().front().get());
        // Both calls need the same object, so the pointer is kept in a local; nothing may use it
        // after Free.
        TOracleModuleObject *scanner = required(objectNamed(form, ootD2FFO_ITEM, QStringLiteral("SCANNER")), "SCANNER");
        scanner->DeleteObject(nullptr);
        scanner->Free();
        required(objectNamed(form, ootD2FFO_ITEM, QStringLiteral("TOTAL")), "TOTAL")
            ->GetProperty(D2FP_WIDTH)
            ->SetValue(nullptr, 120);
        // The first line repeats the text the sample already has, so the compare reports just the
        // second one, as "0002:go_block('ORDERS');".
        required(objectNamed(form, ootD2FFO_TRIGGER, QStringLiteral("POST-QUERY")), "POST-QUERY")
            ->GetProperty(D2FP_TRG_TXT)
            ->SetValue(nullptr, QStringLiteral("order_pkg.refresh_total;\ngo_block('ORDERS');"));
        required(objectNamed(form, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_ID")), "CUSTOMER_ID")
            ->GetProperty(D2FP_PRMPT)
            ->InheritProperty(nullptr);
    }

    // The donor gets a folder beside the compared ones, so the directory run does not pick it up
    // as another file.
    QString donor()
    {
        QDir().mkpath(m_work.file(QStringLiteral("donor")));
        return copySample(QStringLiteral("12c"), QStringLiteral("customers.fmb"), QStringLiteral("donor/customers.fmb"));
    }

    static TOracleModuleLoader &loaderOf(const TOracleModuleComparerFiles &handler, TOracleModuleCompareLoader *side)
    {
        (void)handler;
        // The downcast is unchecked: it holds only while the handler's sides are loader adapters.
        // The loader is returned by reference and stays owned by the compare side.
        return static_cast<TOracleModuleCompareLoaderAdapter &>(*side).Loader();
    }
};

} // namespace comparesamplestest

using namespace comparesamplestest;

TEST_F(CompareSamples, TwoWayCompareOfAnEditedForm)
{
    const QString oldFile = orderForm(QStringLiteral("old"));
    const QString newFile = orderForm(QStringLiteral("new"));
    const QString donorFile = donor();
    // Only the new copy is edited; the old one stays as the sample is.
    editModule(newFile, [&](TOracleModuleLoader &form) { editNewSide(form, donorFile); });

    TOracleModuleComparerFiles handler(nullptr, nullptr);
    handler.SetFilenameOld(oldFile);
    handler.SetFilenameNew(newFile);
    handler.Compare();
    // Stops the test here on a missing tree, since summary() dereferences the node it is given.
    ASSERT_NE(handler.ModuleObject(), nullptr);
    EXPECT_EQ(handler.ModuleType(), mtOracleForms);
    // The second bracket stays empty because no base is compared. Child bits gather what lies
    // below: the form has ChildAdded from URGENCY, ChildDeleted from PRIORITY, ChildMoved from
    // STATUS and ChildChanged from properties such as TOTAL/Width.
    const QStringList expected = {
        R"(/orders.fmb [ChildAdded,ChildDeleted,ChildChanged,ChildMoved] [])",
        R"(/orders.fmb/Blocks [ChildAdded,ChildDeleted,ChildChanged,ChildMoved] [])",
        R"(/orders.fmb/Blocks/ORDERS [ChildAdded,ChildDeleted,ChildChanged,ChildMoved] [])",
        R"(/orders.fmb/Blocks/ORDERS/Triggers [ChildChanged] [])",
        R"(/orders.fmb/Blocks/ORDERS/Triggers/POST-QUERY [ChildChanged] [])",
        R"(/orders.fmb/Blocks/ORDERS/Triggers/POST-QUERY/Trigger Text [Changed] [])",
        R"x(/orders.fmb/Blocks/ORDERS/Triggers/POST-QUERY/Trigger Text/(line added) [Added] [] old="" new="0002:go_block('ORDERS');" base="")x",
        R"(/orders.fmb/Blocks/ORDERS/Items [ChildAdded,ChildDeleted,ChildChanged,ChildMoved] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/CUSTOMER_ID [ChildChanged] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/CUSTOMER_ID/Prompt [Changed] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/CUSTOMER_NAME [ChildAdded] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/CUSTOMER_NAME/Triggers [Added,ChildAdded] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/PRIORITY [Deleted,ChildDeleted] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/STATUS [Moved] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/URGENCY [Added,ChildAdded] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/TOTAL [ChildChanged] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/TOTAL/Width [Changed] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/SCANNER [Deleted,ChildDeleted] [])",
    };
    EXPECT_EQ(summary(handler.ModuleObject()), expected);
}

TEST_F(CompareSamples, ThreeWayCompareAgainstTheOriginal)
{
    const QString baseFile = orderForm(QStringLiteral("base"));
    const QString oldFile = orderForm(QStringLiteral("old"));
    const QString newFile = orderForm(QStringLiteral("new"));
    const QString donorFile = donor();
    // The old side changes the trigger the new side changes too, and a width of its own.
    editModule(oldFile, [](TOracleModuleLoader &form) {
        // The new line goes in front of the original text, while the new side appends one behind
        // it. The two edits therefore meet in one property but give separate rows, 0001 for old
        // and 0002 for new.
        required(objectNamed(form, ootD2FFO_TRIGGER, QStringLiteral("POST-QUERY")), "POST-QUERY")
            ->GetProperty(D2FP_TRG_TXT)
            ->SetValue(nullptr, QStringLiteral("null;\norder_pkg.refresh_total;"));
        // The new side leaves ORDER_DATE alone, so this change must appear in the first bracket
        // only.
        required(objectNamed(form, ootD2FFO_ITEM, QStringLiteral("ORDER_DATE")), "ORDER_DATE")
            ->GetProperty(D2FP_WIDTH)
            ->SetValue(nullptr, 99);
    });
    editModule(newFile, [&](TOracleModuleLoader &form) { editNewSide(form, donorFile); });

    TOracleModuleComparerFiles handler(nullptr, nullptr);
    handler.SetFilenameOld(oldFile);
    handler.SetFilenameNew(newFile);
    handler.SetFilenameBase(baseFile);
    handler.SetIs3WayCompare(true);
    handler.Compare();
    // The first bracket holds the changes of old against base, the second those of new against
    // base. TOTAL/Width is thus [] [Changed], and the trigger text, edited on both sides,
    // [Changed] [Changed]. The rows of single added lines carry Added in both brackets; their old
    // and new texts tell which side has the line.
    const QStringList expected = {
        R"(/orders.fmb [ChildChanged] [ChildAdded,ChildDeleted,ChildChanged,ChildMoved])",
        R"(/orders.fmb/Blocks [ChildChanged] [ChildAdded,ChildDeleted,ChildChanged,ChildMoved])",
        R"(/orders.fmb/Blocks/ORDERS [ChildChanged] [ChildAdded,ChildDeleted,ChildChanged,ChildMoved])",
        R"(/orders.fmb/Blocks/ORDERS/Triggers [ChildChanged] [ChildChanged])",
        R"(/orders.fmb/Blocks/ORDERS/Triggers/POST-QUERY [ChildChanged] [ChildChanged])",
        R"(/orders.fmb/Blocks/ORDERS/Triggers/POST-QUERY/Trigger Text [Changed] [Changed])",
        R"x(/orders.fmb/Blocks/ORDERS/Triggers/POST-QUERY/Trigger Text/(line added) [Added] [Added] old="0001:null;" new="" base="")x",
        R"x(/orders.fmb/Blocks/ORDERS/Triggers/POST-QUERY/Trigger Text/(line added) [Added] [Added] old="" new="0002:go_block('ORDERS');" base="")x",
        R"(/orders.fmb/Blocks/ORDERS/Items [ChildChanged] [ChildAdded,ChildDeleted,ChildChanged,ChildMoved])",
        R"(/orders.fmb/Blocks/ORDERS/Items/CUSTOMER_ID [] [ChildChanged])",
        R"(/orders.fmb/Blocks/ORDERS/Items/CUSTOMER_ID/Prompt [] [Changed])",
        R"(/orders.fmb/Blocks/ORDERS/Items/CUSTOMER_NAME [] [ChildAdded])",
        R"(/orders.fmb/Blocks/ORDERS/Items/CUSTOMER_NAME/Triggers [] [Added,ChildAdded])",
        R"(/orders.fmb/Blocks/ORDERS/Items/ORDER_DATE [ChildChanged] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/ORDER_DATE/Width [Changed] [])",
        R"(/orders.fmb/Blocks/ORDERS/Items/URGENCY [] [Added,ChildAdded])",
        R"(/orders.fmb/Blocks/ORDERS/Items/PRIORITY [] [Deleted,ChildDeleted])",
        R"(/orders.fmb/Blocks/ORDERS/Items/PAID [] [Moved])",
        R"(/orders.fmb/Blocks/ORDERS/Items/TOTAL [] [ChildChanged])",
        R"(/orders.fmb/Blocks/ORDERS/Items/TOTAL/Width [] [Changed])",
        R"(/orders.fmb/Blocks/ORDERS/Items/SCANNER [] [Deleted,ChildDeleted])",
    };
    EXPECT_EQ(summary(handler.ModuleObject()), expected);
}

TEST_F(CompareSamples, CountsUnloadingAndTheChangeListOfACompare)
{
    // Both copies stay unedited, so every object starts out paired.
    const QString oldFile = orderForm(QStringLiteral("old"));
    const QString newFile = orderForm(QStringLiteral("new"));
    TOracleModuleComparerFiles handler(nullptr, nullptr);
    handler.SetFilenameOld(oldFile);
    handler.SetFilenameNew(newFile);
    handler.Compare();

    TOracleModuleLoader &oldLoader = loaderOf(handler, handler.ModuleLoaderOld());
    TOracleModuleLoader &newLoader = loaderOf(handler, handler.ModuleLoaderNew());
    auto *file = static_cast<TOracleModuleComparerFile *>(handler.ModuleObject());
    // Doubling the old count works because the two forms are identical copies; each pair counts as
    // two objects.
    EXPECT_EQ(file->ObjectCount(), oldLoader.ModuleObject()->ObjectCount() * 2);
    EXPECT_EQ(file->PropertyCount(),
              oldLoader.ModuleObject()->PropertyCount() + newLoader.ModuleObject()->PropertyCount());
    // Guards the front() call below, which is undefined on an empty list.
    ASSERT_FALSE(file->Nodes().empty());
    const TOracleModuleComparerNode *coordinates = file->Nodes().front().get();
    ASSERT_EQ(coordinates->ObjectType(), ootD2FFO_COORD);
    EXPECT_TRUE(coordinates->Objects().front()->IsDummyObject());
    EXPECT_FALSE(file->IsDummyObject());

    // Edits through the compared tree put the loader on the handler's change list; a
    // renamed item stands alone until its old name pairs it again.
    TOracleModuleComparerNode *blocks = file->NodeByType(ootD2FFO_BLOCK);
    ASSERT_NE(blocks, nullptr);
    TOracleModuleComparerObject *block = blocks->Objects().front().get();
    TOracleModuleObject *item = block->NodeByType(ootD2FFO_ITEM)->Objects().front()->ObjectNew();
    // Kept so that the second rename can restore exactly this name.
    const QString name = item->GetDisplayName();
    ASSERT_TRUE(item->RenameObject(nullptr, QStringLiteral("RENAMED_ITEM")));
    ASSERT_NE(handler.NodeOfItem(item), nullptr);
    // One object means the renamed item has lost its partner from the old side. The node is looked
    // up afresh after each rename, as pairing again may put the item under a different node.
    EXPECT_EQ(handler.NodeOfItem(item)->ModuleObjectCount(), 1);
    ASSERT_TRUE(item->RenameObject(nullptr, name));
    ASSERT_NE(handler.NodeOfItem(item), nullptr);
    EXPECT_EQ(handler.NodeOfItem(item)->ModuleObjectCount(), 2);
    // The loader is listed once despite two renames, and stays listed although the name is back to
    // what it was. The old loader is absent because only an object of the new side was edited.
    EXPECT_EQ(handler.ModuleChangeList()->ModuleList(), QList<TOracleModuleLoader *>{&newLoader});

    // Unloading a list releases the API objects of both sides; the trees stay.
    TOracleModuleComparerNode *items = block->NodeByType(ootD2FFO_ITEM);
    items->UnloadOracleObject();
    for (const auto &object : items->Objects()) {
        // A count of 2 shows that both tree objects survived the unloading, and makes the two
        // dereferences below valid.
        ASSERT_EQ(object->ModuleObjectCount(), 2);
        EXPECT_EQ(object->ObjectOld()->OracleObject(), 0);
        EXPECT_EQ(object->ObjectNew()->OracleObject(), 0);
    }
    // The block that owns the list keeps its API object: unloading works downwards only.
    EXPECT_NE(block->ObjectOld()->OracleObject(), 0);

    // A reload starts without unsaved modules.
    handler.Reload();
    // The renames were never saved, so it is the reload that empties the list.
    EXPECT_TRUE(handler.ModuleChangeList()->ModuleList().isEmpty());
}

TEST_F(CompareSamples, DirectoryRunOverCopiesOfTheSamples)
{
    // Old and new copies of the application: the order form edited, its library and the
    // customer form the same, and the menu in a sub-folder damaged on the new side.
    for (const QString &side : {QStringLiteral("old"), QStringLiteral("new")}) {
        // This also creates the side's folder, which the customer form copied below relies on.
        orderForm(side);
        QDir().mkpath(m_work.file(side + QStringLiteral("/menus")));
        copySample(QStringLiteral("12c"), QStringLiteral("customers.fmb"), side + QStringLiteral("/customers.fmb"));
        copySample(QStringLiteral("12c"), QStringLiteral("orders_menu.mmb"), side + QStringLiteral("/menus/orders_menu.mmb"));
    }
    const QString donorFile = donor();
    editModule(m_work.file(QStringLiteral("new/orders.fmb")),
               [&](TOracleModuleLoader &form) { editNewSide(form, donorFile); });
    // Overwrites the copy made above, so the pair differs in its bytes and its new side cannot be
    // loaded.
    m_work.write(QStringLiteral("new/menus/orders_menu.mmb"), "not a module at all");

    // Both passes use the same files with a fresh handler and must meet the same expectations.
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "on this thread");
        TOracleModuleComparerDirectories handler(nullptr, nullptr);
        handler.SetDirectoryOld(m_work.file(QStringLiteral("old")));
        handler.SetDirectoryNew(m_work.file(QStringLiteral("new")));
        if (async) {
            bool finished = false;
            // Set before the start so that the end of the run cannot be missed. The callback is
            // expected on the application's thread, the one that polls the flag below.
            handler.OnCompareFinished = [&](TOracleModuleComparerBaseHandler *) {
                EXPECT_EQ(QThread::currentThread(), qApp->thread());
                finished = true;
            };
            handler.CompareAsync();
            // Events have to be processed while waiting, or a callback queued for this thread
            // would never run. The limit of 30 seconds turns a missing callback into a failure
            // instead of a hang.
            QDeadlineTimer deadline(30000);
            while (!finished && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_TRUE(finished);
        } else {
            handler.Compare();
        }

        auto *root = static_cast<TOracleModuleComparerDirectory *>(handler.ModuleObject());
        ASSERT_NE(root, nullptr);
        // Only the two pairs of files whose bytes differ were loaded.
        QStringList compared;
        for (const auto &nested : handler.FileCompares())
            compared << QDir(m_work.file(QString())).relativeFilePath(nested->FilenameNew());
        // The sub-folder's file comes before the files of the folder itself. The form is still
        // compared although the menu failed to load.
        EXPECT_EQ(compared, (QStringList{QStringLiteral("new/menus/orders_menu.mmb"), QStringLiteral("new/orders.fmb")}));
        EXPECT_TRUE(handler.HasLoadErrors());
        // The error comes up from the menus folder and the change from the order form; one does
        // not hide the other.
        EXPECT_TRUE(root->Changes() & mcChildError);
        EXPECT_TRUE(root->Changes() & mcChildChanged);
        ASSERT_EQ(root->Directories().size(), 1u);
        const TOracleModuleComparerDirectory *menus = root->Directories().front().get();
        EXPECT_TRUE(menus->Changes() & mcChildError);
        const TOracleModuleComparerFile *menu = menus->Files().front().get();
        EXPECT_TRUE(menu->HasLoadError());
        // Names the damaged new copy, as the old one is intact.
        EXPECT_EQ(menu->LoadErrorFile(), m_work.file(QStringLiteral("new/menus/orders_menu.mmb")));
        EXPECT_FALSE(menu->LoadError().isEmpty());
        // The compared form counts the objects of both its trees, every other file one
        // object a side.
        const TOracleModuleComparerFile *orders = nullptr;
        for (const auto &file : root->Files())
            if (file->DisplayName() == QStringLiteral("orders.fmb"))
                orders = file.get();
        ASSERT_NE(orders, nullptr);
        // More than 2 proves that the form's trees were counted, since an unloaded pair gives
        // exactly 2.
        EXPECT_GT(orders->ObjectCount(), 2);
        // The three others are the library, the customer form and the menu, each with one object
        // on two sides: 3 * 2 = 6. The menu counts this way despite its load error.
        EXPECT_EQ(root->ObjectCount(), orders->ObjectCount() + 3 * 2);
        // Counts pairs, not copies, and includes the sub-folder: order form, library, customer
        // form and menu.
        EXPECT_EQ(root->FileCount(), 4);
    }
}
