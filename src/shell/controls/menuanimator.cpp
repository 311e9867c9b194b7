/*
 * Moves or resizes a widget over time, driven by a timer but computed from a clock, so late or
 * lost timer ticks make the motion coarser, not longer. Animate() fixes the options and both ends;
 * step() turns elapsed time into a percentage, and apply() sets the value and reports it.
 */
#include "shell/controls/menuanimator.h"

#include <cmath>

namespace {

// Frames of about 60 per second.
constexpr int FrameMilliseconds = 16;

} // namespace

int AnimationValue(const TAnimationOptions &options, int start, int end, int percent)
{
    const double delta = double(end) - double(start);
    if (!options.Square)
        return start + int(std::trunc(percent * delta / 100.0));
    // From 0 to 200 at 50 percent: linear gives 100, smPlus 50 and smMinus 150.
    const double a = delta / 10000.0;
    if (options.SquareMode == smPlus)
        return start + int(std::trunc(double(percent) * percent * a));
    const double p = percent - 100.0;
    return start + int(std::trunc(delta - a * p * p));
}

TMenuAnimator::TMenuAnimator(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(FrameMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TMenuAnimator::step);
}

bool TMenuAnimator::Animate(int BeginSize, int EndSize)
{
    if (m_running)
        return false;
    m_running = true;
    // Changes to Options() during a run affect the next run only.
    m_runOptions = m_options;
    m_start = BeginSize;
    m_end = EndSize;
    m_clock.start();
    m_timer.start();
    return true;
}

void TMenuAnimator::step()
{
    const qint64 elapsed = m_clock.elapsed();
    // At least 1, so that the division below is never by zero.
    const int duration = std::max(1, m_runOptions.AnimationTime);
    if (elapsed < duration) {
        apply(AnimationValue(m_runOptions, m_start, m_end, int(elapsed * 100 / duration)));
        return;
    }
    m_timer.stop();
    apply(m_end);
    // Cleared before the signal, so that a handler can start the next animation.
    m_running = false;
    emit OnFinishAnimation();
}

void TMenuAnimator::apply(int value)
{
    // If the target is destroyed meanwhile, the run goes on without it and still raises its
    // signals.
    if (QWidget *target = m_runOptions.Target) {
        switch (m_runOptions.AnimationType) {
        case atLeft: target->move(value, target->y()); break;
        case atTop: target->move(target->x(), value); break;
        case atWidth: target->resize(value, target->height()); break;
        case atHeight: target->resize(target->width(), value); break;
        }
        target->repaint();
    }
    emit OnAnimation();
}
