#!/usr/bin/env bash
# The main job: builds both plug-ins and shows what a host reads of them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/wine-env.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target SkarvoldeGuitar vsthost
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs" --target SkarvoldeGuitar vsthost

echo "--- Linux plug-in: build/native/plugin/SkarvoldeGuitar.so"
build/native/tools/vsthost/vsthost info build/native/plugin/SkarvoldeGuitar.so
echo "--- Windows plug-in: build/win64/plugin/SkarvoldeGuitar.dll (under wine)"
wine build/win64/tools/vsthost/vsthost.exe info build/win64/plugin/SkarvoldeGuitar.dll
