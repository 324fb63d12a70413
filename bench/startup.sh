#!/usr/bin/env bash
# Benchmark, not a test: how long `halvora` takes to start, carry out a command-line form that has
# nothing to do, and end (Release build). Prints the mean of RUNS runs (default 20) in seconds.
#   bench/startup.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
runs=${RUNS:-20}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target halvora -j3 >/dev/null
exe="$build/halvora"

# A private folder for the per-user files, so the run neither reads nor changes the user's own.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

start=$(date +%s%N)
for ((i = 0; i < runs; i++)); do
  XDG_DATA_HOME="$home" HOME="$home" "$exe" "$home/none.pdf" "$home/none.dxf" >/dev/null 2>&1 || true
done
end=$(date +%s%N)
awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "start-up and end: %.4f s per run (%d runs)\n", ns / n / 1e9, n }'
