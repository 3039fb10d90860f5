#!/usr/bin/env bash
# A throw-away MariaDB server on 127.0.0.1 for the remote tests.
#   mariadb_server.sh start STATE    new data folder in a temporary folder, server on a free
#                                    port, test user and database; writes STATE
#   mariadb_server.sh restart STATE  the same server again (same folder and port)
#   mariadb_server.sh stop STATE     stops the server and removes its folder
# STATE holds name=value lines: dir, port, pid, user, password, database.
set -euo pipefail

command=${1:?start, restart or stop}
state=${2:?state file}

value() { sed -n "s/^$1=//p" "$state"; }

launch() {
  local dir=$1 port=$2
  rm -f "$dir/sock" "$dir/pid"
  TMPDIR="$dir/tmp" setsid mariadbd --no-defaults --datadir="$dir/data" --user=root --port="$port" \
    --bind-address=127.0.0.1 --socket="$dir/sock" --pid-file="$dir/pid" \
    --log-error="$dir/error.log" --skip-name-resolve --innodb-buffer-pool-size=16M \
    </dev/null >/dev/null 2>&1 &
  local launcher=$!
  for _ in $(seq 1 300); do
    if [ -S "$dir/sock" ] && [ -s "$dir/pid" ] &&
      mariadb-admin --no-defaults --socket="$dir/sock" -uroot ping >/dev/null 2>&1; then
      return 0
    fi
    if ! kill -0 "$launcher" 2>/dev/null && [ ! -s "$dir/pid" ]; then break; fi
    sleep 0.1
  done
  echo "mariadbd did not start on port $port; its log:" >&2
  cat "$dir/error.log" >&2 || true
  return 1
}

write_state() {
  local tmp="$state.tmp"
  (umask 077; : >"$tmp")
  { echo "dir=$1"; echo "port=$2"; echo "pid=$(cat "$1/pid")"; echo "user=vexling"
    echo "password=$3"; echo "database=vexling"; } >"$tmp"
  mv "$tmp" "$state"
}

case "$command" in
  start)
    dir=$(mktemp -d "${TMPDIR:-/tmp}/vexling-mariadb.XXXXXX")
    # A start that fails leaves nothing behind.
    trap 'rm -rf "$dir"' EXIT
    # Servers started side by side must not share temporary files.
    mkdir "$dir/tmp"
    if ! TMPDIR="$dir/tmp" mariadb-install-db --no-defaults --datadir="$dir/data" --user=root \
      >"$dir/install.log" 2>&1; then
      cat "$dir/install.log" >&2
      exit 1
    fi
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    launch "$dir" "$port"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    mariadb --no-defaults --socket="$dir/sock" -uroot <<SQL
CREATE DATABASE vexling CHARACTER SET utf8mb4;
CREATE USER 'vexling'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'vexling'@'127.0.0.1';
SQL
    write_state "$dir" "$port" "$password"
    trap - EXIT
    ;;
  restart)
    dir=$(value dir)
    launch "$dir" "$(value port)"
    write_state "$dir" "$(value port)" "$(value password)"
    ;;
  stop)
    [ -f "$state" ] || exit 0
    dir=$(value dir)
    pid=$(value pid)
    if kill -0 "$pid" 2>/dev/null; then
      kill -CONT "$pid" 2>/dev/null || true
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    case "$dir" in */vexling-mariadb.*) rm -rf "$dir" ;; esac
    rm -f "$state"
    ;;
  *)
    echo "unknown command: $command" >&2
    exit 2
    ;;
esac
