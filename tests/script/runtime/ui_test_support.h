#pragma once

// Answers the windows a script shows: each step waits on the main thread,
// from inside the window's own event loop, until a visible modal widget (or
// a condition of its own) is there, then acts on it once.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace uitest {

class WindowAnswers
{
public:
    // A step is tried on every turn of the event loop while it answers false.
    using Step = std::function<bool()>;

    WindowAnswers()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tryNext(); });
        m_timer.start();
    }

    // Acts on the next visible modal widget of class T.
    template <class T>
    WindowAnswers &modal(std::function<void(T &)> action)
    {
        m_steps.append([action] {
            auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!widget || !widget->isVisible())
                return false;
            action(*widget);
            return true;
        });
        return *this;
    }

    // Acts on the next modal widget of class T once it is the active window,
    // where the keyboard's typing goes.
    template <class T>
    WindowAnswers &activeModal(std::function<void(T &)> action)
    {
        m_steps.append([action] {
            auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!widget || !widget->isVisible() || QApplication::activeWindow() != widget)
                return false;
            action(*widget);
            return true;
        });
        return *this;
    }

    WindowAnswers &when(Step step)
    {
        m_steps.append(std::move(step));
        return *this;
    }

    int answered() const { return m_answered; }

private:
    void tryNext()
    {
        if (m_steps.isEmpty())
            return;
        // A step may open a window of its own: it runs once, off the list.
        Step step = m_steps.first();
        if (m_running)
            return;
        m_running = true;
        const bool done = step();
        m_running = false;
        if (done) {
            m_steps.removeFirst();
            ++m_answered;
        }
    }

    QTimer m_timer;
    QList<Step> m_steps;
    int m_answered = 0;
    bool m_running = false;
};

// Types into the widget that has the keyboard focus, as a person at the
// keyboard does: text that no widget takes is lost.
inline void typeIntoFocus(const QString &text)
{
    if (QWidget *focus = QApplication::focusWidget())
        QTest::keyClicks(focus, text);
}

inline void pressIntoFocus(Qt::Key key)
{
    if (QWidget *focus = QApplication::focusWidget())
        QTest::keyClick(focus, key);
}

} // namespace uitest
