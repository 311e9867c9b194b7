// The batch engine without tools: the order of the items, the plans of a run,
// item and line events, the item states and the kinds without work.

#include "batch_test_support.h"

#include "core/tasks/tasklist.h"
#include "modules/batch/batchadminitems.h"
#include "oracleapi/api/formsapi.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace batchtest {
namespace {

// Returns the bare file names in the engine's own order, which is the order in which a run takes
// the items.
QStringList namesOf(const TOracleBatchAdmin &engine)
{
    QStringList names;
    for (const TOracleBatchAdminItemBase *item : engine.BatchItems())
        names << QFileInfo(item->Filename()).fileName();
    return names;
}

TEST(BatchEngineOrder, LibrariesComeFirstOnlyInACompile)
{
    struct Case
    {
        int mode;
        QStringList expected;
    };
    // Sorting ignores case, so a.fmb stands before A.pll because "f" comes before "p". A compile
    // applies the same order within two groups, the libraries and then the rest.
    const Case cases[] = {
        {baCompile, {"A.pll", "C.pll", "a.fmb", "b.fmb"}},
        {baConvert, {"a.fmb", "A.pll", "b.fmb", "C.pll"}},
        {baVersionChecker, {"a.fmb", "A.pll", "b.fmb", "C.pll"}},
    };
    for (const Case &c : cases) {
        TOracleBatchAdmin engine;
        // The mode has to be set before the files: SetFilesToProcess creates the items, and the
        // mode decides both their class and their order.
        engine.setBatchType(c.mode);
        // The list mixes both kinds of line end with a line holding one space, an empty line and a
        // closing line break. Only the four real names may become items.
        engine.SetFilesToProcess(QStringLiteral("/m/b.fmb\r\n/m/A.pll\r\n \n/m/a.fmb\r\n\r\n/m/C.pll\r\n"));
        EXPECT_EQ(namesOf(engine), c.expected) << c.mode;
    }
}

TEST(BatchEngineOrder, EveryModeMakesItsKindAndAnUnknownModeIsRefused)
{
    // The position in this list is the mode number, so the order of the names is part of the
    // check.
    const QStringList classes{"TOracleBatchAdminItemCompiler",        "TOracleBatchAdminItemConverter",
                              "TOracleBatchAdminItemVersionChecker",  "TOracleBatchAdminItemUpgrader",
                              "TOracleBatchAdminItemExtractProperty", "TOracleBatchAdminItemLibraryManager",
                              "TOracleBatchAdminItemDetectComment",   "TOracleBatchAdminItemBeautifier",
                              "TOracleBatchAdminItemAnalyzer",        "TOracleBatchAdminItemChangeColor"};
    TOracleBatchAdmin engine;
    for (int mode = 0; mode < 10; ++mode) {
        engine.setBatchType(mode);
        // Setting the files again replaces the earlier items; the count stays at one through all
        // ten modes.
        engine.SetFilesToProcess(QStringLiteral("/m/a.fmb"));
        ASSERT_EQ(engine.BatchItems().size(), 1);
        EXPECT_EQ(QLatin1String(engine.BatchItems().front()->metaObject()->className()), classes.at(mode));
        // Just these two kinds report that they load modules. The plan relies on this answer when
        // it places the flush steps.
        EXPECT_EQ(engine.BatchItems().front()->IsLoadingModules(), mode == baUpgrade || mode == baExtractProperty);
    }
    // An unknown mode is accepted here and refused only when the items are to be made, so only the
    // second call stands inside the check.
    engine.setBatchType(10);
    testsupport::expectRaises<BatchAdminError>([&] { engine.SetFilesToProcess(QStringLiteral("/m/a.fmb")); },
                                               QStringLiteral("unhandled BatchAdminType"));
}

// Makes paths from /m/f000.fmb upwards. The three digits keep the alphabetical order of the engine
// equal to the numeric one, so positions in a plan can be predicted.
QStringList itemSteps(int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("/m/f%1.fmb").arg(i, 3, 10, QLatin1Char('0'));
    return files;
}

TEST(BatchEnginePlan, EmptyListPlansOnlyTheContextSteps)
{
    TOracleBatchAdmin engine;
    engine.SetFilesToProcess(QString());
    engine.BuildTaskList();
    EXPECT_EQ(engine.PlannedSteps(), QStringList{"Create API context ..."});
    engine.setDBConnection(QStringLiteral("scott/tiger@orcl"));
    // A second call builds the plan anew; the exact comparison would show leftover steps of the
    // first one.
    engine.BuildTaskList();
    EXPECT_EQ(engine.PlannedSteps(), (QStringList{"Create API context ...", "Connect to database ..."}));
}

TEST(BatchEnginePlan, FlushStepsStandBeforeEvery64thModuleLoadingItem)
{
    TOracleBatchAdmin engine;
    engine.setBatchType(baExtractProperty);
    engine.SetFilesToProcess(itemSteps(200).join(QLatin1Char('\n')));
    engine.BuildTaskList();
    const QStringList steps = engine.PlannedSteps();
    // One context step, 200 items and three flushes make 204 steps; without a database connection
    // there is no connect step.
    ASSERT_EQ(steps.size(), 1 + 200 + 3);
    QList<int> itemsAfterFlush;
    int processed = 0;
    for (const QString &step : steps) {
        // Records the one-based number of the item that follows the flush. With 62 items processed
        // before the first flush this gives 63, and the next ones follow at a distance of 64; 255
        // would lie beyond the list.
        if (step == u"Flushing API context ...")
            itemsAfterFlush << processed + 1;
        else if (step.startsWith(QLatin1String("Processing ")))
            ++processed;
    }
    EXPECT_EQ(itemsAfterFlush, (QList<int>{63, 127, 191}));

    // Items that load no modules never flush.
    engine.setBatchType(baConvert);
    engine.SetFilesToProcess(itemSteps(200).join(QLatin1Char('\n')));
    engine.BuildTaskList();
    EXPECT_FALSE(engine.PlannedSteps().contains(QStringLiteral("Flushing API context ...")));
}

TEST(BatchEnginePlan, ARerunPlansOnlyTheItemsThatWereReset)
{
    TOracleBatchAdmin engine;
    engine.setBatchType(baVersionChecker);
    engine.SetFilesToProcess(itemSteps(5).join(QLatin1Char('\n')));
    // Marking the items as finished by hand stands in for a first run, after which nothing is left
    // to plan.
    for (TOracleBatchAdminItemBase *item : engine.BatchItems())
        item->SetState(bisSuccess, QStringLiteral("done"), QString());
    engine.BuildTaskList();
    EXPECT_EQ(engine.PlannedSteps(), QStringList{"Create API context ..."});
    // A reset puts an item back to the state without a result, which is what makes the plan
    // include it again. Positions 1 and 3 are f001 and f003.
    engine.BatchItems().at(1)->ResetItem();
    engine.BatchItems().at(3)->ResetItem();
    engine.BuildTaskList();
    EXPECT_EQ(engine.PlannedSteps(), (QStringList{"Create API context ...", "Processing /m/f001.fmb",
                                                  "Processing /m/f003.fmb"}));
}

TEST(BatchEngineItems, StateImagesAndFileFacts)
{
    TOracleBatchAdmin engine;
    engine.setBatchType(baVersionChecker);
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("a.fmb"), QByteArray(2048, 'x'));
    // Only the first file is written. As "a" sorts before "missing", the front item is the one
    // that exists and the back item the one that does not.
    engine.SetFilesToProcess(file + QStringLiteral("\n") + dir.file(QStringLiteral("missing.fmb")));
    TOracleBatchAdminItemBase *item = engine.BatchItems().front();
    // The indexes are those of the state pictures that the HTML reports use, so state and file
    // name must agree: success is image 90 and frmrdf_90.gif. An item without a state has no
    // picture and an empty name.
    const std::pair<TBatchItemState, int> images[] = {
        {bisNone, -1}, {bisProcessing, 92}, {bisWarning, 91}, {bisSuccess, 90}, {bisError, 89}};
    for (const auto &[state, image] : images) {
        item->setItemState(state);
        EXPECT_EQ(item->StateImageIndex(), image) << state;
        EXPECT_EQ(item->StateImageFilename(), image < 0 ? QString() : QStringLiteral("frmrdf_%1.gif").arg(image));
    }
    EXPECT_EQ(item->Filesize(), 2048);
    EXPECT_TRUE(item->Filedate().isValid());
    EXPECT_FALSE(item->ReadOnly());
    // Facts are read once: a later change of the file is not seen.
    dir.write(QStringLiteral("a.fmb"), QByteArray(10, 'x'));
    EXPECT_EQ(item->Filesize(), 2048);
    const TOracleBatchAdminItemBase *missing = engine.BatchItems().back();
    // A file that is not there gives size 0 and an invalid date instead of an error.
    EXPECT_EQ(missing->Filesize(), 0);
    EXPECT_FALSE(missing->Filedate().isValid());
}

