#!/usr/bin/env bash
# The Windows installer seen from outside, in two steps (the first argument):
#   build    scripts/package-windows into <installer build folder>
#   install  in a fresh Wine prefix that cannot reach the host's files (no Z: drive): a
#            silent install gives the listed files, the "Vexling" Start-menu shortcut and the
#            Uninstall key and no Run value; the installed program, with only the installed
#            DLLs, paints and exits 0, shows the calm picture, keeps its data under
#            %APPDATA%\vexling, writes nothing into its folder and fails
#            without its platform plugin; /AUTOSTART sets the Run value the program's own
#            autostart writes; the silent uninstaller takes away the files, the shortcut, the
#            Run value and the key, and keeps the data.
# usage: check_installer.sh build|install <source root> <installer build folder>
set -euo pipefail
step=$1
source_root=$2
build=$3
here=$(cd "$(dirname "$0")" && pwd)
# xwininfo prints window names in the locale's character set.
export LC_ALL=C.UTF-8
# shellcheck source-path=SCRIPTDIR source=../support/display.sh
source "$here/../support/display.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# elapsed <start in ns>: the seconds since then, to the millisecond.
elapsed() {
  local ms=$((($(date +%s%N) - $1) / 1000000))
  printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

if [ "$step" = build ]; then
  start=$(date +%s%N)
  "$source_root/scripts/package-windows" "$build"
  setup=$(ls "$build"/vexling-setup-*.exe)
  echo "installer built in $(elapsed "$start") s, $(stat -c %s "$setup") bytes"
  exit 0
fi
[ "$step" = install ] || fail "unknown step $step"

setup=$(ls "$build"/vexling-setup-*.exe)
version=$(basename "$setup" .exe)
version=${version#vexling-setup-}
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all
# No Mono or Gecko set-up at the first start, no menu entries written into the host's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINEPATH
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
xvfb_pid=
app_pid=
cleanup() {
  WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true
  if [ -n "$app_pid" ]; then wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$HOME"

start_xvfb "$work"
export DISPLAY=$display

"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
# Only what the prefix holds is reachable: the build's libraries are not.
rm "$WINEPREFIX/dosdevices/z:"
cp "$setup" "$WINEPREFIX/drive_c/setup.exe"
cd "$WINEPREFIX/drive_c"
unix_path() { # C:\a\b -> the file in the prefix
  local p=${1//\\//}
  echo "$WINEPREFIX/drive_c/${p#[Cc]:/}"
}
# reg_value <key> <name>: the value's data, or nothing (status 1) when it is missing.
reg_value() {
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name && $2 ~ /^REG_/ { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print; found = 1 }
                      END { exit !found }'
}
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexling'

start=$(date +%s%N)
"$wine" 'C:\setup.exe' /S || fail "the silent install failed"
"$wineserver" -w
install_time=$(elapsed "$start")

location=$(reg_value "$uninstall_key" InstallLocation) || fail "no Uninstall key"
appdata=$("$wine" cmd /c 'echo %APPDATA%' | tr -d '\r')
localappdata=$("$wine" cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
[ "$location" = "$localappdata\\Programs\\Vexling" ] || fail "installed into $location"
folder=$(unix_path "$location")
[ "$(reg_value "$uninstall_key" DisplayName)" = Vexling ] || fail "DisplayName"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "DisplayVersion"
[ "$(reg_value "$uninstall_key" UninstallString)" = "\"$location\\uninstall.exe\"" ] ||
  fail "UninstallString: $(reg_value "$uninstall_key" UninstallString)"
(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
diff -u "$here/files.txt" "$work/files" || fail "the installed files differ from files.txt"
shortcut="$(unix_path "$appdata")/Microsoft/Windows/Start Menu/Programs/Vexling.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
# The link names its target as a list of the path's parts after the drive.
# shellcheck disable=SC1003 # one backslash between the parts
target=$(strings -e l "$shortcut" | paste -sd '\\')
[[ "$target" == *"${location#C:\\}\\vexling.exe"* ]] ||
  fail "the shortcut does not start $location\\vexling.exe: $target"
if reg_value "$run_key" Vexling >/dev/null; then fail "Run value set without /AUTOSTART"; fi

# The installed program, started as the shortcut does, with the prefix's own settings.
program="$location\\vexling.exe"
touch "$work/before"
start=$(date +%s%N)
status=0
VEXLING_EXIT_AFTER_FIRST_PAINT=1 VEXLING_NETWORK_PROBE_HOST=127.0.0.1 \
  "$wine" "$program" >"$work/out" 2>"$work/err" || status=$?
start_time=$(elapsed "$start")
[ "$status" = 0 ] || fail "the installed program ended with $status: $(cat "$work/err")"
data=$(unix_path "$appdata")/vexling
[ -f "$data/vexling.db" ] || fail "no database in %APPDATA%\\vexling"

# As the user sees it: the calm picture from the installed 抠图 on the screen.
VEXLING_NETWORK_PROBE_HOST=127.0.0.1 "$wine" "$program" >"$work/out" 2>"$work/err" &
app_pid=$!
poll 20 has_pet_window || fail "no pet window: $(cat "$work/err")"
poll 10 calm_pet_drawn "$(pet_window)" vexling.exe "$work" ||
  fail "the pet is not the calm picture (green, ink: $(cat "$work/counts"))"
"$wineserver" -k
wait "$app_pid" || true
app_pid=
written=$(find "$folder" -newer "$work/before")
[ -z "$written" ] || fail "the program wrote into its installed folder: $written"

# Without the installed platform plugin it cannot start, which Qt says in a message box
# titled "vexling": no other copy of the plugin is in reach.
mv "$folder/platforms/qwindows.dll" "$work/"
VEXLING_EXIT_AFTER_FIRST_PAINT=1 "$wine" "$program" >/dev/null 2>&1 &
app_pid=$!
ended_or_refused() {
  ! kill -0 "$app_pid" 2>/dev/null || [ -n "$(xdotool search --onlyvisible --name '^vexling$')" ]
}
poll 30 ended_or_refused || fail "neither ended nor refused without platforms\\qwindows.dll"
if kill -0 "$app_pid" 2>/dev/null; then
  "$wineserver" -k
  wait "$app_pid" || true
else
  status=0
  wait "$app_pid" || status=$?
  [ "$status" != 0 ] || fail "started without platforms\\qwindows.dll: a plugin came from elsewhere"
fi
app_pid=
mv "$work/qwindows.dll" "$folder/platforms/"

"$wine" 'C:\setup.exe' /S /AUTOSTART || fail "the silent install with /AUTOSTART failed"
"$wineserver" -w
[ "$(reg_value "$run_key" Vexling)" = "\"$program\"" ] ||
  fail "Run value: $(reg_value "$run_key" Vexling || echo missing)"

# The uninstaller copies itself away and returns at once; it is done when Wine is idle.
"$wine" "$location\\uninstall.exe" /S || fail "the silent uninstall failed"
"$wineserver" -w
[ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
[ ! -e "$shortcut" ] || fail "the shortcut is left"
if reg_value "$run_key" Vexling >/dev/null; then fail "the Run value is left"; fi
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then fail "the Uninstall key is left"; fi
[ -f "$data/vexling.db" ] || fail "the uninstaller removed the user's data"
echo "install $install_time s, start to first paint and exit $start_time s;" \
  "pet drawn (green, ink: $(cat "$work/counts"))"
