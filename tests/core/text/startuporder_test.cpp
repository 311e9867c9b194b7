/*
 * Checks the order in which StartupOrder runs the create and destroy actions of its steps, using
 * steps that write to a shared log. The first two tests cover a normal lifetime and a create
 * action that throws; the last one looks at the real core steps, the global StringCollection
 * pointer and the upper-case table.
 */
#include "core/startup/startuporder.h"
#include "core/text/stringcollection.h"
#include "core/text/uppercasetable.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StartupOrder, CreatesInOrderAndDestroysInReverse)
{
    QStringList log;
    const auto step = [&log](const QString &name) {
        return StartupStep{name, [&log, name] { log << "create " + name; }, [&log, name] { log << "destroy " + name; }};
    };
    {
        // The inner scope ends the order's life before the log is read; the log is declared
        // outside because the destroy actions still write to it.
        StartupOrder order({step("a"), step("b"), step("c")});
        EXPECT_EQ(order.stepNames(), QStringList({"a", "b", "c"}));
    }
    EXPECT_EQ(log, QStringList({"create a", "create b", "create c", "destroy c", "destroy b", "destroy a"}));
}

TEST(StartupOrder, FailedStepUndoesTheStepsBeforeIt)
{
    QStringList log;
    std::vector<StartupStep> steps{
        {"a", [&log] { log << "create a"; }, [&log] { log << "destroy a"; }},
        {"b", [] { throw std::runtime_error("b failed"); }, [&log] { log << "destroy b"; }},
        {"c", [&log] { log << "create c"; }, [&log] { log << "destroy c"; }},
    };
    // An object whose constructor throws gets no destructor call, so the undoing has to happen
    // inside the constructor. Step b has no "destroy b" entry because its create never finished,
    // and c was never started.
    EXPECT_THROW(StartupOrder order(std::move(steps)), std::runtime_error);
    EXPECT_EQ(log, QStringList({"create a", "destroy a"}));
}

TEST(StartupOrder, StringToolkitComesFirstAndLivesWhileAnyOrderHoldsIt)
{
    const auto core = StartupOrder::coreSteps();
    ASSERT_FALSE(core.empty());
    EXPECT_EQ(core.front().name, "string toolkit");

    // The test program already holds one order; a second one shares the instance.
    TStringCollection *const shared = StringCollection;
    ASSERT_NE(shared, nullptr);
    {
        StartupOrder second;
        // A default-constructed order must neither replace the instance nor, when it goes out of
        // scope, delete it while the first order still holds it.
        EXPECT_EQ(StringCollection, shared);
    }
    EXPECT_EQ(StringCollection, shared);
    EXPECT_EQ(UpperCaseTable()[u'a'], u'A');
    EXPECT_EQ(UpperCaseTable()[0xE4], 0xC4);
    EXPECT_EQ(UpperCaseTable()[0xDF], 0xDF); // no single-unit upper case
    EXPECT_EQ(UpperCaseTable()[u'1'], u'1');
}
