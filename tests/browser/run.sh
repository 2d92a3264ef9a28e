#!/usr/bin/env bash
# Runs the page's browser tests: run.sh IRHOST EXAMPLES_DIR SCREENSHOT_DIR.
# Skipped (exit 77) where Node.js, Debian's chromium or the test's npm
# packages (npm ci here, which scripts/setup.sh runs) are missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
for tool in node /usr/bin/chromium; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "skipped: puppeteer-core is not installed (npm ci in tests/browser; scripts/setup.sh runs it)"
  exit 77
fi
mkdir -p "$3"
IRHOST=$(realpath "$1") TARVEX_EXAMPLES=$(realpath "$2") TARVEX_SCREENSHOTS=$(realpath "$3") exec node --test --test-concurrency=1 \
  "$here/serve_page.test.mjs" "$here/learn_remote.test.mjs"
