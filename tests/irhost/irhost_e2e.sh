#!/usr/bin/env bash
# End-to-end tests of irhost: the tool runs as a process, as a user runs it,
# against the example files and the simulated transceiver beside it.
# Usage: irhost_e2e.sh EXAMPLES_DIR COMMAND...
# where COMMAND runs irhost (for the Windows build: the Wine runner, then
# irhost.exe). Each test runs in a fresh folder holding copies of the
# examples; the closing line counts passed and failed tests. The cases that
# wait out the real ten-second learn limit are listed in realclock_tests:
# IRHOST_E2E_REALCLOCK=skip leaves them out, IRHOST_E2E_REALCLOCK=only runs
# them alone.
set -u
examples=$(cd "$1" && pwd)
shift
tool=()
for word in "$@"; do  # the tests change folders: files by absolute paths
  case "$word" in
    /*) tool+=("$word") ;;
    *) if [ -e "$word" ]; then tool+=("$PWD/$word"); else tool+=("$word"); fi ;;
  esac
done

# The simulator reads its settings from the environment when it is loaded:
# none of the caller's may reach it.
for variable in $(compgen -e | grep '^TARVEX_'); do unset "$variable"; done
export TARVEX_SIM_DEVICES="Tarvex,Tarvex-2"
export TARVEX_SIM_LEARN_DELAY_MS=200

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

# Runs the tool with the given arguments; sets $rc, $out and $err (line
# ends as on Linux).
irhost() {
  "${tool[@]}" "$@" >out.txt 2>err.txt </dev/null
  rc=$?
  out=$(tr -d '\r' <out.txt)
  err=$(tr -d '\r' <err.txt)
}

# The same with standard input from the file $1.
irhost_from() {
  local input=$1
  shift
  "${tool[@]}" "$@" >out.txt 2>err.txt <"$input"
  rc=$?
  out=$(tr -d '\r' <out.txt)
  err=$(tr -d '\r' <err.txt)
}

failures=()
skipped=""
fail() { failures+=("$*"); }
skip() { skipped="$*"; }
expect_rc() { [ "$rc" = "$1" ] || fail "exit code $rc, expected $1"; }
expect_out() { grep -qF -- "$1" <<<"$out" || fail "stdout lacks [$1]"; }
expect_err() { grep -qF -- "$1" <<<"$err" || fail "stderr lacks [$1]"; }
expect_no_out() { ! grep -qF -- "$1" <<<"$out" || fail "stdout holds [$1]"; }
# Each text is on a line of FILE after the line of the text before it.
expect_in_order() {  # FILE TEXT...
  local file=$1 at=0 text n
  shift
  for text in "$@"; do
    n=$(tr -d '\r' <"$file" | tail -n +$((at + 1)) | grep -nF -m 1 -- "$text" | cut -d: -f1)
    if [ -z "$n" ]; then
      fail "[$text] does not follow line $at of $file"
      return
    fi
    at=$((at + n))
  done
}
# Waits up to 20 s for TEXT in out.txt; false when it does not come.
wait_for_out() {
  local waited=0
  until tr -d '\r' <out.txt 2>/dev/null | grep -qF -- "$1"; do
    [ $waited -ge 200 ] && return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}
expect_count() {  # TEXT STREAM N
  local n
  n=$(grep -cF -- "$1" <<<"$2")
  [ "$n" = "$3" ] || fail "[$1] appears $n times, expected $3"
}

# --- info --------------------------------------------------------------------

test_info_shows_the_answers_and_that_the_transceiver_opens() {
  irhost info
  expect_rc 0
  expect_out "Device name:             Tarvex Transceiver"
  expect_out "Needs carrier frequency: no"
  expect_out "Can macro-tune:          no"
  expect_out "Transceiver Tarvex:      opens"
}

test_info_says_why_the_transceiver_does_not_open() {
  TARVEX_SIM_DEVICES=Tarvex-2 irhost info
  expect_rc 4
  expect_out "Transceiver Tarvex:      does not open: Error: "
}

# --- list --------------------------------------------------------------------

test_list_shows_remotes_devices_commands_and_codes() {
  irhost list living-room.remotes
  expect_rc 0
  expect_out "living-room.remotes: 3 remotes, repeat count the host's, at least 4"
  expect_out "1. Receiver  numbers 0 0, device number 1 (Tarvex)"
  expect_out "2. Player  numbers 0 0, device number 1 (Tarvex)"
  expect_out "3. TV  numbers 0 0, device number 2 (Tarvex-2)"
  expect_out "    5. WatchTV     2 codes  38029 Hz, 107.5 ms + 108.0 ms repeating"
  expect_out "                            38029 Hz, 107.5 ms + 108.0 ms repeating"
  expect_out "    2. Play   1 code   39857 Hz, 45.1 ms repeating"
}

test_list_with_trace_shows_the_plugin_at_work() {
  irhost list living-room.remotes --trace
  expect_rc 0
  expect_err "LoadRemotes: living-room.remotes"
  expect_err "SetDevNo(TV,2)"
  expect_err "FreeRemotes:"
}

test_list_of_a_missing_file_says_so_and_creates_nothing() {
  irhost list nothing.remotes
  expect_rc 5
  expect_err "irhost: nothing.remotes: no such file"
  [ ! -e nothing.remotes ] || fail "list created the missing file"
}

test_list_of_a_file_without_remotes_says_so() {
  : >empty.remotes
  irhost list empty.remotes
  expect_rc 5
  expect_err "empty.remotes holds no remote"
}

test_list_shows_the_file_and_says_which_transceiver_does_not_open() {
  # The simulator's default offers Tarvex only, as the setting "Tarvex" does.
  for devices in Tarvex default; do
    if [ "$devices" = default ]; then
      unset TARVEX_SIM_DEVICES
      irhost list living-room.remotes
      export TARVEX_SIM_DEVICES="Tarvex,Tarvex-2"
    else
      TARVEX_SIM_DEVICES=$devices irhost list living-room.remotes
    fi
    expect_rc 5
    expect_out "3. TV  numbers 0 0, device number 2 (Tarvex-2)"
    expect_out "    4. InputHDMI1   1 code"
    expect_err "living-room.remotes did not load: the transceiver of its last remote block does not open: Error: Unable to connect"
    expect_err "the last block (TV, line 17) has DeviceNumber 2: the plug-in opens the transceiver Tarvex-2"
    expect_err "this file uses TARVEX_SIM_DEVICES=Tarvex,Tarvex-2"
  done
  printf 'Fan 0 0\r\nSpeed 0000 006D 0000 0001 0156 0055\r\n\r\nTV 0 0\r\nDeviceNumber 9\r\n\r\n' >nine.remotes
  irhost list nine.remotes
  expect_rc 5
  expect_out "1. Fan  numbers 0 0, device number none (the first transceiver, Tarvex)"
  expect_out "2. TV  numbers 0 0, device number 9 (no transceiver: outside 1 to 8)"
  expect_err "nine.remotes did not load: its last remote block (TV, line 4) has DeviceNumber 9, which names no transceiver"
}

# --- play --------------------------------------------------------------------

test_play_sends_a_command_and_shows_the_transmit_log_and_the_trace() {
  irhost play living-room.remotes Receiver Power --trace
  expect_rc 0
  expect_count "tarvexdrv: sent to Tarvex repeats=4 " "$out" 1
  expect_out "Sent Receiver Power: 1 code through Tarvex (device number 1), repeat count 4"
  expect_err "PlayCommand: [Receiver:Power], tx_repeats = 4, dev_or = 1"
  expect_err "PlayCommand: DONE"
}

test_play_sends_every_code_through_the_remote_s_transceiver() {
  irhost play living-room.remotes Receiver WatchTV --repeats 9
  expect_rc 0
  expect_count "tarvexdrv: sent to Tarvex repeats=9 " "$out" 2
  irhost play living-room.remotes TV ChannelUp
  expect_rc 0
  expect_count "tarvexdrv: sent to Tarvex-2 repeats=4 " "$out" 1
}

test_play_adds_to_a_transmit_log_the_user_names() {
  echo "an earlier line" >mine.log
  TARVEX_SIM_LOG=mine.log irhost play living-room.remotes Player Play
  expect_rc 0
  expect_no_out "an earlier line"
  expect_count "tarvexdrv: sent to Tarvex " "$out" 1
  [ "$(grep -c "tarvexdrv: sent" mine.log)" = 1 ] || fail "mine.log does not hold the send"
}

test_play_of_a_missing_remote_or_command_says_so() {
  irhost play living-room.remotes Amplifier Power
  expect_rc 6
  expect_err "living-room.remotes has no remote named Amplifier (its remotes: Receiver, Player, TV)"
  irhost play living-room.remotes TV power
  expect_rc 6
  expect_err "the remote TV has no command named power (its commands: Power, ChannelUp"
  expect_no_out "tarvexdrv: sent"
}

test_play_of_a_missing_file_says_so() {
  irhost play nothing.remotes TV Power
  expect_rc 5
  expect_err "irhost: nothing.remotes: no such file"
  [ ! -e nothing.remotes ] || fail "play created the missing file"
}

test_play_reports_a_failed_send() {
  TARVEX_SIM_TRANSMIT_FAIL=2 irhost play living-room.remotes Receiver WatchTV
  expect_rc 7
  expect_count "tarvexdrv: sent" "$out" 1
  expect_err "1 of 2 codes of Receiver WatchTV was not sent"
}

# --- learn -------------------------------------------------------------------

test_learn_saves_the_queued_code_and_list_shows_it() {
  cp learn-queue.txt queue.txt
  first=$(head -n 1 queue.txt | tr -d '\r')
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes Receiver Night
  expect_rc 0
  expect_out "Point the remote at the transceiver and press the button"
  expect_out "Learned Receiver Night (38029 Hz, 107.5 ms + 108.0 ms repeating) and saved it in living-room.remotes"
  [ "$(wc -l <queue.txt)" = 1 ] || fail "the queued code was not taken"
  grep -qF "Night $first" living-room.remotes || fail "the file lacks the learned code"
  irhost list living-room.remotes
  expect_rc 0
  expect_out "Night       1 code   38029 Hz"
  irhost check living-room.remotes
  expect_rc 0
}

test_learn_says_what_it_caught_and_stores_the_clean_rendering_when_asked() {
  # The queue's first code, with a stray pulse after its frame: caught as
  # NEC1 with a warning; with --clean the file holds NEC1's own rendering.
  local first
  first=$(head -n 1 learn-queue.txt)
  irhost decode "$first"
  local message=${out%% (*}
  local words=($first)
  local pairs=$((16#${words[2]} + 16#${words[3]}))
  printf '0000 %s %04X 0000 %s 0001 0E00\n' "${words[1]}" $((pairs + 1)) "${first:20}" >queue.txt
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes Receiver Night
  expect_rc 0
  expect_out "Caught: $message (once: the frame and a repeat frame; repeat: nothing; a stray pulse set aside)"
  expect_err "the capture looks garbled (a stray pulse set aside)"
  printf '0000 %s %04X 0000 %s 0001 0E00\n' "${words[1]}" $((pairs + 1)) "${first:20}" >queue.txt
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes Receiver Dawn --clean
  expect_rc 0
  expect_out "Storing $message as the protocol sends it (--clean), not the capture"
  local d s f
  read -r d s f <<<"$(sed 's/.*D=\([0-9]*\) S=\([0-9]*\) F=\([0-9]*\).*/\1 \2 \3/' <<<"$message")"
  irhost encode NEC1 "$d" "$s" "$f"
  grep -qF "Dawn $out" living-room.remotes || fail "the file lacks the clean rendering"
}

