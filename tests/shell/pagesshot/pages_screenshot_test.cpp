// The pages' panels and bars as their user sees them, shown by the test front end
// and written to "screenshots/panels.png" below the build folder.
#include "../../core/tasks/task_test_support.h"
#include "core/tasks/tasklist.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/pages/framebars.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

namespace {

class ShotModule : public TApplicationModule
{
    Q_OBJECT
public:
    explicit ShotModule(TApplicationManager *owner) : TApplicationModule(owner) {}
};

// A page that takes every bar and stacks them at its top.
class ShotPage : public TApplicationFrame, public IApplicationFrameExtensionFind,
                 public IApplicationFrameExtensionReplace, public IApplicationFrameExtensionGoto
{
    Q_OBJECT
public:
    explicit ShotPage(TApplicationModule *owner) : TApplicationFrame(owner)
    {
        m_bars = new QVBoxLayout(ClientWidget());
        m_bars->setContentsMargins(0, 0, 0, 0);
        m_bars->setSpacing(2);
        // The stretch stays the last item and takes up the spare height, which holds the bars
        // together at the top.
        m_bars->addStretch();
    }

    bool CanFind() override { return true; }
    bool ShowFindDialog(TFrameFindDialog *bar) override { return dock(bar); }
    bool FindFromStart(const QString &, bool, bool, TFrameFindDialog *) override { return false; }
    void FindNext() override {}
    bool FindNextText(const QString &, bool, bool, TFrameFindDialog *) override { return false; }
    void FindPrevious() override {}
    bool FindPreviousText(const QString &, bool, bool, TFrameFindDialog *) override { return false; }
    void FindDialogClosed(TFrameFindDialog *) override {}
    bool CanReplace() override { return true; }
    bool ShowReplaceDialog(TFrameReplaceDialog *bar) override { return dock(bar); }
    void ReplaceAll(const QString &, const QString &, bool, bool, TFrameReplaceDialog *) override {}
    void ReplaceDialogClosed(TFrameReplaceDialog *) override {}
    bool CanGoto() override { return true; }
    bool ShowGotoDialog(TFrameGotoDialog *bar) override { return dock(bar); }
    void GotoLine(int, TFrameGotoDialog *) override {}
    void GotoDialogClosed(TFrameGotoDialog *) override {}

private:
    // Inserts the bar just before the stretch. With the stretch alone the count is 1 and the first
    // bar goes to index 0; the next finds a count of 2 and goes to index 1, so bars stack in the
    // order they are opened. Returning true tells the caller that the page took the bar.
    bool dock(TFrameBar *bar)
    {
        m_bars->insertWidget(m_bars->count() - 1, bar);
        return true;
    }
    QVBoxLayout *m_bars;
};

} // namespace

TEST(PagesScreenshot, PanelsAndBars)
{
    // Declared first, so the folder is removed after everything else in the test is gone.
    QTemporaryDir registry;
    // Has to be set before the settings are created, so that they can pick up the temporary folder
    // instead of the user's own.
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toLocal8Bit());
    CreateQvarSettings();
    {
        // The inner block ends the life of the manager, window and task list before the settings
        // are destroyed below.
        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(960, 760);
        auto *module = TApplicationModule::create<ShotModule>(&manager);
        auto *page = TApplicationFrame::create<ShotPage>(module);
        page->setTitle(QStringLiteral("Panels and bars"));
        page->Show();

        OpenFrameFindDialog(page)->cbFind->setEditText(QStringLiteral("WHEN-BUTTON-PRESSED"));
        // Switches a find bar to filter mode, so that this form of the bar is in the picture too.
        TFrameFindDialog *filter = OpenFrameFindDialog(page);
        filter->setMode(fdFilter);
        OpenFrameReplaceDialog(page);
        OpenFrameGotoDialog(page)->edLine->setValue(40);

        page->ShowFrameMessage(fmtWarning, QStringLiteral("Unsaved changes"),
                               QStringLiteral("The module <i>emp.fmb</i> has changes that are not saved."), 0);
        // The message text is rich text, so the angle brackets of the file name are escaped;
        // written plainly, the b would be read as a tag.
        page->ShowFrameMessage(fmtError, QStringLiteral("Could not open"),
                               QStringLiteral("cannot open a&lt;b&gt;.fmb"), 0);
        page->ShowFrameMessage(fmtSuccess, QStringLiteral("Report written"),
                               QStringLiteral("See <a href=\"http://example.org\">the report</a>."), 5000);
        TApplicationFrameMessage *withButtons = page->ShowFrameMessage(
            fmtInvParam, QStringLiteral("Invalid parameter"),
            QStringLiteral("▸ The folder does not exist<br>▸ No file mask given"), 0);
        withButtons->AddButton(QStringLiteral("Retry"), 1, {});
        withButtons->AddButton(QStringLiteral("Settings"), 2, {});

        // A task under way, paused by its Pause button.
        TTaskList list;
        // Keeps the first task running until the picture has been taken. Without it the task could
        // finish at once and leave no progress to show.
        tasktest::Gate gate;
        // Written by the task and read by the test's own thread while both run, hence atomic.
        std::atomic<bool> entered = false;
        list.AddTask(
            [&](TTaskItem *, const std::any &) {
                entered = true;
                gate.wait();
            },
            QStringLiteral("Exporting emp.fmb"), 40);
        // Waits behind the blocked first task, so the list still has work left when it is paused.
        list.AddTask([](TTaskItem *, const std::any &) {}, QStringLiteral("Writing the report"), 60);
        TApplicationFrameMessage *task = page->ShowFrameTask(&list, true);
        list.StartAsync();
        // Events are processed while waiting, so the front end stays responsive. The bound on the
        // rounds turns a task that does not start into a failed assertion instead of an endless
        // loop.
        for (int round = 0; round < 100000 && !entered; ++round)
            QCoreApplication::processEvents();
        ASSERT_TRUE(entered.load());
        // Clicked after the first task has entered, so the pause meets a list that is really under
        // way; the next line confirms that the button reached the list.
        task->pauseButton()->Click();
        ASSERT_TRUE(list.Paused());

        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // The panels measure their texts at their final width once shown.
        window.resize(960, 760);
        QCoreApplication::processEvents();
        // The build folder macro is a string literal, joined with the folder name at compile time.
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        // Also succeeds if the folder is there from an earlier run.
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/panels.png");
        // Renders the window with its child widgets into a pixmap; the png ending of the file name
        // selects the format.
        ASSERT_TRUE(window.grab().save(file));
        std::printf("panels: %s\n", qPrintable(file));

        // The second click lifts the pause. Then the gate opens and the first task can return, and
        // the wait comes last: waiting with the gate still shut would leave the task blocked. The
        // tasks capture local variables by reference, so they must be finished before the block
        // ends.
        task->pauseButton()->Click();
        gate.open();
        list.WaitForFinish(true);
    }
    DestroyQvarSettings();
    // Removes the variable so that later tests in the same process do not look in the deleted
    // folder.
    qunsetenv("QUELVAR_REGISTRY_DIR");
}

#include "pages_screenshot_test.moc"
