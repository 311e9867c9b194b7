#pragma once

// Offers the partner script suite on the start page: its tile shows when a
// suite is installed, and its click makes the suite module.
void RegisterTalvenScriptSuite();
