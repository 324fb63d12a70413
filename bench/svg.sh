#!/usr/bin/env bash
# Benchmark, not a test: the SVG export of all pages (the exports test program, Release build)
# against `mutool convert -F svg` and `pdftocairo -svg` on the corpus drawings with the most
# paths (ranked by the path elements of our own export). Goal: at most twice mutool's time and
# faster than pdftocairo.
#   bench/svg.sh [COUNT]           the COUNT largest drawings (default 20)
#   bench/svg.sh COUNT FILE...     these files only
#   HALVORA_BENCH_BUILD=DIR ...    the exports program of a ready Release build, not rebuilt
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-20}
[ $# -gt 0 ] && shift
[ -x /usr/bin/time ] || { echo "svg.sh: needs /usr/bin/time (package time)" >&2; exit 1; }

# HALVORA_BENCH_EXPORTS names a ready program, HALVORA_BENCH_BUILD a ready Release build whose
# program is used as it is; otherwise the default build is configured and brought up to date.
exe=${HALVORA_BENCH_EXPORTS:-}
if [ -z "$exe" ]; then
  if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
    cmake --build "$build" --target exports -j2 >/dev/null
  fi
  exe="$build/tests/tools/exports"
fi
[ -x "$exe" ] || { echo "svg.sh: no exports program at $exe" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds of one run, or "fail".
measure() {
  if /usr/bin/time -f '%e' -o "$work/time" "$@" </dev/null >/dev/null 2>&1; then tail -1 "$work/time"; else echo fail; fi
}

ranked="$work/ranked"
: >"$ranked"
if [ $# -gt 0 ]; then
  for f in "$@"; do printf '0\t%s\n' "$f" >>"$ranked"; done
else
  for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
    rm -rf "$work/rank" && mkdir "$work/rank"
    timeout 120 "$exe" "$f" svg "$work/rank/r.svg" >/dev/null 2>&1 || continue
    n=$(cat "$work/rank"/*.svg 2>/dev/null | grep -c '^<path' || true)
    [ "$n" -gt 0 ] && printf '%s\t%s\n' "$n" "$f" >>"$ranked"
  done
fi

printf '%-50s %8s %8s %8s %10s %8s %8s\n' file paths halvora mutool pdftocairo h/mutool 'h<cairo'
sum_h=0; sum_m=0; sum_c=0
while IFS=$'\t' read -r n f; do
  for d in h m c; do rm -rf "$work/$d" && mkdir "$work/$d"; done
  ht=$(measure "$exe" "$f" svg "$work/h/p.svg")
  mt=$(measure mutool convert -F svg -o "$work/m/p%d.svg" "$f")
  ct=$(measure pdftocairo -svg "$f" "$work/c/p.svg")
  ratio=$(awk -v a="$ht" -v b="$mt" 'BEGIN { if (a != "fail" && b != "fail" && b > 0) printf "%.2f", a / b; else print "-" }')
  faster=$(awk -v a="$ht" -v b="$ct" 'BEGIN { if (a != "fail" && b != "fail") print (a < b) ? "yes" : "no"; else print "-" }')
  printf '%-50s %8s %8s %8s %10s %8s %8s\n' "${f#"$corpus"/}" "$n" "$ht" "$mt" "$ct" "$ratio" "$faster"
  if [ "$ht" != fail ] && [ "$mt" != fail ] && [ "$ct" != fail ]; then
    sum_h=$(awk -v s="$sum_h" -v a="$ht" 'BEGIN { print s + a }')
    sum_m=$(awk -v s="$sum_m" -v a="$mt" 'BEGIN { print s + a }')
    sum_c=$(awk -v s="$sum_c" -v a="$ct" 'BEGIN { print s + a }')
  fi
done < <(sort -rn "$ranked" | head -n "$count")
awk -v h="$sum_h" -v m="$sum_m" -v c="$sum_c" \
  'BEGIN { printf "total: halvora %.2f s, mutool %.2f s, pdftocairo %.2f s; halvora/mutool %.2f\n", h, m, c, (m > 0 ? h / m : 0) }'
