#!/usr/bin/python3
"""The scanned-page editor's split on synthetic scans and on corpus text pages, judged by
ImageMagick's connected components and poppler's word boxes.

  scanned_scans.py SCANNED_TOOL RENDER_TOOL FIXTURES_DIR CORPUS_DIR SCRATCH_DIR

- Scans from tests/fixtures/scans/make_scans.py (150 and 300 dpi) and, for a sample of corpus
  files with text-only first pages (all with HALVORA_FULL_CORPUS), the page drawn by the render
  tool and noised alike: the objects must be the black 4-connected components ImageMagick finds in
  the tool's text mask (same count, same boxes); the unedited result must equal the source on
  every text and background pixel and hold only background-band colours elsewhere; a project saved
  and opened again gives the same result.
- On the corpus pages every object box lies in a word box of `pdftotext -bbox` (scaled, 2-pixel
  margin) and every word holds an object.
Exits 77 when PIL or ImageMagick is missing, 1 when a check failed.
"""
import glob
import json
import os
import random
import re
import shutil
import subprocess
import sys

TOOL, RENDER, FIXTURES, CORPUS, SCRATCH = sys.argv[1:6]
FULL = os.environ.get("HALVORA_FULL_CORPUS") is not None
SAMPLE = 1
failures = []

try:
    from PIL import Image
except ImportError:
    print("skipped: PIL is missing")
    sys.exit(77)
if shutil.which("convert") is None:
    print("skipped: ImageMagick is missing")
    sys.exit(77)


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run_tool(*args):
    p = subprocess.run([TOOL, *args], capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError("scanned %s: %s" % (" ".join(args), p.stderr.strip()))
    return json.loads(p.stdout)


def magick_components(mask):
    out = subprocess.run(["convert", mask, "-define", "connected-components:verbose=true",
                          "-connected-components", "4", "null:"], capture_output=True, text=True, check=True).stdout
    boxes = []
    for line in out.splitlines():
        m = re.match(r"\s*\d+: (\d+)x(\d+)\+(\d+)\+(\d+) \S+ \d+ (\S+)", line)
        if m and m.group(5) in ("srgb(0,0,0)", "gray(0)", "black"):
            w, h, x, y = (int(m.group(i)) for i in range(1, 5))
            boxes.append((x, y, w, h))
    return sorted(boxes)


def noised(src, dst, seed):
    img = Image.open(src).convert("RGB")
    rng = random.Random(seed)
    w, h = img.size
    noise = Image.frombytes("L", (w, h), bytes(rng.randint(0, 12) * 3 for _ in range(w * h)))
    Image.composite(Image.new("RGB", (w, h)), img, noise).save(dst)


def check_page(name, scan):
    mask, result = os.path.join(SCRATCH, name + "-mask.png"), os.path.join(SCRATCH, name + "-result.png")
    project = os.path.join(SCRATCH, name + ".sca")
    info = run_tool(scan, "--seed", "5", "--mask", mask, "--result", result, "--save", project)
    objects = sorted((o["x"], o["y"], o["w"], o["h"]) for o in info["objects"])
    expected = magick_components(mask)
    check(len(objects) == len(expected), "%s: %d objects, ImageMagick finds %d" % (name, len(objects), len(expected)))
    check(objects == expected, "%s: object boxes differ from ImageMagick's components" % name)

    bg, t1, t2 = info["background_grey"], info["t1"], info["t2"]
    src = Image.open(scan).convert("RGB")
    res = Image.open(result).convert("RGB")
    check(src.size == res.size, "%s: result size" % name)
    sp, rp = src.load(), res.load()
    wrong = stray = 0
    for y in range(src.size[1]):
        for x in range(src.size[0]):
            s = sp[x, y]
            g = sum(s) // 3
            if abs(g - bg) < t1 or g == bg or not (abs(g - bg) < t2):
                wrong += rp[x, y] != s
            else:
                r = rp[x, y]
                gr = sum(r) // 3
                stray += not (abs(gr - bg) < t1 or gr == bg)
    check(wrong == 0, "%s: %d text or background pixels changed in the unedited result" % (name, wrong))
    check(stray == 0, "%s: %d pixels between the bands not painted with background" % (name, stray))
    again = os.path.join(SCRATCH, name + "-again.png")
    run_tool(project, "--result", again)
    check(list(Image.open(again).getdata()) == list(res.getdata()), "%s: the saved project gives another result" % name)
    return objects


def words_of(pdf, scale):
    out = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"], capture_output=True, text=True,
                         timeout=30).stdout
    words = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">', out):
        words.append(tuple(float(v) * scale for v in m.groups()))
    return words


