#!/usr/bin/env bash
# Builds the Debian packages with cpack into WORK and checks them: names,
# file lists (dpkg-deb -c) against the expected ones, control fields and
# dependencies (dpkg-deb -I / -f), the runtime package's shlibs, and the
# executables unpacked with dpkg-deb -x (never installed) answering --version
# and --help without a display, with the library from the unpacked folder,
# and the Python package imported from the unpacked folder and used against
# the simulator.
#
# usage: package_test.sh BUILD_DIR WORK VERSION LIBDIR SIMULATOR PYTHON3
#   LIBDIR: the library folder relative to the prefix (CMAKE_INSTALL_LIBDIR)
set -euo pipefail
# (grep in pipelines reads all its input: an early exit of grep -q would
# fail the pipeline through pipefail.)
build_dir=$1 work=$2 version=$3 libdir=$4 simulator=$5 python=$6

fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
arch=$(dpkg --print-architecture)

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }

runtime="$work/out/libtrx7150-dll1_${version}_${arch}.deb"
dev="$work/out/libtrx7150-dll-dev_${version}_${arch}.deb"
apps="$work/out/trx7150-workstation_${version}_${arch}.deb"
py="$work/out/python3-trx7150_${version}_all.deb"
# trx7150-bridge has a package of its own where it was built (libmosquitto).
bridge="$work/out/trx7150-bridge_${version}_${arch}.deb"
all_debs=("$runtime" "$dev" "$apps" "$py")
[ -x "$build_dir/bin/trx7150-bridge" ] && all_debs+=("$bridge")
debs=$(cd "$work/out" && ls -- *.deb | sort | tr '\n' ' ')
expected=$(for deb in "${all_debs[@]}"; do basename "$deb"; done | sort | tr '\n' ' ')
[ "$debs" = "$expected" ] || fail "packages built: $debs"

L="usr/$libdir"
# Every file (not folder) of the package matches one pattern, and every
# pattern matches a file.
check_files() { # DEB PATTERN...
  local deb=$1
  shift
  local files
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
  local f p hit
  for f in $files; do
    hit=
    for p in "$@"; do
      # shellcheck disable=SC2053
      [[ $f == $p ]] && { hit=1; break; }
    done
    [ -n "$hit" ] || fail "$(basename "$deb"): unexpected file $f"
  done
  for p in "$@"; do
    hit=
    for f in $files; do
      # shellcheck disable=SC2053
      [[ $f == $p ]] && { hit=1; break; }
    done
    [ -n "$hit" ] || fail "$(basename "$deb"): nothing matches $p"
  done
}
check_files "$runtime" "$L/libTRX7150-Dll.so.1" "$L/libTRX7150-Dll.so.$version"
check_files "$dev" usr/include/trx7150dll.h "$L/libTRX7150-Dll.so" "$L/pkgconfig/trx7150dll.pc" \
  "$L/cmake/TRX7150Dll/TRX7150DllConfig.cmake" "$L/cmake/TRX7150Dll/TRX7150DllConfigVersion.cmake" \
  "$L/cmake/TRX7150Dll/TRX7150DllTargets.cmake" "$L/cmake/TRX7150Dll/TRX7150DllTargets-*.cmake" \
  usr/share/doc/libtrx7150-dll-dev/examples/jog_axis.c usr/share/doc/libtrx7150-dll-dev/examples/CMakeLists.txt \
  usr/share/doc/libtrx7150-dll-dev/examples/README.md
check_files "$apps" usr/bin/Korvane-Controller-Bench usr/bin/trx7150-sim usr/bin/trx7150-tool \
  usr/share/applications/korvane-controller-bench.desktop usr/share/mime/packages/korvane-controller-bench.xml \
  usr/share/icons/hicolor/72x72/apps/korvane-controller-bench.png \
  usr/share/man/man1/Korvane-Controller-Bench.1.gz usr/share/man/man1/trx7150-sim.1.gz \
  usr/share/man/man1/trx7150-tool.1.gz usr/lib/systemd/system/trx7150-sim.service \
  usr/share/bash-completion/completions/trx7150-tool
