// The module log model (IDs, counters, progress, removal, clear, export) and
// the ModuleLog library through scripts run by a module.
#include "runtime_test_support.h"

#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "script/runtime/modulelog/modulelog.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using runtimetest::ScriptModuleTest;
using runtimetest::noneLine;

namespace modulelogtest {

// Matches a braced GUID in upper-case hex digits: 32 digits, 4 dashes and 2 braces, 38 characters
// in all. It has no anchors, so it can be joined into longer patterns.
const QString Guid = QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");

// What a receiver on the main thread was told, in order.
struct Change
{
    // Null for changes that concern the whole log, such as a clear. After a removal or a clear the
    // entry is gone, so the pointer may be compared but not followed.
    TModuleLogEntry *item;
    TModuleLogChangeType type;
    bool onMainThread;
};

// Tests build entries with task() and call receive() once the changes they want to record begin.
// From then on each change adds one element to m_changes and one to m_readTexts, so the two lists
// run in step.
class ModuleLogTest : public ::testing::Test
{
protected:
    // Exports read the picture location from the settings.
    void SetUp() override { CreateQvarSettings(); }
    void TearDown() override { DestroyQvarSettings(); }

    // A task entry at the top level with a status and a progress.
    TModuleLogEntry *task(TModuleLogTaskStatus status, int progress, const QString &id = QString())
    {
        // The entry starts as mltsInit, and SetTaskProgress then moves it to the wanted status.
        // This is the path that updates the log's counters and overall progress.
        TModuleLogEntry *entry = m_log.AddTaskItem(id, QString(), QStringLiteral("t"), QString(), mliNone);
        entry->SetTaskProgress(status, QString(), QString(), progress);
        return entry;
    }

    // A receiver on the main thread that reads the log as a pane does.
    void receive()
    {
        // The receiver calls back into the log while it is being told of a change, so delivery
        // must not hold a lock that these reads would wait for.
        m_log.SetOnItemChanged([this](TModuleLog *log, TModuleLogEntry *item, TModuleLogChangeType type) {
            m_changes.append({item, type, QThread::currentThread() == QCoreApplication::instance()->thread()});
            // A removed entry is not read. For it, and for changes without an entry, the number of
            // entries in the log is recorded instead.
            m_readTexts.append(item && type != mlcRemoved ? item->Text() : QString::number(log->Count()));
        });
    }

    shelltest::TemporaryRegistry m_registry;
    TModuleLog m_log;
    QList<Change> m_changes;
    QStringList m_readTexts;
    testsupport::TempDir m_files;
};

} // namespace modulelogtest

using modulelogtest::Guid;
using modulelogtest::ModuleLogTest;

TEST_F(ModuleLogTest, GeneratedIdsNameTheLogAndTheEntry)
{
    // The log's own ID is a backslash followed by a GUID. Entry IDs are built on top of it like a
    // path.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\\\") + Guid + QLatin1Char('$')).match(m_log.ID()).hasMatch())
        << m_log.ID().toStdString();
    // An empty ID asks for a generated one, and an empty parent ID puts the entry at the top
    // level.
    TModuleLogEntry *entry = m_log.AddTaskItem(QString(), QString(), QStringLiteral("x"), QString(), mliNone);
    const QString id = entry->ID();
    // Two backslashes and two GUIDs of 38 characters each make 78.
    EXPECT_EQ(id.size(), 1 + 38 + 1 + 38);
    EXPECT_TRUE(id.startsWith(m_log.ID() + QLatin1Char('\\'))) << id.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\\\") + Guid + QStringLiteral("\\\\") + Guid + QLatin1Char('$'))
                    .match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(m_log.GetItemByID(id), entry);
    // In C++ the parent of a top-level entry is the log itself, while a script sees nil for it.
    EXPECT_EQ(entry->Parent(), &m_log);
    EXPECT_EQ(entry->hostClassName(), QStringLiteral("TModuleLogTaskItem"));
    EXPECT_EQ(m_log.AddInfoItem(QStringLiteral("i"), id, QString(), QString(), mliNone)->hostClassName(),
              QStringLiteral("TModuleLogInfo"));
    // The log itself is not in the dictionary.
    EXPECT_EQ(m_log.GetItemByID(m_log.ID()), nullptr);
}

