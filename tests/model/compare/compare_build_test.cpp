// Compare trees of two and three modules: matching, change sets, property values and
// their lines, paths and the per-side change kinds.

#include "comparedump.h"
#include "comparefixture.h"

#include <gtest/gtest.h>

namespace comparetest {

// Pins the whole two-way result as an ordered list, so a changed node order fails as well as a
// changed set. An entry is the path, the first change set, the second one (empty throughout here,
// as there is no base) and, for line nodes, the text on each side.
TEST_F(CompareFiles, TwoWayGoldenDump)
{
    configure = [](TOracleModuleComparerFiles &h) { h.SetAdjoiningLines(1); };
    compare(QString::fromUtf8(kOldForm), QString::fromUtf8(kNewForm));
    const QStringList expected = {
        "/emp.fmb [ChildAdded,ChildDeleted,ChildChanged,ChildMoved] []",
        "/emp.fmb/Blocks [ChildAdded,ChildDeleted,ChildChanged,ChildMoved] []",
        "/emp.fmb/Blocks/DEPT [ChildChanged,ChildMoved] []",
        "/emp.fmb/Blocks/DEPT/Items [ChildMoved] []",
        "/emp.fmb/Blocks/DEPT/Items/DNAME [Moved] []",
        "/emp.fmb/Blocks/DEPT/Triggers [ChildChanged] []",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE [ChildChanged] []",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text [Changed] []",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text/(adjoining line) [] [] old=\"0001:begin\" new=\"0001:begin\" base=\"\"",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text/(line changed) [Changed] [] old=\"0002:  go_item('DNAME');\" new=\"0002:  go_item('LOC');\" base=\"\"",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text/(adjoining line) [] [] old=\"0003:  null;\" new=\"0003:  null;\" base=\"\"",
        "/emp.fmb/Blocks/EMP [ChildAdded,ChildDeleted,ChildChanged] []",
        "/emp.fmb/Blocks/EMP/Items [ChildAdded,ChildDeleted,ChildChanged] []",
        "/emp.fmb/Blocks/EMP/Items/EMPNO [ChildChanged] []",
        "/emp.fmb/Blocks/EMP/Items/EMPNO/Width [Changed] []",
        "/emp.fmb/Blocks/EMP/Items/ENAME [ChildChanged] []",
        "/emp.fmb/Blocks/EMP/Items/ENAME/Width [Changed] []",
        "/emp.fmb/Blocks/EMP/Items/SAL [Deleted,ChildDeleted] []",
        "/emp.fmb/Blocks/EMP/Items/SAL/Name [Deleted] []",
        "/emp.fmb/Blocks/EMP/Items/SAL/Width [Deleted] []",
        "/emp.fmb/Blocks/EMP/Items/JOB [Added,ChildAdded] []",
        "/emp.fmb/Blocks/EMP/Items/JOB/Name [Added] []",
        "/emp.fmb/Blocks/EMP/Items/JOB/Width [Added] []",
        "/emp.fmb/Blocks/OLDBLOCK [Deleted,ChildDeleted] []",
        "/emp.fmb/Blocks/OLDBLOCK/Items [Deleted,ChildDeleted] []",
        "/emp.fmb/Blocks/OLDBLOCK/Items/ID [Deleted,ChildDeleted] []",
        "/emp.fmb/Blocks/OLDBLOCK/Items/ID/Name [Deleted] []",
        "/emp.fmb/Blocks/OLDBLOCK/Items/ID/Width [Deleted] []",
        "/emp.fmb/Blocks/OLDBLOCK/Name [Deleted] []",
        "/emp.fmb/Blocks/NEWBLOCK [Added,ChildAdded] []",
        "/emp.fmb/Blocks/NEWBLOCK/Items [Added,ChildAdded] []",
        "/emp.fmb/Blocks/NEWBLOCK/Items/ID [Added,ChildAdded] []",
        "/emp.fmb/Blocks/NEWBLOCK/Items/ID/Name [Added] []",
        "/emp.fmb/Blocks/NEWBLOCK/Items/ID/Width [Added] []",
        "/emp.fmb/Blocks/NEWBLOCK/Name [Added] []",
    };
    // A change climbs to the file node as its Child kind: DNAME is Moved, so Items, DEPT, Blocks
    // and emp.fmb carry ChildMoved. An added or deleted object also has its own properties listed,
    // which is why SAL is both Deleted and ChildDeleted.
    EXPECT_EQ(dumpChanged(handler->ModuleObject()), expected);
}

// With a base the two sets tell the sides apart: the first is old against base, the second new
// against base. An object can carry both, as SAL does: the old side changed its Width while the
// new side deleted the whole item.
TEST_F(CompareFiles, ThreeWayGoldenDump)
{
    // The form that was old in the two-way dump is now the base, so the second set repeats those
    // differences, while the first holds what kOldSide changed. The order change in DEPT is
    // reported on LOC here and on DNAME there.
    compare(QString::fromUtf8(kOldSide), QString::fromUtf8(kNewForm), QString::fromUtf8(kOldForm));
    const QStringList expected = {
        "/emp.fmb [ChildAdded,ChildChanged] [ChildAdded,ChildDeleted,ChildChanged,ChildMoved]",
        "/emp.fmb/Blocks [ChildAdded,ChildChanged] [ChildAdded,ChildDeleted,ChildChanged,ChildMoved]",
        "/emp.fmb/Blocks/DEPT [ChildChanged] [ChildChanged,ChildMoved]",
        "/emp.fmb/Blocks/DEPT/Items [] [ChildMoved]",
        "/emp.fmb/Blocks/DEPT/Items/LOC [] [Moved]",
        "/emp.fmb/Blocks/DEPT/Triggers [ChildChanged] [ChildChanged]",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE [ChildChanged] [ChildChanged]",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text [Changed] [Changed]",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text/(line changed) [] [Changed] old=\"0002:  go_item('DNAME');\" new=\"0002:  go_item('LOC');\" base=\"0002:  go_item('DNAME');\"",
        "/emp.fmb/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text/(line changed) [Changed] [] old=\"0003:  commit;\" new=\"0003:  null;\" base=\"0003:  null;\"",
        "/emp.fmb/Blocks/EMP [ChildAdded,ChildChanged] [ChildAdded,ChildDeleted,ChildChanged]",
        "/emp.fmb/Blocks/EMP/Items [ChildAdded,ChildChanged] [ChildAdded,ChildDeleted,ChildChanged]",
        "/emp.fmb/Blocks/EMP/Items/EMPNO [] [ChildChanged]",
        "/emp.fmb/Blocks/EMP/Items/EMPNO/Width [] [Changed]",
        "/emp.fmb/Blocks/EMP/Items/ENAME [] [ChildChanged]",
        "/emp.fmb/Blocks/EMP/Items/ENAME/Width [] [Changed]",
        "/emp.fmb/Blocks/EMP/Items/JOB [] [Added,ChildAdded]",
        "/emp.fmb/Blocks/EMP/Items/JOB/Name [] [Added]",
        "/emp.fmb/Blocks/EMP/Items/JOB/Width [] [Added]",
        "/emp.fmb/Blocks/EMP/Items/SAL [ChildChanged] [Deleted,ChildDeleted]",
        "/emp.fmb/Blocks/EMP/Items/SAL/Name [] [Deleted]",
        "/emp.fmb/Blocks/EMP/Items/SAL/Width [Changed] [Deleted]",
        "/emp.fmb/Blocks/EMP/Items/COMM [Added,ChildAdded] []",
        "/emp.fmb/Blocks/EMP/Items/COMM/Name [Added] []",
        "/emp.fmb/Blocks/EMP/Items/COMM/Width [Added] []",
        "/emp.fmb/Blocks/NEWBLOCK [] [Added,ChildAdded]",
        "/emp.fmb/Blocks/NEWBLOCK/Items [] [Added,ChildAdded]",
        "/emp.fmb/Blocks/NEWBLOCK/Items/ID [] [Added,ChildAdded]",
        "/emp.fmb/Blocks/NEWBLOCK/Items/ID/Name [] [Added]",
        "/emp.fmb/Blocks/NEWBLOCK/Items/ID/Width [] [Added]",
        "/emp.fmb/Blocks/NEWBLOCK/Name [] [Added]",
        "/emp.fmb/Blocks/OLDBLOCK [] [Deleted,ChildDeleted]",
        "/emp.fmb/Blocks/OLDBLOCK/Items [] [Deleted,ChildDeleted]",
        "/emp.fmb/Blocks/OLDBLOCK/Items/ID [] [Deleted,ChildDeleted]",
        "/emp.fmb/Blocks/OLDBLOCK/Items/ID/Name [] [Deleted]",
        "/emp.fmb/Blocks/OLDBLOCK/Items/ID/Width [] [Deleted]",
        "/emp.fmb/Blocks/OLDBLOCK/Name [] [Deleted]",
    };
    EXPECT_EQ(dumpChanged(handler->ModuleObject()), expected);
}

} // namespace comparetest

