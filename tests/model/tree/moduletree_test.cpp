// Module tree items: ownership, notifications, paths, sorting, images and directories.

#include "fakemodulehost.h"
#include "model/diff/modulematch.h"
#include "model/tree/childorder.h"
#include "model/tree/moduledirectory.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "shared_resources/formsharedcomponents.h"
#include "test_support.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace treetest {

// One recorded callback. The defaulted comparison covers sender, item and type, so a single
// EXPECT_EQ on a whole log checks both the contents and the order of the calls. The item is
// compared by address only, because several tests compare logs after that item has been freed.
struct Notification
{
    TOracleChangeSender sender;
    TOracleModuleBase *item;
    TOracleModuleChangeType type;
    bool operator==(const Notification &) const = default;
};

// A small form: emp.fmb with a block DEPT holding the items EMPNO and ENAME.
class ModuleTree : public ::testing::Test
{
protected:
    // Builds the tree from the top down, since each level is added to the one above. Afterwards
    // EMPNO has two properties, Name (added by addObject) and then Width, while ENAME and DEPT
    // have only Name; the counts expected in the tests rest on this.
    void SetUp() override
    {
        loadMetadata11g();
        root = std::make_unique<TOracleModuleFile>(&host, 1);
        root->SetObjectType(ootD2FFO_FORM_MODULE);
        blocks = root->AddNode(ootD2FFO_BLOCK, D2FP_BLOCK);
        block = addObject(blocks, 10, QStringLiteral("DEPT"));
        items = block->AddNode(ootD2FFO_ITEM, D2FP_ITEM);
        empno = addObject(items, 20, QStringLiteral("EMPNO"));
        ename = addObject(items, 21, QStringLiteral("ENAME"));
        width = empno->AddProperty(D2FP_WIDTH, 100);
    }

    // The object takes its type from the node, so the node must have been added with the wanted
    // type. The name goes both to the host, under the handle, and into a D2FP_NAME property. A
    // handle must be unique within the fixture, or the second object would overwrite the first
    // one's name in the host. The tree owns the result; callers only borrow the pointer.
    TOracleModuleObject *addObject(TOracleModuleNode *node, qint64 handle, const QString &name)
    {
        TOracleModuleObject *object = node->AddObject(handle);
        object->SetObjectType(node->ObjectType());
        object->SetD2XXO(ObjectTypeToD2XXO(node->ObjectType()));
        host.names[handle] = name;
        object->AddProperty(D2FP_NAME, name);
        return object;
    }

    // The callback holds the log by reference, so the log has to outlive the subscription. The
    // tests declare the log before the subscriber, which destroys the subscriber first and so ends
    // its subscriptions while the log still exists.
    TOnOracleModuleChanged recordInto(std::vector<Notification> &log)
    {
        return [&log](TOracleChangeSender s, TOracleModuleBase *item, TOracleModuleChangeType t) {
            log.push_back({s, item, t});
        };
    }

    // Declared before root so that it is destroyed after it: items report their deletion with the
    // host as sender, which needs a live host while the tree is torn down.
    FakeModuleHost host;
    std::unique_ptr<TOracleModuleFile> root;
    // These pointers do not own anything. They dangle as soon as the item or one of its ancestors
    // is freed, after which a test may only compare their addresses.
    TOracleModuleNode *blocks = nullptr;
    TOracleModuleObject *block = nullptr;
    TOracleModuleNode *items = nullptr;
    TOracleModuleObject *empno = nullptr;
    TOracleModuleObject *ename = nullptr;
    TOracleModuleProperty *width = nullptr;
};

