#!/usr/bin/env bash
# The plug-in as the install script leaves it plays from the library it was pointed at, with no
# environment variable to help, from each folder that hosts scan.
#
#   InstalledPluginTest.sh install.sh PLUGIN.so vsthost samplegen song.mid
set -uo pipefail
read -r install plugin vsthost samplegen song < <(realpath "$1" "$2" "$3" "$4" "$5" | tr "\n" " ")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/elsewhere"
"$samplegen" "$scratch/library" >/dev/null || exit 1
env -u XDG_CONFIG_HOME -u SKARVOLDE_SAMPLES_FOLDER -u SKARVOLDE_VST_DIR HOME="$scratch/home" \
  bash "$install" "$plugin" "$scratch/library" >/dev/null || exit 1

failures=0
# The peak of a render by a host started in another folder, with HOME as given.
peak() {
  (cd "$scratch/elsewhere" && env -u XDG_CONFIG_HOME -u SKARVOLDE_SAMPLES_FOLDER HOME="$1" \
    "$vsthost" render "$2" "$song" "$scratch/out.wav") | sed -n 's/^peak: \([0-9.]*\).*/\1/p'
}
for folder in .vst .lxvst; do
  level=$(peak "$scratch/home" "$scratch/home/$folder/SkarvoldeGuitar.so")
  if [ -z "$level" ] || [ "$level" = 0.000000 ]; then
    echo "FAIL: the plug-in in ~/$folder rendered peak '${level}'"
    failures=$((failures + 1))
  fi
done
# Without the setting the same plug-in has no library: the check above sees the difference.
level=$(peak "$scratch/elsewhere" "$scratch/home/.vst/SkarvoldeGuitar.so")
if [ "$level" != 0.000000 ]; then
  echo "FAIL: without a setting the render peaked at '${level}'"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "the installed plug-in plays from its library"
