#!/usr/bin/env bash
# Two irhost processes changing one remote file at the same moment: pairs
# of the commands that change a file (learn, import, and rename for the
# edits, which share its way), RUNS times each. Every run must
# end with both changes in the file, and each process must have said that
# it saved. The simulated learn's delay puts one process's save inside the
# other's work (a learn reads the file before it waits for the button and
# saves after).
# Usage: irhost_race.sh EXAMPLES_DIR RUNS COMMAND...
# IRHOST_RACE_PAIRS, when set, names the pairs to run (as all_pairs below
# writes them, blank-separated), so that each pair can be a test of its own.
set -u
examples=$(cd "$1" && pwd)
runs=$2
shift 2
tool=()
for word in "$@"; do
  case "$word" in
    /*) tool+=("$word") ;;
    *) if [ -e "$word" ]; then tool+=("$PWD/$word"); else tool+=("$word"); fi ;;
  esac
done
for variable in $(compgen -e | grep '^TARVEX_'); do unset "$variable"; done
export TARVEX_SIM_DEVICES="Tarvex,Tarvex-2"

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
cd "$top"
cp "$examples/living-room.remotes" "$examples/learn-queue.txt" "$examples/Projector.txt" \
   "$examples/Soundbar.ir" .

# One change, run in the background: NAME (its part of the pair), the
# learn's delay in milliseconds, then the command. Its output goes to
# NAME.out, its exit code to NAME.rc.
start() {
  local name=$1 delay=$2
  shift 2
  cp learn-queue.txt "$name.queue"
  (
    TARVEX_SIM_LEARN_QUEUE="$PWD/$name.queue" TARVEX_SIM_LEARN_DELAY_MS=$delay \
      "${tool[@]}" "$@" >"$name.out" 2>&1 </dev/null
    echo $? >"$name.rc"
  ) &
}

# What one change leaves in the file, as a pattern of its lines.
learn_a() { start a 20 learn race.remotes Receiver NightA; }
learn_b() { start b 60 learn race.remotes Receiver NightB; }
import_a() { start a 0 import Projector.txt --into race.remotes; }
import_b() { start b 0 import Soundbar.ir --into race.remotes; }
rename_b() { start b 0 rename race.remotes Receiver Mute --to Hush; }
mark_learn_a="^NightA "
mark_learn_b="^NightB "
mark_import_a="^Projector 0 0"
mark_import_b="^Soundbar 0 0"
mark_rename_b="^Hush "

# The pairs, each a test of its own (tests/CMakeLists.txt reads this line).
all_pairs="learn_a:learn_b import_a:import_b learn_b:import_a import_b:learn_a import_a:rename_b"
pairs=${IRHOST_RACE_PAIRS:-$all_pairs}
for pair in $pairs; do
  case " $all_pairs " in
    *" $pair "*) ;;
    *) echo "irhost_race.sh: no pair $pair (the pairs: $all_pairs)"; exit 2 ;;
  esac
done

failed=0
for pair in $pairs; do
  first=${pair%%:*}
  second=${pair##*:}
  lost=0
  for run in $(seq "$runs"); do
    cp living-room.remotes race.remotes
    rm -f a.rc b.rc
    $first
    $second
    wait
    for part in first second; do
      change=${!part}
      name=${change##*_}
      mark_name="mark_$change"
      if [ "$(cat "$name.rc" 2>/dev/null)" != 0 ] ||
         ! grep -qE "saved it in race.remotes|Imported into race.remotes|Renamed .* in race.remotes" "$name.out"; then
        echo "run $run of $pair: $change did not say it saved: $(tr '\n' ' ' <"$name.out")"
        lost=$((lost + 1))
      elif ! tr -d '\r' <race.remotes | grep -qE "${!mark_name}"; then
        echo "run $run of $pair: $change said it saved, and the file lacks it"
        lost=$((lost + 1))
      fi
    done
  done
  if [ "$lost" = 0 ]; then
    echo "ok      $pair: $runs runs, no change lost"
  else
    echo "FAILED  $pair: $lost changes lost or unsaved in $runs runs"
    failed=$((failed + 1))
  fi
done
[ "$failed" = 0 ]
