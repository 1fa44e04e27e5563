#!/usr/bin/env bash
# Installs what is missing, builds, starts a database server of the tests'
# own (scripts/test-server.sh) and runs every test through ctest, the runs
# on the server (label "server") included. The server is stopped at the end
# whatever happens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
server_dir=$(mktemp -d /tmp/kelvo-test-server.XXXXXX)
# the server's own user (postgres, when this runs as root) must reach it
chmod 755 "$server_dir"
trap '"$root/scripts/test-server.sh" stop "$server_dir/cluster"; rm -rf "$server_dir"' EXIT
KELVO_TEST_SERVER=$("$root/scripts/test-server.sh" start "$server_dir/cluster")
export KELVO_TEST_SERVER
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 "$@"
