// The run of script_modulelog_vs_cli.sh on the script page: done once the
// module log pane has told its view of every top-level entry of the log.
//
// Usage: script_modulelog_run FILE

#include "script_page_harness.h"

#include "script/page/modulelogpane.h"
#include "script/runtime/modulelog/modulelog.h"

int main(int argc, char **argv)
{
    return RunScriptOnPage(
        argc, argv, "script_modulelog_run",
        [](TFrameScript &page, TScriptApplicationModule &module) {
            const TModuleLogViewModel &rows = page.ModuleLogPane()->Model();
            return !rows.HasUnpublished() && rows.rowCount() == module.ModuleLog().Count();
        },
        [](TFrameScript &page, TScriptApplicationModule &) { return page.ModuleLogPane()->Model().rowCount() == 0; });
}
