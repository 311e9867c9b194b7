// Compare trees of two and three modules: matching, change sets, property values and
// their lines, paths and the per-side change kinds.

#include "comparedump.h"
#include "fakecompareloader.h"
#include "model/compare/comparehandler.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace comparetest {

class CompareFiles : public ::testing::Test
{
protected:
    void SetUp() override { treetest::loadMetadata11g(); }

    // Writes the modules and compares them on this thread (a base makes it 3-way).
    TOracleModuleComparerFiles &compare(const QString &oldText, const QString &newText,
                                        const QString &baseText = QString())
    {
        handler = std::make_unique<TOracleModuleComparerFiles>(nullptr, nullptr, services);
        handler->SetFilenameOld(dir.write(QStringLiteral("old/emp.fmb"), oldText.toUtf8()));
        handler->SetFilenameNew(dir.write(QStringLiteral("new/emp.fmb"), newText.toUtf8()));
        if (!baseText.isNull()) {
            handler->SetFilenameBase(dir.write(QStringLiteral("base/emp.fmb"), baseText.toUtf8()));
            handler->SetIs3WayCompare(true);
        }
        configure(*handler);
        handler->Compare();
        return *handler;
    }

    FakeCompareLoader &loader(int position) const
    {
        return static_cast<FakeCompareLoader &>(*handler->ModuleLoaders()[size_t(position)]);
    }

    // The compare node of a path below the file ("/Blocks/DEPT/Items/DNAME").
    TOracleModuleComparerBase *node(const QString &path) const
    {
        QList<TOracleModuleComparerBase *> pending{handler->ModuleObject()};
        while (!pending.isEmpty()) {
            TOracleModuleComparerBase *n = pending.takeFirst();
            if (n->GetPath(true, false, QStringLiteral("/")) == path)
                return n;
            n->AddChildObjects(pending);
        }
        return nullptr;
    }

    std::function<void(TOracleModuleComparerFiles &)> configure = [](TOracleModuleComparerFiles &) {};
    std::shared_ptr<FakeCompareServices> services = std::make_shared<FakeCompareServices>();
    testsupport::TempDir dir;
    std::unique_ptr<TOracleModuleComparerFiles> handler;
};

// Old and new of a sample form: DNAME moved behind LOC, a trigger line changed, EMPNO's
// width changed, ENAME's width no longer inherited, JOB added, OLDBLOCK renamed to
// NEWBLOCK and its item kept, SAL deleted.
const char *const kOldForm =
    "form EMP\n"
    "block DEPT\n"
    "  item DEPTNO width=10\n"
    "  item DNAME width=20\n"
    "  item LOC width=30\n"
    "  trigger WHEN-NEW-BLOCK-INSTANCE text=begin|++go_item('DNAME');|++null;|end;\n"
    "block EMP\n"
    "  item EMPNO width=10\n"
    "  item ENAME ~width=40\n"
    "  item SAL width=8\n"
    "block OLDBLOCK\n"
    "  item ID width=5\n";

const char *const kNewForm =
    "form EMP\n"
    "block DEPT\n"
    "  item DEPTNO width=10\n"
    "  item LOC width=30\n"
    "  item DNAME width=20\n"
    "  trigger WHEN-NEW-BLOCK-INSTANCE text=begin|++go_item('LOC');|++null;|end;\n"
    "block EMP\n"
    "  item EMPNO width=12\n"
    "  item ENAME width=40\n"
    "  item JOB width=10\n"
    "block NEWBLOCK\n"
    "  item ID width=5\n";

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
    EXPECT_EQ(dumpChanged(handler->ModuleObject()), expected);
}

// The old side of a 3-way compare against kOldForm as base: the trigger's third line
// changed, SAL's width changed, COMM added.
const char *const kOldSide =
    "form EMP\n"
    "block DEPT\n"
    "  item DEPTNO width=10\n"
    "  item DNAME width=20\n"
    "  item LOC width=30\n"
    "  trigger WHEN-NEW-BLOCK-INSTANCE text=begin|++go_item('DNAME');|++commit;|end;\n"
    "block EMP\n"
    "  item EMPNO width=10\n"
    "  item ENAME ~width=40\n"
    "  item SAL width=9\n"
    "  item COMM width=8\n"
    "block OLDBLOCK\n"
    "  item ID width=5\n";

TEST_F(CompareFiles, ThreeWayGoldenDump)
{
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