TEST_F(ModuleTree, FreeingUnlistsFromTheOwner)
{
    width->Free();
    ASSERT_EQ(empno->Properties().size(), 1u);
    EXPECT_EQ(empno->Properties()[0]->d2xp(), D2FP_NAME);

    // Emptying a node does not remove it: items has no objects left but is still listed in its
    // block.
    empno->Free();
    ename->Free();
    EXPECT_TRUE(items->Objects().empty());
    ASSERT_EQ(block->Nodes().size(), 1u);
    EXPECT_EQ(block->Nodes()[0].get(), items);
    EXPECT_FALSE(items->HasChildObjects());

    // The fixture's unique_ptr holds the root, so Free must leave it alone. The next line still
    // reads its nodes, and the fixture deletes it later.
    root->Free();  // a root belongs to its owner
    EXPECT_EQ(root->Nodes().size(), 1u);
}

TEST_F(ModuleTree, RemovePropertyUnlistsNotifiesAndFrees)
{
    std::vector<Notification> log;
    TOracleModuleSubscriber view;
    TOracleModuleProperty *name = empno->GetProperty(D2FP_NAME);
    name->Subscribe(view, recordInto(log));
    // Only the address of this variable matters. It is a tag by which the log shows whether the
    // caller's sender was passed on.
    int sender = 0;

    empno->RemoveProperty(&sender, name);

    // The removal is reported twice: first by RemoveProperty with the caller's sender, then by the
    // destruction of the property with the host as sender. By now name points to a freed property
    // and serves as an address only.
    const std::vector<Notification> expected = {{&sender, name, omctDeleted}, {&host, name, omctDeleted}};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(empno->Properties().size(), 1u);
    EXPECT_EQ(empno->Properties()[0].get(), width);
    EXPECT_TRUE(host.isChanged);
    empno->RemoveProperty(&sender, ename->GetProperty(D2FP_NAME));  // not its own: nothing happens
    EXPECT_EQ(ename->Properties().size(), 1u);
}

TEST_F(ModuleTree, DestructionTellsEverySubscriberChildrenFirst)
{
    std::vector<Notification> log;
    TOracleModuleSubscriber view;
    block->Subscribe(view, recordInto(log));
    width->Subscribe(view, recordInto(log));
    TOracleModuleProperty *untouched = ename->GetProperty(D2FP_NAME);
    // Nothing is done to this property directly; it is reported because it lies below the freed
    // block.
    untouched->Subscribe(view, recordInto(log));

    block->Free();

    // Lists are freed from last to first: ENAME goes before EMPNO.
    const std::vector<Notification> expected = {
        {&host, untouched, omctDeleted}, {&host, width, omctDeleted}, {&host, block, omctDeleted}};
    EXPECT_EQ(log, expected);
    // Freed items also drop out of the subscriber's own list. Otherwise view would be left with
    // pointers to freed items when it is destroyed itself.
    EXPECT_TRUE(view.Items().empty());
    EXPECT_TRUE(blocks->Objects().empty());
}

TEST_F(ModuleTree, SubscriptionsAreCalledPerSubscribeAndReleasedWithTheirOwner)
{
    std::vector<Notification> log;
    int sender = 0;
    {
        TOracleModuleSubscriber view;
        width->Subscribe(view, recordInto(log));
        // A second Subscribe by the same subscriber adds to the first instead of replacing it, so
        // one change is logged twice.
        width->Subscribe(view, recordInto(log));
        width->DoChanged(&sender, omctChanged);
        EXPECT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], (Notification{&sender, width, omctChanged}));

        // One UnSubscribe ends both subscriptions of this view, so the log stays at 2 entries
        // after the next change.
        width->UnSubscribe(view);
        width->DoChanged(&sender, omctChanged);
        EXPECT_EQ(log.size(), 2u);

        // Subscribed again so that live subscriptions exist on two items when the view goes out of
        // scope.
        width->Subscribe(view, recordInto(log));
        block->Subscribe(view, recordInto(log));
    }
    // The view is gone: nothing calls it any more.
    width->DoChanged(&sender, omctChanged);
    // Freeing the block would report both the block and width as deleted if a subscription had
    // survived the view, so the count of 2 covers destruction as well as ordinary changes.
    block->Free();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ModuleTree, ChangesMarkTheItemAndReachTheLoader)
{
    int sender = 0;
    // NotifyChange passes the event on without marking anything: the loader gets it with
    // marksChanged false, and neither the item nor the loader becomes changed.
    width->NotifyChange(&sender, omctAdded);
    EXPECT_FALSE(width->IsChanged());
    EXPECT_FALSE(host.isChanged);

    width->DoChanged(&sender, omctChanged);
    EXPECT_TRUE(width->IsChanged());
    // The mark stays on the item itself and is not passed up to its parent object; the loader's
    // flag is what records that something in the module changed.
    EXPECT_FALSE(empno->IsChanged());
    EXPECT_TRUE(host.isChanged);
    // Both calls reached the loader, in order: entry 0 comes from NotifyChange, entry 1 from
    // DoChanged.
    ASSERT_EQ(host.relayed.size(), 2u);
    EXPECT_FALSE(host.relayed[0].marksChanged);
    EXPECT_EQ(host.relayed[1].item, width);
    EXPECT_EQ(host.relayed[1].sender, &sender);
    EXPECT_TRUE(host.relayed[1].marksChanged);
}

