#!/usr/bin/env bash
# Benchmark, not a test: "Delete area on all pages" of the graphics tools through the gestures
# test program (Release build), on the corpus's longest document (most pages; or FILE) and on its
# first quarter. The area covers the lower half of the first page; every page is visited once.
# Prints the seconds of the second press (the deletion) for both files and the time per page.
# Goal: linear in the page count (the per-page time of the whole file at most 1.5 x that of its
# quarter). There is no other program to compare with.
#   bench/area.sh [FILE]
#   HALVORA_BENCH_GESTURE=path/to/gesture bench/area.sh    a ready build of the program
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}

exe=${HALVORA_BENCH_GESTURE:-}
if [ -z "$exe" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target gesture -j2 >/dev/null
  exe=$build/tests/tools/gesture
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-area-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

file=${1:-}
if [ -z "$file" ]; then
  best=0
  for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
    grep -aq "/Encrypt" "$f" && continue
    n=$(timeout 30 qpdf --show-npages "$f" 2>/dev/null | head -1 || true)
    case "$n" in ''|*[!0-9]*) continue ;; esac
    if [ "$n" -gt "$best" ]; then best=$n; file=$f; fi
  done
fi
[ -n "$file" ] || { echo "area.sh: no document found" >&2; exit 1; }
pages=$(qpdf --show-npages "$file" 2>/dev/null | head -1 || true)
quarter=$(( pages / 4 > 0 ? pages / 4 : 1 ))
qpdf --empty --pages "$file" "1-$quarter" -- "$work/quarter.pdf" 2>/dev/null || cp "$file" "$work/quarter.pdf"

# The two presses of the area, 10 points inside the lower-left corner to the middle of the page.
cat > "$work/script.txt" <<'SCRIPT'
tool DeleteAreaOnAllPages
press 10 10
release 10 10
press 300 300
release 300 300
SCRIPT

run() {
  local pdf=$1 times=$2
  QT_QPA_PLATFORM=offscreen timeout 1800 "$exe" "$pdf" - --times "$times" < "$work/script.txt" >/dev/null 2>&1 || true
  # The second press does the work.
  awk '$1 == "press" { n++; if (n == 2) print $2 / 1000 }' "$times"
}
whole=$(run "$file" "$work/whole.txt")
part=$(run "$work/quarter.pdf" "$work/part.txt")
echo "file: $file ($pages pages; quarter $quarter pages)"
/usr/bin/python3 - "$whole" "$pages" "$part" "$quarter" <<'PY'
import sys
w, n, q, m = float(sys.argv[1] or 0), int(sys.argv[2]), float(sys.argv[3] or 0), int(sys.argv[4])
print("delete area on all pages: %.2f s (%.2f ms/page) | quarter %.2f s (%.2f ms/page)" % (w, 1000 * w / n, q, 1000 * q / m))
print("per-page ratio %.2f (goal <= 1.5: linear in the page count)" % ((w / n) / max(q / m, 1e-6)))
PY
