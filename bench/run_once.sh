#!/usr/bin/env bash
# Runs every benchmark once and briefly, so that a broken one fails the test suite: the Google
# Benchmarks with a short minimum time, and the wrk scripts for a second per address. The figures
# are printed, never checked.
#
#   bench/run_once.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/vrel_bench" --benchmark_min_time=0.01 | tee "$out"
# A benchmark that gives up through SkipWithError still lets the binary exit with 0.
if grep -q "ERROR OCCURRED" "$out"; then
  echo "run_once.sh: a benchmark reported an error" >&2
  exit 1
fi
bench/wrk/serve_load.sh --build "$build" --duration 1s
bench/wrk/list_load.sh --build "$build" --duration 1s
