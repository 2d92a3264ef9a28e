#!/usr/bin/env bash
# Builds the native benchmarks and runs them: first the remote file's (load
# and save against a plain read and write of the same file and against the
# atomic-replace floor, growth, heap against file size), then the peer
# benchmark (irhost and the plug-in against LIRC on the same real codes),
# then irhost's import (codes per second, all of lirc-compat-remotes in one
# irhost process against its target of a second, and 10 000 against 100 000
# one-command remotes imported by whole processes: 10 times the remotes in
# at most 12 times the time), then irhost serve on
# files of 10 000 and 100 000 commands (the page usable against its target
# of a second, the whole file streamed) and the page in Chromium on 109 000
# commands (its first rows against 2 s), then the decoder (one long capture
# of each shape at 8 000 to 64 000 pairs: the time of each doubling; and
# irhost decode on the corpus's real captures, its cost per code against
# the build --baseline names), then irhost's reading of the plug-in's trace
# on Windows under the 64-bit Wine (a load of 1 000 to 45 000 codes as irhost
# makes it against a debug-output reader in the process, as it read the
# trace before), then irhost's output to a Windows console under the same
# Wine (list, decode and check of 10 000 codes with both streams on a
# character device against both in files; --console-baseline sets another
# Windows build's irhost.exe against it). Each ends with the ratios or the
# figures of its run.
# Installs Debian's lirc and
# liblirc-dev for the peer and the import when they are missing; without
# them LIRC's side is skipped, and the run says so.
#
# Usage: scripts/bench.sh [--sizes=1000,10000,100000] [--runs=N]
#                         [--only=file|peer|import|serve|decode|trace|console]
#                         [--baseline=IRHOST] [--console-baseline=IRHOST.EXE]
#                         [remote-file benchmark arguments...]
#   --sizes     the numbers of commands of the files (file and peer benchmarks)
#   --runs      interleaved runs per measurement (default 5)
#   --only      run one of the seven benchmarks
#   --baseline  another build of irhost to set the decoder's cost per code against
#   --console-baseline  another Windows build's irhost.exe (beside its own
#               modules) to set the console figures against; each of its
#               runs to a character device takes up to a minute
# Other arguments go to the remote file's benchmark (for example
# --benchmark_filter=Load).
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=""
runs=5
only=""
baseline=""
console_baseline=""
extra=()
for arg in "$@"; do
  case "$arg" in
    --sizes=*) sizes=$arg ;;
    --runs=*) runs=${arg#--runs=} ;;
    --only=file | --only=peer | --only=import | --only=serve | --only=decode | --only=trace | \
      --only=console)
      only=${arg#--only=} ;;
    --only=*)
      echo "bench: --only takes file, peer, import, serve, decode, trace or console" >&2
      exit 2 ;;
    --baseline=*) baseline=$arg ;;
    --console-baseline=*) console_baseline=--baseline=${arg#--console-baseline=} ;;
    *) extra+=("$arg") ;;
  esac
done

