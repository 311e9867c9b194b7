// join() returns once the system thread has ended, its thread-exit clean-up included:
// whatever the thread frees there (Qt frees its per-thread data there) is freed by then,
// while QThread::wait() returns as soon as run() is over. The same for the threads of
// Qt's global pool, which Qt itself only waits for until their work is over.

#include "core/tasks/joinedthread.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<bool> cleanedUp{false};

// Ends the thread slowly, after run() is over: the window in which a program that only
// waited for run() could end before the thread's clean-up.
struct SlowThreadCleanUp
{
    ~SlowThreadCleanUp()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cleanedUp = true;
    }
};

} // namespace

TEST(JoinedThread, JoinReturnsAfterTheThreadsExitCleanUp)
{
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice);
        cleanedUp = false;
        std::atomic<int> runs{0};
        TJoinedThread thread([&runs] {
            thread_local SlowThreadCleanUp cleanUp;
            (void)cleanUp;
            ++runs;
        });
        thread.start();
        thread.join();
        EXPECT_TRUE(cleanedUp);
        if (twice) {
            // A thread started again is waited for again.
            cleanedUp = false;
            thread.start();
            thread.join();
            EXPECT_TRUE(cleanedUp);
        }
        EXPECT_EQ(runs, twice ? 2 : 1);
        // Joined once more, or never started: nothing to wait for.
        thread.join();
    }
}

TEST(JoinedThread, EndingThePoolsThreadsWaitsForTheirExitCleanUp)
{
    cleanedUp = false;
    QThreadPool::globalInstance()->start([] {
        thread_local SlowThreadCleanUp cleanUp;
        (void)cleanUp;
    });
    EndGlobalPoolThreads();
    EXPECT_TRUE(cleanedUp);
    // The pool takes work again afterwards.
    std::atomic<bool> ran{false};
    QThreadPool::globalInstance()->start([&ran] { ran = true; });
    EndGlobalPoolThreads();
    EXPECT_TRUE(ran);
}
