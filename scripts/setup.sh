#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12 (as root; a user needs them installed first).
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
if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing; as root, run: apt-get install ${missing[*]}" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
