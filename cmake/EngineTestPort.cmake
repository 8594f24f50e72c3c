# The port of the engine tests' server on 127.0.0.1, which their client builds open (and the
# benchmarks', which also take the port two above it). A build's tests must not depend on a fixed
# port being free, so a free one is chosen when the build is configured
# (cmake/free_port_probe.c) and kept in the cache while it stays free; a reconfigure that finds it
# taken chooses another. ORVIK_ENGINE_TEST_FIXED_PORT sets one by hand instead. The product's own
# addresses are not affected.
#
# Sets ORVIK_ENGINE_TEST_PORT for the test and benchmark directories.
set(ORVIK_ENGINE_TEST_FIXED_PORT "" CACHE STRING
  "Port of the engine tests' server on 127.0.0.1 (empty: a free port chosen when configuring)")
# Earlier builds kept a fixed default under this name; the port is now set below.
unset(ORVIK_ENGINE_TEST_PORT CACHE)

set(probe "${CMAKE_BINARY_DIR}/CMakeFiles/orvik_free_port_probe")
set(probe_source "${CMAKE_CURRENT_LIST_DIR}/free_port_probe.c")
if(NOT EXISTS "${probe}" OR "${probe_source}" IS_NEWER_THAN "${probe}")
  try_compile(probe_built "${CMAKE_BINARY_DIR}/CMakeFiles/orvik_free_port_probe.dir" "${probe_source}"
    COPY_FILE "${probe}" OUTPUT_VARIABLE probe_log)
  if(NOT probe_built)
    message(FATAL_ERROR "Cannot build the free-port probe:\n${probe_log}")
  endif()
endif()

function(orvik_port_is_free port result)
  execute_process(COMMAND "${probe}" "${port}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT ORVIK_ENGINE_TEST_FIXED_PORT STREQUAL "")
  if(NOT ORVIK_ENGINE_TEST_FIXED_PORT MATCHES "^[1-9][0-9]*$" OR ORVIK_ENGINE_TEST_FIXED_PORT GREATER 65533)
    message(FATAL_ERROR "ORVIK_ENGINE_TEST_FIXED_PORT must be a port number up to 65533, not '${ORVIK_ENGINE_TEST_FIXED_PORT}'")
  endif()
  orvik_port_is_free(${ORVIK_ENGINE_TEST_FIXED_PORT} fixed_free)
  if(NOT fixed_free)
    message(WARNING "The engine test port ${ORVIK_ENGINE_TEST_FIXED_PORT} (or the one two above it) "
                    "is taken now; the engine tests will fail until it is free")
  endif()
  set(ORVIK_ENGINE_TEST_PORT ${ORVIK_ENGINE_TEST_FIXED_PORT})
else()
  set(chosen "$CACHE{ORVIK_ENGINE_TEST_CHOSEN_PORT}")
  set(chosen_free FALSE)
  if(NOT chosen STREQUAL "")
    orvik_port_is_free(${chosen} chosen_free)
  endif()
  if(NOT chosen_free)
    execute_process(COMMAND "${probe}" RESULT_VARIABLE status OUTPUT_VARIABLE port
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT port MATCHES "^[0-9]+$")
      message(FATAL_ERROR "No free port on 127.0.0.1 for the engine tests' server")
    endif()
    if(chosen STREQUAL "")
      message(STATUS "Engine test port: ${port}")
    else()
      message(STATUS "Engine test port: ${chosen} is taken now; chose ${port}")
    endif()
    set(ORVIK_ENGINE_TEST_CHOSEN_PORT ${port} CACHE INTERNAL "Port chosen for the engine tests' server")
    set(chosen ${port})
  endif()
  set(ORVIK_ENGINE_TEST_PORT ${chosen})
endif()
