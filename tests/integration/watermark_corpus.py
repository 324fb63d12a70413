#!/usr/bin/python3
"""The batch watermark run on copies of corpus files, judged by qpdf and poppler.

  watermark_corpus.py WATERMARK_TOOL CORPUS_DIR SCRATCH_DIR

Copies of corpus files that `qpdf --check` accepts go into one folder (a sample of them unless
HALVORA_FULL_CORPUS is set), with a damaged file and one whose password is not known. Their
outputs in "Watermarks" must keep the page count and pass `qpdf --check`; "DRAFT k/n" must be on
the pages of its range only, its first word within one font size of the computed point; the fonts
must be listed (embedded when asked), the picture on the pages of its range, the picture's colour
at its centre and the page through its transparent colour (each point only where it lies on the
page: poppler drops text outside the crop box); opacity 50 must give /ca 0.5. The
inputs keep their bytes; the files that cannot be done are named and the run exits 1.
Exits 77 (skipped) when the corpus or the outside tools are missing.
"""
import glob
import hashlib
import json
import os
import shutil
import stat
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus_sample  # noqa: E402
import pws  # noqa: E402
import reader_failures  # noqa: E402

TOOL, CORPUS, SCRATCH = sys.argv[1], sys.argv[2], sys.argv[3]
FULL = os.environ.get("HALVORA_FULL_CORPUS") is not None
SAMPLE = 6
MM = 25.39995
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def tool(*args, timeout=300):
    """The finished command; one that runs out of time counts as failed (status -1, no output)."""
    try:
        return reader_failures.run(list(args), CORPUS, timeout=timeout)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(list(args), -1, b"", b"timed out")


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def pages_of(path):
    r = tool("qpdf", "--show-npages", path)
    return int(r.stdout) if r.returncode == 0 else None


def crop_boxes(path):
    """Per page: (x1, y1, x2, y2) of the crop box and the rotation, from pdfinfo."""
    r = tool("pdfinfo", "-box", "-f", "1", "-l", "100000", path, timeout=60)
    if r.returncode != 0:
        return None
    boxes, rot = {}, {}
    for line in r.stdout.decode("latin-1").splitlines():
        parts = line.split()
        if len(parts) >= 4 and parts[0] == "Page" and parts[2] == "CropBox:":
            x1, y1, x2, y2 = map(float, parts[3:7])
            boxes[int(parts[1])] = (min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2))
        elif len(parts) == 4 and parts[0] == "Page" and parts[2] == "rot:":
            rot[int(parts[1])] = int(parts[3]) % 360
    return [boxes[k] + (rot.get(k, 0),) for k in sorted(boxes)]


def candidates():
    files = sorted(glob.glob(os.path.join(CORPUS, "qpdf", "*.pdf")) + glob.glob(os.path.join(CORPUS, "pdfjs", "*.pdf")))

    def suitable(f):
        if tool("qpdf", "--check", f, timeout=60).returncode != 0:
            return False
        n = pages_of(f)
        boxes = crop_boxes(f)
        if not n or not boxes or n != len(boxes):
            return False
        # A sample of plain pages: unrotated, of a usual size, for the position checks.
        return FULL or not (n > 20 or any(b[4] or b[2] - b[0] < 300 or b[3] - b[1] < 300 for b in boxes))

    if FULL:
        return [f for f in files if suitable(f)]
    # From each of SAMPLE parts of the corpus, the first suitable file from where the seed points.
    chosen = corpus_sample.pick(files, SAMPLE, suitable)
    corpus_sample.announce("the first suitable file of each of %d parts" % SAMPLE, chosen, CORPUS)
    return chosen


