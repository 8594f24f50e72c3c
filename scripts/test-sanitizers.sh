#!/usr/bin/env bash
# Builds the shell tier (the whole native side on the headless backend) under AddressSanitizer
# and under ThreadSanitizer and runs it in each. Needs what scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
for sanitizer in address thread; do
  build="build-${sanitizer}"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_SANITIZER="$sanitizer" \
    -DORVIK_BUILD_GTK=OFF -DORVIK_BUILD_BENCHMARKS=OFF
  cmake --build "$build" -j"$(nproc)" --target orvik_shell_tests
  # halt_on_error: a report fails the run, it is not a warning in a log.
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "$build/tests/shell/orvik_shell_tests"
done
