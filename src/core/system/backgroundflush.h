#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Flushes a file that is still being written to the disk on a thread of its
// own. A writer asks for a flush after every few megabytes; the thread flushes
// what is written by then while the writer goes on making the rest, so that
// the writer's own final flush waits only for the last piece instead of the
// whole file. Asks that come while a flush runs fold into one more flush.
// The file descriptor stays the writer's: it must outlive this object.
class BackgroundFlush
{
public:
    explicit BackgroundFlush(int fd);
    // Waits for a flush under way; one asked for and not begun is dropped.
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush &) = delete;
    BackgroundFlush &operator=(const BackgroundFlush &) = delete;

    void request();
    // Ends the thread as the destructor does; the error number of the first
    // flush that failed, or 0.
    int finish();

private:
    void run();

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stopping = false;
    int m_error = 0;
    std::thread m_thread;
};
