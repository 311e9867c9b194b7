// The simulated installations of the API layer's tests, shared with the loader's tests
// (this test program does not build the API layer's test folder).
#include "../../oracleapi/install/home_fixture.cpp"
#include "../../oracleapi/api/standin_fixture.cpp"
