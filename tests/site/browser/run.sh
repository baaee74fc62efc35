#!/usr/bin/env bash
# The browser test of the demo site: serves a fresh copy of site/ with `vrel serve` on a free port
# of 127.0.0.1 and drives it in headless Chromium (Debian's, found on PATH) with playwright-core.
#   tests/site/browser/run.sh [path of the vrel command]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
vrel=${1:-$root/build/release/tools/vrel}
shot_dir=$root/build/site-browser
mkdir -p "$shot_dir"

(cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

work=$(mktemp -d)
server=""
cleanup() {
  if [[ -n "$server" ]]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$root/site" "$work/site"
rm -f "$work/site/data/vrelpad.db" "$work/site/data/vrelpad.db-journal"

"$vrel" serve --site "$work/site" --listen 127.0.0.1:0 --threads 4 >"$work/serve.out" 2>"$work/serve.log" &
server=$!
address=""
for _ in $(seq 100); do
  address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$work/serve.out" || true)
  [[ -n "$address" ]] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/serve.log" >&2; echo "browser test: vrel serve did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -n "$address" ]] || { echo "browser test: vrel serve printed no address" >&2; exit 1; }

if ! node "$here/site_test.js" "$address" "$shot_dir/news.png"; then
  echo "browser test: server log:" >&2
  tail -n 40 "$work/serve.log" >&2
  exit 1
fi
