#!/usr/bin/env bash
# Runs the migration benchmark against a throwaway PostgreSQL cluster of its own.
#     bench/migration/run.sh [benchmark options]      (after ./scripts/build.sh)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=/dev/null
source "$here/scripts/pg-cluster.sh"
pg_cluster_start
trap pg_cluster_stop EXIT
"$here/build/bench/migration/bench_migration" "$@"
