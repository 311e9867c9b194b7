#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

enum TAnimationType { atLeft, atTop, atWidth, atHeight };
enum TSquareMode { smPlus, smMinus };

// What an animation changes and how fast.
struct TAnimationOptions
{
    int AnimationTime = 500;  // milliseconds
    TAnimationType AnimationType = atWidth;
    bool Square = true;
    TSquareMode SquareMode = smPlus;
    QPointer<QWidget> Target;
};

// The value of an animation from start to end at a progress in whole percent:
// linear, or squared with a slow start (smPlus) or a slow end (smMinus).
int AnimationValue(const TAnimationOptions &options, int start, int end, int percent);

// Slides or resizes one control over a fixed time. The values are computed and
// applied on the main thread, one per timer frame; the last step sets the end value
// exactly. OnAnimation follows every applied step, OnFinishAnimation the end. An
// animator destroyed mid-animation stops it and raises nothing more.
class TMenuAnimator : public QObject
{
    Q_OBJECT

public:
    explicit TMenuAnimator(QObject *parent = nullptr);

    TAnimationOptions &Options() { return m_options; }
    const TAnimationOptions &Options() const { return m_options; }

    // Starts an animation; false (and nothing changes) while one runs.
    bool Animate(int BeginSize, int EndSize);
    bool CanAnimate() const { return !m_running; }

signals:
    void OnAnimation();
    void OnFinishAnimation();

private:
    void step();
    void apply(int value);

    TAnimationOptions m_options;
    TAnimationOptions m_runOptions;  // the copy the running animation uses
    bool m_running = false;
    int m_start = 0;
    int m_end = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
