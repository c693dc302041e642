#!/usr/bin/env bash
# The plug-in as the install script leaves it plays from the library it was pointed at, with no
# environment variable to help: installed for a user, for that user; installed for every user,
# for a user with a fresh home.
#
#   InstalledPluginTest.sh install.sh PLUGIN.so vsthost samplegen song.mid
set -uo pipefail
read -r install plugin vsthost samplegen song < <(realpath "$1" "$2" "$3" "$4" "$5" | tr "\n" " ")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir -p "$scratch/user" "$scratch/root" "$scratch/fresh" "$scratch/etc" "$scratch/elsewhere"
"$samplegen" "$scratch/library" >/dev/null || exit 1
# run HOME command...: in the scratch folders only, with no setting of the machine.
run() {
  local home=$1
  shift
  env -u XDG_CONFIG_HOME -u SKARVOLDE_SAMPLES_FOLDER -u SKARVOLDE_VST_DIR -u SKARVOLDE_INSTALL_FOR \
    HOME="$home" XDG_CONFIG_DIRS="$scratch/etc" "$@"
}
run "$scratch/user" SKARVOLDE_INSTALL_FOR=user bash "$install" "$plugin" "$scratch/library" >/dev/null || exit 1
# Every user's install asks whether others may read the library only when run by root.
run "$scratch/root" SKARVOLDE_INSTALL_FOR=everyone SKARVOLDE_VST_DIR="$scratch/system/vst" \
  bash "$install" "$plugin" "$scratch/library" >/dev/null || exit 1

failures=0
# The peak of a render by a host started in another folder, with HOME as given.
peak() {
  (cd "$scratch/elsewhere" && run "$1" "$vsthost" render "$2" "$song" "$scratch/out.wav") |
    sed -n 's/^peak: \([0-9.]*\).*/\1/p'
}
while IFS='|' read -r what home copy; do
  level=$(peak "$scratch/$home" "$scratch/$copy")
  if [ -z "$level" ] || [ "$level" = 0.000000 ]; then
    echo "FAIL: $what rendered peak '${level}'"
    failures=$((failures + 1))
  fi
done <<'TABLE'
the user's copy in ~/.vst|user|user/.vst/SkarvoldeGuitar.so
every user's copy, for a user with a fresh home|fresh|system/vst/SkarvoldeGuitar.so
TABLE
# Without a setting the same plug-in has no library: the checks above see the difference.
rm "$scratch/etc/skarvolde/samples_folder"
level=$(peak "$scratch/fresh" "$scratch/system/vst/SkarvoldeGuitar.so")
if [ "$level" != 0.000000 ]; then
  echo "FAIL: without a setting the render peaked at '${level}'"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "the installed plug-in plays from its library"
