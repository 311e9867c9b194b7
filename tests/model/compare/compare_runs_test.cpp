// Compare runs: the steps of a files run, directory runs that load only files whose
// bytes differ, keep load errors on their files and mark every folder above a change,
// and asynchronous runs with their outcome, also when cancelled.

#include "comparedump.h"
#include "comparefixture.h"
#include "core/system/runinterruption.h"
#include "core/tasks/tasklist.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace comparetest {

// Keeps delivering queued calls until the condition holds or 20 seconds passed.
bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(20000);
    // The condition is tested before the deadline and before any event is handled, so one that
    // already holds returns true at once, even if no event is pending.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Callbacks of an asynchronous run reach the main thread through its event loop, so
        // waiting has to handle events; merely sleeping here would keep the awaited callback from
        // arriving. Each turn handles events for at most 10 ms before the condition is tested
        // again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Expected steps carry the placeholders @old, @new and @base, because the paths of the files are
// known only once the compare has written them.
struct StepCase
{
    const char *name;
    bool threeWay;
    const char *connection;
    QStringList steps;
};

TEST_F(CompareFiles, FilesRunSteps)
{
    const std::vector<StepCase> cases = {
        {"2-way", false, "", {"Create API Context ... ", "Loading @old", "Loading @new", "Comparing Objects and Properties ... "}},
        {"3-way with a database",
         true,
         "scott/tiger@orcl",
         {"Create API Context ... ", "Connect to Database ... ", "Loading @old", "Loading @new", "Loading @base",
          "Comparing Objects and Properties ... "}},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList steps;
        QList<int> percents;
        // Has to be set before compare() runs, since the steps are reported during the run. It
        // captures this pass's local lists by reference, so each pass sets it anew.
        configure = [&](TOracleModuleComparerFiles &h) {
            h.SetConnectionString(QLatin1String(c.connection));
            h.OnProgressChange = [&](TOracleModuleComparerBaseHandler *, int percent, const QString &text) {
                steps << text;
                percents << percent;
            };
        };
        // An empty base text gives the 2-way run. The 3-way case uses the old form as its base,
        // which is enough here because only the steps are checked, not the marks.
        compare(QString::fromUtf8(kOldForm), QString::fromUtf8(kNewForm),
                c.threeWay ? QString::fromUtf8(kOldForm) : QString());
        QStringList expected = c.steps;
        // Turns "Loading @old" into "Loading " followed by the path the handler really used;
        // entries without a placeholder stay as they are.
        expected.replaceInStrings(QStringLiteral("@old"), handler->FilenameOld());
        expected.replaceInStrings(QStringLiteral("@new"), handler->FilenameNew());
        expected.replaceInStrings(QStringLiteral("@base"), handler->FilenameBase());
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(percents.front(), 0);
        // Percentages may repeat from one step to the next but must not fall.
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(handler->ModuleType(), mtOracleForms);
    }
    // Both cases share the services, so a single entry shows that the run with an empty connection
    // string did not connect.
    EXPECT_EQ(services->connections, QStringList{QStringLiteral("scott/tiger@orcl")});
}

// A load failure in a files run is both reported to OnCompareFailed and thrown to the caller. The
// finish callback stays silent, the handler names the file that failed, and no tree is left to
// read.
TEST_F(CompareFiles, AFailedLoadEndsTheRun)
{
    QString failure;
    bool finished = false;
    configure = [&](TOracleModuleComparerFiles &h) {
        h.OnCompareFailed = [&](TOracleModuleComparerBaseHandler *, const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        };
        h.OnCompareFinished = [&](TOracleModuleComparerBaseHandler *) { finished = true; };
    };
    EXPECT_THROW(compare(QString::fromUtf8(kOldForm), QStringLiteral("DAMAGED\n")), OracleModuleException);
    EXPECT_FALSE(finished);
    EXPECT_EQ(failure, QStringLiteral("Not a Forms module: ") + handler->FilenameNew());
    EXPECT_EQ(handler->GetFailedFilename(), handler->FilenameNew());
    EXPECT_EQ(handler->ModuleObject(), nullptr);
}

