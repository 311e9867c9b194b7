#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// Runs a job for each of count items on worker threads, ahead of the one thread that
// takes the results in order: file reads and scans that need no library take the other
// cores while the library stays on its thread. The workers keep at most a window of
// results ahead of the last one taken, so what a result holds (a file's bytes) stays
// bounded. The job runs on the workers: it must only read what no one changes meanwhile.
template <typename Result>
class WorkAhead
{
public:
    using Job = std::function<Result(int index)>;

    // fallback: the result of an item whose job threw.
    WorkAhead(int count, int threads, Job job, Result fallback = Result())
        : m_job(std::move(job)), m_fallback(std::move(fallback)), m_results(size_t(std::max(count, 0)))
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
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

    // The result of item index, once a worker has it. Each index is taken once.
    Result take(int index)
    {
        std::unique_lock lock(m_mutex);
        if (index + 1 > m_consumed) {
            m_consumed = index + 1;
            // Workers waiting at the end of the window go on once half of it is free: in
            // batches, rather than every worker woken for every result taken.
            if (m_next <= m_consumed + kWindow / 2)
                m_room.notify_all();
        }
        if (!m_results[size_t(index)]) {
            m_awaited = index;
            m_ready.wait(lock, [&] { return m_results[size_t(index)].has_value(); });
            m_awaited = -1;
        }
        Result result = std::move(*m_results[size_t(index)]);
        m_results[size_t(index)].reset();
        return result;
    }

    // One less than the cores, at most seven: the taking thread keeps one.
    static int defaultThreads() { return std::clamp(int(std::thread::hardware_concurrency()) - 1, 0, 7); }

private:
    static constexpr int kWindow = 64;

    void work()
    {
        const int count = int(m_results.size());
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock, [&] { return m_stopping || m_next >= count || m_next < m_consumed + kWindow; });
                if (m_stopping || m_next >= count)
                    return;
                index = m_next++;
            }
            std::optional<Result> result;
            try {
                result = m_job(index);
            } catch (...) {
                result = m_fallback;
            }
            bool awaited = false;
            {
                const std::lock_guard lock(m_mutex);
                m_results[size_t(index)] = std::move(result);
                awaited = index == m_awaited;
            }
            if (awaited)
                m_ready.notify_one();
        }
    }

    const Job m_job;
    const Result m_fallback;
    std::mutex m_mutex;
    std::condition_variable m_ready; // the awaited result came in
    std::condition_variable m_room;  // a result was taken, or the workers must stop
    std::vector<std::optional<Result>> m_results;
    int m_next = 0;     // the next item a worker takes on
    int m_consumed = 0; // one past the last item taken
    int m_awaited = -1; // the item take() waits for
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