// The first callback ends the second subscription in the middle of the round. The count of 1 shows
// that callbacks run in the order of subscription and that a subscription removed during the round
// is no longer called, as it would be if the round worked through a copy of the list.
TEST_F(ModuleTree, CallbackMayUnsubscribeWhileBeingCalled)
{
    TOracleModuleSubscriber first;
    TOracleModuleSubscriber second;
    int calls = 0;
    width->Subscribe(first, [&](TOracleChangeSender, TOracleModuleBase *item, TOracleModuleChangeType) {
        ++calls;
        item->UnSubscribe(second);
    });
    width->Subscribe(second, [&](TOracleChangeSender, TOracleModuleBase *, TOracleModuleChangeType) { ++calls; });
    width->DoChanged(nullptr, omctChanged);
    EXPECT_EQ(calls, 1);
}

TEST_F(ModuleTree, ChildObjectByTypeAndNameIgnoringCase)
{
    // Type and name must both match; the next check finds nothing because ENAME is an item and not
    // a block.
    EXPECT_EQ(items->GetChildObject(ootD2FFO_ITEM, QStringLiteral("eName")), ename);
    EXPECT_EQ(items->GetChildObject(ootD2FFO_BLOCK, QStringLiteral("ENAME")), nullptr);
    // An object's direct children are nodes and properties, never objects.
    EXPECT_EQ(block->GetChildObject(ootD2FFO_ITEM, QStringLiteral("ENAME")), nullptr);
}

