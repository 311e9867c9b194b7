// The run of script_page_vs_cli.sh on the script page: done once the run log
// pane holds as many lines as the module's log.
//
// Usage: script_page_run FILE

#include "script_page_harness.h"

#include "script/page/scriptexecutionlog.h"
#include "shell/controls/zemusynedit.h"

int main(int argc, char **argv)
{
    return RunScriptOnPage(
        argc, argv, "script_page_run",
        [](TFrameScript &page, TScriptApplicationModule &module) {
            return page.ExecLog()->LogView()->lines() >= module.LogText().count(QLatin1Char('\n'));
        },
        [](TFrameScript &page, TScriptApplicationModule &) { return page.ExecLog()->Errors() == 0; });
}
