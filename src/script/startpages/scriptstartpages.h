#pragma once

// Makes the four start pages (recent scripts, the new-script wizard, the
// tutorial scripts, getting started) the side-bar pages and first pages of
// every script module.
void RegisterScriptStartPages();
