#pragma once

#include "../shell_test_support.h"

#include "core/system/messageboxes.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/mainwindow/formmain.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startpage/newapplicationmodule.h"
#include "shell/startup/exitcode.h"
#include "shell/startup/formapplication.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace mainwindowtest {

using shelltest::processUntil;

inline void processPending()
{
    processUntil([] { return false; }, 20);
}

// A page that can refuse to close and records its show and hide hooks.
class TestPage : public TApplicationFrame
{
    Q_OBJECT
public:
    explicit TestPage(TApplicationModule *owner, QStringList *journal = nullptr)
        : TApplicationFrame(owner), m_journal(journal)
    {
    }

    bool allowClose = true;
    bool CanClose() override { return allowClose; }

protected:
    void DoShow() override { note(QStringLiteral("show ") + TabTitle()); }
    void DoHide() override { note(QStringLiteral("hide ") + TabTitle()); }

private:
    void note(const QString &s)
    {
        if (m_journal)
            m_journal->append(s);
    }
    QStringList *m_journal;
};

class OtherPage : public TestPage
{
    Q_OBJECT
public:
    using TestPage::TestPage;
};

// A task module whose start page is a TestPage (none when made without).
class TestModule : public TApplicationModule
{
    Q_OBJECT
public:
    TestModule(TApplicationManager *owner, bool withStartPage = true)
        : TApplicationModule(owner), m_withStartPage(withStartPage)
    {
    }

protected:
    TApplicationFrame *GetStartFrame() override
    {
        if (!m_withStartPage)
            return nullptr;
        auto *page = TApplicationFrame::create<TestPage>(this);
        page->setTitle(QStringLiteral("Started"));
        return page;
    }

private:
    bool m_withStartPage;
};

// Records error messages instead of showing them.
class RecordingMessages : public MessageBoxProvider
{
public:
    void showError(const QString &text) override { errors.append(text); }
    bool confirm(const QString &) override { return true; }
    QStringList errors;
};

// One installation, always active: the interactive start goes straight to its
// first window.
inline TInstallationAccess oneInstallation()
{
    TInstallationAccess access;
    access.contains = [](int version) { return version == 8; };
    access.validLocation = [](const QString &) { return false; };
    access.enabledCount = [] { return 1; };
    access.firstEnabledHome = [] { return QStringLiteral("/h12"); };
    access.activateByVersion = [](int) {};
    access.activateByHome = [](const QString &) {};
    access.currentShortName = [] { return QStringLiteral("Forms12c"); };
    access.describeInstallations = [] { return QStringList{QStringLiteral("Forms12c")}; };
    return access;
}

// The program as a person starts it without a command: a fresh registry and
// settings, the application with a display, and its first window with the
// start page. The command table makes TestModule for the commands the tests
// name (compare: without a start page).
class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetExitCodes();
        CreateQvarSettings();
        SetMessageBoxProvider(m_messages);
        start();
    }

    void TearDown() override
    {
        m_application.reset();
        processPending();
        SetMessageBoxProvider(std::make_shared<HeadlessMessageBoxProvider>());
        DestroyQvarSettings();
        ResetExitCodes();
    }

    virtual TCommandTable commandTable()
    {
        TCommandTable table = TCommandTable::standard();
        table.setFactory(cmdPowerSearch, [](TApplicationManager *manager) -> TApplicationModule * {
            return TApplicationModule::create<TestModule>(manager, true);
        });
        table.setFactory(cmdDevCompare, [](TApplicationManager *manager) -> TApplicationModule * {
            return TApplicationModule::create<TestModule>(manager, false);
        });
        return table;
    }

    void start()
    {
        m_application.emplace(commandTable(), TApplicationVersionInfo{QStringLiteral("Quelvar"), QStringLiteral("4.1.0.1234")},
                              TRunMode{true, false}, oneInstallation());
        ASSERT_TRUE(processUntil([this] { return app().MainFrameCount() == 1 && firstWindow()->GetCurrentFrame(); }));
    }

    TFormApplication &app() { return *m_application; }
    TApplicationManager *manager() { return m_application->ApplicationManager(); }
    TFormMain *firstWindow() { return m_application->MainForms().value(0); }

    // A new module of its own with one page in a new tab of the window.
    TestPage *addPage(TFormMain *window, const QString &title, QStringList *journal = nullptr)
    {
        auto *module = TApplicationModule::create<TestModule>(manager());
        auto *page = TApplicationFrame::create<TestPage>(module, journal);
        page->setTitle(title);
        page->Show(window);
        return page;
    }

    QStringList tabNames(const TFormMain *window) const
    {
        QStringList names;
        for (int i = 0; i < window->GetTabCount(); ++i)
            names.append(window->TabName(i));
        return names;
    }

    shelltest::TemporaryRegistry m_registry;
    shelltest::CommandLine m_commandLine{QStringList()};
    std::shared_ptr<RecordingMessages> m_messages = std::make_shared<RecordingMessages>();
    std::optional<TFormApplication> m_application;
};

} // namespace mainwindowtest
