#!/usr/bin/env bash
# Benchmark, not a test: merging and splitting against qpdf. The unencrypted corpus files that
# `qpdf --check` accepts are merged by the pages tool (`pages - m.pdf add ...`) and by
# `qpdf --empty --pages ... -- q.pdf`; then m.pdf is split into one file per page by both
# (`pages m.pdf part.pdf split 1-N`, `qpdf --split-pages`). Prints seconds, peak memory and bytes.
# Goals: merging at most 1.5 x qpdf's time; splitting at most 2 x its time and 1.5 x its bytes.
#   bench/pages.sh [MAXFILES]    (default: all accepted files)
#   HALVORA_BENCH_BUILD=dir      another build folder (default build/rel, Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
max=${1:-100000}

if [ ! -d "$corpus" ]; then
  echo "pages.sh: no corpus at $corpus" >&2
  exit 1
fi
if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target pages -j2 >/dev/null
fi
pages="$build/tests/tools/pages"
work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-pages-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

files=()
for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
  [ "${#files[@]}" -ge "$max" ] && break
  grep -aq "/Encrypt" "$f" && continue
  timeout 60 qpdf --check "$f" >/dev/null 2>&1 || continue
  # qpdf --pages stops on a file without pages
  [ "$(qpdf --show-npages "$f" 2>/dev/null || echo 0)" -gt 0 ] || continue
  files+=("$f")
done
echo "files: ${#files[@]}"

# seconds and peak kilobytes of a command (time puts a line about a non-zero exit status first:
# qpdf exits 3 when it only warned)
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
  tail -1 "$work/time"
}
bytes() { du -cb "$@" | tail -1 | cut -f1; }

read -r ms mk < <(measure "$pages" - "$work/m.pdf" add "${files[@]}")
read -r qs qk < <(measure qpdf --empty --pages "${files[@]}" -- "$work/q.pdf")
n=$(qpdf --show-npages "$work/m.pdf")
echo "merge:  pages ${ms}s ${mk}KB $(bytes "$work/m.pdf")B ($n pages) | qpdf ${qs}s ${qk}KB $(bytes "$work/q.pdf")B ($(qpdf --show-npages "$work/q.pdf") pages)"

mkdir -p "$work/ours" "$work/theirs"
read -r ss sk < <(measure "$pages" "$work/m.pdf" "$work/ours/part.pdf" split "1-$n")
read -r ts tk < <(measure qpdf --split-pages "$work/m.pdf" "$work/theirs/part.pdf")
echo "split:  pages ${ss}s ${sk}KB $(bytes "$work"/ours/*.pdf)B ($(ls "$work/ours" | wc -l) files) | qpdf ${ts}s ${tk}KB $(bytes "$work"/theirs/*.pdf)B ($(ls "$work/theirs" | wc -l) files)"
/usr/bin/python3 - "$ms" "$qs" "$ss" "$ts" "$(bytes "$work"/ours/*.pdf)" "$(bytes "$work"/theirs/*.pdf)" <<'PY'
import sys
ms, qs, ss, ts, ob, tb = map(float, sys.argv[1:])
print("merge time ratio %.2f (goal <= 1.5); split time ratio %.2f (goal <= 2); split bytes ratio %.2f (goal <= 1.5)"
      % (ms / max(qs, 1e-3), ss / max(ts, 1e-3), ob / max(tb, 1)))
PY