def picture():
    """8 x 4: the left half red, the right half white (the transparent colour)."""
    w, h = 8, 4
    stride = (w * 3 + 3) // 4 * 4
    rows = b""
    for _ in range(h):
        row = b"".join(b"\x00\x00\xff" if x < w // 2 else b"\xff\xff\xff" for x in range(w))
        rows += row + b"\x00" * (stride - len(row))
    return w, h, rows


def settings(files, opacity):
    v = dict(pws.V)
    v.update({
        "ListBox1": files, "PosXEd": 100.0, "PosYEd": 200.0, "Memo1": "DRAFT <pageno>/<pagecount>",
        "TextPageEd": 2.0, "TextPageEd2": 1.0, "StartEd": 1.0, "VarenColorComboBox1": 0,
        "WinkelEd": 0.0, "PasteinBackCheck": False, "TextrechtsCheck": False, "TextobenCheck": False,
        "PicPosxEd": 20.0, "PicPosyEd": 20.0, "PicwidEd": 80.0, "PicheiEd": 40.0, "SverHCheck": False,
        "PicPasteBackCheck": False, "PicPageEd": 1.0, "PicPageEd2": 2.0, "BildrechtsCheck": False,
        "OutDirEd": "Watermarks", "Memo2": "SECOND", "PosXEd2": 10.0, "PosYEd2": 10.0,
        "FOpaEd": float(opacity), "AddTransCheck": True, "TransColorBox": 0xFFFFFF, "TolEd": 5.0,
    })
    font = dict(pws.FONT)
    font.update({"face": "Liberation Sans", "size": 12, "bold": False, "underline": False})
    return pws.settings_file(V=v, FONT=font, picture=picture(), modes=(1, 0), picmode=1).data


def pixel(ppm, x, y):
    """The RGB of pixel (x, y) of a binary PPM file."""
    with open(ppm, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    body = data[len(data) - w * h * 3:]
    x = min(max(int(x), 0), w - 1)
    y = min(max(int(y), 0), h - 1)
    at = (y * w + x) * 3
    return tuple(body[at:at + 3])


def render(pdf, page, stem):
    # Without the annotations, which readers paint over the page and so over its watermark.
    r = tool("pdftoppm", "-r", "72", "-hide-annotations", "-f", str(page), "-l", str(page), "-singlefile", pdf, stem)
    return stem + ".ppm" if r.returncode == 0 else None


# The first text's point, from the crop box's lower left corner, in points.
TEXT_X, TEXT_Y = 100 / MM * 72, 200 / MM * 72


def on_page(box, x, y, margin=2):
    """Whether the point (x, y), counted from the crop box's lower left corner, lies inside it."""
    return margin <= x <= box[2] - box[0] - margin and margin <= y <= box[3] - box[1] - margin


def text_on_page(box, text):
    """Whether the first text, 12 points high and wide enough for `text`, lies inside the crop box."""
    return on_page(box, TEXT_X, TEXT_Y - 4) and on_page(box, TEXT_X + 8 * len(text), TEXT_Y + 12)


def judge(source, output, n, embed):
    boxes = crop_boxes(output)
    check(pages_of(output) == n, "%s: page count" % output)
    check(tool("qpdf", "--check", output).returncode == 0, "%s: qpdf --check" % output)
    fonts = tool("pdffonts", output).stdout.decode("latin-1")
    check("LiberationSans" in fonts.replace(" ", ""), "%s: pdffonts lists the face" % output)
    check("DejaVuSans" in fonts.replace(" ", ""), "%s: pdffonts lists text 2's face" % output)
    if embed:
        line = [l for l in fonts.splitlines() if "LiberationSans" in l.replace(" ", "")]
        check(line and " yes " in line[0], "%s: the face is embedded: %r" % (output, line))
    images = tool("pdfimages", "-list", output).stdout.decode("latin-1").splitlines()[2:]
    pages_with = {int(l.split()[0]) for l in images if l.split()[3:5] == ["8", "4"]}
    check(pages_with == {p for p in (1, 2) if p <= n}, "%s: the picture on pages %r" % (output, sorted(pages_with)))
    for k in range(1, n + 1):
        # In the order of the content: laid out, a watermark across a line of the page's own text at
        # its height is read into that line, its words apart.
        text = tool("pdftotext", "-f", str(k), "-l", str(k), "-raw", output, "-").stdout.decode("utf-8", "replace")
        expected = "DRAFT %d/%d" % (k, n)
        if k <= 2 and not text_on_page(boxes[k - 1], expected):
            continue  # pdftotext drops characters outside the crop box
        check((expected in text) == (k <= 2), "%s page %d: %r %s" % (output, k, expected, "missing" if k <= 2 else "present"))
    x1, y1, x2, y2, rotate = boxes[0]
    if rotate:
        return  # positions count in the page's own box; the tools show the turned page
    if text_on_page(boxes[0], "DRAFT 1/%d" % n):
        bbox = tool("pdftotext", "-bbox", "-f", "1", "-l", "1", output, "-").stdout.decode("utf-8", "replace")
        words = [l for l in bbox.splitlines() if l.strip().startswith("<word") and l.strip().endswith(">DRAFT</word>")]
        check(bool(words), "%s: -bbox finds DRAFT" % output)
        if words:
            attrs = dict(a.split("=") for a in words[0].strip()[6:].split(">")[0].split())
            xmin, ymax = float(attrs["xMin"].strip('"')), float(attrs["yMax"].strip('"'))
            x = TEXT_X
            y = (y2 - y1) - TEXT_Y
            check(abs(xmin - x) <= 12 and abs(ymax - y) <= 12, "%s: DRAFT at %.1f %.1f, expected %.1f %.1f" % (output, xmin, ymax, x, y))
    # The picture: 80 x 40 mm at 20 mm, 20 mm; its left half red, its right half the page.
    left, bottom = 20 / MM * 72, 20 / MM * 72
    w, h = 80 / MM * 72, 40 / MM * 72
    red_at = (left + w / 4, bottom + h / 2)
    page_at = (left + 3 * w / 4, bottom + h / 2)
    ours = render(output, 1, os.path.join(SCRATCH, "ours"))
    theirs = render(source, 1, os.path.join(SCRATCH, "theirs"))
    if ours and theirs:
        if on_page(boxes[0], *red_at):
            r, g, b = pixel(ours, red_at[0], (y2 - y1) - red_at[1])
            check(r > 200 and g < 60 and b < 60, "%s: the picture's red at %r: %r" % (output, red_at, (r, g, b)))
        if on_page(boxes[0], *page_at):
            a, c = pixel(ours, page_at[0], (y2 - y1) - page_at[1]), pixel(theirs, page_at[0], (y2 - y1) - page_at[1])
            check(all(abs(i - j) <= 40 for i, j in zip(a, c)), "%s: the page through the white: %r vs %r" % (output, a, c))


def run(folder, files, opacity, extra=()):
    spws = os.path.join(folder, "s.pws")
    with open(spws, "wb") as f:
        f.write(settings(files, opacity))
    r = tool(TOOL, spws, "--run", "--font2", "DejaVu Sans", "10", *extra, timeout=3000)
    try:
        return r.returncode, json.loads(r.stdout)
    except ValueError:
        return r.returncode, {"result": "broken", "files": [], "stderr": r.stderr.decode("latin-1")}


def main():
    for t in ("qpdf", "pdftotext", "pdffonts", "pdfimages", "pdftoppm"):
        if shutil.which(t) is None:
            print("skipped: %s missing" % t)
            return 77
    if not os.path.isdir(CORPUS):
        print("skipped: no corpus")
        return 77
    shutil.rmtree(SCRATCH, ignore_errors=True)
    folder = os.path.join(SCRATCH, "in")
    os.makedirs(folder)
    chosen = candidates()
    check(len(chosen) >= (SAMPLE if not FULL else 1), "corpus files for the run: %d" % len(chosen))
    copies = []
    for f in chosen:
        dst = os.path.join(folder, os.path.basename(f))
        shutil.copyfile(f, dst)
        copies.append(dst)
    damaged = os.path.join(folder, "zz-damaged.pdf")
    with open(damaged, "wb") as f:
        f.write(b"%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n")
    locked = os.path.join(folder, "zz-locked.pdf")
    shutil.copyfile(os.path.join(CORPUS, "qpdf", "qpdf_qtest_qpdf_c-r4.pdf"), locked)
    before = {f: sha(f) for f in copies + [damaged, locked]}
    inputs = copies + [damaged, locked]

    rc, result = run(folder, inputs, 100, ("--embed",))
    check(rc == 1 and result["result"] == "failed", "the run with failures exits 1: %d %r" % (rc, result.get("result")))
    byname = {os.path.basename(f["source"]): f for f in result["files"]}
    check(set(byname) == {os.path.basename(f) for f in inputs}, "every file is named in the report")
    for f in (damaged, locked):
        entry = byname.get(os.path.basename(f), {})
        check(entry.get("ok") is False and entry.get("message"), "%s is named as failed" % f)
        check(not os.path.exists(os.path.join(folder, "Watermarks", os.path.basename(f))), "%s has no output" % f)
    for src, orig in zip(copies, chosen):
        entry = byname.get(os.path.basename(src), {})
        check(entry.get("ok") is True, "%s written: %r" % (src, entry))
        if entry.get("ok"):
            judge(orig, entry["output"], pages_of(orig), True)
    for f, digest in before.items():
        check(sha(f) == digest, "%s keeps its bytes" % f)

    # Opacity 50 on one file: /ca 0.5 in the output's graphics states; every file written: exit 0.
    one = os.path.join(SCRATCH, "half")
    os.makedirs(one)
    shutil.copyfile(copies[0], os.path.join(one, "a.pdf"))
    rc, result = run(one, [os.path.join(one, "a.pdf")], 50)
    check(rc == 0 and result["result"] == "ok", "a run with every file written exits 0: %r" % (result,))
    j = tool("qpdf", "--json", "--json-key=qpdf", os.path.join(one, "Watermarks", "a.pdf")).stdout
    check(b'"/ca": 0.5' in j, "opacity 50 gives /ca 0.5")

    # A folder where the sub-folder cannot be made: named, exit 1.
    blocked = os.path.join(SCRATCH, "blocked")
    os.makedirs(blocked)
    shutil.copyfile(copies[0], os.path.join(blocked, "a.pdf"))
    if os.geteuid() != 0:
        os.chmod(blocked, stat.S_IRUSR | stat.S_IXUSR)
    else:
        # Permissions do not stop the superuser: a file in the sub-folder's place does.
        open(os.path.join(blocked, "Watermarks"), "w").close()
    rc, result = run(SCRATCH, [os.path.join(blocked, "a.pdf")], 100) if os.geteuid() != 0 else run(blocked, [os.path.join(blocked, "a.pdf")], 100)
    os.chmod(blocked, stat.S_IRWXU)
    check(rc == 1 and result["files"] and result["files"][0]["ok"] is False and result["files"][0]["message"],
          "a folder that cannot take the output is named: %r" % (result,))

    failures.extend(reader_failures.stale())
    if failures:
        print("\n".join(failures))
        return 1
    print("watermark corpus: %d files judged" % len(copies))
    return 0


if __name__ == "__main__":
    sys.exit(main())
