#pragma once

#include "shell/framework/applicationmodule.h"

#include <QPointer>
#include <QWidget>

// A page of a module. The module owns it: the page enters the module's list
// when it is made and leaves it when it is destroyed, and the module frees the
// pages still listed when it goes.
class TApplicationFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TApplicationFrame(TApplicationModule *owner);
    ~TApplicationFrame() override;

    TApplicationModule *Module() const { return m_module; }

    // Shows the page through its module's manager (its tab comes to the front).
    void Show();
    // Whether the page agrees to close; the base always does.
    virtual bool CanClose() { return true; }
    // Asks the page to close and releases it when it agrees.
    bool CloseIfCan();
    // Queues the deletion of the page, so that it never goes inside one of its
    // own events.
    void Release();

private:
    QPointer<TApplicationModule> m_module;
};
