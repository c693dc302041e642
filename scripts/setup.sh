#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12 (run as root).
set -euo pipefail

packages=(
  cmake ninja-build g++ make binutils
  googletest libbenchmark-dev
  mingw-w64 wine wine64
  xvfb xauth
  python3-pil fonts-dejavu-core
  clang
  midicsv
  sox
)

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
