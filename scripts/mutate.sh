#!/usr/bin/env bash
# Measures the shop simulator's power: scripts/mutate.sh [options] [PATCH ...]
#   Applies each small fault of sim-mutants/*.patch (or the patches named) one at a time to
#   the product code of the committed HEAD, in a git worktree of its own, builds the
#   simulator and runs a fixed seed budget on it; then prints a table: the mutant, whether a
#   seed found it, by which check, the first seed and step that failed, the length of the
#   shrunk failure; the catch rate; and the simulator's throughput per engine (from the run
#   of the unmutated code, which must pass: a false alarm would make every mutant look found).
# Options:
#   --seeds N        seeds per mutant (20)
#   --steps N        steps per seed (500)
#   --engine E       sqlite, postgres or both (sqlite); PostgreSQL runs on the cluster
#                    TALLYRA_PG names, else on a throwaway one this script starts and stops
#   --jobs N         seeds side by side (3); the seeds run in rounds of N and a mutant's run
#                    stops at the first round that finds it
#   --dir D          where the worktree and its build live (/tmp/tallyra-mutants-$USER)
#   --no-baseline    skip the unmutated run (its throughput is then not shown)
#   --exclude K,K    operation kinds left out of every run (those that meet a known fault)
# The mutants go only into product code, never into the simulator or the audits: a patch
# that touches src/simulation/ or an audit is refused.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seeds=20 steps=500 engine=sqlite jobs=3 baseline=1 exclude=""
dir="/tmp/tallyra-mutants-${USER:-$(id -un)}"
patches=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --steps) steps="$2"; shift 2 ;;
    --engine) engine="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    --no-baseline) baseline=0; shift ;;
    --exclude) exclude="$2"; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) patches+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); shift ;;
  esac
done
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
  if grep -qE '^\+\+\+ b/src/(simulation/|engine/BusinessRule|engine/MoneyLedgerAudit|engine/StockReplay|testing/)|^\+\+\+ b/.*(Audit|TestSupport)[^/]*$' "$p"; then
    echo "$(basename "$p"): a mutant may touch product code only" >&2
    exit 2
  fi
done

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tallyra-ccache}" CCACHE_NOHASHDIR=1
wt="$dir/worktree"
build="$wt/build"
mkdir -p "$dir"
# One worktree at the committed HEAD, reused between runs, cleaned before each mutant.
if [ -d "$wt" ]; then
  git -C "$wt" checkout -q --detach "$(git -C "$here" rev-parse HEAD)"
  git -C "$wt" reset -q --hard
else
  git -C "$here" worktree add -q --detach "$wt" HEAD
fi
export CCACHE_BASEDIR="$wt"
[ -f "$build/build.ninja" ] || cmake -S "$wt" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

