#!/usr/bin/env bash
# Benchmark, not a test: "Highlight keywords" with ten keywords on the corpus files with the most
# text, against `pdftotext FILE - | grep -o -i KEYWORD | wc -l` per keyword, in a Release build.
# Prints per file both times and the marks against grep's counts (grep counts every occurrence,
# the command one per text object, so ours are at most theirs), then the totals and the goal: at
# most 3 times pdftotext's time.
#   bench/highlight.sh [COUNT]      the COUNT files with the most text (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-5}
keywords=(the and of to in is for that with page)

[ -d "$corpus" ] || { echo "highlight.sh: no corpus at $corpus" >&2; exit 1; }
command -v pdftotext >/dev/null || { echo "highlight.sh: pdftotext is not installed" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target highlight -j3 >/dev/null
program="$build/tests/tools/highlight"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-highlight-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
now_ns() { date +%s%N; }

# The files with the most extracted text.
while IFS= read -r f; do
  n=$(timeout 20 pdftotext "$f" - 2>/dev/null | wc -c || true)
  printf '%s %s\n' "${n:-0}" "$f"
done < <(find "$corpus" -type f -name '*.pdf') | sort -rn | head -n "$count" >"$work/ranked"

printf '%-52s %9s %9s %9s %9s\n' file chars ours_s grep_s marks/grep
t_ours=0 t_theirs=0
while read -r chars f; do
  a=$(now_ns)
  timeout 600 "$program" "$f" "${keywords[@]}" >"$work/ours" 2>/dev/null || true
  b=$(now_ns)
  found=0
  for k in "${keywords[@]}"; do
    c=$(pdftotext "$f" - 2>/dev/null | grep -o -i -- "$k" | wc -l)
    found=$((found + c))
  done
  d=$(now_ns)
  marks=$(awk '{s += $2} END {print s + 0}' "$work/ours")
  t_ours=$((t_ours + b - a)); t_theirs=$((t_theirs + d - b))
  printf '%-52s %9d %9.3f %9.3f %9s\n' "${f#$corpus/}" "$chars" "$(echo "($b - $a)/1000000000" | bc -l)" \
    "$(echo "($d - $b)/1000000000" | bc -l)" "$marks/$found"
done <"$work/ranked"
printf 'total: ours %.3f s, pdftotext and grep %.3f s\n' "$(echo "$t_ours/1000000000" | bc -l)" \
  "$(echo "$t_theirs/1000000000" | bc -l)"
printf 'goal: time %.2f x pdftotext and grep (goal <= 3)\n' "$(echo "$t_ours/$t_theirs" | bc -l)"
