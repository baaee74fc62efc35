#!/usr/bin/env bash
# The whole test suite: set up the machine, then build and run every test twice, once optimised and
# once under AddressSanitizer and UndefinedBehaviorSanitizer; the optimised build also runs each
# benchmark once, briefly, so that a broken one fails (its figures are not checked).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests' MariaDB server, for both flavours, stopped however the script ends.
mariadb_dir=$(mktemp -d)
trap 'scripts/mariadb-test-server.sh stop "$mariadb_dir"' EXIT
VREL_TEST_MYSQL_SOCKET=$(scripts/mariadb-test-server.sh start "$mariadb_dir")
export VREL_TEST_MYSQL_SOCKET VREL_TEST_SUITE=1
for flavour in release asan; do
  echo "== $flavour"
  scripts/build.sh "$flavour"
  ctest --test-dir "build/$flavour" --no-tests=error --output-on-failure -j"$(nproc)"
  if [[ $flavour == release ]]; then
    # The demo site in headless Chromium, and every benchmark once, briefly, on the optimised build.
    tests/site/browser/run.sh "build/$flavour/tools/vrel"
    bench/run_once.sh "build/$flavour"
  fi
done
