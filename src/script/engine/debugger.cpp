/*
 * Lets one thread pause, continue or stop a script that runs on another. The controlling calls
 * note their wish under m_mutex and raise m_request; checkpoint(), on the run's side, acts on it
 * by blocking on m_changed or throwing HaltSignal. begin() has to come first, because suspend()
 * acts only in Running and halt() ignores an Idle debugger.
 */
#include "script/engine/debugger.h"

#include "script/engine/runtime.h"

#include <algorithm>

namespace script {

// Callers hold m_mutex. The notification reaches waitFor() callers and a run blocked in
// checkpoint() alike.
void Debugger::setState(State state)
{
    m_state = state;
    m_changed.notify_all();
}

void Debugger::suspend()
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::Running)
        return;
    m_suspendRequested = true;
    m_request.store(1);
    setState(State::Suspending);
}

void Debugger::resume()
{
    std::lock_guard lock(m_mutex);
    // Suspending counts too: resuming before the run reaches its checkpoint cancels the pause.
    if (m_state != State::Suspended && m_state != State::Suspending)
        return;
    m_suspendRequested = false;
    ++m_resumes;
    // A pending halt keeps the flag at 1, otherwise the run would not look again and would miss
    // it.
    if (!m_haltRequested)
        m_request.store(0);
    setState(State::Running);
}

void Debugger::halt()
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::Done || m_state == State::Halted || m_state == State::Idle)
        return;
    m_haltRequested = true;
    m_request.store(1);
    // The state stays as it is here; this wakes a suspended run, whose wait also tests
    // m_haltRequested.
    m_changed.notify_all();
}

Debugger::State Debugger::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void Debugger::waitFor(std::initializer_list<State> states) const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return std::find(states.begin(), states.end(), m_state) != states.end(); });
}

void Debugger::begin()
{
    std::lock_guard lock(m_mutex);
    m_haltRequested = false;
    m_suspendRequested = false;
    m_request.store(0);
    setState(State::Running);
}

void Debugger::end(bool halted)
{
    std::lock_guard lock(m_mutex);
    m_haltRequested = false;
    m_suspendRequested = false;
    m_request.store(0);
    setState(halted ? State::Halted : State::Done);
}

void Debugger::checkpoint()
{
    std::unique_lock lock(m_mutex);
    // a suspend asked again before this thread saw the resume suspends once more
    while (m_suspendRequested && !m_haltRequested) {
        setState(State::Suspended);
        const quint64 resumes = m_resumes;
        // Comparing the counter rather than the state notices a resume even when a new suspend has
        // already followed it.
        m_changed.wait(lock, [&] { return m_resumes != resumes || m_haltRequested; });
    }
    if (m_haltRequested)
        throw HaltSignal{};
}

QString debuggerStateName(Debugger::State state)
{
    switch (state) {
    case Debugger::State::Idle:
        return QStringLiteral("idle");
    case Debugger::State::Running:
        return QStringLiteral("running");
    case Debugger::State::Suspending:
        return QStringLiteral("suspending");
    case Debugger::State::Suspended:
        return QStringLiteral("suspended");
    case Debugger::State::Halted:
        return QStringLiteral("halted");
    case Debugger::State::Done:
        return QStringLiteral("done");
    }
    return {};
}

} // namespace script
