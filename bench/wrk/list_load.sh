#!/usr/bin/env bash
# Load run of a list page: one `vrel serve` on the load site of bench/site (20,000 news rows in an
# SQLite file made from bench/site/data/news.sql), and wrk against a static file, an empty page
# script, and the administration news list at page 37 and page 900 (Access page mode: the count is
# never cached). Each connection of wrk sends a session cookie of its own: the script signs in
# once per session with curl first and hands the cookies out to wrk's threads. It prints the
# requests/s of each address and the ratios beside their targets. A benchmark to run by hand; the
# figures are never checked.
#
#   bench/wrk/list_load.sh [--build DIR] [--threads 8] [--duration 10s] [--connections 64]
#                          [--wrk-threads 4] [--sessions 64] [--port 18481]
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/release
threads=8
duration=10s
connections=64
wrk_threads=4
sessions=64
port=18481

while (($#)); do
  case "$1" in
    --build) build=$2 ;;
    --threads) threads=$2 ;;
    --duration) duration=$2 ;;
    --connections) connections=$2 ;;
    --wrk-threads) wrk_threads=$2 ;;
    --sessions) sessions=$2 ;;
    --port) port=$2 ;;
    *) echo "list_load.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

for tool in wrk curl sqlite3; do
  command -v $tool >/dev/null || { echo "list_load.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
vrel=$build/tools/vrel
[[ -x $vrel ]] || { echo "list_load.sh: $vrel is missing; run scripts/build.sh release" >&2; exit 1; }

work=$(mktemp -d)
# The files keep their times: a page file changed in the last few seconds is compared by content on
# every request, which a deployed site does not pay.
cp -r --preserve=timestamps bench/site "$work/site"
# The demo site's skin: the pages link to it, and its style sheet is the static file measured.
cp -r --preserve=timestamps site/images "$work/site/images"
sqlite3 "$work/site/data/news.db" <"$work/site/data/news.sql"
"$vrel" serve --site "$work/site" --listen "127.0.0.1:$port" --threads "$threads" --codepage gbk \
  >/dev/null 2>"$work/serve.log" &
server=$!
trap 'kill -TERM $server 2>/dev/null; wait $server 2>/dev/null || true; rm -rf "$work"' EXIT
base="http://127.0.0.1:$port"
for _ in $(seq 50); do
  curl -s -o /dev/null "$base/empty.asp" && break
  sleep 0.1
done

cookies=()
for _ in $(seq "$sessions"); do
  cookie=$(curl -s -o /dev/null -D - "$base/login.asp" |
    sed -n 's/^[Ss]et-[Cc]ookie: \(VRELSESSIONID=[0-9a-f]*\).*/\1/p' | head -1)
  [[ -n $cookie ]] || { echo "list_load.sh: /login.asp gave no session cookie" >&2; exit 1; }
  cookies+=("$cookie")
done

# Each wrk thread gets its share of the cookies in setup and sends them in turn, one request after
# another, so that its connections carry different sessions. The requests are made once, in init,
# so that wrk spends no time building them.
cat >"$work/sessions.lua" <<EOF
local cookies = { $(printf '"%s",' "${cookies[@]}") }
local next_thread = 0
function setup(thread)
  local mine = {}
  for i = next_thread + 1, #cookies, $wrk_threads do mine[#mine + 1] = cookies[i] end
  thread:set("mine", table.concat(mine, " "))
  next_thread = next_thread + 1
end
function init(args)
  requests = {}
  for c in string.gmatch(mine, "%S+") do requests[#requests + 1] = wrk.format("GET", nil, { Cookie = c }) end
  turn = 0
end
function request()
  turn = turn % #requests + 1
  return requests[turn]
end
EOF

# Checks that `path` answers 200 with `expect` in its body, so that a log-in redirect or an error
# page is never measured in place of the page.
check() {
  local path=$1 expect=$2 body status
  body=$(curl -s -w '\n%{http_code}' -H "Cookie: ${cookies[0]}" "$base$path")
  status=${body##*$'\n'}
  if [[ $status != 200 || $body != *"$expect"* ]]; then
    echo "list_load.sh: $path answered $status without \"$expect\"" >&2
    tail -5 "$work/serve.log" >&2
    exit 1
  fi
}
check /images/style.css "{"
check /empty.asp ok
check "/news.asp?p=37" 'class="current">37<'
check "/news.asp?p=900" 'class="current">900<'

echo "machine: $(nproc) cores; server: $threads worker threads; wrk: $wrk_threads threads," \
  "$connections connections, $sessions sessions, $duration each"
declare -A rate
for name in static empty p37 p900; do
  case $name in
    static) path=/images/style.css ;;
    empty) path=/empty.asp ;;
    p37) path="/news.asp?p=37" ;;
    p900) path="/news.asp?p=900" ;;
  esac
  out=$(wrk -t"$wrk_threads" -c"$connections" -d"$duration" -s "$work/sessions.lua" "$base$path")
  if grep -q "Non-2xx" <<<"$out"; then
    echo "$out" >&2
    echo "list_load.sh: $path gave answers other than 2xx/3xx under load" >&2
    exit 1
  fi
  rate[$name]=$(sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out")
  printf '%-8s %-18s %12s requests/s\n' "$name" "$path" "${rate[$name]}"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f%%", (b > 0 ? 100 * a / b : 0) }'; }
echo
printf '%-16s %8s   target\n' ratio value
printf '%-16s %8s   >= 40%%\n' "p37 / empty" "$(ratio "${rate[p37]}" "${rate[empty]}")"
printf '%-16s %8s   >= 25%%\n' "p900 / empty" "$(ratio "${rate[p900]}" "${rate[empty]}")"
printf '%-16s %8s   >= 30%%\n' "empty / static" "$(ratio "${rate[empty]}" "${rate[static]}")"
