#!/usr/bin/env bash
# Benchmark, not a test: times opening the largest corpus files with the probe (Release build) and
# `qpdf --check` on the same files, and prints the time ratio per file and in total.
#   bench/open.sh [COUNT]          the COUNT largest files (default 10), each run RUNS times (default 5)
#   RUNS=10 bench/open.sh 20
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-10}
runs=${RUNS:-5}

if [ ! -d "$corpus" ]; then
  echo "open.sh: no corpus at $corpus" >&2
  exit 1
fi
command -v qpdf >/dev/null || { echo "open.sh: qpdf is not installed" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target probe -j3 >/dev/null
probe="$build/tests/tools/probe"

now_ns() { date +%s%N; }

# Total nanoseconds of $runs runs of the given command; its output and status are ignored.
time_runs() {
  local start end i
  start=$(now_ns)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(now_ns)
  echo $((end - start))
}

printf '%-60s %10s %6s %12s %12s %7s\n' "file" "bytes" "result" "probe ms" "qpdf ms" "ratio"
total_probe=0
total_qpdf=0
while IFS= read -r line; do
  size=${line%% *}
  file=${line#* }
  result=$("$probe" "$file" 2>/dev/null | sed -n 's/^{"result": \([0-9]*\).*/\1/p' || true)
  p=$(time_runs "$probe" "$file")
  q=$(time_runs qpdf --check "$file")
  total_probe=$((total_probe + p))
  total_qpdf=$((total_qpdf + q))
  printf '%-60s %10d %6s %12.1f %12.1f %7.2f\n' "$(basename "$file" | cut -c1-60)" "$size" "${result:-?}" \
    "$(echo "$p / $runs / 1000000" | bc -l)" "$(echo "$q / $runs / 1000000" | bc -l)" "$(echo "$p / $q" | bc -l)"
done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -printf '%s %p\n' 2>/dev/null | sort -rn | head -n "$count")

printf '%-60s %10s %6s %12.1f %12.1f %7.2f\n' "total (per run)" "" "" \
  "$(echo "$total_probe / $runs / 1000000" | bc -l)" "$(echo "$total_qpdf / $runs / 1000000" | bc -l)" \
  "$(echo "$total_probe / $total_qpdf" | bc -l)"
echo "ratio = probe time / qpdf --check time; below 1 the probe is faster."
echo "result 1: the classic reader gave up (cross-reference stream, encryption, unreadable table)."
