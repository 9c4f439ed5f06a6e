#!/usr/bin/env bash
# Measures the shop simulator's power: scripts/mutate.sh [options] [PATCH ...]
#   Applies each small fault of sim-mutants/*.patch (or the patches named) alone to the
#   product code of the committed HEAD, in a git worktree of its own, builds the simulator
#   and runs a fixed seed budget on each engine, stopping a mutant's seeds at the first that
#   fails; then prints a table: the mutant, its subsystem, the engine, whether a seed found
#   it, by which check, the seed and step that failed, the length of the shrunk failure; the
#   catch rate; and the simulator's throughput per engine, from the run of the unmutated
#   code, which must pass (a false alarm would make every mutant look found). A mutant
#   whose seeds pass while the users met the commit's rule gate refusing in its own words
#   (a screen's check dropped, the gate holding) is "held", with the rules that refused,
#   and counted apart from the catch rate; one that met no refusal is "missed".
# Options:
#   --seeds N        seeds per mutant and engine (20)
#   --steps N        steps per seed (500)
#   --pg-seeds N, --pg-steps N   PostgreSQL's budget, where it differs (the same)
#   --engine E       sqlite, postgres or both (both); PostgreSQL runs on the cluster
#                    TALLYRA_PG names, else on a throwaway one this script starts and stops
#   --jobs N         seeds side by side in each worker (3)
#   --workers N      mutants side by side, each worker in a worktree and build folder of
#                    its own, kept between runs so a mutant rebuilds only what it touched (1)
#   --dir D          where the workers' worktrees live (/tmp/tallyra-mutants-$USER-<checkout>)
#   --table F        also write the table as Markdown to F
#   --no-baseline    skip the unmutated run (its throughput is then not shown)
#   --exclude K,K    operation kinds left out of every run, beside those the simulator's CI
#                    budget leaves out as known faults not yet mended (KnownFaults)
# The mutants go only into product code, never into the simulator or the audits: a patch
# that touches src/simulation/, src/testing/ or an audit is refused.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seeds=20 steps=500 pgSeeds="" pgSteps="" engine=both jobs=3 workers=1 baseline=1 exclude="" table=""
dir="/tmp/tallyra-mutants-${USER:-$(id -un)}-$(basename "$here")"
patches=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --steps) steps="$2"; shift 2 ;;
    --pg-seeds) pgSeeds="$2"; shift 2 ;;
    --pg-steps) pgSteps="$2"; shift 2 ;;
    --engine) engine="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    --table) table="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"; shift 2 ;;
    --no-baseline) baseline=0; shift ;;
    --exclude) exclude="$2"; shift 2 ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    *) patches+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); shift ;;
  esac
