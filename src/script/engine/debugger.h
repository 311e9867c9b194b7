#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace script {

// Suspends, resumes and halts a run from another thread. The run looks at
// the debugger before every statement and every loop turn; while nobody asks
// for anything that costs one atomic read.
class Debugger
{
public:
    enum class State { Idle, Running, Suspending, Suspended, Halted, Done };

    void suspend();
    void resume();
    // Ends the run at its next check, also a suspended one; no except or
    // finally part runs. A host call in progress finishes first.
    void halt();
    State state() const;
    // Waits until the state is one of the given ones (any thread).
    void waitFor(std::initializer_list<State> states) const;

    // The run's side.
    void begin();
    void end(bool halted);
    void checkpoint();
    const std::atomic<int> &request() const { return m_request; }

private:
    void setState(State state);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    State m_state = State::Idle;
    bool m_haltRequested = false;
    bool m_suspendRequested = false;
    quint64 m_resumes = 0;
    std::atomic<int> m_request{0};
};

QString debuggerStateName(Debugger::State state);

} // namespace script
