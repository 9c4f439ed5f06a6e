#!/usr/bin/env bash
# Runs a benchmark (or any command) with TALLYRA_PG pointing at a throwaway PostgreSQL 15
# cluster that writes as a shop's server does: fsync, full page writes and synchronous
# commit on. The cluster lives in a temporary folder under /tmp and is stopped and removed
# when the command ends. The tests' cluster keeps fsync off; benchmark figures come from
# this one.
#
#     scripts/bench-pg.sh build/bench/pos/bench_pos --benchmark_filter=Scan
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || { echo "usage: $0 <benchmark> [arguments]" >&2; exit 2; }
# shellcheck source=scripts/pg-cluster.sh
source "$here/scripts/pg-cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start durable
echo "PostgreSQL with fsync on: $TALLYRA_PG" >&2
"$@"