// Directory runs over folders written by the test.
class CompareDirectories : public ::testing::Test
{
protected:
    void SetUp() override { treetest::loadMetadata11g(); }

    void write(const QString &side, const QString &name, const QString &text)
    {
        dir.write(side + QLatin1Char('/') + name, text.toUtf8());
    }

    // Replaces the previous handler, and with it the previous tree, by one that uses the current
    // services. A test that counts loads from zero puts new services in place first. The steps are
    // not cleared here, so they add up over several handlers.
    TOracleModuleComparerDirectories &makeHandler(bool threeWay)
    {
        handler = std::make_unique<TOracleModuleComparerDirectories>(nullptr, nullptr, services);
        // All three folders are created even if a test writes nothing to one, so that an empty
        // side is an empty folder and not a missing one, which would fail the run.
        for (const char *side : {"old", "new", "base"})
            QDir(dir.path()).mkpath(QLatin1String(side));
        handler->SetDirectoryOld(dir.file(QStringLiteral("old")));
        handler->SetDirectoryNew(dir.file(QStringLiteral("new")));
        // The base folder is set for 2-way runs as well; the flag on the next line decides whether
        // it takes part.
        handler->SetDirectoryBase(dir.file(QStringLiteral("base")));
        handler->SetIs3WayCompare(threeWay);
        handler->OnProgressChange = [this](TOracleModuleComparerBaseHandler *, int, const QString &text) {
            steps << text;
        };
        return *handler;
    }

    // Folder and file nodes only, with their sets.
    QStringList folderDump() const
    {
        QStringList out;
        // A std::function, because the walk has to call itself by name.
        std::function<void(const TOracleModuleComparerBase *, int)> walk = [&](const TOracleModuleComparerBase *n,
                                                                               int depth) {
            out << QString(depth * 2, QLatin1Char(' ')) + n->DisplayName() + QStringLiteral(" [")
                       + changeNames(n->Changes()) + QStringLiteral("] [") + changeNames(n->Changes2())
                       + QLatin1Char(']');
            // Going down into folders only keeps the children of files unread. Asking a released
            // file for its nodes would load it again and spoil the load counts of the budget
            // tests.
            if (auto *folder = dynamic_cast<const TOracleModuleComparerDirectory *>(n))
                for (const TOracleModuleComparerBase *child : folder->GetAllChildObjects())
                    walk(child, depth + 1);
        };
        walk(handler->ModuleObject(), 0);
        return out;
    }

    // Loads in the order they happened, relative to the temporary folder ("old/x.fmb"), so that
    // tests can state them as literals.
    QStringList loadedNames() const
    {
        QStringList names;
        for (const QString &file : services->loadedFiles())
            names << QDir(dir.path()).relativeFilePath(file);
        return names;
    }

    // Records the loads and connections of the handlers made with it. Putting a new object here
    // affects only handlers made afterwards.
    std::shared_ptr<FakeCompareServices> services = std::make_shared<FakeCompareServices>();
    testsupport::TempDir dir;
    std::unique_ptr<TOracleModuleComparerDirectories> handler;
    QStringList steps;
};

const QString kV1 = QStringLiteral("form F\nblock B\n  item I width=1\n");
const QString kV2 = QStringLiteral("form F\nblock B\n  item I width=2\n");

