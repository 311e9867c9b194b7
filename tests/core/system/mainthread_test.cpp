/*
 * Checks that work given to RunInMainThread, from the main thread or from a worker, runs on the
 * application's thread, is finished when the call returns and hands its exception back to the
 * caller. A worker's call needs the main thread to process events meanwhile, which runOnWorker
 * arranges. The message box tests cover the answers with no provider installed and the routing to
 * one that is.
 */
#include "core/system/mainthread.h"
#include "core/system/messageboxes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace mainthreadtest {

// Runs work on a worker thread while the main thread keeps delivering queued calls.
void runOnWorker(const std::function<void()> &work)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued, so the quit waits for the loop even when the worker finishes before exec has
        // started; a direct quit at that moment would be lost and exec would not return.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

} // namespace mainthreadtest

TEST(RunInMainThread, RunsOnTheMainThreadAndWaitsForIt)
{
    QThread *const main = QCoreApplication::instance()->thread();
    QThread *ranOn = nullptr;
    // This thread delivers no events while it is inside the call, so queueing the work and waiting
    // for it would hang.
    RunInMainThread([&] { ranOn = QThread::currentThread(); });
    EXPECT_EQ(ranOn, main);

    ranOn = nullptr;
    bool doneBeforeReturn = false;
    mainthreadtest::runOnWorker([&] {
        RunInMainThread([&] { ranOn = QThread::currentThread(); });
        doneBeforeReturn = ranOn != nullptr;
    });
    EXPECT_EQ(ranOn, main);
    EXPECT_TRUE(doneBeforeReturn);
}

TEST(RunInMainThread, CarriesAnExceptionBackToTheWorker)
{
    QString caught;
    mainthreadtest::runOnWorker([&] {
        // Caught inside the worker, since an exception that leaves a std::thread function ends the
        // process.
        try {
            RunInMainThread([] { throw std::runtime_error("failed on the main thread"); });
        } catch (const std::runtime_error &e) {
            caught = QString::fromLatin1(e.what());
        }
    });
    EXPECT_EQ(caught, "failed on the main thread");
}

TEST(MessageBoxes, HeadlessBoxesNeverBlockAndAnswerNo)
{
    testing::internal::CaptureStderr();
    ShowErrorMessage("The module could not be saved.");
    const bool answer = ConfirmMessage("Discard the changes?");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answer);
    EXPECT_NE(err.find("Error: The module could not be saved."), std::string::npos) << err;
    EXPECT_NE(err.find("Discard the changes?"), std::string::npos) << err;
}

TEST(MessageBoxes, CallsGoToTheInstalledProvider)
{
    struct Recorder : MessageBoxProvider
    {
        QStringList seen;
        void showError(const QString &text) override { seen << "error:" + text; }
        bool confirm(const QString &text) override
        {
            seen << "confirm:" + text;
            return true;
        }
    };
    // Shared, so the recorded calls can still be read after the provider is taken out.
    auto recorder = std::make_shared<Recorder>();
    SetMessageBoxProvider(recorder);
    ShowErrorMessage("e");
    EXPECT_TRUE(ConfirmMessage("q"));
    // A null provider brings back the headless answer, and "after" must not reach the recorder.
    SetMessageBoxProvider(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ConfirmMessage("after"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder->seen, (QStringList{"error:e", "confirm:q"}));
}
