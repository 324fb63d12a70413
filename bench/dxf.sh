#!/usr/bin/env bash
# Benchmark, not a test: `halvora in.pdf out.dxf` (Release build) against `pstoedit -f dxf_s` on
# page 1 of the drawings of the corpus (the files whose page 1 gives the most DXF vertices), with
# the time ratio and the peak memory of both per file.
#   bench/dxf.sh [COUNT]     the COUNT drawings with the most vertices (default 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-10}

[ -d "$corpus" ] || { echo "dxf.sh: no corpus at $corpus" >&2; exit 1; }
if ! command -v pstoedit >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends pstoedit >/dev/null
fi
[ -x /usr/bin/time ] || { echo "dxf.sh: needs /usr/bin/time (package time)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target halvora -j3 >/dev/null
exe="$build/halvora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home" HOME="$work/home"

# Rank the corpus by the vertices of its page-1 drawing.
ranked="$work/ranked"
: >"$ranked"
for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
  "$exe" "$f" "$work/rank.dxf" >/dev/null 2>&1 || continue
  n=$(grep -c '^VERTEX' "$work/rank.dxf" || true)
  [ "$n" -gt 0 ] && printf '%s\t%s\n' "$n" "$f" >>"$ranked"
done

# Seconds and peak kilobytes of one run.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  cat "$work/time" | tail -1
}

printf '%-60s %8s %9s %9s %7s %10s %10s\n' file vertices halvora pstoedit ratio "mem(KB)" "ps-mem(KB)"
sort -rn "$ranked" | head -n "$count" | while IFS=$'\t' read -r n f; do
  read -r ht hm < <(measure "$exe" "$f" "$work/h.dxf")
  read -r pt pm < <(measure pstoedit -q -f dxf_s -page 1 "$f" "$work/p.dxf")
  ratio=$(awk -v a="$ht" -v b="$pt" 'BEGIN { if (a > 0) printf "%.1f", b / a; else print "inf" }')
  printf '%-60s %8s %9s %9s %7s %10s %10s\n' "${f#$corpus/}" "$n" "$ht" "$pt" "$ratio" "$hm" "$pm"
done