// Covers each kind of file in one tree: an identical pair, a differing pair, a pair with a damaged
// new side, and a file on one side only, once for old and once for new.
TEST_F(CompareDirectories, TwoWayRunLoadsOnlyDifferingFiles)
{
    write("old", "same.fmb", kV1);
    write("new", "same.fmb", kV1);
    write("old", "a/b/changed.fmb", kV1);
    write("new", "a/b/changed.fmb", kV2);
    write("old", "a/broken.fmb", kV1);
    write("new", "a/broken.fmb", QStringLiteral("DAMAGED\n"));
    write("old", "a/gone.fmb", kV1);
    write("new", "a/b/c/fresh.fmb", kV1);
    // Files' bytes compared on the run's own thread, and by workers ahead of it.
    for (const int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        // Both are reset for each thread count, so that the lists checked below belong to this
        // pass alone.
        services = std::make_shared<FakeCompareServices>();
        steps.clear();
        makeHandler(false).setScanThreads(threads);
        handler->Compare();

        // Only the two differing pairs are loaded, two files each. The identical pair is settled
        // by its bytes, and a file with one side has nothing to be compared with. The files of the
        // deeper folder b come before those of a.
        EXPECT_EQ(loadedNames(), (QStringList{"old/a/b/changed.fmb", "new/a/b/changed.fmb", "old/a/broken.fmb",
                                              "new/a/broken.fmb"}));
        // Marks climb to each folder above the file they come from: the error of broken.fmb
        // reaches a and the root but not b. Folder c is Added itself, as only the new side has it.
        const QStringList expected = {
            "/old<>/new [ChildAdded,ChildDeleted,ChildChanged,ChildError] []",
            "  /a [ChildAdded,ChildDeleted,ChildChanged,ChildError] []",
            "    /b [ChildAdded,ChildChanged] []",
            "      /c [Added,ChildAdded] []",
            "        fresh.fmb [Added] []",
            "      changed.fmb [ChildChanged] []",
            "    broken.fmb [Error] []",
            "    gone.fmb [Deleted] []",
            "  same.fmb [] []",
        };
        EXPECT_EQ(folderDump(), expected);
        EXPECT_TRUE(handler->HasLoadErrors());
        auto *folder = handler->ModuleObject();
        // Positions follow the dump above: a is the only folder of the root, and broken.fmb stands
        // before gone.fmb.
        const auto *a = static_cast<TOracleModuleComparerDirectory *>(folder)->Directories()[0].get();
        const TOracleModuleComparerFile *broken = a->Files()[0].get();
        EXPECT_TRUE(broken->HasLoadError());
        EXPECT_EQ(broken->LoadError(),
                  QStringLiteral("Not a Forms module: ") + dir.file(QStringLiteral("new/a/broken.fmb")));
        EXPECT_EQ(broken->LoadErrorFile(), dir.file(QStringLiteral("new/a/broken.fmb")));
        EXPECT_EQ(broken->LoadErrorSide(), int(omotNew));
        // Steps: one per file with two sides, the identical pair's included.
        EXPECT_EQ(steps.filter(QStringLiteral("Comparing ")),
                  (QStringList{"Comparing changed.fmb ... ", "Comparing broken.fmb ... ", "Comparing same.fmb ... "}));
        // The compared file holds the loaded modules' trees.
        const TOracleModuleComparerFile *changed = a->Directories()[0]->Files()[0].get();
        // The filter includes the opening bracket, so rows that merely have "[ChildChanged]" do
        // not match and the changed property is left alone.
        EXPECT_EQ(dumpChanged(changed).filter(QStringLiteral("[Changed]")),
                  QStringList{QStringLiteral("/changed.fmb/Blocks/B/Items/I/Width [Changed] []")});
        // Two nested compares, for changed.fmb and broken.fmb, though the tree counts five files.
        EXPECT_EQ(handler->FileCompares().size(), 2u);
        EXPECT_EQ(static_cast<const TOracleModuleComparerDirectory *>(folder)->FileCount(), 5);
        // A compared file's modules are freed in the API layer once its tree is built;
        // the tree stays (above). The damaged file's compare ended before that.
        const auto freed = [](const TOracleModuleCompareLoader *loader) {
            // The cast holds because makeHandler gives the run the fake services, whose loaders
            // count how often their module was freed.
            return static_cast<const FakeCompareLoader *>(loader)->freed;
        };
        const TOracleModuleComparerFiles &changedCompare = *handler->FileCompares()[0];
        EXPECT_EQ(freed(changedCompare.ModuleLoaderOld()), 1);
        EXPECT_EQ(freed(changedCompare.ModuleLoaderNew()), 1);
        // The old side of broken.fmb did load, but the new side's failure ended that compare
        // before the step that frees the modules.
        EXPECT_EQ(freed(handler->FileCompares()[1]->ModuleLoaderOld()), 0);

        // A reload starts from scratch and gives the same tree.
        handler->Reload();
        EXPECT_EQ(folderDump(), expected);
        EXPECT_EQ(handler->FileCompares().size(), 2u);
        // The services were not replaced before the reload, so its four loads add to the four of
        // the first run.
        EXPECT_EQ(loadedNames().size(), 8);
    }
}