TEST_F(ModuleLogTest, FailedAddsLeaveTheLogAsItWas)
{
    // One completed task gives a count of 1, one success and a progress of 100, which is the state
    // that every failure below must leave behind.
    task(mltsCompleted, 0, QStringLiteral("A"));
    // The progress check catches a task counted too early: a second one that never arrived would
    // halve 100 to 50.
    const auto unchanged = [this](const char *what) {
        EXPECT_EQ(m_log.Count(), 1) << what;
        EXPECT_EQ(m_log.TaskItemCount(), 1) << what;
        EXPECT_EQ(m_log.LogSuccess(), 1) << what;
        EXPECT_EQ(m_log.Progress(), 100) << what;
    };
    runtimetest::expectRaises<SystemException>(
        [&] { m_log.AddTaskItem(QStringLiteral("B"), QStringLiteral("nowhere"), QString(), QString(), mliNone); },
        QStringLiteral("Parent with the given ID was not found"));
    unchanged("unknown parent");
    // The refused entry must not be left in the ID dictionary either, or its ID would stay taken.
    EXPECT_EQ(m_log.GetItemByID(QStringLiteral("B")), nullptr);
    runtimetest::expectRaises<SystemException>(
        [&] { m_log.AddTaskItem(QStringLiteral("A"), QString(), QString(), QString(), mliNone); },
        QStringLiteral("Duplicates not allowed"));
    unchanged("duplicate");
    // IDs are exact: another case is another entry.
    EXPECT_NE(m_log.AddInfoItem(QStringLiteral("a"), QStringLiteral("A"), QString(), QString(), mliNone), nullptr);
    // Still the first entry: adding "a" did not replace "A". Since "a" is its child and an info
    // entry, the log's Count and TaskItemCount both stay at 1 in the last check.
    TModuleLogEntry *entry = m_log.GetItemByID(QStringLiteral("A"));
    // The status is checked before it is stored, so the entry keeps mltsCompleted and the success
    // counter does not move.
    runtimetest::expectRaises<SystemException>([&] { entry->SetStatus(6); }, QStringLiteral("invalid/unknown task status"));
    EXPECT_EQ(entry->Status(), mltsCompleted);
    unchanged("bad status");
}

// Each counter tells how many tasks are in its status now, not how often the status was set. A
// change has to take the old status out of its counter before it counts the new one.
TEST_F(ModuleLogTest, StatusChangesMoveTheCounters)
{
    struct Case
    {
        QList<TModuleLogTaskStatus> statuses;
        int success, errors, warnings, infos;
        TModuleLogIcon icon;
    };
    // Completed followed by error leaves 0 successes and 1 error, and completed set twice counts
    // once. Going back to mltsInit lowers the error counter but leaves the error icon in place,
    // while mltsProcessing brings its own icon.
    const QList<Case> cases{
        {{mltsCompleted, mltsError}, 0, 1, 0, 0, mliError},
        {{mltsCompleted, mltsCompleted}, 1, 0, 0, 0, mliSuccess},
        {{mltsCompletedWarning, mltsProcessing}, 0, 0, 0, 0, mliProcessing},
        {{mltsCompletedInfo}, 0, 0, 0, 1, mliInfo},
        {{mltsError, mltsInit}, 0, 0, 0, 0, mliError},
        {{mltsProcessing, mltsCompletedWarning}, 0, 0, 1, 0, mliWarning},
    };
    for (const Case &c : cases) {
        // A log of its own for each case, so that the counters start at zero.
        TModuleLog log;
        TModuleLogEntry *entry = log.AddTaskItem(QString(), QString(), QString(), QString(), mliNone);
        EXPECT_EQ(entry->Status(), mltsInit);
        for (TModuleLogTaskStatus status : c.statuses)
            entry->SetTaskProgress(status, QStringLiteral("s"), QString(), 0);
        SCOPED_TRACE(c.statuses.size());
        EXPECT_EQ(log.LogSuccess(), c.success);
        EXPECT_EQ(log.LogErrors(), c.errors);
        EXPECT_EQ(log.LogWarnings(), c.warnings);
        EXPECT_EQ(log.LogInfos(), c.infos);
        EXPECT_EQ(entry->StatusIcon(), c.icon);
    }
    // Info entries keep no counters.
    TModuleLogEntry *info = m_log.AddInfoItem(QString(), QString(), QString(), QString(), mliNone);
    info->SetTaskProgress(mltsError, QString(), QString(), 0);
    EXPECT_EQ(m_log.LogErrors(), 0);
    // The icon follows the status for info entries too; only the counting is left out.
    EXPECT_EQ(info->StatusIcon(), mliError);
}

