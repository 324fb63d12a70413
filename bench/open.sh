#!/usr/bin/env bash
# Benchmark, not a test: times opening the largest corpus files with the probe (Release build,
# --no-content: page content is decoded on first use, so nothing beyond the opening runs) and
# `qpdf --check` on the same files, alternated run by run, and prints the time ratio per file and
# in total (medians). Then the page-1 DXF export (`halvora in.pdf out.dxf`) of the long manual
# against the same export of its page 1 alone: a long document opens in little more time than a
# short one.
#   bench/open.sh [COUNT]          the COUNT largest files (default 10), each run RUNS times (default 5)
#   RUNS=10 bench/open.sh 20
#   MANUAL_PAGES=1321 bench/open.sh  pages of the manual (default 1321), built by
#                                  bench/many_pages.py (see bench/common.sh)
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
cmake --build "$build" --target probe halvora -j3 >/dev/null
probe="$build/tests/tools/probe"
exe="$build/halvora"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-open-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home" HOME="$work/home" HALVORA_DATA_DIR="$work/data"
mkdir -p "$HALVORA_DATA_DIR"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" -noconfig >/dev/null 2>&1 || true

# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

echo "load before: $(load); medians of $runs runs, the probe and qpdf alternated"
printf '%-60s %10s %6s %12s %12s %7s\n' "file" "bytes" "result" "probe ms" "qpdf ms" "ratio"
total_probe=0
total_qpdf=0
while IFS= read -r line; do
  size=${line%% *}
  file=${line#* }
  result=$("$probe" --no-content "$file" 2>/dev/null | sed -n 's/^{"result": \([0-9]*\).*/\1/p' || true)
  read -r p _ _ q _ _ < <(alternate "$runs" "$probe" --no-content "$file" -- qpdf --check "$file")
  total_probe=$(awk -v a="$total_probe" -v b="$p" 'BEGIN { print a + b }')
  total_qpdf=$(awk -v a="$total_qpdf" -v b="$q" 'BEGIN { print a + b }')
  printf '%-60s %10d %6s %12.1f %12.1f %7s\n' "$(basename "$file" | cut -c1-60)" "$size" "${result:-?}" \
    "$(awk -v a="$p" 'BEGIN { print a * 1000 }')" "$(awk -v a="$q" 'BEGIN { print a * 1000 }')" "$(ratio "$p" "$q")"
done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn | head -n "$count")

printf '%-60s %10s %6s %12.1f %12.1f %7s\n' "total (medians)" "" "" "$(awk -v a="$total_probe" 'BEGIN { print a * 1000 }')" \
  "$(awk -v a="$total_qpdf" 'BEGIN { print a * 1000 }')" "$(ratio "$total_probe" "$total_qpdf")"
echo "ratio = probe time / qpdf --check time; below 1 the probe is faster."
echo "result 1: the classic reader gave up (cross-reference stream, encryption, unreadable table)."

# The long manual of bench/common.sh against its page 1 extracted to a one-page file: the page-1
# DXF export, medians of RUNS alternated runs. Goal: at most 1.5 times the page alone, in time and
# memory.
manual=$(manual_pdf) || { echo "open.sh: no multi-page file in the corpus" >&2; exit 0; }
qpdf --empty --pages "$manual" 1 -- "$work/one.pdf"
echo
echo "page-1 DXF export of the manual ($(qpdf --show-npages "$manual") pages, from $(basename "$(cat "$work/manual.source")"))" \
  "against its page 1 alone; load before: $(load)"
read -r lt lm _ ot om _ < <(alternate "$runs" "$exe" "$manual" "$work/long.dxf" -- "$exe" "$work/one.pdf" "$work/one.dxf")
printf '%-24s %10s %10s %10s\n' "document" "seconds" "peak KB" "bytes"
printf '%-24s %10s %10s %10s\n' "manual" "$lt" "$lm" "$(stat -c %s "$manual")"
printf '%-24s %10s %10s %10s\n' "page 1 alone" "$ot" "$om" "$(stat -c %s "$work/one.pdf")"
cmp -s "$work/long.dxf" "$work/one.dxf" && same="byte-identical" || same="DIFFERENT"
echo "ratio time $(ratio "$lt" "$ot"), memory $(ratio "$lm" "$om") (goal <= 1.5); the two DXF files are $same"
echo "load after: $(load)"