TEST_F(ModuleTree, DisplayAndRawPaths)
{
    // Labels of nodes are read from the items instead of being spelled out, so the expected paths
    // do not depend on the wording of the metadata.
    const QString blocksLabel = blocks->DisplayName();
    const QString itemsLabel = items->DisplayName();
    // The display path leaves out the module file, so it is empty for the root; the full display
    // path starts with the file name.
    EXPECT_EQ(root->DisplayPath(), QString());
    EXPECT_EQ(root->FullDisplayPath(), QLatin1String("\\emp.fmb"));
    EXPECT_EQ(block->DisplayPath(), QLatin1Char('\\') + blocksLabel + QLatin1String("\\DEPT"));
    EXPECT_EQ(block->FullDisplayPath(), QLatin1String("\\emp.fmb\\") + blocksLabel + QLatin1String("\\DEPT"));
    // With the second argument true, nodes and properties appear as bracketed identifiers; with
    // false they appear under their display names. Objects such as DEPT keep their plain names
    // either way.
    EXPECT_EQ(width->GetPath(true, true, QLatin1Char('.')),
              QLatin1String(".[D2FFO_BLOCK].DEPT.[D2FFO_ITEM].EMPNO.[D2FP_WIDTH]"));
    EXPECT_EQ(width->GetPath(true, false, QLatin1Char('/')),
              QLatin1Char('/') + blocksLabel + QLatin1String("/DEPT/") + itemsLabel + QLatin1String("/EMPNO/Width"));

    // GetPathName joins object names only, so the nodes and the property itself are left out and
    // width gives the same path as its item. The file name appears only when the root itself is
    // asked with false.
    EXPECT_EQ(width->GetPathName(QLatin1Char('.'), true), QLatin1String("DEPT.EMPNO"));
    EXPECT_EQ(empno->GetPathName(QLatin1Char('.'), false), QLatin1String("DEPT.EMPNO"));
    EXPECT_EQ(root->GetPathName(QLatin1Char('.'), false), QLatin1String("emp.fmb"));
    EXPECT_EQ(root->GetPathName(QLatin1Char('.'), true), QString());

    TOracleModuleProperty *text = empno->AddProperty(D2FP_TRG_TXT, QStringLiteral("a"));
    // Line indexes start at 0 and are displayed from 1, so index 2 reads as Line (3).
    TOracleModuleLine *line = text->AddLine(QStringLiteral("x"), 2);
    // The flat path skips the file and the nodes. A line adds its number in parentheses to its
    // property instead of forming a segment of its own.
    EXPECT_EQ(width->GetFlatPath(), QLatin1String("DEPT.EMPNO.Width"));
    EXPECT_EQ(line->GetFlatPath(), QLatin1String("DEPT.EMPNO.") + text->DisplayName() + QLatin1String("(3)"));
    EXPECT_EQ(line->DisplayName(), QLatin1String("Line (3)"));
    EXPECT_EQ(line->GetPath(true, true, QLatin1Char('.')),
              QLatin1String(".[D2FFO_BLOCK].DEPT.[D2FFO_ITEM].EMPNO.[D2FP_TRG_TXT].Line (3)"));

    const QList<TOracleModuleBase *> parts = line->GetFlatPathParts(false);
    const QList<TOracleModuleBase *> expected = {block, empno, text, line};
    EXPECT_EQ(parts, expected);
    // With true the four parts grow to 6, which matches the two nodes, blocks and items, being
    // added while the root stays out.
    EXPECT_EQ(line->GetFlatPathParts(true).size(), 6);
}

TEST_F(ModuleTree, PathsOfOtherModuleKinds)
{
    FakeModuleHost sql(mtSQL, QStringLiteral("/s/run.sql"));
    TOracleModuleFile file(&sql, 0);
    // Property number 0 of a script has no bracketed identifier: it is called Content in the raw
    // path as well as in the flat one.
    TOracleModuleProperty *content = file.AddProperty(0, QStringLiteral("select 1 from dual"));
    EXPECT_EQ(content->GetPath(true, true, QLatin1Char('.')), QLatin1String(".Content"));
    EXPECT_EQ(content->GetFlatPath(), QLatin1String("Content"));

    TOracleModuleNode *node = file.AddNode(ootD2FFO_BLOCK, D2FP_BLOCK);
    // A bare base item is none of the concrete kinds, so GetPath cannot form a segment for it and
    // throws instead of returning a partial path.
    TOracleModuleBase plain(&sql, node);
    EXPECT_THROW(plain.GetPath(true, true, QLatin1Char('.')), std::exception);
}

