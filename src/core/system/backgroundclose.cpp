#include "core/system/backgroundclose.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace {

// Set once the closer below is gone with the program's static objects: a
// descriptor handed over after that (by another static object's end) is closed at once.
std::atomic<bool> closerGone{false};

// One thread for the whole program, started at the first descriptor handed
// over and joined when the program's static objects go.
class BackgroundCloser
{
public:
    ~BackgroundCloser()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        for (const int fd : m_waiting)
            ::close(fd);
        closerGone = true;
    }

    void waitUntilClosed()
    {
        std::unique_lock lock(m_mutex);
        m_closed.wait(lock, [this] { return m_waiting.empty() && !m_closing; });
    }

    void close(int fd)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_thread.joinable() && !startThread()) {
                ::close(fd);
                return;
            }
            m_waiting.push_back(fd);
        }
        m_wake.notify_one();
    }

private:
    // Where the system gives no thread, descriptors are closed at once.
    bool startThread()
    {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            return false;
        }
        return true;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_waiting.empty() || m_stopping; });
            if (m_waiting.empty())
                return;
            const int fd = m_waiting.front();
            m_waiting.pop_front();
            m_closing = true;
            lock.unlock();
            ::close(fd);
            lock.lock();
            m_closing = false;
            m_closed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_closed;
    std::deque<int> m_waiting;
    bool m_closing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

BackgroundCloser &closer()
{
    static BackgroundCloser instance;
    return instance;
}

} // namespace

void CloseInBackground(int fd)
{
    if (closerGone)
        ::close(fd);
    else
        closer().close(fd);
}

void WaitForBackgroundCloses()
{
    if (!closerGone)
        closer().waitUntilClosed();
}
