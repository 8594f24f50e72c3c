# The libraries of the Windows build, compiled for Windows inside this build tree from Debian's
# copies: Boost.JSON and Boost.URL from the Boost headers (their sources compile in), the Brotli
# library from Debian's source package and GoogleTest from Debian's source copy. They take the
# targets the Linux build gets from its packages, so the rest of the tree does not tell the two
# apart. scripts/windows-deps.sh fetches what is not on the system.
set(ORVIK_WINDOWS_DEPS_DIR "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Sources fetched by scripts/windows-deps.sh")
set(ORVIK_BOOST_INCLUDE_DIR "/usr/include" CACHE PATH "Folder that holds Debian's boost/ headers")
set(ORVIK_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "Debian's GoogleTest source copy")
set(ORVIK_WEBVIEW2_VERSION "1.0.3719.77" CACHE STRING "Version of the web engine's SDK package")
set(ORVIK_WEBVIEW2_DIR "${ORVIK_WINDOWS_DEPS_DIR}/nuget/microsoft.web.webview2/${ORVIK_WEBVIEW2_VERSION}"
    CACHE PATH "The restored web engine SDK package")
set(brotli_dir "${ORVIK_WINDOWS_DEPS_DIR}/brotli")
foreach(required "${brotli_dir}/c/include/brotli/decode.h" "${ORVIK_WEBVIEW2_DIR}/build/native/include/WebView2.h"
                 "${ORVIK_BOOST_INCLUDE_DIR}/boost/json/src.hpp" "${ORVIK_GOOGLETEST_SOURCE_DIR}/googletest/src/gtest-all.cc")
  if(NOT EXISTS "${required}")
    message(FATAL_ERROR "${required} is missing: run scripts/windows-deps.sh ${CMAKE_BINARY_DIR}")
  endif()
endforeach()

# The Boost headers alone, without the rest of the build machine's /usr/include.
set(boost_only "${CMAKE_BINARY_DIR}/deps/boost-include")
file(MAKE_DIRECTORY "${boost_only}")
file(CREATE_LINK "${ORVIK_BOOST_INCLUDE_DIR}/boost" "${boost_only}/boost" SYMBOLIC)

# Boost.JSON and Boost.URL: one library with both libraries' sources; Asio is header-only.
file(WRITE "${CMAKE_BINARY_DIR}/deps/boost_json_src.cpp" "#include <boost/json/src.hpp>\n")
file(WRITE "${CMAKE_BINARY_DIR}/deps/boost_url_src.cpp" "#include <boost/url/src.hpp>\n")
add_library(orvik_boost STATIC "${CMAKE_BINARY_DIR}/deps/boost_json_src.cpp" "${CMAKE_BINARY_DIR}/deps/boost_url_src.cpp")
target_include_directories(orvik_boost SYSTEM PUBLIC "${boost_only}")
# Asio uses Winsock.
target_compile_definitions(orvik_boost PUBLIC BOOST_ALL_NO_LIB)
target_link_libraries(orvik_boost PUBLIC ws2_32 mswsock)
add_library(Boost::json ALIAS orvik_boost)
add_library(Boost::url ALIAS orvik_boost)
add_library(Boost::headers ALIAS orvik_boost)

# Brotli: common, decoder and encoder (the encoder for the tests' fixtures).
file(GLOB brotli_sources CONFIGURE_DEPENDS "${brotli_dir}/c/common/*.c" "${brotli_dir}/c/dec/*.c" "${brotli_dir}/c/enc/*.c")
add_library(orvik_brotli STATIC ${brotli_sources})
target_include_directories(orvik_brotli SYSTEM PUBLIC "${brotli_dir}/c/include")
add_library(PkgConfig::BROTLI ALIAS orvik_brotli)

# GoogleTest and GoogleMock.
if(ORVIK_BUILD_TESTS)
  set(gtest_dir "${ORVIK_GOOGLETEST_SOURCE_DIR}/googletest")
  set(gmock_dir "${ORVIK_GOOGLETEST_SOURCE_DIR}/googlemock")
  add_library(orvik_gtest STATIC "${gtest_dir}/src/gtest-all.cc")
  target_include_directories(orvik_gtest SYSTEM PUBLIC "${gtest_dir}/include" PRIVATE "${gtest_dir}")
  target_link_libraries(orvik_gtest PUBLIC Threads::Threads)
  add_library(orvik_gtest_main STATIC "${gtest_dir}/src/gtest_main.cc")
  target_link_libraries(orvik_gtest_main PUBLIC orvik_gtest)
  add_library(orvik_gmock STATIC "${gmock_dir}/src/gmock-all.cc")
  target_include_directories(orvik_gmock SYSTEM PUBLIC "${gmock_dir}/include" PRIVATE "${gmock_dir}")
  target_link_libraries(orvik_gmock PUBLIC orvik_gtest)
  add_library(GTest::gtest ALIAS orvik_gtest)
  add_library(GTest::gtest_main ALIAS orvik_gtest_main)
  add_library(GTest::gmock ALIAS orvik_gmock)
endif()

# The web engine's SDK: its two headers and the loader, which goes beside the executable.
# The SDK names the header of event tokens as Windows's case-blind file system allows; MinGW-w64
# has it in lower case, so a forwarding header under the SDK's spelling fills the gap.
set(case_shims "${CMAKE_BINARY_DIR}/deps/case-shims")
file(WRITE "${case_shims}/EventToken.h" "#pragma once\n#include <eventtoken.h>\n")
add_library(orvik_webview2_sdk INTERFACE)
target_include_directories(orvik_webview2_sdk SYSTEM INTERFACE "${ORVIK_WEBVIEW2_DIR}/build/native/include" "${case_shims}")
set(ORVIK_WEBVIEW2_LOADER "${ORVIK_WEBVIEW2_DIR}/build/native/x64/WebView2Loader.dll")

# Programs of the build machine that the build runs, from a native build of tools/.
set(ORVIK_HOST_TOOLS_DIR "" CACHE PATH "Folder of the native build's tools (build/tools)")
if(NOT EXISTS "${ORVIK_HOST_TOOLS_DIR}/orvik_asset_table_generator")
  message(FATAL_ERROR "ORVIK_HOST_TOOLS_DIR must name a native build's tools folder (scripts/build-windows.sh makes one)")
endif()
foreach(tool orvik_asset_table_generator orvik_permission_table_generator orvik_bundle_marker_writer
             orvik_alphanumeric_table_generator)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${ORVIK_HOST_TOOLS_DIR}/${tool}")
endforeach()

# Windows 10 declarations, wide-character entry points, and windows.h without min/max macros or
# the old Winsock (Asio includes the new one).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# Statically linked runtime: the program and its tests need no MinGW DLL beside them.
add_link_options(-static -static-libgcc -static-libstdc++)
