#!/usr/bin/env bash
# Builds and runs every test suite: a plain build, then AddressSanitizer with
# UndefinedBehaviorSanitizer, then the thread suites under ThreadSanitizer, and
# finally the record headers once more for a 32-bit target so that the layout
# checks of the pointer-carrying records run. Exits non-zero on any failure.
#
# The trees are kept small: the plain tree, whose tests link the module
# statically, carries line tables only (-g1), and the sanitized trees build the
# platform layers and the module core as shared libraries, the thread-sanitized
# one only its thread suites. With ZEL_CLEAN_BUILDS=1 (CI sets it) each tree is
# removed once its tests have passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1 sanitize=$2 label=${3:-}
  local options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE="$sanitize")
  if [ "$sanitize" = none ]; then
    options+=(-DZEL_BUILD_BENCH=ON -DZEL_SHARED_LAYERS=OFF -DZEL_THREAD_TESTS_ONLY=OFF
              "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  else
    options+=(-DZEL_BUILD_BENCH=OFF -DZEL_SHARED_LAYERS=ON
              -DZEL_THREAD_TESTS_ONLY=$([ "$sanitize" = thread ] && echo ON || echo OFF))
  fi
  echo "== build ${dir} (sanitize=${sanitize})"
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== ctest ${dir}"
  local args=(--test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300)
  if [ -n "$label" ]; then args+=(-L "$label"); fi
  ctest "${args[@]}"
  echo "== ${dir}: $(du -sh "$dir" | cut -f1)"
  if [ "${ZEL_CLEAN_BUILDS:-0}" = 1 ]; then rm -rf "$dir"; fi
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp}

run_suite build none
run_suite build-asan address
run_suite build-tsan thread threads

echo "== 32-bit record layouts"
bash scripts/layout32.sh

echo "all test runs passed"
