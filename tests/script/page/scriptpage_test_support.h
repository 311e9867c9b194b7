#pragma once

#include "../../shell/shell_test_support.h"
#include "test_support.h"

#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "script/page/editorpage.h"
#include "script/page/frmscript.h"
#include "script/page/scriptexecutionlog.h"
#include "script/page/scriptpagedialogs.h"
#include "script/page/scriptpageregistration.h"
#include "script/runtime/scriptmodule.h"
#include "script/workbench/synhighlighterp2s.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace scriptpagetest {

using shelltest::expectRaises;

// Delivers queued calls until the condition holds. The deadline only ends a
// test that would otherwise hang; no test depends on it.
inline bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Answers the Yes/No questions with a set answer and records them.
class AnsweringMessageBoxes : public MessageBoxProvider
{
public:
    void showError(const QString &text) override { errors.append(text); }
    bool confirm(const QString &text) override
    {
        questions.append(text);
        return answer;
    }
    bool answer = false;
    QStringList errors;
    QStringList questions;
};

// A script module shown on its page in a stand-in main window, with settings
// and a registry of its own, file dialogs and questions answered by the test.
class ScriptPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateQvarSettings();
        QvarSettings().setScript_Autosave(false);
        QvarSettings().setScript_AutosaveLog(false);
        SetScriptHighlighterFactory([](QObject *owner) -> TScriptHighlighterBase * { return new TSynP2SSyn(owner); });
        RegisterScriptPage();
        m_boxes = std::make_shared<AnsweringMessageBoxes>();
        SetMessageBoxProvider(m_boxes);
        SetScriptFileDialogRunner([this](QWidget *, const TScriptFileDialogRequest &request) {
            m_fileRequests.append(request);
            return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
        });
        SetScriptQuestionRunner([this](QWidget *, const QString &text) {
            m_questions.append(text);
            return m_questionAnswer;
        });
        m_window = std::make_unique<TPageTestFrontEnd>(&m_manager);
        m_window->resize(1100, 700);
        m_module = TApplicationModule::create<TScriptApplicationModule>(&m_manager);
        m_module->SetScript(QString());
    }

    void TearDown() override
    {
        if (m_module && m_module->IsExecuting()) {
            m_module->Halt();
            m_module->WaitForRunEnd();
        }
        if (m_module)
            m_module->dispose();
        shelltest::processUntil([] { return false; }, 3);
        m_window.reset();
        SetScriptFileDialogRunner({});
        SetScriptQuestionRunner({});
        SetMessageBoxProvider(nullptr);
        SetScriptPageFactory({});
        DestroyQvarSettings();
    }

    // The module's page, shown as the program shows it.
    TFrameScript *page()
    {
        if (!m_page)
            m_page = static_cast<TFrameScript *>(m_module->ShowScript(nullptr));
        return m_page;
    }

    TEditorPage *mainEditor() { return page()->MainEditor(); }

    QString writeScript(const QString &name, const QString &text)
    {
        return m_files.write(name, text.toUtf8());
    }

    // Runs the editor's text with F9's action and waits for the end.
    void runToEnd()
    {
        page()->acRunPause->trigger();
        ASSERT_TRUE(waitUntil([this] { return !m_module->IsExecuting(); }));
        ASSERT_TRUE(waitUntil([this] { return page()->acRunPause->text() == QStringLiteral("Execute (F9)"); }));
        QCoreApplication::processEvents();
    }

    // The texts of the page's message panels.
    QStringList panelTitles()
    {
        QStringList titles;
        for (TApplicationFrameMessage *panel : page()->messagePanels())
            titles.append(panel->Title());
        return titles;
    }

    shelltest::TemporaryRegistry m_registry;
    testsupport::TempDir m_files;
    TApplicationManager m_manager;
    std::unique_ptr<TPageTestFrontEnd> m_window;
    QPointer<TScriptApplicationModule> m_module;
    QPointer<TFrameScript> m_page;
    std::shared_ptr<AnsweringMessageBoxes> m_boxes;
    QList<TScriptFileDialogRequest> m_fileRequests;
    QStringList m_fileAnswers;
    QStringList m_questions;
    TQuestionAnswer m_questionAnswer = TQuestionAnswer::Cancel;
};

} // namespace scriptpagetest
