#!/bin/sh
# Runs a Windows program under Wine for CTest: `wine-run.sh win32|win64 PROGRAM ARGS...`.
# Each architecture keeps its own prefix (in /tmp unless WINEPREFIX_BASE says
# otherwise); debug chatter is off and a new prefix never offers Mono or Gecko.
arch=$1
shift
base=${WINEPREFIX_BASE:-/tmp/tarvex-wine}
export WINEPREFIX="$base-$arch"
export WINEARCH="$arch"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree=;mshtml="
if [ "$arch" = win64 ]; then
  for w in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
    [ -n "$w" ] && [ -x "$w" ] && exec "$w" "$@"
  done
fi
exec wine "$@"