done
pgSeeds=${pgSeeds:-$seeds} pgSteps=${pgSteps:-$steps}
if [ ${#patches[@]} -eq 0 ]; then
  for p in "$here"/sim-mutants/*.patch; do patches+=("$p"); done
fi
case "$engine" in
  sqlite) engines=(sqlite) ;;
  postgres) engines=(postgres) ;;
  both) engines=(sqlite postgres) ;;
  *) echo "unknown engine $engine" >&2; exit 2 ;;
esac

for p in "${patches[@]}"; do
  if grep -qE '^\+\+\+ b/src/(simulation/|testing/|engine/BusinessRule|engine/MoneyLedgerAudit|engine/StockReplay)|^\+\+\+ b/.*(Audit|TestSupport)[^/]*$' "$p"; then
    echo "$(basename "$p"): a mutant may touch product code only" >&2
    exit 2
  fi
done

# The kinds the CI budget leaves out as known faults are left out here too: a seed that
# meets one would fail on the unmutated code and make every mutant look found.
known=$(sed -n '/^std::set<std::string> KnownFaults()/,/^}/p' "$here/src/simulation/ShopSimulator_test.cpp" |
  grep -v '^ *//' | grep -oE '"[a-z][a-z0-9-]*"' | tr -d '"' | grep -vx none | paste -sd, - || true)
exclude=$(printf '%s,%s' "$known" "$exclude" | sed 's/^,*//; s/,*$//; s/,,*/,/g')

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tallyra-ccache}" CCACHE_NOHASHDIR=1
head=$(git -C "$here" rev-parse HEAD)
mkdir -p "$dir"
rm -rf "$dir/claims" "$dir/results" "$dir/abort"
mkdir -p "$dir/claims" "$dir/results"

started_pg=0
cleanup() {
  for ((w = 1; w <= workers; w++)); do git -C "$dir/w$w" reset -q --hard 2>/dev/null || true; done
  if [ "$started_pg" = 1 ]; then pg_cluster_stop >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
if [[ " ${engines[*]} " == *" postgres "* ]] && [ -z "${TALLYRA_PG:-}" ]; then
  # shellcheck source=/dev/null
  source "$here/scripts/pg-cluster.sh"
  pg_cluster_start >/dev/null
  started_pg=1
fi

# A worker's worktree at the committed HEAD, reused between runs, with its build inside.
prepare_worker() {
  local wt="$dir/w$1"
  if [ -d "$wt" ]; then
    git -C "$wt" reset -q --hard
    git -C "$wt" checkout -q --detach "$head"
  else
    git -C "$here" worktree add -q --detach "$wt" "$head"
  fi
  [ -f "$wt/build/build.ninja" ] ||
    CCACHE_BASEDIR="$wt" cmake -S "$wt" -B "$wt/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

build_simulator() {
  local wt="$dir/w$1"
  CCACHE_BASEDIR="$wt" cmake --build "$wt/build" --target tallyra-simulate -- -j"${TALLYRA_JOBS:-4}" \
    >"$dir/w$1.build.log" 2>&1
}

# Runs the budget on one engine, the first seed to fail ending it; prints
# "found CHECK SEED STEP SHRUNK SECONDS" or "missed - - - - SECONDS" and keeps the run's
# output in LOG.
run_budget() {
  local w="$1" eng="$2" log="$3" start end status=0 n="$seeds" k="$steps"
  [ "$eng" = postgres ] && n="$pgSeeds" k="$pgSteps"
  start=$(date +%s)
  (cd "$dir/w$w/build/src/simulation" && ./tallyra-simulate "$n" "$k" --engine "$eng" --jobs "$jobs" \
    --stop-at-failure ${exclude:+--exclude "$exclude"} >"$log" 2>/dev/null) || status=$?
  end=$(date +%s)
  if [ "$status" = 0 ]; then
    # A seed budget that passed met the commit's refusal where the mutant's screen let a
    # breach through, or did not: "held" names the rules that refused, "missed" met none.
    local held
    held=$(grep -m1 -E '^held at the commit on ' "$log" | sed 's/^[^:]*: //; s/ [0-9][0-9]*//g; s/ /,/g' || true)
    if [ -n "$held" ]; then
      echo "held $held - - - $((end - start))"
    else
      echo "missed - - - - $((end - start))"
    fi
    return
  fi
  # The report: "seed N on E: step K (kind) broke CHECK", then "shrunk to M step(s):".
  local line shrunk
  line=$(grep -m1 -E '^seed [0-9]+ on [A-Za-z]+: ' "$log" || true)
  shrunk=$(grep -m1 -oE '^shrunk to [0-9]+' "$log" | grep -oE '[0-9]+' || echo -)
  if [[ "$line" =~ ^seed\ ([0-9]+)\ on\ [A-Za-z]+:\ step\ ([0-9]+)\ \(.*\)\ broke\ ([^ ]+) ]]; then
    echo "found ${BASH_REMATCH[3]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $shrunk $((end - start))"
  elif [[ "$line" =~ ^seed\ ([0-9]+) ]]; then
    echo "found crash ${BASH_REMATCH[1]} - - $((end - start))"
  else
    echo "found crash - - - $((end - start))"
  fi
}

# Takes the next unclaimed entry of the queue (a directory made is a claim no other worker
# can make) and prints its index.
claim() {
  local i
  for ((i = 0; i < ${#queue[@]}; i++)); do
    if mkdir "$dir/claims/$i" 2>/dev/null; then echo "$i"; return 0; fi
  done
  return 1
}

subsystem() { grep -m1 -oE '^\+\+\+ b/src/[a-z]+' "$1" | sed 's|.*/src/||' || echo -; }

# One worker: claims mutants until none is left; the entry "-" is the unmutated code.
worker() {
  local w="$1" i p name eng verdict check seed step shrunk secs
  while i=$(claim); do
    [ -e "$dir/abort" ] && return 0
    p="${queue[$i]}"
    name=$([ "$p" = - ] && echo unmutated || basename "$p" .patch)
    git -C "$dir/w$w" reset -q --hard
    if [ "$p" != - ] && ! git -C "$dir/w$w" apply "$p"; then
      echo "$name all no-apply - - - - -" >"$dir/results/$i"
      continue
    fi
    if ! build_simulator "$w"; then
      echo "$name all no-build - - - - -" >"$dir/results/$i"
      [ "$p" = - ] && touch "$dir/abort"
      continue
    fi
    : >"$dir/results/$i"
    for eng in "${engines[@]}"; do
      read -r verdict check seed step shrunk secs <<<"$(run_budget "$w" "$eng" "$dir/logs/$name.$eng.log")"
      echo "$name $eng $verdict $check $seed $step $shrunk $secs" >>"$dir/results/$i"
      echo "$name on $eng: $verdict $check (worker $w, ${secs}s)" >&2
      if [ "$p" = - ] && [ "$verdict" = found ]; then
        echo "the unmutated code fails on $eng: fix the false alarm first; see $dir/logs/$name.$eng.log" >&2
        touch "$dir/abort"
      fi
    done
  done
}

queue=()
[ "$baseline" = 1 ] && queue+=(-)
queue+=("${patches[@]}")
mkdir -p "$dir/logs"
for ((w = 1; w <= workers; w++)); do prepare_worker "$w"; done
pids=()
for ((w = 1; w <= workers; w++)); do
  worker "$w" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
if [ -e "$dir/abort" ]; then
  echo "the run was stopped: the unmutated code does not build or does not pass" >&2
  exit 1
fi

# Steps per second of one seed (its own time) and on the clock, from the unmutated run.
throughput() {
  awk -v e="$1" '$1 == e && NF == 9 && $2 ~ /^[0-9]+$/ { printf "%s steps/s per seed, %s on the clock with %s seeds side by side", $8, $9, j }' \
    j="$jobs" "$dir/logs/unmutated.$2.log"
}

{
  printf 'budget: %s seeds x %s steps per mutant on SQLite, %s x %s on PostgreSQL, %s seeds side by side, a mutant'"'"'s seeds\n' \
    "$seeds" "$steps" "$pgSeeds" "$pgSteps" "$jobs"
  printf 'stopped at the first that fails; HEAD %s%s\n\n' "${head:0:10}" "${exclude:+; left out: $exclude}"
  printf '| mutant | subsystem | engine | result | check | seed | step | shrunk | seconds |\n'
  printf '|---|---|---|---|---|---|---|---|---|\n'
  found=0 total=0 held=0
  declare -A caught=() tried=()
  for ((i = 0; i < ${#queue[@]}; i++)); do
    p="${queue[$i]}"
    [ "$p" = - ] && continue
    sub=$(subsystem "$p")
    while read -r name eng verdict check seed step shrunk secs; do
      printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$sub" "$eng" "$verdict" "$check" "$seed" "$step" "$shrunk" "$secs"
      # A mutant the commit held (its screen's check dropped, the gate refusing the breach
      # and the shop staying sound) is neither caught nor missed: it is counted apart.
      if [ "$verdict" = held ]; then held=$((held + 1)); continue; fi
      total=$((total + 1)); tried[$eng]=$((${tried[$eng]:-0} + 1))
      if [ "$verdict" = found ]; then found=$((found + 1)); caught[$eng]=$((${caught[$eng]:-0} + 1)); fi
    done <"$dir/results/$i"
  done
  printf '\ncatch rate: %s of %s' "$found" "$total"
  for eng in "${engines[@]}"; do printf '; %s %s of %s' "$eng" "${caught[$eng]:-0}" "${tried[$eng]:-0}"; done
  printf '\n'
  [ "$held" -gt 0 ] &&
    printf 'held at the commit (the gate refused what the screen let through): %s run(s), not in the catch rate\n' "$held"
  if [ "$baseline" = 1 ]; then
    for eng in "${engines[@]}"; do
      label=$([ "$eng" = sqlite ] && echo SQLite || echo PostgreSQL)
      printf 'throughput on %s (the unmutated run): %s\n' "$label" "$(throughput "$label" "$eng")"
    done
  fi
} | tee "${table:-/dev/null}"
exit 0
