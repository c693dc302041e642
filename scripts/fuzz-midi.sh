#!/usr/bin/env bash
# Builds the MIDI file reader's libFuzzer target with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time over the starting corpus. Not part of scripts/test.sh: run on demand.
#
#   scripts/fuzz-midi.sh [seconds] [further libFuzzer options]      (default 300 seconds)
#
# New inputs go to build/fuzz/midi-corpus (the starting inputs in tests/midi/fuzz/corpus stay as they are);
# a crashing input is written to build/fuzz/midi-crashes/ and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
shift || true
build=build/fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSKARVOLDE_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j4 --target midi_fuzz

mkdir -p "$build/midi-corpus" "$build/midi-crashes"
"$build/tests/midi/fuzz/midi_fuzz" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$build/midi-crashes/" "$@" "$build/midi-corpus" tests/midi/fuzz/corpus
