#!/usr/bin/env bash
# Benchmark, not a test: the batch watermark run against qpdf's overlay. One text ("DRAFT <pageno>")
# goes on every page of the corpus's longest unencrypted documents that `qpdf --check` accepts, in
# one run of the watermark tool, and by `qpdf IN --overlay STAMP.pdf --repeat=1 -- OUT` per file
# with a one-page stamp. Prints seconds and peak memory of both and their ratio.
# Goal: at most 3 x qpdf's time.
#   bench/watermark.sh [NFILES]   (default: the 5 longest documents)
#   HALVORA_BENCH_BUILD=dir       another build folder (default build/rel, Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-5}

if [ ! -d "$corpus" ]; then
  echo "watermark.sh: no corpus at $corpus" >&2
  exit 1
fi
if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target watermark -j2 >/dev/null
fi
tool="$build/tests/tools/watermark"
work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-watermark-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The longest documents: page count first, then name.
for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
  grep -aq "/Encrypt" "$f" && continue
  timeout 60 qpdf --check "$f" >/dev/null 2>&1 || continue
  n=$(qpdf --show-npages "$f" 2>/dev/null || echo 0)
  if [ "$n" -gt 0 ]; then printf '%s\t%s\n' "$n" "$f"; fi
done > "$work/all"
sort -k1,1nr -k2 "$work/all" | head -n "$count" > "$work/list" || true
mkdir -p "$work/in" "$work/qpdf"
files=()
pages=0
while IFS=$'\t' read -r n f; do
  cp "$f" "$work/in/"
  files+=("$work/in/$(basename "$f")")
  pages=$((pages + n))
done < "$work/list"
echo "files: ${#files[@]}, pages: $pages"

# The settings (text 1 on all pages, nothing else) and qpdf's stamp page.
/usr/bin/python3 - "$root" "$work" "${files[@]}" <<'PY'
import sys
sys.path.insert(0, sys.argv[1] + "/tests/integration")
sys.path.insert(0, sys.argv[1] + "/tests/fixtures")
import pws
from classic_pdf import classic_pdf
work, files = sys.argv[2], sys.argv[3:]
v = dict(pws.V)
v.update({"ListBox1": files, "Memo1": "DRAFT <pageno>", "AddTransCheck": False, "OutDirEd": "Watermarks",
          "FOpaEd": 100.0})
font = dict(pws.FONT, face="Liberation Sans", size=12, bold=False, underline=False)
with open(work + "/s.pws", "wb") as f:
    f.write(pws.settings_file(V=v, FONT=font, modes=(0, 2), picmode=2).data)
content = b"BT /F1 12 Tf 283 566 Td (DRAFT) Tj ET"
stamp = classic_pdf([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
])
with open(work + "/stamp.pdf", "wb") as f:
    f.write(stamp)
PY

measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
  cat "$work/time"
}

read -r ws wk < <(measure "$tool" "$work/s.pws" --run)
start=$(date +%s.%N)
peak=0
for f in "${files[@]}"; do
  read -r _ k < <(measure qpdf "$f" --overlay "$work/stamp.pdf" --repeat=1 -- "$work/qpdf/$(basename "$f")")
  [ "$k" -gt "$peak" ] && peak=$k
done
qs=$(echo "$(date +%s.%N) - $start" | bc)
written=$(ls "$work/in/Watermarks" 2>/dev/null | wc -l)
echo "watermark: ${ws}s ${wk}KB ($written files) | qpdf overlay: ${qs}s ${peak}KB"
/usr/bin/python3 -c "import sys; print('time ratio %.2f (goal <= 3)' % (float(sys.argv[1]) / max(float(sys.argv[2]), 1e-3)))" "$ws" "$qs"