TEST_F(ModuleTree, ChildrenSortByClassThenNameOrNaturalOrder)
{
    TOracleModuleNode *triggers = block->AddNode(ootD2FFO_TRIGGER, D2FP_TRIGGER);
    TOracleModuleObject *when = addObject(triggers, 30, QStringLiteral("WHEN-NEW-BLOCK-INSTANCE"));
    TOracleModuleObject *key = addObject(triggers, 31, QStringLiteral("key-next-item"));
    TOracleModuleProperty *name = block->GetProperty(D2FP_NAME);
    // The properties are added as Name, Height, Width but expected as Height, Name, Width, so the
    // order of adding cannot pass for the sorted one.
    TOracleModuleProperty *height = block->AddProperty(D2FP_HEIGHT, 5);
    TOracleModuleProperty *widthOfBlock = block->AddProperty(D2FP_WIDTH, 5);

    // Triggers come earlier in the display order than items.
    const QList<TOracleModuleBase *> blockChildren = {triggers, items, height, name, widthOfBlock};
    EXPECT_EQ(block->GetAllChildObjectsSorted(), blockChildren);
    // Triggers sort by name ignoring case; items keep their order.
    EXPECT_EQ(triggers->GetAllChildObjectsSorted(), (QList<TOracleModuleBase *>{key, when}));
    // Added last and expected last, although ABC would come first by name.
    TOracleModuleObject *abc = addObject(items, 22, QStringLiteral("ABC"));
    EXPECT_EQ(items->GetAllChildObjectsSorted(), (QList<TOracleModuleBase *>{empno, ename, abc}));
    for (TOracleModuleBase *child : block->GetAllChildObjects())
        EXPECT_EQ(child->InternalSortAdjust(), 0);

    // A parent sorts before its own child, both for a node and its object and for an object and
    // its property.
    EXPECT_LT(items->CompareTo(empno, false), 0);
    EXPECT_LT(empno->CompareTo(width, false), 0);
}

// A walk that sorts the children of many items gets each item's children in
// the order GetAllChildObjectsSorted gives them, also where objects share
// their run of property numbers and the run's order is looked up.
TEST_F(ModuleTree, ChildOrderOfAWalkIsTheSortedOrder)
{
    TOracleModuleNode *triggers = block->AddNode(ootD2FFO_TRIGGER, D2FP_TRIGGER);
    addObject(triggers, 30, QStringLiteral("WHEN-NEW-BLOCK-INSTANCE"));
    addObject(triggers, 31, QStringLiteral("key-next-item"));
    // Properties in number order, which is not their names' order; ENAME and
    // ABC share EMPNO's run, SAL has a run of its own, the block another.
    for (TOracleModuleObject *object : {empno, ename, addObject(items, 22, QStringLiteral("ABC"))})
        for (const qint32 d2xp : {D2FP_HEIGHT, D2FP_X_POS, D2FP_BACK_COLOR, D2FP_Y_POS})
            object->AddProperty(d2xp, 1);
    // SAL gets a different set of properties from the other items, so an order remembered for
    // their numbers must not be applied to it.
    TOracleModuleObject *sal = addObject(items, 23, QStringLiteral("SAL"));
    for (const qint32 d2xp : {D2FP_Y_POS, D2FP_HEIGHT, D2FP_WIDTH})
        sal->AddProperty(d2xp, 2);
    block->AddProperty(D2FP_WIDTH, 5);
    block->AddProperty(D2FP_BACK_COLOR, 5);

    // One instance serves both passes, because what it learns about the runs in the first pass is
    // what the second pass is meant to use.
    TOracleChildOrder order;
    int itemsWalked = 0;
    std::function<void(TOracleModuleBase *)> walk = [&](TOracleModuleBase *item) {
        ++itemsWalked;
        const QList<TOracleModuleBase *> children = item->GetAllChildObjects();
        // A stray value is planted in every child beforehand; sorted must have reset it to 0 by
        // the time it returns, so nothing left from an earlier sort can influence a later one.
        for (TOracleModuleBase *child : children)
            child->SetInternalSortAdjust(7);
        const QList<TOracleModuleBase *> sorted = order.sorted(item);
        for (TOracleModuleBase *child : children)
            EXPECT_EQ(child->InternalSortAdjust(), 0);
        EXPECT_EQ(sorted, item->GetAllChildObjectsSorted()) << item->DisplayName().toStdString();
        for (TOracleModuleBase *child : sorted)
            walk(child);
    };
    // Twice: the second walk finds every run's order known.
    for (int pass = 0; pass < 2; ++pass)
        walk(root.get());
    // One pass visits 36 items: root, blocks, block and its two nodes (5), two triggers with a
    // name each (4), three block properties (3), then EMPNO with 6 properties (7), ENAME and ABC
    // with 5 each (12) and SAL with 4 (5). The number guards against a walk that silently skips
    // children.
    EXPECT_EQ(itemsWalked, 2 * 36);
    const QList<TOracleModuleBase *> salChildren = order.sorted(sal);
    QStringList names;
    for (const TOracleModuleBase *child : salChildren)
        names << child->DisplayName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Height"), QStringLiteral("Name"), QStringLiteral("Width"),
                                  QStringLiteral("Y Position")}));
}

