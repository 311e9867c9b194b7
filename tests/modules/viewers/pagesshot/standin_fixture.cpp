// The simulated installations of the API layer's tests, for the canvas picture.
#include "../../../oracleapi/install/home_fixture.cpp"
#include "../../../oracleapi/api/standin_fixture.cpp"