test_learn_makes_a_new_remote() {
  cp learn-queue.txt queue.txt
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes Fan Speed
  expect_rc 0
  expect_out "as a new remote and saved it in living-room.remotes"
  # Before the last block, whose transceiver a load opens.
  irhost list living-room.remotes
  expect_out "3. Fan  numbers 0 0, device number none (the first transceiver, Tarvex)"
  expect_out "4. TV  numbers 0 0, device number 2 (Tarvex-2)"
}

test_learn_into_a_missing_file_makes_it() {
  cp learn-queue.txt queue.txt
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn new.remotes Fan Speed
  expect_rc 0
  irhost list new.remotes
  expect_out "1. Fan  numbers 0 0"
}

test_learn_time_out_leaves_the_file_as_it_was() {
  : >queue.txt
  cp living-room.remotes before.remotes
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes Receiver Night
  expect_rc 8
  expect_err "nothing learned: no code came within the time limit"
  cmp -s before.remotes living-room.remotes || fail "the file changed"
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn missing.remotes Receiver Night
  expect_rc 8
  [ ! -e missing.remotes ] || fail "a learn that timed out made the file"
}

test_learn_refuses_a_command_that_exists_or_a_name_that_will_not_survive() {
  cp learn-queue.txt queue.txt
  cp living-room.remotes before.remotes
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes TV Power
  expect_rc 6
  expect_err "the remote TV has a command named Power already"
  irhost learn living-room.remotes TV "Vol Up"
  expect_rc 2
  irhost learn living-room.remotes TV RepeatCountUp
  expect_rc 2
  cmp -s before.remotes living-room.remotes || fail "the file changed"
  cmp -s learn-queue.txt queue.txt || fail "a code was taken from the queue"
}

test_learn_refuses_a_file_that_would_not_come_back_as_written() {
  printf 'TV 0 0\r\nDeviceNumberUp 0000\r\n\r\n' >odd.remotes
  cp odd.remotes before.remotes
  irhost learn odd.remotes TV Mute
  expect_rc 1
  expect_err "odd.remotes:2: the command \"DeviceNumberUp\" begins with the keyword DeviceNumber"
  cmp -s before.remotes odd.remotes || fail "the file changed"
}

# --- learn-remote and identify ------------------------------------------------

# Queues the NEC1 code of device 7 with each of the given functions.
queue_amp_keys() {
  local f
  for f in "$@"; do
    irhost encode NEC1 7 "$f"
    echo "$out" >>queue.txt
  done
}

# The commands of the remote Amp in the file, in order.
amp_keys() {
  tr -d '\r' <living-room.remotes | awk '/^Amp 0 0$/ {on = 1; next} /^$/ {on = 0} on {printf "%s ", $1}'
}

