// The simulated installations of the API layer's tests, for the property
// search run on the sample modules.
#include "../../../oracleapi/install/home_fixture.cpp"
#include "../../../oracleapi/api/standin_fixture.cpp"
