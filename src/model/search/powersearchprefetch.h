#pragma once

#include "model/search/powersearchbytescan.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Runs the byte scan of a run's files on worker threads, ahead of the one thread that
// loads and searches them: reading and scanning need no library, so they take the
// other cores while the library stays on its thread. The workers keep at most a window
// of files ahead of the last one taken, as a text file's bytes wait there for its load.
class TPowerSearchPrefetch
{
public:
    using Result = TPowerSearchScanResult;

    TPowerSearchPrefetch(TPowerSearchByteScan scan, QStringList files, int threads);
    // Stops the workers and waits for them.
    ~TPowerSearchPrefetch();
    TPowerSearchPrefetch(const TPowerSearchPrefetch &) = delete;
    TPowerSearchPrefetch &operator=(const TPowerSearchPrefetch &) = delete;

    // The scan of the file at index, once a worker has it. Each index is taken once.
    Result take(int index);

private:
    static constexpr int kWindow = 64;

    void work();

    const TPowerSearchByteScan m_scan;
    const QStringList m_files;
    std::mutex m_mutex;
    std::condition_variable m_ready; // the awaited result came in
    std::condition_variable m_room;  // a file was taken, or the workers must stop
    std::vector<std::optional<Result>> m_results;
    int m_next = 0;     // the next file a worker scans
    int m_consumed = 0; // one past the last file taken
    int m_awaited = -1; // the file take() waits for
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