TEST_F(ModuleLogTest, OverallProgressIsTheMeanOfTheTasksRoundedHalfToEven)
{
    struct Task
    {
        TModuleLogTaskStatus status;
        int progress;
    };
    struct Case
    {
        QList<Task> tasks;
        QList<Task> infos;
        int expected;
    };
    // Progress is limited to 0 to 100, an initial task counts as 0 and a finished one as 100,
    // whether it succeeded or failed. So 150 and an initial task at 80 give (100 + 0) / 2 = 50,
    // and -5 with a failed task gives (0 + 100) / 2 = 50. Of the two halves, 37.5 goes up to 38
    // and 22.5 down to 22, because a half goes to the even neighbour. Without tasks the result is
    // 0.
    const QList<Case> cases{
        {{}, {}, 0},
        {{{mltsProcessing, 150}, {mltsInit, 80}}, {}, 50},
        {{{mltsProcessing, 25}, {mltsProcessing, 50}}, {}, 38},
        {{{mltsProcessing, 25}, {mltsProcessing, 20}}, {}, 22},
        {{{mltsProcessing, -5}, {mltsError, 0}}, {}, 50},
        // Only task entries are counted, so only they add to the sum.
        {{{mltsProcessing, 50}}, {{mltsCompleted, 0}, {mltsProcessing, 100}}, 50},
        {{}, {{mltsCompleted, 0}}, 0},
    };
    for (const Case &c : cases) {
        TModuleLog log;
        for (const Task &t : c.tasks)
            log.AddTaskItem(QString(), QString(), QString(), QString(), mliNone)->SetTaskProgress(t.status, {}, {}, t.progress);
        // The infos are added after the tasks and given progress of their own. Were they counted,
        // the case with one task at 50 and two infos at 100 would give 83.
        for (const Task &t : c.infos)
            log.AddInfoItem(QString(), QString(), QString(), QString(), mliNone)->SetTaskProgress(t.status, {}, {}, t.progress);
        EXPECT_EQ(log.Progress(), c.expected) << c.tasks.size() << " tasks, " << c.infos.size() << " infos";
    }
}

TEST_F(ModuleLogTest, RemovingASubtreeTakesOutItsIdsTasksAndProgressButNotItsCounters)
{
    task(mltsCompleted, 0, QStringLiteral("keep"));
    TModuleLogEntry *top = task(mltsCompleted, 0, QStringLiteral("top"));
    TModuleLogEntry *child = m_log.AddTaskItem(QStringLiteral("child"), top, QString(), QString(), mliNone);
    child->SetTaskProgress(mltsError, QString(), QString(), 0);
    m_log.AddInfoItem(QStringLiteral("grandchild"), child, QString(), QString(), mliNone);
    // The info entry is not counted as a task. All three tasks are finished, so the progress is
    // 100 both before and after the removal.
    ASSERT_EQ(m_log.TaskItemCount(), 3);
    ASSERT_EQ(m_log.Progress(), 100);
    // Starts recording only now, so the entries added above do not show up in m_changes.
    receive();
    // The cast chooses the overload that takes an entry, since a bare nullptr could also stand for
    // the text parameter. Neither failed removal sends a notification, as the size check on
    // m_changes shows.
    EXPECT_FALSE(m_log.RemoveItem(static_cast<TModuleLogEntry *>(nullptr)));
    EXPECT_FALSE(m_log.RemoveItem(QStringLiteral("missing")));
    EXPECT_TRUE(m_log.RemoveItem(QStringLiteral("top")));
    for (const char *id : {"top", "child", "grandchild"})
        EXPECT_EQ(m_log.GetItemByID(QString::fromLatin1(id)), nullptr) << id;
    EXPECT_EQ(m_log.Count(), 1);
    EXPECT_EQ(m_log.TaskItemCount(), 1);
    EXPECT_EQ(m_log.Progress(), 100);
    // The counters go on telling what has happened: "keep" and "top" as successes, "child" as an
    // error, although only "keep" is left.
    EXPECT_EQ(m_log.LogSuccess(), 2);
    EXPECT_EQ(m_log.LogErrors(), 1);
    // The receiver hears of the top entry alone, not of each entry below it. The second change is
    // for the log's overall progress and carries no entry.
    ASSERT_EQ(m_changes.size(), 2);
    EXPECT_EQ(m_changes.at(0).type, mlcRemoved);
    EXPECT_EQ(m_changes.at(1).type, mlcProgressChanged);
    EXPECT_EQ(m_changes.at(1).item, nullptr);
}

