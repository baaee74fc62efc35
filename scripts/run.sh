#!/usr/bin/env bash
# The main job: set up the machine, build, and serve the demo administration site on 127.0.0.1:8080.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
# The front page spells titles in pinyin from this database, built from Debian's Unihan readings.
[ -f site/data/pinyin.db ] || build/release/tools/vrel pinyin-db "$PWD/site/data/pinyin.db"
listen=127.0.0.1:8080
echo "vrelpad demo site: open http://$listen/login.asp (user admin; the account is set in site/inc/config.asp)"
exec build/release/tools/vrel serve --site site --listen "$listen"
