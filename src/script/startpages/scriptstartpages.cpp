/*
 * Hands the script module its start pages as frame classes, not as finished frames, so registering
 * them builds no page; it replaces no page list of its own.
 */
#include "script/startpages/scriptstartpages.h"

#include "script/runtime/scriptmodule.h"
#include "script/startpages/frmscriptgettingstarted.h"
#include "script/startpages/frmscriptparamrcu.h"
#include "script/startpages/frmscriptparamtemplates.h"
#include "script/startpages/frmscripttutorials.h"

void RegisterScriptStartPages()
{
    SetScriptStartPages({TFrameClass::of<TFrameScriptParamRCU>(), TFrameClass::of<TFrameScriptParamTemplates>(),
                         TFrameClass::of<TFrameScriptTutorials>(), TFrameClass::of<TFrameScriptGettingStarted>()});
}
