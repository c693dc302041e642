#!/usr/bin/env bash
# The installation script, run in temporary home and system folders with a stand-in plug-in file.
#
#   InstallScriptTest.sh path/to/install.sh
set -uo pipefail
script=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Other users (nobody, for the cases that need one) may pass through to their case's folder.
chmod 755 "$scratch"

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

# A fresh case: an empty home, system folders, a library folder and a plug-in file of its own.
begin() {
  current=$1
  home=$scratch/$1/home
  etc=$scratch/$1/etc
  library=$scratch/$1/library
  plugin=$scratch/$1/build/SkarvoldeGuitar.so
  mkdir -p "$home" "$etc" "$library/so_samp" "$(dirname "$plugin")"
  printf 'plug-in build of case %s\n' "$1" >"$plugin"
}
# The environment of a run in the case's folders: for the user, with no setting of the machine.
case_env() {
  env -u XDG_CONFIG_HOME -u SKARVOLDE_SAMPLES_FOLDER -u SKARVOLDE_VST_DIR HOME="$home" \
    XDG_CONFIG_DIRS="$etc/xdg:$etc/other" SKARVOLDE_INSTALL_FOR=user "$@"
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
  output=$(cd "$scratch/$current" && case_env "${settings[@]}" bash "$script" "$@" 2>&1)
  status=$?
}
lines_with() { grep -cF -- "$1" <<<"$output"; }
no_temporaries() { [ -z "$(find "$scratch/$current" -name '.SkarvoldeGuitar.so.*' -o -name '.samples_folder.*')" ]; }

begin fresh_home
install
expect "status 0" [ "$status" -eq 0 ]
expect "plug-in in ~/.vst" same_file "$plugin" "$home/.vst/SkarvoldeGuitar.so"
expect "plug-in in ~/.vst executable" [ -x "$home/.vst/SkarvoldeGuitar.so" ]
says "plug-in copied to $home/.vst/SkarvoldeGuitar.so"
expect "one copy only" [ ! -e "$home/.lxvst" ]
expect "setting names the library" file_is "$home/.config/skarvolde/samples_folder" "$library"
says "samples-folder setting written: $home/.config/skarvolde/samples_folder"
says_line "--- the plug-in reads its samples from $library"
says "Ardour: add $home/.vst to its Linux VST2 Path in Edit > Preferences > Plugins"
expect "nothing in the system folders" [ -z "$(ls -A "$etc")" ]
expect "no temporary files left" no_temporaries

begin second_run_changes_nothing
install
files=("$home/.vst/SkarvoldeGuitar.so" "$home/.config/skarvolde/samples_folder")
before=$(identity "${files[@]}")
install
expect "status 0" [ "$status" -eq 0 ]
expect "files untouched" [ "$(identity "${files[@]}")" = "$before" ]
says "plug-in unchanged in $home/.vst/SkarvoldeGuitar.so"
says "samples-folder setting kept as it is"

begin new_build_replaces_the_copy
install
printf 'a newer build\n' >"$plugin"
install
expect "new plug-in in ~/.vst" same_file "$plugin" "$home/.vst/SkarvoldeGuitar.so"
says "plug-in copied to $home/.vst/SkarvoldeGuitar.so"

# Copies an earlier install left where hosts scan are named, and left where they are.
begin earlier_copies_reported
mkdir -p "$home/.lxvst" "$home/.vst"
printf 'an earlier build\n' >"$home/.lxvst/SkarvoldeGuitar.so"
install
expect "status 0" [ "$status" -eq 0 ]
says "another copy of the plug-in is in $home/.lxvst/SkarvoldeGuitar.so: a host that scans both folders lists the instrument twice"
expect "the earlier copy is left" file_is "$home/.lxvst/SkarvoldeGuitar.so" "an earlier build"
expect "the new copy is not reported" [ "$(lines_with "another copy of the plug-in is in $home/.vst/")" -eq 0 ]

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

# For every user: the plug-in into the system plug-in folder, the setting into the first system
# config folder, readable by all; nothing in the home.
begin for_everyone
system_vst=$scratch/$current/usr/local/lib/vst
install SKARVOLDE_INSTALL_FOR=everyone SKARVOLDE_VST_DIR="$system_vst"
expect "status 0" [ "$status" -eq 0 ]
expect "plug-in in the system folder" same_file "$plugin" "$system_vst/SkarvoldeGuitar.so"
expect "setting in the first system folder" file_is "$etc/xdg/skarvolde/samples_folder" "$library"
expect "setting readable by all" [ "$(stat -c %a "$etc/xdg/skarvolde/samples_folder")" = 644 ]
expect "home left empty" [ -z "$(ls -A "$home")" ]
says "samples-folder setting written: $etc/xdg/skarvolde/samples_folder"
says_line "--- for every user without a setting of their own, the plug-in reads its samples from $library"
expect "no Ardour step" [ "$(lines_with "Ardour")" -eq 0 ]
expect "no temporary files left" no_temporaries
# A user's own setting comes first, and a setting in the system folder is kept.
mkdir -p "$home/.config/skarvolde"
printf '/srv/own\n' >"$home/.config/skarvolde/samples_folder"
install SKARVOLDE_INSTALL_FOR=everyone SKARVOLDE_VST_DIR="$system_vst"
expect "status 0" [ "$status" -eq 0 ]
says "samples-folder setting kept as it is: $etc/xdg/skarvolde/samples_folder"
says "$home/.config/skarvolde/samples_folder comes first: the plug-in reads its samples from /srv/own"

