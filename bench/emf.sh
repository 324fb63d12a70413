#!/usr/bin/env bash
# Benchmark, not a test: the EMF export of page 1 (the exports test program, Release build)
# against `pstoedit -f emf -page 1` on the corpus drawings with the most paths (ranked by the
# records of our own metafile). Goal: at least as fast. Debian's pstoedit writes EMF through
# libEMF; Ghostscript 10 needs its legacy interpreter (-dNEWPDF=false) for pstoedit to see any
# drawing, and -dt (text as outlines) keeps font names over 31 characters from aborting it.
#   bench/emf.sh [COUNT]           the COUNT largest drawings (default 20)
#   bench/emf.sh COUNT FILE...     these files only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-20}
[ $# -gt 0 ] && shift
[ -x /usr/bin/time ] || { echo "emf.sh: needs /usr/bin/time (package time)" >&2; exit 1; }
command -v pstoedit >/dev/null || { echo "emf.sh: needs pstoedit" >&2; exit 1; }

# HALVORA_BENCH_EXPORTS names a ready Release build of the program instead.
exe=${HALVORA_BENCH_EXPORTS:-}
if [ -z "$exe" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target exports -j2 >/dev/null
  exe="$build/tests/tools/exports"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

psargs=(-dt)
gsmajor=$(gs --version 2>/dev/null | cut -d. -f1 || echo 0)
[ "${gsmajor:-0}" -ge 10 ] && psargs+=(-psarg -dNEWPDF=false)

measure() {
  if /usr/bin/time -f '%e' -o "$work/time" "$@" </dev/null >/dev/null 2>&1; then tail -1 "$work/time"; else echo fail; fi
}

ranked="$work/ranked"
: >"$ranked"
if [ $# -gt 0 ]; then
  for f in "$@"; do printf '0\t%s\n' "$f" >>"$ranked"; done
else
  for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
    timeout 60 "$exe" "$f" emf "$work/rank.emf" >/dev/null 2>&1 || continue
    n=$(stat -c %s "$work/rank.emf")
    [ "$n" -gt 200 ] && printf '%s\t%s\n' "$n" "$f" >>"$ranked"
  done
fi

printf '%-50s %10s %8s %8s %8s %10s\n' file emf-bytes halvora pstoedit ratio ps-bytes
while IFS=$'\t' read -r n f; do
  rm -f "$work/h.emf" "$work/p.emf"
  ht=$(measure "$exe" "$f" emf "$work/h.emf")
  pt=$(measure pstoedit -q "${psargs[@]}" -f emf -page 1 "$f" "$work/p.emf")
  pb=0; [ -f "$work/p.emf" ] && pb=$(stat -c %s "$work/p.emf")
  ratio=$(awk -v a="$ht" -v b="$pt" 'BEGIN { if (a != "fail" && b != "fail" && a > 0) printf "%.1f", b / a; else print "-" }')
  printf '%-50s %10s %8s %8s %8s %10s\n' "${f#"$corpus"/}" "$n" "$ht" "$pt" "$ratio" "$pb"
done < <(sort -rn "$ranked" | head -n "$count")
