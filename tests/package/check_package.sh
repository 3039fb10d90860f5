#!/usr/bin/env bash
# The Debian package seen from outside, in three steps (the first argument):
#   build     scripts/package into <package build folder>
#   contents  the file list, the control fields, lintian and the two validators
#   run       the unpacked program under a private Xvfb with a private home: it draws the
#             calm pet's picture, keeps its data under $XDG_DATA_HOME/vexling and writes
#             nothing into the build folder or the unpacked tree
# usage: check_package.sh build|contents|run <source root> <package build folder>
set -euo pipefail
step=$1
source_root=$2
build=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/display.sh
source "$here/../support/display.sh"
# xwininfo prints window names in the locale's character set.
export LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "$step" = build ]; then
  "$source_root/scripts/package" "$build"
  exit 0
fi

deb=$(ls "$build"/vexling_*.deb)
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then { kill -9 "$app_pid" && wait "$app_pid"; } 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
root="$work/root"
dpkg-deb -x "$deb" "$root"

if [ "$step" = contents ]; then
  (cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
  diff -u "$here/files.txt" "$work/files" || fail "the package holds other files than files.txt"

  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libcurl4 fonts-noto-cjk libqt6widgets6 libsqlite3-0; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Recommends)" = fonts-noto-color-emoji ] || fail "Recommends"

  # A packaged build names no folder of the tree it was built in.
  if grep -aqF "$build" "$root/usr/bin/vexling"; then fail "the binary names $build"; fi

  lintian --pedantic --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian" 2>&1 ||
    fail "lintian: $(cat "$work/lintian")"
  cat "$work/lintian"

  out=$(desktop-file-validate "$root/usr/share/applications/org.vexling.vexling.desktop" 2>&1)
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  # Offline: the screenshot's address is not fetched.
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.vexling.vexling.metainfo.xml" ||
    fail "appstreamcli validate"
  exit 0
fi

[ "$step" = run ] || fail "unknown step $step"

home="$work/home"
mkdir -p "$home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
start_xvfb "$work"

# Modification times of everything already there, to find what the run writes.
touch "$work/before"
(cd "$work" && env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$home" \
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime" VEXLING_NETWORK_PROBE_HOST=127.0.0.1 \
  DBUS_SESSION_BUS_ADDRESS=disabled: "$root/usr/bin/vexling" >"$work/out" 2>"$work/err") &
app_pid=$!

poll 15 has_pet_window || fail "no pet window: $(cat "$work/err")"
window=$(pet_window)
poll 10 calm_pet_drawn "$window" vexling "$work" ||
  fail "the pet is not the calm picture (green, ink: $(cat "$work/counts"))"

poll 10 test -f "$work/data/vexling/vexling.db" || fail "no database in \$XDG_DATA_HOME/vexling"
kill -0 "$app_pid" || fail "the program ended: $(cat "$work/err")"
kill "$app_pid"
wait "$app_pid" || true
app_pid=

written=$(find "$build" "$root" -newer "$work/before")
[ -z "$written" ] || fail "written outside the private folders: $written"
echo "pet drawn (green, ink: $(cat "$work/counts")); data in $(ls "$work/data/vexling" | tr '\n' ' ')"
