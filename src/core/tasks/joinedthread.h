#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <sys/types.h>

// A QThread whose owner can wait until its system thread has ended. Qt starts its
// threads detached: QThread::wait() returns once run() is over, while the system
// thread still runs its thread-exit clean-up, in which Qt frees the thread's own data.
// A program that ends right after wait() may end before that clean-up, with the data
// never freed (a leak checker reports it, now and then). join() waits for the clean-up
// as well.
class TJoinedThread : public QThread
{
public:
    explicit TJoinedThread(QObject *parent = nullptr);
    // A thread that runs the function.
    explicit TJoinedThread(std::function<void()> work, QObject *parent = nullptr);

    // Waits for run() to end, then for the system thread to be gone. Returns at once on
    // the thread itself.
    void join();

protected:
    // The thread's work: what run() does in a plain QThread. Runs the function given.
    virtual void work();

private:
    void run() final;

    std::function<void()> m_work;
    std::atomic<pid_t> m_systemThread{0};
};

// Ends the threads of Qt's global thread pool (Qt runs parts of its image operations on
// them) and waits until their system threads are gone. Qt ends them only as the
// application object goes, right before the program ends, and their clean-up could then
// come after the end (see TJoinedThread). Called before the application object goes;
// the pool starts threads again when it is given work.
void EndGlobalPoolThreads();