// Flat comparison goes by the place in the tree: an ancestor comes before what lies below it, and
// items of different branches are ordered by the branches. Thus Width of EMPNO precedes Name of
// ENAME, although the property names alone would give the opposite.
TEST_F(ModuleTree, FlatComparison)
{
    TOracleModuleProperty *text = empno->AddProperty(D2FP_TRG_TXT, QStringLiteral("a"));
    TOracleModuleLine *third = text->AddLine(QStringLiteral("c"), 2);
    // The two lines are chosen so that only their numbers give the expected result: comparing the
    // texts, "a" and "c", or the displayed numbers as strings, "11" and "3", would reverse them.
    TOracleModuleLine *eleventh = text->AddLine(QStringLiteral("a"), 10);

    EXPECT_LT(empno->CompareTo(width, true), 0);
    EXPECT_GT(width->CompareTo(empno, true), 0);
    EXPECT_LT(third->CompareTo(eleventh, true), 0);
    EXPECT_GT(eleventh->CompareTo(third, true), 0);
    EXPECT_EQ(width->CompareTo(width, true), 0);
    // EMPNO before ENAME by name, whatever lies below them.
    EXPECT_LT(width->CompareTo(ename->GetProperty(D2FP_NAME), true), 0);
}

TEST_F(ModuleTree, ObjectImages)
{
    TFormSharedComponents &shared = FormSharedComponents();
    // The subclassed icons lie at a fixed distance from the plain ones, so the index is the plain
    // one plus this offset. The file name keeps the plain number and gains an "s".
    const int overlay = shared.ImageListFormsReportsSubclassIndex();
    EXPECT_EQ(block->ImageIndex(), 4);
    EXPECT_EQ(block->ImageFilename(), QLatin1String("frmrdf_4.gif"));
    block->SetIsSubclassed(true);
    EXPECT_EQ(block->ImageIndex(), 4 + overlay);
    EXPECT_EQ(block->ImageFilename(), QLatin1String("frmrdf_4s.gif"));

    // An item's icon depends on its item type and on the host's version. Both are looked up on
    // each call: with type 11 unchanged, the index goes from 63 to 74 once the version code is 3.
    empno->AddProperty(D2FP_ITM_TYP, 11);
    EXPECT_EQ(empno->ImageIndex(), 63);
    host.versionCode = 3;
    EXPECT_EQ(empno->ImageIndex(), 74);

    TOracleModuleNode *canvases = root->AddNode(ootD2FFO_CANVAS, D2FP_CANVAS);
    TOracleModuleObject *canvas = addObject(canvases, 40, QStringLiteral("CNV"));
    // Without a canvas type property the general canvas icon, 7, is used; type 2 then selects 81.
    EXPECT_EQ(canvas->ImageIndex(), 7);
    canvas->AddProperty(D2FP_CNV_TYP, 2);
    EXPECT_EQ(canvas->ImageIndex(), 81);

    // A child of an object group has no icon of its own and gives -1 until its real type is set.
    // Then it takes the icon of that type, here a block's, including the subclass offset.
    TOracleModuleNode *groups = root->AddNode(ootD2FFO_OBG_CHILD, 0);
    TOracleModuleObject *child = addObject(groups, 41, QStringLiteral("CHILD"));
    EXPECT_EQ(child->ImageIndex(), -1);
    child->SetRealD2XXO(D2FFO_BLOCK);
    child->SetIsSubclassed(true);
    EXPECT_EQ(child->ImageIndex(), 4 + overlay);

    EXPECT_EQ(root->ImageIndex(), 93);
    EXPECT_EQ(width->ImageIndex(), -1);
    EXPECT_EQ(width->ImageValueText(), QLatin1String("-"));
    EXPECT_EQ(empno->ImageValueText(), QString());
}

