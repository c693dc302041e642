#!/usr/bin/env bash
# The wine environment script ends what it starts: its wineserver and Xvfb, in its own prefix and
# in one the user names, and leaves a server the user already had running.
#
#   WineEnvScriptTest.sh path/to/wine-env.sh
set -uo pipefail
script=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL [$current] $*"
  failures=$((failures + 1))
}
# Processes working in a server folder, the folder wine names after the prefix's device and inode.
server_pids() {
  find /proc -mindepth 2 -maxdepth 2 -name cwd -lname "*/$1" 2>/dev/null | cut -d/ -f3
}

# A SKARVOLDE_OWN_PREFIX handed down in the environment names no folder of the run: it must stay.
mkdir -p "$scratch/inherited"

# case | the user's WINEPREFIX (empty: none) | a server already running for it | left running after
while IFS='|' read -r current prefix before after; do
  prefix=${prefix//@/$scratch}
  if [ "$before" = yes ]; then
    WINEPREFIX="$prefix" wineboot --init >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver -p >/dev/null 2>&1 </dev/null
  fi
  # Piped, as a user's command would be: the pipe closes only once nothing started holds it.
  report=$(env -u DISPLAY -u WINEPREFIX ${prefix:+WINEPREFIX="$prefix"} \
    SKARVOLDE_OWN_PREFIX="$scratch/inherited" bash -c '
    source "$0"
    printf "prefix=%s\nserver=server-%x-%x\nxvfb=%s\n" "$WINEPREFIX" \
      $(stat -L -c "%d %i" "$WINEPREFIX") "${SKARVOLDE_XVFB_PID:-}"' "$script" | cat)
  used=$(sed -n 's/^prefix=//p' <<<"$report")
  folder=$(sed -n 's/^server=//p' <<<"$report")
  xvfb=$(sed -n 's/^xvfb=//p' <<<"$report")
  [ -n "$xvfb" ] || fail "no Xvfb started without a display"
  [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null && fail "Xvfb $xvfb still running"
  [ -d "$scratch/inherited" ] || fail "an inherited SKARVOLDE_OWN_PREFIX was removed"
  running=$(server_pids "$folder")
  if [ "$after" = yes ]; then
    [ -n "$running" ] || fail "the server that was running before is gone"
  else
    [ -z "$running" ] || fail "wineserver $running still running for $used"
  fi
  if [ -n "$prefix" ]; then
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1
    # The server writes the registry out as it ends.
    [ -f "$prefix/system.reg" ] || fail "the user's prefix was not kept initialised"
  else
    [ ! -e "$used" ] || fail "own prefix $used left behind"
  fi
done <<'TABLE'
own_prefix||no|no
user_prefix_made_by_the_run|@/made|no|no
user_prefix_made_before|@/made|no|no
user_prefix_with_its_server_running|@/running|yes|yes
TABLE

# Runs started at the same moment each get a display of their own: a run that used another's
# would lose its windows when the other ends. Each run stays until all have told their display.
current=runs_started_at_once
mkdir -p "$scratch/at_once"
for n in 1 2 3 4; do
  env -u DISPLAY -u WINEPREFIX bash -c '
    source "$0"
    echo "$DISPLAY" >"$1/$2"
    until [ "$(cat "$1"/* | grep -c .)" -ge 4 ]; do sleep 0.1; done' "$script" "$scratch/at_once" "$n" &
done
wait
displays=$(sort -u "$scratch"/at_once/* | grep -c :)
[ "$displays" -eq 4 ] || fail "4 runs at once got $displays display(s): $(cat "$scratch"/at_once/* | tr '\n' ' ')"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all wine environment checks passed"
