#!/usr/bin/env bash
# The main job: set up the machine, build, and run vrel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
exec build/release/tools/vrel --version
