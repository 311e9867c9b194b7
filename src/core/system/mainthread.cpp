#include "core/system/mainthread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

void RunInMainThread(const std::function<void()> &proc)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        proc();
        return;
    }
    std::exception_ptr error;
    // An exception must not escape into the main thread's event loop: it is
    // carried back to the thread that asked.
    QMetaObject::invokeMethod(
        app,
        [&proc, &error] {
            try {
                proc();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}