// The first set of marks compares old with base, the second new with base. So the edit of x.fmb in
// old shows in the first column and the missing y.fmb of new in the second.
TEST_F(CompareDirectories, ThreeWayRunComparesAgainstTheBase)
{
    // Only the old side changed the file; the new side deleted another.
    write("base", "x.fmb", kV1);
    write("old", "x.fmb", kV2);
    write("new", "x.fmb", kV1);
    write("base", "y.fmb", kV1);
    write("old", "y.fmb", kV1);
    makeHandler(true).Compare();

    // A file that differs is loaded from all three sides, even though new/x.fmb equals the base.
    // The two copies of y.fmb have the same bytes, so neither is loaded.
    EXPECT_EQ(loadedNames(), (QStringList{"old/x.fmb", "new/x.fmb", "base/x.fmb"}));
    const QStringList expected = {
        "/old<>/base<>/new [ChildChanged] [ChildDeleted]",
        "  x.fmb [ChildChanged] []",
        "  y.fmb [] [Deleted]",
    };
    EXPECT_EQ(folderDump(), expected);
    // Having two sides is enough for a step: y.fmb gets one although it is not loaded.
    EXPECT_EQ(steps.filter(QStringLiteral("Comparing ")), (QStringList{"Comparing x.fmb ... ", "Comparing y.fmb ... "}));
}

// One side to damage in a 2-way or 3-way run, with the position at which the error has to be
// found. The position also serves as an index into the arrays of values and images.
struct DamagedSideCase
{
    const char *side;
    bool threeWay;
    TOracleModuleComparerObjectType position;
};

// The load error shows only in the value (and image) of the side whose file broke.
TEST_F(CompareDirectories, ALoadErrorStandsOnTheSideOfTheDamagedFile)
{
    const std::vector<DamagedSideCase> cases = {
        {"old", false, omotOld}, {"new", false, omotNew},   {"old", true, omotOld},
        {"new", true, omotNew},  {"base", true, omotBase},
    };
    for (const DamagedSideCase &c : cases) {
        SCOPED_TRACE(std::string(c.side) + (c.threeWay ? " of 3" : " of 2"));
        // Writes all sides again for each case, which also repairs the file the previous case
        // damaged. Old gets a different text from the others so that the bytes differ and the pair
        // is loaded.
        for (const char *side : {"old", "new", "base"})
            write(QLatin1String(side), QStringLiteral("x.fmb"), QLatin1String(side) == QLatin1String("old") ? kV1 : kV2);
        write(QLatin1String(c.side), QStringLiteral("x.fmb"), QStringLiteral("DAMAGED\n"));
        makeHandler(c.threeWay).Compare();

        const auto *folder = static_cast<const TOracleModuleComparerDirectory *>(handler->ModuleObject());
        ASSERT_EQ(folder->Files().size(), 1u);
        const TOracleModuleComparerFile *file = folder->Files()[0].get();
        ASSERT_TRUE(file->HasLoadError());
        EXPECT_EQ(file->LoadErrorFile(), dir.file(QLatin1String(c.side) + QStringLiteral("/x.fmb")));
        EXPECT_EQ(file->LoadErrorSide(), int(c.position));
        // The elements stand in the order of the positions omotOld, omotNew, omotBase, since the
        // loop below uses the position as the index.
        const std::array<QString, 3> values = {file->ValueOld(), file->ValueNew(), file->ValueBase()};
        const std::array<int, 3> images = {file->ImageIndexOld(), file->ImageIndexNew(), file->ImageIndexBase()};
        for (int p = omotOld; p <= omotBase; ++p) {
            SCOPED_TRACE(p);
            // Only the failed side shows the message; the other sides stay empty and have no image
            // (-1). In a 2-way run this holds for the unused base too.
            EXPECT_EQ(values[size_t(p)], p == c.position ? file->LoadError() : QString());
            EXPECT_EQ(images[size_t(p)], p == c.position ? 89 : -1);
        }
        // The error mark stands in the change column of the failed side: a 3-way
        // compare marks #1 (old) in the first, #2 (new) in the second, a failed base in
        // both; a 2-way compare has the first alone.
        const bool first = !c.threeWay || c.position != omotNew;
        // For a damaged base of three both flags are true; for old of three only the first, for
        // new of three only the second. With two sides the second is false whichever side failed.
        const bool second = c.threeWay && c.position != omotOld;
        EXPECT_EQ(bool(file->Changes() & mcError), first);
        EXPECT_EQ(bool(file->Changes2() & mcError), second);
        // The folder above repeats the error as a child error in the same column as the file, so a
        // failed base marks both of its sets.
        EXPECT_EQ(bool(folder->Changes() & mcChildError), first);
        EXPECT_EQ(bool(folder->Changes2() & mcChildError), second);
    }
}

