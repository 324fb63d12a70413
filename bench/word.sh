#!/usr/bin/env bash
# Benchmark, not a test: the word tool (Release build) converting each Word fixture to PDF
# against LibreOffice (soffice --headless --convert-to pdf) on the same file, and against one
# soffice call for all files. Goal: at least 5 times faster per file, and all files together
# faster than the single soffice call.
#   bench/word.sh [FILE.doc ...]   default: tests/fixtures/word/*.doc; each run RUNS times (3),
#                                  the best time kept
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
runs=${RUNS:-3}
command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target word -j3 >/dev/null
tool="$build/tests/tools/word"

files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$root"/tests/fixtures/word/*.doc)

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-word-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A profile of its own: an office suite the user runs is not disturbed, and its first start
# (the profile's creation) is not counted.
profile="-env:UserInstallation=file://$work/profile"
soffice "$profile" --headless --convert-to pdf --outdir "$work/warm" "${files[0]}" >/dev/null 2>&1

now() { date +%s.%N; }
best() {  # seconds of the fastest of $runs runs of the command
  local fastest=""
  for _ in $(seq "$runs"); do
    local start end t
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$fastest" ] || [ "$(echo "$t < $fastest" | bc -l)" = 1 ]; then fastest=$t; fi
  done
  echo "$fastest"
}

printf '%-16s %10s %10s %8s\n' file tool_s soffice_s factor
ours_total=0
worst=""
for f in "${files[@]}"; do
  name=$(basename "$f" .doc)
  t=$(best "$tool" "$f" "$work/$name.pdf")
  s=$(best soffice "$profile" --headless --convert-to pdf --outdir "$work/lo" "$f")
  factor=$(echo "$s / $t" | bc -l)
  ours_total=$(echo "$ours_total + $t" | bc -l)
  if [ -z "$worst" ] || [ "$(echo "$factor < $worst" | bc -l)" = 1 ]; then worst=$factor; fi
  printf '%-16s %10.3f %10.3f %8.1f\n' "$name" "$t" "$s" "$factor"
done
single=$(best soffice "$profile" --headless --convert-to pdf --outdir "$work/all" "${files[@]}")
printf 'all files: tool %.3f s, one soffice call %.3f s\n' "$ours_total" "$single"
printf 'per-file goal (>= 5x): %s (worst %.1fx); total goal: %s\n' \
  "$( [ "$(echo "$worst >= 5" | bc -l)" = 1 ] && echo met || echo missed)" "$worst" \
  "$( [ "$(echo "$ours_total < $single" | bc -l)" = 1 ] && echo met || echo missed)"
