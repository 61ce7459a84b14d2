#!/usr/bin/env bash
# Installs the library's runtime and development components into a prefix
# inside WORK, builds the installed integrator's example against it with
# pkg-config and with find_package(TRX7150Dll), and runs both builds against
# a simulator on a free loopback port: each must connect, jog an axis, stop it
# and report it stopped.
#
# usage: example_test.sh BUILD_DIR SIMULATOR WORK VERSION CMAKE_GENERATOR C_COMPILER
set -euo pipefail
# (grep in pipelines reads all its input: an early exit of grep -q would
# fail the pipeline through pipefail.)
build_dir=$1 simulator=$2 work=$3 version=$4 generator=$5 cc=$6

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for component in runtime development; do
  cmake --install "$build_dir" --prefix "$prefix" --component "$component" >"$work/install-$component.log"
done

# The library: real file, SONAME link and development link; SONAME .so.1.
pc_file=$(find "$prefix" -name trx7150dll.pc)
[ -n "$pc_file" ] || fail "no trx7150dll.pc installed"
libdir=$(dirname "$(dirname "$pc_file")")
[ -f "$libdir/libTRX7150-Dll.so.$version" ] || fail "missing $libdir/libTRX7150-Dll.so.$version"
[ "$(readlink "$libdir/libTRX7150-Dll.so.1")" = "libTRX7150-Dll.so.$version" ] || fail "libTRX7150-Dll.so.1 link"
[ "$(readlink "$libdir/libTRX7150-Dll.so")" = "libTRX7150-Dll.so.1" ] || fail "libTRX7150-Dll.so link"
soname=$(objdump -p "$libdir/libTRX7150-Dll.so.$version" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libTRX7150-Dll.so.1" ] || fail "SONAME is '$soname'"
[ -f "$prefix/include/trx7150dll.h" ] || fail "header not installed"
examples="$prefix/share/doc/libtrx7150-dll-dev/examples"
[ -f "$examples/jog_axis.c" ] || fail "example not installed"

# Nothing of the installed tree may point back into the sources or the build.
if grep -rl -e "$build_dir" -e "$(cd "$(dirname "$0")/../.." && pwd)" "$prefix" --include='*.cmake' --include='*.pc'; then
  fail "installed package files name the build or source tree"
fi

# Build 1: pkg-config (only the installed tree is searched).
export PKG_CONFIG_LIBDIR="$libdir/pkgconfig" PKG_CONFIG_PATH=
[ "$(pkg-config --modversion trx7150dll)" = "$version" ] || fail "pkg-config --modversion"
# shellcheck disable=SC2046
"$cc" -std=c11 -Wall -Wextra -Werror $(pkg-config --cflags trx7150dll) "$examples/jog_axis.c" \
  $(pkg-config --libs trx7150dll) -o "$work/jog-pkgconfig"

# Build 2: CMake package; no package registry, only the prefix.
cmake -S "$examples" -B "$work/cmake-build" -G "$generator" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >"$work/cmake-configure.log"
found=$(sed -n 's/^TRX7150Dll_DIR:PATH=//p' "$work/cmake-build/CMakeCache.txt")
case "$found" in "$prefix"/*) ;; *) fail "find_package took TRX7150Dll from '$found'" ;; esac
cmake --build "$work/cmake-build" >"$work/cmake-build.log"

# The simulator on a free loopback port; its first line names the port.
# The file is made first: the background command opens it only once it
# runs, and reading it before then would fail.
: >"$work/sim.out"
"$simulator" --listen 127.0.0.1:0 >"$work/sim.out" 2>&1 &
sim_pid=$!
address=
for _ in $(seq 1 100); do
  address=$(sed -n 's/^trx7150-sim listening on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$work/sim.out")
  [ -n "$address" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$work/sim.out" >&2; fail "simulator ended"; }
  sleep 0.1
done
[ -n "$address" ] || fail "simulator did not report its port"
port=${address##*:}

run_example() { # NAME BINARY AXIS [env assignments...]
  local name=$1 binary=$2 axis=$3
  shift 3
  local out="$work/run-$name.out"
  # The library must come from the installed prefix.
  env "$@" ldd "$binary" | grep "libTRX7150-Dll.so.1 => $libdir/" >/dev/null || fail "$name: library not taken from $libdir"
  if ! env "$@" timeout 60 "$binary" 127.0.0.1 "$port" "$axis" >"$out" 2>&1; then
    cat "$out" >&2
    fail "$name: example failed"
  fi
  local letter=${axis^^}
  for expected in "connected to 127.0.0.1:$port" "jogging $letter axis" "stopping $letter axis" \
                  "$letter axis stopped at" "closed"; do
    grep -qF "$expected" "$out" || { cat "$out" >&2; fail "$name: no line '$expected'"; }
  done
  # It really moved before the stop: the final position is not 0.
  local position
  position=$(sed -n "s/^$letter axis stopped at \(.*\)$/\1/p" "$out")
  awk -v p="$position" 'BEGIN { exit !(p > 0.5) }' || { cat "$out" >&2; fail "$name: stopped at $position"; }
  echo "$name:"; cat "$out"
}

run_example pkg-config "$work/jog-pkgconfig" x LD_LIBRARY_PATH="$libdir"
run_example find_package "$work/cmake-build/trx7150-jog" y
echo "example built both ways against $prefix and run against $address"
