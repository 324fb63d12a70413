#!/usr/bin/env bash
# Benchmark, not a test: the time from the start of `halvora FILE` to its first painted page
# (Release build), on the offscreen platform and in a real window under Xvfb, beside the start to
# an empty window and `mutool draw -r 96` of the same page; best of RUNS runs (default 5). The
# environment hook HALVORA_QUIT_AFTER_FIRST_PAGE ends each run right after that painting (or,
# without a file, right after the empty window's first showing).
#   bench/first_page.sh [FILE]     default: the largest PDF file of the corpus
# Goal: (first page - empty window) <= 1.5 x mutool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
runs=${RUNS:-5}

if [ "${1:-}" = "--inner" ]; then
  shift
else
  file=${1:-$(find "$corpus" -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -nr | head -1 | cut -d' ' -f2-)}
  [ -n "$file" ] && [ -f "$file" ] || { echo "first_page.sh: no PDF file (corpus at $corpus)" >&2; exit 1; }
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target halvora -j3 >/dev/null
  echo "file: $file ($(stat -c %s "$file") bytes)"
  QT_QPA_PLATFORM=offscreen "$0" --inner "$file" offscreen
  if command -v xvfb-run >/dev/null; then
    env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$file" xvfb
  else
    echo "xvfb: skipped (xvfb-run is not installed)"
  fi
  exit 0
fi

file=$1 where=$2
exe="$build/halvora"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home" HOME="$home" XDG_CONFIG_HOME="$home/config" HALVORA_QUIT_AFTER_FIRST_PAGE=1

# Best wall time in seconds of RUNS runs of the command.
best() {
  local b=""
  for ((i = 0; i < runs; i++)); do
    local s e t
    s=$(date +%s%N)
    timeout 300 "$@" >/dev/null 2>&1 || { echo "first_page.sh: failed: $*" >&2; return 1; }
    e=$(date +%s%N)
    t=$((e - s))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  awk -v ns="$b" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

"$exe" -noconfig >/dev/null 2>&1 || true  # the first run writes the program's data files
empty=$(best "$exe")
page=$(best "$exe" "$file")
mutool=$(best mutool draw -r 96 -o "$home/page.png" "$file" 1)
awk -v w="$where" -v e="$empty" -v p="$page" -v m="$mutool" 'BEGIN {
  d = p - e
  printf "%s: empty window %.4f s, first page %.4f s, difference %.4f s, mutool %.4f s, ratio %.2f (goal <= 1.5)\n",
         w, e, p, d, m, (m > 0 ? d / m : 0)
}'
