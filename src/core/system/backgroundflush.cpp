/*
 * Runs fdatasync on a worker thread that sleeps until request() or finish() sets a flag under the
 * mutex and wakes it.
 */
#include "core/system/backgroundflush.h"

#include <cerrno>

#include <unistd.h>

BackgroundFlush::BackgroundFlush(int fd) : m_fd(fd), m_thread([this] { run(); }) {}

BackgroundFlush::~BackgroundFlush()
{
    finish();
}

void BackgroundFlush::request()
{
    {
        std::lock_guard lock(m_mutex);
        m_asked = true;
    }
    m_wake.notify_one();
}

int BackgroundFlush::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    // Read without the lock: the worker has been joined, so nothing writes m_error now.
    return m_error;
}

void BackgroundFlush::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_asked || m_stopping; });
        if (m_stopping)
            return;
        // Cleared before the lock is released, so a request arriving during the flush sets it
        // again and causes another pass.
        m_asked = false;
        lock.unlock();
        // A file system that cannot flush (EINVAL) is left to the final
        // flush, which knows it too.
        const int code = ::fdatasync(m_fd) == 0 || errno == EINVAL ? 0 : errno;
        lock.lock();
        if (code && !m_error)
            m_error = code;
    }
}
