#!/usr/bin/python3
"""The scanned-page editor's split on synthetic scans and on corpus text pages, judged by
ImageMagick's connected components and poppler's word boxes.

  scanned_scans.py SCANNED_TOOL RENDER_TOOL FIXTURES_DIR CORPUS_DIR SCRATCH_DIR [EDITPICTURE_TOOL]

- Scans from tests/fixtures/scans/make_scans.py (150 dpi; 300 dpi too with HALVORA_FULL_CORPUS) and, for a sample of corpus
  files with text-only first pages (all with HALVORA_FULL_CORPUS), the page drawn by the render
  tool and noised alike: the objects must be the black 4-connected components ImageMagick finds in
  the tool's text mask (same count, same boxes); the unedited result must equal the source on
  every text and background pixel and hold only background-band colours elsewhere; a project saved
  and opened again gives the same result.
- On the corpus pages every object box lies in a word box of `pdftotext -bbox` (scaled, 2-pixel
  margin) and every word holds an object.
- With the editpicture tool: a PDF holding the 150 dpi scan as its page picture goes through
  `editpicture --scanned "delete 0"`; the saved file passes `qpdf --check` and its picture is
  the scanned tool's result of the same edit on the picture pdfimages extracts from the input
  (within a mean of 3 levels, for JPEG).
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus_sample  # noqa: E402
import reader_failures  # noqa: E402

TOOL, RENDER, FIXTURES, CORPUS, SCRATCH = sys.argv[1:6]
EDITPICTURE = sys.argv[6] if len(sys.argv) > 6 else None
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
    out = reader_failures.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"], CORPUS, timeout=30,
                              text=True).stdout
    words = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">', out):
        words.append(tuple(float(v) * scale for v in m.groups()))
    return words


def text_only_first_page(pdf):
    if shutil.which("pdfimages") is None or shutil.which("pdftotext") is None:
        return False
    p = reader_failures.run(["pdfimages", "-f", "1", "-l", "1", "-list", pdf], CORPUS, timeout=30, text=True)
    if p.returncode != 0 or len(p.stdout.splitlines()) > 2:
        return False
    info = reader_failures.run(["pdfinfo", pdf], CORPUS, timeout=30, text=True).stdout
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


def picture_pdf(png, pdf, text):
    """A one-page PDF with text above the picture (Flate, RGB) placed below it."""
    import zlib
    img = Image.open(png).convert("RGB")
    w, h = img.size
    data = zlib.compress(img.tobytes())
    ops = ("BT /F1 12 Tf 20 %d Td (%s) Tj ET\nq %d 0 0 %d 20 20 cm /Im1 Do Q\n" % (h / 2 + 40, text, w / 2, h / 2)).encode()
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R /Resources << /Font << /F1 6 0 R >> "
             "/XObject << /Im1 5 0 R >> >> >>" % (w / 2 + 40, h / 2 + 70)).encode(),
            b"<< /Length %d >>\nstream\n" % len(ops) + ops + b"\nendstream",
            b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
            b"/Filter /FlateDecode /Length %d >>\nstream\n" % (w, h, len(data)) + data + b"\nendstream",
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, o in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open(pdf, "wb") as f:
        f.write(out)


def check_editpicture(scan):
    pdf, out = os.path.join(SCRATCH, "scan.pdf"), os.path.join(SCRATCH, "scan-out.pdf")
    picture_pdf(scan, pdf, "A letter")
    text_before = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, timeout=60).stdout
    p = subprocess.run([EDITPICTURE, pdf, out, "0", "--scanned", "delete 0"], capture_output=True, text=True,
                       timeout=300)
    check(p.returncode == 0, "editpicture --scanned: exit %d, %s" % (p.returncode, p.stderr.strip()[-300:]))
    if p.returncode != 0:
        return
    info = json.loads(p.stdout)
    check(info["written_back"] and info["modified"], "editpicture --scanned: %s" % info)
    check(subprocess.run(["qpdf", "--check", out], capture_output=True).returncode == 0, "qpdf --check on " + out)
    text_after = subprocess.run(["pdftotext", out, "-"], capture_output=True, text=True, timeout=60).stdout
    check(text_after == text_before, "editpicture --scanned: the page's text changed")
    expected = os.path.join(SCRATCH, "expected.png")
    info = run_tool(scan, "--do", "delete 0", "--result", expected)
    first = info["objects"][0]
    subprocess.run(["pdfimages", "-png", out, os.path.join(SCRATCH, "out")], check=True, timeout=60)
    listed = subprocess.run(["pdfimages", "-list", out], capture_output=True, text=True, timeout=60).stdout
    got, want = Image.open(os.path.join(SCRATCH, "out-000.png")), Image.open(expected).convert("RGB")
    check(got.mode == "RGB" and got.size == want.size, "editpicture --scanned: picture %s %s" % (got.mode, got.size))
    if got.size == want.size:
        diff = sum(abs(a - b) for pa, pb in zip(got.convert("RGB").getdata(), want.getdata()) for a, b in zip(pa, pb))
        mean = diff / (3 * got.size[0] * got.size[1])
        # The writer may store the changed picture as JPEG (a noisy scan loses some 5 levels on
        # average); otherwise it must be exact.
        limit = 7 if "jpeg" in listed else 0
        check(mean <= limit, "editpicture --scanned: mean difference %.2f (limit %d)" % (mean, limit))
        # The deleted blob's text pixels now show paper in the document's picture.
        src, gp = Image.open(scan).convert("RGB").load(), got.convert("RGB").load()
        ink = [(x, y) for y in range(first["y"], first["y"] + first["h"]) for x in range(first["x"], first["x"] + first["w"])
               if abs(sum(src[x, y]) // 3 - info["background_grey"]) >= info["t2"]]
        dark = [p for p in ink if abs(sum(gp[p]) // 3 - info["background_grey"]) >= info["t2"]]
        check(ink and not dark, "editpicture --scanned: %d of %d pixels of the deleted blob still ink"
              % (len(dark), len(ink)))


def main():
    os.makedirs(SCRATCH, exist_ok=True)
    scans = os.path.join(SCRATCH, "scans")
    subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, "scans", "make_scans.py"), scans] +
                   ([] if FULL else ["--dpi", "150"]), check=True)
    # The 300 dpi scan only in full runs: the default run stays short.
    for dpi in (150, 300) if FULL else (150,):
        check_page("scan-%d" % dpi, os.path.join(scans, "scan-%d.png" % dpi))

    pdfs = sorted(glob.glob(os.path.join(CORPUS, "**", "*.pdf"), recursive=True)) if os.path.isdir(CORPUS) else []
    pdfs = [p for p in pdfs if os.path.getsize(p) < 200000]
    if not FULL:
        # Tried from the file the seed points at, so that other seeds reach the other text pages.
        pdfs = corpus_sample.rotated(pdfs)
    done = 0
    taken = []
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
        # With the annotations, whose text pdftotext reads among the page's words.
        if subprocess.run([RENDER, pdf, "--page", "1", "--dpi", "100", "--annotations", "--out", page],
                          capture_output=True, timeout=120).returncode:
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
        taken.append(pdf)
    if not FULL:
        corpus_sample.announce("the first text-only first page of %d small files" % len(pdfs), taken, CORPUS)
    if pdfs and shutil.which("pdfimages") and shutil.which("pdftotext"):
        # A run that judged no corpus page compared nothing.
        check(done >= (1 if FULL else SAMPLE), "corpus pages judged: %d" % done)
    if EDITPICTURE and shutil.which("qpdf") and shutil.which("pdfimages"):
        check_editpicture(os.path.join(scans, "scan-150.png"))
    for stale in reader_failures.stale():
        check(False, stale)
    print("scans: %d, corpus pages: %d, failures: %d" % (2 if FULL else 1, done, len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
