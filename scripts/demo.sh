#!/usr/bin/env bash
# The main job: builds the plug-in, the simulated transceiver and irhost,
# then sends a command from the example remote file through the simulator
# and shows what went out and the plug-in's trace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native --target irhost tarvex_irorvel tarvexdrv >/dev/null

# Work on a copy, so that the examples stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/living-room.remotes examples/learn-queue.txt "$work/"
irhost=$PWD/build/native/bin/irhost
cd "$work"

# The example remotes use two transceivers.
export TARVEX_SIM_DEVICES=Tarvex,Tarvex-2

echo "\$ irhost play living-room.remotes Receiver Power --trace"
status=0
"$irhost" play living-room.remotes Receiver Power --trace >sent.txt 2>trace.txt || status=$?
echo
echo "== The plug-in's trace (standard error; docs/trace.md explains every line):"
cat trace.txt
echo
echo "== What went out (standard output: the simulator's transmit log line, then irhost's word):"
cat sent.txt
exit "$status"
