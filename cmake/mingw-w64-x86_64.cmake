# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which gives
# std::thread and std::mutex). Programs the build runs on the build machine come from a native
# build (ORVIK_HOST_TOOLS_DIR); test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(orvik_mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${orvik_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${orvik_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${orvik_mingw_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${orvik_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(ORVIK_WINE NAMES wine wine64)
if(ORVIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVIK_WINE})
endif()
