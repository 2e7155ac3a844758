#!/usr/bin/env bash
# Sets up and runs every test: a Release build with warnings as errors and all tests, then a clang
# build with AddressSanitizer + UndefinedBehaviorSanitizer running the tests again and each fuzzer
# for a bounded time (LUDO_FUZZ_SECONDS, default 60), and checks the naming rule with clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --bench

jobs=$(nproc)
fuzz_seconds=${LUDO_FUZZ_SECONDS:-60}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

echo "== Release build (warnings as errors)"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUDO_WERROR=ON -DLUDO_BENCH=ON
cmake --build build/ci -j "$jobs"
ctest --test-dir build/ci -j "$jobs" --output-on-failure --timeout 900

echo "== Sanitizer build (clang, ASan + UBSan)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUDO_WERROR=ON -DLUDO_SANITIZE=address,undefined -DLUDO_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build/asan -j "$jobs"
echo "== Naming rule (clang-tidy)"
bash scripts/naming-check.sh build/asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 1800

echo "== Fuzzing (${fuzz_seconds}s each)"
shopt -s nullglob
for fuzzer in build/asan/fuzzers/*; do
  [[ -x "$fuzzer" && ! "$fuzzer" == *.corpus ]] || continue
  name=$(basename "$fuzzer")
  work="build/asan/fuzz-work/$name"
  mkdir -p "$work"
  seeds=()
  [[ -f "$fuzzer.corpus" ]] && seeds+=("$(cat "$fuzzer.corpus")")
  echo "-- $name"
  if ! "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/" "$work" "${seeds[@]}" > "$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "fuzzer $name failed"
    exit 1
  fi
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|Done )' "$work.log" || tail -n 3 "$work.log"
done
echo "== All tests passed"