TEST_F(ModuleTree, NamesUniqueNamesAndRenames)
{
    EXPECT_EQ(block->DisplayName(), QLatin1String("DEPT"));
    // The numeric object type is appended, which keeps objects of different types with the same
    // name apart.
    EXPECT_EQ(block->UniqueName(), QLatin1String("DEPT") + QString::number(int(ootD2FFO_BLOCK)));
    TOracleModuleNode *units = root->AddNode(ootD2FFO_PROG_UNIT, D2FP_PROG_UNIT);
    TOracleModuleObject *spec = addObject(units, 50, QStringLiteral("PKG"));
    TOracleModuleObject *body = addObject(units, 51, QStringLiteral("PKG"));
    // Both units have the same name and object type, so only the program unit type can make their
    // unique names differ.
    spec->AddProperty(D2FP_PGU_TYP, D2FC_PGTY_PACKAGESPEC);
    body->AddProperty(D2FP_PGU_TYP, D2FC_PGTY_PACKAGEBODY);
    EXPECT_NE(spec->UniqueName(), body->UniqueName());
    EXPECT_EQ(spec->MatchName(), spec->UniqueName());
    EXPECT_EQ(units->MatchName(), units->DisplayName());

    TOracleModuleNode *roles = root->AddNode(ootD2FFOEX_MNU_ROLE, d2fp_none);
    // An object without a name shows a placeholder. The escaped question marks keep the literal
    // from containing a trigraph.
    EXPECT_EQ(roles->AddObject(0)->DisplayName(), QLatin1String("<?\?\?>"));

    std::vector<Notification> log;
    TOracleModuleSubscriber view;
    ename->Subscribe(view, recordInto(log));
    // The name is taken by another object in the same list, so the rename is refused and
    // subscribers hear nothing.
    EXPECT_FALSE(ename->RenameObject(nullptr, QStringLiteral("EMPNO")));
    EXPECT_TRUE(log.empty());
    // A block of the same name lies in another list.
    EXPECT_TRUE(ename->RenameObject(nullptr, QStringLiteral("DEPT")));
    EXPECT_EQ(ename->DisplayName(), QLatin1String("DEPT"));
    EXPECT_EQ(ename->GetProperty(D2FP_NAME)->Value().toString(), QLatin1String("DEPT"));
    // A successful rename changes the display name and the Name property and writes once to the
    // module, under ENAME's handle 21. The single entry also shows that the refused rename wrote
    // nothing.
    EXPECT_EQ(host.writes, QStringList{QStringLiteral("text 21 %1 DEPT").arg(D2FP_NAME)});
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ModuleTree, ItemsPairByTheirMatchNames)
{
    FakeModuleHost otherHost;
    TOracleModuleFile other(&otherHost, 2);
    TOracleModuleNode *otherItems = other.AddNode(ootD2FFO_ITEM, D2FP_ITEM);
    TOracleModuleObject *copy = otherItems->AddObject(30);
    copy->SetObjectType(ootD2FFO_ITEM);
    // The name is in lower case on this side only, so the pair is found only if match names ignore
    // case.
    copy->SetObjectName(QStringLiteral("ename"));

    const auto rows = MatchModuleObjects(QList<TOracleModuleObject *>{empno, ename},
                                         QList<TOracleModuleObject *>{copy});
    // An item without a counterpart keeps a row: EMPNO takes the first one, and ENAME is paired
    // with the copy in the second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].ObjectOld, ename);
    EXPECT_EQ(rows[1].ObjectNew, copy);
}

