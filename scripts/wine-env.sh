# Sourced by the scripts: a wine prefix for this run (a private one unless WINEPREFIX names the
# user's own), its server started once, and an X display for the editor's windows (a private Xvfb
# when no display is set). Whatever this starts ends with the run; a server that was already
# running for the user's prefix is left as it was.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# What the cleanup ends and removes: only what this run records here, never an inherited value.
SKARVOLDE_OWN_PREFIX=
SKARVOLDE_SERVER_PREFIX=
SKARVOLDE_XVFB_PID=

# Whether a wineserver serves the prefix $1: the server works in a folder named after the
# prefix's device and inode.
skarvolde_prefix_has_server() {
  [ -d "$1" ] || return 1
  local folder
  folder=$(printf 'server-%x-%x' $(stat -L -c '%d %i' "$1"))
  [ -n "$(find /proc -mindepth 2 -maxdepth 2 -name cwd -lname "*/$folder" 2>/dev/null)" ]
}

skarvolde_cleanup() {
  if [ -n "${SKARVOLDE_SERVER_PREFIX:-}" ]; then
    WINEPREFIX="$SKARVOLDE_SERVER_PREFIX" wineserver -k >/dev/null 2>&1 || true
    # The server writes its registry as it goes.
    WINEPREFIX="$SKARVOLDE_SERVER_PREFIX" wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "${SKARVOLDE_OWN_PREFIX:-}" ]; then
    rm -rf "$SKARVOLDE_OWN_PREFIX"
  fi
  if [ -n "${SKARVOLDE_XVFB_PID:-}" ]; then
    kill "$SKARVOLDE_XVFB_PID" >/dev/null 2>&1 || true
    wait "$SKARVOLDE_XVFB_PID" 2>/dev/null || true
  fi
}

# Whether the display $1 is served by this run's Xvfb: a run started at the same moment may have
# taken it, and that run's server ends with it. The display's lock file holds its server's id.
skarvolde_display_is_ours() {
  kill -0 "$SKARVOLDE_XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$1" ] &&
    [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$SKARVOLDE_XVFB_PID" ]
}

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  for display in $(seq 90 140); do
    [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ] && continue
    Xvfb ":${display}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    SKARVOLDE_XVFB_PID=$!
    # Ready once its socket exists; given up after five seconds.
    for _ in $(seq 50); do
      skarvolde_display_is_ours "$display" && break
      kill -0 "$SKARVOLDE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    if skarvolde_display_is_ours "$display"; then
      export DISPLAY=":${display}"
      break
    fi
    kill "$SKARVOLDE_XVFB_PID" >/dev/null 2>&1 || true
    SKARVOLDE_XVFB_PID=
  done
fi

if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$(mktemp -d /tmp/skarvolde-wine.XXXXXX)"
  SKARVOLDE_OWN_PREFIX="$WINEPREFIX"
fi
trap skarvolde_cleanup EXIT
if ! skarvolde_prefix_has_server "$WINEPREFIX"; then
  SKARVOLDE_SERVER_PREFIX="$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
  # Xvfb runs no window manager: unmanaged windows spare each hidden window wine's wait for one.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
if [ -n "${SKARVOLDE_SERVER_PREFIX:-}" ]; then
  # One server for every test program of the run.
  wineserver -p >/dev/null 2>&1 </dev/null || true
fi
