# A client variant: this program's compiled configuration and local content for one set of
# addresses, and with the GTK backend its executable. The product is the variant made from the
# ORVIK_* cache variables; the engine tests add variants that open pages of a test server on
# 127.0.0.1. Everything else is shared, so a variant costs two generated sources.
#
#   orvik_add_client(<name> LIVE_URL <url> WINDOW_URL <url> FRONTEND_DIR <dir> [EXECUTABLE <name>]
#                    [EXTRAS <source>...])
#
# defines the library <name>_program (configuration, asset table, application context). EXTRAS
# are sources of the executable that define the variant's own families and grants
# (src/variant_extras.hpp); without them the variant adds none, as the product does.
function(orvik_add_client name)
  cmake_parse_arguments(CLIENT "" "LIVE_URL;WINDOW_URL;FRONTEND_DIR;EXECUTABLE" "EXTRAS" ${ARGN})
  set(extras_include "")
  if(NOT CLIENT_EXTRAS)
    set(CLIENT_EXTRAS "${PROJECT_SOURCE_DIR}/src/variant_extras_none.cpp")
  else()
    # Test and benchmark variants merge their grants with the shared helper.
    set(extras_include "${PROJECT_SOURCE_DIR}/tests/support")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${name}")

  set(ORVIK_LIVE_URL "${CLIENT_LIVE_URL}")
  set(ORVIK_EFFECTIVE_WINDOW_URL "${CLIENT_WINDOW_URL}")
  string(REGEX MATCH "^[A-Za-z][A-Za-z0-9+.-]*://[^/?#]+" live_origin "${CLIENT_LIVE_URL}")
  set(ORVIK_DEV_URL "${live_origin}/")
  configure_file("${PROJECT_SOURCE_DIR}/shell/config/program_config.cpp.in" "${dir}/program_config.cpp" @ONLY)
  orvik_generate_asset_table(OUTPUT "${dir}/embedded_assets.cpp"
    FRONTEND_DIR "${CLIENT_FRONTEND_DIR}" LIVE_URL "${CLIENT_LIVE_URL}")

  # The application context and the entry point are the same in every variant (what differs is
  # linked from the two generated sources): compiled once for all of them.
  if(NOT TARGET orvik_client_shared)
    add_library(orvik_client_shared OBJECT "${PROJECT_SOURCE_DIR}/src/program_context.cpp")
    target_include_directories(orvik_client_shared PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(orvik_client_shared PUBLIC orvik_app orvik_services PRIVATE orvik_warnings)
    add_library(orvik_client_main OBJECT "${PROJECT_SOURCE_DIR}/src/main.cpp")
    target_include_directories(orvik_client_main PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(orvik_client_main PRIVATE orvik_app orvik_services orvik_backend_chosen orvik_warnings)
  endif()
  add_library(${name}_program STATIC
    "${dir}/program_config.cpp"
    "${dir}/embedded_assets.cpp"
    $<TARGET_OBJECTS:orvik_client_shared>)
  target_include_directories(${name}_program PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name}_program PUBLIC orvik_app orvik_services PRIVATE orvik_warnings)

  if(CLIENT_EXECUTABLE)
    add_executable(${CLIENT_EXECUTABLE} $<TARGET_OBJECTS:orvik_client_main> ${CLIENT_EXTRAS})
    target_link_libraries(${CLIENT_EXECUTABLE} PRIVATE ${name}_program orvik_backend_chosen orvik_warnings)
    if(extras_include)
      target_include_directories(${CLIENT_EXECUTABLE} PRIVATE "${extras_include}")
    endif()
    # Beside the web-process extension, which the backend finds relative to the executable.
    set_target_properties(${CLIENT_EXECUTABLE} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ORVIK_CLIENT_BIN_DIR}")
    if(ORVIK_BACKEND STREQUAL "gtk")
      add_dependencies(${CLIENT_EXECUTABLE} orvik_web_extension)
    endif()
    # The bundle-type marker region, linked even before anything reads it: packaging writes it.
    target_link_options(${CLIENT_EXECUTABLE} PRIVATE "LINKER:--undefined=orvik_bundle_marker")
  endif()
endfunction()
