// The menu animator: its formulas, its one animation at a time and its exact end.
#include "controls_test_support.h"

#include "shell/controls/menuanimator.h"

#include <QSignalSpy>

#include <memory>

// Drives a widget's width, height or left edge from a start to an end value over time and checks
// the result. The formulas are tried directly through AnimationValue, without a timer, while the
// fixture runs short real animations and waits for their finish signal. Settings go in through the
// reference that Options() returns, before Animate is called. A running animation refuses another,
// so one run has to be waited out before the next.
TEST(MenuAnimator, Defaults)
{
    const TMenuAnimator animator;
    EXPECT_EQ(animator.Options().AnimationTime, 500);
    EXPECT_EQ(animator.Options().AnimationType, atWidth);
    EXPECT_TRUE(animator.Options().Square);
    EXPECT_EQ(animator.Options().SquareMode, smPlus);
    EXPECT_TRUE(animator.CanAnimate());
}

// The expected values fit start + (end - start) * f with the fraction cut off: f is p * p for
// smPlus, 1 - (1 - p) * (1 - p) for smMinus and p when Square is off. For smPlus at 33 percent,
// 100 + 300 * 0.1089 = 132.67 gives 132; the linear -3.5 gives -3, so the cut is toward zero.
TEST(MenuAnimator, ValuesByProgress)
{
    TAnimationOptions plus;
    TAnimationOptions minus;
    minus.SquareMode = smMinus;
    TAnimationOptions linear;
    linear.Square = false;
    const struct
    {
        const TAnimationOptions &options;
        int start, end, percent, expected;
    } cases[] = {
        {plus, 100, 400, 50, 175},   {minus, 100, 400, 50, 325},  {linear, 100, 400, 50, 250},
        {plus, 100, 400, 0, 100},    {plus, 100, 400, 100, 400},  {minus, 100, 400, 0, 100},
        {minus, 100, 400, 100, 400}, {plus, 400, 100, 50, 325},   {minus, 400, 100, 50, 175},
        {plus, 100, 400, 33, 132},   {linear, 0, 7, 50, 3},       {linear, 0, -7, 50, -3},
        {plus, 100, 100, 50, 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnimationValue(c.options, c.start, c.end, c.percent), c.expected)
            << c.start << "->" << c.end << " at " << c.percent;
}

class MenuAnimatorRun : public ::testing::Test
{
protected:
    MenuAnimatorRun()
    {
        m_target.resize(100, 50);
        m_animator.Options().Target = &m_target;
        m_animator.Options().AnimationTime = 60;
    }

    // Declared before the animator, so it is destroyed after it and the Target pointer stays valid
    // for the animator's whole life.
    QWidget m_target;
    TMenuAnimator m_animator;
};

TEST_F(MenuAnimatorRun, EndsExactlyAtTheEndValueAndFinishesOnce)
{
    QSignalSpy steps(&m_animator, &TMenuAnimator::OnAnimation);
    QSignalSpy finished(&m_animator, &TMenuAnimator::OnFinishAnimation);
    ASSERT_TRUE(m_animator.Animate(100, 401));
    // A second animation while one runs is refused and changes nothing.
    EXPECT_FALSE(m_animator.Animate(10, 20));
    EXPECT_FALSE(m_animator.CanAnimate());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(m_target.width(), 401);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_GE(steps.count(), 1);
    EXPECT_TRUE(m_animator.CanAnimate());
    // After the finish a new one starts.
    m_animator.Options().AnimationType = atHeight;
    ASSERT_TRUE(m_animator.Animate(50, 20));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(m_target.height(), 20);
}

TEST_F(MenuAnimatorRun, EqualEndsEndAtThatValue)
{
    QSignalSpy finished(&m_animator, &TMenuAnimator::OnFinishAnimation);
    m_animator.Options().AnimationType = atLeft;
    ASSERT_TRUE(m_animator.Animate(33, 33));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(m_target.x(), 33);
}

TEST(MenuAnimator, DestroyedMidAnimationRaisesNothingMore)
{
    QWidget target;
    int events = 0;
    {
        auto animator = std::make_unique<TMenuAnimator>();
        animator->Options().Target = &target;
        QObject::connect(animator.get(), &TMenuAnimator::OnAnimation, [&events] { ++events; });
        QObject::connect(animator.get(), &TMenuAnimator::OnFinishAnimation, [&events] { ++events; });
        // The animator dies at the end of this block before the event loop has run, so a count of
        // zero also shows that Animate raises nothing by itself.
        ASSERT_TRUE(animator->Animate(0, 100));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}
