#!/usr/bin/env bash
# Benchmark, not a test: "Add pdf file to the background as letter paper..." behind the corpus's
# longest documents (Release build, the periphery tool) against
# `qpdf IN --underlay LETTER --from=1-z --repeat=1-z -- OUT`; the goal is at most 3 times qpdf's
# time. The letterhead is one page of the document's own first page size.
#   bench/letterpaper.sh [COUNT]    how many of the longest documents (default 5)
#   HALVORA_BENCH_BUILD=dir         a built Release folder (default build/rel, brought up to date)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-5}

if [ ! -d "$corpus" ]; then
  echo "letterpaper.sh: no corpus at $corpus" >&2
  exit 1
fi
for t in qpdf pdfinfo; do
  command -v "$t" >/dev/null || { echo "letterpaper.sh: $t is missing" >&2; exit 1; }
done

# A folder named by HALVORA_BENCH_BUILD is taken as built; the default one is brought up to date.
if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target periphery -j3 >/dev/null
fi
tool="$build/tests/tools/periphery"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-letterpaper-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# The unencrypted documents qpdf reads, by page count, longest first.
find "$corpus" -type f -iname '*.pdf' -print0 | while IFS= read -r -d '' f; do
  grep -q /Encrypt "$f" 2>/dev/null && continue
  n=$(timeout 30 pdfinfo "$f" 2>/dev/null | awk '/^Pages:/ { print $2 }') || true  # a file poppler refuses
  [ -n "${n:-}" ] && printf '%s\t%s\n' "$n" "$f"
done | sort -rn -k1,1 | head -n "$count" >"$work/longest"

printf '%-50s %6s %10s %10s %7s\n' "file" "pages" "ours ms" "qpdf ms" "ratio"
total_ours=0
total_qpdf=0
while IFS=$'\t' read -r pages f; do
  size=$(pdfinfo "$f" 2>/dev/null | awk '/^Page size:/ { print $3, $5 }')
  w=${size% *}
  h=${size#* }
  content="0.85 0.9 1 rg 0 $(awk -v h="$h" 'BEGIN { print h - 60 }') $w 60 re f"
  {
    printf '%%PDF-1.4\n'
    printf '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n'
    printf '2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n'
    printf '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] /Contents 4 0 R >>\nendobj\n' "$w" "$h"
    printf '4 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n' "${#content}" "$content"
    printf 'trailer\n<< /Root 1 0 R /Size 5 >>\n%%%%EOF\n'
  } >"$work/raw.pdf"
  # qpdf writes the letterhead with a proper cross-reference table.
  qpdf "$work/raw.pdf" "$work/letter.pdf" 2>/dev/null || [ -s "$work/letter.pdf" ] || continue

  start=$(now_ns)
  "$tool" "$f" "$work/ours.pdf" letter "$work/letter.pdf" >/dev/null 2>&1 || true
  ours=$(( ($(now_ns) - start) / 1000000 ))
  start=$(now_ns)
  qpdf "$f" --underlay "$work/letter.pdf" --from=1-z --repeat=1-z -- "$work/ref.pdf" 2>/dev/null || true
  peer=$(( ($(now_ns) - start) / 1000000 ))
  total_ours=$(( total_ours + ours ))
  total_qpdf=$(( total_qpdf + peer ))
  printf '%-50s %6d %10d %10d %7s\n' "$(basename "$f")" "$pages" "$ours" "$peer" \
    "$(awk -v a="$ours" -v b="$peer" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
done <"$work/longest"
awk -v a="$total_ours" -v b="$total_qpdf" 'BEGIN { if (b > 0) printf "total ratio: %.2f (goal: at most 3)\n", a / b }'