test_learn_remote_keeps_every_key_caught_when_killed_and_goes_on_when_started_again() {
  : >queue.txt
  queue_amp_keys 1 2 1 3  # the third press is the first key's again
  printf '\n\n\na\n\n\n' >answers.txt
  TARVEX_SIM_LEARN_DELAY_MS=0 TARVEX_SIM_LEARN_QUEUE=queue.txt \
    "${tool[@]}" learn-remote living-room.remotes Amp --keys Power,VolumeUp,VolumeDown,Mute,Input \
    <answers.txt >out.txt 2>err.txt &
  local pid=$! waited=0
  # The queue runs dry at key 4: the learn waits there, and the process is killed.
  until grep -q "Press Mute" out.txt 2>/dev/null || [ $waited -ge 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  out=$(tr -d '\r' <out.txt)
  expect_out "Key 3 of 5: VolumeDown"
  expect_out "VolumeDown sends what Power sends (NEC1 D=7 S=248 F=1), learned already"
  expect_out "Key 4 of 5: Mute"
  [ "$(amp_keys)" = "Power VolumeUp VolumeDown " ] || fail "Amp holds [$(amp_keys)]"
  irhost list living-room.remotes
  expect_out "3. Amp  numbers 0 0"
  irhost check living-room.remotes
  expect_rc 0
  # Started again: on from Mute, with a key skipped.
  : >queue.txt
  queue_amp_keys 4
  printf '\ns\n' >answers.txt
  TARVEX_SIM_LEARN_DELAY_MS=0 TARVEX_SIM_LEARN_QUEUE=queue.txt \
    irhost_from answers.txt learn-remote living-room.remotes Amp --keys Power,VolumeUp,VolumeDown,Mute,Input
  expect_rc 0
  expect_out "Amp has 3 of them already: going on from key 4, Mute"
  expect_out "1 of 5 keys of Amp learned and saved to living-room.remotes; skipped: Input."
  [ "$(amp_keys)" = "Power VolumeUp VolumeDown Mute " ] || fail "Amp holds [$(amp_keys)]"
  irhost check living-room.remotes
  expect_rc 0
}

test_learn_remote_shows_each_prompt_before_it_waits_for_the_answer() {
  # Power toggles (RC5), so it is pressed twice; VolumeUp sends what Power
  # does, and is asked about.
  local t
  : >queue.txt
  for t in 0 1 0; do
    irhost encode RC5 3 12 -T "$t"
    echo "$out" >>queue.txt
  done
  rm -f answers
  mkfifo answers
  # Both streams into one pipe, the answers given only once their prompt shows.
  TARVEX_SIM_LEARN_DELAY_MS=0 TARVEX_SIM_LEARN_QUEUE=queue.txt \
    "${tool[@]}" learn-remote living-room.remotes Amp --keys Power,VolumeUp <answers 2>&1 |
    cat >out.txt &
  local pid=$! prompt answer
  exec 3>answers
  for prompt in "[Enter: learn it, s: skip it, q: stop]" \
    "[Enter: learn it, s: skip it, b: back to Power, q: stop]" \
    "[Enter or a: learn it again, k: keep it all the same, s: skip it, q: stop]"; do
    if ! wait_for_out "$prompt"; then
      fail "no prompt $prompt while it waits"
      break
    fi
    answer=""
    [[ "$prompt" == "[Enter or a:"* ]] && answer=s
    echo "$answer" >&3
  done
  exec 3>&-
  wait $pid
  expect_in_order out.txt "Key 1 of 2: Power" "[Enter: learn it, s: skip it, q: stop]" \
    "Calling LearnIR..." "Press Power on the remote..." "Caught: RC5 D=3 F=12 T=0" \
    "Power is RC5, which toggles" "Calling LearnIR..." "Let go of the key, then press it" \
    "Power toggles: RC5 D=3 F=12 T=0, then RC5 D=3 F=12 T=1" "Saved Amp Power" \
    "Key 2 of 2: VolumeUp" "Calling LearnIR..." "Press VolumeUp on the remote" \
    "VolumeUp sends what Power sends" "k: keep it all the same, s: skip it, q: stop] s" \
    "1 of 2 keys of Amp learned and saved to living-room.remotes; skipped: VolumeUp."
}

test_learn_remote_refuses_a_key_list_it_cannot_learn_by() {
  cp living-room.remotes before.remotes
  local cases=(
    "Power,Mute,Power|the key Power is named twice"
    "Power,RepeatCountUp|a command name cannot begin with DeviceNumber or RepeatCount"
    "keys.txt|keys.txt: no such file"
  )
  local c
  for c in "${cases[@]}"; do
    irhost learn-remote living-room.remotes Amp --keys "${c%%|*}"
    expect_rc 2
    expect_err "irhost: --keys: ${c#*|}"
  done
  irhost learn-remote living-room.remotes Amp --keys ac --lirc-names
  expect_err "irhost: note: LIRC's key names have no name for Cool, Heat"
  cmp -s before.remotes living-room.remotes || fail "the file changed"
}

test_identify_names_the_key_or_the_nearest_remote_or_nothing() {
  local volume
  volume=$(grep '^VolumeUp ' living-room.remotes | head -n 1 | cut -d' ' -f2- | tr -d '\r')
  echo "$volume" >queue.txt
  TARVEX_SIM_LEARN_DELAY_MS=0 TARVEX_SIM_LEARN_QUEUE=queue.txt irhost identify living-room.remotes
  expect_rc 0
  expect_out "It is Receiver VolumeUp (line 4 of living-room.remotes)"
  irhost encode NEC1 122 133 99
  echo "$out" >queue.txt
  TARVEX_SIM_LEARN_DELAY_MS=0 TARVEX_SIM_LEARN_QUEUE=queue.txt irhost identify living-room.remotes
  expect_rc 6
  expect_out "No command of living-room.remotes sends NEC1 D=122 S=133 F=99. Nearest: the remote Receiver"
  expect_out "for the same device (NEC1 D=122 S=133): a key not learned yet?"
  irhost encode Sony20 1 2 3
  echo "$out" >queue.txt
  TARVEX_SIM_LEARN_DELAY_MS=0 TARVEX_SIM_LEARN_QUEUE=queue.txt irhost identify living-room.remotes
  expect_rc 6
  expect_out "Nothing in living-room.remotes is like it"
}

test_play_presses_sends_a_command_as_new_presses() {
  irhost play living-room.remotes Receiver Power --presses 2
  expect_rc 0
  expect_count "tarvexdrv: sent to Tarvex repeats=4 " "$out" 2
  expect_out "2 presses (its codes have no toggle: each sent as stored)"
}

# --- check -------------------------------------------------------------------

test_check_passes_the_example() {
  irhost check living-room.remotes
  expect_rc 0
  expect_out "living-room.remotes: 3 remotes; every line comes back as written"
}

test_check_reports_each_kind_of_problem_by_line() {
  printf '%s\r\n' \
    "Living Room 0 0" \
    "Vol Up 0000 006D 0000 0000" \
    "DeviceNumberUp 0000" \
    "" \
    "" \
    "TV" \
    "DeviceNumber 9" \
    "RepeatCount 99" \
    "" \
    "TV 0 0" \
    "Power 0000" \
    "" >odd.remotes
  irhost check odd.remotes
  expect_rc 1
  expect_out "odd.remotes:1: the remote name \"Living Room\" has a blank"
  expect_out "odd.remotes:2: note: the command name \"Vol Up\" has a blank"
  expect_out "odd.remotes:3: the command \"DeviceNumberUp\" begins with the keyword DeviceNumber"
  expect_out "odd.remotes:5: a blank line between remote blocks"
  expect_out "odd.remotes:6: the header of \"TV\" lacks its two numbers"
  expect_out "odd.remotes:7: DeviceNumber 9 is outside 1 to 8"
  expect_out "odd.remotes:8: RepeatCount 99 is outside 1 to 63"
  expect_out "odd.remotes:10: note: the remote name \"TV\" is used twice (first at line 6)"
  expect_out "odd.remotes: 6 problems"
}

# --- decode and encode -------------------------------------------------------

test_encode_and_decode_give_back_the_message() {
  # protocol and arguments | what decode says of the code
  local cases=(
    "NEC1 4 8|NEC1 D=4 S=251 F=8 (once: the frame; repeat: the repeat frame)"
    "rc5 3 12 -T 1|RC5 D=3 F=12 T=1 (once: the frame; repeat: the frame)"
    "Sony20 1 2 3|Sony20 D=1 S=2 F=3 (once: the frame; repeat: the frame)"
    "kaseikyo 1 2 3 -E 4 -M 3 -N 1|Kaseikyo D=1 S=2 F=3 E=4 M=3 N=1"
    "RC6-6-20 200 9 0x7F --toggle 1|RC6-6-20 D=200 S=9 F=127 T=1"
    "samsung36 1 2 3 -E 5|Samsung36 D=1 S=2 F=3 E=5"
    "SIRC15 200 50|Sony15 D=200 F=50"
    "Samsung32 7 2|NECx2 D=7 S=7 F=2"
  )
  : >codes.txt
  local expected=() entry
  for entry in "${cases[@]}"; do
    # shellcheck disable=SC2086
    irhost encode ${entry%%|*}
    expect_rc 0
    echo "$out" >>codes.txt
    expected+=("${entry#*|}")
    irhost decode "$out"
    expect_rc 0
    expect_out "${entry#*|}"
  done
  irhost_from codes.txt decode
  expect_rc 0
  [ "$(wc -l <<<"$out")" = "${#cases[@]}" ] || fail "not one line per code: $out"
  for entry in "${expected[@]}"; do expect_out "$entry"; done
  # Two codes as bare words: cut by their pair counts.
  # shellcheck disable=SC2046
  irhost decode $(head -n 2 codes.txt)
  expect_rc 0
  expect_count "NEC1 D=4 S=251 F=8" "$out" 1
  expect_count "RC5 D=3 F=12 T=1" "$out" 1
}

test_decode_says_what_codes_hold_and_refuses_what_is_no_code() {
  printf '%s\n' \
    "0000 006D 0022 0000 0156 00AB 0015 0015" \
    "" \
    "0000 006D 0000 0002 0156 0056 0015 0E4A" \
    "no code" >codes.txt
  grep -o '0000 006D 0022 0002 .*' living-room.remotes | sed -n 1p >>codes.txt
  # Pronto's predefined RC5 format, read as import reads it.
  echo "5000 0073 0000 0001 0005 000C" >>codes.txt
  irhost_from codes.txt decode -
  expect_rc 2
  [ "$(wc -l <<<"$out")" = 5 ] || fail "not one line per code: $out"
  expect_out "not a Pronto code: the number of groups does not match the pair counts"
  expect_out "NEC1 repeat frames alone, without the parameters (once: nothing; repeat: the repeat frame)"
  expect_out "not a Pronto code: a group is not four hex digits"
  expect_out "NEC1 D=122 S=133 F=29 (once: the frame; repeat: the repeat frame)"
  expect_out "RC5 D=5 F=12 T=0 (once: the frame; repeat: the frame)"
  expect_err "irhost: 2 of 5 texts are not a Pronto learned code"
  irhost decode
  expect_rc 2
  expect_err "irhost: no code to decode on standard input"
}

test_decode_keeps_answers_and_messages_in_order_on_one_pipe() {
  irhost encode NEC1 4 8
  local first=$out
  irhost encode RC5 3 12
  "${tool[@]}" decode "$first" missing.txt "$out" 2>&1 </dev/null | cat >both.txt
  expect_in_order both.txt "NEC1 D=4 S=251 F=8" "irhost: missing.txt: no such file" "RC5 D=3 F=12"
}

test_decode_reads_the_files_import_reads_and_what_captures_hold() {
  # Files as arguments and on standard input: each code with its name and line.
  irhost decode Soundbar.ir living-room.remotes
  expect_rc 0
  expect_out "NEC1 D=134 S=255 F=42 (once: the frame; repeat: the repeat frame) - Soundbar Power, Soundbar.ir line 6"
  expect_out " - Receiver Power, living-room.remotes line 3"
  irhost_from fan-and-lamp.lircd.conf decode
  expect_rc 0
  expect_out " - Fan KEY_POWER, standard input line "
  irhost_from Projector.txt decode
  expect_rc 0
  expect_out ", standard input line 1"
  # A capture whose last gap was cut (4.4 ms after the last mark), and one
  # with a stray pulse after the frame: still one line per code.
  irhost encode NEC1 4 8
  local frame=${out:20:$((67 * 5))}  # the lead-in to the last mark
  printf '%s\n' "0000 006C 0022 0000 ${frame}00A8" "0000 006C 0023 0000 ${frame}05F2 0001 0E00" >codes.txt
  irhost_from codes.txt decode
  expect_rc 0
  [ "$(wc -l <<<"$out")" = 2 ] || fail "not one line per code: $out"
  expect_out "NEC1 D=4 S=251 F=8 (once: the frame; repeat: nothing; the last gap cut short)"
  expect_out "NEC1 D=4 S=251 F=8 (once: the frame; repeat: nothing; a stray pulse set aside)"
}

test_encode_refuses_what_the_protocol_cannot_send() {
  irhost encode NEC1 4 300
  expect_rc 2
  expect_err "irhost: F=300 is out of NEC1's range (D 0..255, S 0..255, F 0..255)"
  irhost encode RC5 4 1 2
  expect_rc 2
  expect_err "irhost: RC5 takes D F (D 0..31, F 0..127, T 0..1)"
  irhost encode Sony20 1 2
  expect_rc 2
  expect_err "irhost: Sony20 takes D S F"
  irhost encode NEC1 4 8 -T 1
  expect_rc 2
  expect_err "irhost: NEC1 has no T"
  irhost encode Kaseikyo 1 2 3
  expect_rc 2
  expect_err "irhost: Kaseikyo needs its vendor bytes: -M and -N"
  irhost encode NECext 1 2
  expect_rc 2
  expect_err "irhost: no protocol or air conditioner family named NECext (the protocols: NEC1, NEC2,"
  irhost encode NEC1 four 8
  expect_rc 2
  expect_err "irhost: D \"four\" is not a number"
}

test_an_air_conditioner_is_encoded_from_its_settings_and_learned_as_them() {
  irhost encode Gree power=on mode=cool temp=22 fan=auto
  expect_rc 0
  local code=$out
  irhost decode "$code"
  expect_rc 0
  expect_out "Gree power=on mode=cool temp=22 fan=auto swing=off swingv=last"
  printf '%s\n' "$code" >queue.txt
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes Cooler Cool22 --clean
  expect_rc 0
  expect_out "Caught: Gree power=on mode=cool temp=22 fan=auto"
  expect_out "Storing the Gree state as its remote sends it (--clean), not the capture"
  irhost list living-room.remotes
  expect_out "Gree power=on mode=cool temp=22 fan=auto swingv=last light=on"
  irhost encode Gree temp=40
  expect_rc 2
  expect_err "irhost: temp=40 is out of Gree's temp range 16..30"
  irhost encode gree colour=blue
  expect_rc 2
  expect_err "irhost: Gree has no setting colour: power off|on, mode auto|cool|dry|fan|heat, temp 16..30"
  irhost encode Gree cool
  expect_rc 2
  expect_err "irhost: \"cool\" is not a setting (NAME=VALUE, as mode=cool) (Gree takes power off|on"
}

test_list_shows_the_message_each_code_sends() {
  irhost list living-room.remotes
  expect_rc 0
  expect_out "    1. Power       1 code   38029 Hz, 107.5 ms + 108.0 ms repeating   NEC1 D=122 S=133 F=29"
  expect_out "    2. Play   1 code   39857 Hz, 45.1 ms repeating               Sony12 D=26 F=26"
  expect_out "    1. Power        1 code   38029 Hz, 107.5 ms + 108.0 ms repeating   NEC1 D=4 S=251 F=8"
}

test_check_notes_commands_that_send_the_same_message() {
  irhost encode NEC1 4 8
  printf 'Amp 0 0\r\nOn %s\r\nPower %s\r\n\r\n' "$out" "$out" >>living-room.remotes
  irhost check living-room.remotes
  expect_rc 0
  expect_out "living-room.remotes:26: note: the command \"Power\" sends what \"On\" (line 25) sends: NEC1 D=4 S=251 F=8"
  expect_out "every line comes back as written"
}

test_check_notes_codes_that_only_come_near_a_protocol() {
  # NEC1 whose last mark is 27 % long (28 carrier periods for 22): the walk
  # reads the frame, the comparison refuses it: only a near miss.
  irhost encode NEC1 4 8
  local code=${out/0041 0016 05F6/0041 001C 05F6}
  [ "$code" != "$out" ] || fail "the code did not change: $out"
  printf 'Amp 0 0\r\nOn %s\r\n\r\n' "$code" >>living-room.remotes
  irhost check living-room.remotes
  expect_rc 0
  expect_out "note: command On: no protocol names its code, but it comes near NEC1"
}

# --- import and export -------------------------------------------------------

test_import_of_each_example_checks_lists_and_plays() {
  # source, the remotes it brings, a command of the first to send
  while read -r source remotes command; do
    cp living-room.remotes into.remotes
    irhost import "$source" --into into.remotes
    expect_rc 0
    expect_out "$source: "
    expect_out "Imported into into.remotes: "
    irhost check into.remotes
    expect_rc 0
    irhost list into.remotes
    expect_rc 0
    for remote in ${remotes//,/ }; do
      expect_out "$remote  numbers 0 0, device number none (the first transceiver, Tarvex)"
    done
    irhost play into.remotes "${remotes%%,*}" "$command"
    expect_rc 0
    expect_count "tarvexdrv: sent to Tarvex " "$out" 1
  done <<'EOF'
fan-and-lamp.lircd.conf Fan,Lamp KEY_POWER
Soundbar.ir Soundbar Power
Projector.txt Projector Power
EOF
  # The file's last block stays last: a load still opens TV's Tarvex-2.
  irhost list into.remotes
  expect_out "3. Projector  numbers 0 0"
  expect_out "4. TV  numbers 0 0, device number 2 (Tarvex-2)"
  irhost play into.remotes TV Power
  expect_rc 0
  expect_count "tarvexdrv: sent to Tarvex-2 " "$out" 1
}

test_import_refuses_a_taken_name_and_replaces_it_when_asked() {
  irhost import Soundbar.ir --into living-room.remotes
  expect_rc 0
  cp living-room.remotes before.remotes
  cp Projector.txt Soundbar.txt  # another remote Soundbar
  irhost import Soundbar.txt --into living-room.remotes
  expect_rc 6
  expect_err "remote Soundbar is not imported: living-room.remotes has a remote Soundbar already"
  expect_out "Nothing imported; living-room.remotes is left as it was"
  cmp -s before.remotes living-room.remotes || fail "the refused import changed the file"
  irhost import Soundbar.txt --into living-room.remotes --replace
  expect_rc 0
  expect_out "Imported into living-room.remotes: 0 remotes added, 1 replaced; 7 commands added"
  irhost list living-room.remotes
  expect_out "living-room.remotes: 4 remotes"
  expect_out ". Source "
  expect_no_out "Night_mode"
}

test_import_with_device_gives_the_remote_its_device_number() {
  irhost import Projector.txt --into living-room.remotes --device 2
  expect_rc 0
  [ "$(tr -d '\r' <living-room.remotes | grep -A1 '^Projector 0 0$' | tail -n 1)" = "DeviceNumber 2" ] ||
    fail "the Projector block lacks its DeviceNumber 2 line"
  irhost play living-room.remotes Projector Menu
  expect_rc 0
  expect_count "tarvexdrv: sent to Tarvex-2 " "$out" 1
  # No load of this file opens Tarvex-3: said, and imported all the same.
  irhost import Soundbar.ir --into living-room.remotes --device 3
  expect_rc 0
  expect_err "--device 3: a load of living-room.remotes does not open Tarvex-3"
}

test_a_refused_import_leaves_the_file_byte_for_byte_as_it_was() {
  printf 'TV 0 0\r\nPower\t0000 006D 0001 0000 0022 0BB8\r\n\r\n' >odd.remotes
  cp odd.remotes odd-before.remotes
  irhost import Soundbar.ir --into odd.remotes
  expect_rc 1
  expect_err "odd.remotes:2: a tab between the command's name and its code"
  cmp -s odd-before.remotes odd.remotes || fail "refused for its lines: the file changed"

  echo "not codes" >notes.txt
  cp living-room.remotes before.remotes
  # exit code | what stderr says | the environment | the arguments
  while IFS='|' read -r code says env args; do
    eval "$env irhost import $args --into living-room.remotes"
    expect_rc "$code"
    expect_err "$says"
    cmp -s before.remotes living-room.remotes || fail "refused ($args): the file changed"
  done <<'EOF'
2|notes.txt: not a remote file, a lircd.conf, a Flipper .ir file or a Pronto list||Soundbar.ir notes.txt
2|irhost: missing.ir: no such file; nothing imported||Soundbar.ir missing.ir
2|a remote name is one word without blanks||Soundbar.ir --remote 'Two Words'
2|--device: Value 9 not in range||Soundbar.ir --device 9
EOF
  irhost import Soundbar.ir missing.ir --into new.remotes
  expect_rc 2
  [ ! -e new.remotes ] || fail "a refused import made the file"
}

test_export_then_import_gives_back_the_same_codes() {
  irhost import fan-and-lamp.lircd.conf Soundbar.ir Projector.txt --into living-room.remotes
  expect_rc 0
  # the format; the remote exported (none: every remote)
  while read -r format remote; do
    irhost export living-room.remotes ${remote:+--remote "$remote"} --format "$format" \
      -o "first.$format"
    expect_rc 0
    expect_err "Exported "
    irhost import "first.$format" --into "back-$format.remotes"
    expect_rc 0
    # a Flipper file or a Pronto list is one remote named after the file
    irhost export "back-$format.remotes" ${remote:+--remote first} --format "$format" \
      -o "again.$format"
    expect_rc 0
    cmp -s "first.$format" "again.$format" || fail "$format: the codes did not come back"
  done <<'EOF'
lirc
flipper Soundbar
pronto Receiver
EOF
}

test_export_describes_codes_by_bits_and_writes_raw_codes_on_request() {
  irhost export living-room.remotes --remote Receiver --format lirc
  expect_rc 0
  expect_out "flags SPACE_ENC|CONST_LENGTH"
  expect_no_out "RAW_CODES"
  irhost export living-room.remotes --remote Receiver --format lirc --raw
  expect_rc 0
  expect_out "flags RAW_CODES"
  irhost export living-room.remotes --remote Receiver --format pronto --raw
  expect_rc 2
  expect_err "--raw is for --format lirc alone"
}

test_encode_writes_a_predefined_pronto_format_that_import_reads() {
  irhost encode RC5 0 12 --pronto-format
  expect_rc 0
  expect_out "5000 0073 0000 0001 0000 000C"
  printf 'Standby %s\n' "$out" >rc5.txt
  irhost import rc5.txt --into predefined.remotes
  expect_rc 0
  irhost list predefined.remotes
  expect_out "RC5 D=0 F=12"
  irhost encode Sony12 1 2 --pronto-format
  expect_rc 2
  expect_err "Sony12 has no predefined Pronto format"
}

test_a_large_source_says_how_far_its_reading_has_come() {
  # About 10 MB: a line on standard error for each tenth read, and the end.
  # The codes are long, 200 pairs as an air conditioner's, so that they are
  # few.
  awk 'BEGIN { for (i = 0; i < 5000; i++) { printf "K%d 0000 006D 00C8 0000", i;
               for (k = 0; k < 199; k++) printf " 0016 0041"; print " 0016 0BB8" } }' >large.txt
  irhost import large.txt --into large.remotes
  expect_rc 0
  expect_err "large.txt: 10 % read"
  expect_err "large.txt: 100 % read"
  expect_out "large.txt: Pronto list, 1 remote, 5000 codes"
}

