#pragma once

class TCommandTable;

// "COMPARE": the compare module runs it; the usage lists its options.
void RegisterCompareCommand(TCommandTable &commands);
