#!/usr/bin/env bash
# Runs the same inputs through the native build and the Windows build (under
# the 64-bit Wine) of the module and compares what they made: every
# hand-written remote file (tests/data) and a few hundred random lists, each loaded, played, saved
# and loaded again by remote_dump, which prints the lists, the device table,
# the settings, the trace lines and the saved bytes. The two dumps must not
# differ by a byte. Pointers in trace lines are printed as ordinals.
# Usage: scripts/compare-builds.sh [NATIVE_BUILD [WINDOWS_BUILD]]
#   (defaults build/native and build/windows64; TARVEX_RANDOM_START and
#   TARVEX_RANDOM_LISTS choose the random lists)
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/native}
windows=${2:-build/windows64}
start=${TARVEX_RANDOM_START:-20251214}
lists=${TARVEX_RANDOM_LISTS:-300}
out=build/compare-builds
work=$out/work

mapfile -t files < <(find tests/data -type f -name '*.txt' | LC_ALL=C sort)

# dump NAME PROGRAM...: runs the program (same relative paths for both builds,
# so the trace lines that name files agree) into $out/NAME.dump.
dump() {
  local name=$1
  shift
  rm -rf "$work"
  mkdir -p "$work"
  "$@" --work "$work" --out "$out/$name.dump" --random "$start" "$lists" "${files[@]}"
}
mkdir -p "$out"
dump native "$native/bin/remote_dump"
dump windows cmake/wine-run.sh win64 "$windows/bin/remote_dump.exe" </dev/null
rm -rf "$work"

inputs=$(grep -c '^== ' "$out/native.dump" || true)
if cmp -s "$out/native.dump" "$out/windows.dump"; then
  echo "compare-builds: $inputs inputs compared (${#files[@]} files, $lists random lists of" \
       "start value $start): the native and the Windows dumps agree" \
       "($(wc -c <"$out/native.dump") bytes), 0 differences"
else
  echo "compare-builds: the native and the Windows dumps differ ($inputs inputs):" >&2
  diff "$out/native.dump" "$out/windows.dump" | head -40 >&2 || true
  echo "(whole dumps in $out)" >&2
  exit 1
fi