test_export_says_what_it_cannot_do() {
  irhost export living-room.remotes --format flipper
  expect_rc 2
  expect_err "a Flipper .ir file holds one remote, and living-room.remotes has 3 (Receiver, Player, TV): choose one with --remote"
  irhost export living-room.remotes --remote Amplifier --format pronto
  expect_rc 6
  expect_err "living-room.remotes has no remote Amplifier"
  irhost export living-room.remotes --format csv
  expect_rc 2
  irhost export nothing.remotes --format lirc
  expect_rc 5
  expect_err "nothing.remotes: no such file"
  irhost export living-room.remotes --remote Receiver --format pronto
  expect_rc 0
  expect_count " 0000 006D " "$out" 6
  expect_err "note: Receiver WatchTV: code 2 of 2 is written as WatchTV_2"
}

# The durations of the once part of a "NAME CODE" line's Pronto learned
# code in microseconds, a line each and its last space left out; then
# "period P", its carrier period.
pronto_once() {
  awk 'function hex(s, n, i) {
         for (i = 1; i <= length(s); ++i) n = n * 16 + index("0123456789abcdef", substr(tolower(s), i, 1)) - 1
         return n
       }
       { unit = hex($3) * 0.241246; n = 2 * hex($4)
         for (i = 6; i < 5 + n; ++i) printf "%d\n", hex($i) * unit + 0.5
         printf "period %d\n", unit + 1 }' <<<"$1"
}

