#!/usr/bin/env bash
# Fetches the Jet 4 sample database of the npm package node-adodb 5.0.3 (examples/node-adodb.mdb)
# into CACHE_DIR once, checks it against its known digest, and prints its path. Safe to run from
# several test processes at once.
set -euo pipefail
cache=${1:?usage: node_adodb_fixture.sh CACHE_DIR}
digest=6a81cfef5bc61186578222f00bcff65fb0cb5b14dc142f58db5e9d8f5731ddcc
file=$cache/node-adodb.mdb
mkdir -p "$cache"
exec 9>"$cache/.node-adodb.lock"
flock 9
if [[ ! -f $file ]] || ! echo "$digest  $file" | sha256sum --check --status; then
  work=$(mktemp -d "$cache/.fetch.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent node-adodb@5.0.3 >/dev/null)
  tar -xzf "$work/node-adodb-5.0.3.tgz" -C "$work" package/examples/node-adodb.mdb
  echo "$digest  $work/package/examples/node-adodb.mdb" | sha256sum --check --status ||
    { echo "node-adodb.mdb from npm does not have the expected digest" >&2; exit 1; }
  chmod 0644 "$work/package/examples/node-adodb.mdb"
  mv "$work/package/examples/node-adodb.mdb" "$file"
fi
echo "$file"
