#!/usr/bin/env bash
# Runs the shop simulator by hand: scripts/simulate.sh SEEDS STEPS [options]
#   SEEDS seeded days of STEPS steps each, on SQLite and, when TALLYRA_PG names a cluster
#   (a libpq keyword string), on PostgreSQL; a progress bar while it runs, then a summary
#   table (steps per second, checks run), each operation's draws and how many the shop took
#   (those taken in fewer than one in ten marked "below") and a report per failing seed
#   (the step, the check broken, the steps shrunk to the fewest that still fail, a test
#   case to paste).
# Options go to tallyra-simulate: --engine sqlite|postgres|both, --first-seed N,
#   --jobs N (seeds run side by side, each in a process of its own; 3 unless told),
#   --exclude kind,kind, --no-shrink, --evenly (every kind drawn in turn, not by its weight),
#   --check-last (the checks after the last step only: what each kind reaches, measured fast).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TALLYRA_BUILD_DIR:-$here/build}"
if [ $# -lt 2 ]; then
  echo "usage: scripts/simulate.sh SEEDS STEPS [--engine sqlite|postgres|both] [--first-seed N] [--jobs N] [--exclude kind,kind] [--no-shrink] [--evenly] [--check-last]" >&2
  exit 2
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tallyra-simulate -- -j"${TALLYRA_JOBS:-$(nproc)}" >/dev/null
cd "$build/src/simulation"
exec ./tallyra-simulate "$@"
