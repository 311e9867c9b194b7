/*
 * A test fixture that builds the settings, registered pages, window and script module before each
 * test and takes them down afterwards. A test queues dialog answers, opens a page through
 * showPage, acts on it, then looks at the front page, its panel texts and the recorded folders and
 * questions. The dialog and question runners are set through free functions and capture the
 * fixture, so they must be cleared before it is gone.
 */
#pragma once

#include "../../shell/shell_test_support.h"
#include "../page/scriptpage_test_support.h"
#include "test_support.h"

#include "script/page/frmscript.h"
#include "script/page/scriptpagedialogs.h"
#include "script/page/scriptpageregistration.h"
#include "script/runtime/scriptmodule.h"
#include "script/startpages/scriptstartpages.h"
#include "script/startpages/startpagecommon.h"
#include "script/workbench/synhighlighterp2s.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QPointer>
#include <QStringList>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace startpagestest {

using scriptpagetest::waitUntil;

// A script module with the start and editor pages registered, shown in a
// stand-in main window, with settings and a registry of its own; open dialogs
// and the editor page's questions are answered by the test.
class StartPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateQvarSettings();
        // The settings must exist before these setters run, so CreateQvarSettings comes first.
        QvarSettings().setScript_Autosave(false);
        QvarSettings().setScript_AutosaveLog(false);
        SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
        RegisterScriptPage();
        RegisterScriptStartPages();
        // Answers are used up in order, one per dialog; with none left the runner returns a null
        // string.
        SetScriptOpenDialogRunner([this](QWidget *, const QString &folder) {
            m_dialogFolders.append(folder);
            return m_dialogAnswers.isEmpty() ? QString() : m_dialogAnswers.takeFirst();
        });
        SetScriptQuestionRunner([this](QWidget *, const QString &text) {
            m_questions.append(text);
            return m_questionAnswer;
        });
        m_window = std::make_unique<TPageTestFrontEnd>(&m_manager);
        m_window->resize(1100, 700);
        m_module = TApplicationModule::create<TScriptApplicationModule>(&m_manager);
    }

    void TearDown() override
    {
        // A script still running is halted and waited for, so that the module is not disposed of
        // in the middle of a run.
        if (m_module && m_module->IsExecuting()) {
            m_module->Halt();
            m_module->WaitForRunEnd();
        }
        // Checked again because the QPointer turns null if the module is destroyed during the
        // wait.
        if (m_module)
            m_module->dispose();
        // The condition is never true, so events are processed up to the limit while the window
        // still exists.
        shelltest::processUntil([] { return false; }, 3);
        m_window.reset();
        SetScriptOpenDialogRunner({});
        SetScriptQuestionRunner({});
        SetScriptPageFactory({});
        SetScriptStartPages({});
        DestroyQvarSettings();
    }

    // A new page of the class, shown in a tab of its own.
    template <class T>
    T *showPage()
    {
        T *page = TApplicationFrame::create<T>(m_module.data());
        m_module->ShowFrame(page);
        return page;
    }

    TApplicationFrame *currentPage() const { return m_window->currentPage(); }

    // The page in front once queued releases are through.
    template <class T>
    T *frontPage()
    {
        shelltest::processUntil([] { return false; }, 3);
        // Gives null when the page in front is of another class, so a test can also check the type
        // with it.
        return qobject_cast<T *>(currentPage());
    }

    static QStringList panelTexts(const TApplicationFrame *page)
    {
        QStringList texts;
        for (TApplicationFrameMessage *panel : page->messagePanels())
            texts.append(panel->Title() + QStringLiteral(": ") + panel->Description());
        return texts;
    }

    QString writeScript(const QString &name, const QString &text) { return m_files.write(name, text.toUtf8()); }

    shelltest::TemporaryRegistry m_registry;
    testsupport::TempDir m_files;
    TApplicationManager m_manager;
    std::unique_ptr<TPageTestFrontEnd> m_window;
    QPointer<TScriptApplicationModule> m_module;
    QStringList m_dialogFolders;
    QStringList m_dialogAnswers;
    QStringList m_questions;
    // Returned for each question until a test sets another value.
    TQuestionAnswer m_questionAnswer = TQuestionAnswer::Cancel;
};

} // namespace startpagestest
