#!/bin/sh
# Runs a command on a virtual X display (xvfb-run -a), for tests that open
# real windows under Wine. Exits with 77, which CTest reads as "skipped",
# when xvfb-run is not installed (scripts/setup.sh installs it).
# A display the caller already has (scripts/test.sh starts one for the
# whole Wine stage, so that Wine's desktop and the test share it) is used
# as it is.
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipped"
  exit 77
fi
exec xvfb-run -a "$@"
