#include "core/tasks/joinedthread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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

void TJoinedThread::join()
{
    if (QThread::currentThread() == this)
        return;
    wait();
    const pid_t id = m_systemThread.exchange(0);
    if (id == 0)
        return;
    // The system knows the thread until its clean-up is over, which takes microseconds
    // once run() has ended. Thread ids are handed out in turn, so the id is not reused
    // meanwhile; the bound only keeps a clean-up that blocks from holding the owner.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(5);
    auto pause = microseconds(20);
    while (syscall(SYS_tgkill, getpid(), id, 0) == 0 && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min<microseconds>(pause * 2, milliseconds(2));
    }
}
