/*
 * Returns the engine tests' port, fixed by the build configuration's macro.
 */
#include "test_server.hpp"

namespace orvik::engine_test {

unsigned short engine_test_port() { return ORVIK_ENGINE_TEST_CONFIGURED_PORT; }

}  // namespace orvik::engine_test