TEST_F(ModuleLogTest, ClearResetsEverythingButTheModeAndArmsTheFirstEntry)
{
    // A new log is not armed; only Clear sets the flag.
    EXPECT_FALSE(m_log.FirstEntry());
    task(mltsCompleted, 0);
    task(mltsError, 0);
    m_log.SetDisplayMode(mldmHide);
    // Hiding is stored as mldmNever, which is the value that has to survive the clear.
    EXPECT_EQ(m_log.DisplayMode(), mldmNever);
    m_log.Clear();
    EXPECT_TRUE(m_log.FirstEntry());
    EXPECT_EQ(m_log.Count(), 0);
    EXPECT_EQ(m_log.TaskItemCount(), 0);
    EXPECT_EQ(m_log.LogSuccess() + m_log.LogErrors() + m_log.LogWarnings() + m_log.LogInfos(), 0);
    EXPECT_EQ(m_log.DisplayMode(), mldmNever);
    // Two unfinished tasks must give 0. Had the sum of 200 from the cleared tasks remained, the
    // mean would be 100.
    task(mltsInit, 0);
    task(mltsProcessing, 0);
    EXPECT_EQ(m_log.Progress(), 0);
}

TEST_F(ModuleLogTest, PlainSettersEncodeAndHtmlSettersStoreAsGiven)
{
    // The add functions take text and note as ready HTML, like the setters with HTML in their
    // names. Only SetText and SetData encode what they are given.
    TModuleLogEntry *entry = m_log.AddTaskItem(QString(), QString(), QStringLiteral("<b>as given</b>"), QStringLiteral("<i>"),
                                               mliNone);
    EXPECT_EQ(entry->Text(), QStringLiteral("<b>as given</b>"));
    EXPECT_EQ(entry->Note(), QStringLiteral("<i>"));
    entry->SetText(QStringLiteral("a<b"));
    EXPECT_EQ(entry->Text(), QStringLiteral("a&lt;b"));
    entry->SetTextHTML(QStringLiteral("a<b>c</b>"));
    EXPECT_EQ(entry->Text(), QStringLiteral("a<b>c</b>"));
    entry->SetData(3, QStringLiteral("x&y"));
    entry->SetDataHTML(4, QStringLiteral("x&amp;y"));
    // A data note is stored as given, although its setter has no HTML in its name.
    entry->SetDataNote(5, QStringLiteral("<n>"));
    EXPECT_EQ(entry->Data(3), QStringLiteral("x&amp;y"));
    EXPECT_EQ(entry->Data(4), QStringLiteral("x&amp;y"));
    EXPECT_EQ(entry->DataNote(5), QStringLiteral("<n>"));
}

TEST_F(ModuleLogTest, ChangesFromAnotherThreadReachTheReceiverOnTheMainThread)
{
    receive();
    std::atomic<bool> done{false};
    // Written by the worker and read here only after join(), so it needs no lock of its own.
    TModuleLogEntry *entry = nullptr;
    std::thread worker([&] {
        entry = m_log.AddTaskItem(QStringLiteral("w"), QString(), QString(), QString(), mliNone);
        entry->SetText(QStringLiteral("changed"));
        entry->SetTaskProgress(mltsProcessing, QString(), QString(), 10);
        m_log.Clear();
        done.store(true);
    });
    // Meanwhile the main thread reads the log: it waits for the lock only
    // while it keeps delivering the worker's hand-offs.
    while (!done.load())
        EXPECT_GE(m_log.Count(), 0);
    worker.join();
    // One change for each call the worker makes. Setting status and progress together counts as a
    // single mlcProgressChanged.
    const QList<TModuleLogChangeType> expected{mlcAdded, mlcChanged, mlcProgressChanged, mlcCleared};
    ASSERT_EQ(m_changes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_changes.at(i).type, expected.at(i)) << i;
        EXPECT_TRUE(m_changes.at(i).onMainThread) << i;
    }
    // Only the address is compared, because the clear has already destroyed the entry.
    EXPECT_EQ(m_changes.at(0).item, entry);
    EXPECT_EQ(m_changes.at(3).item, nullptr);
    // The first text is still empty although the worker sets it right after the add. The worker
    // therefore waits until the receiver has returned before it goes on; otherwise "changed" could
    // be read here. The last element is the number of entries after the clear.
    EXPECT_EQ(m_readTexts, (QStringList{QString(), QStringLiteral("changed"), QStringLiteral("changed"), QStringLiteral("0")}));
}