// makeHandler created the folder new, so the run is pointed at a path that was never made. Unlike
// a damaged file, which is kept as an error on its node, this ends the whole run with an
// exception.
TEST_F(CompareDirectories, AMissingFolderFailsTheRun)
{
    makeHandler(false).SetDirectoryNew(dir.file(QStringLiteral("nowhere")));
    EXPECT_THROW(handler->Compare(), OracleModuleComparerException);
}

TEST_F(CompareDirectories, AsynchronousRunReportsOnTheMainThread)
{
    write("old", "a/changed.fmb", kV1);
    write("new", "a/changed.fmb", kV2);
    write("old", "b/broken.fmb", kV1);
    write("new", "b/broken.fmb", QStringLiteral("DAMAGED\n"));
    makeHandler(false);
    // Stands between the handler and its listener: it is attached through SetComparer and passes
    // on progress and the end of the run. The handler's own progress callback remains in use
    // beside it.
    TOracleModuleComparerProgress relay;
    relay.SetComparer(handler.get());
    int relayed = 0;
    bool finished = false;
    relay.OnProgressChange = [&](TOracleModuleComparerProgress *, int, const QString &) { ++relayed; };
    relay.OnFinished = [&](TOracleModuleComparerProgress *sender) {
        EXPECT_EQ(sender, &relay);
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        finished = true;
    };
    {
        // Attached and destroyed before the run starts, so that any call it still received would
        // come from a registration its destruction left behind.
        TOracleModuleComparerProgress gone;
        gone.SetComparer(handler.get());
        gone.OnFinished = [](TOracleModuleComparerProgress *) { FAIL() << "a destroyed relay is called"; };
    }
    handler->CompareAsync();
    EXPECT_TRUE(handler->IsRunning());
    // The finish is delivered through the main thread's event loop, so the tree is read only after
    // this wait, when the run no longer works on it.
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_GT(relayed, 0);
    EXPECT_FALSE(handler->WasCancelled());
    // A damaged file does not fail the asynchronous run: it finishes normally, with the error on
    // the file and on the folders above.
    const QStringList expected = {
        "/old<>/new [ChildChanged,ChildError] []",
        "  /a [ChildChanged] []",
        "    changed.fmb [ChildChanged] []",
        "  /b [ChildChanged,ChildError] []",
        "    broken.fmb [Error] []",
    };
    EXPECT_EQ(folderDump(), expected);
}

TEST_F(CompareDirectories, CancellingEndsAsCancelled)
{
    write("old", "a.fmb", kV1);
    write("new", "a.fmb", QStringLiteral("SLOW\n"));
    write("old", "b.fmb", kV1);
    write("new", "b.fmb", kV2);
    makeHandler(false);
    bool cancelled = false;
    bool failed = false;
    bool finished = false;
    handler->OnCompareCancelled = [&](TOracleModuleComparerBaseHandler *) { cancelled = true; };
    handler->OnCompareFailed = [&](TOracleModuleComparerBaseHandler *, const std::exception &) { failed = true; };
    handler->OnCompareFinished = [&](TOracleModuleComparerBaseHandler *) { finished = true; };
    handler->CompareAsync();
    // Cancelling only once a load is waiting makes sure that the stop meets a file in the middle
    // of its load and not a run that has yet to begin.
    ASSERT_TRUE(waitFor([&] { return services->slowLoadsWaiting.load() > 0; }));

    handler->CancelLoad();

    // Waits for any of the three outcomes, so a run that ends the wrong way fails the checks below
    // at once instead of using up the 20 seconds.
    ASSERT_TRUE(waitFor([&] { return cancelled || failed || finished; }));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(handler->WasCancelled());
    EXPECT_FALSE(handler->HasLoadErrors()); // the interrupted file is not a broken one
    // The run stopped at a.fmb, so b.fmb, which comes after it and also differs, was never
    // reached.
    EXPECT_FALSE(loadedNames().contains(QStringLiteral("old/b.fmb")));
}

} // namespace comparetest

