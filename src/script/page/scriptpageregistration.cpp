#include "script/page/scriptpageregistration.h"

#include "script/page/frmscript.h"

void RegisterScriptPage()
{
    // The start and parameter pages come later; until then a module starts on
    // its editor page too.
    SetScriptPageFactory([](TScriptApplicationModule *module, bool) -> TApplicationFrame * {
        return TApplicationFrame::create<TFrameScript>(module);
    });
}
