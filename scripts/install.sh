#!/usr/bin/env bash
# Installs the Linux plug-in for the user and points it at its sample library:
#
#   scripts/install.sh PLUGIN.so LIBRARY_FOLDER
#
# The plug-in goes into each folder of SKARVOLDE_VST_DIR (absolute names, colon-separated;
# default ~/.vst, which most Linux hosts scan, and ~/.lxvst, which Ardour scans); a folder that
# holds the same file already is left as it is. The samples-folder setting,
# $XDG_CONFIG_HOME/skarvolde/samples_folder (~/.config when unset), is written only where the user
# has none; an existing one is never changed. Running it again changes nothing.
set -euo pipefail

fail() {
  echo "install: $*" >&2
  exit 2
}

[ $# -eq 2 ] || fail "usage: install.sh PLUGIN.so LIBRARY_FOLDER"
plugin=$1
[ -f "$plugin" ] || fail "no plug-in file $plugin"
[ -d "$2" ] || fail "no library folder $2"
# Hosts start in folders of their own: the setting must name the folder absolutely.
library=$(cd "$2" && pwd)
# The plug-in reads one line of at most 255 characters.
max_chars=255
[ ${#library} -le $max_chars ] ||
  fail "the library folder's name is longer than $max_chars characters: $library"
case "$library" in *$'\n'* | *$'\r'*) fail "the library folder's name holds a line break" ;; esac

: "${HOME:?install: HOME is not set}"
IFS=: read -r -a vst_dirs <<<"${SKARVOLDE_VST_DIR:-$HOME/.vst:$HOME/.lxvst}"
for dir in "${vst_dirs[@]}"; do
  case "$dir" in
    /*) ;;
    *) fail "a plug-in folder must be named from the root, as hosts scan it: '$dir'" ;;
  esac
done

name=$(basename "$plugin")
partial=
trap 'rm -f "$partial"' EXIT
for dir in "${vst_dirs[@]}"; do
  target="$dir/$name"
  if cmp -s "$plugin" "$target"; then
    echo "--- plug-in unchanged in $target"
    continue
  fi
  mkdir -p "$dir"
  # A new file moved into place: a host that has the old one loaded keeps its mapping intact.
  partial=$(mktemp "$dir/.$name.XXXXXX")
  cp "$plugin" "$partial"
  chmod 755 "$partial"
  mv -f "$partial" "$target"
  partial=
  echo "--- plug-in copied to $target"
done

config=${XDG_CONFIG_HOME:-}
[ -n "$config" ] || config=$HOME/.config
setting=$config/skarvolde/samples_folder
if [ -e "$setting" ]; then
  echo "--- samples-folder setting kept as it is: $setting"
else
  mkdir -p "$(dirname "$setting")"
  printf '%s\n' "$library" >"$setting.partial"
  mv -f "$setting.partial" "$setting"
  echo "--- samples-folder setting written: $setting"
fi

# What the plug-in will read, worked out as the plug-in does.
describe() {
  if [ -z "$1" ]; then
    echo "no folder: it stays silent"
  elif [ ${#1} -gt $max_chars ]; then
    echo "no folder, since the name is longer than $max_chars characters: it stays silent"
  else
    echo "$1"
  fi
}
IFS= read -r from_file <"$setting" || true
from_file=${from_file%%$'\r'*}
echo "--- the plug-in reads its samples from $(describe "$from_file")"
if [ "$from_file" != "$library" ]; then
  echo "--- to read $library instead, put that name on the first line of $setting"
fi
if [ -n "${SKARVOLDE_SAMPLES_FOLDER+set}" ]; then
  echo "--- SKARVOLDE_SAMPLES_FOLDER is set here and wins over the setting: a host started from" \
    "this environment reads $(describe "$SKARVOLDE_SAMPLES_FOLDER")"
fi
