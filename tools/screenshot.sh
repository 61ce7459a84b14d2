#!/usr/bin/env bash
# Takes a picture of an operator's 1366 x 768 screen with the workstation's
# main window maximized and one connected device view: starts the simulator
# on 127.0.0.1 with a free port, runs the workstation under Xvfb beside the
# openbox window manager (title bar and all) with --controller and its hidden
# --screenshot option (connect, open the first device's tab, let it refresh,
# save the whole screen as PNG).
#
# Needs openbox (Debian: apt-get install openbox); it is not part of the test
# suite's dependencies. SCREEN=WIDTHxHEIGHT picks another screen size.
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
# The file is made first: the background command opens it only once it
# runs, and reading it before then would fail.
: >"$work/sim.out"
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

command -v openbox >/dev/null || { echo "openbox is missing (apt-get install openbox)" >&2; exit 1; }
screen=${SCREEN:-1366x768}

# Settings of the test run stay in the temporary folder.
export XDG_CONFIG_HOME="$work/config"
cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
openbox --sm-disable &
wm=\$!
# Give the window manager the screen before the program maps its window.
for _ in \$(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$workstation" --controller "$address" --screenshot "$output"
code=\$?
kill \$wm 2>/dev/null
exit \$code
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 ${screen}x24" "$work/session.sh"
echo "saved $output (screen $screen, simulator at $address)"
