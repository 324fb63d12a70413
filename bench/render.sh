#!/usr/bin/env bash
# Benchmark, not a test: the render tool (Release build) against `mutool draw` at 150 dpi on the
# corpus's largest drawings, the ten page-1s that mutool takes longest for, medians of RUNS runs
# (default 3) with the two programs alternated run by run;
# prints the time ratio per file and in total and the peak memory of both (/usr/bin/time -v),
# then the figures of a hand-made 14,400 x 14,400-point page of paths and text (30,000 x 30,000
# pixels at 150 dpi, painted in bands). Goal: at most 1.5 times mutool's time per page. Runs are
# cut off after a minute.
#   bench/render.sh [COUNT]          the COUNT slowest page-1s (default 10)
#   bench/render.sh COUNT FILE...    these files only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-10}
[ $# -gt 0 ] && shift
[ -x /usr/bin/time ] || { echo "render.sh: needs /usr/bin/time (package time)" >&2; exit 1; }
command -v mutool >/dev/null || { echo "render.sh: needs mutool" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target render -j3 >/dev/null
exe="$build/tests/tools/render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

runs=${RUNS:-3}
# On a shared machine the CPU seconds compare better than the elapsed ones; the ratios are of CPU
# seconds. Runs are cut off after a minute.
export BENCH_LIMIT=60
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

ranked="$work/ranked"
: >"$ranked"
if [ $# -gt 0 ]; then
  for f in "$@"; do printf '0\t%s\n' "$f" >>"$ranked"; done
else
  for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
    read -r _ _ c < <(measure mutool draw -q -r 150 -o "$work/rank.png" "$f" 1)
    printf '%s\t%s\n' "$c" "$f" >>"$ranked"
  done
fi
sort -rn "$ranked" | head -n "$count" >"$ranked.top"

echo "load before: $(load)"
printf '%-44s %8s %8s %8s %8s %7s %10s %10s\n' file "render s" "cpu s" "mutool s" "cpu s" ratio "mem(KB)" "mu-mem(KB)"
total_r=0; total_m=0
while IFS=$'\t' read -r _ f; do
  read -r rt rm rc mt mm mc < <(alternate "$runs" "$exe" "$f" --page 1 --dpi 150 --out "$work/r.png" -- \
    mutool draw -q -r 150 -o "$work/m.png" "$f" 1)
  ratio=$(awk -v a="$rc" -v b="$mc" 'BEGIN{ if (b > 0) printf "%.2f", a/b; else print "-" }')
  printf '%-44s %8s %8s %8s %8s %7s %10s %10s\n' "$(basename "$f")" "$rt" "$rc" "$mt" "$mc" "$ratio" "$rm" "$mm"
  total_r=$(awk -v a="$total_r" -v b="$rc" 'BEGIN{print a+b}')
  total_m=$(awk -v a="$total_m" -v b="$mc" 'BEGIN{print a+b}')
done <"$ranked.top"
printf '%-44s %8s %8s %8s %8s %7s\n' "total (cpu s)" "" "$total_r" "" "$total_m" \
  "$(awk -v a="$total_r" -v b="$total_m" 'BEGIN{ if (b > 0) printf "%.2f", a/b; else print "-" }')"

# The huge page: a grid of lines, circles and a line of text every 200 points.
python3 - "$work/huge.pdf" <<'PY'
import sys
ops = ["0 0 0 RG 1 w"]
for i in range(0, 14401, 200):
    ops.append(f"{i} 0 m {i} 14400 l {0} {i} m 14400 {i} l")
ops.append("S 1 0 0 RG 3 w")
for x in range(100, 14400, 400):
    for y in range(100, 14400, 400):
        ops.append(f"{x+50} {y} m {x+50} {y+27.6} {x+27.6} {y+50} {x} {y+50} c {x-27.6} {y+50} {x-50} {y+27.6} {x-50} {y} c S")
ops.append("BT /F1 24 Tf")
for y in range(150, 14400, 200):
    ops.append(f"1 0 0 1 20 {y} Tm (Row {y}: a hand-made page of paths and text, 14400 x 14400 points) Tj")
ops.append("ET")
content = "\n".join(ops).encode()
objs = [b"<</Type /Catalog /Pages 2 0 R>>", b"<</Type /Pages /Kids [3 0 R] /Count 1>>",
        b"<</Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] /Contents 4 0 R /Resources <</Font <</F1 5 0 R>>>>>>",
        b"<</Length %d>>\nstream\n" % len(content) + content + b"\nendstream",
        b"<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>"]
out = bytearray(b"%PDF-1.4\n"); at = []
for n, body in enumerate(objs, 1):
    at.append(len(out)); out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
x = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for a in at: out += b"%010d 00000 n \n" % a
out += b"trailer\n<</Size %d /Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, x)
open(sys.argv[1], "wb").write(out)
PY
read -r ht hm hc < <(measure "$exe" "$work/huge.pdf" --page 1 --dpi 150 --out "$work/huge.png")
read -r mt mm mc < <(measure mutool draw -q -r 150 -o "$work/huge-mu.png" "$work/huge.pdf" 1)
echo "huge page 14400 x 14400 pt at 150 dpi (30000 x 30000 px): render ${ht} s (cpu ${hc} s), peak ${hm} KB;" \
  "mutool ${mt} s (cpu ${mc} s), peak ${mm} KB"
echo "ratio = CPU seconds / mutool's (goal <= 1.5); load after: $(load)"