TEST(ModuleTreeWithoutLoader, FileEntriesAnswerTheKindOfTheirName)
{
    // These entries have no loader to ask, so their module type can only come from the file name.
    // A directory has no such type and answers mtUnknown.
    TOracleModuleFile script(QStringLiteral("/w/run.sql"));
    TOracleModuleFile form(QStringLiteral("/w/emp.fmb"));
    TOracleModuleDirectory dir(nullptr, QStringLiteral("/w/"));
    EXPECT_EQ(script.ModuleType(), mtSQL);
    EXPECT_EQ(form.ModuleType(), mtOracleForms);
    EXPECT_EQ(dir.ModuleType(), mtUnknown);
    // The trailing separator is dropped from the stored name; the display name is the last part of
    // the path.
    EXPECT_EQ(dir.DirectoryName(), QLatin1String("/w"));
    EXPECT_EQ(dir.DisplayName(), QLatin1String("w"));
    EXPECT_EQ(script.CanEditObjectProps(), opcNo);
}

TEST(ModuleDirectory, ExtractReadsEverythingButFollowsNoFolderLinks)
{
    testsupport::TempDir temp;
    temp.write(QStringLiteral("tree/emp.fmb"), "x");
    temp.write(QStringLiteral("tree/.hidden.txt"), "x");
    temp.write(QStringLiteral("tree/sub/run.sql"), "x");
    // The link sits inside the tree and points back to its top, so following it would make the
    // extraction descend without end.
    ASSERT_TRUE(QFile::link(temp.file(QStringLiteral("tree")), temp.file(QStringLiteral("tree/sub/loop"))));

    TOracleModuleDirectory dir(nullptr, temp.file(QStringLiteral("tree")) + QLatin1Char('/'));
    dir.Extract(nullptr);

    ASSERT_EQ(dir.Directories().size(), 1u);
    TOracleModuleDirectory *sub = dir.Directories()[0].get();
    EXPECT_EQ(sub->DisplayName(), QLatin1String("sub"));
    EXPECT_EQ(sub->ParentDirectory(), &dir);
    ASSERT_EQ(sub->Files().size(), 1u);
    // The link is not listed as a directory, and the single entry in Files shows that it is not
    // taken for a file either.
    EXPECT_TRUE(sub->Directories().empty());
    EXPECT_EQ(sub->Files()[0]->Filename(), temp.file(QStringLiteral("tree/sub/run.sql")));
    // The path starts at the directory the extraction began with; the folders above it are left
    // out.
    EXPECT_EQ(sub->Files()[0]->FullDisplayPath(), QLatin1String("\\tree\\sub\\run.sql"));
    EXPECT_EQ(sub->Files()[0]->ImageIndex(), 96);
    // The hidden file counts as well, giving .hidden.txt and emp.fmb.
    ASSERT_EQ(dir.Files().size(), 2u);

    // Directories before files, each sorted by name.
    const QList<TOracleModuleBase *> sorted = dir.GetAllChildObjectsSorted();
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0], sub);
    EXPECT_EQ(sorted[1]->DisplayName(), QLatin1String(".hidden.txt"));

    // Files move between directories and are freed by their directory.
    TOracleModuleFile *form = dir.Files()[1].get();
    EXPECT_EQ(form->DisplayName(), QLatin1String("emp.fmb"));
    // Setting the parent moves the file from one list to the other, so dir goes from 2 files to 1
    // and sub from 1 to 2. The pointer stays valid across the move.
    form->SetParentDirectory(sub);
    EXPECT_EQ(form->ParentDirectory(), sub);
    EXPECT_EQ(dir.Files().size(), 1u);
    EXPECT_EQ(sub->Files().size(), 2u);
    // Free takes the file out of the list of its present directory, sub, and not of the one that
    // first read it.
    form->Free();
    EXPECT_EQ(sub->Files().size(), 1u);
}

} // namespace treetest
