#include "core/system/mainthread.h"

#include "core/system/systemexception.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace sysmainthread {

// One call handed to the main thread, and its outcome.
struct PendingCall
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;

    void finish(std::exception_ptr e)
    {
        {
            std::lock_guard lock(mutex);
            if (done)
                return;
            error = std::move(e);
            done = true;
        }
        finished.notify_all();
    }
};

// Owned by the queued call: when the call is dropped without having run (the
// application is going away), the waiting thread is released with an error
// instead of waiting forever.
struct DropGuard
{
    explicit DropGuard(std::shared_ptr<PendingCall> pending)
        : call(std::move(pending))
    {
    }
    DropGuard(const DropGuard &) = delete;
    DropGuard &operator=(const DropGuard &) = delete;
    ~DropGuard()
    {
        call->finish(std::make_exception_ptr(
            SystemException(QStringLiteral("The main thread ended before it could run the call"))));
    }

    std::shared_ptr<PendingCall> call;
};

} // namespace sysmainthread

void RunInMainThread(const std::function<void()> &proc)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        proc();
        return;
    }
    auto call = std::make_shared<sysmainthread::PendingCall>();
    auto guard = std::make_shared<sysmainthread::DropGuard>(call);
    // An exception must not escape into the main thread's event loop: it is
    // carried back to the thread that asked.
    QMetaObject::invokeMethod(
        app,
        [call, guard, &proc] {
            try {
                proc();
                call->finish(nullptr);
            } catch (...) {
                call->finish(std::current_exception());
            }
        },
        Qt::QueuedConnection);
    guard.reset();
    std::exception_ptr error;
    {
        std::unique_lock lock(call->mutex);
        call->finished.wait(lock, [&call] { return call->done; });
        // Taken over, so that only this thread holds the exception.
        error = std::move(call->error);
    }
    if (error)
        std::rethrow_exception(error);
}
