#!/usr/bin/env bash
# Benchmark, not a test: times opening the largest corpus files with the probe (Release build,
# --no-content: page content is decoded on first use, so nothing beyond the opening runs) and
# `qpdf --check` on the same files, and prints the time ratio per file and in total. Then the
# page-1 DXF export (`halvora in.pdf out.dxf`) of a long document against the same export of a
# one-page document: a long document opens in little more time than a short one.
#   bench/open.sh [COUNT]          the COUNT largest files (default 10), each run RUNS times (default 5)
#   RUNS=10 bench/open.sh 20
#   PAGES=1321 bench/open.sh       pages of the long document (default 1321), built by
#                                  bench/many_pages.py from the largest multi-page corpus file
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-10}
runs=${RUNS:-5}
pages=${PAGES:-1321}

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
"$exe" -noconfig >/dev/null 2>&1 || true

now_ns() { date +%s%N; }

# Total nanoseconds of $runs runs of the given command; its output and status are ignored.
time_runs() {
  local start end i
  start=$(now_ns)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(now_ns)
  echo $((end - start))
}

ms() { echo "$1 / $runs / 1000000" | bc -l; }

printf '%-60s %10s %6s %12s %12s %7s\n' "file" "bytes" "result" "probe ms" "qpdf ms" "ratio"
total_probe=0
total_qpdf=0
while IFS= read -r line; do
  size=${line%% *}
  file=${line#* }
  result=$("$probe" --no-content "$file" 2>/dev/null | sed -n 's/^{"result": \([0-9]*\).*/\1/p' || true)
  p=$(time_runs "$probe" --no-content "$file")
  q=$(time_runs qpdf --check "$file")
  total_probe=$((total_probe + p))
  total_qpdf=$((total_qpdf + q))
  printf '%-60s %10d %6s %12.1f %12.1f %7.2f\n' "$(basename "$file" | cut -c1-60)" "$size" "${result:-?}" \
    "$(ms "$p")" "$(ms "$q")" "$(echo "$p / $q" | bc -l)"
done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn | head -n "$count")

printf '%-60s %10s %6s %12.1f %12.1f %7.2f\n' "total (per run)" "" "" "$(ms "$total_probe")" "$(ms "$total_qpdf")" \
  "$(echo "$total_probe / $total_qpdf" | bc -l)"
echo "ratio = probe time / qpdf --check time; below 1 the probe is faster."
echo "result 1: the classic reader gave up (cross-reference stream, encryption, unreadable table)."

# The long document: the largest corpus file with more than one page, repeated to $pages pages.
source=""
while IFS= read -r line; do
  file=${line#* }
  n=$(qpdf --show-npages "$file" 2>/dev/null) || n=0
  if [ "${n:-0}" -gt 1 ]; then source=$file; break; fi
done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn)
[ -n "$source" ] || { echo "open.sh: no multi-page file in the corpus" >&2; exit 0; }
/usr/bin/python3 "$root/bench/many_pages.py" "$source" "$pages" "$work/long.pdf"
qpdf --empty --pages "$source" 1 -- "$work/one.pdf"

echo
echo "page-1 DXF export, $(basename "$source") as one page and repeated to $pages pages:"
printf '%-24s %10s %8s %12s %12s\n' "document" "bytes" "pages" "export ms" "qpdf ms"
for doc in one long; do
  f="$work/$doc.pdf"
  p=$(time_runs "$exe" "$f" "$work/$doc.dxf")
  q=$(time_runs qpdf --check "$f")
  printf '%-24s %10d %8s %12.1f %12.1f\n' "$doc.pdf" "$(stat -c %s "$f")" "$(qpdf --show-npages "$f")" "$(ms "$p")" "$(ms "$q")"
done