TEST(BatchEngineItems, ItemAndLineEventsAndFreeing)
{
    TOracleBatchAdmin engine;
    engine.setBatchType(baVersionChecker);
    engine.SetFilesToProcess(QStringLiteral("/m/a.fmb\n/m/b.fmb"));
    // The recorder is attached after the items were made, so its list starts with the events of
    // the calls below.
    RecordedEvents recorded(engine);
    TOracleBatchAdminItemBase *item = engine.BatchItems().front();
    TOracleBatchAdminLineItem *line = item->AddLine(QStringLiteral("one"), QStringLiteral("(grey)"), 90);
    // Passing a line that the item already holds does not add it twice; it only announces that the
    // line has changed.
    item->AddLine(line);
    item->AddLine(QStringLiteral("two"), QString(), -1);
    item->SetState(bisWarning, QStringLiteral("text"), QStringLiteral("(grey)"));
    // The reset removes the lines one at a time, with an event for each, and then sends a single
    // change for the item itself.
    item->ResetItem();
    EXPECT_EQ(recorded.events, (QStringList{"line added a.fmb one", "line changed a.fmb one", "line added a.fmb two",
                                            "changed a.fmb", "line deleted a.fmb one", "line deleted a.fmb two",
                                            "changed a.fmb"}));
    EXPECT_EQ(item->ItemState(), bisNone);
    EXPECT_TRUE(item->DisplayText().isEmpty());
    EXPECT_EQ(item->LineCount(), 0);

    recorded.events.clear();
    // Items may be deleted directly. The item then takes itself out of the engine's list and its
    // listeners are told, so no stale pointer stays behind.
    delete engine.BatchItems().back();
    EXPECT_EQ(recorded.events, QStringList{"deleted b.fmb"});
    EXPECT_EQ(engine.BatchItems().size(), 1);
}