test_a_lirc_export_is_sent_by_irsimsend_as_the_codes_say() {
  if ! command -v irsimsend >/dev/null; then
    skip "irsimsend (Debian's lirc) is not installed"
    return
  fi
  irhost import Projector.txt --into living-room.remotes
  irhost export living-room.remotes --remote Projector --format lirc -o exported.conf
  expect_rc 0
  irhost export living-room.remotes --remote Projector --format pronto -o exported.txt
  expect_rc 0
  local line key sent want period keys=0
  while read -r line; do
    key=${line%% *}
    keys=$((keys + 1))
    rm -f simsend.out
    XDG_CACHE_HOME=$PWD irsimsend -c 1 -k "$key" exported.conf >/dev/null 2>&1
    # what irsimsend sent, the gap after the last pulse left out
    sent=$(awk '$1 == "pulse" || $1 == "space" {print $2}' simsend.out 2>/dev/null | sed '$d')
    want=$(pronto_once "$line")
    period=$(tail -n 1 <<<"$want" | cut -d' ' -f2)
    want=$(sed '$d' <<<"$want")
    if [ "$(wc -l <<<"$sent")" != "$(wc -l <<<"$want")" ]; then
      fail "$key: irsimsend sent $(wc -l <<<"$sent") durations, the code has $(wc -l <<<"$want")"
      continue
    fi
    paste <(echo "$sent") <(echo "$want") |
      awk -v p="$period" '{ d = $1 - $2; if (d < 0) d = -d; if (d > p) bad = 1 } END { exit bad }' ||
      fail "$key: irsimsend's durations differ from the code's by more than a carrier period"
  done < <(tr -d '\r' <exported.txt)
  [ "$keys" = 7 ] || fail "$keys keys exported, not 7"
}

# --- nothing a user owns is lost ---------------------------------------------

# Whether the tool under test is the Windows build (run through Wine): some
# cases need POSIX files (devices, other users, a small disk of our own).
on_windows() { [[ "${tool[*]}" == *.exe* ]]; }

test_export_never_replaces_the_file_it_reads() {
  cp living-room.remotes before.remotes
  ln living-room.remotes hard.remotes 2>/dev/null || cp living-room.remotes hard.remotes
  for out in living-room.remotes ./living-room.remotes "$PWD/living-room.remotes" hard.remotes; do
    irhost export living-room.remotes --remote Receiver --format pronto -o "$out"
    if [ "$out" = hard.remotes ] && ! [ hard.remotes -ef living-room.remotes ]; then
      expect_rc 0  # no hard links here: another file
      continue
    fi
    expect_rc 2
    expect_err "is living-room.remotes itself: the export would replace the remote file; nothing exported"
  done
  cmp -s before.remotes living-room.remotes || fail "an export replaced the remote file"
}

test_export_writes_standard_output_for_a_dash_and_nothing_when_there_is_nothing() {
  irhost export living-room.remotes --remote Receiver --format pronto -o -
  expect_rc 0
  expect_out "Power 0000 006D"
  [ ! -e ./- ] || fail "-o - made a file named -"
  printf 'Empty 0 0\r\nMute\r\n\r\n' >empty.remotes
  echo "keep me" >out.txt.keep
  cp out.txt.keep kept.txt
  irhost export empty.remotes --format pronto -o kept.txt
  expect_rc 9
  expect_err "empty.remotes holds no code to export; nothing exported and kept.txt is not written"
  cmp -s out.txt.keep kept.txt || fail "an export of nothing wrote its OUT"
  irhost export empty.remotes --format pronto -o new.txt
  expect_rc 9
  [ ! -e new.txt ] || fail "an export of nothing made its OUT"
}

test_import_with_source_and_target_swapped_says_what_the_target_is() {
  cp Soundbar.ir Soundbar-before.ir
  for force in "" --force; do
    irhost import Projector.txt --into Soundbar.ir $force
    expect_rc 2
    expect_err "irhost: Soundbar.ir is a Flipper .ir file, not a remote file"
    expect_err "irhost import Soundbar.ir --into FILE.remotes"
  done
  irhost import living-room.remotes --into fan-and-lamp.lircd.conf
  expect_rc 2
  expect_err "fan-and-lamp.lircd.conf is a lircd.conf file, not a remote file"
  irhost import Soundbar.ir --into Projector.txt
  expect_rc 2
  expect_err "Projector.txt is a Pronto list, not a remote file"
  cmp -s Soundbar-before.ir Soundbar.ir || fail "the Flipper file was rewritten"
}

# Another system's file given where a remote file is wanted: each command
# says what it is and which command reads it, and changes nothing.
test_every_command_says_what_another_systems_file_is() {
  cp Soundbar.ir Soundbar-before.ir
  local file kind args
  while read -r file kind; do
    for args in "list $file" "check $file" "export $file --format pronto" "play $file A B" \
                "rename $file A --to B" "learn $file A B" "learn-remote $file A --keys B" \
                "identify $file"; do
      irhost $args
      expect_rc 2
      expect_err "irhost: $file is $kind, not a remote file: irhost import $file --into FILE.remotes brings its codes into one"
    done
  done <<'FILES'
Soundbar.ir a Flipper .ir file
fan-and-lamp.lircd.conf a lircd.conf file
Projector.txt a Pronto list
FILES
  cmp -s Soundbar-before.ir Soundbar.ir || fail "the Flipper file changed"
}