namespace comparetest {

TEST_F(CompareDirectories, EditsInAComparedFileReachTheRunsSubscribers)
{
    write("old", "a/changed.fmb", kV1);
    write("new", "a/changed.fmb", kV2);
    write("old", "a/other.fmb", kV1);
    write("new", "a/other.fmb", kV2);
    makeHandler(false).Compare();
    QObject page;
    std::vector<TOracleModuleComparerChange> changes;
    // The subscription is made on the directory run, while the edit happens in a module of a
    // nested files compare, so the change has to be passed on from there.
    handler->Subscribe(&page, [&](TOracleModuleComparerBaseHandler *, TOracleModuleComparerBase *, TOracleModuleBase *,
                                  TOracleModuleComparerChange change) { changes.push_back(change); });
    // Give the new module of the first file the old width back.
    auto &loader = static_cast<FakeCompareLoader &>(*handler->FileCompares()[0]->ModuleLoaderNew());
    // First list, first object, twice: the text has one block with one item, so this leads to
    // block B and then to its item I.
    TOracleModuleObject *block = loader.root->Nodes()[0]->Objects()[0].get();
    block->Nodes()[0]->Objects()[0]->GetProperty(D2FP_WIDTH)->SetValue(nullptr, 1);

    EXPECT_EQ(changes, std::vector<TOracleModuleComparerChange>{omccObjectChanged});
    // The edited file loses its mark, but folder a keeps ChildChanged because other.fmb still
    // differs. The folders' marks are worked out from what remains, not simply cleared.
    const QStringList expected = {
        "/old<>/new [ChildChanged] []",
        "  /a [ChildChanged] []",
        "    changed.fmb [] []",
        "    other.fmb [ChildChanged] []",
    };
    EXPECT_EQ(folderDump(), expected);
}

} // namespace comparetest

