#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the unit and database tests on
# SQLite and on a throwaway PostgreSQL cluster, and the browser tests in headless Chromium.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"

if [ -z "${TALLYRA_PG:-}" ] && [ "${TALLYRA_NO_PG:-0}" != 1 ]; then
  source "$here/scripts/pg-cluster.sh"
  trap pg_cluster_stop EXIT
  pg_cluster_start
fi
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" "$@"
