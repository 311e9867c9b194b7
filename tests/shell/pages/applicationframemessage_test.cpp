/*
 * Exercises the message panels a page shows: their countdown, closing by the cross, layout, and
 * their binding to a task list. Each test gets its panel from ShowFrameMessage or ShowFrameTask on
 * a page that is already visible. A panel is first marked as released and is destroyed later by
 * the event loop, so the tests check isReleased at once and then wait for a QPointer to turn null.
 * A panel bound to a task list follows the run and becomes a success, error or warning panel, or
 * disappears.
 */
#include "pages_test_support.h"

#include "../../core/tasks/task_test_support.h"

#include "core/system/quelvarexception.h"
#include "core/tasks/tasklist.h"
#include "shell/controls/vistabutton.h"

#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <atomic>
#include <stdexcept>

using namespace pagestest;

namespace panelstest {

class Panels : public PageFixture
{
protected:
    // The page is shown before a test body runs, because the tests compare positions and sizes of
    // panels laid out in it.
    Panels() { showPage(); }

    // Sends the move straight to the widget, so the result does not depend on where the real mouse
    // pointer is. The position is in the target's own coordinates and is mapped to the screen for
    // the event.
    void moveMouse(QWidget *target, QPoint pos)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    }
};

} // namespace panelstest

using namespace panelstest;

TEST_F(Panels, AutohideCountsDownThirtySixTicksThenGoes)
{
    QPointer<TApplicationFrameMessage> panel = page->ShowFrameMessage(fmtSuccess, "Saved", "done", 5000);
    // The delay is split into 36 ticks by integer division: 5000 / 36 gives 138 milliseconds.
    EXPECT_EQ(panel->countdownInterval(), 138);
    EXPECT_TRUE(panel->countdownRunning());
    EXPECT_EQ(panel->countdown(), 36);
    for (int tick = 1; tick <= 35; ++tick) {
        // Ticks are made by hand to avoid waiting five seconds. Each adds 10 degrees to the arc,
        // so tick 35 stands at 350, and the 36th would complete the circle and releases the panel.
        panel->countdownTick();
        ASSERT_EQ(panel->countdownArcAngle(), 10 * tick);
    }
    EXPECT_FALSE(panel->isReleased());
    panel->countdownTick();
    EXPECT_TRUE(panel->isReleased());
    EXPECT_TRUE(processUntil([&] { return panel.isNull(); }));

    // No delay: the panel stays; hovering over the cross stops a countdown for good.
    auto *stays = page->ShowFrameMessage(fmtWarning, "w", QString(), 0);
    EXPECT_FALSE(stays->countdownRunning());
    auto *hovered = page->ShowFrameMessage(fmtWarning, "w", QString(), 5000);
    // Five pixels from the right and the top edge lies within the cross; the point (10, 30) used
    // below lies outside it.
    moveMouse(hovered, QPoint(hovered->width() - 5, 5));
    EXPECT_TRUE(hovered->hover());
    EXPECT_FALSE(hovered->countdownRunning());
    moveMouse(hovered, QPoint(10, 30));
    EXPECT_FALSE(hovered->hover());
    // Leaving the cross ends the hover state but does not start the countdown again.
    EXPECT_FALSE(hovered->countdownRunning());
}

TEST_F(Panels, CrossCloseAfterThePress)
{
    QPointer<TApplicationFrameMessage> panel = page->ShowFrameMessage(fmtError, "e", QString(), 0);
    // Twenty pixels from the right edge is already beside the cross, so a full click there must do
    // nothing.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel->width() - 20, 5));
    EXPECT_FALSE(panel->isReleased());
    // The press alone closes, without a release of the button. The panel must still exist right
    // after it, since it is destroyed by the event loop and not inside its own mouse handler.
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel->width() - 5, 5));
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(processUntil([&] { return panel.isNull(); }));
}

