#!/usr/bin/env bash
# Load run of the web host: starts `vrel serve` on the demo site and runs wrk against the news list
# page and a static file. A benchmark to run by hand, never part of the test suite.
#
#   bench/wrk/serve_load.sh [--build DIR] [--site DIR] [--codepage gbk] [--threads N]
#                           [--list PATH] [--static PATH] [--login PATH --login-data FORM]
#                           [--duration 10s] [--connections 64] [--wrk-threads 4]
#
# The site is served from a fresh copy (its database is created and seeded on the first request).
# --login posts FORM to PATH first and sends the session cookie it gets with every request, so that
# the list page is measured rather than its log-in redirect; the defaults log in to the demo site
# with the account of site/inc/config.asp. --login "" measures without logging in.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/release
site=site
codepage=gbk
threads=$(nproc)
list=/news.asp
static=/images/style.css
login="/login.asp?act=login"
login_data="username=admin&password=vrelpad"
duration=10s
connections=64
wrk_threads=4
port=18480

while (($#)); do
  case "$1" in
    --build) build=$2 ;;
    --site) site=$2 ;;
    --codepage) codepage=$2 ;;
    --threads) threads=$2 ;;
    --list) list=$2 ;;
    --static) static=$2 ;;
    --login) login=$2 ;;
    --login-data) login_data=$2 ;;
    --duration) duration=$2 ;;
    --connections) connections=$2 ;;
    --wrk-threads) wrk_threads=$2 ;;
    --port) port=$2 ;;
    *) echo "serve_load.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

command -v wrk >/dev/null || { echo "serve_load.sh: wrk is missing (scripts/setup.sh installs it)" >&2; exit 1; }
vrel=$build/tools/vrel
[[ -x $vrel ]] || { echo "serve_load.sh: $vrel is missing; run scripts/build.sh release" >&2; exit 1; }

work=$(mktemp -d)
cp -r "$site" "$work/site"
rm -f "$work/site/data/"*.db "$work/site/data/"*.db-journal
# The access log goes to a file: a line per request is part of the measured work.
"$vrel" serve --site "$work/site" --listen "127.0.0.1:$port" --threads "$threads" --codepage "$codepage" \
  >/dev/null 2>"$work/serve.log" &
server=$!
trap 'kill -TERM $server 2>/dev/null; wait $server 2>/dev/null || true; rm -rf "$work"' EXIT
base="http://127.0.0.1:$port"
for _ in $(seq 50); do
  curl -s -o /dev/null "$base/" && break
  sleep 0.1
done

headers=()
if [[ -n $login ]]; then
  cookie=$(curl -s -o /dev/null -D - --data "$login_data" "$base$login" |
    sed -n 's/^[Ss]et-[Cc]ookie: \(VRELSESSIONID=[0-9a-f]*\).*/\1/p' | head -1)
  [[ -n $cookie ]] || { echo "serve_load.sh: the log-in at $login gave no session cookie" >&2; exit 1; }
  headers=(-H "Cookie: $cookie")
fi

echo "machine: $(nproc) cores; server: $threads worker threads; wrk: $wrk_threads threads, $connections connections, $duration"
for path in "$list" "$static"; do
  status=$(curl -s -o /dev/null -w '%{http_code}' "${headers[@]}" "$base$path")
  echo
  echo "== $path (status $status)"
  wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency "${headers[@]}" "$base$path"
done
