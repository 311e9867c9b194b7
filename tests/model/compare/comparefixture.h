#pragma once

// Compares of small sample forms written to a temporary folder and loaded by the fake
// loader.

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
inline constexpr const char * kOldForm =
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

inline constexpr const char * kNewForm =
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

// The old side of a 3-way compare against kOldForm as base: the trigger's third line
// changed, SAL's width changed, COMM added.
inline constexpr const char * kOldSide =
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

} // namespace comparetest
