/*
 * Supplies the shared pieces of the framework tests: two unrelated frame classes, a wait helper
 * and a module that reports its own life cycle. The module appends a line to the caller's journal
 * when it is initialised and another at cleanup, so a test can compare order and state as plain
 * strings.
 */
#pragma once

#include "../shell_test_support.h"

#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/startpage/newapplicationmodule.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <functional>

namespace frameworktest {

using shelltest::processUntil;

inline void processPending()
{
    // The condition never holds, so it cannot end the wait early, and the result is dropped.
    processUntil([] { return false; });
}

class PlainFrame : public TApplicationFrame
{
    Q_OBJECT
public:
    using TApplicationFrame::TApplicationFrame;
};

class OtherFrame : public TApplicationFrame
{
    Q_OBJECT
public:
    using TApplicationFrame::TApplicationFrame;
};

// A module that writes what happens to it into a shared journal.
class JournalModule : public TApplicationModule
{
    Q_OBJECT
public:
    JournalModule(TApplicationManager *owner, QStringList *journal, bool withStartFrame = true)
        : TApplicationModule(owner), m_journal(journal), m_withStartFrame(withStartFrame)
    {
    }

protected:
    void DoInit() override
    {
        const auto *manager = qobject_cast<TApplicationManager *>(parent());
        // Without a manager as parent the cast yields null and the entry reads "init, listed=0".
        m_journal->append(QStringLiteral("init, listed=%1").arg(manager && manager->listsModule(this)));
    }
    void DoCleanup() override
    {
        m_journal->append(QStringLiteral("cleanup, pages=%1").arg(Frames().size()));
    }
    TApplicationFrame *GetStartFrame() override
    {
        return m_withStartFrame ? new PlainFrame(this) : nullptr;
    }

private:
    // Not owned: the list must outlive the module, because DoCleanup still writes to it.
    QStringList *m_journal;
    bool m_withStartFrame;
};

} // namespace frameworktest
