#!/usr/bin/env bash
# Benchmark, not a test: `halvora in.pdf out.dxf` (Release build) against `pstoedit -f dxf_s` on
# page 1 of the drawings of the corpus (the files whose page 1 gives the most DXF vertices), with
# the time ratio and the peak memory of both per file: medians of RUNS runs (default 3), the two
# programs alternated run by run. Goal: halvora at least 10 times faster on every drawing.
#   bench/dxf.sh [COUNT]           the COUNT drawings with the most vertices (default 10)
#   bench/dxf.sh COUNT FILE...     these files only, without ranking the corpus
#   HALVORA_BENCH_BUILD=DIR ...    the halvora program of a ready Release build, not rebuilt
#
# Both sides do the same work: halvora's command line exports the current page after opening,
# page 1 (the options are the defaults, "Export only current page": HOME is a fresh folder, so no
# stored options can switch to all pages), and pstoedit gets -page 1. Ghostscript 10's new PDF
# interpreter does not draw through the PostScript operators that pstoedit hooks, so pstoedit
# then writes an empty drawing in a fraction of its real time; the script runs it with the
# legacy interpreter (-dNEWPDF=false) and prints the entities each side wrote, so an empty
# baseline shows as "empty" instead of as a ratio (the counts differ by kind: halvora writes a
# polyline per path, pstoedit a line per segment). Peak memory is the largest resident size of
# the process or of a child it waited for (pstoedit's is Ghostscript's).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-10}
[ $# -gt 0 ] && shift

[ -d "$corpus" ] || { echo "dxf.sh: no corpus at $corpus" >&2; exit 1; }
if ! command -v pstoedit >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends pstoedit >/dev/null
fi
[ -x /usr/bin/time ] || { echo "dxf.sh: needs /usr/bin/time (package time)" >&2; exit 1; }

# A build named by HALVORA_BENCH_BUILD is used as it is (another checkout's, say); the default one
# is configured and brought up to date.
if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target halvora -j3 >/dev/null
fi
exe="$build/halvora"
[ -x "$exe" ] || { echo "dxf.sh: no halvora program in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home" HOME="$work/home"
# A program folder of its own: the first run writes its "translate.dat" with every message, as
# the installed file holds them, so that no measured run spends its start adding messages to a
# missing dictionary (and rewriting it once per message).
export HALVORA_DATA_DIR="$work/data"
mkdir -p "$HALVORA_DATA_DIR"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" -noconfig >/dev/null 2>&1 || true

psargs=()
gsmajor=$(gs --version 2>/dev/null | cut -d. -f1 || echo 0)
[ "${gsmajor:-0}" -ge 10 ] && psargs=(-psarg -dNEWPDF=false)

# Entities of a DXF file (the type line after each group code 0).
entities() { grep -c -E $'^(LINE|POLYLINE|LWPOLYLINE|SPLINE|ARC|CIRCLE|TEXT)\r?$' "$1" || true; }

ranked="$work/ranked"
: >"$ranked"
if [ $# -gt 0 ]; then
  for f in "$@"; do printf '0\t%s\n' "$f" >>"$ranked"; done
else
  # Rank the corpus by the vertices of its page-1 drawing.
  for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
    "$exe" "$f" "$work/rank.dxf" >/dev/null 2>&1 || continue
    n=$(grep -c '^VERTEX' "$work/rank.dxf" || true)
    [ "$n" -gt 0 ] && printf '%s\t%s\n' "$n" "$f" >>"$ranked"
  done
fi

runs=${RUNS:-3}
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

[ -s "$HALVORA_DATA_DIR/translate.dat" ] || echo "dxf.sh: note: no translate.dat was written; every run adds its messages" >&2
echo "load before: $(load)"
printf '%-40s %8s %8s %8s %8s %8s %7s %9s %9s\n' file h-ents ps-ents halvora pstoedit ratio "mem<ps" "mem(KB)" "ps-mem(KB)"
sort -rn "$ranked" >"$ranked.sorted"
head -n "$count" "$ranked.sorted" >"$ranked.top"
while IFS=$'\t' read -r _ f; do
  rm -f "$work/h.dxf" "$work/p.dxf"
  read -r ht hm _ pt pm _ < <(alternate "$runs" "$exe" "$f" "$work/h.dxf" -- \
    pstoedit -q "${psargs[@]}" -f dxf_s -page 1 "$f" "$work/p.dxf")
  he=0; pe=0
  [ -f "$work/h.dxf" ] && he=$(entities "$work/h.dxf")
  [ -f "$work/p.dxf" ] && pe=$(entities "$work/p.dxf")
  if [ "$pe" -eq 0 ]; then
    ratio=empty
  else
    ratio=$(awk -v a="$ht" -v b="$pt" 'BEGIN { if (a > 0) printf "%.1f", b / a; else print "inf" }')
  fi
  memok=$(awk -v a="$hm" -v b="$pm" 'BEGIN { print (a < b) ? "yes" : "no" }')
  name=${f#"$corpus"/}
  printf '%-40s %8s %8s %8s %8s %8s %7s %9s %9s\n' "$name" "$he" "$pe" "$ht" "$pt" "$ratio" "$memok" "$hm" "$pm"
done <"$ranked.top"
echo "ratio = pstoedit time / halvora time (goal >= 10); load after: $(load)"