def text_only_first_page(pdf):
    if shutil.which("pdfimages") is None or shutil.which("pdftotext") is None:
        return False
    p = subprocess.run(["pdfimages", "-f", "1", "-l", "1", "-list", pdf], capture_output=True, text=True, timeout=30)
    if p.returncode != 0 or len(p.stdout.splitlines()) > 2:
        return False
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, timeout=30).stdout
    return re.search(r"Encrypted:\s+no", info) is not None and 20 <= len(words_of(pdf, 1)) < 400


def ink_only_in_words(page_png, words):
    """Whether every dark pixel of the drawn page lies in a word box: a page of text only."""
    from PIL import ImageChops, ImageDraw
    page = Image.open(page_png).convert("L").point(lambda v: 255 if v < 255 else 0)
    covered = Image.new("L", page.size, 0)
    draw = ImageDraw.Draw(covered)
    for w in words:
        draw.rectangle([w[0] - 2, w[1] - 2, w[2] + 2, w[3] + 2], fill=255)
    return ImageChops.subtract(page, covered).getbbox() is None


def main():
    os.makedirs(SCRATCH, exist_ok=True)
    scans = os.path.join(SCRATCH, "scans")
    subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, "scans", "make_scans.py"), scans], check=True)
    for dpi in (150, 300):
        check_page("scan-%d" % dpi, os.path.join(scans, "scan-%d.png" % dpi))

    pdfs = sorted(glob.glob(os.path.join(CORPUS, "**", "*.pdf"), recursive=True)) if os.path.isdir(CORPUS) else []
    pdfs = [p for p in pdfs if os.path.getsize(p) < 200000]
    done = 0
    for pdf in pdfs:
        if not FULL and done >= SAMPLE:
            break
        try:
            if not text_only_first_page(pdf):
                continue
        except subprocess.TimeoutExpired:
            continue
        name = "corpus-%d" % done
        page = os.path.join(SCRATCH, name + "-page.png")
        if subprocess.run([RENDER, pdf, "--page", "1", "--dpi", "100", "--out", page], capture_output=True,
                          timeout=120).returncode:
            continue
        words = words_of(pdf, 100 / 72)
        if not ink_only_in_words(page, words):
            continue
        scan = os.path.join(SCRATCH, name + ".png")
        noised(page, scan, done)
        try:
            objects = check_page(name + " (" + os.path.basename(pdf) + ")", scan)
        except RuntimeError as e:
            check(False, str(e))
            continue
        m = 2
        outside = [o for o in objects if not any(w[0] - m <= o[0] and w[1] - m <= o[1] and o[0] + o[2] - 1 <= w[2] + m
                                                   and o[1] + o[3] - 1 <= w[3] + m for w in words)]
        empty = [w for w in words if not any(w[0] - m <= o[0] and w[1] - m <= o[1] and o[0] + o[2] - 1 <= w[2] + m
                                             and o[1] + o[3] - 1 <= w[3] + m for o in objects)]
        check(not outside, "%s: %d objects outside every word box, first %s" % (pdf, len(outside), outside[:1]))
        check(not empty, "%s: %d words without an object, first %s" % (pdf, len(empty), empty[:1]))
        done += 1
    print("scans: 2, corpus pages: %d, failures: %d" % (done, len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