TEST_F(Panels, KindsUnknownTypeTallTextAndButtons)
{
    auto *panel = page->ShowFrameMessage(fmtWarning, "Title", "short", 0);
    expectRaises<QuelvarException>([&] { panel->setMessageType(7); }, "unknown message type", "7");
    expectRaises<QuelvarException>([&] { panel->setMessageType(-1); }, "unknown message type", "-1");
    // A short text gives a height of 48; more lines make the panel grow beyond it.
    EXPECT_EQ(panel->height(), 48);

    panel->setDescription("one<br>two<br>three<br>four<br>five");
    EXPECT_GT(panel->height(), 48);

    // A button beside a short text; a long text pushes it onto its own row.
    panel->setDescription("short");
    TVistaButton *button = panel->AddButton("Retry", 1, {});
    EXPECT_EQ(button->width(), 90);
    const int beside = panel->height();
    // While the text is short, the button stays in the upper part of the panel, with its right
    // edge 20 pixels from the panel's edge.
    EXPECT_LT(button->y(), 25);
    EXPECT_EQ(button->x() + button->width(), panel->width() - 20);
    // 20 times 19 characters, enough to wrap. The button then moves below the text, and the panel
    // grows by more than the button's height.
    panel->setDescription(QString("a long description ").repeated(20));
    EXPECT_GT(button->y(), 30);
    EXPECT_GT(panel->height(), beside + button->height());
}

TEST_F(Panels, LineBreaksOfTheDescriptionAreLinesOfThePanel)
{
    // The same five problems in one line, then one a line as the pages list them.
    auto *panel = page->ShowFrameMessage(fmtInvParam, "One or more invalid parameters:", "a b c d e", 0);
    const int oneLine = panel->height();
    const struct {
        const char *separator;
    } cases[] = {{"\r\n"}, {"\n"}};
    for (const auto &c : cases) {
        panel->setDescription(QStringList{"a", "b", "c", "d", "e"}.join(QLatin1String(c.separator)));
        // Five lines add four to the single one. Only more than two line heights are demanded,
        // which leaves room for spare height in the one-line panel.
        EXPECT_GT(panel->height(), oneLine + 2 * panel->fontMetrics().height()) << c.separator;
    }
}

TEST_F(Panels, TaskEndsAsSuccessOrDisappears)
{
    // With a success title the finished run turns the panel into a success message; with an empty
    // title the panel is released instead.
    for (const QString &successTitle : {QStringLiteral("Exported"), QString()}) {
        SCOPED_TRACE(successTitle.toStdString());
        TTaskList list;
        list.AddTask([](TTaskItem *, const std::any &) {}, "Step one", 50);
        list.AddTask([](TTaskItem *, const std::any &) {}, "Step two", 50);
        QPointer<TApplicationFrameMessage> panel =
            page->ShowFrameTask(&list, true, successTitle, "see <b>file</b>", 3000, "Failed");
        EXPECT_EQ(panel->MessageType(), fmtTask);
        EXPECT_EQ(panel->height(), 48);
        EXPECT_TRUE(panel->abortButton()->isVisibleTo(panel));
        // The checks follow directly, without running events, so Start must have finished both
        // tasks and updated the panel by the time it returns.
        list.Start();
        if (successTitle.isEmpty()) {
            EXPECT_TRUE(panel->isReleased());
            EXPECT_TRUE(processUntil([&] { return panel.isNull(); }));
        } else {
            EXPECT_EQ(panel->MessageType(), fmtSuccess);
            EXPECT_EQ(panel->Title(), successTitle);
            EXPECT_EQ(panel->Description(), "see <b>file</b>");
            // The delay given to ShowFrameTask starts to count only now, as 36 ticks of 83
            // milliseconds.
            EXPECT_EQ(panel->countdownInterval(), 3000 / 36);
            // The panel lets go of the list when the run ends, so the list may be destroyed at the
            // end of this pass while the panel stays.
            EXPECT_EQ(panel->TaskList(), nullptr);
            EXPECT_FALSE(panel->progressBar()->isVisibleTo(panel));
        }
    }
}

