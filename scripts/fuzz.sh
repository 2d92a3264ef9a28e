#!/usr/bin/env bash
# Fuzzes the remote file with the libFuzzer targets of the `fuzz` preset
# (fuzz_load: any bytes through LoadRemotes; fuzz_round_trip: load, save,
# load again, and the two lists must agree; fuzz_check: irhost's check finds
# nothing exactly when a load and a save give the bytes back). Builds the
# preset first.
#
#   scripts/fuzz.sh replay        runs every hand-written remote file of tests/data
#                                 and every past crasher in fuzz/crashers through
#                                 every target once
#   scripts/fuzz.sh run SECONDS   fuzzes each target in turn for SECONDS with
#                                 fuzz/remote_file.dict; prints executions and exec/s
#
# The starter corpus is the hand-written remote files (tests/data/**/*.txt,
# copied to build/fuzz/starter). A run starts from them and fuzz/crashers and
# keeps what it finds new in build/fuzz/corpus/<target> (the next run goes on
# from there). A finding
# is written to build/fuzz/findings/ and fails the script; minimise it with
# `build/fuzz/bin/<target> -minimize_crash=1 -runs=10000 <file>` and add it to
# fuzz/crashers with a test that shows the fault.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh replay | run SECONDS" >&2; exit 2; }
[ $# -ge 1 ] || usage
mode=$1
targets=(fuzz_load fuzz_round_trip fuzz_check)
bin=build/fuzz/bin
work=build/fuzz

mkdir -p "$work"
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "$(nproc)"; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "fuzz: the fuzz preset did not build" >&2
  exit 1
fi

# The starter corpus, made afresh from the hand-written files each time.
starter="$work/starter"
rm -rf "$starter"
mkdir -p "$starter"
mapfile -d '' hand_written < <(find tests/data -type f -name '*.txt' -print0 | sort -z)
for file in "${hand_written[@]}"; do
  cp "$file" "$starter/$(echo "${file#tests/data/}" | tr / _)"
done

# No sanitizer report is ever tolerated; leaks are checked after each input.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

case "$mode" in
  replay)
    [ $# -eq 1 ] || usage
    mapfile -d '' inputs < <(find "$starter" fuzz/crashers -type f ! -name 'README*' -print0 |
                             sort -z)
    for target in "${targets[@]}"; do
      log="$work/$target-replay.log"
      if ! "$bin/$target" -timeout=60 "${inputs[@]}" >"$log" 2>&1; then
        grep -v '^ *#[0-9]' "$log" | tail -n 30 >&2
        failed=$(sed -n 's/^Running: //p' "$log" | tail -n 1)
        echo "fuzz replay: $target FAILED on $failed (whole log: $log)" >&2
        exit 1
      fi
      echo "fuzz replay: $target ran ${#inputs[@]} inputs (hand-written files and past crashers):" \
           "0 findings"
    done
    ;;
  run)
    [ $# -eq 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage
    seconds=$2
    # Inputs up to 16 KiB hold the longest real codes several times over and
    # keep the targets fast; the lines past the reader's first 64 KiB buffer
    # are covered by the corpus, which replay runs whole.
    max_len=16384
    mkdir -p "$work/findings"
    for target in "${targets[@]}"; do
      # A wrong verdict of the check shows only in a file with no other
      # problem: the comparisons' value profile leads the fuzzer there. Its
      # faults are a line's, so shorter inputs do, and run faster.
      options=(-max_len="$max_len")
      [ "$target" = fuzz_check ] && options=(-use_value_profile=1 -max_len=4096)
      mkdir -p "$work/corpus/$target"
      log="$work/$target-run.log"
      echo "fuzz run: $target for ${seconds}s (log: $log)"
      status=0
      "$bin/$target" "${options[@]}" -dict=fuzz/remote_file.dict -max_total_time="$seconds" \
        -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$work/findings/$target-" \
        "$work/corpus/$target" "$starter" fuzz/crashers >"$log" 2>&1 || status=$?
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
      speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
      kept=$(find "$work/corpus/$target" -type f | wc -l)
      if [ "$status" != 0 ]; then
        tail -n 60 "$log" >&2
        echo "fuzz run: $target FOUND A FAULT after ${runs:-?} executions: see $work/findings/" >&2
        exit 1
      fi
      echo "fuzz run: $target: $runs executions in ${seconds}s, $speed exec/s," \
           "0 findings, $kept inputs kept"
    done
    ;;
  *) usage ;;
esac
