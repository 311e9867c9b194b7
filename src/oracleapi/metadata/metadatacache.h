#pragma once

#include <QtGlobal>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// Counts the metadata loads (Forms or Reports) of the process: a value made from the
// numbers in the tables is good as long as this has not changed.
quint64 MetadataGeneration();

// A value made from the metadata tables (numbers looked up by constant name), made
// again only after a metadata load: for what every module load or search asks for.
// Safe to ask from any thread; make runs under the cache's lock.
template <typename T>
class MetadataCache
{
public:
    explicit MetadataCache(std::function<T()> make) : m_make(std::move(make)) {}

    T value()
    {
        const std::lock_guard lock(m_mutex);
        const quint64 generation = MetadataGeneration();
        if (!m_value || m_generation != generation) {
            m_value = m_make();
            m_generation = generation;
        }
        return *m_value;
    }

private:
    std::function<T()> m_make;
    std::mutex m_mutex;
    std::optional<T> m_value;
    quint64 m_generation = 0;
};
