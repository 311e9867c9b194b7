// The simulated installations of the API layer's tests, for the canvas pages on the
// sample form (this test program does not build the API layer's test folder).
#include "../../../oracleapi/install/home_fixture.cpp"
#include "../../../oracleapi/api/standin_fixture.cpp"
