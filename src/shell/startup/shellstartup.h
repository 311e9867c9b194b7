#pragma once

#include "core/startup/startuporder.h"

#include <vector>

// The process-wide objects of the GUI program in the order they must exist:
// the core's (string toolkit, command-line parser, debug log), then the shell's
// crash-report handler, the settings, which load every setting here, and the
// report template manager.
std::vector<StartupStep> QuelvarStartupSteps();
