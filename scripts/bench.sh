#!/usr/bin/env bash
# Builds the native benchmarks and runs them; the remote file's benchmark
# ends with the ratios of its run (load and save against a plain read of the
# same file, growth from 10 000 to 100 000 commands, heap against file size).
# Extra arguments go to the benchmark (for example --benchmark_filter=Load).
# Usage: scripts/bench.sh [benchmark arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target remotefile_bench
exec build/native/bin/remotefile_bench "$@"
