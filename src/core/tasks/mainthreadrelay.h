#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Runs a call on the main thread for a worker that waits until it has run.
// The call and its outcome travel through our own lock, so that the hand-over
// is visible to the thread checker; the posted event only wakes the main thread.
class MainThreadRelay : public QObject
{
    Q_OBJECT
public:
    static MainThreadRelay &instance();

    // Whether the current thread is the application's main thread (true when
    // there is no application object: then there is no other thread to ask).
    static bool onMainThread();

    // Runs `call` on the main thread: at once when called there, else the
    // calling thread waits until the main thread has run it. An exception that
    // the call raises is raised again on the calling thread.
    static void run(const std::function<void()> &call);

    // Whether the main thread is running a call for a waiting worker just now.
    static bool insideCall();

private:
    MainThreadRelay() = default;
    Q_INVOKABLE void runPending();

    struct PendingCall;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<PendingCall *> m_pending;
    int m_depth = 0; // touched on the main thread only
};
