#!/bin/sh
# Runs a program under its own session bus with a throw-away, unlocked keyring, so that tests
# meet the real Secret Service and never the user's own keyring. With --locked first, the
# keyring exists but is locked again before the program starts.
set -eu
lock=no
if [ "${1:-}" = --locked ]; then
  lock=yes
  shift
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
status=0
HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" LOCK="$lock" \
  dbus-run-session -- sh -c '
    eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)"
    if [ "$LOCK" = yes ]; then
      dbus-send --session --print-reply=literal --dest=org.freedesktop.secrets \
        /org/freedesktop/secrets org.freedesktop.Secret.Service.Lock \
        array:objpath:/org/freedesktop/secrets/aliases/default >/dev/null
    fi
    "$@"' keyring "$@" || status=$?
exit "$status"
