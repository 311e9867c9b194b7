/*
 * Puts a safety net under the GUI program's event loop. TGuardedApplication sends each event
 * through DeliverGuarded, which catches whatever the handler throws and passes it to
 * ReportEscapedException. That function sorts refusals from faults and shows a message or writes a
 * crash report. A process-wide busy flag keeps a second failure during a report from opening
 * another dialog.
 */
#include "shell/startup/guardedapplication.h"

#include "core/system/escapedexceptions.h"
#include "core/system/messageboxes.h"
#include "core/system/quelvarexception.h"
#include "core/system/systemexception.h"
#include "core/tasks/joinedthread.h"
#include "model/search/powersearchtypes.h"
#include "shell/startup/consoleoutput.h"
#include "shell/startup/crashreporter.h"
#include "shell/startup/fontconfigrelease.h"

#include <QEvent>
#include <QObject>
#include <QString>

namespace shellguard {

bool &reporting()
{
    static bool busy = false;
    return busy;
}

// Clears the busy flag however the report ends.
class ReportingScope
{
public:
    ReportingScope() { reporting() = true; }
    ~ReportingScope() { reporting() = false; }
    // The destructor clears the flag, so a copy going out of scope would end the busy state too
    // early.
    ReportingScope(const ReportingScope &) = delete;
    ReportingScope &operator=(const ReportingScope &) = delete;
};

} // namespace shellguard

bool IsRefusedUserAction(const std::exception &e)
{
    return dynamic_cast<const InvalidParameterException *>(&e) || dynamic_cast<const InOutException *>(&e)
           || dynamic_cast<const PowerSearchException *>(&e);
}

void ReportEscapedException(const std::exception &e)
{
    const auto *own = dynamic_cast<const QuelvarException *>(&e);
    const QString message = own ? own->message() : QString::fromUtf8(e.what());
    // This test must come before the scope is made: the scope clears the flag instead of restoring
    // it, so a nested one would reopen the way for dialogs.
    if (shellguard::reporting()) {
        WriteStandardError(message + QLatin1Char('\n'));
        return;
    }
    const shellguard::ReportingScope scope;
    try {
        if (IsRefusedUserAction(e)) {
            ShowErrorMessage(message);
        } else {
            TCrashReporter::report(e);
        }
    } catch (...) {
        // The report of a failure must not fail in turn.
    }
}

bool DeliverGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &e) {
        ReportEscapedException(e);
    } catch (...) {
        // Something thrown that is no std::exception carries no text, so it is wrapped and takes
        // the same path.
        ReportEscapedException(QuelvarException(QStringLiteral("Unknown exception")));
    }
    return false;
}

TGuardedApplication::TGuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    SetEscapedExceptionHandler(ReportEscapedException);
}

TGuardedApplication::~TGuardedApplication()
{
    SetEscapedExceptionHandler(nullptr);
    EndGlobalPoolThreads();
    ReleaseFontConfiguration();
}

bool TGuardedApplication::notify(QObject *receiver, QEvent *event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
