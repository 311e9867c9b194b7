#include "core/tasks/joinedthread.h"

#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>

TJoinedThread::TJoinedThread(QObject *parent) : QThread(parent) {}

TJoinedThread::TJoinedThread(std::function<void()> work, QObject *parent) : QThread(parent), m_work(std::move(work)) {}

void TJoinedThread::run()
{
    m_systemThread.store(gettid());
    work();
}

void TJoinedThread::work()
{
    if (m_work)
        m_work();
}

namespace {

// Waits while the threads are still known to the system. Their clean-up takes
// microseconds once their work has ended; the bound only keeps a clean-up that blocks
// from holding the caller.
void waitWhile(const std::function<bool()> &threadsLeft)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(5);
    auto pause = microseconds(20);
    while (threadsLeft() && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min<microseconds>(pause * 2, milliseconds(2));
    }
}

// Whether a thread of this process bears the name (as the system keeps it, at most 15
// characters).
bool threadNamed(const std::string &name)
{
    try {
        std::error_code error;
        for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            std::ifstream comm(task.path() / "comm");
            std::string line;
            if (std::getline(comm, line) && line == name)
                return true;
        }
    } catch (const std::filesystem::filesystem_error &) {
        // A list the system cannot give: nothing to wait for.
    }
    return false;
}

} // namespace

void TJoinedThread::join()
{
    if (QThread::currentThread() == this)
        return;
    wait();
    const pid_t id = m_systemThread.exchange(0);
    if (id == 0)
        return;
    // Thread ids are handed out in turn, so the id is not reused meanwhile.
    waitWhile([id] { return syscall(SYS_tgkill, getpid(), id, 0) == 0; });
}

void EndGlobalPoolThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool)
        return;
    // Waits for the work given to the pool and ends its threads.
    pool->waitForDone();
    // Qt names the pool's threads so; the system lists each thread of the process.
    waitWhile([] { return threadNamed("Thread (pooled)"); });
}