# Files that the kinds' lines let pass for another kind are read as what
# they are: a remote file with a command named like a Pronto word, a
# remote file whose lines end with CR alone, a Flipper file whose file
# type stands on the next line. An import of each keeps every remote,
# command and device number; what two kinds fit is refused until --as
# says which.
test_files_that_look_like_another_kind_are_read_as_what_they_are() {
  sed 's/^Mute /Fade /; s/^Power /BEEF /' living-room.remotes >backup.remotes
  tr -d '\n' <living-room.remotes >old-mac.remotes
  printf 'Filetype: \nIR signals file\nVersion: 1\n#\nname: Power\ntype: parsed\nprotocol: NEC\naddress: 07 00 00 00\ncommand: 02 00 00 00\n' >broken.ir
  local source says
  while read -r source says; do
    rm -f new.remotes
    irhost import "$source" --into new.remotes
    expect_rc 0
    expect_out "$source: $says"
    irhost list new.remotes
    expect_rc 0
    case $source in
      broken.ir) expect_out "1. broken  numbers 0 0" ;;
      *)
        expect_out "3. TV  numbers 0 0, device number 2 (Tarvex-2)"
        expect_out "5. WatchTV     2 codes"
        expect_no_out "0_0"
        ;;
    esac
  done <<'SOURCES'
backup.remotes remote file, 3 remotes, 13 codes
old-mac.remotes remote file, 3 remotes, 13 codes
broken.ir Flipper .ir, 1 remote, 1 code
SOURCES
  irhost list broken.ir
  expect_rc 2
  expect_err "broken.ir is a Flipper .ir file, not a remote file"
  irhost list old-mac.remotes
  expect_rc 2
  expect_err "old-mac.remotes is a remote file whose lines end with CR alone"
  printf 'Codes\nPower\n0000 006D 0000 0001 0010 0020\n' >codes.txt
  irhost import codes.txt --into new.remotes
  expect_rc 2
  expect_err "codes.txt: it could be read as a remote file or as a Pronto list: give --as remotes or --as pronto to say which"
  irhost import codes.txt --into new.remotes --as pronto
  expect_rc 0
  expect_out "codes.txt: Pronto list, 1 remote, 1 code"
}

# A remote file's codes that cannot be sent are not imported, as a Pronto
# list's are not: each is a note, and the rest comes in.
test_a_remote_files_codes_that_cannot_be_sent_are_skipped_with_a_note() {
  printf 'Den 0 0\r\nOn 0000 006D 0000 0001 0010 0020\r\nDead 0000 0000 0000 0001 0010 0020\r\nEmpty 0000 006D 0000 0000\r\n\r\n' >den.remotes
  irhost import den.remotes --into new.remotes
  expect_rc 0
  expect_out "den.remotes: remote file, 1 remote, 1 code, 2 skipped"
  expect_err 'den.remotes:3: "Dead" is skipped: the carrier word is 0000'
  expect_err 'den.remotes:4: "Empty" is skipped: the code has no burst pair'
  irhost play new.remotes Den On
  expect_rc 0
}

# decode keeps to what a file is held to: standard input with a line longer
# than 1 MiB (as /dev/zero gives one) stops with the reason, and a file's
# names are shown escaped, so that an ESC in them never reaches the
# terminal.
test_decode_bounds_its_input_and_escapes_a_files_names() {
  # Four times the bound of NUL bytes, a line without an end: the read
  # stops at the bound, as it does on /dev/zero.
  head -c 4194304 /dev/zero >zeros.bin
  irhost_from zeros.bin decode
  expect_rc 2
  expect_err "standard input: line 1 is longer than 1 MiB"
  printf 'Den\033[2J 0 0\r\nOn\033]0;owned\007 0000 006D 0000 0001 0010 0020\r\n\r\n' >esc.remotes
  irhost decode esc.remotes
  expect_rc 0
  expect_out 'Den\x1B[2J On\x1B]0;owned\x07, esc.remotes line 2'
  ! grep -q $'\033' out.txt || fail "an ESC reached standard output"
  printf 'Filetype: IR signals file\nVersion: 1\n#\nname: Bad\033[2J\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 9000 4500 560 560\n' >esc.ir
  irhost decode esc.ir
  ! grep -q $'\033' out.txt err.txt || fail "an ESC of a Flipper file reached the terminal"
}

test_learn_and_serve_refuse_another_systems_file() {
  cp Soundbar.ir Soundbar-before.ir
  irhost learn Soundbar.ir TV Power
  expect_rc 2
  expect_err "irhost: Soundbar.ir is a Flipper .ir file, not a remote file: irhost import Soundbar.ir --into FILE.remotes brings its codes into one, and irhost decode Soundbar.ir says what they send; nothing learned"
  # A serve that took it would serve it until stopped.
  local plain=("${tool[@]}")
  tool=(timeout 60 "${tool[@]}")
  irhost serve Soundbar.ir --port 0
  tool=("${plain[@]}")
  expect_rc 2
  expect_err "irhost: Soundbar.ir is a Flipper .ir file, not a remote file: irhost import Soundbar.ir --into FILE.remotes brings its codes into one"
  cmp -s Soundbar-before.ir Soundbar.ir || fail "the Flipper file was rewritten"
}

test_import_replace_says_what_it_drops() {
  printf 'Receiver 0 0\r\nPower 0000 006D 0001 0000 0010 0020\r\n' >one.remotes
  irhost import one.remotes --into living-room.remotes --replace
  expect_rc 0
  expect_err "--replace: remote Receiver loses 4 commands that the imported one does not have"
  expect_out "0 remotes added, 1 replaced; 1 command added; 4 dropped by --replace"
}

test_a_remote_file_as_a_source_is_merged_as_it_is() {
  printf 'Den 0 0\r\nDeviceNumber 2\r\nOn 0000 006D 0001 0000 0010 0020\r\nBoth 0000 006D 0001 0000 0011 0021\r\n 0 0 0000 006D 0001 0000 0012 0022\r\n\r\nShed 0 0\r\nOff 0000 006D 0001 0000 0013 0023\r\n\r\n' >other.remotes
  irhost import other.remotes --into merged.remotes
  expect_rc 0
  expect_out "other.remotes: remote file, 2 remotes, 3 codes"
  expect_no_out "0_0"
  [ "$(tr -d '\r' <merged.remotes)" = "$(printf 'Den 0 0\nDeviceNumber 2\nOn 0000 006D 0001 0000 0010 0020\nBoth 0000 006D 0001 0000 0011 0021\n 0 0 0000 006D 0001 0000 0012 0022\n\nShed 0 0\nOff 0000 006D 0001 0000 0013 0023\n')" ] ||
    fail "the merged file differs from its source: $(tr -d '\r' <merged.remotes)"
}

test_a_stopped_save_s_leftover_is_named_and_then_cleared() {
  # A process id that runs nowhere.
  local leftover=living-room.remotes.7ffffff0-0.tmp
  echo "half a file" >$leftover
  irhost check living-room.remotes
  expect_rc 0
  expect_out "note: $leftover is left over from a save that was stopped before its end"
  irhost import Projector.txt --into living-room.remotes
  expect_rc 0
  expect_err "removed $leftover"
  [ ! -e $leftover ] || fail "the import's save left the leftover"
  # Without the file itself, the leftover may be its only copy: kept.
  mv living-room.remotes lost.remotes.7ffffff0-0.tmp
  irhost learn lost.remotes Receiver Night
  expect_rc 5
  expect_err "lost.remotes is missing, but lost.remotes.7ffffff0-0.tmp beside it"
  [ -e lost.remotes.7ffffff0-0.tmp ] || fail "the only copy was removed"
}

test_folders_devices_and_endless_lines_are_refused_in_words() {
  mkdir folder
  head -c 1200000 /dev/zero | tr '\0' 'x' >endless.remotes
  # command and its arguments | exit code | what the message says
  while IFS='|' read -r arguments code words; do
    # shellcheck disable=SC2086
    irhost $arguments
    expect_rc "$code"
    expect_err "$words"
  done <<'EOF'
check folder|5|irhost: folder: it is a folder, not a file
list folder|5|irhost: folder: it is a folder, not a file
import folder --into x.remotes|2|irhost: folder: it is a folder, not a file; nothing imported
import Projector.txt --into folder|5|irhost: --into folder: it is a folder, not a file; nothing imported
learn folder Receiver Night|5|irhost: folder: it is a folder, not a file; nothing learned
learn nofolder/x.remotes Receiver Night|5|irhost: nofolder/x.remotes: no such folder: nofolder; nothing learned
export living-room.remotes --format lirc -o nofolder/x.conf|5|irhost: -o nofolder/x.conf: no such folder: nofolder
list endless.remotes|5|endless.remotes: line 1 is longer than 1 MiB
check endless.remotes|5|endless.remotes: line 1 is longer than 1 MiB
import endless.remotes --into x.remotes|2|endless.remotes: line 1 is longer than 1 MiB
EOF
  [ ! -e x.remotes ] || fail "a refused import made its file"
  expect_no_out "Point the remote"  # the learn into no folder asked for no button
  if on_windows; then return; fi
  for command in "list /dev/zero" "check /dev/zero" "import /dev/zero --into x.remotes"; do
    # shellcheck disable=SC2086
    irhost $command
    expect_err "/dev/zero: not a plain file"
  done
}