started_pg=0
cleanup() {
  git -C "$wt" reset -q --hard 2>/dev/null || true
  if [ "$started_pg" = 1 ]; then pg_cluster_stop >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
if [[ " ${engines[*]} " == *" postgres "* ]] && [ -z "${TALLYRA_PG:-}" ]; then
  # shellcheck source=/dev/null
  source "$here/scripts/pg-cluster.sh"
  pg_cluster_start >/dev/null
  started_pg=1
fi

build_simulator() {
  cmake --build "$build" --target tallyra-simulate -- -j"${TALLYRA_JOBS:-4}" >"$dir/build.log" 2>&1
}

# Runs the budget on one engine in rounds of $jobs seeds, stopping at the first round that
# fails; prints "found check seed step shrunk seconds" or "missed - - - - seconds", and
# leaves the last round's output in $dir/run.log.
run_budget() {
  local eng="$1" first=1 start end
  start=$(date +%s)
  : >"$dir/run.log"
  while [ "$first" -le "$seeds" ]; do
    local n=$(( seeds - first + 1 < jobs ? seeds - first + 1 : jobs ))
    if ! (cd "$build/src/simulation" && ./tallyra-simulate "$n" "$steps" --engine "$eng" --first-seed "$first" \
          --jobs "$jobs" ${exclude:+--exclude "$exclude"} >"$dir/round.log" 2>/dev/null); then
      cat "$dir/round.log" >>"$dir/run.log"
      end=$(date +%s)
      # The first report: "seed N on E: step K (kind) broke CHECK", then "shrunk to M step(s):".
      local line shrunk
      line=$(grep -m1 -E '^seed [0-9]+ on [A-Za-z]+: (step [0-9]+ \(.*\) broke |the run)' "$dir/round.log" || true)
      shrunk=$(grep -m1 -oE '^shrunk to [0-9]+' "$dir/round.log" | grep -oE '[0-9]+' || echo -)
      if [[ "$line" =~ ^seed\ ([0-9]+)\ on\ [A-Za-z]+:\ step\ ([0-9]+)\ \(.*\)\ broke\ (.*)$ ]]; then
        echo "found ${BASH_REMATCH[3]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $shrunk $((end - start))"
      else
        local check
        check=$(grep -m1 -oE 'seed [0-9]+ failed: [^ ]+' "$dir/round.log" | awk '{print $4}' || true)
        echo "found ${check:-crash} ${line:+$(echo "$line" | awk '{print $2}')}${line:--} - - $((end - start))"
      fi
      return
    fi
    cat "$dir/round.log" >>"$dir/run.log"
    first=$(( first + n ))
  done
  end=$(date +%s)
  echo "missed - - - - $((end - start))"
}

# The simulator's steps per second (one seed's own time) from the summary of a run.
throughput() {
  awk -v e="$1" '$1 == e && NF == 9 && $2 ~ /^[0-9]+$/ { sum += $8; n++ } END { if (n) printf "%.1f", sum / n; else printf "-" }' "$dir/run.log"
}

declare -A speed
if [ "$baseline" = 1 ]; then
  build_simulator || { echo "the unmutated code does not build (see $dir/build.log)" >&2; exit 1; }
  for eng in "${engines[@]}"; do
    result=$(run_budget "$eng")
    label=$([ "$eng" = sqlite ] && echo SQLite || echo PostgreSQL)
    speed[$eng]=$(throughput "$label")
    if [[ "$result" == found* ]]; then
      echo "the unmutated code fails on $eng ($result): fix the false alarm first; see $dir/run.log" >&2
      exit 1
    fi
    echo "baseline on $eng: sound, ${speed[$eng]} steps/s per seed" >&2
  done
fi

rows=()
found=0 total=0
for p in "${patches[@]}"; do
  name=$(basename "$p" .patch)
  git -C "$wt" reset -q --hard
  if ! git -C "$wt" apply "$p"; then
    rows+=("$(printf '%-44s %-10s %-8s' "$name" all 'no-apply')")
    continue
  fi
  if ! build_simulator; then
    rows+=("$(printf '%-44s %-10s %-8s' "$name" all 'no-build')")
    continue
  fi
  for eng in "${engines[@]}"; do
    read -r verdict check seed step shrunk secs <<<"$(run_budget "$eng")"
    total=$((total + 1))
    [ "$verdict" = found ] && found=$((found + 1))
    rows+=("$(printf '%-44s %-10s %-8s %-28s %6s %6s %7s %6ss' "$name" "$eng" "$verdict" "$check" "$seed" "$step" "$shrunk" "$secs")")
    echo "$name on $eng: $verdict $check" >&2
  done
done

printf '\nbudget: %s seeds x %s steps per mutant and engine, %s seeds side by side\n\n' "$seeds" "$steps" "$jobs"
printf '%-44s %-10s %-8s %-28s %6s %6s %7s %7s\n' mutant engine result check seed step shrunk time
for r in "${rows[@]}"; do echo "$r"; done
printf '\ncatch rate: %s of %s\n' "$found" "$total"
for eng in "${engines[@]}"; do
  [ -n "${speed[$eng]:-}" ] && printf 'throughput on %s: %s steps/s per seed (unmutated run)\n' "$eng" "${speed[$eng]}"
done
exit 0
