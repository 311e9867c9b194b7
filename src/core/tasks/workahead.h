#pragma once

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// Runs a job for each of count items on worker threads, ahead of the one thread that
// takes the results in order: file reads and scans that need no library take the other
// cores while the library stays on its thread. The workers keep at most a window of
// results ahead of the last one taken, so what a result holds (a file's bytes) stays
// bounded; the taking thread runs an item no worker has begun itself. The job runs on
// any of these threads: it must only read what no one changes meanwhile.
// The workers a run asks for: requested as given, or for -1 one less than the cores the
// process may run on, at most seven (the taking thread keeps one). A process held to two
// cores of eight (taskset, a container's CPU set) gets one worker: seven would only take
// turns on the two cores with the thread that waits for them.
inline int workAheadThreads(int requested)
{
    return requested >= 0 ? requested : std::clamp(QThread::idealThreadCount() - 1, 0, 7);
}

template <typename Result>
class WorkAhead
{
public:
    using Job = std::function<Result(int index)>;

    // fallback: the result of an item whose job threw.
    WorkAhead(int count, int threads, Job job, Result fallback = Result())
        : m_job(std::move(job)), m_fallback(std::move(fallback)), m_items(size_t(std::max(count, 0)))
    {
        // Fewer workers than asked when the system has no more threads to give; with
        // none, take() runs the job itself.
        try {
            for (int i = 0; i < threads; ++i)
                m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            // The workers made so far serve the run.
        }
    }

    // Stops the workers and waits for them.
    ~WorkAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_room.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    WorkAhead(const WorkAhead &) = delete;
    WorkAhead &operator=(const WorkAhead &) = delete;

    // The result of item index. An item no worker has begun is run here and now: the
    // taking thread never sleeps while there is work it can do itself, which costs less
    // than waking it for every result. Each index is taken once.
    Result take(int index)
    {
        if (m_threads.empty())
            return run(index);
        std::unique_lock lock(m_mutex);
        if (index + 1 > m_consumed) {
            m_consumed = index + 1;
            // Workers waiting at the end of the window go on once half of it is free: in
            // batches, rather than every worker woken for every result taken.
            if (m_next <= m_consumed + kWindow / 2)
                m_room.notify_all();
        }
        Item &item = m_items[size_t(index)];
        if (item.state == Free) {
            item.state = Taken;
            lock.unlock();
            return run(index);
        }
        if (item.state != Done) {
            m_awaited = index;
            m_ready.wait(lock, [&] { return item.state == Done; });
            m_awaited = -1;
        }
        item.state = Taken;
        Result result = std::move(*item.result);
        item.result.reset();
        return result;
    }

private:
    static constexpr int kWindow = 64;

    Result run(int index) const
    {
        try {
            return m_job(index);
        } catch (...) {
            return m_fallback;
        }
    }

    void work()
    {
        const int count = int(m_items.size());
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(m_mutex);
                for (;;) {
                    while (m_next < count && m_items[size_t(m_next)].state != Free)
                        ++m_next;
                    if (m_stopping || m_next >= count)
                        return;
                    if (m_next < m_consumed + kWindow)
                        break;
                    m_room.wait(lock);
                }
                index = m_next++;
                m_items[size_t(index)].state = Running;
            }
            std::optional<Result> result = run(index);
            bool awaited = false;
            {
                const std::lock_guard lock(m_mutex);
                Item &item = m_items[size_t(index)];
                item.result = std::move(result);
                item.state = Done;
                awaited = index == m_awaited;
            }
            if (awaited)
                m_ready.notify_one();
        }
    }

    enum State { Free, Running, Done, Taken };
    struct Item
    {
        State state = Free;
        std::optional<Result> result;
    };

    const Job m_job;
    const Result m_fallback;
    std::mutex m_mutex;
    std::condition_variable m_ready; // the awaited result came in
    std::condition_variable m_room;  // a result was taken, or the workers must stop
    std::vector<Item> m_items;
    int m_next = 0;     // no item before this one is free
    int m_consumed = 0; // one past the last item taken
    int m_awaited = -1; // the item take() waits for
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