test_a_byte_order_mark_is_noted_and_explained() {
  { printf '\357\273\277'; cat living-room.remotes; } >bom.remotes
  irhost check bom.remotes
  expect_rc 0
  expect_out "note: the file begins with a UTF-8 byte-order mark"
  irhost play bom.remotes Receiver Power
  expect_rc 6
  expect_err "the file begins with a UTF-8 byte-order mark, which the plug-in reads as part of the first remote's name"
}

test_codes_no_transceiver_sends_are_refused_at_the_door() {
  cat >odd-codes.txt <<'EOF'
Slow 0000 FFFF 0001 0000 0010 0020
Fast 0000 0001 0001 0000 0010 0020
Empty 0000 006D 0001 0000 0000 0020
Good 0000 006D 0001 0000 0010 0020
EOF
  irhost import odd-codes.txt --into living-room.remotes --remote Odd
  expect_rc 0
  expect_err "command Slow is not imported: its carrier, 63 Hz, is outside 10.0 kHz to 500.0 kHz"
  expect_err "command Fast is not imported: its carrier, 4.1 MHz, is outside"
  expect_err "command Empty is not imported: burst 1 has no length"
  expect_out "1 command added; 3 refused"
  # A code the file holds already is the file's: noted, and not sent.
  printf 'Odd 0 0\r\nSlow 0000 FFFF 0001 0000 0010 0020\r\nNone\r\n\r\n' >stored.remotes
  irhost check stored.remotes
  expect_out "note: command Slow: irhost does not send this code: its carrier, 63 Hz"
  irhost play stored.remotes Odd Slow
  expect_rc 7
  expect_err "Odd Slow cannot be sent: its carrier, 63 Hz"
  expect_no_out "tarvexdrv: sent"
  irhost play stored.remotes Odd None
  expect_rc 9
  expect_err "the command None of Odd has no code: nothing sent"
}

test_names_with_control_bytes_are_shown_escaped() {
  printf 'A\033[2J 0 0\r\nB\033]0;x\007 0000 006D 0001 0000 0010 0020\r\n\r\n' >escape.remotes
  irhost list escape.remotes
  expect_out 'A\x1B[2J'
  grep -q $'\033' out.txt err.txt && fail "a raw ESC reached the terminal"
  irhost play escape.remotes X Y
  grep -q $'\033' out.txt err.txt && fail "a raw ESC reached the terminal"
  expect_err 'its remotes: "A\x1B[2J"'
}

test_arguments_that_mean_nothing_are_refused() {
  irhost play living-room.remotes Receiver Power --repeats -1
  expect_rc 2
  irhost import Projector.txt --into living-room.remotes --remote ""
  expect_rc 2
  expect_err "irhost: --remote: a remote name cannot be empty"
  irhost export living-room.remotes --remote "" --format pronto
  expect_rc 2
  irhost learn living-room.remotes Receiver $'Bad\001'
  expect_rc 2
  expect_err 'a command name is one word without blanks or control characters: "Bad\x01"'
  irhost play --help
  expect_out "Example:"
  expect_out "  9  the command has no code: nothing was sent"
  expect_no_out "nothing learned"
}

# Runs "$@" (a shell function of this script) in a mount namespace of its
# own with a small disk (tmpfs) mounted at ./small: needs root and unshare;
# skips, saying so, where that is not to be had.
with_small_disk() {
  if on_windows || [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
    skip "needs root, unshare and tmpfs (a small disk of its own)"
    return 1
  fi
  mkdir -p small
  if ! unshare -m true 2>/dev/null; then
    skip "unshare -m is not allowed here"
    return 1
  fi
  return 0
}

test_a_full_disk_leaves_every_file_whole() {
  with_small_disk || return
  local script=$PWD/full-disk.sh
  cat >"$script" <<EOF
set -u
mount -t tmpfs -o size=128k tmpfs small || exit 77
# What is kept to compare with stays off the small disk.
cp living-room.remotes Projector.txt Soundbar.ir fan-and-lamp.lircd.conf small/
head -c 60000 /dev/urandom | od -An -tx1 | head -c 60000 >small/out.conf
cp small/out.conf out-before.conf
cd small
# An export's OUT that the disk cannot hold a new copy of.
dd if=/dev/zero of=filler bs=1k count=200 2>/dev/null
$(printf '%q ' "${tool[@]}") export living-room.remotes --format lirc -o out.conf >../export.out 2>../export.err
echo "export \$?" >../results
cmp -s out.conf ../out-before.conf && echo "out same" >>../results
# A remote file in a folder that takes no new file, on a full disk: the
# plug-in's save writes in place, and must not cut the file short.
rm -f filler out.conf
mkdir ro && mv living-room.remotes ro/ && cp ro/living-room.remotes ../before.remotes
chmod 0666 ro/living-room.remotes && chmod 0555 ro
dd if=/dev/zero of=filler bs=1k count=200 2>/dev/null
setpriv --reuid=65534 --regid=65534 --clear-groups $(printf '%q ' "${tool[@]}") import Projector.txt Soundbar.ir fan-and-lamp.lircd.conf --into ro/living-room.remotes >../import.out 2>../import.err
echo "import \$?" >>../results
cmp -s ro/living-room.remotes ../before.remotes && echo "remotes same" >>../results
exit 0
EOF
  unshare -m bash "$script"
  case $? in
    0) ;;
    77) skip "tmpfs cannot be mounted here"; return ;;
    *) fail "the full-disk script failed" ;;
  esac
  grep -q "^export 5$" results || fail "export on a full disk: $(cat results) $(cat export.err)"
  grep -q "^out same$" results || fail "a failed export changed its OUT: $(cat results) $(cat export.err)"
  grep -q "the disk is full" export.err || fail "the export does not say the disk is full: $(cat export.err)"
  grep -q "^import 5$" results || fail "import on a full disk: $(cat results)"
  grep -q "^remotes same$" results || fail "the full disk cut the remote file: $(cat import.err)"
  grep -q "the disk is full: the file grows by" import.err || fail "no word that the disk is full: $(cat import.err)"
  grep -q "the file is left as it was" import.err || fail "no word that the file is as it was: $(cat import.err)"
}

# A save that cannot be made says why, found without a write to the file:
# a disk with room for no more files (no inodes), a disk too full for the
# new file beside the old one. Each case: a command, the cause it names,
# and the file byte for byte as it was.
test_a_save_that_cannot_be_made_names_its_cause_and_leaves_the_file_whole() {
  with_small_disk || return
  local script=$PWD/no-room.sh run
  run=$(printf '%q ' "${tool[@]}")
  cat >"$script" <<EOF
set -u
cases() {  # NAME: the case's name; the small disk holds lr.remotes
  cp small/lr.remotes before-\$1.remotes
  $run import Projector.txt Soundbar.ir --into small/lr.remotes >/dev/null 2>\$1-import.err
  echo "\$1 import \$? \$(cmp -s small/lr.remotes before-\$1.remotes && echo same)" >>results
  $run rename small/lr.remotes TV --to Telly >/dev/null 2>\$1-rename.err
  echo "\$1 rename \$? \$(cmp -s small/lr.remotes before-\$1.remotes && echo same)" >>results
}
mount -t tmpfs -o size=256k,nr_inodes=3 tmpfs small || exit 77
cp living-room.remotes small/lr.remotes && touch small/a
cases inodes
umount small
mount -t tmpfs -o size=8k tmpfs small || exit 77
cp living-room.remotes small/lr.remotes
cases full
exit 0
EOF
  : >results
  unshare -m bash "$script"
  case $? in
    0) ;;
    77) skip "tmpfs cannot be mounted here"; return ;;
    *) fail "the small-disk script failed" ;;
  esac
  local name command cause
  while read -r name cause; do
    for command in import rename; do
      grep -q "^$name $command 5 same$" results ||
        fail "$name $command: $(grep "^$name $command" results) $(cat "$name-$command.err")"
      grep -qF "$cause" "$name-$command.err" ||
        fail "$name $command does not say [$cause]: $(cat "$name-$command.err")"
      grep -qF "the file is left as it was" "$name-$command.err" ||
        fail "$name $command does not say the file is as it was"
      ! grep -qF "another program" "$name-$command.err" || fail "$name $command blames another program"
    done
  done <<'CASES'
inodes the folder small takes no new file: its disk has room for no more files (no free inodes)
full the disk is full: a save needs room for
CASES
}

