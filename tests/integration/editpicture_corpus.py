#!/usr/bin/python3
""""Edit picture..." on copies of corpus files, judged by poppler's pdfimages and qpdf.

  editpicture_corpus.py EDITPICTURE_TOOL CORPUS_DIR SCRATCH_DIR

For a sample of small corpus files (every one with HALVORA_FULL_CORPUS) that hold an 8-bit grey or
RGB picture, the picture of the first such row of the picture compression list is edited:
"Negative image" and "use changes" must give that picture 255 minus its samples in `pdfimages
-png` (as this program reads them: an unchanged write-back, "Mirror" twice, gives them; where the
writer stores the picture as JPEG, within the loss of that write-back plus a mean of 3 levels),
every other picture equal, `qpdf --check` clean and the document modified; "don't use changes" and a
title-bar close must leave every picture equal and nothing written back. The same picture through
the scanned-page editor (its first object deleted, or a word typed where the split finds none, then
"Return") must come back changed, every other picture equal and `qpdf --check` clean; a picture that
only a form draws is no picture object of the page and has no such cycle.
Exits 77 (skipped) when the corpus or the outside tools are missing, 1 when a check failed.
"""
import glob
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus_sample  # noqa: E402
import reader_failures  # noqa: E402

TOOL, CORPUS, SCRATCH = sys.argv[1], sys.argv[2], sys.argv[3]
FULL = os.environ.get("HALVORA_FULL_CORPUS") is not None
SAMPLE = 4
failures = []

try:
    from PIL import Image
except ImportError:
    print("skipped: PIL is missing")
    sys.exit(77)
if not os.path.isdir(CORPUS) or shutil.which("pdfimages") is None or shutil.which("qpdf") is None:
    print("skipped: corpus, pdfimages or qpdf missing")
    sys.exit(77)


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def listing(pdf):
    try:
        out = reader_failures.run(["pdfimages", "-list", pdf], CORPUS, timeout=30, text=True).stdout
    except (subprocess.TimeoutExpired, UnicodeDecodeError):
        return []
    rows = []
    for line in out.splitlines()[2:]:
        f = line.split()
        if len(f) >= 11:
            # Inline pictures have no object number: -1 (they are not in the list the tool edits).
            obj = int(f[10]) if f[10].isdigit() else -1
            rows.append({"type": f[2], "color": f[5], "bpc": f[7], "enc": f[8], "object": obj})
    return rows


def pictures(pdf, folder):
    os.makedirs(folder, exist_ok=True)
    reader_failures.run(["pdfimages", "-png", pdf, os.path.join(folder, "p")], CORPUS, timeout=300)
    return sorted(glob.glob(os.path.join(folder, "p-*.png")))


def samples(path):
    # As RGB: the writer may store an edited grey picture with a palette or in RGB.
    with Image.open(path) as im:
        return "RGB", im.size, im.convert("RGB").tobytes()


def run(pdf, out, row, *actions):
    r = subprocess.run([TOOL, pdf, out, str(row), *actions], capture_output=True, text=True, timeout=600)
    try:
        result = json.loads(r.stdout.strip().splitlines()[-1])
    except (ValueError, IndexError):
        result = {}
    return r.returncode, result, r.stderr


listed_before = {}


def eligible(pdf):
    if pdf not in listed_before:
        listed_before[pdf] = listing(pdf)
    return {r["object"] for r in listed_before[pdf]
            if r["type"] == "image" and r["bpc"] == "8" and r["color"] in ("rgb", "gray") and r["enc"] == "image"}


small = [pdf for pdf in sorted(glob.glob(os.path.join(CORPUS, "**", "*.pdf"), recursive=True))
         if os.path.getsize(pdf) <= 200000]
if FULL:
    files = [pdf for pdf in small if eligible(pdf)]
else:
    # The small files in SAMPLE parts; from each, the first file with a suitable picture at or
    # after the file the seed points at (going round within the part). Only the files tried are
    # listed, and other seeds reach every suitable file of the corpus.
    files = corpus_sample.pick(small, SAMPLE, eligible)
    corpus_sample.announce("the first suitable file of each quarter of %d small files" % len(small), files, CORPUS)
if not files:
    print("skipped: no corpus file with a suitable picture")
    sys.exit(77)

