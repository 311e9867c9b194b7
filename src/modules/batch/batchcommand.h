#pragma once

class TCommandTable;

// Makes BATCH run by the batch module and lists its options in the usage.
void RegisterBatchCommand(TCommandTable &commands);
