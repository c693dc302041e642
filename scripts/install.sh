#!/usr/bin/env bash
# Installs the Linux plug-in and points it at its sample library:
#
#   scripts/install.sh PLUGIN.so LIBRARY_FOLDER
#
# Run by root it installs for every user: the plug-in goes into /usr/local/lib/vst, which Debian's
# hosts scan as they come (Ardour, MusE, Qtractor), and the samples-folder setting into
# skarvolde/samples_folder under the first folder of XDG_CONFIG_DIRS (/etc/xdg when unset). Run by
# a user, or with SKARVOLDE_INSTALL_FOR=user, it installs for that user: ~/.vst and
# $XDG_CONFIG_HOME/skarvolde/samples_folder (~/.config when unset). SKARVOLDE_VST_DIR names other
# plug-in folders (absolute names, colon-separated). A folder that holds the same file already is
# left as it is, and a setting that exists is never changed: running it again changes nothing.
# A step that cannot be done says so in one line and the others go on; the status is then 1.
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
system_vst_dir=/usr/local/lib/vst
for_whom=${SKARVOLDE_INSTALL_FOR:-}
if [ -z "$for_whom" ]; then
  for_whom=user
  [ "$(id -u)" -ne 0 ] || for_whom=everyone
fi

# Where the plug-in looks for its setting, in its order: the user's file, then each system folder.
user_setting() {
  local config=${XDG_CONFIG_HOME:-}
  case "$config" in /*) ;; *) config=$HOME/.config ;; esac
  echo "$config/skarvolde/samples_folder"
}
system_settings() {
  local dirs dir
  IFS=: read -r -a dirs <<<"${XDG_CONFIG_DIRS:-/etc/xdg}"
  for dir in "${dirs[@]}"; do
    case "$dir" in /*) echo "$dir/skarvolde/samples_folder" ;; esac
  done
}

case "$for_whom" in
  user)
    default_vst_dirs=$HOME/.vst
    setting=$(user_setting)
    ;;
  everyone)
    # Folders and files made here are for every user to read.
    umask 022
    default_vst_dirs=$system_vst_dir
    setting=$(system_settings | head -n 1)
    [ -n "$setting" ] || fail "XDG_CONFIG_DIRS names no folder from the root"
    ;;
  *) fail "SKARVOLDE_INSTALL_FOR is 'user' or 'everyone', not '$for_whom'" ;;
esac
IFS=: read -r -a vst_dirs <<<"${SKARVOLDE_VST_DIR:-$default_vst_dirs}"
for dir in "${vst_dirs[@]}"; do
  case "$dir" in
    /*) ;;
    *) fail "a plug-in folder must be named from the root, as hosts scan it: '$dir'" ;;
  esac
done

failed=0
# One line for a step that could not be done; the job goes on.
not_done() {
  echo "--- $*" >&2
  failed=1
}

temporaries=()
trap 'rm -f "${temporaries[@]}"' EXIT

name=$(basename "$plugin")
for dir in "${vst_dirs[@]}"; do
  target="$dir/$name"
  if cmp -s "$plugin" "$target"; then
    echo "--- plug-in unchanged in $target"
    continue
  fi
  # A new file moved into place: a host that has the old one loaded keeps its mapping intact.
  if mkdir -p "$dir" 2>/dev/null && partial=$(mktemp "$dir/.$name.XXXXXX" 2>/dev/null); then
    temporaries+=("$partial")
    if cp "$plugin" "$partial" && chmod 755 "$partial" && mv -f "$partial" "$target"; then
      echo "--- plug-in copied to $target"
      continue
    fi
  fi
  not_done "cannot write the plug-in into $dir (no permission, or not a folder): it is not installed there"
done

# Copies in other folders that hosts scan, left by an earlier install: a host that scans both
# lists the instrument twice.
installed=no
for dir in "${vst_dirs[@]}"; do
  if cmp -s "$plugin" "$dir/$name"; then installed=yes; fi
done
for dir in "$HOME/.vst" "$HOME/.lxvst" "$system_vst_dir"; do
  other="$dir/$name"
  if [ "$installed" = no ] || [ ! -e "$other" ]; then continue; fi
  for target_dir in "${vst_dirs[@]}"; do
    [ "$other" -ef "$target_dir/$name" ] && continue 2
  done
  echo "--- another copy of the plug-in is in $other: a host that scans both folders lists the" \
    "instrument twice; remove the one you do not want (rm $other)"
done

# Written under a unique name and linked into place: a link never replaces a file, so of two runs
# at once only one writes the setting and the other keeps it.
if [ -d "$setting" ]; then
  not_done "the samples-folder setting $setting is a folder, so the plug-in passes it over;" \
    "remove it and run this again to have the setting written"
elif [ -e "$setting" ] || [ -L "$setting" ]; then
  echo "--- samples-folder setting kept as it is: $setting"
elif ! mkdir -p "$(dirname "$setting")" 2>/dev/null ||
  ! partial=$(mktemp "$(dirname "$setting")/.samples_folder.XXXXXX" 2>/dev/null); then
  not_done "cannot write the samples-folder setting $setting (no permission, or not a folder)"
else
  temporaries+=("$partial")
  if { printf '%s\n' "$library" >"$partial" && chmod 644 "$partial" && ln "$partial" "$setting"; } 2>/dev/null; then
    echo "--- samples-folder setting written: $setting"
  elif [ -e "$setting" ]; then
    echo "--- samples-folder setting kept as it is, written by another run just now: $setting"
  else
    not_done "cannot write the samples-folder setting $setting"
  fi
fi

# What the plug-in will read, worked out as the plug-in does: the first setting file there is.
describe() {
  if [ -z "$1" ]; then
    echo "no folder: it stays silent"
  elif [ ${#1} -gt $max_chars ]; then
    echo "no folder, since the name is longer than $max_chars characters: it stays silent"
  else
    echo "$1"
  fi
}
first_setting() { # setting files... -> the one the plug-in reads, or nothing
  local file
  for file in "$@"; do
    if [ -f "$file" ] && [ -r "$file" ]; then
      echo "$file"
      return
    fi
  done
}
first_line() {
  local line=
  IFS= read -r line <"$1" || true
  echo "${line%%$'\r'*}"
}
mapfile -t system_files < <(system_settings)
if [ "$for_whom" = everyone ]; then
  read_file=$(first_setting "${system_files[@]}")
  if [ -n "$read_file" ]; then
    echo "--- for every user without a setting of their own, the plug-in reads its samples from" \
      "$(describe "$(first_line "$read_file")")"
  fi
fi
read_file=$(first_setting "$(user_setting)" "${system_files[@]}")
if [ -z "$read_file" ]; then
  echo "--- the plug-in finds no samples-folder setting: it stays silent"
else
  from_file=$(first_line "$read_file")
  if [ "$for_whom" = everyone ] && [ "$read_file" = "$setting" ]; then
    :
  elif [ "$for_whom" = everyone ] && [ "$from_file" != "$library" ]; then
    echo "--- for $(id -un), $read_file comes first: the plug-in reads its samples from" \
      "$(describe "$from_file")"
  else
    echo "--- the plug-in reads its samples from $(describe "$from_file")"
  fi
  if [ "$from_file" != "$library" ]; then
    echo "--- to read $library instead, put that name on the first line of $read_file"
  fi
fi
if [ -n "${SKARVOLDE_SAMPLES_FOLDER+set}" ]; then
  echo "--- SKARVOLDE_SAMPLES_FOLDER is set here and wins over the setting: a host started from" \
    "this environment reads $(describe "$SKARVOLDE_SAMPLES_FOLDER")"
fi

if [ "$for_whom" = everyone ]; then
  # The library must be readable by the users whose hosts load the plug-in.
  probe=$library
  [ ! -d "$library/so_samp" ] || probe=$library/so_samp
  for wav in "$library"/so_samp/*.wav; do
    [ ! -f "$wav" ] || probe=$wav
    break
  done
  if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null && id nobody >/dev/null 2>&1 &&
    ! runuser -u nobody -- test -r "$probe" 2>/dev/null; then
    not_done "other users cannot read the library in $library: let them (chmod -R a+rX on it" \
      "and its folders) or choose a library folder they can read"
  fi
elif [ -z "${SKARVOLDE_VST_DIR:-}" ] && [ "$installed" = yes ]; then
  echo "--- Ardour: add $HOME/.vst to its Linux VST2 Path in Edit > Preferences > Plugins, then" \
    "rescan (MusE and Qtractor scan it as they come)"
fi
exit "$failed"
