#pragma once

#include <QString>

#include <functional>

class TVistaButton;

// Runs an action of an event handler; a raised failure is shown as an error
// message instead of crossing Qt's event loop. True when nothing was raised.
bool RunShowingErrors(const std::function<void()> &action);
// The same with the message handed to report (an error box when report is unset).
bool RunReportingErrors(const std::function<void()> &action, const std::function<void(const QString &)> &report);

// A button caption with an access key ("&Abort"): the button shows the text
// without the marker, and Alt with the marked letter clicks it while its window
// is active.
void SetMnemonicCaption(TVistaButton &button, const QString &caption);
