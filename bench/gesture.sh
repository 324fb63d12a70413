#!/usr/bin/env bash
# Benchmark, not a test: the page view's gestures on the corpus's largest drawing (of the largest
# files, the one whose first page has the most content; or FILE), through the gestures test program (Release build):
# a band over the whole page selects everything, the pointer hovers, then the selection is dragged
# by its frame and dropped. Goals: median time per move event (hover and drag) under 16 ms, the
# release under 1 s. There is no other program to compare with.
#   bench/gesture.sh [FILE]
#   HALVORA_BENCH_GESTURE=path/to/gesture bench/gesture.sh    a ready build of the program
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
moves=${HALVORA_BENCH_MOVES:-60}

exe=${HALVORA_BENCH_GESTURE:-}
probe=${HALVORA_BENCH_PROBE:-}
if [ -z "$exe" ] || [ -z "$probe" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target gesture probe -j2 >/dev/null
  exe=${exe:-$build/tests/tools/gesture}
  probe=${probe:-$build/tests/tools/probe}
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Candidates: the largest files of the corpus (the drawing is looked for among them).
candidates=${HALVORA_BENCH_CANDIDATES:-40}

# The first page's media box and content length of a file, tab-separated; nothing when it fails.
page_one() {
  timeout 60 "$probe" "$1" 2>/dev/null | /usr/bin/python3 -c '
import json, sys
p = json.load(sys.stdin)["pages"][0]
print("%s\t%s" % (p.get("content_length", 0), " ".join(str(v) for v in p["media"])))' 2>/dev/null || true
}

file=${1:-}
if [ -z "$file" ]; then
  best=0
  for f in $(ls -S "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf | head -n "$candidates"); do
    info=$(page_one "$f")
    [ -n "$info" ] || continue
    n=${info%%$'\t'*}
    if [ "$n" -gt "$best" ]; then best=$n; file=$f; fi
  done
fi
[ -n "$file" ] || { echo "gesture.sh: no drawing found" >&2; exit 1; }
info=$(page_one "$file")
# Without this check a probe that fails or runs out of time would end the script without a word.
[ -n "$info" ] || { echo "gesture.sh: the probe program could not read page 1 of $file (within 60 s)" >&2; exit 1; }
read -r _ x1 y1 x2 y2 <<<"${info//$'\t'/ }"
w=$(awk -v a="$x1" -v b="$x2" 'BEGIN { printf "%d", b - a }')
h=$(awk -v a="$y1" -v b="$y2" 'BEGIN { printf "%d", b - a }')

# Zoomed so that the whole page fits the window: the drag stays on the page.
zoom=$(awk -v w="$w" -v h="$h" 'BEGIN { z = 100; while ((w * z / 75 > 700 || h * z / 75 > 520) && z > 5) z -= 5; print z }')
{
  echo "tool Selection1"
  echo "press 1 1"
  echo "move $((w / 2)) $((h / 2))"
  echo "release $((w - 1)) $((h - 1))"
  echo "tool Zeiger1Btn"
  for i in $(seq 1 "$moves"); do echo "move $((w * i / (moves + 1))) $((h / 3))"; done
  echo "press frame"
  for i in $(seq 1 "$moves"); do echo "move @ $((i % 30)) $((i % 20)) alt"; done
  echo "release @ 12 8 alt"
} >"$work/script"
"$exe" "$file" - --zoom "$zoom" --times "$work/times" <"$work/script" >"$work/out" || {
  echo "gesture.sh: the gestures program failed on $file" >&2; cat "$work/out" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
hover=$(awk -v m="$moves" 'NR > 5 && NR <= 5 + m && $1 == "move" { print $2 }' "$work/times" | median)
drag=$(awk -v m="$moves" 'NR > 6 + m && $1 == "move" { print $2 }' "$work/times" | median)
release=$(awk '$1 == "release" { t = $2 } END { printf "%.1f", t }' "$work/times")
selected=$(/usr/bin/python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["selected"]))' "$work/out")
printf '%-46s %6s %9s %10s %10s %10s\n' file zoom selected hover-ms drag-ms release-ms
printf '%-46s %6s %9s %10s %10s %10s\n' "${file#"$corpus"/}" "$zoom" "$selected" "$hover" "$drag" "$release"
awk -v a="$hover" -v b="$drag" -v c="$release" 'BEGIN { exit !(a < 16 && b < 16 && c < 1000) }' ||
  { echo "gesture.sh: above the goals (16 ms a move, 1 s a release)" >&2; exit 1; }
