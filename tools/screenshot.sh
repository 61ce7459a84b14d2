#!/usr/bin/env bash
# Takes a picture of the workstation's main window with one connected device
# view: starts the simulator on 127.0.0.1 with a free port, runs the
# workstation under Xvfb with --controller and its hidden --screenshot option
# (connect, open the first device's tab, let it refresh about a second, save
# the window as PNG).
#
# usage: tools/screenshot.sh [OUTPUT.png]   (default: screenshot.png in the repository)
# BUILD_DIR selects the build tree (default: the repository's build); it must hold
# bin/trx7150-sim and bin/Korvane-Controller-Bench.
set -euo pipefail
# A relative OUTPUT or BUILD_DIR given by the caller is taken from the
# caller's folder; the defaults lie in the repository.
[ -n "${1:-}" ] && output=$(realpath -m -- "$1")
[ -n "${BUILD_DIR:-}" ] && build_dir=$(realpath -m -- "$BUILD_DIR")
cd "$(dirname "$0")/.."

output=${output:-screenshot.png}
build_dir=${build_dir:-build}
simulator="$build_dir/bin/trx7150-sim"
workstation="$build_dir/bin/Korvane-Controller-Bench"
for program in "$simulator" "$workstation"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Port 0: the simulator picks a free port and reports it on its first line.
"$simulator" --listen 127.0.0.1:0 >"$work/sim.out" 2>&1 &
sim_pid=$!
address=
for _ in $(seq 1 100); do
  address=$(sed -n 's/^trx7150-sim listening on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$work/sim.out")
  [ -n "$address" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$work/sim.out" >&2; exit 1; }
  sleep 0.1
done
[ -n "$address" ] || { echo "simulator did not report its port" >&2; exit 1; }

# Settings of the test run stay in the temporary folder.
export XDG_CONFIG_HOME="$work/config"
xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$workstation" --controller "$address" --screenshot "$output"
echo "saved $output (simulator at $address)"
