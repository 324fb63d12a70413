#!/usr/bin/python3
"""Benchmark, not a test: how well the TEXT entities of a page-1 DXF agree with the page.

For each pdftotext -bbox word of page 1 the script looks for the same word in a TEXT entity of
the drawing: the entity's words are laid along its base line in proportion to their characters
over the entity's width, and the word agrees when its place
falls inside the word's box (widened by half its height) and the base line within its height.
The width of an entity is its characters times half its height, an average proportional CAD font.
The score is the share of agreeing words. It is measured for halvora's DXF (the exports test tool,
`exports FILE dxf OUT`) and for pstoedit's plain DXF (`pstoedit -f dxf_s`, the legacy Ghostscript
interpreter, which pstoedit needs), one file after the other.

  bench/dxf_text.py [--count N] [FILE...]   without files: the N drawings of the corpus (default
                                             10) whose page 1 gives the most DXF vertices and has text
"""
import math, os, re, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

import ezdxf

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
exports = os.environ.get("HALVORA_EXPORTS", os.path.join(root, "build/test-asan/tests/tools/exports"))
corpus = os.environ.get("HALVORA_CORPUS_DIR", os.path.join(os.path.dirname(root), "shared/corpus"))
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")


def run(args, timeout=120):
    try:
        return subprocess.run(args, capture_output=True, timeout=timeout, env=env)
    except (subprocess.TimeoutExpired, OSError):
        return None


def crop_box(pdf):
    r = run(["pdfinfo", "-box", "-f", "1", "-l", "1", pdf])
    if r is None or r.returncode:
        return None
    m = re.search(rb"CropBox:\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)", r.stdout)
    return tuple(float(v) for v in m.groups()) if m else None


def page_words(pdf):
    r = run(["pdftotext", "-q", "-bbox", "-f", "1", "-l", "1", pdf, "-"])
    if r is None or r.returncode:
        return []
    out = []
    for m in re.finditer(rb'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">(.*?)</word>', r.stdout):
        word = m.group(5).decode("utf8", "replace").replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
        out.append((word, *(float(m.group(i)) for i in range(1, 5))))
    return out


# The average advance of a character of a proportional CAD font, in text heights. ezdxf's own text
# extents need the fonts a CAD program brings (without them every character is a full em wide).
CHAR_WIDTH = 0.5


def entity_words(dxf):
    """Each TEXT word with its predicted start and end on the page, in points, y upwards."""
    try:
        doc = ezdxf.readfile(dxf)
    except Exception:
        return []
    placed = []
    for e in doc.modelspace().query("TEXT"):
        s = e.dxf.text
        if not s.strip():
            continue
        width = CHAR_WIDTH * e.dxf.height * len(s)
        a = math.radians(e.dxf.get("rotation", 0))
        x, y = e.dxf.insert[0] * 72, e.dxf.insert[1] * 72
        h = e.dxf.height * 72
        per = width * 72 / max(len(s), 1)
        for m in re.finditer(r"\S+", s):
            d0, d1 = m.start() * per, m.end() * per
            placed.append((m.group(0), x + math.cos(a) * d0, y + math.sin(a) * d0, x + math.cos(a) * d1,
                           y + math.sin(a) * d1, h))
    return placed


def score(words, placed, box):
    if not words:
        return None
    x0, y0, x1, y1 = box
    top = max(y0, y1)
    left = min(x0, x1)
    agreed = 0
    for word, xmin, ymin, xmax, ymax in words:
        # pdftotext's box in page space, y upwards.
        bx0, bx1 = left + xmin, left + xmax
        by0, by1 = top - ymax, top - ymin
        pad = (ymax - ymin) / 2
        for w, px0, py0, px1, py1, h in placed:
            if w != word:
                continue
            cx, cy = (px0 + px1) / 2, (py0 + py1) / 2
            if bx0 - pad <= cx <= bx1 + pad and by0 - pad <= cy <= by1 + pad:
                agreed += 1
                break
    return agreed / len(words)


def halvora_dxf(pdf, out):
    r = run([exports, pdf, "dxf", out])
    return r is not None and r.returncode == 0 and os.path.exists(out)


def pstoedit_dxf(pdf, out):
    r = run(["pstoedit", "-q", "-psarg", "-dNEWPDF=false", "-f", "dxf_s", "-page", "1", pdf, out], 300)
    return r is not None and os.path.exists(out)


def vertices_with_text(pdf, work):
    out = os.path.join(work, os.path.basename(pdf) + ".rank.dxf")
    if not halvora_dxf(pdf, out):
        return 0
    data = open(out, "rb").read()
    os.remove(out)
    if b"\nTEXT\r\n" not in data or not page_words(pdf):
        return 0
    return data.count(b"\nVERTEX\r\n")


def main(argv):
    count = 10
    if argv[:1] == ["--count"]:
        count, argv = int(argv[1]), argv[2:]
    with tempfile.TemporaryDirectory() as work:
        files = argv
        if not files:
            every = [os.path.join(corpus, d, f) for d in ("qpdf", "pdfjs") for f in sorted(os.listdir(os.path.join(corpus, d)))
                     if f.endswith(".pdf")]
            with ThreadPoolExecutor(4) as pool:
                ranks = list(pool.map(lambda f: (vertices_with_text(f, work), f), every))
            files = [f for n, f in sorted(ranks, reverse=True) if n > 0][:count]
        print(f"{'file':44} {'words':>6} {'halvora':>8} {'pstoedit':>9}")
        worse = 0
        for f in files:
            box = crop_box(f)
            words = page_words(f)
            if box is None or not words:
                continue
            h = os.path.join(work, "h.dxf")
            p = os.path.join(work, "p.dxf")
            for name in (h, p):
                if os.path.exists(name):
                    os.remove(name)
            ours = score(words, entity_words(h), box) if halvora_dxf(f, h) else 0.0
            theirs = score(words, entity_words(p), box) if pstoedit_dxf(f, p) else None
            if theirs is not None and ours + 1e-9 < theirs:
                worse += 1
            print(f"{os.path.basename(f)[:44]:44} {len(words):6} {ours:8.2f} {'-' if theirs is None else f'{theirs:9.2f}'}")
        print(f"files where halvora agrees less than pstoedit: {worse}")


if __name__ == "__main__":
    main(sys.argv[1:])
