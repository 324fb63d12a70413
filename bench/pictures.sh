#!/usr/bin/env bash
# Benchmark, not a test: WRITEALLPICS against `pdfimages -png`, and PDFA1 against Ghostscript's
# PDF/A-1b output (`gs -dPDFA=1 -sDEVICE=pdfwrite`), on the unencrypted corpus files with
# pictures. Prints seconds for each side and the ratios; PDFA1 also how many files it wrote and
# how many it refused (with their reasons counted).
# Goals: WRITEALLPICS at most 1.5 x pdfimages's time; PDFA1 at most 1 x gs's time.
#   bench/pictures.sh [MAXFILES]    (default: 20 files)
#   HALVORA_BENCH_BUILD=dir         another build folder (default build/rel, Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
max=${1:-20}

if [ ! -d "$corpus" ]; then
  echo "pictures.sh: no corpus at $corpus" >&2
  exit 1
fi
if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target halvora -j2 >/dev/null
fi
halvora="$build/halvora"
work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-pictures-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work" XDG_DATA_HOME="$work/data"

files=()
for f in "$corpus"/qpdf/*.pdf "$corpus"/pdfjs/*.pdf; do
  [ "${#files[@]}" -ge "$max" ] && break
  grep -aq "/Encrypt" "$f" && continue
  n=$({ timeout 60 pdfimages -list "$f" 2>/dev/null || true; } | tail -n +3 | wc -l)
  [ "$n" -gt 0 ] || continue
  files+=("$f")
done
echo "files with pictures: ${#files[@]}"

seconds() {  # the wall time of a command, its output dropped
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

ours=0 theirs=0 pdfa=0 gs=0 written=0 refused=0
: > "$work/reasons"
for f in "${files[@]}"; do
  rm -rf "$work/o" "$work/t"; mkdir -p "$work/t"
  ours=$(echo "$ours + $(seconds "$halvora" WRITEALLPICS "$f" "$work/o")" | bc)
  theirs=$(echo "$theirs + $(seconds pdfimages -png "$f" "$work/t/i")" | bc)
  rm -f "$work/a.pdf" "$work/g.pdf"
  start=$(date +%s.%N)
  if "$halvora" PDFA1 "$f" "$work/a.pdf" 2>"$work/err" >/dev/null; then written=$((written + 1)); else
    refused=$((refused + 1)); grep '^- ' "$work/err" | sed 's/ (.*//; s/: .*//' >> "$work/reasons" || true
  fi
  end=$(date +%s.%N)
  pdfa=$(echo "$pdfa + $end - $start" | bc)
  gs=$(echo "$gs + $(seconds gs -q -dBATCH -dNOPAUSE -dSAFER -dPDFA=1 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB -sDEVICE=pdfwrite -sOutputFile="$work/g.pdf" "$f")" | bc)
done
echo "WRITEALLPICS ${ours}s | pdfimages -png ${theirs}s"
echo "PDFA1 ${pdfa}s ($written written, $refused refused) | gs ${gs}s"
sort "$work/reasons" | uniq -c | sort -rn
/usr/bin/python3 - "$ours" "$theirs" "$pdfa" "$gs" <<'PY'
import sys
o, t, a, g = map(float, sys.argv[1:])
print("WRITEALLPICS time ratio %.2f (goal <= 1.5); PDFA1 time ratio %.2f (goal <= 1)" % (o / max(t, 1e-3), a / max(g, 1e-3)))
PY
