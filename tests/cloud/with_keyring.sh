#!/bin/sh
# Runs a program under its own session bus with a throw-away, unlocked keyring, so that tests
# meet the real Secret Service and never the user's own keyring.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
status=0
HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
  dbus-run-session -- sh -c '
    eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)"
    "$@"' keyring "$@" || status=$?
exit "$status"
