/*
 * Shows a start page whose content is one HTML panel, filled once in DoInit with text made for the
 * program's base folder and given the keyboard focus whenever the page is shown.
 */
#include "script/startpages/frmscriptgettingstarted.h"

#include "core/system/applicationbasedir.h"
#include "script/startpages/startpagecommon.h"
#include "script/startpages/tutorialscripts.h"
#include "shell/framework/htmlpanel.h"
#include "shell/framework/helptopics.h"

TFrameScriptGettingStarted::TFrameScriptGettingStarted(TApplicationModule *owner) : TApplicationFrame(owner)
{
    setMinimumSize(700, 320);
}

void TFrameScriptGettingStarted::DoInit()
{
    HelpContext = helpcontext::ScriptStartPages;
    fmodule = ScriptModuleOf(this);
    setShowSidebar(true);
    setIsWhite(false);
    setTitle(QStringLiteral("Getting started with scripting"));
    setSubTitle(QStringLiteral("Find out how to learn scripting and open yourself to a world of amazing possibilities!"));
    hp = CreateStartPageHTMLPanel(this);
    hp->setHtml(GettingStartedHTML(GetApplicationBaseDir()));
}

void TFrameScriptGettingStarted::DoShow()
{
    // A panel that is hidden, disabled or takes no focus is passed over, and the focus stays where
    // it is.
    if (hp->isVisible() && hp->isEnabled() && hp->focusPolicy() != Qt::NoFocus)
        hp->setFocus();
}
