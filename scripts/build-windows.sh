#!/usr/bin/env bash
# Cross-builds the Windows program, build-windows/bin/korvanta-tech-desktop.exe (with the web
# engine's loader beside it), with MinGW-w64 from Debian. The build's own tools run on this
# machine, so they come from a small native build in build-windows/host first.
#   scripts/build-windows.sh            the program
#   scripts/build-windows.sh --tests    the program and the Windows test programs
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-windows
jobs="$(nproc)"
targets=(korvanta-tech-desktop)
if [ "${1:-}" = "--tests" ]; then
  targets+=(orvik_unit_tests orvik_shell_tests orvik_windows_program_tests orvik_win32_tests)
fi

step() { printf '[build-windows %(%H:%M:%S)T] %s\n' -1 "$*"; }

step "dependencies"
scripts/windows-deps.sh "$tree"

step "native build tools"
cmake -S . -B "$tree/host" -DCMAKE_BUILD_TYPE=Release -DORVIK_BUILD_GTK=OFF -DORVIK_BUILD_TESTS=OFF \
  -DORVIK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$tree/host" -j"$jobs" --target orvik_asset_table_generator orvik_permission_table_generator \
  orvik_bundle_marker_writer orvik_alphanumeric_table_generator

step "Windows program"
cmake -S . -B "$tree" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DORVIK_HOST_TOOLS_DIR="$PWD/$tree/host/tools" >/dev/null
cmake --build "$tree" -j"$jobs" --target "${targets[@]}"
step "done: $tree/bin/korvanta-tech-desktop.exe"
