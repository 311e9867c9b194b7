#pragma once

#include <QString>

#include <functional>

class TApplicationFrame;

// How the shell's small modules hand their tab back to a new start page. The
// start page module sets the opener when it is part of the program; without
// one the page is only released.
using TStartPageOpener = std::function<void(TApplicationFrame *replaced)>;
TStartPageOpener &NewStartPageOpener();

// A new start page in the tab of frame, which it replaces and releases.
void ReplaceWithNewStartPage(TApplicationFrame *frame);

// The application's product name, version text and build for page titles: the
// application object's when there is one.
QString ShellProductName();
QString ShellVersionText();
int ShellBuildNumber();
