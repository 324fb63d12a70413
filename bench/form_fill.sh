#!/usr/bin/env bash
# Benchmark, not a test: `halvora form.pdf values.csv` (fill every widget, save over the copy)
# against `qpdf --generate-appearances in.pdf out.pdf` on the corpus forms with the most fields,
# in a Release build. Prints per file the field count, both times and our peak memory, then the
# totals and the goal: at most 1.5 times qpdf's time.
#   bench/form_fill.sh [ROUNDS]     (default 5: each file is filled and timed that many times)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
rounds=${1:-5}
files=(pdfjs/prefilled_f1040.pdf pdfjs/issue6127.pdf pdfjs/160F-2019.pdf qpdf/qpdf_qtest_qpdf_test80a1.pdf
       qpdf/qpdf_qtest_qpdf_manual-appearances.pdf)

[ -d "$corpus" ] || { echo "form_fill.sh: no corpus at $corpus" >&2; exit 1; }
command -v qpdf >/dev/null || { echo "form_fill.sh: qpdf is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "form_fill.sh: /usr/bin/time is not installed" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target halvora -j3 >/dev/null
program="$build/halvora"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-formfill-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
now_ns() { date +%s%N; }

printf '%-46s %7s %9s %9s %9s\n' file fields ours_s qpdf_s peak_kb
t_ours=0 t_qpdf=0 peak_max=0
for f in "${files[@]}"; do
  in="$corpus/$f"
  [ -f "$in" ] || continue
  fields=$(qpdf --json --json-key=acroform "$in" 2>/dev/null | grep -c '"fullname"' || true)
  # One value per widget, "OFF": a text for text and choice fields, unchecked for boxes.
  line=""
  for ((i = 1; i <= fields; i++)); do line+="OFF;"; done
  printf '%s\n' "${line%;}" >"$work/values.csv"
  ours=0 theirs=0 peak=0
  for ((r = 0; r < rounds; r++)); do
    cp "$in" "$work/form.pdf"
    a=$(now_ns)
    /usr/bin/time -f %M -o "$work/mem" "$program" "$work/form.pdf" "$work/values.csv" >/dev/null 2>"$work/err" || true
    b=$(now_ns)
    qpdf --generate-appearances "$in" "$work/qpdf.pdf" >/dev/null 2>&1 || true
    c=$(now_ns)
    ours=$((ours + b - a)); theirs=$((theirs + c - b))
    kb=$(tail -1 "$work/mem"); [ "$kb" -gt "$peak" ] && peak=$kb
  done
  [ "$peak" -gt "$peak_max" ] && peak_max=$peak
  t_ours=$((t_ours + ours)); t_qpdf=$((t_qpdf + theirs))
  printf '%-46s %7d %9.3f %9.3f %9d\n' "$f" "$fields" "$(echo "$ours/$rounds/1000000000" | bc -l)" \
    "$(echo "$theirs/$rounds/1000000000" | bc -l)" "$peak"
done
printf 'total: ours %.3f s, qpdf %.3f s over %d rounds; peak memory %d kB\n' "$(echo "$t_ours/1000000000" | bc -l)" \
  "$(echo "$t_qpdf/1000000000" | bc -l)" "$rounds" "$peak_max"
printf 'goal: time %.2f x qpdf (goal <= 1.5)\n' "$(echo "$t_ours/$t_qpdf" | bc -l)"
