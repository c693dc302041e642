# Sourced by the scripts: a private wine prefix for this run, started once.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$(mktemp -d /tmp/skarvolde-wine.XXXXXX)"
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
fi
# One server for every test program of the run.
wineserver -p >/dev/null 2>&1 || true