TEST_F(ModuleLogTest, ABatchReceiverGetsCopiesOfAnotherThreadsChangesInOrder)
{
    QList<std::vector<TModuleLogChange>> batches;
    QList<bool> checkedOnMainThread;
    // The first function checks each change on the thread that makes it and may throw back into
    // that call. The second receives the queued copies on the main thread.
    m_log.SetOnItemsChanged(
        {[&](const TModuleLogChange &change) {
             checkedOnMainThread.append(QThread::currentThread() == QCoreApplication::instance()->thread());
             if (change.entry.icon == mliBug)
                 throw SystemException(QStringLiteral("no bugs"));
         },
         [&](const std::vector<TModuleLogChange> &changes) { batches.append(changes); }});
    TModuleLogEntry *a = nullptr;
    TModuleLogEntry *b = nullptr;
    QString raised;
    std::thread worker([&] {
        a = m_log.AddTaskItem(QStringLiteral("a"), QString(), QStringLiteral("one"), QStringLiteral("n"), mliNone);
        a->SetText(QStringLiteral("two"));
        b = m_log.AddInfoItem(QStringLiteral("b"), a, QStringLiteral("child"), QString(), mliDoc);
        a->SetTaskProgress(mltsCompleted, QStringLiteral("done"), QString(), 100);
        // The exception has to be caught inside the worker, because one that leaves a
        // std::thread's function ends the program.
        try {
            a->SetIcon(mliBug);
        } catch (const SystemException &e) {
            raised = e.message();
        }
        // This also removes b, which lies below a. The queued copies must therefore carry all that
        // the receiver needs.
        m_log.RemoveItem(a);
    });
    // The main thread delivers nothing meanwhile: every change waits in one batch.
    worker.join();
    EXPECT_TRUE(batches.isEmpty());
    EXPECT_EQ(raised, QStringLiteral("no bugs"));
    // All checks so far ran on the worker, although none of its changes has been delivered yet.
    EXPECT_FALSE(checkedOnMainThread.contains(true));
    // Hands over everything queued in one call, without running the event loop.
    m_log.DeliverChanges();
    ASSERT_EQ(batches.size(), 1);
    const std::vector<TModuleLogChange> &changes = batches.first();
    struct Expected
    {
        // By the time the batch is delivered both entries have been removed, so these pointers
        // serve only to tell entries apart.
        const TModuleLogEntry *item;
        const TModuleLogEntry *parent;
        TModuleLogChangeType type;
        QString text;
        TModuleLogIcon icon;
        // The counts as they were right after the change in question, not as they are on delivery.
        int tasks, success, progress;
    };
    // The info entry b leaves the task count at 1. Completing a raises the successes to 1 and the
    // progress to 100. Removing a takes the tasks and the progress to 0 but leaves the success in
    // place, and the copy for a removal has no text or icon.
    const QList<Expected> expected{
        {a, &m_log, mlcAdded, QStringLiteral("one"), mliNone, 1, 0, 0},
        {a, &m_log, mlcChanged, QStringLiteral("two"), mliNone, 1, 0, 0},
        {b, a, mlcAdded, QStringLiteral("child"), mliDoc, 1, 0, 0},
        {a, &m_log, mlcProgressChanged, QStringLiteral("two"), mliNone, 1, 1, 100},
        // The change is stored and shown although the check refused it.
        {a, &m_log, mlcChanged, QStringLiteral("two"), mliBug, 1, 1, 100},
        {a, &m_log, mlcRemoved, QString(), mliNone, 0, 1, 0},
        {nullptr, nullptr, mlcProgressChanged, QString(), mliNone, 0, 1, 0},
    };
    ASSERT_EQ(changes.size(), size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const TModuleLogChange &change = changes[size_t(i)];
        const Expected &e = expected.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(change.item, e.item);
        EXPECT_EQ(change.parent, e.parent);
        EXPECT_EQ(change.type, e.type);
        EXPECT_EQ(change.entry.text, e.text);
        EXPECT_EQ(change.entry.icon, e.icon);
        EXPECT_EQ(change.counts.tasks, e.tasks);
        EXPECT_EQ(change.counts.success, e.success);
        EXPECT_EQ(change.counts.progress, e.progress);
    }
    // Index 3 is the change that completed the task. Its status icon is set while its ordinary
    // icon is still mliNone, since the two are separate.
    EXPECT_EQ(changes[3].entry.statusText, QStringLiteral("done"));
    EXPECT_EQ(changes[3].entry.statusIcon, mliSuccess);

    // The pull the worker posted finds nothing left; a change on the main
    // thread reaches the receiver at once.
    QCoreApplication::processEvents();
    EXPECT_EQ(batches.size(), 1);
    m_log.Clear();
    ASSERT_EQ(batches.size(), 2);
    ASSERT_EQ(batches.last().size(), 1u);
    EXPECT_EQ(batches.last().front().type, mlcCleared);
    EXPECT_EQ(checkedOnMainThread.last(), true);

    // Without a receiver nothing is copied or queued.
    m_log.SetOnItemsChanged({});
    std::thread([&] { m_log.AddTaskItem(QString(), QString(), QString(), QString(), mliNone); }).join();
    QCoreApplication::processEvents();
    m_log.DeliverChanges();
    EXPECT_EQ(batches.size(), 2);
}

