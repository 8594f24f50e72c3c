# Build time: unity builds and precompiled headers, set in one place for the whole tree.
#
# Nearly every source of the tree includes Boost.JSON through the bridge's and the configuration's
# headers (over 100,000 lines once preprocessed), and at -O2 -g each file also emitted its own copy
# of every inline function it used from them. Measured with GCC on this tree: six files of
# shell/config took 18.7 s of processor time one by one and 9.1 s as one unity source, while a
# precompiled header of the same headers saved about a second a file and cost 6.6 s to make. So
# the libraries and the test tiers compile in unity batches, and only the GTK backend, which stays
# many files over GTK and WebKit, gets a precompiled header (a third less per file). Sources keep including what they use, so a build with both options
# OFF still compiles.
#
#   include(cmake/BuildSpeed.cmake)   before the targets are made (the compiler launcher)
#   orvik_speed_up_targets()          after every target is made

option(ORVIK_PRECOMPILED_HEADERS "Precompiled headers for the targets that include heavy headers" ON)

# ccache serves compiles that use a precompiled header only when it is told that it cannot see
# macros defined before the header or uses of __DATE__/__TIME__ through it (and the header is
# written just before the compiles that use it). A launcher that is ccache gets those settings here,
# so every build script and every machine that compiles through ccache keeps its cache hits.
if(ORVIK_PRECOMPILED_HEADERS)
  foreach(lang C CXX)
    if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache" AND NOT CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "CCACHE_SLOPPINESS")
      set(CMAKE_${lang}_COMPILER_LAUNCHER
          "${CMAKE_COMMAND}" -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
          ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
endif()

# Header sets. Only headers of the system or of packages: a header of the tree in a precompiled
# header would rebuild every file of its target whenever it changes.
set(orvik_pch_standard
  <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <span>
  <string> <string_view> <utility> <variant> <vector>)
set(orvik_pch_json <boost/json/value.hpp> <boost/json/parse.hpp> <boost/json/serialize.hpp>)
set(orvik_pch_url <boost/url/parse.hpp> <boost/url/url.hpp>)
set(orvik_pch_gtk <gtk/gtk.h> <webkit2/webkit2.h>)

#   orvik_precompile(<target> <set>...)   the target's sources parse these header sets once
function(orvik_precompile target)
  if(NOT ORVIK_PRECOMPILED_HEADERS OR NOT TARGET ${target})
    return()
  endif()
  set(headers "")
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${orvik_pch_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

#   orvik_unity(<target> <batch size>)   the target's sources compile in batches of that many
# Sources of a batch share one translation unit: helpers in their unnamed namespaces need names
# distinct within the target.
function(orvik_unity target batch)
  if(NOT ORVIK_UNITY_BUILD OR NOT TARGET ${target})
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()

function(orvik_speed_up_targets)
  # The Windows build is left as it is: its targets and flags differ, and it is not the build
  # the test command waits for.
  if(WIN32)
    return()
  endif()
  # Libraries over Boost.JSON/URL: each file of them compiled the same headers and emitted the
  # same inline functions again, which batches of eight do once.
  foreach(target orvik_support orvik_web orvik_config orvik_platform_api orvik_platform_rules
                 orvik_platform_offline orvik_platform_folders orvik_platform_browsing
                 orvik_platform_headless orvik_content orvik_bridge orvik_host orvik_app orvik_menu_input
                 orvik_family_window orvik_family_menu orvik_family_path orvik_family_event orvik_family_image
                 orvik_services)
    orvik_unity(${target} 8)
  endforeach()
  # The GTK backend compiles file by file over GTK and WebKit.
  orvik_precompile(orvik_platform_gtk standard json gtk)
  # The test tiers: many sources over GoogleTest and the same libraries, in batches small enough
  # that two compilers stay busy and an edited test recompiles a handful of files. A precompiled
  # header of GoogleTest saved nothing once they were batched (34.1 s against 32.5 s for a batch).
  foreach(target orvik_unit_tests orvik_shell_tests)
    orvik_unity(${target} 8)
  endforeach()
  if(TARGET orvik_engine_tests)
    orvik_unity(orvik_engine_tests 8)
    # The X11 and GIO headers define macros (None, Bool, Status, TRUE) that must not reach the
    # tests compiled after them.
    set(engine_macro_sources x11_window.cpp x11_window_manager.cpp x11_keyboard.cpp x11_pointer.cpp
        fake_desktop_portal.cpp)
    list(TRANSFORM engine_macro_sources PREPEND "${PROJECT_SOURCE_DIR}/tests/engine/")
    set_source_files_properties(${engine_macro_sources} DIRECTORY "${PROJECT_SOURCE_DIR}/tests/engine"
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