namespace comparetest {

// A form with one trigger whose text is given.
QString triggerForm(const QString &text)
{
    return QStringLiteral("form F\nblock B\n  trigger T text=%1\n").arg(text);
}

// One pair of trigger texts with the options to compare them under and the outcome expected.
struct LineCase
{
    const char *name;
    bool caseInsensitive;
    // Number of unchanged lines wanted before and after a change; 0 leaves just the changed lines.
    int adjoining;
    const char *oldText;
    const char *newText;
    // Whether the Trigger Text property itself should carry mcChanged.
    bool changed;
    QStringList lines; // title and line number of each line node
};

TEST_F(CompareFiles, PropertyLinesFollowTheOptions)
{
    const std::vector<LineCase> cases = {
        {"case ignored", true, 2, "BEGIN|null;", "begin|NULL;", false, {}},
        {"case counts", false, 0, "BEGIN|null;", "begin|null;", true, {"(line changed) 1"}},
        {"no adjoining", false, 0, "a|b|c|d|e|f|g", "a|b|c|X|e|f|g", true, {"(line changed) 4"}},
        {"two adjoining",
         false,
         2,
         "a|b|c|d|e|f|g",
         "a|b|c|X|e|f|g",
         true,
         {"(adjoining line) 2", "(adjoining line) 3", "(line changed) 4", "(adjoining line) 5",
          "(adjoining line) 6"}},
        {"added and deleted", false, 0, "a|b|c", "a|c|d", true, {"(line deleted) 2", "(line added) 3"}},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The options have to be in place before compare() builds the tree, so they are set anew
        // for each case. Capturing c by reference is enough because the compare runs within the
        // same pass of the loop.
        configure = [&c](TOracleModuleComparerFiles &h) {
            h.SetCaseInsensitive(c.caseInsensitive);
            h.SetAdjoiningLines(c.adjoining);
        };
        compare(triggerForm(QLatin1String(c.oldText)), triggerForm(QLatin1String(c.newText)));
        // The property node is expected even when the texts count as equal, as in the first case;
        // only its change set and its lines are then empty. The cast is needed to reach
        // ChangedLines().
        auto *text = dynamic_cast<TOracleModuleComparerProperty *>(node(QStringLiteral("/Blocks/B/Triggers/T/Trigger Text")));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(bool(text->Changes() & mcChanged), c.changed);
        QStringList lines;
        for (const auto &line : text->ChangedLines()) {
            // A deleted line has no new side and an added one no old side, so the number is read
            // from whichever line the node holds.
            const TOracleModuleLine *any = line->GetAnyLine();
            lines << QStringLiteral("%1 %2").arg(line->Title()).arg(any->Line());
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// Line numbers are padded with zeros to four digits, but a longer number must not be cut to fit.
TEST_F(CompareFiles, LineValuesKeepWholeNumbers)
{
    const auto value = [](int number) {
        // The node is built by hand, outside a tree. The last three arguments are the old, new and
        // base lines; just the new one is given, and the node takes ownership of it.
        TOracleModuleComparerLine line(nullptr, nullptr, QStringLiteral("(line added)"), nullptr,
                                       std::make_unique<TOracleModuleLine>(nullptr, QStringLiteral("x := 1;"),
                                                                           QStringLiteral("x := 1;"), number),
                                       nullptr);
        return line.ValueNew();
    };
    EXPECT_EQ(value(7), QStringLiteral("0007:x := 1;"));
    EXPECT_EQ(value(12345), QStringLiteral("12345:x := 1;"));
}

// Reduces the change sets of a node to one kind for each side, which is relative to the other
// sides: a side that lacks an object may read as deleted although nobody removed it there.
TEST_F(CompareFiles, SideChangeKinds)
{
    compare(QString::fromUtf8(kOldSide), QString::fromUtf8(kNewForm), QString::fromUtf8(kOldForm));
    const QString trigger = QStringLiteral("/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text");
    // A node and the kind expected for each side; "neu" is used because new is a C++ keyword.
    struct Kinds
    {
        QString path;
        TOracleModuleComparerSimpleChangeType old, neu, base;
    };
    const std::vector<Kinds> cases = {
        {trigger, mscChanged, mscChanged, mscChanged},
        {trigger + QStringLiteral("/(line changed)"), mscNone, mscChanged, mscChanged},
        {QStringLiteral("/Blocks/EMP/Items/SAL/Width"), mscChanged, mscDeleted, mscChanged},
        {QStringLiteral("/Blocks/EMP/Items/COMM"), mscAdded, mscDeleted, mscDeleted},
        {QStringLiteral("/Blocks/NEWBLOCK"), mscDeleted, mscAdded, mscDeleted},
        {QStringLiteral("/Blocks/OLDBLOCK"), mscNone, mscDeleted, mscNone},
        {QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"), mscNone, mscChanged, mscChanged},
    };
    for (const Kinds &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TOracleModuleComparerBase *n = node(c.path);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->ModuleObjectOldChangeType(), c.old);
        EXPECT_EQ(n->ModuleObjectNewChangeType(), c.neu);
        EXPECT_EQ(n->ModuleObjectBaseChangeType(), c.base);
    }

    // Without a base, JOB is added on the new side and therefore reads as deleted on the old one,
    // while the base kind stays mscNone. The nodes are looked up again because this compare gives
    // a new result.
    compare(QString::fromUtf8(kOldForm), QString::fromUtf8(kNewForm));
    const TOracleModuleComparerBase *job = node(QStringLiteral("/Blocks/EMP/Items/JOB"));
    EXPECT_EQ(job->Changes(), TOracleModuleComparerChanges(mcAdded | mcChildAdded));
    EXPECT_EQ(job->ModuleObjectOldChangeType(), mscDeleted);
    EXPECT_EQ(job->ModuleObjectNewChangeType(), mscAdded);
    EXPECT_EQ(job->ModuleObjectBaseChangeType(), mscNone);
    EXPECT_EQ(node(QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"))->ModuleObjectNewChangeType(), mscChanged);
}

TEST_F(CompareFiles, PathsOfNodes)
{
    compare(QString::fromUtf8(kOldForm), QString::fromUtf8(kNewForm));
    const TOracleModuleComparerBase *width = node(QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"));
    ASSERT_NE(width, nullptr);
    // The full path starts with the separator and includes the file node. With the second flag
    // set, collections and properties are written as their bracketed constants, while object names
    // such as EMP stay as they are.
    EXPECT_EQ(width->GetPath(false, false, QStringLiteral("\\")), QStringLiteral("\\emp.fmb\\Blocks\\EMP\\Items\\EMPNO\\Width"));
    EXPECT_EQ(width->GetPath(false, true, QStringLiteral("/")),
              QStringLiteral("/emp.fmb/[D2FFO_BLOCK]/EMP/[D2FFO_ITEM]/EMPNO/[D2FP_WIDTH]"));
    // The flat path drops the file and the collection nodes Blocks and Items. Passing true to
    // GetFlatPathParts keeps the collections, but still leaves out the file.
    EXPECT_EQ(width->GetFlatPath(), QStringLiteral("EMP.EMPNO.Width"));
    QStringList parts;
    for (const TOracleModuleComparerBase *part : width->GetFlatPathParts(true))
        parts << part->DisplayName();
    EXPECT_EQ(parts, (QStringList{"Blocks", "EMP", "Items", "EMPNO", "Width"}));
    const TOracleModuleComparerBase *line =
        node(QStringLiteral("/Blocks/DEPT/Triggers/WHEN-NEW-BLOCK-INSTANCE/Trigger Text/(line changed)"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetFlatPath(), QStringLiteral("DEPT.WHEN-NEW-BLOCK-INSTANCE.Trigger Text(3)"));
}

// Names are compared with case, and one difference is enough to show all that are present, repeats
// included: a.fmb, A.FMB and a.fmb give three parts.
TEST_F(CompareFiles, FileNamesJoinWhenTheyDiffer)
{
    // Stands for a side that has no file, which is skipped when the names are joined.
    const QString null;
    struct NameCase
    {
        // In the order old, new, base. The joined text puts the base in the middle when all three
        // are present, but after new when old is missing.
        std::array<QString, 3> names;
        const char *expected;
    };
    const std::vector<NameCase> cases = {
        {{"main.fmb", "MAIN.FMB", null}, "main.fmb<>MAIN.FMB"},
        {{"main.fmb", "main.fmb", null}, "main.fmb"},
        {{"main.fmb", "other.fmb", null}, "main.fmb<>other.fmb"},
        {{null, "new.fmb", "base.fmb"}, "new.fmb<>base.fmb"},
        {{"a.fmb", "A.FMB", "a.fmb"}, "a.fmb<>a.fmb<>A.FMB"},
        {{"a.fmb", "a.fmb", "a.fmb"}, "a.fmb"},
        {{"old.fmb", "new.fmb", "base.fmb"}, "old.fmb<>base.fmb<>new.fmb"},
        {{null, null, null}, ""},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(ComparerJoinedSideNames(c.names), QLatin1String(c.expected));
}

TEST_F(CompareFiles, ChangeSetsReachTheAncestorsOnlyWhenTheyChange)
{
    compare(QString::fromUtf8(kOldForm), QString::fromUtf8(kNewForm));
    TOracleModuleComparerBase *width = node(QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"));
    TOracleModuleComparerBase *empno = width->Parent();
    // Empties both sets of the item directly while Width keeps its mcChanged, so any flag seen on
    // the item afterwards must have come up from Width.
    empno->setSets({}, {});
    width->SetChanges(mcChanged); // the value it has: nothing walks up
    EXPECT_EQ(empno->Changes(), TOracleModuleComparerChanges());
    // Clearing first makes the next call a real change, which does reach the parent.
    width->SetChanges({});
    width->SetChanges(mcChanged);
    EXPECT_EQ(empno->Changes(), TOracleModuleComparerChanges(mcChildChanged));
    // Width is the only changed child of EMPNO, so taking its change away also removes
    // mcChildChanged from the item.
    width->SetChanges({});
    EXPECT_EQ(empno->Changes(), TOracleModuleComparerChanges());
    // The block still has ENAME's and the list's other changes.
    EXPECT_EQ(empno->Parent()->Changes(), TOracleModuleComparerChanges(mcChildAdded | mcChildDeleted | mcChildChanged));
}

TEST_F(CompareFiles, FilteredProperties)
{
    // Only x differs between the two forms; the name and the width of the item are the same on
    // both sides.
    compare(QStringLiteral("form F\nblock B\n  item I !width=3 x=1\n"), QStringLiteral("form F\nblock B\n  item I !width=3 x=2\n"));
    auto *item = dynamic_cast<TOracleModuleComparerObject *>(node(QStringLiteral("/Blocks/B/Items/I")));
    ASSERT_NE(item, nullptr);
    const auto names = [](const QList<TOracleModuleComparerProperty *> &list) {
        QStringList out;
        for (const TOracleModuleComparerProperty *p : list)
            out << p->DisplayName();
        return out;
    };
    // The item has three properties. The changed-only filter drops Width but still returns two, so
    // it keeps one whose value is equal on both sides. The objects-only filter returns no
    // properties.
    EXPECT_EQ(names(item->GetFilteredProperties(efmAll)).size(), 3);
    EXPECT_FALSE(names(item->GetFilteredProperties(efmChangedPropsOnly)).contains(QStringLiteral("Width")));
    EXPECT_EQ(names(item->GetFilteredProperties(efmChangedPropsOnly)).size(), 2);
    EXPECT_TRUE(item->GetFilteredProperties(efmObjectsOnly).isEmpty());
}

TEST_F(CompareFiles, RefusedOperations)
{
    compare(QString::fromUtf8(kOldForm), QString::fromUtf8(kNewForm));
    auto *dept = dynamic_cast<TOracleModuleComparerObject *>(node(QStringLiteral("/Blocks/DEPT")));
    // Turns the expected exception into its text. A call that raises nothing yields a text of its
    // own, so the comparison fails with a readable message; any other exception type leaves the
    // lambda and fails the test.
    const auto message = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const OracleModuleComparerException &e) {
            return e.message();
        }
        return QStringLiteral("nothing raised");
    };
    EXPECT_EQ(message([&] { dept->GetModuleObjectByPos(3); }),
              QStringLiteral("unknown object position, only old/new/base are valid!"));
    // The node is null as well, but the position is what gets reported.
    EXPECT_EQ(message([&] { dept->AddNode(nullptr, -1); }),
              QStringLiteral("unknown object position, only old/new/base are valid!"));
    EXPECT_EQ(message([&] { dept->GetFilteredProperties(TOraclePropertyFilterMode(7)); }),
              QStringLiteral("Unknown filter mode!"));
    // Construction with no object on any side is accepted; the error comes when a name is asked
    // for. The node only borrows the handler and goes out of scope before the fixture lets go of
    // it.
    TOracleModuleComparerObject empty(handler.get(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(message([&] { empty.DisplayName(); }), QStringLiteral("No underlying object for this object"));
    TOracleModuleComparerProperty noProperty(handler.get(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(message([&] { noProperty.DisplayName(); }), QStringLiteral("No underlying property for this object"));
}

} // namespace comparetest

namespace comparetest {

// New equals base here, and old lacks b and has an extra x at the end.
TEST_F(CompareFiles, ThreeWayLinesRemovedOrAddedOnOneSide)
{
    compare(triggerForm(QStringLiteral("a|c|x")), triggerForm(QStringLiteral("a|b|c")),
            triggerForm(QStringLiteral("a|b|c")));
    auto *text = dynamic_cast<TOracleModuleComparerProperty *>(node(QStringLiteral("/Blocks/B/Triggers/T/Trigger Text")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Changes(), TOracleModuleComparerChanges(mcChanged));
    // The second set of the property stays empty although its line nodes below carry their kind in
    // both sets, so a line's second set cannot be taken as a sign that new differs from base.
    EXPECT_EQ(text->Changes2(), TOracleModuleComparerChanges());
    QStringList lines;
    for (const auto &line : text->ChangedLines())
        lines << line->Title() + QLatin1Char(' ') + changeNames(line->Changes()) + QLatin1Char('/')
                     + changeNames(line->Changes2()) + QLatin1Char(' ') + line->ValueOld() + QLatin1Char(' ')
                     + line->ValueBase();
    // The deleted line has a base value but no old one, hence the two spaces before 0002:b; the
    // added line has an old value but no base one, hence the space at the end.
    EXPECT_EQ(lines, (QStringList{"(line deleted) Deleted/Deleted  0002:b", "(line added) Added/Added 0003:x "}));
}

} // namespace comparetest
