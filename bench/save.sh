#!/usr/bin/env bash
# Benchmark, not a test: times an open and an unchanged save of the largest corpus files by the
# program (its DECRYPT form, which opens a file and writes it again over itself) against
# `qpdf in.pdf out.pdf` on the same files, in a Release build; prints the times and their ratio.
#   bench/save.sh [COUNT]          the COUNT largest files (default 10), each run RUNS times (default 5)
#   RUNS=10 bench/save.sh 20
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-10}
runs=${RUNS:-5}

if [ ! -d "$corpus" ]; then
  echo "save.sh: no corpus at $corpus" >&2
  exit 1
fi
command -v qpdf >/dev/null || { echo "save.sh: qpdf is not installed" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target halvora -j3 >/dev/null
program="$build/halvora"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-save-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# Nanoseconds of $runs saves of file by the program; each run saves a fresh copy (the copy is
# made outside the timed part). Sets $status to the last run's exit status.
time_program() {
  local file=$1 total=0 start end i
  for ((i = 0; i < runs; i++)); do
    cp "$file" "$work/saved.pdf"
    start=$(now_ns)
    status=0
    "$program" DECRYPT "$work/saved.pdf" >/dev/null 2>&1 || status=$?
    end=$(now_ns)
    total=$((total + end - start))
  done
  echo "$total $status"
}

time_qpdf() {
  local file=$1 start end i
  start=$(now_ns)
  for ((i = 0; i < runs; i++)); do qpdf "$file" "$work/qpdf.pdf" >/dev/null 2>&1 || true; done
  end=$(now_ns)
  echo $((end - start))
}

ms() { echo "$1 / $runs / 1000000" | bc -l; }

printf '%-50s %10s %6s %10s %10s %10s %10s %6s\n' "file" "bytes" "status" "saved" "qpdf out" "save ms" "qpdf ms" "ratio"
total_p=0
total_q=0
while IFS= read -r line; do
  size=${line%% *}
  file=${line#* }
  read -r p status < <(time_program "$file")
  q=$(time_qpdf "$file")
  total_p=$((total_p + p))
  total_q=$((total_q + q))
  printf '%-50s %10d %6s %10d %10d %10.1f %10.1f %6.2f\n' "$(basename "$file" | cut -c1-50)" "$size" "$status" \
    "$(stat -c %s "$work/saved.pdf")" "$(stat -c %s "$work/qpdf.pdf" 2>/dev/null || echo 0)" \
    "$(ms "$p")" "$(ms "$q")" "$(echo "$p / $q" | bc -l)"
done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn | head -n "$count")

printf '%-50s %10s %6s %10s %10s %10.1f %10.1f %6.2f\n' "total (per run)" "" "" "" "" "$(ms "$total_p")" \
  "$(ms "$total_q")" "$(echo "$total_p / $total_q" | bc -l)"
echo "ratio = program open+save time / qpdf in.pdf out.pdf time; at or below 1 the goal is met."
echo "status: exit status of the program's run (0 = saved); sizes are of the last saved file of each."
