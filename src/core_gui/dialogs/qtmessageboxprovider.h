#pragma once

#include "core/system/messageboxes.h"

// Shows the system's message boxes as modal Qt dialogs on the main thread; a
// call from another thread waits until the dialog has been answered there.
class QtMessageBoxProvider : public MessageBoxProvider
{
public:
    void showError(const QString &text) override;
    bool confirm(const QString &text) override;
};
