#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test tier: unit, shell (headless)
# and engine (the real web engine under a virtual display), then the Windows program's tiers
# under Wine (scripts/test-windows.sh). Arguments go to the Linux ctest run and leave the Windows
# tiers out, for running a few tests by name.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Ninja for a new build folder (it schedules the whole tree at once); a folder configured before
# keeps its generator.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# Engine tests need a display; give them a virtual one unless there is one already.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1920x1080x24")
linux_status=0
"${display[@]}" ctest --test-dir build --output-on-failure "$@" || linux_status=$?
(($# == 0)) || exit "$linux_status"
windows_status=0
scripts/test-windows.sh || windows_status=$?
((linux_status == 0 && windows_status == 0))
