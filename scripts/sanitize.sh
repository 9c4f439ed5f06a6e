#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs the tests there (with the throwaway PostgreSQL cluster). Slower than ./test.sh; run it
# before landing changes to memory-sensitive code (the widget layer, the datasets).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
TALLYRA_BUILD_DIR="$here/build" "$here/scripts/build.sh"   # the client bundle the browser tests use
build="$here/build-asan"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)" >/dev/null
source "$here/scripts/pg-cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start
cd "$build"
LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$(nproc)" "$@"