namespace comparetest {

// A run over its byte budget lets go of each further compared file's content and
// loads it again when it is read: every mark, count and node stays as a run that keeps
// everything gives it, and an edit of a reloaded file still reaches the run.
TEST_F(CompareDirectories, FilesOverTheByteBudgetAreReloadedWhenRead)
{
    write("old", "a/one.fmb", kV1);
    write("new", "a/one.fmb", kV2);
    write("old", "a/two.fmb", kV1);
    write("new", "a/two.fmb", kV2);
    write("old", "b/three.fmb", kV2);
    write("new", "b/three.fmb", kV1);
    write("old", "b/same.fmb", kV1);
    write("new", "b/same.fmb", kV1);

    // A budget of -1 sets no limit. This first run is the measure for the limited ones: its rows,
    // nodes and counts are copied out as values, because the next makeHandler replaces its tree.
    makeHandler(false).setKeptByteBudget(-1);
    handler->Compare();
    const QStringList folders = folderDump();
    const QStringList nodes = dump(handler->ModuleObject());
    const auto *root = static_cast<const TOracleModuleComparerDirectory *>(handler->ModuleObject());
    const int objects = root->ObjectCount();
    const int properties = root->PropertyCount();
    ASSERT_GT(properties, 0);
    // Three differing pairs of two files each; same.fmb is not loaded.
    ASSERT_EQ(loadedNames().size(), 6);

    struct BudgetCase
    {
        qint64 budget;
        int released; // of the three compared files
    };
    // None kept; the first file kept (it holds a third of the properties); all kept.
    const qint64 bytes = properties * TOracleModuleComparerDirectories::KeptBytesPerProperty;
    // The three compared files have the same shape and so the same number of properties. With a
    // third of the bytes the first file fits exactly and the other two are let go of.
    for (const BudgetCase &c : {BudgetCase{0, 3}, BudgetCase{bytes / 3, 2}, BudgetCase{bytes, 0}}) {
        SCOPED_TRACE(c.budget);
        services = std::make_shared<FakeCompareServices>();
        makeHandler(false).setKeptByteBudget(c.budget);
        handler->Compare();
        const auto *folder = static_cast<const TOracleModuleComparerDirectory *>(handler->ModuleObject());
        std::vector<const TOracleModuleComparerFile *> files;
        for (const auto &sub : folder->Directories())
            for (const auto &file : sub->Files())
                files.push_back(file.get());
        ASSERT_EQ(files.size(), 4u);
        int released = 0;
        for (const TOracleModuleComparerFile *file : files)
            released += file->IsContentReleased() ? 1 : 0;
        // The file list also holds same.fmb, which was never compared and has no content to
        // release, so a budget of zero gives three and not four.
        EXPECT_EQ(released, c.released);
        // What the folder rows show needs no load.
        EXPECT_EQ(folderDump(), folders);
        // The counts and marks of a released file are kept apart from its content, which is why
        // the load count below is still 6.
        EXPECT_EQ(folder->ObjectCount(), objects);
        EXPECT_EQ(folder->PropertyCount(), properties);
        EXPECT_EQ(loadedNames().size(), 6);
        // Reading the nodes loads each released file once more, and gives the same tree.
        EXPECT_EQ(dump(handler->ModuleObject()), nodes);
        // Each released file costs two loads, old and new: with two files released this is 6 + 2 *
        // 2 = 10.
        EXPECT_EQ(loadedNames().size(), 6 + 2 * c.released);
        EXPECT_EQ(dump(handler->ModuleObject()), nodes);
        // A second reading costs nothing: content loaded again on demand stays, even with a budget
        // of zero.
        EXPECT_EQ(loadedNames().size(), 6 + 2 * c.released);
        for (const TOracleModuleComparerFile *file : files)
            EXPECT_FALSE(file->IsContentReleased());
    }

    // An edit of a reloaded file re-compares it and reaches the run's subscribers.
    services = std::make_shared<FakeCompareServices>();
    makeHandler(false).setKeptByteBudget(0);
    handler->Compare();
    auto *folder = static_cast<TOracleModuleComparerDirectory *>(handler->ModuleObject());
    TOracleModuleComparerFile *one = folder->Directories()[0]->Files()[0].get();
    ASSERT_TRUE(one->IsContentReleased());
    // The nested compare itself remains in the list after the release; only its loaders have lost
    // their trees.
    ASSERT_EQ(handler->FileCompares()[0]->ModuleLoaderNew()->ModuleRoot(), nullptr);
    // Asking for the nodes is what loads the file again. It has to come before the loader's root
    // is used below, which does not exist until then.
    ASSERT_FALSE(one->Nodes().empty());
    QObject page;
    std::vector<TOracleModuleComparerChange> changes;
    // Subscribed after the reload, so that the one change expected below comes from the edit.
    handler->Subscribe(&page, [&](TOracleModuleComparerBaseHandler *, TOracleModuleComparerBase *, TOracleModuleBase *,
                                  TOracleModuleComparerChange change) { changes.push_back(change); });
    auto &loader = static_cast<FakeCompareLoader &>(*handler->FileCompares()[0]->ModuleLoaderNew());
    ASSERT_TRUE(loader.root);
    TOracleModuleObject *block = loader.root->Nodes()[0]->Objects()[0].get();
    block->Nodes()[0]->Objects()[0]->GetProperty(D2FP_WIDTH)->SetValue(nullptr, 1);
    EXPECT_EQ(changes, std::vector<TOracleModuleComparerChange>{omccObjectChanged});
    // Only one.fmb becomes equal. Its neighbour two.fmb keeps folder a marked, and folder b is not
    // touched by the edit.
    EXPECT_EQ(folderDump(), (QStringList{
                                "/old<>/new [ChildChanged] []",
                                "  /a [ChildChanged] []",
                                "    one.fmb [] []",
                                "    two.fmb [ChildChanged] []",
                                "  /b [ChildChanged] []",
                                "    same.fmb [] []",
                                "    three.fmb [ChildChanged] []",
                            }));
}

} // namespace comparetest