shutil.rmtree(SCRATCH, ignore_errors=True)
os.makedirs(SCRATCH)
for n, pdf in enumerate(files):
    name = os.path.basename(pdf)
    work = os.path.join(SCRATCH, str(n))
    os.makedirs(work)
    good = eligible(pdf)
    before = pictures(pdf, os.path.join(work, "in"))
    listed = listed_before[pdf]
    # The first row whose picture is suitable; a title-bar close leaves everything as it was.
    row, obj = None, None
    for r in range(12):
        out = os.path.join(work, "close%d.pdf" % r)
        status, result, err = run(pdf, out, r, "close")
        if status == 3:
            # A picture that cannot be decoded: the message box instead of the editor, nothing written.
            check("decoded" in result.get("message", ""), name + ": row %d: %s" % (r, result))
            continue
        if status != 0:
            break
        check(result.get("written_back") is False, name + ": a close wrote the picture back")
        check(pictures(out, os.path.join(work, "close%d" % r)).__len__() == len(before), name + ": pictures lost")
        if row is None and result.get("object") in good:
            row, obj = r, result["object"]
            for a, b in zip(before, pictures(out, os.path.join(work, "close%d" % r))):
                check(samples(a) == samples(b), name + ": a close changed " + os.path.basename(a))
            break
    if row is None:
        print("note:", name, "no suitable row found")
        continue
    # pdfimages names a soft mask by its picture's object: only the picture itself is edited.
    edited = [i for i, r in enumerate(listed) if r["object"] == obj and r["type"] == "image"]

    # The picture as this program reads and writes it: "Mirror" twice and "use changes". Where it
    # is stored losslessly it should equal poppler's reading of the original; a difference is
    # this program's reading of the file (noted, judged by the reader's own tests), and the
    # negative is judged against it.
    out = os.path.join(work, "identity.pdf")
    status, result, err = run(pdf, out, row, "Mirror", "Mirror", "use")
    check(status == 0, name + ": identity use failed: " + err.strip())
    if status != 0:
        continue
    identity = pictures(out, os.path.join(work, "identity"))
    listed_identity = listing(out)

    out = os.path.join(work, "negative.pdf")
    status, result, err = run(pdf, out, row, "Negative image", "use")
    check(status == 0, name + ": use failed: " + err.strip())
    if status != 0:
        continue
    check(result.get("written_back") is True and result.get("modified") is True, name + ": %s" % result)
    q = subprocess.run(["qpdf", "--check", out], capture_output=True, text=True, timeout=300)
    check(q.returncode == 0, name + ": qpdf --check: " + q.stdout[-300:] + q.stderr[-300:])
    after = pictures(out, os.path.join(work, "use"))
    listed_out = listing(out)
    check(len(after) == len(before), name + ": %d pictures, were %d" % (len(after), len(before)))
    for i, (a, b) in enumerate(zip(before, after)):
        ma, sa, ba = samples(a)
        mb, sb, bb = samples(b)
        if i in edited:
            check(sa == sb, name + ": edited picture size %s, was %s" % (sb, sa))
            check(mb == ma and len(bb) == len(ba), name + ": picture %d changed its kind" % i)
            if i >= len(identity) or not (mb == ma and len(bb) == len(ba)):
                continue
            _, _, bi = samples(identity[i])
            # The writer may store an edited picture as JPEG: the negative may then lose no more
            # than the unchanged picture written the same way, plus 3 levels on average.
            lossy = (i < len(listed_out) and listed_out[i]["enc"] == "jpeg") or \
                (i < len(listed_identity) and listed_identity[i]["enc"] == "jpeg")
            if lossy:
                loss = sum(abs(x - y) for x, y in zip(bi, ba)) / max(1, len(ba))
                mean = sum(abs(x - (255 - y)) for x, y in zip(bb, ba)) / max(1, len(ba))
                check(mean <= loss + 3, name + ": picture %d is %.2f levels from the negative, the unchanged "
                      "picture written back %.2f" % (i, mean, loss))
            else:
                if bi != ba:
                    print("note: %s: picture %d is read by this program as %d samples different from poppler's "
                          "reading" % (name, i, sum(x != y for x, y in zip(bi, ba))))
                check(bb == bytes(255 - v for v in bi), name + ": picture %d is not the negative" % i)
        else:
            check((ma, sa, ba) == (mb, sb, bb), name + ": picture %d changed" % i)

    out = os.path.join(work, "discard.pdf")
    status, result, err = run(pdf, out, row, "Negative image", "discard")
    check(status == 0 and result.get("written_back") is False, name + ": discard: %s %s" % (result, err.strip()))
    for a, b in zip(before, pictures(out, os.path.join(work, "discard"))):
        check(samples(a) == samples(b), name + ": discard changed " + os.path.basename(a))

    # The scanned-page editor's round trip on the same picture.
    out = os.path.join(work, "scanned.pdf")
    status, result, err = run(pdf, out, row, "--scanned", "delete 0")
    if status == 1 and "bad command" in err:
        # The text's cell has its bottom-left corner at (4, 40).
        status, result, err = run(pdf, out, row, "--scanned", "type 4 40 24 Hv")
    if status == 1 and "is not placed on a page" in err:
        print("note:", name, "row", row, "is drawn by a form only: no scanned-page cycle")
        print("ok:", name, "row", row, "object", obj)
        continue
    check(status == 0, name + ": scanned round trip: exit %d: %s" % (status, err.strip()[-300:]))
    if status == 0:
        check(result.get("written_back") is True and result.get("modified") is True, name + ": scanned: %s" % result)
        q = subprocess.run(["qpdf", "--check", out], capture_output=True, text=True, timeout=300)
        check(q.returncode == 0, name + ": scanned: qpdf --check: " + q.stdout[-300:] + q.stderr[-300:])
        after = pictures(out, os.path.join(work, "scanned"))
        check(len(after) == len(before), name + ": scanned: %d pictures, were %d" % (len(after), len(before)))
        for i, (a, b) in enumerate(zip(before, after)):
            if i in edited:
                check(samples(a) != samples(b), name + ": scanned: picture %d came back unchanged" % i)
            else:
                check(samples(a) == samples(b), name + ": scanned: picture %d changed" % i)
    print("ok:", name, "row", row, "object", obj)

for stale in reader_failures.stale():
    check(False, stale)
sys.exit(1 if failures else 0)