TEST(BatchEngineItems, ListenerAndEngineUnhookEachOther)
{
    // The engine is held by a pointer so that it can be destroyed while the first listener still
    // lives; as a plain local it would outlive that listener.
    auto engine = std::make_unique<TOracleBatchAdmin>();
    RecordedEvents first(*engine);
    {
        // This listener dies before the engine does. The state change further down would reach a
        // dead object if it had not been taken off the engine.
        RecordedEvents gone(*engine);
    }
    engine->setBatchType(baVersionChecker);
    engine->SetFilesToProcess(QStringLiteral("/m/a.fmb"));
    engine->BatchItems().front()->setItemState(bisError);
    EXPECT_EQ(first.events, QStringList{"changed a.fmb"});
    engine.reset();
    // The engine's end clears the listener's pointer to it, so the listener can be destroyed later
    // without touching the engine.
    EXPECT_EQ(first.listener->BatchAdmin(), nullptr);
}

// Runs that need the simulated installation.
class BatchEngineRun : public BatchTest
{
};

TEST_F(BatchEngineRun, KindsWithoutWorkEndWithTheBaseError)
{
    const QString file = copySample(QStringLiteral("orders.fmb"));
    // These five kinds have no processing of their own and fall back to the base method, which
    // raises the error text expected below. The run ends normally, with the failure kept in the
    // item.
    for (int mode : {int(baUpgrade), int(baDetectComments), int(baBeautifier), int(baAnalyzer), int(baChangeColor)}) {
        runBatch(mode, {file});
        EXPECT_EQ(outcomeOf(item(0)),
                  QStringLiteral("error: Error (Exception: Internal Error: override TOracleBatchAdminItemBase.ProcessItem)"))
            << mode;
    }
    EXPECT_TRUE(engine->OwnsAPI());
}

TEST_F(BatchEngineRun, AFlushRecreatesTheConnectedContextBeforeThe63rdLoadingItem)
{
    QStringList files;
    for (int i = 0; i < 70; ++i)
        files << work.file(QStringLiteral("f%1.fmb").arg(i, 2, 10, QLatin1Char('0')));
    // The files are never created. An upgrade item fails in any case, but it counts as module
    // loading, and that is all the flush needs. With 70 items only the flush before item 63 falls
    // due; the next would stand before item 127.
    engine->setDBConnection(QStringLiteral("scott/tiger@orcl"));
    runBatch(baUpgrade, files);
    EXPECT_EQ(engine->PlannedSteps().count(QStringLiteral("Flushing API context ...")), 1);
    // Every item having an error shows that the run went on past the failures and past the flush.
    for (const TOracleBatchAdminItemBase *itm : engine->BatchItems())
        EXPECT_EQ(itm->ItemState(), bisError);
    ASSERT_NE(engine->API(), nullptr);
    EXPECT_TRUE(engine->OwnsAPI());
    // The context that exists now is the one made after the flush, so it must have been connected
    // again with the same login.
    EXPECT_EQ(engine->API()->connection(), QStringLiteral("scott/tiger@orcl"));
}

