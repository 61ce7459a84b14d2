#!/usr/bin/env bash
# Runs one fuzz target from its seed corpus for a while. One input running
# longer than 60 s counts as a hang (a loaded machine must not fake one).
#   run-fuzzer.sh TARGET SEEDS WORKDIR SECONDS [libFuzzer options...]
# New inputs go to WORKDIR/corpus (emptied first), crash, leak and time-out
# reproducers to WORKDIR/ (kept); the seed folder is only read. Exits
# non-zero when the target found something.
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 TARGET SEEDS WORKDIR SECONDS [libFuzzer options...]" >&2
  exit 2
fi
seconds=$4
mkdir -p "$3"
# Absolute paths: the target runs in WORKDIR.
target=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
seeds=$(cd "$2" && pwd)
work=$(cd "$3" && pwd)
shift 4
rm -rf "$work/corpus"
mkdir -p "$work/corpus"
cd "$work"
exec "$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
