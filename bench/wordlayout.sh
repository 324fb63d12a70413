#!/usr/bin/env bash
# Benchmark, not a test: the word tool (Release build) on generated models of 100 and 1,000
# pages of paragraphs, tables, lists and footnotes: layout, the headless preview pass and the
# PDF file. Goal: 1,000 pages in under 5 s and at most 12 times the time of 100 pages.
#   bench/wordlayout.sh        each size run RUNS times (default 3), the best time kept
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
runs=${RUNS:-3}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target word -j3 >/dev/null
tool="$build/tests/tools/word"

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-word-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A model of about `pages` A4 pages.
model() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import json, sys
pages, path = int(sys.argv[1]), sys.argv[2]
words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore".split()
body, notes = [], {}
for i in range(pages * 6):
    text = " ".join(words[(i + k) % len(words)] for k in range(60))
    body.append({"runs": [{"text": f"P{i} " + text}], "align": i % 4, "indent": [i % 3 * 5, 0, 6], "after": 2})
    if i % 5 == 1:
        body.append({"runs": [{"text": "Item"}, {"text": f" number {i}", "font": {"bold": True}}], "list": [2, 6.3, 0, None]})
    if i % 5 == 2:
        body.append({"table": {"start": 0, "end": 0, "rows": [[{"width": 40, "paragraphs": [{"runs": [{"text": "Cell " + text[:80]}]}]},
                                                              {"width": 60, "paragraphs": [{"runs": [{"text": text[:150]}]}], "shade": "EEEEEE"}]]}})
    if i % 5 == 3:
        n = len(notes) + 1
        notes[str(n)] = [{"runs": [{"text": f"Footnote {n}", "font": {"size": 9}}]}]
        body.append({"runs": [{"text": "See note"}, {"footnote": n}, {"text": " and tabs\tone\ttwo"}], "tabs": [[80, 0, 2], [140, 2, 1]]})
model = {"page_mm": [210, 297], "margins": [25, 25, 25, 25], "body": body, "footnotes": notes,
         "areas": {"6": {"onall": 1, "paragraphs": [{"runs": [{"text": "Page "}, {"field": "page"}], "align": 2}]}}}
json.dump(model, open(path, "w"))
PY
}

best() {  # seconds of the fastest of $runs runs of the tool on $1; the page count in $work/pages
  local fastest=""
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$tool" "$1" "$work/out.pdf" > "$work/out.json"
    end=$(date +%s.%N)
    local t
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$fastest" ] || [ "$(echo "$t < $fastest" | bc -l)" = 1 ]; then fastest=$t; fi
  done
  grep -o '"pages": [0-9]*' "$work/out.json" | head -1 | grep -o '[0-9]*' > "$work/pages"
  echo "$fastest"
}

model 100 "$work/m100.json"
model 1000 "$work/m1000.json"
t100=$(best "$work/m100.json"); p100=$(cat "$work/pages")
t1000=$(best "$work/m1000.json"); p1000=$(cat "$work/pages")
ratio=$(echo "$t1000 / $t100" | bc -l)
printf 'pages %5d  %.3f s\n' "$p100" "$t100"
printf 'pages %5d  %.3f s\n' "$p1000" "$t1000"
printf 'ratio %.2f (goal <= 12), 1,000-page goal < 5 s: %s\n' "$ratio" "$( [ "$(echo "$t1000 < 5" | bc -l)" = 1 ] && echo met || echo missed)"
