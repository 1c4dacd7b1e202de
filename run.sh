#!/usr/bin/env bash
# Builds the kit (Release) when needed and runs the sample capture.
#   ./run.sh [IMAGE] [TEMPLATE]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

"$here/scripts/install-deps.sh"

build="$here/build/release"
# Only an empty directory is configured here: ./test.sh also builds and runs
# the tests in this directory, and they stay on once it has turned them on.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIT_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" >/dev/null

exec "$build/bin/KitSample" "$@"
