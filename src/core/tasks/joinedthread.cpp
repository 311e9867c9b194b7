#include "core/tasks/joinedthread.h"

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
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

// Visits the threads of this process as the system lists them (by their ids) until
// visit returns true; whether it did. False when the system gives no list.
bool anyThread(const std::function<bool(const char *id)> &visit)
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool found = false;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] != '.' && visit(task->d_name)) {
            found = true;
            break;
        }
    }
    closedir(tasks);
    return found;
}

// Whether the process runs more threads than the one calling (true when it cannot tell).
bool otherThreads()
{
    int seen = 0;
    return access("/proc/self/task", R_OK) != 0 || anyThread([&seen](const char *) { return ++seen > 1; });
}

// Whether a thread of this process bears the name (as the system keeps it, at most 15
// characters).
bool threadNamed(const char *name)
{
    return anyThread([name](const char *id) {
        char path[300];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", id);
        const int file = open(path, O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return false;
        char comm[32];
        const ssize_t length = read(file, comm, sizeof comm - 1);
        close(file);
        if (length <= 0)
            return false;
        comm[length] = '\0';
        comm[std::strcspn(comm, "\n")] = '\0';
        return std::strcmp(comm, name) == 0;
    });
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
    // A run that never started a thread has nothing to end (the pool is made on first
    // use); the system lists each thread of the process.
    if (!otherThreads())
        return;
    // Waits for the work given to the pool and ends its threads; each of them has taken
    // its name by then, as it does before it takes work.
    QThreadPool::globalInstance()->waitForDone();
    waitWhile([] { return threadNamed("Thread (pooled)"); });
}