namespace comparetest {

// A 3-way run gives a released file back as it was; a file that no longer loads when it
// is read again carries the load error on its side and marks its folders.
TEST_F(CompareDirectories, AReleasedFileReadAgainKeepsItsSidesOrTellsItsLoadError)
{
    // Old alone changed x.fmb and new alone changed y.fmb, so each file has marks in a different
    // column and a side mixed up on reloading would show in the dump.
    write("base", "x.fmb", kV1);
    write("old", "x.fmb", kV2);
    write("new", "x.fmb", kV1);
    write("base", "y.fmb", kV1);
    write("old", "y.fmb", kV1);
    write("new", "y.fmb", kV2);
    makeHandler(true).setKeptByteBudget(-1);
    handler->Compare();
    const QStringList nodes = dump(handler->ModuleObject());

    services = std::make_shared<FakeCompareServices>();
    makeHandler(true).setKeptByteBudget(0);
    handler->Compare();
    // Dumping the whole tree loads the released files again, so equal dumps mean that all three
    // sides came back in their places.
    EXPECT_EQ(dump(handler->ModuleObject()), nodes);

    services = std::make_shared<FakeCompareServices>();
    makeHandler(true).setKeptByteBudget(0);
    handler->Compare();
    auto *folder = static_cast<TOracleModuleComparerDirectory *>(handler->ModuleObject());
    TOracleModuleComparerFile *y = folder->Files()[1].get();
    ASSERT_TRUE(y->IsContentReleased());
    // The file disappears between the run and the second reading, so the run itself has no error
    // and the failure can only come from the reload.
    ASSERT_TRUE(QFile::remove(dir.file(QStringLiteral("new/y.fmb"))));
    // The failed reload does not throw to the reader: the node list is empty and the error is
    // stored on the file, and through it on the run.
    EXPECT_TRUE(y->Nodes().empty());
    EXPECT_TRUE(y->HasLoadError());
    EXPECT_EQ(y->LoadErrorSide(), int(omotNew));
    EXPECT_EQ(y->LoadErrorFile(), dir.file(QStringLiteral("new/y.fmb")));
    EXPECT_TRUE(handler->HasLoadErrors());
    // As a file that fails in the run itself: the error alone, no marks from below,
    // in the column of the side that failed (#2).
    EXPECT_EQ(folderDump(), (QStringList{
                                "/old<>/base<>/new [ChildChanged] [ChildError]",
                                "  x.fmb [ChildChanged] []",
                                "  y.fmb [] [Error]",
                            }));
}

// A stop asked for while a released file is read again (for a report) ends
// the read and goes on to end the run: it is no load error of the file.
TEST_F(CompareDirectories, AStopWhileAReleasedFileIsReadAgainIsNoLoadErrorOfIt)
{
    write("old", "y.fmb", kV1);
    write("new", "y.fmb", kV2);
    makeHandler(false).setKeptByteBudget(0);
    handler->Compare();
    auto *folder = static_cast<TOracleModuleComparerDirectory *>(handler->ModuleObject());
    TOracleModuleComparerFile *y = folder->Files()[0].get();
    ASSERT_TRUE(y->IsContentReleased());
    {
        // While the watch lives, the signal is noted as a request to stop and does not end the
        // test process, so it has to be in place before the signal is raised.
        const TRunInterruptWatch watch;
        // raise() returns only after the signal handler has run, so the request is already there
        // when the nodes are read.
        ASSERT_EQ(::raise(SIGINT), 0);
        // Reading the nodes starts the reload, which meets the stop request. This exception goes
        // through to the caller, whereas a file that cannot be loaded is recorded on its node and
        // gives an empty list.
        EXPECT_THROW((void)y->Nodes(), RunInterruptedException);
        // Clears the request, which would otherwise remain set for whatever asks for it next in
        // this process.
        TRunInterruptWatch::reset();
    }
    EXPECT_FALSE(y->HasLoadError()) << y->LoadError().toStdString();
    EXPECT_FALSE(handler->HasLoadErrors());
}

} // namespace comparetest
