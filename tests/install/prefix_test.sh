#!/usr/bin/env bash
# Installs everything into a temporary prefix outside the loader's paths and
# runs the installed programs from there without LD_LIBRARY_PATH: each must
# find the library of its own prefix through its relative run path. The
# installed tool and the installed Python package then talk to the
# simulator, the Python package loading the library of its prefix too.
#
# usage: prefix_test.sh BUILD_DIR WORK VERSION LIBDIR PYTHON3 [PYTHON_DIR]
set -euo pipefail
build_dir=$1 work=$2 version=$3 libdir=$4 python=$5 python_dir=${6:-lib/python3/dist-packages}

rm -rf "$work"
mkdir -p "$work"
# A prefix with a space in it: nothing may depend on it being tidy.
prefix="$work/opt/trx 7150"
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install"; }

run() { env -u LD_LIBRARY_PATH -u TRX7150_LIBRARY -u PYTHONPATH -u DISPLAY -u WAYLAND_DISPLAY "$@"; }
for program in Korvane-Controller-Bench trx7150-sim trx7150-tool; do
  exe="$prefix/bin/$program"
  [ -x "$exe" ] || fail "$program not installed"
  if [ "$program" != trx7150-sim ]; then
    # The library comes from the prefix, through $ORIGIN.
    runpath=$(readelf -d "$exe" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [ "$runpath" = "\$ORIGIN/../$libdir" ] || fail "$program: RUNPATH '$runpath'"
    resolved=$(run ldd "$exe" | sed -n 's/^\s*libTRX7150-Dll\.so\.1 => \(.*\) (0x[0-9a-f]*)$/\1/p')
    [ -n "$resolved" ] && [ "$(realpath "$resolved")" = "$(realpath "$prefix/$libdir/libTRX7150-Dll.so.1")" ] \
      || fail "$program: library resolved as '$resolved'"
  fi
  out=$(run QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg" timeout 30 "$exe" --version 2>&1) \
    || fail "$program --version: $out"
  [ "$out" = "$program $version" ] || fail "$program --version: $out"
done
[ -f "$prefix/share/bash-completion/completions/trx7150-tool" ] || fail "bash completion not installed"
bash -n "$prefix/share/bash-completion/completions/trx7150-tool" || fail "bash completion does not parse"

# The installed simulator on a free loopback port; its first line names it.
# Started as a plain command, not through run(): a function in the
# background is a subshell, and killing it would leave the simulator behind.
# The file is made first: the background command opens it only once it
# runs, and reading it before then would fail.
: >"$work/sim.out"
env -u LD_LIBRARY_PATH -u TRX7150_LIBRARY -u PYTHONPATH -u DISPLAY -u WAYLAND_DISPLAY \
  "$prefix/bin/trx7150-sim" --listen 127.0.0.1:0 >"$work/sim.out" 2>&1 &
sim_pid=$!
address=
for _ in $(seq 1 100); do
  address=$(sed -n 's/^trx7150-sim listening on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$work/sim.out")
  [ -n "$address" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$work/sim.out" >&2; fail "simulator ended"; }
  sleep 0.1
done
[ -n "$address" ] || fail "simulator did not report its port"

out=$(run timeout 30 "$prefix/bin/trx7150-tool" output "$address" 3 on --json) || fail "tool output: $out"
[[ $out == *'"ok":true'* ]] || fail "tool output: $out"

# The Python package of the prefix loads the library of the prefix.
out=$(cd "$work" && run PYTHONPATH="$prefix/$python_dir" PYTHONDONTWRITEBYTECODE=1 timeout 60 "$python" -c '
import sys, trx7150
host, port = sys.argv[1].split(":")
print("loaded", trx7150.load_library()._name)
with trx7150.Controller(0, host, int(port)) as c:
    print("answer", c.version().library_version, c.status().programs)
' "$address") || fail "python: $out"
# (The library prints its connection diagnostics on standard output too.)
[ "$(echo "$out" | sed -n 's/^loaded //p')" = "$prefix/$libdir/libTRX7150-Dll.so.1" ] || fail "python loaded: $out"
[ "$(echo "$out" | sed -n 's/^answer //p')" = "20220329 ()" ] || fail "python: $out"
echo "installed into $prefix; programs, tool and Python package run from there"
