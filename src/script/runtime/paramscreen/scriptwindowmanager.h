#pragma once

// What a page offers a running script so that its parameter screens are shown
// inside the page rather than as dialogs of their own.

class QWidget;

class IScriptWindowManager
{
public:
    virtual ~IScriptWindowManager() = default;

    // A container for an embedded screen; nullptr when nothing can be embedded now.
    virtual QWidget *GetParamScreenParent() = 0;
    // The embedded screen has left the container: the manager removes it.
    virtual void ReleaseParamScreenParent(QWidget *parent) = 0;
};