# Two runs at once, for two libraries: each temporary name is its own, one run writes the setting
# and says so, the other keeps it and says so; repeated, as the race is not the same each time.
for round in 1 2 3 4 5 6 7 8; do
  begin "two_runs_at_once_$round"
  mkdir -p "$library/a" "$library/b"
  for run in a b; do
    (cd "$scratch/$current" && case_env bash "$script" "$plugin" "$library/$run" >"$run.out" 2>&1
      echo $? >"$run.status") &
  done
  wait
  for run in a b; do
    expect "run $run status 0" [ "$(cat "$scratch/$current/$run.status")" -eq 0 ]
  done
  written=$(grep -lF -- "--- samples-folder setting written:" "$scratch/$current"/{a,b}.out)
  kept=$(grep -lF -- "--- samples-folder setting kept as it is" "$scratch/$current"/{a,b}.out)
  expect "one run wrote the setting" [ "$(wc -w <<<"$written")" -eq 1 ]
  expect "the other kept it" [ "$(wc -w <<<"$kept")" -eq 1 ] && [ "$written" != "$kept" ]
  writer=$(basename "$written" .out)
  expect "the setting names the writer's library" \
    file_is "$home/.config/skarvolde/samples_folder" "$library/$writer"
  expect "plug-in installed" same_file "$plugin" "$home/.vst/SkarvoldeGuitar.so"
  expect "no temporary files left" no_temporaries
  expect "no raw errors" [ -z "$(grep -l -e 'cannot stat' -e 'unbound' "$scratch/$current"/{a,b}.out)" ]
done

# A folder where the setting belongs: one line, and the rest is done.
begin folder_at_the_setting
mkdir -p "$home/.config/skarvolde/samples_folder"
install
expect "status 1" [ "$status" -eq 1 ]
expect "one line for it" [ "$(lines_with "samples_folder is a folder")" -eq 1 ]
says "the samples-folder setting $home/.config/skarvolde/samples_folder is a folder, so the plug-in passes it over"
says_line "--- the plug-in finds no samples-folder setting: it stays silent"
expect "no raw errors" [ "$(lines_with "unbound")" -eq 0 ] && [ "$(lines_with "read error")" -eq 0 ]
expect "folder left" [ -d "$home/.config/skarvolde/samples_folder" ]
expect "plug-in installed" same_file "$plugin" "$home/.vst/SkarvoldeGuitar.so"
# The plug-in passes it over to the system folders, and the script says so.
mkdir -p "$etc/other/skarvolde"
printf '/srv/other\n' >"$etc/other/skarvolde/samples_folder"
install
says_line "--- the plug-in reads its samples from /srv/other"

# A plug-in folder that cannot be written: one line, and the setting is still written. Root writes
# anywhere, so a root run plays the user as nobody.
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
while IFS='|' read -r name make; do
  begin "plugin_folder_$name"
  eval "$make"
  [ ${#as_user[@]} -eq 0 ] || chown -R 65534:65534 "$scratch/$current"
  output=$(cd "$scratch/$current" && case_env "${as_user[@]}" bash "$script" "$plugin" "$library" 2>&1)
  status=$?
  expect "status 1" [ "$status" -eq 1 ]
  expect "one line for it" [ "$(lines_with "cannot write the plug-in into $home/.vst")" -eq 1 ]
  expect "no raw errors" [ "$(lines_with "mktemp")" -eq 0 ] && [ "$(lines_with "mkdir")" -eq 0 ]
  expect "setting still written" file_is "$home/.config/skarvolde/samples_folder" "$library"
  says_line "--- the plug-in reads its samples from $library"
  expect "no Ardour step for a copy not made" [ "$(lines_with "Ardour")" -eq 0 ]
  expect "no temporary files left" no_temporaries
done <<'TABLE'
read_only|mkdir -p "$home/.vst" && chmod 555 "$home/.vst"
a_file|printf 'not a folder\n' >"$home/.vst"
TABLE

# For every user, a library that other users cannot read is named (root only: it asks as nobody).
if [ "$(id -u)" -eq 0 ]; then
  begin library_others_cannot_read
  printf 'a palm noise\n' >"$library/so_samp/palm_up.wav"
  chmod 600 "$library/so_samp/palm_up.wav"
  install SKARVOLDE_INSTALL_FOR=everyone SKARVOLDE_VST_DIR="$scratch/$current/vst"
  expect "status 1" [ "$status" -eq 1 ]
  says "other users cannot read the library in $library"
  expect "setting still written" file_is "$etc/xdg/skarvolde/samples_folder" "$library"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all install script checks passed"