TEST_F(ModuleLogTest, AThreadThatFillsTheQueueWaitsUntilTheMainThreadTakesIt)
{
    // Enough for two full queues and ten changes more, so the worker has to wait for the main
    // thread on the way.
    constexpr int added = 2 * TModuleLog::MaxPendingChanges + 10;
    size_t largest = 0;
    QStringList texts;
    // The checking function is left empty, so this receiver takes batches without looking at
    // single changes.
    m_log.SetOnItemsChanged({{}, [&](const std::vector<TModuleLogChange> &changes) {
                                 largest = std::max(largest, changes.size());
                                 for (const TModuleLogChange &change : changes)
                                     texts.append(change.entry.text);
                             }});
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < added; ++i)
            m_log.AddInfoItem(QString(), QString(), QString::number(i), QString(), mliNone);
        done.store(true);
    });
    // The main thread takes the queue only when the worker waits for it.
    while (!done.load())
        EXPECT_GE(m_log.Count(), 0);
    worker.join();
    // Fetches the changes still queued after the worker's last wait.
    m_log.DeliverChanges();
    // Equality tells two things: no batch went over the limit, and at least one reached it.
    EXPECT_EQ(largest, size_t(TModuleLog::MaxPendingChanges));
    ASSERT_EQ(texts.size(), added);
    // The total shows that nothing was lost or doubled. The order is checked on every 997th text
    // and on the last one, which a step of 997 may miss.
    for (int i = 0; i < added; i += 997)
        EXPECT_EQ(texts.at(i), QString::number(i));
    EXPECT_EQ(texts.last(), QString::number(added - 1));
}

TEST_F(ModuleLogTest, ExportWritesEveryEntryOnceDepthFirstWithItsLevel)
{
    // X holds A, A holds B, and Y follows at the top level. Depth first means that B must be
    // written before Y.
    TModuleLogEntry *x = m_log.AddTaskItem(QStringLiteral("X"), QString(), QStringLiteral("X"), QString(), mliFileFMB);
    TModuleLogEntry *a = m_log.AddInfoItem(QStringLiteral("A"), x, QStringLiteral("A"), QString(), mliNone);
    // SetText stores this encoded, as "B&lt;1&gt;", so the two exports below show how a stored
    // fragment is treated in each form.
    m_log.AddInfoItem(QStringLiteral("B"), a, QString(), QString(), mliNone)->SetText(QStringLiteral("B<1>"));
    m_log.AddTaskItem(QStringLiteral("Y"), QString(), QStringLiteral("Y"), QString(), mliNone)->SetData(2, QStringLiteral("d&e"));
    // Each section lies between two equal marker lines. Header and footer are empty, so the output
    // is nothing but the content row, filled in once for each entry.
    const QString templ = m_files.write(QStringLiteral("rows.txt"),
                                        "===#HEADER#===\n===#HEADER#===\n"
                                        "===#CONTENTROW#===\n[{#ROWLEVELCLASS}|{#ROWCLASS}|{#FILENAME}|{#DATA2}|{#OBJECTIMAGE}{#OBJECTIMAGEURL}]\n"
                                        "===#CONTENTROW#===\n===#FOOTER#===\n===#FOOTER#===\n");
    const QString text = m_files.file(QStringLiteral("log.txt"));
    m_log.Save(text, templ);
    // The text form turns the stored HTML back into plain characters and indents the name by two
    // spaces a level. Rows end in CR LF although the template was written with LF.
    EXPECT_EQ(StringCollection->LoadStr(text),
              QStringLiteral("[lvl0|obj|X||]\r\n[lvl1|obj|  A||]\r\n[lvl2|obj|    B<1>||]\r\n[lvl0|obj|Y|d&e|]\r\n"));
    const QString html = m_files.file(QStringLiteral("log.HTML"));
    m_log.Save(html, templ);
    const QByteArray bytes = testsupport::readAll(html);
    // The HTML file starts with the three bytes of the UTF-8 byte order mark, which the comparison
    // below skips.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Stored fragments go into the HTML once.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              QStringLiteral("[lvl0|obj|X||]\r\n[lvl1|obj|A||]\r\n[lvl2|obj|B&lt;1&gt;||]\r\n[lvl0|obj|Y|d&amp;e|]\r\n"));
}

