#!/usr/bin/env bash
# Benchmark, not a test: the SHRINK command (reduceres 50) on the corpus files whose pictures
# make most of their size, against `gs -sDEVICE=pdfwrite -dPDFSETTINGS=/ebook` and
# `qpdf --recompress-flate --compression-level=9`, in a Release build, one after the other on
# each file. Prints per file the sizes, times and peak memory (MiB) of the three, then the totals
# and the goals: smaller than qpdf on every file, at most 1.25 times gs's total size, at most
# twice gs's total time.
#   bench/shrink.sh [REDUCERES]     (default 50)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
reduce=${1:-50}
files=(pdfjs/issue5549.pdf pdfjs/issue1905.pdf pdfjs/issue7229.pdf pdfjs/issue19360.pdf pdfjs/issue5481.pdf
       pdfjs/S2.pdf pdfjs/firefox_logo.pdf pdfjs/bug1669099.pdf pdfjs/issue5475.pdf
       qpdf/qpdf_qtest_qpdf_image-streams.pdf)

[ -d "$corpus" ] || { echo "shrink.sh: no corpus at $corpus" >&2; exit 1; }
for tool in gs qpdf /usr/bin/time; do command -v $tool >/dev/null || { echo "shrink.sh: $tool is not installed" >&2; exit 1; }; done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target halvora -j3 >/dev/null
program="$build/halvora"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-shrink-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
now_ns() { date +%s%N; }
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
# Runs a command under /usr/bin/time; its peak resident memory in MiB goes to $work/<name>.mem.
measured() { local name=$1; shift; /usr/bin/time -f %M -o "$work/$name.mem" "$@" >/dev/null 2>&1 || true; }
# The last line: a command that exits non-zero gets a line of its own before the figure.
mib() { local kib; kib=$(tail -n 1 "$work/$1.mem" 2>/dev/null); [[ $kib =~ ^[0-9]+$ ]] || kib=0; echo $((kib / 1024)); }

printf '%-42s %10s %10s %7s %5s %10s %7s %5s %10s %7s %5s\n' file original ours s MiB gs s MiB qpdf s MiB
tot_in=0 tot_ours=0 tot_gs=0 tot_qpdf=0 t_ours=0 t_gs=0 t_qpdf=0 beaten=0 n=0
for f in "${files[@]}"; do
  in="$corpus/$f"
  [ -f "$in" ] || continue
  n=$((n + 1))
  a=$(now_ns); measured ours "$program" SHRINK "$in" "$work/ours.pdf" 50 "$reduce"; b=$(now_ns)
  measured gs gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/ebook -sOutputFile="$work/gs.pdf" "$in"
  c=$(now_ns)
  measured qpdf qpdf --recompress-flate --compression-level=9 "$in" "$work/qpdf.pdf"
  d=$(now_ns)
  so=$(size "$work/ours.pdf"); sg=$(size "$work/gs.pdf"); sq=$(size "$work/qpdf.pdf"); si=$(size "$in")
  [ "$so" -gt 0 ] && [ "$so" -lt "$sq" ] && beaten=$((beaten + 1))
  tot_in=$((tot_in + si)); tot_ours=$((tot_ours + so)); tot_gs=$((tot_gs + sg)); tot_qpdf=$((tot_qpdf + sq))
  t_ours=$((t_ours + b - a)); t_gs=$((t_gs + c - b)); t_qpdf=$((t_qpdf + d - c))
  printf '%-42s %10d %10d %7.2f %5d %10d %7.2f %5d %10d %7.2f %5d\n' "$f" "$si" "$so" "$(echo "($b-$a)/1000000000" | bc -l)" \
    "$(mib ours)" "$sg" "$(echo "($c-$b)/1000000000" | bc -l)" "$(mib gs)" "$sq" "$(echo "($d-$c)/1000000000" | bc -l)" "$(mib qpdf)"
  rm -f "$work"/*.pdf
done
printf 'total: original %d, ours %d (%.2f s), gs %d (%.2f s), qpdf %d (%.2f s)\n' "$tot_in" "$tot_ours" \
  "$(echo "$t_ours/1000000000" | bc -l)" "$tot_gs" "$(echo "$t_gs/1000000000" | bc -l)" "$tot_qpdf" "$(echo "$t_qpdf/1000000000" | bc -l)"
printf 'goals: smaller than qpdf on %d of %d files; size %.2f x gs (goal <= 1.25); time %.2f x gs (goal <= 2)\n' \
  "$beaten" "$n" "$(echo "$tot_ours/$tot_gs" | bc -l)" "$(echo "$t_ours/$t_gs" | bc -l)"
