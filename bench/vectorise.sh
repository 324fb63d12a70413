#!/usr/bin/env bash
# Benchmark, not a test: the vectoriser (the vectorise test tool, Release build) against potrace on
# pages rendered by `pdftoppm -r 200 -gray` (PNG for us, PGM for potrace): the drawing script's
# page, samples/drawing.pdf and page 1 of the corpus drawings that bench/dxf.sh ranks (the files
# whose page 1 gives the most DXF vertices). Per picture: time and nodes of outline mode at d = 1
# against `potrace -b geojson -a 0` (its polygon nodes; times are CPU seconds, the least of three
# runs, including reading the picture), with the fill-back difference of both
# (vector_oracle.py); goals at most 5 x potrace's time and 1.5 x its nodes. Mid-line and arc modes
# are timed alone.
#   bench/vectorise.sh [COUNT]          the COUNT corpus drawings with the most vertices (default 5)
#   bench/vectorise.sh COUNT FILE...    these files only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
dpi=${DPI:-200}
count=${1:-5}
[ $# -gt 0 ] && shift
python=/usr/bin/python3
oracle="$root/tests/integration/vector_oracle.py"
for tool in potrace pdftoppm; do
  command -v "$tool" >/dev/null || { echo "vectorise.sh: needs $tool (scripts/setup installs it)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "vectorise.sh: needs /usr/bin/time (package time)" >&2; exit 1; }

# HALVORA_BENCH_EXE and HALVORA_BENCH_VECTORISE name ready Release builds of the two programs.
exe=${HALVORA_BENCH_EXE:-}
vectorise=${HALVORA_BENCH_VECTORISE:-}
if [ -z "$exe" ] || [ -z "$vectorise" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target halvora vectorise -j2 >/dev/null
  exe=${exe:-$build/halvora}
  vectorise=${vectorise:-$build/tests/tools/vectorise}
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home" HOME="$work/home" HALVORA_DATA_DIR="$work/data"
mkdir -p "$HALVORA_DATA_DIR"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" -noconfig >/dev/null 2>&1 || true

# The least CPU seconds (user and system) of RUNS runs (default 3), or "fail": on a shared machine
# the processor time of a one-thread program says more than the elapsed time.
measure() {
  local best="" i
  for ((i = 0; i < ${RUNS:-3}; i++)); do
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" </dev/null >"$work/out" 2>/dev/null || { echo fail; return; }
    best=$(tail -1 "$work/time" | awk -v a="$best" '{ b = $1 + $2; print (a == "" || b < a + 0) ? b : a }')
  done
  echo "$best"
}
json() { sed -n "s/.*\"$1\": \([0-9.]*\).*/\1/p" "$work/out"; }
# The share of black pixels that differ when the outlines are filled back.
share() {
  { "$python" "$oracle" outlines "$1" "$2" --deviation 1 --max-share 1 2>/dev/null || true; } |
    sed -n 's/.*(\([0-9.]*%\)).*/\1/p'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "fail") printf "%.2f", a / b; else print "-" }'; }

files=("$root/tests/fixtures/vector/drawings.pdf" "$root/samples/drawing.pdf")
if [ $# -gt 0 ]; then
  files+=("$@")
elif [ -d "$corpus" ]; then
  ranked="$work/ranked"
  : >"$ranked"
  for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
    timeout 120 "$exe" "$f" "$work/rank.dxf" >/dev/null 2>&1 || continue
    n=$(grep -c '^VERTEX' "$work/rank.dxf" || true)
    [ "$n" -gt 0 ] && printf '%s\t%s\n' "$n" "$f" >>"$ranked"
    rm -f "$work/rank.dxf"
  done
  while IFS=$'\t' read -r _ f; do files+=("$f"); done < <(sort -rn "$ranked" | head -n "$count")
fi

printf '%-36s %9s %7s %7s %7s %6s %7s %7s %6s %8s %8s %7s %7s\n' picture pixels ours potrace t-ratio \
  nodes p-nodes n-ratio "" fill fill-p mid arcs
for f in "${files[@]}"; do
  name=$(basename "$f" .pdf)
  pdftoppm -r "$dpi" -gray -png -f 1 -l 1 -singlefile "$f" "$work/p" 2>/dev/null || continue
  pdftoppm -r "$dpi" -gray -f 1 -l 1 -singlefile "$f" "$work/p" 2>/dev/null
  t=$(measure "$vectorise" "$work/p.png" "$work/o.dxf" --deviation 1)
  nodes=$(json vertices); w=$(json width); h=$(json height)
  pt=$(measure potrace -b geojson -a 0 -o "$work/p.json" "$work/p.pgm")
  # Nodes of potrace's rings, without the repeated first point of each ring.
  pnodes=$("$python" -c 'import json, sys
rings = [r for f in json.load(open(sys.argv[1]))["features"] for p in
         (f["geometry"]["coordinates"] if f["geometry"]["type"] == "MultiPolygon" else [f["geometry"]["coordinates"]])
         for r in p]
print(sum(len(r) - 1 for r in rings))' "$work/p.json")
  fill=$(share "$work/p.png" "$work/o.dxf")
  fillp=$(share "$work/p.png" "$work/p.json")
  mt=$(measure "$vectorise" "$work/p.png" "$work/m.dxf" --midlines --deviation 1)
  at=$(measure "$vectorise" "$work/p.png" "$work/a.dxf" --arcs --arc-deviation 1)
  printf '%-36s %9s %7s %7s %7s %6s %7s %7s %6s %8s %8s %7s %7s\n' "${name:0:36}" "${w}x${h}" "$t" "$pt" \
    "$(ratio "$t" "$pt")" "$nodes" "$pnodes" "$(ratio "$nodes" "$pnodes")" "" "$fill" "$fillp" "$mt" "$at"
done
