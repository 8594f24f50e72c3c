#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it. Without a display it runs under a
# virtual one and writes a screenshot of the window to the file given (default:
# build/screenshot.png), then closes it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_BUILD_TESTS=OFF -DORVIK_BUILD_BENCHMARKS=OFF
cmake --build build -j"$(nproc)" --target korvanta-tech-desktop
client=build/bin/korvanta-tech-desktop
if [ -n "${DISPLAY:-}" ]; then
  exec "$client"
fi
screenshot=$(realpath -m "${1:-build/screenshot.png}")
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  "$1" & client=$!
  for _ in $(seq 1 100); do
    id=$(xwininfo -root -tree 2>/dev/null | grep "\"Korvanta Rivo Solutions\"" | awk "{print \$1}" | head -n1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  sleep 3  # let the page paint
  import -window "$id" "$2"
  kill "$client"; wait "$client" || true
' _ "$client" "$screenshot"
echo "screenshot of the window: $screenshot"
