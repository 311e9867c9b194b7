#pragma once

#include "shell/framework/applicationframe.h"

class THTMLPanel;
class TScriptApplicationModule;

// The start page that points a new user to the first tutorial scripts, the
// help on the language, the Forms API and the built-ins, and to support.
class TFrameScriptGettingStarted : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TFrameScriptGettingStarted(TApplicationModule *owner);

    THTMLPanel *HTMLPanel() const { return hp; }

protected:
    void DoInit() override;
    void DoShow() override;

private:
    TScriptApplicationModule *fmodule = nullptr;
    THTMLPanel *hp = nullptr;
};
