#!/usr/bin/env bash
# Benchmark, not a test: object editing on the largest corpus files and on a drawing of 100,000
# paths, in a Release build. For each file the edit test tool opens it, selects everything on
# page 1, moves it and saves, against `qpdf in.pdf out.pdf` on the same file; then the move of
# 100,000 paths alone (the run with the move minus the run without it).
#   bench/edit.sh [COUNT]          the COUNT largest files (default 10), each run RUNS times (default 3)
#   RUNS=5 bench/edit.sh 20
# Goals: at most twice qpdf's time; the move of 100,000 paths under 1 s.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
count=${1:-10}
runs=${RUNS:-3}

command -v qpdf >/dev/null || { echo "edit.sh: qpdf is not installed" >&2; exit 1; }
command -v bc >/dev/null || { echo "edit.sh: bc is not installed" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target edit -j3 >/dev/null
tool="$build/tests/tools/edit"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-edit-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'select all\nmove 10 -5\n' >"$work/move.txt"
printf 'select all\n' >"$work/select.txt"

now_ns() { date +%s%N; }
ms() { echo "$1 / $runs / 1000000" | bc -l; }

# Nanoseconds of $runs runs of the tool on file with the steps in $2, saving to $3, and the last
# run's exit status.
time_tool() {
  local file=$1 steps=$2 out=$3 start end i status=0
  start=$(now_ns)
  for ((i = 0; i < runs; i++)); do "$tool" "$file" "$out" <"$steps" >/dev/null 2>&1 || status=$?; done
  end=$(now_ns)
  echo "$((end - start)) $status"
}

time_qpdf() {
  local file=$1 start end i
  start=$(now_ns)
  for ((i = 0; i < runs; i++)); do qpdf "$file" "$work/qpdf.pdf" >/dev/null 2>&1 || true; done
  end=$(now_ns)
  echo $((end - start))
}

if [ -d "$corpus" ]; then
  printf '%-50s %10s %6s %10s %10s %6s\n' "file" "bytes" "status" "edit ms" "qpdf ms" "ratio"
  total_p=0
  total_q=0
  while IFS= read -r line; do
    size=${line%% *}
    file=${line#* }
    read -r p status < <(time_tool "$file" "$work/move.txt" "$work/edited.pdf")
    q=$(time_qpdf "$file")
    total_p=$((total_p + p))
    total_q=$((total_q + q))
    printf '%-50s %10d %6s %10.1f %10.1f %6.2f\n' "$(basename "$file" | cut -c1-50)" "$size" "$status" "$(ms "$p")" \
      "$(ms "$q")" "$(echo "$p / $q" | bc -l)"
  done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn | head -n "$count")
  printf '%-50s %10s %6s %10.1f %10.1f %6.2f\n' "total (per run)" "" "" "$(ms "$total_p")" "$(ms "$total_q")" \
    "$(echo "$total_p / $total_q" | bc -l)"
  echo "ratio = open, select all, move and save / qpdf in.pdf out.pdf; at or below 2 the goal is met."
else
  echo "edit.sh: no corpus at $corpus; only the drawing of 100,000 paths is timed" >&2
fi

# A page of 100,000 stroked lines.
/usr/bin/python3 - "$work/paths.pdf" <<'PY'
import sys
parts = []
for i in range(100000):
    x = (i % 500) * 1.2
    y = (i // 500) * 4.0
    parts.append(f"{x:.1f} {y:.1f} m {x + 1:.1f} {y + 2:.1f} l S")
content = "\n".join(parts).encode()
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 820] /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
out = b"%PDF-1.4\n"
offsets = []
for i, o in enumerate(objs):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
read -r with _ < <(time_tool "$work/paths.pdf" "$work/move.txt" -)
read -r without _ < <(time_tool "$work/paths.pdf" "$work/select.txt" -)
printf 'move of 100,000 paths: %.1f ms (open, select and move %.1f ms; open and select %.1f ms)\n' \
  "$(ms $((with - without)))" "$(ms "$with")" "$(ms "$without")"
