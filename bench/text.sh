#!/usr/bin/env bash
# Benchmark, not a test: the text of every page of a document as "Export as text file..." writes it
# (ExportTextFile through the exports program, Release build) beside `pdftotext` and
# `mutool draw -F txt`, with the time and the peak memory of each: medians of RUNS runs (default
# 3), the three programs alternated run by run. Goal: at most pdftotext's time and memory.
# The first row is a one-page drawing without text: what each program costs before its work.
# The documents are the largest multi-page corpus files, the multi-page file with the most text,
# and long documents built from that one by bench/many_pages.py (its pages repeated, each with
# content streams of its own and shared resources, as in a long manual).
#   bench/text.sh [COUNT]          the COUNT largest multi-page corpus files (default 3)
#   PAGES="140 1321" bench/text.sh the page counts of the long documents (default "1321")
#   bench/text.sh COUNT FILE...    these files instead of the corpus files and long documents
#   HALVORA_BENCH_BUILD=DIR ...    the exports program of a ready Release build, not rebuilt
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

# A build named by HALVORA_BENCH_BUILD is used as it is (another checkout's, say); the default one
# is configured and brought up to date.
if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target exports -j3 >/dev/null
fi
exports="$build/tests/tools/exports"
[ -x "$exports" ] || { echo "text.sh: no exports program in $build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-text-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

files=("$root/tests/fixtures/exports/paths.pdf")
if [ $# -gt 0 ]; then
  files+=("$@")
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
  if best=$(most_text_pdf); then
    files+=("$best")
    for n in $pages; do
      /usr/bin/python3 "$root/bench/many_pages.py" "$best" "$n" "$work/$(basename "$best" .pdf)-x$n.pdf"
      files+=("$work/$(basename "$best" .pdf)-x$n.pdf")
    done
  fi
fi

runs=${RUNS:-3}

# Medians of the three commands "exports ... text", "mutool" and "pdftotext" on file $1, alternated.
three() {
  : >"$work/.p"; : >"$work/.m"; : >"$work/.t"
  for ((i = 0; i < runs; i++)); do
    measure "$exports" "$1" text "$work/ours.txt" >>"$work/.p"
    measure mutool draw -q -F txt -o "$work/mu.txt" "$1" >>"$work/.m"
    measure pdftotext -q "$1" "$work/p2t.txt" >>"$work/.t"
  done
  local f
  for f in "$work/.p" "$work/.m" "$work/.t"; do
    printf '%s %s %s ' "$(cut -d' ' -f1 "$f" | median)" "$(cut -d' ' -f2 "$f" | median)" "$(cut -d' ' -f3 "$f" | median)"
  done
  echo
}

echo "load before: $(load)"
printf '%-40s %5s %8s %8s %8s %8s %8s %9s %9s %9s %6s %6s %6s\n' file pages "ours s" "mutool s" "p2t s" "ours cpu" \
  "p2t cpu" "ours KB" "mutool KB" "p2t KB" "t/p2t" "m/p2t" "c/mu"
for f in "${files[@]}"; do
  n=$(qpdf --show-npages "$f" 2>/dev/null) || n="?"
  read -r ht hm hc mt mm mc pt pm pc < <(three "$f")
  printf '%-40s %5s %8s %8s %8s %8s %8s %9s %9s %9s %6s %6s %6s\n' "$(basename "$f" | cut -c1-40)" "$n" "$ht" "$mt" "$pt" "$hc" \
    "$pc" "$hm" "$mm" "$pm" "$(ratio "$ht" "$pt")" "$(ratio "$hm" "$pm")" "$(ratio "$hc" "$mc")"
done
echo "t/p2t, m/p2t: our time and peak memory over pdftotext's (goal <= 1); c/mu: our CPU time over mutool's."
echo "load after: $(load)"
