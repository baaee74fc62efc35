#!/usr/bin/env bash
# Installs every Debian package vrelpad needs to build, test and run. Idempotent: it only calls apt
# when something is missing, and refreshes the package lists first in that case.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libpcre2-dev
  libsqlite3-dev sqlite3
  mdbtools-dev
  libmariadb-dev mariadb-server mariadb-client
  unixodbc unixodbc-dev tdsodbc libsqliteodbc
  libcurl4-openssl-dev
  libpoco-dev
  libvips-dev
  libmozjs-102-dev
  libgumbo-dev
  nlohmann-json3-dev
  libssl-dev openssl unicode-data bzip2
  python3 python3-aiosmtpd
  wrk curl
  chromium chromium-driver nodejs fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# The browser test's npm: Debian's package, unless a Node.js build that carries its own is installed.
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
