#!/usr/bin/env bash
# Benchmark, not a test: the time and peak memory from the start of `halvora FILE` to its first
# painted page (Release build, offscreen platform), beside the start to an empty window and
# `mutool draw -r 96` of the same page, alternated run by run; medians of RUNS runs (default 5).
# The environment hook HALVORA_QUIT_AFTER_FIRST_PAGE ends each run right after that painting (or,
# without a file, right after the empty window's first showing). The documents: the long manual
# (bench/common.sh), the three largest corpus files, and the corpus's 23- and 55-page files when
# there are such.
#   bench/first_page.sh [FILE...]   these files instead
# Goal: the document's share (first page - empty window) at most 2 x mutool, memory at most 2 x.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
runs=${RUNS:-5}
command -v mutool >/dev/null || { echo "first_page.sh: needs mutool" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "first_page.sh: needs /usr/bin/time (package time)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target halvora -j3 >/dev/null
exe="$build/halvora"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-first-page-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
export XDG_DATA_HOME="$work/home" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" HALVORA_DATA_DIR="$work/data"
mkdir -p "$HOME" "$HALVORA_DATA_DIR"
# The first run writes the program's data files; without a display it opens no window.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" -noconfig >/dev/null 2>&1 || true
export QT_QPA_PLATFORM=offscreen HALVORA_QUIT_AFTER_FIRST_PAGE=1

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  files+=("$(manual_pdf)")
  while IFS= read -r f; do files+=("$f"); done < <(largest_files 3)
  for want in 23 55; do
    while IFS= read -r line; do
      f=${line#* }
      if [ "$(qpdf --show-npages "$f" 2>/dev/null || echo 0)" = "$want" ]; then files+=("$f"); break; fi
    done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn)
  done
fi

echo "load before: $(load); medians of $runs alternated runs"
read -r et em _ _ _ _ < <(alternate "$runs" "$exe" -- true)
echo "empty window: ${et} s, ${em} KB"
printf '%-44s %6s %9s %9s %9s %7s %9s %9s %7s\n' file pages "first s" "share s" "mutool s" ratio "KB" "mu KB" "mem"
for f in "${files[@]}"; do
  read -r ht hm _ mt mm _ < <(alternate "$runs" "$exe" "$f" -- mutool draw -q -r 96 -o "$work/page.png" "$f" 1)
  share=$(awk -v p="$ht" -v e="$et" 'BEGIN { printf "%.3f", p - e }')
  printf '%-44s %6s %9s %9s %9s %7s %9s %9s %7s\n' "$(basename "$f" | cut -c1-44)" \
    "$(qpdf --show-npages "$f" 2>/dev/null || echo '?')" "$ht" "$share" "$mt" "$(ratio "$share" "$mt")" "$hm" "$mm" \
    "$(ratio "$hm" "$mm")"
done
echo "ratio = (first page - empty window) / mutool, goal <= 2; mem = peak memory / mutool's, goal <= 2"
echo "load after: $(load)"
