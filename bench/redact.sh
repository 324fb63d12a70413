#!/usr/bin/env bash
# Benchmark, not a test: redaction of one word on every text page of the corpus (at most PAGES
# pages a file, unencrypted files that `qpdf --check` accepts, pages without /Rotate). The word is
# the first one pdftotext finds on the page; the edit tool redacts its box and saves. Prints the
# seconds a page (goal: under 0.5 s), how many saved pages still show the word to pdftotext at
# its place although the run reported nothing left, how many runs named something they left under
# the area (exit 2: an annotation, a form field), how many failed, and how many saved files
# qpdf --check refuses.
#   bench/redact.sh [MAXFILES [PAGES]]   (default: all files, 3 pages a file)
#   HALVORA_BENCH_BUILD=dir              another build folder (default build/rel, Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
max=${1:-100000}
pages=${2:-3}

if [ ! -d "$corpus" ]; then
  echo "redact.sh: no corpus at $corpus" >&2
  exit 1
fi
if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target edit -j2 >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-redact-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$build/tests/tools/edit" "$corpus" "$work" "$max" "$pages" <<'PY'
import glob, os, re, subprocess, sys, time

edit, corpus, work, maxfiles, maxpages = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])

def run(args, timeout=120):
    try:
        return subprocess.run(args, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None

def words(path, page):
    r = run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), path, "-"])
    if not r or r.returncode != 0:
        return None, []
    text = r.stdout.decode("utf-8", "replace")
    m = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', text)
    found = [(float(a), float(b), float(c), float(d), w) for a, b, c, d, w in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', text)]
    return (float(m.group(1)), float(m.group(2))) if m else None, found

files, runs, seconds, left, reported, failed, refused = 0, 0, 0.0, 0, 0, 0, 0
for f in sorted(glob.glob(os.path.join(corpus, "qpdf", "*.pdf")) + glob.glob(os.path.join(corpus, "pdfjs", "*.pdf"))):
    if files >= maxfiles:
        break
    with open(f, "rb") as h:
        if b"/Encrypt" in h.read():
            continue
    check = run(["qpdf", "--check", f], 60)
    if not check or check.returncode != 0:
        continue
    info = run(["pdfinfo", "-f", "1", "-l", str(maxpages), f], 60)
    if not info or info.returncode != 0:
        continue
    rotated = set(int(p) for p, r in re.findall(r"Page\s+(\d+) rot:\s+(\d+)", info.stdout.decode("latin-1")) if r != "0")
    files += 1
    n = int((re.search(r"Pages:\s+(\d+)", info.stdout.decode("latin-1")) or [0, 0])[1] or 0)
    for page in range(1, min(n, maxpages) + 1):
        if page in rotated:
            continue
        size, found = words(f, page)
        found = [w for w in found if w[2] - w[0] > 1 and w[3] - w[1] > 1 and w[4].strip()]
        if not size or not found:
            continue
        x1, y1, x2, y2, word = found[0]
        h = size[1]
        out = os.path.join(work, "out.pdf")
        steps = "redact %.2f %.2f %.2f %.2f\n" % (x1 + 0.5, h - y2 + 0.5, x2 - 0.5, h - y1 - 0.5)
        start = time.monotonic()
        r = subprocess.run([edit, f, out, "--page", str(page)], input=steps.encode(), capture_output=True)
        seconds += time.monotonic() - start
        runs += 1
        if r.returncode not in (0, 2):
            failed += 1
            print("failed (%d):" % r.returncode, os.path.relpath(f, corpus), "page", page,
                  r.stderr.decode("utf-8", "replace").strip().splitlines()[-1:] )
            continue
        if r.returncode == 2:
            reported += 1
            why = r.stderr.decode("utf-8", "replace").strip().splitlines()[-1:]
            print("named as left:", os.path.relpath(f, corpus), "page", page, why)
        _, after = words(out, page)
        if r.returncode == 0 and any(w[4] == word and abs(w[0] - x1) < 1 and abs(w[1] - y1) < 1 for w in after):
            left += 1
            print("left:", os.path.relpath(f, corpus), "page", page, repr(word))
        c = run(["qpdf", "--check", out], 60)
        if not c or c.returncode not in (0, 3):
            refused += 1
            print("refused by qpdf:", os.path.relpath(f, corpus), "page", page)
print("files %d, pages %d, %.3f s a page (goal < 0.5), word still there unreported %d, something named as left "
      "under the area (exit 2) %d, failed %d, refused by qpdf %d"
      % (files, runs, seconds / max(runs, 1), left, reported, failed, refused))
PY
