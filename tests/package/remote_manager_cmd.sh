#!/usr/bin/env bash
# Remote manager.cmd in a copy of the Windows package under Wine, with a
# stand-in for irhost.exe that prints how it is run: double-clicked, it
# serves the user's own copy of the example (made once, then kept as the
# user changed it), never the shipped file, and points the simulator's
# learn queue into the user's folder; a dropped file is served as it is.
# Usage: remote_manager_cmd.sh SCRIPT ECHO_EXE EXAMPLES EMULATOR...
set -u
script=$1 echo_exe=$2 examples=$3
shift 3
emulator=("$@")
work=$(mktemp -d /tmp/remote-manager-cmd.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
win() { echo "Z:${1//\//\\}"; }

package=$work/package
mkdir -p "$package/examples"
cp "$script" "$package/Remote manager.cmd"
cp "$echo_exe" "$package/irhost.exe"
cp "$examples/living-room.remotes" "$examples/learn-queue.txt" "$package/examples/"
shipped=$(md5sum < "$package/examples/living-room.remotes")

# Runs the script as a user whose profile is `home`, with `simulator`
# (yes/no) beside irhost.exe; prints what the stand-in printed.
run() {
  local home=$1 simulator=$2
  shift 2
  rm -f "$package/tarvexdrv.dll"
  [ "$simulator" = yes ] && : > "$package/tarvexdrv.dll"
  printf '@echo off\r\nset "USERPROFILE=%s"\r\nset TARVEX_SIM_DEVICES=\r\nset TARVEX_SIM_LEARN_QUEUE=\r\ncall "%s" %%*\r\n' \
    "$(win "$home")" "$(win "$package/Remote manager.cmd")" > "$package/run.cmd"
  "${emulator[@]}" cmd /c "$(win "$package/run.cmd")" "$@" < /dev/null 2>/dev/null | tr -d '\r'
}

home=$work/home
mkdir -p "$home/Documents"
mine="$home/Documents/Remote manager"
out=$(run "$home" yes)
echo "$out"
grep -qxF "argument: $(win "$mine/living-room.remotes")" <<< "$out" || fail "the user's copy is not the file served"
cmp -s "$mine/living-room.remotes" "$examples/living-room.remotes" || fail "the copy is not the example"
grep -qxF "TARVEX_SIM_LEARN_QUEUE=$(win "$mine/learn-queue.txt")" <<< "$out" || fail "the learn queue is not in the user's folder"
cmp -s "$mine/learn-queue.txt" "$examples/learn-queue.txt" || fail "the learn queue is not the example's"
grep -qxF "TARVEX_SIM_DEVICES=Tarvex,Tarvex-2" <<< "$out" || fail "the simulator is not offered both transceivers"

# A second run keeps what the user made of the copy.
printf 'Mine 0 0\r\n' > "$mine/living-room.remotes"
run "$home" yes > /dev/null
[ "$(cat "$mine/living-room.remotes")" = $'Mine 0 0\r' ] || fail "the user's copy was overwritten"

# A dropped file is served where it is; without the simulator no queue is
# set and no folder is made.
other=$work/other-home
mkdir -p "$other/Documents"
printf 'Den 0 0\r\n' > "$work/den.remotes"
out=$(run "$other" no "$(win "$work/den.remotes")")
echo "$out"
grep -qxF "argument: $(win "$work/den.remotes")" <<< "$out" || fail "the dropped file is not the file served"
grep -qxF "TARVEX_SIM_LEARN_QUEUE=" <<< "$out" || fail "a learn queue is set without the simulator"
[ ! -e "$other/Documents/Remote manager" ] || fail "a folder was made that nothing needs"

[ "$(md5sum < "$package/examples/living-room.remotes")" = "$shipped" ] || fail "the shipped example changed"
if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "Remote manager.cmd: every case as expected"
