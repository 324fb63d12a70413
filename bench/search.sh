#!/usr/bin/env bash
# Benchmark, not a test: "Search in all files of a folder..." over the corpus (Release build,
# the foldersearch tool) against `pdftotext F - | grep -ci WORD` for every PDF file of the same
# tree; the goal is at most 3 times pdftotext's time. Both lists of files with hits are printed
# by count for a look at what each finds.
#   bench/search.sh [WORD]    the word searched (default "the")
#   HALVORA_BENCH_BUILD=dir  a built Release folder (default build/rel, brought up to date)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
word=${1:-the}

if [ ! -d "$corpus" ]; then
  echo "search.sh: no corpus at $corpus" >&2
  exit 1
fi
command -v pdftotext >/dev/null || { echo "search.sh: pdftotext is missing" >&2; exit 1; }

# A folder named by HALVORA_BENCH_BUILD is taken as built; the default one is brought up to date.
if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target foldersearch -j3 >/dev/null
fi
tool="$build/tests/tools/foldersearch"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-search-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

start=$(now_ns)
"$tool" "$corpus" "$word" >"$work/ours" 2>/dev/null || true
ours=$(( ($(now_ns) - start) / 1000000 ))

start=$(now_ns)
find "$corpus" -type f -iname '*.pdf' -print0 | sort -z | while IFS= read -r -d '' f; do
  n=$(timeout 120 pdftotext "$f" - 2>/dev/null | grep -ci -- "$word" || true)
  if [ "${n:-0}" -gt 0 ]; then printf '%s\n' "$f"; fi
done >"$work/peer"
peer=$(( ($(now_ns) - start) / 1000000 ))

files=$(find "$corpus" -type f -iname '*.pdf' | wc -l)
printf 'files searched: %d, word "%s"\n' "$files" "$word"
printf '%-28s %10s %8s\n' "tool" "ms" "hits"
printf '%-28s %10d %8d\n' "halvora folder search" "$ours" "$(wc -l <"$work/ours")"
printf '%-28s %10d %8d\n' "pdftotext | grep -ci" "$peer" "$(wc -l <"$work/peer")"
awk -v a="$ours" -v b="$peer" 'BEGIN { if (b > 0) printf "ratio: %.2f (goal: at most 3)\n", a / b }'
