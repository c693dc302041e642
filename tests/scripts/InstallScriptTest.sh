#!/usr/bin/env bash
# The user installation script, run in temporary home folders with a stand-in plug-in file.
#
#   InstallScriptTest.sh path/to/install.sh
set -uo pipefail
script=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
current=
fail() {
  echo "FAIL [$current] $*"
  failures=$((failures + 1))
}
expect() { # what, command...: the command must succeed
  local what=$1
  shift
  "$@" || fail "$what"
}
says() { # the last run printed a line holding this text
  grep -qF -- "$1" <<<"$output" || fail "output lacks: $1"$'\n'"$output"
}
says_line() { # the last run printed exactly this line
  grep -qxF -- "$1" <<<"$output" || fail "output lacks the line: $1"$'\n'"$output"
}
same_file() { cmp -s "$1" "$2"; }
file_is() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
# Inode and change time to the nanosecond: any rewrite, in place or by a new file, shows.
identity() { stat -c '%i %z %s' "$@" 2>/dev/null; }

# A fresh case: an empty home, a library folder and a plug-in file of its own.
begin() {
  current=$1
  home=$scratch/$1/home
  library=$scratch/$1/library
  plugin=$scratch/$1/build/SkarvoldeGuitar.so
  mkdir -p "$home" "$library/so_samp" "$(dirname "$plugin")"
  printf 'plug-in build of case %s\n' "$1" >"$plugin"
}
# install [VAR=value...] [-- args...]: runs the script in the case's home; output and status kept.
install() {
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    settings+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  [ $# -gt 0 ] || set -- "$plugin" "$library"
  output=$(cd "$scratch/$current" &&
    env -u XDG_CONFIG_HOME -u SKARVOLDE_SAMPLES_FOLDER -u SKARVOLDE_VST_DIR HOME="$home" \
      "${settings[@]}" bash "$script" "$@" 2>&1)
  status=$?
}

begin fresh_home
install
expect "status 0" [ "$status" -eq 0 ]
for dir in .vst .lxvst; do
  expect "plug-in in ~/$dir" same_file "$plugin" "$home/$dir/SkarvoldeGuitar.so"
  expect "plug-in in ~/$dir executable" [ -x "$home/$dir/SkarvoldeGuitar.so" ]
  says "plug-in copied to $home/$dir/SkarvoldeGuitar.so"
done
expect "setting names the library" file_is "$home/.config/skarvolde/samples_folder" "$library"
says "samples-folder setting written: $home/.config/skarvolde/samples_folder"
says_line "--- the plug-in reads its samples from $library"
expect "no partial files left" [ -z "$(find "$home" -name '.*.*' -o -name '*.partial')" ]

begin second_run_changes_nothing
install
files=("$home/.vst/SkarvoldeGuitar.so" "$home/.lxvst/SkarvoldeGuitar.so"
  "$home/.config/skarvolde/samples_folder")
before=$(identity "${files[@]}")
install
expect "status 0" [ "$status" -eq 0 ]
expect "files untouched" [ "$(identity "${files[@]}")" = "$before" ]
says "plug-in unchanged in $home/.vst/SkarvoldeGuitar.so"
says "plug-in unchanged in $home/.lxvst/SkarvoldeGuitar.so"
says "samples-folder setting kept as it is"

begin new_build_replaces_the_copies
install
printf 'a newer build\n' >"$plugin"
install
for dir in .vst .lxvst; do
  expect "new plug-in in ~/$dir" same_file "$plugin" "$home/$dir/SkarvoldeGuitar.so"
  says "plug-in copied to $home/$dir/SkarvoldeGuitar.so"
done

# An existing setting is never changed, whatever it holds; the script says what the plug-in reads.
while IFS='|' read -r name content reads; do
  begin "existing_setting_$name"
  mkdir -p "$home/.config/skarvolde"
  printf '%b' "$content" >"$home/.config/skarvolde/samples_folder"
  # The trailing x keeps the line ends in the comparison.
  before=$(cat "$home/.config/skarvolde/samples_folder"; echo x)
  install
  expect "status 0" [ "$status" -eq 0 ]
  after=$(cat "$home/.config/skarvolde/samples_folder"; echo x)
  expect "setting unchanged" [ "$after" = "$before" ]
  says "samples-folder setting kept as it is: $home/.config/skarvolde/samples_folder"
  says_line "--- the plug-in reads its samples from $reads"
  says "to read $library instead, put that name on the first line of"
  expect "plug-in still installed" same_file "$plugin" "$home/.vst/SkarvoldeGuitar.so"
done <<'TABLE'
other_folder|/srv/guitar/library\n|/srv/guitar/library
first_line_only|/srv/one\r\n/srv/two\n|/srv/one
empty||no folder: it stays silent
TABLE

begin xdg_config_home
install XDG_CONFIG_HOME="$home/settings"
expect "setting under XDG_CONFIG_HOME" file_is "$home/settings/skarvolde/samples_folder" "$library"
expect "nothing under ~/.config" [ ! -e "$home/.config" ]
says "samples-folder setting written: $home/settings/skarvolde/samples_folder"

begin vst_dir_chosen
install SKARVOLDE_VST_DIR="$home/plugins/a:$home/plugins/b"
for dir in a b; do
  expect "plug-in in $dir" same_file "$plugin" "$home/plugins/$dir/SkarvoldeGuitar.so"
done
expect "no ~/.vst" [ ! -e "$home/.vst" ]
expect "no ~/.lxvst" [ ! -e "$home/.lxvst" ]

# Folders a host could not scan are refused before anything is written.
while IFS='|' read -r name folders; do
  begin "refused_vst_dir_$name"
  install SKARVOLDE_VST_DIR="${folders//@/$home}"
  expect "status 2" [ "$status" -eq 2 ]
  says "a plug-in folder must be named from the root"
  expect "home left empty" [ -z "$(ls -A "$home")" ]
  expect "nothing in the case's folder" [ ! -e "$scratch/$current/plugins" ]
done <<'TABLE'
relative|plugins
relative_after_a_good_one|@/vst:plugins
empty_entry|:plugins
TABLE

begin environment_wins
install SKARVOLDE_SAMPLES_FOLDER=/srv/from/environment
expect "setting still written" file_is "$home/.config/skarvolde/samples_folder" "$library"
says "SKARVOLDE_SAMPLES_FOLDER is set here and wins over the setting"
says "reads /srv/from/environment"

begin relative_library_named_absolutely
install -- "build/SkarvoldeGuitar.so" "library"
expect "status 0" [ "$status" -eq 0 ]
expect "setting is absolute" file_is "$home/.config/skarvolde/samples_folder" "$library"

# Refused input: status 2, a reason, and nothing written.
long=$scratch/$(printf 'x%.0s' $(seq 130))/$(printf 'y%.0s' $(seq 130))
while IFS='|' read -r name args reason; do
  begin "refused_$name"
  [ "$name" = long_library_name ] && mkdir -p "$long"
  eval "set -- $args"
  install -- "$@"
  expect "status 2" [ "$status" -eq 2 ]
  says "$reason"
  expect "home left empty" [ -z "$(ls -A "$home")" ]
done <<'TABLE'
no_arguments|""|usage: install.sh PLUGIN.so LIBRARY_FOLDER
three_arguments|"$plugin" "$library" extra|usage: install.sh PLUGIN.so LIBRARY_FOLDER
missing_plugin|"$plugin.missing" "$library"|no plug-in file
missing_library|"$plugin" "$library/missing"|no library folder
long_library_name|"$plugin" "$long"|longer than 255 characters
TABLE

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all install script checks passed"