P=usr/lib/python3/dist-packages/trx7150
check_files "$py" $P/__init__.py $P/__main__.py $P/_library.py $P/controller.py $P/errors.py $P/records.py \
  $P/py.typed
if [ -e "$bridge" ]; then
  check_files "$bridge" usr/bin/trx7150-bridge usr/share/man/man1/trx7150-bridge.1.gz \
    usr/lib/systemd/system/trx7150-bridge.service usr/share/doc/trx7150-bridge/examples/trx7150-bridge.conf
fi

# Control fields.
field() { dpkg-deb -f "$1" "$2"; }
for deb in "${all_debs[@]}"; do
  [ "$(field "$deb" Version)" = "$version" ] || fail "$(basename "$deb"): Version $(field "$deb" Version)"
  expected_arch=$arch
  [ "$deb" = "$py" ] && expected_arch=all
  [ "$(field "$deb" Architecture)" = "$expected_arch" ] || fail "$(basename "$deb"): Architecture"
  dpkg-deb -I "$deb" >"$work/$(basename "$deb").info"
done
[ "$(field "$runtime" Package)" = libtrx7150-dll1 ] || fail "runtime package name"
[ "$(field "$dev" Package)" = libtrx7150-dll-dev ] || fail "development package name"
[ "$(field "$apps" Package)" = trx7150-workstation ] || fail "applications package name"
[ "$(field "$py" Package)" = python3-trx7150 ] || fail "Python package name"

has_dep() { # DEB NAME-REGEX
  field "$1" Depends | tr ',' '\n' | sed 's/^ *//' | grep -E "^($2)( |$)" >/dev/null \
    || fail "$(basename "$1"): Depends '$(field "$1" Depends)' lacks $2"
}
has_dep "$runtime" libc6
has_dep "$runtime" 'libstdc\+\+6'
field "$dev" Depends | grep -F "libtrx7150-dll1 (= $version)" >/dev/null || fail "dev: Depends $(field "$dev" Depends)"
field "$apps" Depends | grep -F "libtrx7150-dll1 (= $version)" >/dev/null || fail "apps: Depends $(field "$apps" Depends)"
has_dep "$apps" libqt5sql5-sqlite
field "$py" Depends | grep -F "libtrx7150-dll1 (= $version)" >/dev/null || fail "python: Depends $(field "$py" Depends)"
has_dep "$py" 'python3(:any)?'
if [ -e "$bridge" ]; then
  [ "$(field "$bridge" Package)" = trx7150-bridge ] || fail "bridge package name"
  field "$bridge" Depends | grep -F "libtrx7150-dll1 (= $version)" >/dev/null || fail "bridge: Depends $(field "$bridge" Depends)"
  has_dep "$bridge" 'libmosquitto1'
fi
# The Debian packages that hold the Qt 5 and dxflib libraries the
# workstation is linked with here.
for lib in libQt5Core libQt5Gui libQt5Widgets libQt5Network libdxflib; do
  path=$(ldd "$build_dir/bin/Korvane-Controller-Bench" | awk -v l="$lib" 'index($1, l ".so") == 1 { print $3 }')
  [ -n "$path" ] || fail "the workstation does not link $lib"
  owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path") || fail "no package owns $path"
  owner=${owner%%:*}
  has_dep "$apps" "$owner"
done
# The runtime package declares its shared library for dpkg-shlibdeps of
# packages built on it, and runs ldconfig.
dpkg-deb -I "$runtime" shlibs | grep -E "^libTRX7150-Dll 1 libtrx7150-dll1( |$)" >/dev/null || fail "runtime shlibs"
dpkg-deb -I "$runtime" postinst | grep ldconfig >/dev/null || fail "runtime postinst without ldconfig"

# Unpack (never install) and run what the packages hold.
root="$work/root"
for deb in "${all_debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
grep -qx "ExecStart=/usr/bin/trx7150-sim --listen 127.0.0.1:8088" "$root/usr/lib/systemd/system/trx7150-sim.service" \
  || fail "service unit ExecStart"
