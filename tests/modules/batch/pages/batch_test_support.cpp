// The batch tests' fixture, for the pages that run the engine on sample modules
// (this test program does not build the batch module's test folder).
#include "../batch_test_support.cpp"
