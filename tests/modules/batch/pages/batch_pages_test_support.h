#pragma once

// What the batch page tests share: the batch fixture with a page front end and
// a batch module, and waiting on conditions while the main thread's events run.

#include "../batch_test_support.h"

#include "core/tasks/tasklist.h"
#include "modules/batch/batchadminmodule.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <functional>
#include <memory>

namespace batchtest {

// Runs the main thread's events (queued calls, deferred deletes) until the
// condition holds; false after a minute.
inline bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the events that are pending now, deferred deletes included.
inline void processPending()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class BatchPageFixture : public BatchTest
{
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_manager = std::make_unique<TApplicationManager>();
        m_front = std::make_unique<TPageTestFrontEnd>(m_manager.get());
        m_front->show();
        module = TApplicationModule::create<TBatchAdminApplicationModule>(m_manager.get());
        module->setDestroyWhenLastFrameClosed(false);
    }

    void TearDown() override
    {
        if (module) {
            // A page test may end without having started a run.
            if (module->Batch()->Tasklist()->Running())
                module->WaitForFinished();
            module->dispose();
        }
        m_front.reset();
        m_manager.reset();
        BatchTest::TearDown();
    }

    std::unique_ptr<TApplicationManager> m_manager;
    std::unique_ptr<TPageTestFrontEnd> m_front;
    QPointer<TBatchAdminApplicationModule> module;
};

} // namespace batchtest
