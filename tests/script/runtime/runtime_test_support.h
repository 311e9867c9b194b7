#pragma once

#include "runlog_lines.h"
#include "../../shell/shell_test_support.h"
#include "test_support.h"

#include "core/system/systemexception.h"

#include "script/runtime/scriptfunctionsunit.h"
#include "script/runtime/scriptmodule.h"
#include "shell/framework/applicationmanager.h"
#include "shell/settings/qvarsettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace runtimetest {

using shelltest::expectRaises;

// Delivers queued calls until the condition holds. The deadline only ends a
// test that would otherwise hang; no test depends on it.
inline bool processUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The events one listener received, in order, with the thread they came on.
class EventJournal
{
public:
    explicit EventJournal(TScriptApplicationModule *module)
    {
        m_listener.SetOnScriptEvent([this](TScriptApplicationModule *, TScriptEvent event) {
            std::lock_guard lock(m_mutex);
            m_events.append(event);
        });
        m_listener.SetScriptModule(module);
    }

    QList<TScriptEvent> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    TScriptListener &listener() { return m_listener; }

private:
    TScriptListener m_listener;
    mutable std::mutex m_mutex;
    QList<TScriptEvent> m_events;
};

// A registry store and settings of their own, a manager and one script module.
class ScriptModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateQvarSettings();
        m_module = TApplicationModule::create<TScriptApplicationModule>(&m_manager);
    }

    void TearDown() override
    {
        for (const QPointer<TScriptApplicationModule> &module : {m_module, m_other})
            if (module)
                module->dispose();
        DestroyQvarSettings();
    }

    TScriptApplicationModule *otherModule()
    {
        if (!m_other)
            m_other = TApplicationModule::create<TScriptApplicationModule>(&m_manager);
        return m_other;
    }

    // Runs the script to its end; false when it did not compile.
    bool run(const QString &text)
    {
        m_module->SetScript(text);
        if (!m_module->Execute())
            return false;
        m_module->WaitForRunEnd();
        return true;
    }

    // The run log's lines without their time ("hh:mm:ss") and without CR LF.
    QStringList logLines() const { return runlogtest::runLogLines(m_module->LogText()); }

    // The lines the script wrote: without the first and the last line of the run.
    QStringList scriptLines() const
    {
        QStringList lines = logLines();
        if (lines.size() >= 2) {
            lines.removeFirst();
            lines.removeLast();
        }
        return lines;
    }

    shelltest::TemporaryRegistry m_registry;
    testsupport::TempDir m_files;
    TApplicationManager m_manager;
    QPointer<TScriptApplicationModule> m_module;
    QPointer<TScriptApplicationModule> m_other;
};

// The indent of a run-log line's further lines.
inline const QString Blanks19(19, QLatin1Char(' '));

// The run log's text of a LogNone line as the script wrote it.
inline QString noneLine(const QString &text)
{
    return QString(11, QLatin1Char(' ')) + text;
}

inline QString infoLine(const QString &text)
{
    return QStringLiteral(" [Info]    ") + text;
}

inline QString errorLine(const QString &text)
{
    return QStringLiteral(" [Error]   ") + text;
}

} // namespace runtimetest
