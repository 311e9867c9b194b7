// The simulated installations of the API layer's tests, for the pages that
// load sample modules (this test program does not build the API layer's test folder).
#include "../../../oracleapi/install/home_fixture.cpp"
#include "../../../oracleapi/api/standin_fixture.cpp"
