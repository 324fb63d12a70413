#!/usr/bin/env bash
# Benchmark, not a test: "Read in all page icons" of the "Pages" tab (through the gestures test
# program, Release build, offscreen) on the corpus's longest documents against
# `mutool draw -w 64 -h 64` on the same pages; the goal is at most 1.5 times mutool's time a page.
#   bench/thumbnails.sh [COUNT]     the COUNT documents with the most pages (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-5}

command -v mutool >/dev/null || { echo "thumbnails.sh: mutool is not installed" >&2; exit 1; }
command -v pdfinfo >/dev/null || { echo "thumbnails.sh: pdfinfo is not installed" >&2; exit 1; }
[ -d "$corpus" ] || { echo "thumbnails.sh: no corpus at $corpus" >&2; exit 1; }
exe=${HALVORA_BENCH_GESTURE:-}
if [ -z "$exe" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target gesture -j2 >/dev/null
  exe=$build/tests/tools/gesture
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-thumbs-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The documents with the most pages, unencrypted (an encrypted one would wait for its password).
for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
  grep -aq /Encrypt "$f" && continue
  n=$(timeout 20 pdfinfo "$f" 2>/dev/null | awk '/^Pages:/ { print $2 }') || true
  if [ -n "${n:-}" ]; then echo "$n $f"; fi
done | sort -rn | head -n "$count" >"$work/files"

now_ms() { date +%s%3N; }
printf '%-48s %6s %12s %12s %7s\n' file pages ours-ms/page mutool-ms/page ratio
worst=0
while read -r pages file; do
  echo "tool ReadinAllTumbsAction" >"$work/script"
  if ! timeout 600 "$exe" "$file" - --times "$work/times" <"$work/script" >/dev/null 2>&1; then
    echo "thumbnails.sh: the gestures program failed on $file" >&2
    continue
  fi
  ours=$(awk '$1 == "tool" { print $2 }' "$work/times")
  start=$(now_ms)
  mutool draw -q -w 64 -h 64 -F png -o "$work/m%d.png" "$file" >/dev/null 2>&1 || true
  ref=$(( $(now_ms) - start ))
  rm -f "$work"/m*.png
  line=$(awk -v o="$ours" -v r="$ref" -v p="$pages" 'BEGIN {
    op = o / p; rp = r / p; if (rp <= 0) rp = 0.001
    printf "%12.2f %12.2f %7.2f", op, rp, op / rp }')
  printf '%-48s %6s %s\n' "${file#"$corpus"/}" "$pages" "$line"
  ratio=$(awk '{ print $NF }' <<<"$line")
  worst=$(awk -v a="$worst" -v b="$ratio" 'BEGIN { print (b > a) ? b : a }')
done <"$work/files"
awk -v w="$worst" 'BEGIN { exit !(w <= 1.5) }' || { echo "thumbnails.sh: above the goal of 1.5 times mutool ($worst)" >&2; exit 1; }
