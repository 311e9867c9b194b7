// Results made on worker threads ahead of the thread that takes them: each item's own
// result whatever the number of workers, the fallback for a job that throws, and a clean
// stop however much of the run was taken.

#include "core/tasks/workahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <sched.h>

TEST(WorkAhead, EveryItemGetsItsOwnResultInOrder)
{
    for (const int threads : {1, 3, 7}) {
        SCOPED_TRACE(threads);
        WorkAhead<std::string> ahead(300, threads, [](int index) {
            if (index % 50 == 7)
                throw std::runtime_error("unreadable");
            return std::to_string(index * index);
        }, std::string("fallback"));
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(ahead.take(i), i % 50 == 7 ? std::string("fallback") : std::to_string(i * i)) << i;
    }
}

TEST(WorkAhead, WorkersStayWithinTheWindowAndStopWithResultsNotTaken)
{
    std::atomic<int> started{0};
    {
        WorkAhead<int> ahead(1000, 4, [&](int index) {
            ++started;
            return index;
        });
        EXPECT_EQ(ahead.take(0), 0);
        // A later item than the next in line: the workers get there as well.
        EXPECT_EQ(ahead.take(100), 100);
    }
    // The workers ran at most a window (64) past the last item taken.
    EXPECT_LE(started.load(), 101 + 64);
    // Nothing taken at all.
    WorkAhead<int> untouched(1000, 2, [](int index) { return index; });
}

TEST(WorkAhead, WithoutWorkersTheTakingThreadRunsTheJob)
{
    WorkAhead<int> ahead(5, 0, [](int index) {
        if (index == 3)
            throw std::runtime_error("unreadable");
        return index + 10;
    }, -1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ahead.take(i), i == 3 ? -1 : i + 10) << i;
}

TEST(WorkAhead, TheDefaultNumberOfWorkersFollowsTheCoresTheProcessMayUse)
{
    // The cores this thread may use, given back however the test ends.
    struct AllowedCores
    {
        cpu_set_t set;
        AllowedCores()
        {
            CPU_ZERO(&set);
            sched_getaffinity(0, sizeof set, &set);
        }
        ~AllowedCores() { sched_setaffinity(0, sizeof set, &set); }
    } const allowed;
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed.set))
            cores.push_back(cpu);
    ASSERT_FALSE(cores.empty());
    // Held to one core, then to two: no worker, then one, however many the machine has.
    for (const size_t held : {size_t(1), size_t(2)}) {
        if (cores.size() < held)
            continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < held; ++i)
            CPU_SET(cores[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(workAheadThreads(-1), int(held) - 1) << held;
    }
    EXPECT_EQ(workAheadThreads(3), 3);
}
