# shellcheck shell=bash disable=SC2034 # xvfb_pid and display are for the caller
# Sourced by the scripts that check a built program from outside; they define fail().

# poll <seconds> <command...>: runs the command every 0.1 s until it succeeds.
poll() {
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# start_xvfb <folder>: a private Xvfb that picks a free display number, kept in the folder.
# Sets xvfb_pid (the caller ends it) and display (":N").
start_xvfb() {
  exec 3>"$1/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>"$1/xvfb.err" &
  xvfb_pid=$!
  exec 3>&-
  poll 10 test -s "$1/display" || fail "Xvfb did not start: $(cat "$1/xvfb.err")"
  display=:$(cat "$1/display")
}
