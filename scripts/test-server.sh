#!/usr/bin/env bash
# A PostgreSQL cluster of the tests' own in a temporary folder: unix socket
# in that folder, no TCP, trust for local connections, no fsync.
#
#   scripts/test-server.sh start DIR   prints the connection string of the
#                                       cluster's maintenance database
#   scripts/test-server.sh restart DIR  stops the cluster at once (every
#                                       session ends) and starts it again
#   scripts/test-server.sh halt DIR     stops it the same way and leaves it
#                                       stopped (a server that is down)
#   scripts/test-server.sh resume DIR   starts a halted cluster again
#   scripts/test-server.sh stop DIR
#
# The cluster runs as an unprivileged user: the caller itself, or the
# "postgres" system user when the caller is root.
set -euo pipefail
action=${1:?start, restart, halt, resume or stop}
dir=${2:?folder of the cluster}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed (initdb not found)" >&2; exit 1; }
as=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  as=(runuser -u postgres --)
  user=postgres
fi
options() {
  echo "-c listen_addresses='' -c unix_socket_directories='$1' -c fsync=off -c full_page_writes=off -c max_connections=200"
}
case "$action" in
  start)
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
    "${as[@]}" "$bin/initdb" -D "$dir/data" -U "$user" -A trust -E UTF8 --locale=C -N >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(options "$dir")" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "Server=$dir;Port=5432;Database=postgres;User=$user"
    ;;
  halt)
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -w -m fast stop >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    ;;
  resume)
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(options "$dir")" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    ;;
  restart)
    # a fast stop ends the sessions as a server restart at a site does;
    # the options given at start are kept (postmaster.opts)
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -m fast restart >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  *) echo "start, restart, halt, resume or stop" >&2; exit 2 ;;
esac
