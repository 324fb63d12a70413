#!/usr/bin/env bash
# Benchmark, not a test: text editing on the corpus's longest document, in a Release build.
#  1. A line of text added to every page and the file saved, against `qpdf in.pdf out.pdf`.
#  2. All text of its first 20 pages turned into outlines and saved, against
#     `gs -sDEVICE=pdfwrite -dNoOutputFonts` on the same 20 pages.
#   bench/text_edit.sh [FILE]     default: the corpus file with the most pages; RUNS=3 runs each
# Goals: 1. at most twice qpdf's time; 2. at most gs's time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
runs=${RUNS:-3}

for tool in qpdf gs bc; do
  command -v "$tool" >/dev/null || { echo "text_edit.sh: $tool is not installed" >&2; exit 1; }
done

file=${1:-}
if [ -z "$file" ]; then
  [ -d "$corpus" ] || { echo "text_edit.sh: no corpus at $corpus and no file given" >&2; exit 1; }
  best=0
  while IFS= read -r f; do
    n=$(qpdf --show-npages "$f" 2>/dev/null | head -n 1) || true
    [[ "$n" =~ ^[0-9]+$ ]] || n=0
    if [ "$n" -gt "$best" ]; then best=$n; file=$f; fi
  done < <(find "$corpus" -type f -name '*.pdf' 2>/dev/null)
fi
[ -f "$file" ] || { echo "text_edit.sh: no file" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target edit -j3 >/dev/null
tool="$build/tests/tools/edit"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-text-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

pages=$(qpdf --show-npages "$file")
{
  printf 'font Arial\ndefer\n'
  for ((p = 1; p <= pages; p++)); do printf 'page %d\naddtext 72 36 10 0 Added line on every page\n' "$p"; done
} >"$work/addline.txt"
qpdf "$file" --pages "$file" 1-$((pages < 20 ? pages : 20)) -- "$work/first20.pdf"
echo "outline all" >"$work/outline.txt"

now_ns() { date +%s%N; }
ms() { echo "$1 / $runs / 1000000" | bc -l; }

# Nanoseconds of $runs runs of a command, and the last run's exit status.
time_runs() {
  local start end i status=0
  start=$(now_ns)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || status=$?; done
  end=$(now_ns)
  echo "$((end - start)) $status"
}

read -r add add_status < <(time_runs sh -c '"$0" "$1" "$2" <"$3"' "$tool" "$file" "$work/added.pdf" "$work/addline.txt")
read -r q _ < <(time_runs qpdf "$file" "$work/qpdf.pdf")
read -r out out_status < <(time_runs sh -c '"$0" "$1" "$2" <"$3"' "$tool" "$work/first20.pdf" "$work/outlined.pdf" \
  "$work/outline.txt")
read -r g _ < <(time_runs gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dNoOutputFonts -o "$work/gs.pdf" \
  "$work/first20.pdf")

echo "file: $file ($pages pages)"
printf '%-40s %6s %10s %14s %10s\n' "task" "status" "ours ms" "reference ms" "ratio"
printf '%-40s %6s %10.1f %14.1f %10.2f\n' "line on every page, save (vs qpdf)" "$add_status" "$(ms "$add")" "$(ms "$q")" \
  "$(echo "$add / $q" | bc -l)"
printf '%-40s %6s %10.1f %14.1f %10.2f\n' "first 20 pages to outlines (vs gs)" "$out_status" "$(ms "$out")" "$(ms "$g")" \
  "$(echo "$out / $g" | bc -l)"
echo "goals: line ratio at most 2, outlines ratio at most 1"
