#!/usr/bin/env bash
# Runs the whole CTest suite several times in a row on a fresh clone of the
# current commit while every core is kept busy by another program, and says
# how each run went and how loaded the machine was. A test that passes alone
# but fails here depends on timing: it must wait for what it means to see.
#
# Usage: tools/stress-test.sh [RUNS]        (default 5)
#   LOAD_WORKERS=N   busy workers (default: one per core)
#   JOBS=N           tests run at once by CTest (default: one per core)
#   KEEP=1           keep the clone and its build (its folder is printed)
#   CTEST_ARGS=...   more arguments for CTest (for example "-R tst_job")
#
# The busy workers are stress-ng's CPU workers (the Debian package is
# installed when missing, as tools/install-deps.sh installs the build's), or
# `yes > /dev/null` when stress-ng cannot be had. They end with the script.
set -euo pipefail

runs=${1:-5}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [RUNS]   (RUNS: a whole number from 1, default 5)" >&2
  exit 2
fi
cores=$(nproc 2>/dev/null || echo 2)
workers=${LOAD_WORKERS:-$cores}
jobs=${JOBS:-$cores}

source_dir=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$source_dir" rev-parse HEAD)
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  echo "Note: uncommitted changes are not tested; the clone is of $commit."
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/trx7150-stress.XXXXXX")
load_pids=()
stop_load() {
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${load_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  load_pids=()
}
finish() {
  stop_load
  if [ "${KEEP:-0}" = 1 ]; then
    echo "Kept: $work"
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
trap 'exit 130' INT TERM

echo "== Cloning $commit into $work/src"
git clone --quiet --no-checkout "$source_dir" "$work/src"
git -C "$work/src" checkout --quiet --detach "$commit"
cd "$work/src"

./tools/install-deps.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
if ! command -v stress-ng >/dev/null 2>&1; then
  echo "Installing: stress-ng"
  export DEBIAN_FRONTEND=noninteractive
  if ! { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends stress-ng; }; then
    echo "stress-ng could not be installed: the load is 'yes > /dev/null'."
  fi
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "== Building (before the load)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$work/configure.log"
cmake --build build -j "$cores" >"$work/build.log" 2>&1 || {
  tail -40 "$work/build.log"
  echo "The build failed (log: $work/build.log)." >&2
  KEEP=1
  exit 1
}

# The load ends by itself at the latest an hour a run from now, should this
# script be killed before it can end it.
bound=$((runs * 3600))
echo "== Load: $workers busy workers on $cores cores"
if command -v stress-ng >/dev/null 2>&1; then
  stress-ng --cpu "$workers" --timeout "${bound}s" --quiet &
  load_pids+=($!)
else
  for _ in $(seq "$workers"); do
    timeout "$bound" yes >/dev/null &
    load_pids+=($!)
  done
fi

export QT_QPA_PLATFORM=offscreen
read -r -a extra <<<"${CTEST_ARGS:-}"
summary=()
failed_runs=0
for run in $(seq "$runs"); do
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  started=$(date +%s)
  log="$work/run$run.log"
  echo "== Run $run of $runs (load average $load_before)"
  if ctest --test-dir build --output-on-failure -j "$jobs" "${extra[@]}" >"$log" 2>&1; then
    result="passed"
  else
    result="FAILED"
    failed_runs=$((failed_runs + 1))
    KEEP=1
  fi
  seconds=$(($(date +%s) - started))
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  counts=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1 || true)
  line="run $run: $result in ${seconds}s; ${counts:-no CTest summary}; load average $load_before -> $load_after"
  summary+=("$line")
  echo "$line"
  # The tests that failed, by name.
  sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true
done
stop_load

echo
echo "== Summary ($commit, $workers busy workers on $cores cores, CTest -j $jobs)"
printf '%s\n' "${summary[@]}"
if [ "$failed_runs" -gt 0 ]; then
  echo "$failed_runs of $runs runs failed; their logs: $work/run*.log"
  exit 1
fi
echo "All $runs runs passed."