TEST_F(BatchEngineRun, VersionCheckTellsNewerAndOlderModules)
{
    // The 11g installation is the yardstick: the same sample from 11g, 12c and 6i is thus equal,
    // newer and older.
    activate(QStringLiteral("11g"));
    const QString same = copySample(QStringLiteral("orders.fmb"), QStringLiteral("11g"), QStringLiteral("same.fmb"));
    const QString newer = copySample(QStringLiteral("orders.fmb"), QStringLiteral("12c"), QStringLiteral("newer.fmb"));
    const QString older = copySample(QStringLiteral("orders.fmb"), QStringLiteral("6i"), QStringLiteral("older.fmb"));
    const QString missing = work.file(QStringLiteral("missing.fmb"));
    runBatch(baVersionChecker, {same, newer, older, missing});
    ASSERT_EQ(engine->BatchItems().size(), 4);
    // Sorted: missing, newer, older, same.
    EXPECT_EQ(outcomeOf(item(0)), QStringLiteral("error: Error (the file \"%1\" is missing)").arg(missing));
    EXPECT_EQ(item(1)->ItemState(), bisWarning);
    EXPECT_EQ(item(1)->DisplayGrayText(), QStringLiteral("(newer)"));
    EXPECT_EQ(item(2)->DisplayGrayText(), QStringLiteral("(older)"));
    EXPECT_EQ(item(3)->ItemState(), bisSuccess);
    // The module version is a member of the version checker's class only, hence the cast from the
    // base item.
    const auto *checker = dynamic_cast<TOracleBatchAdminItemVersionChecker *>(item(3));
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(item(3)->DisplayText(), TFormsAPI::API_ModuleVersionToString(checker->ModuleVersion()));
    EXPECT_GE(item(3)->Duration(), 0);
}

TEST_F(BatchEngineRun, AFailedConnectStopsTheRunAndIsRaised)
{
    const QString file = copySample(QStringLiteral("orders.fmb"));
    RecordedEvents recorded(*engine);
    engine->setDBConnection(QStringLiteral("scott/wrong@orcl"));
    engine->setBatchType(baVersionChecker);
    engine->SetFilesToProcess(file);
    // A connect failure is not stored in an item like other errors. It leaves Run() as an
    // exception after one error event, the end event is not sent, and the item stays untouched.
    EXPECT_THROW(engine->Run(), std::exception);
    EXPECT_EQ(recorded.started, 1);
    EXPECT_EQ(recorded.ended, 0);
    EXPECT_EQ(recorded.errors.size(), 1);
    EXPECT_EQ(item(0)->ItemState(), bisNone);
}

TEST_F(BatchEngineRun, AnAsynchronousRunDeliversItsEventsOnTheMainThreadInOrder)
{
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << copySample(QStringLiteral("orders.fmb"), QStringLiteral("12c"), QStringLiteral("f%1.fmb").arg(i));
    RecordedEvents recorded(*engine);
    QStringList seenStates;
    // The handler is set before the run starts and notes what an item shows at the moment its
    // event arrives, so a late or misplaced delivery would change the recorded text.
    recorded.listener->OnItemChanged = [&](TOracleBatchAdminListener *, TOracleBatchAdmin *, TBatchItemSignalEventType,
                                           TOracleBatchAdminItemBase *itm, TOracleBatchAdminLineItem *) {
        // Read on the main thread while the worker may be writing the next item.
        seenStates << QFileInfo(itm->Filename()).fileName() + QLatin1Char(' ') + itm->DisplayText();
    };
    engine->setBatchType(baVersionChecker);
    engine->SetFilesToProcess(files.join(QLatin1Char('\n')));
    engine->RunAsync();
    // The checks below need the run to be over and its events delivered, so they may only follow
    // this wait.
    engine->Tasklist()->WaitForFinish(true);
    EXPECT_EQ(recorded.started, 1);
    EXPECT_EQ(recorded.ended, 1);
    EXPECT_TRUE(recorded.errors.isEmpty());
    // Each item: processing, then its outcome; the items in list order.
    ASSERT_EQ(seenStates.size(), 6);
    // Two events per item make i / 2 the file number: events 0 and 1 belong to f0, 2 and 3 to f1,
    // 4 and 5 to f2.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(seenStates.at(i).startsWith(QStringLiteral("f%1.fmb ").arg(i / 2))) << seenStates.join(u',').toStdString();
    for (const TOracleBatchAdminItemBase *itm : engine->BatchItems())
        EXPECT_EQ(itm->ItemState(), bisSuccess) << outcomeOf(itm).toStdString();
}

} // namespace
} // namespace batchtest
