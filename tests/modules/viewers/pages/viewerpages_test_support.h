/*
 * Gives the page tests a running front end with one module, temporary files and scripted replies
 * to prompts. The fixture installs handlers that log each question or save request and answer from
 * its members, so a test fills the answers before it acts and reads the logs afterwards. Files
 * written by loadText are opened by real loaders that the fixture owns, while the pages borrow
 * their properties. Teardown therefore has a fixed order: prompts, module, loaders, workers,
 * settings.
 */
#pragma once

// Viewer pages on real module loaders of SQL and text files, shown in the test front
// end, with the questions and file dialogs answered by the test.

#include "../../../harness/test_support.h"
#include "../../../shell/shell_test_support.h"

#include "model/loader/moduleloader.h"
#include "model/tree/moduleproperty.h"
#include "modules/viewers/silentcompare.h"
#include "modules/viewers/viewerprompts.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace viewerpagestest {

// Adds no behaviour; it is the concrete type that TApplicationModule::create builds for the tests.
class ViewerModule : public TApplicationModule
{
    Q_OBJECT
public:
    explicit ViewerModule(TApplicationManager *owner) : TApplicationModule(owner) {}
};

// Delivers queued calls until the condition holds; false after a generous deadline,
// which only a hung worker reaches.
inline bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        // The condition is tested before the deadline, so one that already holds returns true
        // without processing events.
        if (deadline.hasExpired())
            return false;
        // processEvents alone does not deliver deferred deletes outside a running event loop, so
        // they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The titles of the panels a page shows.
template <class Page>
QStringList panelTitles(const Page &page)
{
    QStringList titles;
    for (const TApplicationFrameMessage *panel : page.messagePanels())
        if (!panel->isReleased())
            titles << panel->Title();
    return titles;
}

class ViewerPagesTest : public ::testing::Test
{
protected:
    ViewerPagesTest()
    {
        CreateQvarSettings();
        module = TApplicationModule::create<ViewerModule>(&manager);
        // Keeps the module alive when a test frees its last page and then opens another.
        module->setDestroyWhenLastFrameClosed(false);
        front.resize(1000, 600);
        front.show();
        TViewerPrompts prompts;
        prompts.Ask = [this](const QString &text, bool withCancel) {
            questions << text;
            // With no answer queued the reply is Cancel where the question offers it, otherwise
            // No, so an unexpected question never blocks the test or agrees to a save.
            if (answers.empty())
                return withCancel ? TPromptAnswer::Cancel : TPromptAnswer::No;
            const TPromptAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        };
        prompts.SaveFileName = [this](const TSaveFileRequest &request) {
            saveRequests << request.Title;
            return saveName;
        };
        SetViewerPrompts(prompts);
    }
    ~ViewerPagesTest() override
    {
        // The handlers capture this, so they are removed before the fixture goes. Disposing the
        // module before clearing the loaders lets the pages go ahead of the properties they show,
        // and the settings stay until the workers have finished.
        SetViewerPrompts({});
        module->dispose();
        loaders.clear();
        TSilentCompare::waitForAllWorkers();
        DestroyQvarSettings();
    }

    // A loaded SQL or text file; its one property holds the text.
    TOracleModuleProperty *loadText(const QString &name, const QString &text)
    {
        // The returned property is owned by the stored loader and stays valid while that loader is
        // in the list; growing the vector moves only the unique_ptr. A file without properties
        // gives null.
        const QString path = dir.write(name, text.toUtf8());
        auto loader = std::make_unique<TOracleModuleLoader>();
        loader->Load(path);
        loaders.push_back(std::move(loader));
        const QList<TOracleModuleProperty *> props = loaders.back()->GetAllProperties();
        return props.isEmpty() ? nullptr : props.first();
    }
    QString fileText(const QString &name) const
    {
        QFile file(dir.file(name));
        // A file that can't be opened compares equal to an empty one.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QStringList tabTitles() const
    {
        QStringList titles;
        for (int i = 0; i < front.tabs()->count(); ++i)
            titles << front.tabs()->tabText(i);
        return titles;
    }

    // Members are destroyed in reverse order, so the front end goes before the manager it points
    // to, and the temporary registry goes last.
    shelltest::TemporaryRegistry registry;
    testsupport::TempDir dir;
    TApplicationManager manager;
    TPageTestFrontEnd front{&manager};
    TApplicationModule *module = nullptr;
    std::vector<std::unique_ptr<TOracleModuleLoader>> loaders;
    std::deque<TPromptAnswer> answers;
    QStringList questions;
    QStringList saveRequests;
    QString saveName;
};

} // namespace viewerpagestest
