#pragma once

// What the explorer page tests share: the simulated 12c home with the sample
// modules, a manager with the test front end, the explorer module, and ways to
// wait for a load and to answer the modal dialogs a page opens.

#include "../explore_test_support.h"

#include "core/tasks/tasklist.h"
#include "model/loader/moduleloader.h"
#include "modules/explore/pages/propexplorerpages.h"
#include "modules/explore/propexplorermodule.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

namespace explorepagestest {

// Delivers events until the condition holds; false when it did not within a
// generous bound (a hang, not a speed check).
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

// Runs act on the next modal window (a message box or a file dialog) once it
// is open; checks on a timer, so the caller may block in the dialog's loop.
inline void answerNextModal(const std::function<void(QWidget *)> &act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

class ExplorerPageTest : public exploretest::ExploreTest
{
protected:
    void SetUp() override
    {
        ExploreTest::SetUp();
        m_manager = std::make_unique<TApplicationManager>();
        m_front = std::make_unique<TPageTestFrontEnd>(m_manager.get());
        m_front->resize(1000, 700);
        m_front->show();
        module = TApplicationModule::create<TPropExplorerApplicationModule>(m_manager.get());
        module->setDestroyWhenLastFrameClosed(false);
    }

    void TearDown() override
    {
        if (module)
            module->dispose();
        m_front.reset();
        m_manager.reset();
        ExploreTest::TearDown();
    }

    // Opens the tree page on a file and waits until its load ended.
    TFramePropExplorer *open(const QString &file)
    {
        module->setFilename(file);
        module->LoadAndShowModule(nullptr);
        TFramePropExplorer *page = module->ContainsFrameClass<TFramePropExplorer>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitFor([&] { return !module->ModuleLoader()->IsRunning() && page->Title2().isEmpty(); }));
        waitFor([] { return true; });
        QCoreApplication::processEvents();
        return page;
    }

    // The first node showing a display name, in tree order; every row's node is
    // made first.
    static QTreeWidgetItem *nodeNamed(TFramePropExplorer *page, const QString &name)
    {
        page->MakeAllNodes();
        for (QTreeWidgetItemIterator it(page->vt); *it; ++it)
            if ((*it)->text(TFramePropExplorer::colName) == name)
                return *it;
        return nullptr;
    }

    // The first node whose item is of type T and passes the check; every row's
    // node is made first.
    template <class T>
    static QTreeWidgetItem *firstNodeOf(TFramePropExplorer *page, const std::function<bool(const T *)> &check = {})
    {
        page->MakeAllNodes();
        for (QTreeWidgetItemIterator it(page->vt); *it; ++it)
            if (const T *item = dynamic_cast<const T *>(page->ItemOf(*it)))
                if (!check || check(item))
                    return *it;
        return nullptr;
    }

    static QStringList messageTitles(const TApplicationFrame *page)
    {
        QStringList titles;
        for (TApplicationFrameMessage *panel : page->messagePanels())
            titles << panel->Title();
        return titles;
    }

    std::unique_ptr<TApplicationManager> m_manager;
    std::unique_ptr<TPageTestFrontEnd> m_front;
    QPointer<TPropExplorerApplicationModule> module;
};

} // namespace explorepagestest
