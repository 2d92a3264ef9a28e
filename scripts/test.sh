#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the 32-bit
# Windows module (the product) and the Windows test suite under Wine.
# Installs what is missing first. Usage: scripts/test.sh [quick]
# `quick`, for everyday work, stops after the native build and the native
# suite, leaving out the tests on the real clock (CTest label realclock).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-full}
case "$mode" in
  full | quick) ;;
  *)
    echo "usage: scripts/test.sh [quick]" >&2
    exit 2
    ;;
esac

stage_start=$SECONDS
stage() {
  local now=$SECONDS
  if [ -n "${stage_name:-}" ]; then
    printf '== %s took %ds\n' "$stage_name" $((now - stage_start))
  fi
  stage_name=$1
  stage_start=$now
  printf '\n== %s\n' "$stage_name"
}

stage "setup"
scripts/setup.sh

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEPREFIX_BASE="${WINEPREFIX_BASE:-/tmp/tarvex-wine-$(id -u)}"
jobs=$(nproc)
# The native suites run one test more than there are cores: the learns on
# the real clock and the race pairs spend most of their time waiting.
test_jobs=$((jobs + 1))

stage "native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset "$([ "$mode" = quick ] && echo quick || echo native)" -j "$test_jobs"
scripts/check-alloc.sh build/native/lib/libtarvex_core.a
scripts/check-alloc.sh build/native/lib/libtarvex_format.a
if [ "$mode" = quick ]; then
  stage "done"
  exit 0
fi

# The native suite again under the sanitizers: leaks, memory errors and
# undefined behaviour, then data races in the test programs that start
# threads (tests/CMakeLists.txt marks the others ONE_THREAD).
for preset in asan tsan; do
  stage "native tests under $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$test_jobs"
done

# Fuzzing the remote file and the IR-signal readers: the starter corpora
# (for the remote file, the hand-written files of tests/data) and every past
# crasher replayed through every libFuzzer target, then each target for
# half a minute, as many side by side as there are cores.
# The longer campaign is `scripts/fuzz.sh run 1800` (docs/fuzzing.md).
stage "fuzzing the remote file and the IR-signal readers"
scripts/fuzz.sh replay
scripts/fuzz.sh run "${TARVEX_FUZZ_SECONDS:-30}"

stage "windows 32-bit module"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
scripts/check-dll.sh build/windows/bin/tarvex_irorvel.dll

# Start one Wine server per prefix and keep it for the whole run, so that
# Wine's start-up is paid once. The tests that read the prefix's one debug
# channel take turns (CTest's lock debug-channel); the others run beside
# them. Everything started in the background here is stopped again when
# this script ends, and none of it holds our output.
wine_servers=()
xvfb_pid=""
win64_build=""
stop_background() {
  local entry
  for entry in "${wine_servers[@]}"; do
    WINEPREFIX="${entry%%:*}" "${entry#*:}" -k </dev/null >/dev/null 2>&1 || true
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$win64_build" ] && kill -- "-$win64_build" 2>/dev/null || true
}
trap stop_background EXIT

# One virtual display for every Wine program of this run: Wine's desktop
# starts once and stays on it, and the message box test opens its window
# there.
start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  command -v Xvfb >/dev/null 2>&1 || return 0
  local n
  for n in $(seq 90 119); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      sleep 1
      return 0
    fi
  done
}

start_wine() {
  local arch=$1
  local prefix="$WINEPREFIX_BASE-$arch"
  if [ ! -d "$prefix" ]; then
    WINEPREFIX="$prefix" WINEARCH="$arch" cmake/wine-run.sh "$arch" wineboot -i >/dev/null 2>&1 || true
  fi
  local server=/usr/lib/wine/wineserver
  [ "$arch" = win64 ] && [ -x /usr/lib/wine/wineserver64 ] && server=/usr/lib/wine/wineserver64
  WINEPREFIX="$prefix" "$server" -p </dev/null >/dev/null 2>&1 || true
  wine_servers+=("$prefix:$server")
  # Start Wine's own services now, detached from our output: started by the
  # first test instead, they would inherit CTest's pipe and keep it open.
  cmake/wine-run.sh "$arch" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

start_display

# The 64-bit build goes on meanwhile, at the lowest priority, in a process
# group of its own: the 32-bit tests spend most of their time waiting on
# Wine's server, and the build takes the cores they leave. Its output is
# shown when it is over.
cmake --preset windows64 >/dev/null
win64_log=build/windows64-build.log
setsid nice -n 19 cmake --build --preset windows64 -j "$jobs" >"$win64_log" 2>&1 </dev/null &
win64_build=$!

if /lib/ld-linux.so.2 --version >/dev/null 2>&1 && [ -x /usr/lib/wine/wine ]; then
  stage "windows 32-bit tests under Wine"
  start_wine win32
  ctest --preset windows -j "$jobs"
else
  stage "windows 32-bit tests under Wine"
  echo "This kernel cannot run 32-bit programs, so the 32-bit Wine cannot start here."
  echo "The 32-bit module and its tests are built and checked above; the Windows test suite"
  echo "runs next under the 64-bit Wine, built from the same sources for 64-bit Windows."
fi

stage "windows 64-bit tests under Wine"
build_status=0
wait "$win64_build" || build_status=$?
win64_build=""
cat "$win64_log"
if [ "$build_status" != 0 ]; then
  echo "The 64-bit Windows build failed (its output is above)." >&2
  exit 1
fi
start_wine win64
ctest --preset windows64 -j "$jobs"

# The native and the Windows build run the same remote files and random
# lists through the module: their canonical dumps must agree byte for byte.
stage "native and Windows builds compared"
scripts/compare-builds.sh build/native build/windows64

stage "done"
