#!/usr/bin/env bash
# Fuzzes the remote file and the tools' infrared signal library with the
# libFuzzer targets of the `fuzz` preset. Builds the preset first.
#   fuzz_load         any bytes through LoadRemotes
#   fuzz_round_trip   load, save, load again: the two lists must agree
#   fuzz_check        irhost's check finds nothing exactly when a load and a
#                     save give the bytes back
#   fuzz_decode       the protocol decoder on Pronto text, durations and messages
#   fuzz_flipper      a Flipper .ir file read, written and read again
#   fuzz_lirc         a lircd.conf read, rendered, written and read again
#   fuzz_pronto_list  a Pronto list read, written and read again
#   fuzz_serve        irhost serve's routes on any request body or query
#
#   scripts/fuzz.sh replay        runs each target's starter corpus and every past
#                                 crasher in fuzz/crashers through it once
#   scripts/fuzz.sh run SECONDS   fuzzes each target for SECONDS with its
#                                 dictionary, as many side by side as there are
#                                 cores (TARVEX_FUZZ_JOBS for another number),
#                                 each on a core of its own; prints executions
#                                 and exec/s
#
# The remote file's targets start from the hand-written remote files
# (tests/data/**/*.txt, copied to build/fuzz/starter) with
# fuzz/remote_file.dict; a target of the signal library from
# fuzz/irsignal/<name> with fuzz/irsignal/<name>.dict (fuzz_decode: decode
# and pronto.dict, and the remote files too, whose bytes it reads as codes
# and as durations, up to a line of 70 KB). A run starts from the starter
# corpus and fuzz/crashers
# and keeps what it finds new in build/fuzz/corpus/<target> (the next run
# goes on from there). A finding is written to build/fuzz/findings/ and
# fails the script; minimise it with
# `build/fuzz/bin/<target> -minimize_crash=1 -runs=10000 <file>` and add it to
# fuzz/crashers with a test that shows the fault.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh replay | run SECONDS" >&2; exit 2; }
[ $# -ge 1 ] || usage
mode=$1
targets=(fuzz_load fuzz_round_trip fuzz_check fuzz_decode fuzz_flipper fuzz_lirc fuzz_pronto_list
         fuzz_serve)
bin=build/fuzz/bin
work=build/fuzz
starter="$work/starter"

# A target's starter corpus: one folder, or several.
corpus_of() {
  case $1 in
    fuzz_decode) echo fuzz/irsignal/decode "$starter" ;;
    fuzz_flipper) echo fuzz/irsignal/flipper ;;
    fuzz_lirc) echo fuzz/irsignal/lirc ;;
    fuzz_pronto_list) echo fuzz/irsignal/pronto_list ;;
    fuzz_serve) echo fuzz/serve ;;
    *) echo "$starter" ;;
  esac
}
dict_of() {
  case $1 in
    fuzz_decode) echo fuzz/irsignal/pronto.dict ;;
    fuzz_flipper) echo fuzz/irsignal/flipper.dict ;;
    fuzz_lirc) echo fuzz/irsignal/lirc.dict ;;
    fuzz_pronto_list) echo fuzz/irsignal/pronto_list.dict ;;
    fuzz_serve) echo fuzz/serve.dict ;;
    *) echo fuzz/remote_file.dict ;;
  esac
}

mkdir -p "$work"
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "$(nproc)"; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "fuzz: the fuzz preset did not build" >&2
  exit 1
fi

# The remote file's starter corpus, made afresh from the hand-written files
# each time.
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
    for target in "${targets[@]}"; do
      read -r -a seeds <<<"$(corpus_of "$target")"
      mapfile -d '' inputs < <(find "${seeds[@]}" fuzz/crashers -type f \
                               ! -name 'README*' -print0 | sort -z)
      log="$work/$target-replay.log"
      if ! "$bin/$target" -timeout=60 "${inputs[@]}" >"$log" 2>&1; then
        grep -v '^ *#[0-9]' "$log" | tail -n 30 >&2
        failed=$(sed -n 's/^Running: //p' "$log" | tail -n 1)
        echo "fuzz replay: $target FAILED on $failed (whole log: $log)" >&2
        exit 1
      fi
      echo "fuzz replay: $target ran ${#inputs[@]} inputs (starter corpus and past crashers):" \
           "0 findings"
    done
    ;;
  run)
    [ $# -eq 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage
    seconds=$2
    jobs=${TARVEX_FUZZ_JOBS:-$(nproc)}
    [[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: TARVEX_FUZZ_JOBS must be a number" >&2; exit 2; }
    mkdir -p "$work/findings"
    # fuzz_one TARGET: one target's run; its summary goes to the log's
    # .result beside it, and a finding makes it fail.
    fuzz_one() {
      local target=$1
      # Inputs up to 16 KiB hold the longest real codes several times over and
      # keep the targets fast; the lines past the reader's first 64 KiB buffer
      # are covered by the corpus, which replay runs whole. A wrong verdict of
      # the check shows only in a file with no other problem: the
      # comparisons' value profile leads the fuzzer there. Its faults are a
      # line's, so shorter inputs do, and run faster.
      local options=(-max_len=16384)
      [ "$target" = fuzz_check ] && options=(-use_value_profile=1 -max_len=4096)
      mkdir -p "$work/corpus/$target"
      local log="$work/$target-run.log"
      local status=0
      local -a seeds
      read -r -a seeds <<<"$(corpus_of "$target")"
      "$bin/$target" "${options[@]}" -dict="$(dict_of "$target")" -max_total_time="$seconds" \
        -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$work/findings/$target-" \
        "$work/corpus/$target" "${seeds[@]}" fuzz/crashers >"$log" 2>&1 || status=$?
      local runs speed kept
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
      speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
      kept=$(find "$work/corpus/$target" -type f | wc -l)
      if [ "$status" != 0 ]; then
        echo "fuzz run: $target FOUND A FAULT after ${runs:-?} executions: see $work/findings/" \
          >"$log.result"
        return 1
      fi
      echo "fuzz run: $target: $runs executions in ${seconds}s, $speed exec/s," \
           "0 findings, $kept inputs kept" >"$log.result"
    }
    # The targets go side by side, a new one as soon as one is over; each
    # says how it went when it is over, in the order they end.
    report() {
      local target=$1 log="$work/$1-run.log"
      if grep -q "FOUND A FAULT" "$log.result" 2>/dev/null || [ ! -s "$log.result" ]; then
        tail -n 60 "$log" >&2
        cat "$log.result" >&2 2>/dev/null || echo "fuzz run: $target did not finish" >&2
        return 1
      fi
      cat "$log.result"
    }
    declare -A running=()
    failed=0
    wait_one() {
      local over=""
      wait -n -p over "${!running[@]}" || true
      if [ -z "$over" ]; then
        echo "fuzz run: lost sight of ${running[*]}" >&2
        exit 1
      fi
      report "${running[$over]}" || failed=1
      unset "running[$over]"
    }
    for target in "${targets[@]}"; do
      while [ "${#running[@]}" -ge "$jobs" ]; do wait_one; done
      rm -f "$work/$target-run.log.result"
      echo "fuzz run: $target for ${seconds}s (log: $work/$target-run.log)"
      fuzz_one "$target" &
      running[$!]=$target
    done
    while [ "${#running[@]}" -gt 0 ]; do wait_one; done
    [ "$failed" = 0 ] || exit 1
    ;;
  *) usage ;;
esac
