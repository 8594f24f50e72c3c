#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test tier: unit, shell (headless)
# and engine (the real web engine under a virtual display).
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
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure "$@"
fi
exec ctest --test-dir build --output-on-failure "$@"
