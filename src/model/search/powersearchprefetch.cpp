/*
 * Scans files ahead of their consumer. Workers claim indexes in order from m_next, scan without
 * holding the lock and put each result in the slot of its index, so results may arrive out of
 * order while take still hands out the one asked for. m_mutex guards the counters, the slots and
 * the stop flag.
 */
#include "model/search/powersearchprefetch.h"

#include <exception>
#include <utility>

TPowerSearchPrefetch::TPowerSearchPrefetch(TPowerSearchByteScan scan, QStringList files, int threads)
    : m_scan(std::move(scan)), m_files(std::move(files)), m_results(size_t(m_files.size()))
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

TPowerSearchPrefetch::~TPowerSearchPrefetch()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so that a worker between testing the condition and going to sleep
        // cannot miss the notification.
        m_stopping = true;
    }
    m_room.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

TPowerSearchPrefetch::Result TPowerSearchPrefetch::take(int index)
{
    std::unique_lock lock(m_mutex);
    if (index + 1 > m_consumed) {
        // With a window of 64, workers stop before file 64 while nothing is taken; taking index 31
        // makes m_consumed 32, and 64 <= 32 + 32 wakes them.
        m_consumed = index + 1;
        // Workers waiting at the end of the window go on once half of it is free: in
        // batches, rather than every worker woken for every file taken.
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

void TPowerSearchPrefetch::work()
{
    const int count = int(m_files.size());
    for (;;) {
        int index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_room.wait(lock, [&] { return m_stopping || m_next >= count || m_next < m_consumed + kWindow; });
            if (m_stopping || m_next >= count)
                return;
            index = m_next++;
        }
        Result result;
        try {
            result.mayHold = m_scan.mayHold(m_files[index], &result.bytes);
        } catch (...) {
            // The load of the file reports what is wrong with it.
            result = Result();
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
