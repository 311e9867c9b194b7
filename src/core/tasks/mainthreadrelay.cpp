#include "core/tasks/mainthreadrelay.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

struct MainThreadRelay::PendingCall
{
    const std::function<void()> *call = nullptr;
    std::exception_ptr error;
    bool done = false;
};

MainThreadRelay &MainThreadRelay::instance()
{
    // Lives as long as the process: workers may still hand calls over while
    // the program shuts down.
    static MainThreadRelay *relay = [] {
        auto *created = new MainThreadRelay;
        if (auto *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *relay;
}

bool MainThreadRelay::onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool MainThreadRelay::insideCall()
{
    return onMainThread() && instance().m_depth > 0;
}

void MainThreadRelay::run(const std::function<void()> &call)
{
    if (onMainThread()) {
        call();
        return;
    }
    MainThreadRelay &relay = instance();
    PendingCall pending;
    pending.call = &call;
    {
        std::lock_guard lock(relay.m_mutex);
        relay.m_pending.push_back(&pending);
    }
    QMetaObject::invokeMethod(&relay, "runPending", Qt::QueuedConnection);
    {
        std::unique_lock lock(relay.m_mutex);
        relay.m_done.wait(lock, [&pending] { return pending.done; });
    }
    if (pending.error)
        std::rethrow_exception(pending.error);
}

void MainThreadRelay::runPending()
{
    // One call per posted event, so that calls keep their place among the
    // other events the worker posted before and after them.
    PendingCall *pending = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty())
            return;
        pending = m_pending.front();
        m_pending.pop_front();
    }
    ++m_depth;
    try {
        (*pending->call)();
    } catch (...) {
        pending->error = std::current_exception();
    }
    --m_depth;
    {
        std::lock_guard lock(m_mutex);
        pending->done = true;
    }
    m_done.notify_all();
}