# LIRC for the peer: installed where it can be, never required.
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
install_lirc() {
  local need=() sudo=""
  for p in lirc liblirc-dev; do have_pkg "$p" || need+=("$p"); done
  [ "${#need[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then sudo="sudo"; else
      echo "bench: ${need[*]} missing and not root: the peer runs without LIRC"
      return 0
    fi
  fi
  echo "bench: installing ${need[*]} for the peer benchmark"
  if ! { $sudo apt-get update -qq &&
         $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
           --no-install-recommends "${need[@]}"; } >/dev/null 2>&1; then
    echo "bench: ${need[*]} cannot be installed here: the peer runs without LIRC"
  fi
}
if { [ -z "$only" ] || [ "$only" = peer ] || [ "$only" = import ]; } &&
  command -v dpkg-query >/dev/null; then
  install_lirc
fi

cmake --preset native >/dev/null
targets=()
runs_bench() { [ -z "$only" ] || [ "$only" = "$1" ]; }
runs_bench file && targets+=(remotefile_bench)
runs_bench peer && targets+=(peer_bench)
runs_bench import && targets+=(import_bench)
runs_bench serve && targets+=(serve_bench irhost)
runs_bench decode && targets+=(capture_length_bench capture_bench)
runs_bench console && targets+=(console_bench)
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build --preset native -j "$(nproc)" --target "${targets[@]}"
fi

if runs_bench file; then
  # Repeated and interleaved, so that the ratios are of medians.
  build/native/bin/remotefile_bench ${sizes:+"$sizes"} \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_display_aggregates_only=true ${extra[@]+"${extra[@]}"}
fi
if runs_bench peer; then
  echo
  build/native/bin/peer_bench ${sizes:+"$sizes"} --runs="$runs"
fi
if runs_bench import; then
  # Without lirc-compat-remotes (scripts/setup.sh installs it) the runs of
  # it say that they are skipped.
  echo
  build/native/bin/import_bench --benchmark_repetitions="$runs" \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true
fi
if runs_bench serve; then
  echo
  build/native/bin/serve_bench --runs="$runs"
  # The page itself in Chromium, where the browser tests' packages are.
  echo
  if command -v node >/dev/null && [ -x /usr/bin/chromium ] &&
     [ -d tests/browser/node_modules/puppeteer-core ]; then
    node bench/serve_page_bench.mjs build/native/bin/irhost "$runs"
  else
    echo "serve_page_bench: skipped (node, chromium or tests/browser's npm packages missing; scripts/setup.sh installs them)"
  fi
fi
if runs_bench decode; then
  # Without the shared corpus capture_bench says that it is skipped.
  echo
  build/native/bin/capture_length_bench --runs="$runs"
  echo
  build/native/bin/capture_bench --runs="$runs" ${baseline:+"$baseline"}
fi
# The Windows benchmarks run under the 64-bit Wine, in a prefix of their
# own whose server is kept for the run (a cold Wine costs seconds a
# process). Starts it once; false, saying so, where there is no such Wine.
wine_started=""
start_wine64() {  # NAME: the benchmark that would be skipped
  if [ -n "$wine_started" ]; then return 0; fi
  local wine64=""
  for w in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
    [ -n "$w" ] && [ -x "$w" ] && wine64=$w && break
  done
  if [ -z "$wine64" ]; then
    echo "$1: skipped (no 64-bit Wine; scripts/setup.sh installs it)"
    return 1
  fi
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  export WINEPREFIX_BASE="${WINEPREFIX_BASE:-/tmp/tarvex-bench-wine-$(id -u)}"
  server=/usr/lib/wine/wineserver
  [ -x /usr/lib/wine/wineserver64 ] && server=/usr/lib/wine/wineserver64
  if [ ! -d "$WINEPREFIX_BASE-win64" ]; then
    cmake/wine-run.sh win64 wineboot -i </dev/null >/dev/null 2>&1 || true
  fi
  WINEPREFIX="$WINEPREFIX_BASE-win64" "$server" -p </dev/null >/dev/null 2>&1 || true
  trap 'WINEPREFIX="$WINEPREFIX_BASE-win64" "$server" -k </dev/null >/dev/null 2>&1 || true' EXIT
  cmake --preset windows64 >/dev/null
  wine_started=1
}
if runs_bench trace; then
  echo
  if start_wine64 trace_bench; then
    cmake --build --preset windows64 -j "$(nproc)" --target trace_bench
    cmake/wine-run.sh win64 build/windows64/bin/trace_bench.exe --runs="$runs" ${sizes:+"$sizes"}
  fi
fi
if runs_bench console; then
  echo
  if start_wine64 console_bench; then
    cmake --build --preset windows64 -j "$(nproc)" --target irhost
    build/native/bin/console_bench --runs="$runs" ${console_baseline:+"$console_baseline"} \
      cmake/wine-run.sh win64 build/windows64/bin/irhost.exe
  fi
fi
