#!/usr/bin/env bash
# Builds the Windows program and its tests, and runs them under Wine in a fresh Wine prefix on a
# virtual display: the unit and shell tiers, the program's own tests (resources, the
# missing-engine path), then the installer (scripts/test-windows-installer.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-windows
step() { printf '[test-windows %(%H:%M:%S)T] %s\n' -1 "$*"; }

scripts/build-windows.sh --tests

# A prefix of the tests' own, made anew each run: nothing a user or an earlier run set leaks in.
export WINEPREFIX="$PWD/$tree/wine-prefix"
export WINEDEBUG=-all
# No prompts to install Wine's .NET and HTML engines, which nothing here uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
rm -rf "$WINEPREFIX"

run_on_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  else
    "$@"
  fi
}
step "Wine prefix"
# Windows 10, which the program targets (Wine's own default is an older release without the dark
# app theme).
run_on_display bash -c 'wineboot -i && wine winecfg -v win10 && wineserver -w'
step "unit, shell and program tests under Wine"
run_on_display bash -c 'ctest --test-dir "$1" --output-on-failure; status=$?; wineserver -k || true; exit $status' _ "$tree"
step "installer"
scripts/package-windows.sh
run_on_display scripts/test-windows-installer.sh
step "done"