// A stopped run is no failure: its panel is a warning with the abort texts.
TEST_F(Panels, FailureShowsTheMessageAsTextAndAbortHasItsTexts)
{
    TTaskList failing;
    failing.AddTask([](TTaskItem *, const std::any &) { throw std::runtime_error("cannot open a<b>.fmb"); }, "s", 1);
    auto *failed = page->ShowFrameTask(&failing, false, "ok", QString(), 0, "Export failed");
    // The failure reaches the caller as an exception and is shown in the panel as well.
    EXPECT_THROW(failing.Start(), std::exception);
    EXPECT_EQ(failed->MessageType(), fmtError);
    EXPECT_EQ(failed->Title(), "Export failed");
    // The text of an exception is escaped, because the description is shown as markup and a<b>
    // would otherwise be read as a tag. The success text above is passed on with its tags intact.
    EXPECT_EQ(failed->Description(), "cannot open a&lt;b&gt;.fmb");

    // Empty abort texts stand for the defaults; given texts replace them.
    const struct
    {
        QString title, text, expectedTitle, expectedText;
    } cases[] = {
        {{}, {}, "Task aborted .. ", "The task was canceled by the user."},
        {"Stopped", "Nothing was written.", "Stopped", "Nothing was written."},
    };
    for (const auto &c : cases) {
        TTaskList list;
        // The first task stops its own list while a second one is still waiting, so the run ends
        // as stopped and not as finished.
        list.AddTask([&list](TTaskItem *, const std::any &) { list.Stop(); }, "first", 1);
        list.AddTask([](TTaskItem *, const std::any &) {}, "second", 1);
        auto *panel = page->ShowFrameTask(&list, true, "ok", QString(), 0, "err", c.title, c.text);
        list.StartAsync();
        // The run is asynchronous, so the change of kind is awaited with a limit. The delay of 0
        // keeps the panel from hiding before it is checked.
        ASSERT_TRUE(processUntil([&] { return panel->MessageType() == fmtWarning; }, 10000));
        EXPECT_EQ(panel->Title(), c.expectedTitle);
        EXPECT_EQ(panel->Description(), c.expectedText);
        // The list is a local of this pass and must not be destroyed while its run is still
        // ending.
        list.WaitForFinish(true);
    }
}

TEST_F(Panels, PauseOnlyWhileRunningAndTaskListFreedTakesThePanel)
{
    auto list = std::make_unique<TTaskList>();
    // Holds the task inside its run until the test opens it, so pausing and resuming happen at a
    // known moment. The flag below is atomic because the task sets it while the test is polling
    // it.
    tasktest::Gate gate;
    std::atomic<bool> entered = false;
    list->AddTask(
        [&](TTaskItem *, const std::any &) {
            entered = true;
            gate.wait();
        },
        "waiting", 1);
    QPointer<TApplicationFrameMessage> panel = page->ShowFrameTask(list.get(), true);
    TVistaButton *pause = panel->pauseButton();
    // Before the start there is nothing to pause: the click changes neither the list nor the
    // caption.
    pause->Click();
    EXPECT_FALSE(list->Paused());
    EXPECT_EQ(pause->Caption(), "Pause");

    list->StartAsync();
    // Waits until the task is really running, since a click made too early would be ignored like
    // the one above.
    ASSERT_TRUE(processUntil([&] { return entered.load(); }, 100000));
    pause->Click();
    EXPECT_TRUE(list->Paused());
    EXPECT_EQ(pause->Caption(), "Resume");
    EXPECT_EQ(pause->ImageIndex(), 37);
    EXPECT_TRUE(panel->progressPaused());
    EXPECT_TRUE(panel->taskCaption().startsWith("[** PAUSED! **]"));
    pause->Click();
    EXPECT_FALSE(list->Paused());
    EXPECT_EQ(pause->Caption(), "Pause");
    EXPECT_EQ(pause->ImageIndex(), 38);
    EXPECT_FALSE(panel->progressPaused());
    gate.open();
    // The task refers to the gate and the flag, which are destroyed before the list, so the run
    // has to end here.
    list->WaitForFinish(true);

    // Freed while the panel still shows the task: the panel goes with it.
    auto idle = std::make_unique<TTaskList>();
    QPointer<TApplicationFrameMessage> bound = page->ShowFrameTask(idle.get(), true);
    idle.reset();
    EXPECT_TRUE(processUntil([&] { return bound.isNull(); }));
}