# Runs the tool as an ordinary user (nobody), as irhost() runs it.
irhost_as_user() {
  setpriv --reuid=65534 --regid=65534 --clear-groups "${tool[@]}" "$@" >out.txt 2>err.txt </dev/null
  rc=$?
  out=$(tr -d '\r' <out.txt)
  err=$(tr -d '\r' <err.txt)
}

# As an ordinary user: a read-only file in a folder that may be written,
# and a new file in a folder that may not, are refused for what they are;
# learn finds that out before it asks for the button.
test_a_read_only_file_or_folder_is_refused_for_what_it_is() {
  if on_windows || [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
    skip "needs root and setpriv, to run as an ordinary user"
    return
  fi
  cp living-room.remotes before.remotes
  chown 65534:65534 . living-room.remotes && chmod 0444 living-room.remotes
  irhost_as_user rename living-room.remotes TV --to Telly
  expect_rc 5
  expect_err "saving living-room.remotes failed: permission denied: living-room.remotes is read-only"
  TARVEX_SIM_LEARN_QUEUE=learn-queue.txt irhost_as_user learn living-room.remotes TV Night
  expect_rc 5
  expect_err "living-room.remotes cannot be saved: permission denied: living-room.remotes is read-only"
  expect_no_out "press the button"
  cmp -s living-room.remotes before.remotes || fail "the read-only file changed"
  chmod 0555 .
  irhost_as_user import Projector.txt --into new.remotes
  chmod 0755 .
  expect_rc 5
  expect_err "permission denied: the folder . takes no new file from you, and new.remotes would be one"
  expect_no_out "no such file or folder"
  [ ! -e new.remotes ] || fail "the import made new.remotes"
}

# The lock beside a file is never opened through a symbolic link planted
# in its place: the change is refused, and nothing appears at the link's
# target.
test_a_symbolic_link_in_the_locks_place_is_refused() {
  if on_windows; then
    skip "POSIX symbolic links"
    return
  fi
  cp living-room.remotes before.remotes
  ln -s "$PWD/planted" living-room.remotes.irhost-lock
  irhost rename living-room.remotes TV --to Telly
  expect_rc 5
  expect_err "living-room.remotes.irhost-lock is not irhost's lock: it is a symbolic link"
  irhost import Projector.txt --into living-room.remotes
  expect_rc 5
  expect_err "living-room.remotes.irhost-lock is not irhost's lock: it is a symbolic link"
  TARVEX_SIM_LEARN_QUEUE=learn-queue.txt irhost learn living-room.remotes TV Night
  expect_rc 5
  expect_err "living-room.remotes.irhost-lock is not irhost's lock: it is a symbolic link"
  expect_no_out "press the button"
  [ ! -e planted ] || fail "a file appeared at the link's target"
  cmp -s living-room.remotes before.remotes || fail "the file changed"
}

# --- arguments ---------------------------------------------------------------

test_bad_arguments_give_a_clear_message_and_exit_code_2() {
  irhost
  expect_rc 2
  expect_err "Usage: irhost"
  irhost bogus
  expect_rc 2
  expect_err "irhost: no command named bogus"
  irhost play living-room.remotes TV
  expect_rc 2
  expect_err "COMMAND is required"
  irhost play living-room.remotes TV Power --repeats many
  expect_rc 2
  expect_err "--repeats"
  irhost check --help
  expect_rc 0
  expect_out "Usage: irhost check"
  expect_out "Exit codes:"
}

test_a_plugin_that_does_not_load_gives_exit_code_3() {
  irhost --plugin no-such-module info
  expect_rc 3
  expect_err "irhost: cannot load the plug-in no-such-module"
}

# --- the run -----------------------------------------------------------------

# --- rename, delete, move, device --------------------------------------------

test_edits_change_the_file_through_the_plugin() {
  irhost rename living-room.remotes Receiver Mute --to Silence
  expect_rc 0
  expect_out "Renamed the command Mute of Receiver to Silence in living-room.remotes"
  irhost rename living-room.remotes Player --to DVD
  expect_rc 0
  irhost move living-room.remotes DVD Stop --to TV
  expect_rc 0
  irhost delete living-room.remotes Receiver WatchTV
  expect_rc 0
  irhost device living-room.remotes DVD 2
  expect_rc 0
  expect_out "DVD sends through Tarvex-2 (device number 2) in living-room.remotes"
  irhost list living-room.remotes
  expect_rc 0
  expect_out "4. Silence "
  expect_out "2. DVD  numbers 0 0, device number 2 (Tarvex-2)"
  expect_out "    5. Stop "
  expect_no_out "WatchTV"
  irhost check living-room.remotes
  expect_rc 0
}

# An edit that leaves the file as it was says so, saves nothing and exits
# 9: a command "moved" to the remote it is in, a name given its own name, a
# device number the remote has, a remote moved to its own place.
test_an_edit_that_changes_nothing_says_so_and_saves_nothing() {
  cp living-room.remotes before.remotes
  touch -d "2001-01-01" living-room.remotes
  local args says
  while IFS='|' read -r args says; do
    irhost $args
    expect_rc 9
    expect_out "$says: nothing changed in living-room.remotes"
  done <<'CASES'
move living-room.remotes Player Power --to Player|The command Power is in Player already
rename living-room.remotes TV --to TV|The remote TV has that name already
device living-room.remotes TV 2|TV has device number 2 already
move living-room.remotes TV --position 3|The remote TV is at place 3 already
CASES
  cmp -s living-room.remotes before.remotes || fail "the file changed"
  [ "$(date -r living-room.remotes +%Y)" = 2001 ] || fail "the file was written"
}

test_learn_again_replaces_the_commands_code() {
  echo "0000 006D 0000 0001 0010 0020" >queue.txt
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes Receiver Mute
  expect_rc 6
  expect_err "learn it again with --replace"
  TARVEX_SIM_LEARN_QUEUE=queue.txt irhost learn living-room.remotes Receiver Mute --replace
  expect_rc 0
  expect_out "Learned Receiver Mute again (38029 Hz, 1.3 ms repeating) and saved it in living-room.remotes"
  grep -q "^Mute 0000 006D 0000 0001 0010 0020"$'\r'"$" living-room.remotes ||
    fail "Mute does not hold the code learned again"
  [ "$(grep -c "^Mute " living-room.remotes)" = 1 ] || fail "Mute is in the file more than once"
}

test_edits_refuse_what_the_file_cannot_hold_and_change_nothing() {
  cp living-room.remotes before.remotes
  irhost rename living-room.remotes Receiver Mute --to "Two words"
  expect_rc 2
  expect_err "a command name is one word without blanks or control characters"
  irhost rename living-room.remotes Receiver Mute --to RepeatCount5
  expect_rc 2
  irhost rename living-room.remotes Player --to TV
  expect_rc 2
  expect_err "the file has a remote named TV already"
  irhost move living-room.remotes Receiver Power --to TV
  expect_rc 2
  expect_err "the remote TV has a command named Power already"
  irhost delete living-room.remotes Receiver Nothing
  expect_rc 6
  expect_err "the remote Receiver has no command named Nothing (its commands: Power, VolumeUp"
  cmp -s living-room.remotes before.remotes || fail "a refused edit changed the file"
  # A file whose lines would not come back as written is changed only with --force.
  printf 'A 0 0\nDeviceNumber\nKey 0000 006D 0000 0001 0010 0020\n' >odd.remotes
  irhost delete odd.remotes A Key
  expect_rc 1
  expect_err "nothing changed (fix them, or pass --force)"
  irhost delete odd.remotes A Key --force
  expect_rc 0
}

realclock_tests=" test_learn_time_out_leaves_the_file_as_it_was "
case "${IRHOST_E2E_REALCLOCK:-}" in
  "" | skip | only) ;;
  *) echo "IRHOST_E2E_REALCLOCK is skip, only or unset, not ${IRHOST_E2E_REALCLOCK}" >&2; exit 2 ;;
esac

passed=0
failed=0
for test in $(declare -F | awk '$3 ~ /^test_/ {print $3}'); do
  case "${IRHOST_E2E_REALCLOCK:-}:$realclock_tests" in
    skip:*" $test "*) continue ;;
    only:*" $test "*) ;;
    only:*) continue ;;
  esac
  dir="$top/$test"
  mkdir -p "$dir"
  cp "$examples/living-room.remotes" "$examples/learn-queue.txt" "$examples/fan-and-lamp.lircd.conf" \
     "$examples/Soundbar.ir" "$examples/Projector.txt" "$dir/"
  cd "$dir"
  failures=()
  skipped=""
  "$test"
  cd "$top"
  if [ "${#failures[@]}" = 0 ] && [ -n "$skipped" ]; then
    passed=$((passed + 1))
    echo "skipped $test: $skipped"
  elif [ "${#failures[@]}" = 0 ]; then
    passed=$((passed + 1))
    echo "ok      $test"
  else
    failed=$((failed + 1))
    echo "FAILED  $test"
    printf '          %s\n' "${failures[@]}"
    echo "          last stdout: $(head -c 2000 "$dir/out.txt")"
    echo "          last stderr: $(head -c 2000 "$dir/err.txt")"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
