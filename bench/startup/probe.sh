#!/usr/bin/env bash
# Start-up to first paint and peak memory of vexling against a bare Qt window, and the CPU
# time vexling spends idle, on a private Xvfb display with openbox.
#   bench/startup/probe.sh [runs] [idle seconds]
# With PROBE_HANGING_CLOUD=1 it measures instead the pet with a stored cloud session against
# a cloud server on 127.0.0.1 that accepts and never answers, against the pet without one:
# start to first paint, and start to the chat dialog that F1 opens, pressed as soon as the
# window shows (what a user waits for until the pet answers).
# Builds a release build in build/bench first. Prints medians and the ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-20}
idle=${2:-60}
build="$root/build/bench"
for tool in Xvfb openbox /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLING_BUILD_TESTS=OFF \
      >/dev/null
cmake --build "$build" --target vexling vexling_bare_window >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses: other servers' sockets show in /proc/net/unix even where
# their lock files do not, and a client asking for a used number would reach that server.
in_use() { grep -q "/tmp/.X11-unix/X$1\$" /proc/net/unix || [ -e "/tmp/.X11-unix/X$1" ]; }
first=$((100 + RANDOM % 800))
for number in $(seq "$first" $((first + 100))); do
  in_use "$number" && continue
  : >"$work/display"
  Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  server=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; kill -0 "$server" 2>/dev/null || break; sleep 0.05; done
  if [ -s "$work/display" ]; then pids+=("$server"); break; fi
  kill "$server" 2>/dev/null || true
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 2  # openbox drops map requests that come while it is still starting
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" VEXLING_DATA_DIR="$work/data"

# One run: wall milliseconds and peak RSS in KiB, on one line.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(cat "$work/rss")"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# First start: creates the data folder; it must end by itself.
VEXLING_EXIT_AFTER_FIRST_PAINT=1 timeout 30 "$build/vexling" >/dev/null 2>&1

if [ "${PROBE_HANGING_CLOUD:-}" = 1 ]; then
  command -v xdotool >/dev/null || { echo "missing: xdotool" >&2; exit 1; }
  # Accepts every connection and never answers.
  python3 -c 'import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64)
print(s.getsockname()[1], flush=True)
held = []
while True: held.append(s.accept())' >"$work/port" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  port=$(cat "$work/port")
  mkdir -m 700 "$work/cloud"
  printf 'cloud-user-1\nplain-session-token\n' >"$work/cloud/.session"
  hanging=(env VEXLING_DATA_DIR="$work/cloud" VEXLING_CLOUD_APP_ID=probe
           VEXLING_CLOUD_APP_KEY=probe VEXLING_CLOUD_SERVER="http://127.0.0.1:$port"
           VEXLING_NETWORK_PROBE_HOST=127.0.0.1 VEXLING_NETWORK_PROBE_PORT="$port")
  # Start to the chat dialog open after F1 (pressed until it opens), in milliseconds.
  answered() {
    local start end pet
    start=$(date +%s%N)
    "$@" "$build/vexling" >/dev/null 2>&1 &
    pet=$!
    # A search fails when a window it lists goes away meanwhile: asked again.
    until xdotool search --onlyvisible --name '^打工人Vexling$' >/dev/null 2>&1; do
      sleep 0.01
    done
    until [ "$( (xdotool search --onlyvisible --classname '^vexling$' 2>/dev/null || true) |
               wc -l)" -ge 2 ]; do
      xdotool key F1
      sleep 0.01
    done
    end=$(date +%s%N)
    kill "$pet"
    wait "$pet" 2>/dev/null || true
    echo $(( (end - start) / 1000000 ))
  }
  VEXLING_EXIT_AFTER_FIRST_PAINT=1 timeout 30 "${hanging[@]}" "$build/vexling" >/dev/null 2>&1
  # Both users have answered the questionnaire, which would otherwise hold the input.
  for db in "$work/data/vexling.db" "$work/cloud/vexling.db"; do
    python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1]); c.execute("UPDATE user SET is_onboarded = 1"); c.commit()' "$db"
  done
  : >"$work/plain.txt"; : >"$work/hang.txt"; : >"$work/plain_chat.txt"; : >"$work/hang_chat.txt"
  for _ in $(seq "$runs"); do
    VEXLING_EXIT_AFTER_FIRST_PAINT=1 measure "$build/vexling" >>"$work/plain.txt"
    VEXLING_EXIT_AFTER_FIRST_PAINT=1 measure "${hanging[@]}" "$build/vexling" >>"$work/hang.txt"
    answered env >>"$work/plain_chat.txt"
    answered "${hanging[@]}" >>"$work/hang_chat.txt"
  done
  for pair in "first paint:plain:hang" "the chat opened by F1:plain_chat:hang_chat"; do
    IFS=: read -r what base other <<<"$pair"
    a=$(cut -d' ' -f1 "$work/$base.txt" | median)
    b=$(cut -d' ' -f1 "$work/$other.txt" | median)
    echo "start to $what (median of $runs): without cloud ${a} ms, hanging cloud with a" \
         "stored session ${b} ms, ratio $(awk -v a="$b" -v b="$a" 'BEGIN {printf "%.2f", a / b}')"
  done
  exit 0
fi
: >"$work/bare.txt"; : >"$work/pet.txt"
for _ in $(seq "$runs"); do  # interleaved, so both meet the same machine load
  measure "$build/bench/startup/vexling_bare_window" >>"$work/bare.txt"
  VEXLING_EXIT_AFTER_FIRST_PAINT=1 measure "$build/vexling" >>"$work/pet.txt"
done

bare_ms=$(cut -d' ' -f1 "$work/bare.txt" | median)
pet_ms=$(cut -d' ' -f1 "$work/pet.txt" | median)
bare_kib=$(cut -d' ' -f2 "$work/bare.txt" | median)
pet_kib=$(cut -d' ' -f2 "$work/pet.txt" | median)
echo "start-up to first paint (median of $runs): bare ${bare_ms} ms, vexling ${pet_ms} ms," \
     "ratio $(awk -v a="$pet_ms" -v b="$bare_ms" 'BEGIN {printf "%.2f", a / b}') (target <= 1.5)"
echo "peak RSS (median of $runs): bare ${bare_kib} KiB, vexling ${pet_kib} KiB," \
     "ratio $(awk -v a="$pet_kib" -v b="$bare_kib" 'BEGIN {printf "%.2f", a / b}') (target <= 1.5)"

# Idle: the pet shown and left alone.
"$build/vexling" >/dev/null 2>&1 &
pet=$!
pids+=("$pet")
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$pet/stat"; }
before=$(ticks)
sleep "$idle"
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "idle CPU over ${idle} s: $(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}') s" \
     "($((after - before)) ticks of 1/${hz} s)"
