#!/usr/bin/env bash
# Builds the server (CMake + Ninja, ccache) and the browser client (esbuild) and lays out
# the program folder: build/program/ holds tallyra-web, its client/, imgs/ and files/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TALLYRA_BUILD_DIR:-$here/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tallyra-ccache}"
# Paths inside the checkout are hashed relative to it, so every clone and worktree of the
# project shares the cache entries of the files it has not changed.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! cmake --build "$build" -- -j"${TALLYRA_JOBS:-$(nproc)}" >"$build/last-build.log" 2>&1; then
  grep -vE '^\[[0-9]+/[0-9]+\] (Building|Linking)' "$build/last-build.log" | tail -60
  echo "build failed (full log: $build/last-build.log)" >&2
  exit 1
fi

# The client bundle is rebuilt only when one of its sources is newer than the bundle.
if [ ! -f "$here/client/dist/app.js" ] || [ -n "$(find "$here/client/src" "$here/client/static" -newer "$here/client/dist/app.js" -print -quit)" ]; then
  (cd "$here/client" && npm run --silent build)
fi

program="$build/program"
mkdir -p "$program/files" "$program/temp" "$program/imgs"
ln -sf "$build/tallyra-web" "$program/tallyra-web"
rm -rf "$program/client" && cp -r "$here/client/dist" "$program/client"
cp -rn "$here/resources/imgs/." "$program/imgs/" 2>/dev/null || true
cp -rn "$here/resources/files/." "$program/files/" 2>/dev/null || true
# The report layouts shipped with the program; a session's own copies live in its files folder.
mkdir -p "$program/Reports" && cp "$here"/resources/Reports/*.fr3 "$program/Reports/" 2>/dev/null || true
