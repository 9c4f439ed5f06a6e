# Sourced by test.sh and scripts/bench-pg.sh: a throwaway PostgreSQL 15 cluster in a temporary folder, owned by
# an unprivileged user, listening only on its own Unix socket. Exports TALLYRA_PG, the
# libpq keyword string the database tests connect with.
pg_bin=/usr/lib/postgresql/15/bin

# pg_cluster_start [durable]: the tests' cluster skips the disk flushes; "durable" keeps
# them (fsync, full page writes, synchronous commit), as a shop's server writes, for the
# benchmarks' PostgreSQL figures.
pg_cluster_start() {
  local writes="-c fsync=off -c full_page_writes=off"
  [ "${1:-}" = durable ] && writes="-c fsync=on -c full_page_writes=on -c synchronous_commit=on"
  local user=postgres
  [ "$(id -u)" -eq 0 ] || user="$(id -un)"
  PG_TMP="$(mktemp -d /tmp/tallyra-pg-XXXXXX)"
  chmod 755 "$PG_TMP"
  [ "$user" = "$(id -un)" ] || chown "$user" "$PG_TMP"
  local run=(); [ "$user" = "$(id -un)" ] || run=(runuser -u "$user" --)
  "${run[@]}" "$pg_bin/initdb" -D "$PG_TMP/data" -U tallyra --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  "${run[@]}" "$pg_bin/pg_ctl" -D "$PG_TMP/data" -l "$PG_TMP/log" -w -o "-k $PG_TMP -c listen_addresses='' $writes -c max_connections=200" start >/dev/null
  PG_RUN=("${run[@]}")
  export TALLYRA_PG="host=$PG_TMP user=tallyra dbname=postgres"
}

pg_cluster_stop() {
  if [ -n "${PG_TMP:-}" ]; then
    "${PG_RUN[@]}" "$pg_bin/pg_ctl" -D "$PG_TMP/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PG_TMP"
  fi
}
