#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz) with AddressSanitizer and UndefinedBehaviorSanitizer
# using clang 16 from Debian, then runs them one after another, each in one process at the lowest
# priority.
#
#   scripts/fuzz.sh [seconds]     run each target for that many seconds (default 60)
#   scripts/fuzz.sh --runs N      run each target to N executions instead
#
# FUZZ_TARGETS="event_name url_pattern_match" picks targets (default: all); FUZZ_JOBS sets the
# build's parallelism (default: all cores). The corpora grow in build-fuzz/corpus/<target>,
# seeded from tests/fuzz/corpus/<target> (which the runs never write to); a crashing or slow
# input is saved in build-fuzz/findings/<target>/. Ends with a table of executions, time,
# executions per second and corpus size per target, and fails when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=60)
case "${1:-}" in
  "") ;;
  --runs)
    [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds] | --runs N" >&2; exit 2; }
    limit=(-runs="$2") ;;
  *)
    [[ "$1" =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds] | --runs N" >&2; exit 2; }
    limit=(-max_total_time="$1") ;;
esac

all_targets="accelerator channel_ref event_name ipc_request menu_options path_rules posted_message
             url_pattern_match window_entry"
targets=(${FUZZ_TARGETS:-$all_targets})

if ! command -v clang++-16 >/dev/null || [[ ! -d /usr/lib/llvm-16/lib/clang/16/lib/linux ]]; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends clang-16 libclang-rt-16-dev
fi

build=build-fuzz
# Stack traces with function names and lines.
for symbolizer in llvm-symbolizer-16 llvm-symbolizer; do
  if command -v "$symbolizer" >/dev/null; then
    export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v "$symbolizer")}"
    break
  fi
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DORVIK_BUILD_FUZZERS=ON -DORVIK_BUILD_GTK=OFF -DORVIK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/orvik_fuzz_}"

summary=()
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  options=("${limit[@]}" -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/")
  [[ -f "tests/fuzz/$target.dict" ]] && options+=(-dict="tests/fuzz/$target.dict")
  echo "== $target"
  start=$(date +%s)
  status=0
  nice -n 19 "$build/tests/fuzz/orvik_fuzz_$target" "${options[@]}" "$corpus" "tests/fuzz/corpus/$target" \
    >"$log" 2>&1 || status=$?
  seconds=$(($(date +%s) - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  files=$(find "$corpus" -type f | wc -l)
  summary+=("$(printf '%-18s %12s %8s %9s %8s' "$target" "${runs:-?}" "$seconds" "${rate:-?}" "$files")")
  if [[ $status -ne 0 ]]; then
    failed+=("$target")
    echo "   FINDING (exit $status): see $log and $findings/" >&2
    grep -m 5 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" >&2 || true
  fi
done

printf '\n%-18s %12s %8s %9s %8s\n' target executions seconds exec/s corpus
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "findings in: ${failed[*]}" >&2
  exit 1
fi
