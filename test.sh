#!/usr/bin/env bash
# Installs what is missing and runs every test three ways:
#   build/test     AddressSanitizer and UndefinedBehaviorSanitizer, every test
#   build/release  the plain Release build that ./run.sh uses, every test, so
#                  nothing passes only under a sanitizer
#   build/tsan     ThreadSanitizer, the threaded test programs only (core,
#                  processing graph, router)
# Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)
stage_start=$SECONDS
stage() {
  echo "== $1"
  stage_start=$SECONDS
}
stage_done() {
  echo "== $1 took $((SECONDS - stage_start)) s"
}

stage "ASan/UBSan build (build/test)"
cmake -S . -B build/test -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIT_SANITIZE=ON -DKIT_TSAN=OFF -DKIT_BUILD_TESTS=ON -DKIT_BUILD_BENCH=ON
cmake --build build/test -j"$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build/test -j"$jobs" --output-on-failure --timeout 600
stage_done "ASan/UBSan build and tests"

# The directory run.sh builds the sample in; it only configures an empty
# directory, so the tests turned on here stay on.
stage "Release build (build/release)"
cmake -S . -B build/release -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DKIT_SANITIZE=OFF -DKIT_TSAN=OFF -DKIT_BUILD_TESTS=ON -DKIT_BUILD_BENCH=OFF
cmake --build build/release -j"$jobs"
ctest --test-dir build/release -j"$jobs" --output-on-failure --timeout 600
stage_done "Release build and tests"

stage "ThreadSanitizer build (build/tsan)"
cmake -S . -B build/tsan -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIT_SANITIZE=OFF -DKIT_TSAN=ON -DKIT_BUILD_TESTS=ON -DKIT_BUILD_BENCH=OFF
cmake --build build/tsan -j"$jobs" --target kit_tsan_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}
ctest --test-dir build/tsan -j"$jobs" --output-on-failure --timeout 600
stage_done "ThreadSanitizer build and tests"
