#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tasktest {

inline bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Delivers the main thread's events until the condition holds; false after 10 s.
inline bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A door a step waits at until the test opens it.
class Gate
{
public:
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Events in the order they happened, each with the thread it ran on ("main" or "worker").
class EventLog
{
public:
    void add(const QString &event)
    {
        const QString where = onMainThread() ? QStringLiteral("@main") : QStringLiteral("@worker");
        std::lock_guard lock(m_mutex);
        m_events << event + where;
    }
    QStringList events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool contains(const QString &event) const { return events().contains(event); }

private:
    mutable std::mutex m_mutex;
    QStringList m_events;
};

} // namespace tasktest
