#!/usr/bin/env bash
# The private MariaDB server of the test suite, on 127.0.0.1 and a socket in a folder of its own.
#
#   scripts/mariadb-test-server.sh start DIR   # installs a data folder in DIR, starts mariadbd,
#                                             # waits until it answers, prints the socket path
#   scripts/mariadb-test-server.sh stop DIR    # stops that server and removes DIR
#
# The server has a user "vrel" with password "vrel" that may create databases (each test makes its
# own, so that tests can run in parallel). Its log is DIR/error.log.
set -euo pipefail

action=${1:-}
dir=${2:-}
[[ -n "$action" && -n "$dir" ]] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

socket="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"
client=(mariadb --no-defaults --socket="$socket" --user=root)

case "$action" in
  start)
    mkdir -p "$dir/data"
    user=$(id -un)
    mariadb-install-db --no-defaults --datadir="$dir/data" --user="$user" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 ||
      { cat "$dir/install.log" >&2; exit 1; }
    # A free port on 127.0.0.1: one that nothing answers on.
    port=""
    for _ in $(seq 50); do
      candidate=$((20000 + RANDOM % 20000))
      if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
    done
    [[ -n "$port" ]] || { echo "no free port found" >&2; exit 1; }
    mariadbd --no-defaults --datadir="$dir/data" --socket="$socket" --port="$port" \
      --bind-address=127.0.0.1 --user="$user" --pid-file="$pidfile" --log-error="$dir/error.log" \
      --skip-log-bin --innodb-buffer-pool-size=64M --max-connections=500 >/dev/null 2>&1 &
    for _ in $(seq 300); do
      if mariadb-admin --no-defaults --socket="$socket" --user=root ping >/dev/null 2>&1; then break; fi
      sleep 0.1
    done
    mariadb-admin --no-defaults --socket="$socket" --user=root ping >/dev/null 2>&1 ||
      { echo "mariadbd did not start:" >&2; cat "$dir/error.log" >&2; exit 1; }
    "${client[@]}" -e "CREATE USER 'vrel'@'localhost' IDENTIFIED BY 'vrel';
                       GRANT ALL PRIVILEGES ON *.* TO 'vrel'@'localhost';"
    echo "$socket"
    ;;
  stop)
    if [[ -f "$pidfile" ]]; then
      pid=$(cat "$pidfile")
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
