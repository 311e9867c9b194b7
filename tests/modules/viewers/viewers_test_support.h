#pragma once

// Waiting for the background comparisons of the viewers.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace viewerstest {

// Delivers queued calls until the condition holds; false after a generous deadline,
// which only a hung worker reaches.
inline bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

} // namespace viewerstest