TEST_F(ModuleLogTest, TheExtensionChoosesTheForm)
{
    m_log.AddTaskItem(QStringLiteral("X"), QString(), QStringLiteral("first"), QString(), mliNone)->SetData(1, QStringLiteral("one"));
    struct Case
    {
        const char *name;
        const char *contains;
    };
    // Upper and lower case make no difference, and an unknown or absent extension falls back to
    // the text form, which joins the fields with " | ".
    const QList<Case> cases{{"a.html", "<html>"}, {"b.HTM", "<html>"},   {"c.TXT", "first | one"},
                            {"d.log", "first | one"}, {"e", "first | one"}, {"f.Xml", "<ModuleLog"}};
    for (const Case &c : cases) {
        const QString file = m_files.file(QString::fromLatin1(c.name));
        // An empty template name selects the built-in layout. No placeholder of it may be left
        // over in the file, whichever form was chosen.
        m_log.Save(file, QString());
        const QString content = StringCollection->LoadStr(file);
        EXPECT_TRUE(content.contains(QString::fromLatin1(c.contains))) << c.name << ": " << content.toStdString();
        EXPECT_FALSE(content.contains(QStringLiteral("{#"))) << c.name;
    }
    const QString xml = StringCollection->LoadStr(m_files.file(QStringLiteral("f.Xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Entry class=\"TModuleLogTaskItem\" ID=\"X\">"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Data1>one</Data1>"))) << xml.toStdString();
    // The XML form writes the status by name, not as a number.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Status>mltsInit</Status>"))) << xml.toStdString();
}

// --- The library ----------------------------------------------------------------

TEST_F(ScriptModuleTest, ModuleLogScriptsAddFindChangeAndRemoveEntries)
{
    // A failed ModuleLogFindItem leaves its variable as it was, so found still holds e after the
    // search for "none". Setting the progress of an unknown ID is ignored without an error, while
    // adding below an unknown parent raises one. The entry i is used again after its removal to
    // show that the script gets an error it can catch.
    ASSERT_TRUE(run(QStringLiteral(
        "var e := ModuleLogAddTaskItem('', '', 'first');\r\n"
        "LogAdd(e.ClassName);\r\n"
        "var found: TModuleLogEntry;\r\n"
        "LogAdd(ModuleLogFindItem(e.ID, found)); LogAdd(found.ID = e.ID);\r\n"
        "LogAdd(ModuleLogFindItem('none', found)); LogAdd(found.ID = e.ID);\r\n"
        "var i := e.AddInfoItem('child', 'c<1>', 'n', mliInfo);\r\n"
        "LogAdd(i.ClassName); LogAdd(i.Parent.ID = e.ID); LogAdd(i.Text); LogAdd(Ord(i.Icon));\r\n"
        "i.Text := 'a<b'; LogAdd(i.Text); i.TextHTML := '<b>x</b>'; LogAdd(i.TextHTML);\r\n"
        "LogAdd(Ord(e.Status));\r\n"
        "e.SetTaskProgress(mltsCompleted, 'done');\r\n"
        "LogAdd(Ord(e.Status)); LogAdd(Ord(e.StatusIcon)); LogAdd(e.Progress); LogAdd(e.StatusText);\r\n"
        "ModuleLogSetTaskProgress('nobody', mltsError, 'x');\r\n"
        "try LogAdd(e.Parent = nil); except LogAdd(GetError(ErrPlain)); end;\r\n"
        "LogAdd(ModuleLogRemoveItem('none')); LogAdd(ModuleLogRemoveItem(i));\r\n"
        "try LogAdd(i.Text); except LogAdd(GetError(ErrPlain)); end;\r\n"
        "LogAdd(ModuleLogRemoveItem(e.ID)); LogAdd(ModuleLogLoadCustomIcon('x.png'));\r\n"
        "try ModuleLogAddInfoItem('', 'nowhere', 'x'); except LogAdd(GetError(ErrPlain)); end;\r\n")))
        << m_module->LogText().toStdString();
    // True is logged as -1 and False as 0. The -1 just before the last error is an index instead:
    // ModuleLogLoadCustomIcon returns it here, where no icon handler is set.
    const QStringList expected{
        QStringLiteral("TModuleLogTaskItem"), QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("0"),
        QStringLiteral("-1"), QStringLiteral("TModuleLogInfo"), QStringLiteral("-1"), QStringLiteral("c<1>"),
        QStringLiteral("5"), QStringLiteral("a&lt;b"), QStringLiteral("<b>x</b>"), QStringLiteral("0"), QStringLiteral("3"),
        QStringLiteral("7"), QStringLiteral("100"), QStringLiteral("done"),
        QStringLiteral("-1"),
        QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("Object of class \"TModuleLogInfo\" was already freed"),
        QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("Parent with the given ID was not found")};
    QStringList lines;
    for (const QString &line : expected)
        lines.append(noneLine(line));
    EXPECT_EQ(scriptLines(), lines);
    // The script removed both entries it had added, and the refused add at its end left none
    // behind.
    EXPECT_EQ(m_module->ModuleLog().Count(), 0);
}

TEST_F(ScriptModuleTest, TheFirstGlobalAddAfterAClearShowsTheModuleLogUnlessNeverShown)
{
    struct Case
    {
        QString script;
        bool cleared;
        QList<TScriptEvent> events;
    };
    // Only the first add after a clear asks for the log to be shown, so two adds give one event.
    // With the log hidden, the mode change is the only event. In the last case the add through an
    // entry raises nothing, and the clear inside the script arms the log again, which gives a
    // second event.
    const QList<Case> cases{
        {QStringLiteral("ModuleLogAddInfoItem('', '', 'a'); ModuleLogAddTaskItem('', '', 'b');"), true, {sceShowModuleLog}},
        {QStringLiteral("ModuleLogAddInfoItem('', '', 'a');"), false, {}},
        {QStringLiteral("ModuleLogDisplayMode(mldmHide); ModuleLogAddInfoItem('', '', 'a');"), true, {sceModuleLogModeChanged}},
        {QStringLiteral("ModuleLogAddTaskItem('', '', 'a').AddTaskItem('', 'b'); ModuleLogClear; ModuleLogAddTaskItem('', '', 'c');"),
         true, {sceShowModuleLog, sceShowModuleLog}},
    };
    for (const Case &c : cases) {
        // The log is shared by all cases, so the mode is set anew before each one. This comes
        // before the journal is created, so that the journal holds only what the script brings
        // about.
        m_module->ModuleLog().SetDisplayMode(mldmAuto);
        if (c.cleared)
            m_module->ModuleLog().Clear();
        runtimetest::EventJournal journal(m_module);
        ASSERT_TRUE(run(c.script)) << c.script.toStdString();
        QList<TScriptEvent> events;
        // A run raises other script events as well. Only the two that concern the module log are
        // compared, in the order they came.
        for (TScriptEvent e : journal.events()) {
            if (e == sceShowModuleLog || e == sceModuleLogModeChanged)
                events.append(e);
        }
        EXPECT_EQ(events, c.events) << c.script.toStdString();
    }
    EXPECT_EQ(m_module->ModuleLog().DisplayMode(), mldmAuto);
}

TEST_F(ScriptModuleTest, PaneErrorsAndIconsComeBackToTheScript)
{
    TModuleLog &log = m_module->ModuleLog();
    QList<int> columns;
    // Stands in for the pane: it takes the columns -2, -1 and 1 to 5 and throws for others. The
    // throw comes before the append, so the refused column 7 leaves no width behind.
    log.SetOnColumnAdded([&](TModuleLog *, int dataid, const QString &, int width) {
        if (dataid != -1 && dataid != -2 && (dataid < 1 || dataid > 5))
            throw SystemException(QStringLiteral("Invalid ColumnID!"));
        columns.append(width);
    });
    // Returns the length of the file name as the index, so "four" must come back to the script as
    // 4.
    log.SetOnIconAdded([](TModuleLog *, const QString &filename, int &index) { index = int(filename.size()); });
    ASSERT_TRUE(run(QStringLiteral("ModuleLogShowColumn(1, 'Size'); ModuleLogShowColumn(-2, 'Result', -50);\r\n"
                                   "try ModuleLogShowColumn(7, 'x'); except LogAdd(GetError(ErrPlain)); end;\r\n"
                                   "LogAdd(ModuleLogLoadCustomIcon('four'));")));
    // The width 20 is the default for the call that names none, and a negative width is passed on
    // unchanged.
    EXPECT_EQ(columns, (QList<int>{20, -50}));
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("Invalid ColumnID!")), noneLine(QStringLiteral("4"))}));
    // The log outlives this function's variables and the column handler refers to the local list,
    // so the handlers are taken out before that list goes away.
    log.SetOnColumnAdded(nullptr);
    log.SetOnIconAdded(nullptr);
}

TEST_F(ScriptModuleTest, AModuleLogReportIsSavedFromAScript)
{
    const QString file = m_files.file(QStringLiteral("report.txt"));
    // No template is given, so the built-in text layout is used. Data1 is assigned as plain text,
    // and its "<" must come out of the report unencoded.
    ASSERT_TRUE(run(QStringLiteral("var t := ModuleLogAddTaskItem('t', '', 'form.fmb');\r\n"
                                   "t.Data1 := '3 < 4'; t.AddInfoItem('', 'note');\r\n"
                                   "ModuleLogSave('%1');").arg(file)));
    const QString text = StringCollection->LoadStr(file);
    // The child follows its parent, indented by two spaces, and its empty data fields leave no
    // separators behind.
    EXPECT_TRUE(text.contains(QStringLiteral("form.fmb | 3 < 4\r\n  note\r\n"))) << text.toStdString();
}