if [ -e "$bridge" ]; then
  grep -qx "ExecStart=/usr/bin/trx7150-bridge --config /etc/trx7150-bridge.conf" \
    "$root/usr/lib/systemd/system/trx7150-bridge.service" || fail "bridge service unit ExecStart"
fi
grep -qx "Icon=korvane-controller-bench" "$root/usr/share/applications/korvane-controller-bench.desktop" \
  || fail "desktop entry icon"
grep -qx "Exec=Korvane-Controller-Bench %F" "$root/usr/share/applications/korvane-controller-bench.desktop" \
  || fail "desktop entry command"
grep -qx "MimeType=application/x-trx7150-program;" "$root/usr/share/applications/korvane-controller-bench.desktop" \
  || fail "desktop entry program type"
grep -q '<glob pattern="\*.trx"/>' "$root/usr/share/mime/packages/korvane-controller-bench.xml" \
  || fail "program type pattern"
grep -q "^prefix=\${pcfiledir}/" "$root/$L/pkgconfig/trx7150dll.pc" || fail "pkg-config file not relocatable"
[ "$(PKG_CONFIG_LIBDIR="$root/$L/pkgconfig" pkg-config --variable=includedir trx7150dll | xargs realpath)" \
  = "$(realpath "$root/usr/include")" ] || fail "pkg-config includedir"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  gzip -t "$page" || fail "$page is not gzip"
  zcat "$page" | grep '^\.TH ' >/dev/null || fail "$page has no .TH"
done

# No display, no Qt platform: --help and --version must not need them.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_LIBRARY_PATH="$root/$L" timeout 30 "$@"; }
programs=(Korvane-Controller-Bench trx7150-sim trx7150-tool)
[ -e "$bridge" ] && programs+=(trx7150-bridge)
for program in "${programs[@]}"; do
  exe="$root/usr/bin/$program"
  [ -x "$exe" ] || fail "$program not executable"
  if [ "$program" = Korvane-Controller-Bench ]; then
    run ldd "$exe" | grep "libTRX7150-Dll.so.1 => $root/$L/" >/dev/null || fail "$program: library not from the unpacked folder"
  fi
  [ "$(run "$exe" --version)" = "$program $version" ] || fail "$program --version: $(run "$exe" --version 2>&1)"
  help=$(run "$exe" --help) || fail "$program --help exit code"
  echo "$help" | grep -i "^usage: " >/dev/null || fail "$program --help: $help"
done
# The programs of the packages carry no run path (the library is in the
# loader's own folders there).
for program in "${programs[@]}"; do
  if readelf -d "$root/usr/bin/$program" | grep -E '\((RPATH|RUNPATH)\)' >/dev/null; then
    fail "$program has a run path in the package: $(readelf -d "$root/usr/bin/$program" | grep -E 'R(UN)?PATH')"
  fi
done
bash -n "$root/usr/share/bash-completion/completions/trx7150-tool" || fail "bash completion does not parse"

# The Python package from the unpacked folder, against the simulator.
sim_pid=
trap '[ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }; true' EXIT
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
printf 'program' >"$work/unpacked.elo"
out=$(cd "$work" && env -u TRX7150_LIBRARY PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
  LD_LIBRARY_PATH="$root/$L" timeout 60 "$python" -c '
import sys, trx7150
host, port = sys.argv[1].split(":")
print("module", trx7150.__file__)
print("library", trx7150.load_library()._name)
with trx7150.Controller(0, host, int(port)) as c:
    sent = []
    c.download(sys.argv[2], progress=lambda s, t: sent.append(s))
    print("answer", c.status().programs, sent, c.version().library_version)
' "$address" "$work/unpacked.elo" 2>&1) || fail "Python package: $out"
echo "$out" | grep -F "module $root/usr/lib/python3/dist-packages/trx7150/__init__.py" >/dev/null || fail "module: $out"
echo "$out" | grep -E "^library $root/" >/dev/null || fail "library not from the unpacked folder: $out"
echo "$out" | grep -Fx "answer ('unpacked.elo',) [0, 7] 20220329" >/dev/null || fail "Python package: $out"

echo "packages checked: $debs"
