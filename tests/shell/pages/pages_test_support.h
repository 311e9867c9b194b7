#pragma once

#include "../shell_test_support.h"

#include "core/system/messageboxes.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/resources/diskchangequestion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pagestest {

using shelltest::processUntil;

// The condition is never true, so the wait cannot end early and runs to the limit passed as the
// second argument.
inline void processPending()
{
    processUntil([] { return false; }, 10);
}

// A page that writes its hooks into a journal and can refuse to close.
class JournalPage : public TApplicationFrame
{
    Q_OBJECT
public:
    // The journal is optional and not owned. With null the hooks write nothing; otherwise the list
    // must outlive the page.
    JournalPage(TApplicationModule *owner, QStringList *journal = nullptr) : TApplicationFrame(owner), m_journal(journal) {}

    bool allowClose = true;
    bool unsavedWork = false;
    int canCloseAsked = 0;
    // Counts the question whatever the answer, so a test can tell a refused close from one where
    // the page was not asked.
    bool CanClose() override
    {
        ++canCloseAsked;
        return allowClose;
    }
    bool HasUnsavedWork() const override { return unsavedWork; }

protected:
    void DoInit() override { note(QStringLiteral("init")); }
    void DoHide() override { note(QStringLiteral("hide")); }
    void DoCleanup() override { note(QStringLiteral("cleanup")); }
    void DoRelease() override { note(QStringLiteral("release")); }

private:
    void note(const QString &s)
    {
        if (m_journal)
            m_journal->append(s);
    }
    QStringList *m_journal;
};

class PagesModule : public TApplicationModule
{
    Q_OBJECT
public:
    explicit PagesModule(TApplicationManager *owner) : TApplicationModule(owner) {}
};

// Records the error messages and the opened URLs instead of showing them.
// Answers the question about a file changed on disk while it lives, and keeps
// the files it was asked about.
class ScopedDiskChangeAnswer
{
public:
    // Saves the current handler before the body replaces it. The new handler captures this, which
    // is why the class cannot be copied and why the destructor must restore the old one. Nested
    // instances have to end in reverse order.
    explicit ScopedDiskChangeAnswer(TDiskChangeAnswer answer) : m_answer(answer), m_saved(DiskChangeQuestion())
    {
        DiskChangeQuestion() = [this](QWidget *, const QString &path) {
            asked.append(path);
            return m_answer;
        };
    }
    ~ScopedDiskChangeAnswer() { DiskChangeQuestion() = m_saved; }
    ScopedDiskChangeAnswer(const ScopedDiskChangeAnswer &) = delete;
    ScopedDiskChangeAnswer &operator=(const ScopedDiskChangeAnswer &) = delete;

    // Works for the next question without installing a new handler, because the handler reads
    // m_answer when it is called.
    void setAnswer(TDiskChangeAnswer answer) { m_answer = answer; }
    QStringList asked;

private:
    TDiskChangeAnswer m_answer;
    std::function<TDiskChangeAnswer(QWidget *, const QString &)> m_saved;
};

// Keeps error texts in the order they arrive and answers yes to every confirmation, so no test
// waits for a user.
class RecordingMessages : public MessageBoxProvider
{
public:
    void showError(const QString &text) override { errors.append(text); }
    bool confirm(const QString &) override { return true; }
    QStringList errors;
};

// A manager whose front end puts every shown page into one host window, a
// module and a page made through the page factory, and records of the errors
// shown and the URLs opened.
class PageFixture : public ::testing::Test
{
protected:
    PageFixture()
    {
        // Takes the place of a real front end: the frame becomes a child of the host and fills its
        // 600 by 400 area.
        m_manager.OnShowFrame = [this](TApplicationManager *, TApplicationFrame *frame, QWidget *) {
            frame->setParent(&host);
            frame->setGeometry(0, 0, 600, 400);
            frame->show();
        };
        m_manager.OnFrameInfoUpdated = [this](TApplicationManager *, TApplicationFrame *) { ++infoUpdates; };
        m_manager.OnFrameActionUpdated = [this](TApplicationManager *, TApplicationFrame *) { ++actionUpdates; };
        module = TApplicationModule::create<PagesModule>(&m_manager);
        module->setDestroyWhenLastFrameClosed(false);
        page = TApplicationFrame::create<JournalPage>(module, &journal);
        host.resize(600, 400);
        SetMessageBoxProvider(messages);
        SetFrameUrlOpener([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
    }
    // The URL opener captures this, so it is cleared before the fixture goes. Pending events run
    // last, with the members still alive.
    ~PageFixture() override
    {
        SetFrameUrlOpener({});
        SetMessageBoxProvider(std::make_shared<HeadlessMessageBoxProvider>());
        processPending();
    }

    void showPage()
    {
        page->Show();
        host.show();
    }

    QWidget host;
    // Declared before m_manager and so destroyed after it: hooks that run while the manager is
    // torn down still have a list to write to.
    QStringList journal;
    QStringList opened;
    int infoUpdates = 0;
    int actionUpdates = 0;
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    TApplicationManager m_manager;
    TApplicationModule *module = nullptr;
    JournalPage *page = nullptr;
};

using testsupport::expectRaises;

} // namespace pagestest
