#!/usr/bin/env bash
# Benchmark, not a test: the text of every page of a document through the probe's --text (Release
# build) beside `mutool draw -F txt` and `pdftotext`, with the time and the peak memory of each.
# The documents are the largest multi-page corpus files, the multi-page file with the most text,
# and long documents built from that one by bench/many_pages.py (its pages repeated, each with
# content streams of its own and shared resources, as in a long manual).
#   bench/text.sh [COUNT]          the COUNT largest multi-page corpus files (default 3)
#   PAGES="140 1321" bench/text.sh the page counts of the long documents (default "1321")
#   bench/text.sh COUNT FILE...    these files instead of the corpus files and long documents
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-3}
[ $# -gt 0 ] && shift
pages=${PAGES:-1321}

for tool in mutool pdftotext qpdf; do
  command -v "$tool" >/dev/null || { echo "text.sh: $tool is not installed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "text.sh: needs /usr/bin/time (package time)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target probe -j3 >/dev/null
probe="$build/tests/tools/probe"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-text-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

files=()
if [ $# -gt 0 ]; then
  files=("$@")
else
  [ -d "$corpus" ] || { echo "text.sh: no corpus at $corpus" >&2; exit 1; }
  # The largest files with more than one page.
  while IFS= read -r line; do
    file=${line#* }
    n=$(qpdf --show-npages "$file" 2>/dev/null) || n=0
    [ "${n:-0}" -gt 1 ] && files+=("$file")
    [ ${#files[@]} -ge "$count" ] && break
  done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn)
  # Long documents from the multi-page file with the most text among the larger ones: a manual.
  best=""
  most=0
  while IFS= read -r line; do
    file=${line#* }
    n=$(qpdf --show-npages "$file" 2>/dev/null) || n=0
    [ "${n:-0}" -gt 1 ] || continue
    chars=$(pdftotext -q "$file" - 2>/dev/null | tr -d '[:space:]' | wc -c)
    if [ "$chars" -gt "$most" ]; then best=$file; most=$chars; fi
  done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn | head -n 60)
  if [ -n "$best" ]; then
    files+=("$best")
    for n in $pages; do
      /usr/bin/python3 "$root/bench/many_pages.py" "$best" "$n" "$work/$(basename "$best" .pdf)-x$n.pdf"
      files+=("$work/$(basename "$best" .pdf)-x$n.pdf")
    done
  fi
fi

# Seconds, peak kilobytes and CPU seconds (user + system) of one run. On a shared machine the CPU
# seconds compare better than the elapsed ones.
measure() {
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" </dev/null >/dev/null 2>&1 || true
  tail -1 "$work/time" | awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }'
}

printf '%-40s %5s %8s %8s %8s %8s %8s %9s %9s %9s %6s %6s\n' file pages "probe s" "cpu s" "mutool s" "cpu s" \
  "p2t s" "probe KB" "mutool KB" "p2t KB" "c/mu" "m/mu"
for f in "${files[@]}"; do
  n=$(qpdf --show-npages "$f" 2>/dev/null) || n="?"
  read -r ht hm hc < <(measure "$probe" --text "$f")
  read -r mt mm mc < <(measure mutool draw -q -F txt -o "$work/mu.txt" "$f")
  read -r pt pm _ < <(measure pdftotext -q "$f" "$work/p2t.txt")
  printf '%-40s %5s %8s %8s %8s %8s %8s %9s %9s %9s %6.2f %6.2f\n' "$(basename "$f" | cut -c1-40)" "$n" "$ht" "$hc" \
    "$mt" "$mc" "$pt" "$hm" "$mm" "$pm" "$(echo "$hc / ($mc + 0.001)" | bc -l)" "$(echo "$hm / $mm" | bc -l)"
done
echo "c/mu, m/mu: the probe's CPU time and peak memory over mutool's; at or below 1 the goal is met."
