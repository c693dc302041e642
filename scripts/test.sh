#!/usr/bin/env bash
# Builds everything and runs every suite: native, ASan+UBSan, TSan and win64 under wine.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1
source scripts/wine-env.sh

jobs=$(nproc)
failed=()
for preset in native asan tsan win64; do
  echo "=== $preset: build"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; }; then
    failed+=("$preset (build)")
    continue
  fi
  echo "=== $preset: test"
  if ! ctest --preset "$preset" -j "$jobs" --timeout 1800; then
    failed+=("$preset")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "ALL SUITES PASSED: native, asan, tsan, win64"
