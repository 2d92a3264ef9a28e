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
for package in puppeteer-core axe-core; do
  if [ ! -d "$here/node_modules/$package" ]; then
    echo "skipped: $package is not installed (npm ci in tests/browser; scripts/setup.sh runs it)"
    exit 77
  fi
done
mkdir -p "$3"
export IRHOST=$(realpath "$1") TARVEX_EXAMPLES=$(realpath "$2") TARVEX_SCREENSHOTS=$(realpath "$3")
# The walk through every action at a desktop's width and at a phone's;
# page_use.test.mjs, page_edits.test.mjs, learn_remote.test.mjs and aircon_page.test.mjs set their widths themselves,
# and the session's tests (the browser opened on a private file, learns
# that belong to their tab) need one width.
status=0
for width in 1280 400; do
  TARVEX_PAGE_WIDTH=$width node --test --test-concurrency=1 "$here/serve_page.test.mjs" || status=1
done
node --test --test-concurrency=1 "$here/page_use.test.mjs" "$here/page_edits.test.mjs" \
  "$here/serve_session.test.mjs" "$here/learn_remote.test.mjs" "$here/aircon_page.test.mjs" || status=1
exit $status
