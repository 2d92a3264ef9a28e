#!/usr/bin/env bash
# The main job: builds the native module and a small host, then loads the
# module as a host does and shows its answers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native --target tarvex_hello tarvex_irorvel >/dev/null
cd build/native/bin && ./tarvex_hello ./libtarvex_irorvel.so
