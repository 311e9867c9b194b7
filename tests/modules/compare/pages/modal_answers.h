#pragma once

// Answers the modal windows a page opens: each step is tried on every turn of
// the event loop (the window's own loop included) until a visible modal widget
// of its class is there; its action then runs once, queued, so that an action
// that opens a further window does not block the steps that follow.

#include <QApplication>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace comparepagestest {

class ModalAnswers
{
public:
    ModalAnswers()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tryNext(); });
        m_timer.start();
    }

    template <class T>
    ModalAnswers &modal(std::function<void(T &)> action)
    {
        m_steps.append([this, action]() -> bool {
            auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!widget || !widget->isVisible())
                return false;
            QPointer<T> guarded(widget);
            QMetaObject::invokeMethod(
                widget,
                [this, guarded, action] {
                    // Counted first: the action may run a window's loop of its own.
                    ++m_answered;
                    if (guarded)
                        action(*guarded);
                },
                Qt::QueuedConnection);
            return true;
        });
        return *this;
    }

    // Steps whose action ran.
    int answered() const { return m_answered; }
    bool pending() const { return !m_steps.isEmpty(); }

private:
    void tryNext()
    {
        // One window at a time: the next step waits until the last action ran.
        if (m_steps.isEmpty() || m_started != m_answered)
            return;
        if (m_steps.first()()) {
            m_steps.removeFirst();
            ++m_started;
        }
    }

    QTimer m_timer;
    QList<std::function<bool()>> m_steps;
    int m_started = 0;
    int m_answered = 0;
};

} // namespace comparepagestest
