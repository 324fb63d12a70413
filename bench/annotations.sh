#!/usr/bin/env bash
# Benchmark, not a test: the corpus files with the most annotations, opened by the probe
# (Release build, --no-content) with the reading of annotations and form fields on and off; the
# goal is that reading adds at most half to the opening. Then the annotated pages of the same files
# (at most PAGES per file, default 5) painted at 72 dpi with their annotations by the render tool
# against `pdftoppm -r 72`; the goal is at most 1.5 times pdftoppm's time.
#   bench/annotations.sh [COUNT]    the COUNT files with the most annotations (default 10),
#                                   each opening run RUNS times (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-10}
runs=${RUNS:-5}
python=/usr/bin/python3

if [ ! -d "$corpus" ]; then
  echo "annotations.sh: no corpus at $corpus" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target probe render -j3 >/dev/null
probe="$build/tests/tools/probe"
render="$build/tests/tools/render"
maxpages=${PAGES:-5}

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-annots-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Annotation records of a file as the probe reads them (0 when it does not open).
records() {
  timeout 120 "$probe" --annotations --no-content "$1" 2>/dev/null |
    "$python" -c 'import json,sys
try:
    d = json.load(sys.stdin)
    print(sum(len(p.get("annotations", [])) for p in d["pages"]))
except Exception:
    print(0)' || echo 0
}

now_ns() { date +%s%N; }
time_runs() {
  local start end i
  start=$(now_ns)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(now_ns)
  echo $((end - start))
}

# Candidates: files whose bytes name annotations or hide them in object streams.
for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
  if grep -qa -e '/Annots' -e '/ObjStm' "$f"; then
    n=$(records "$f")
    if [ "$n" -gt 0 ]; then echo "$n $f"; fi
  fi
done | sort -rn >"$work/ranked"
head -n "$count" "$work/ranked" >"$work/files"

printf '%-50s %8s %10s %10s %7s\n' "file" "annots" "on ms" "off ms" "added"
total_on=0
total_off=0
while read -r n file; do
  on=$(time_runs "$probe" --no-content "$file")
  off=$(time_runs "$probe" --no-content --no-annotations "$file")
  total_on=$((total_on + on))
  total_off=$((total_off + off))
  printf '%-50s %8d %10.1f %10.1f %6.0f%%\n' "$(basename "$file" | cut -c1-50)" "$n" \
    "$(echo "$on / $runs / 1000000" | bc -l)" "$(echo "$off / $runs / 1000000" | bc -l)" \
    "$(echo "($on - $off) * 100 / $off" | bc -l)"
done <"$work/files"
printf '%-50s %8s %10.1f %10.1f %6.0f%%   (goal: at most 50%%)\n' "total" "" \
  "$(echo "$total_on / $runs / 1000000" | bc -l)" "$(echo "$total_off / $runs / 1000000" | bc -l)" \
  "$(echo "($total_on - $total_off) * 100 / $total_off" | bc -l)"

# The annotated pages of a file, one number a line.
annotated_pages() {
  timeout 120 "$probe" --annotations --no-content "$1" 2>/dev/null |
    "$python" -c 'import json,sys
try:
    d = json.load(sys.stdin)
    for i, p in enumerate(d["pages"]):
        if p.get("annotations"): print(i + 1)
except Exception:
    pass' | head -n "$maxpages"
}

paint_ours() {
  local file=$1 p
  shift
  for p in "$@"; do "$render" "$file" --page "$p" --dpi 72 --out "$work/ours.png" --annotations; done
}
paint_poppler() {
  local file=$1 p
  shift
  for p in "$@"; do pdftoppm -q -r 72 -png -cropbox -f "$p" -l "$p" -singlefile "$file" "$work/ref"; done
}

echo
printf '%-50s %6s %10s %12s %7s\n' "file" "pages" "ours ms" "pdftoppm ms" "ratio"
paint_ours_total=0
paint_ref_total=0
while read -r n file; do
  mapfile -t pages < <(annotated_pages "$file")
  [ "${#pages[@]}" -gt 0 ] || continue
  ours=$(time_runs paint_ours "$file" "${pages[@]}")
  ref=$(time_runs paint_poppler "$file" "${pages[@]}")
  paint_ours_total=$((paint_ours_total + ours))
  paint_ref_total=$((paint_ref_total + ref))
  printf '%-50s %6d %10.1f %12.1f %7.2f\n' "$(basename "$file" | cut -c1-50)" "${#pages[@]}" \
    "$(echo "$ours / $runs / 1000000" | bc -l)" "$(echo "$ref / $runs / 1000000" | bc -l)" \
    "$(echo "$ours / $ref" | bc -l)"
done <"$work/files"
if [ "$paint_ref_total" -gt 0 ]; then
  printf '%-50s %6s %10.1f %12.1f %7.2f   (goal: at most 1.5)\n' "total" "" \
    "$(echo "$paint_ours_total / $runs / 1000000" | bc -l)" "$(echo "$paint_ref_total / $runs / 1000000" | bc -l)" \
    "$(echo "$paint_ours_total / $paint_ref_total" | bc -l)"
fi
