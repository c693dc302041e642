#!/usr/bin/env bash
# The main job: builds the Linux plug-in and its tools, makes the synthetic sample library once,
# puts the demo riff patterns into its pattern folder, installs the plug-in pointed at that library
# (run by root for every user, else for the user who runs it) and renders the demo riff through
# the plug-in to a WAV file.
set -euo pipefail

if [ "$(id -u)" -eq 0 ] && [ "${SKARVOLDE_INSTALL_FOR:-everyone}" = everyone ]; then
  # A library every user's host can read.
  umask 022
  library="${SKARVOLDE_LIBRARY:-/usr/local/share/skarvolde/library}"
else
  library="${SKARVOLDE_LIBRARY:-${XDG_DATA_HOME:-$HOME/.local/share}/skarvolde/library}"
fi
# A relative name means a folder under the caller's own folder.
case "$library" in /*) ;; *) library="$PWD/$library" ;; esac
cd "$(dirname "$0")/.."

bash scripts/setup.sh

out=build/demo
jobs=$(nproc)

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target SkarvoldeGuitar vsthost samplegen demo_riff_patterns

if [ ! -f "$library/so_samp/palm_up.wav" ]; then
  echo "--- making the synthetic sample library in $library"
  build/native/tools/samplegen/samplegen "$library"
else
  echo "--- using the sample library in $library"
fi

# The pattern list shows these; copied anew each run, so the folder always holds the current ones.
mkdir -p "$library/riff_patterns"
cp build/native/tools/patterns/riff_patterns/*.mid "$library/riff_patterns/"
echo "--- riff patterns in $library/riff_patterns: $(cd "$library/riff_patterns" && ls *.mid | tr '\n' ' ')"

installed=yes
bash scripts/install.sh build/native/plugin/SkarvoldeGuitar.so "$library" || installed=no

mkdir -p "$out"
csvmidi tools/patterns/demo.csv "$out/demo.mid"
echo "--- rendering the demo riff"
# Hammer (11) and Portamento Switch (12) on: hard notes hammer on, soft ones glide.
SKARVOLDE_SAMPLES_FOLDER="$library" build/native/tools/vsthost/vsthost render \
  build/native/plugin/SkarvoldeGuitar.so "$out/demo.mid" "$out/demo.wav" --param 11=1 --param 12=1
echo "--- the demo riff is in $(pwd)/$out/demo.wav"
if [ "$installed" = no ]; then
  echo "--- the install step left something undone: see its lines above" >&2
  exit 1
fi
