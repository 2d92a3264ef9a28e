#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, and nothing that is
# already there. Runs as root without a terminal (CI), or through sudo.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev \
         libbenchmark-dev libcli11-dev g++-mingw-w64-i686 g++-mingw-w64-x86-64 \
         wine wine64 xvfb xauth zip libboost-dev nlohmann-json3-dev chromium; do
  have_pkg "$p" || need+=("$p")
done

# Node.js and npm drive the page's browser tests; a machine that has a
# Node.js of its own keeps it.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  need+=(nodejs npm)
fi

updated=0
apt_update() {
  if [ "$updated" = 0 ]; then $SUDO apt-get update -qq; updated=1; fi
}
if [ "${#need[@]}" -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# LIRC's irsimsend and Debian's collection of LIRC remotes are the reference
# the IR-signal library's LIRC renderer is tested against. They are optional:
# where they cannot be had, those tests skip and say so.
optional=()
for p in lirc lirc-compat-remotes; do
  have_pkg "$p" || optional+=("$p")
done
if [ "${#optional[@]}" -gt 0 ]; then
  apt_update || true
  if ! $SUDO apt-get install -y -qq --no-install-recommends "${optional[@]}" >/dev/null 2>&1; then
    echo "setup: could not install ${optional[*]}: the tests against LIRC will be skipped"
  fi
fi

# The 32-bit Windows tests need the 32-bit Wine, which runs only where the
# kernel runs 32-bit programs. Find out with the 32-bit C library's loader.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  updated=0
fi
if ! have_pkg libc6:i386; then
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends libc6:i386 >/dev/null || true
fi
if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  if ! have_pkg wine32:i386; then
    apt_update
    $SUDO apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null
  fi
fi
# The browser tests' npm packages (puppeteer-core), as the committed lockfile
# pins them; again only when the lockfile changed since the last install.
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/browser"
if [ ! -f "$browser_tests/node_modules/.package-lock.json" ] ||
   [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]; then
  echo "setup: installing the browser tests' npm packages"
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
echo "setup: done"
