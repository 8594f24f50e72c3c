#!/usr/bin/env bash
# Makes the Windows installer build-windows/korvanta-tech-desktop-<version>-setup.exe with NSIS,
# from the program scripts/build-windows.sh builds (built first when missing or stale).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-windows
scripts/build-windows.sh
cmake --build "$tree" --target orvik_shortcut_tool orvik_installer_icon
version="$(sed -n 's/^project(korvanta_rivo_desktop VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
bin="$PWD/$tree/bin"
size_kb=$(( ($(stat -c %s "$bin/korvanta-tech-desktop.exe") + $(stat -c %s "$bin/WebView2Loader.dll") + 1023) / 1024 ))
output="$PWD/$tree/korvanta-tech-desktop-$version-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 \
  -DBIN_DIR="$bin" -DNOTICES="$PWD/packaging/windows/copyright.txt" -DOUT_FILE="$output" \
  -DVERSION="$version" -DSIZE_KB="$size_kb" -DICON="$PWD/$tree/packaging/windows/icon/program.ico" \
  packaging/windows/installer.nsi
echo "package-windows: $output"
