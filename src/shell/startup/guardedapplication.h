#pragma once

#include <QApplication>

#include <exception>
#include <functional>

class QEvent;
class QObject;

// Whether the exception tells the user that an action was refused (a parameter to
// correct, a file operation the system denied, a search that cannot start) rather
// than a fault of the program. Refusals get a plain message; faults a crash report.
bool IsRefusedUserAction(const std::exception &e);

// Tells the user of an exception that no page handled: a refused action as a plain
// error message, any other exception through the crash reporter. While one is being
// shown, further ones (a paint that fails again under the dialog) only go to standard
// error, so that the program cannot drown in dialogs.
void ReportEscapedException(const std::exception &e);

// Runs deliver and turns an exception escaping it into a report; the program goes on.
// The answer is deliver's, or false when it raised.
bool DeliverGuarded(const std::function<bool()> &deliver);

// The application object of the GUI program: every event, and with it every event
// handler, slot, timer and queued call, is delivered under DeliverGuarded, so that an
// exception no page caught never ends the program with its unsaved modules.
class TGuardedApplication : public QApplication
{
public:
    // Exceptions escaping the end events of background runs are reported the same way.
    TGuardedApplication(int &argc, char **argv);
    ~TGuardedApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;
};
