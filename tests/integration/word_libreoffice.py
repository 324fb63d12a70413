#!/usr/bin/python3
"""Real .doc files written by LibreOffice, converted by the word tool and judged against
LibreOffice's own PDF of the same .doc.

  word_libreoffice.py WORD_TOOL SCRATCH_DIR [--credits]

Writes a few flat OpenDocument texts (headings with outline numbering, numbered lists, a table
without borders, inline and floating pictures, a floating picture in a header, page breaks, A4
and Letter paper), has one soffice run save
them as Word 97 files and a second one write its PDF of each .doc. Every converted PDF must pass
`qpdf --check`, have LibreOffice's paper size, a page count within 10 % of LibreOffice's, at
least 98 % of LibreOffice's words in the same reading order (`pdftotext`; and 98 % of its text
without white space), the headings numbered
as LibreOffice numbers them, and every picture placed (`pdfimages -list`). LibreOffice's own
index example template, where its packages ship it, goes through the same checks, its headings
found by their words. --credits checks LibreOffice's credits document alone, as a measurement
(its table of four columns is where the word order still parts from LibreOffice's). Exits 77 when
soffice, poppler or qpdf is missing, 1 when a check failed.
"""
import base64
import difflib
import io
import os
import re
import shutil
import subprocess
import sys

failures = []
try:
    from PIL import Image, ImageDraw
except ImportError:
    Image = ImageDraw = None


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def png(w, h, colour):
    im = Image.new("RGB", (w, h), colour)
    ImageDraw.Draw(im).ellipse((w // 8, h // 8, w * 5 // 8, h * 7 // 8), fill=(250, 200, 0))
    out = io.BytesIO()
    im.save(out, "PNG")
    return base64.b64encode(out.getvalue()).decode()


def jpeg(w, h):
    im = Image.new("RGB", (w, h), (200, 40, 40))
    ImageDraw.Draw(im).rectangle((w // 4, h // 4, w * 3 // 4, h * 3 // 4), fill=(20, 160, 60))
    out = io.BytesIO()
    im.save(out, "JPEG", quality=90)
    return base64.b64encode(out.getvalue()).decode()


HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles>
<style:style style:name="Standard" style:family="paragraph"><style:text-properties fo:font-size="11pt"/></style:style>
<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1">
<style:paragraph-properties fo:margin-top="0.4cm" fo:margin-bottom="0.2cm"/><style:text-properties fo:font-size="16pt" fo:font-weight="bold"/></style:style>
<style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:default-outline-level="2">
<style:paragraph-properties fo:margin-top="0.3cm" fo:margin-bottom="0.2cm"/><style:text-properties fo:font-size="13pt" fo:font-weight="bold"/></style:style>
<text:outline-style style:name="Outline">
<text:outline-level-style text:level="1" style:num-format="1" style:num-suffix="."><style:list-level-properties/></text:outline-level-style>
<text:outline-level-style text:level="2" style:num-format="1" text:display-levels="2"><style:list-level-properties/></text:outline-level-style>
</text:outline-style>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="%(w)s" fo:page-height="%(h)s"
 fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
<style:style style:name="PB" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:break-before="page"/></style:style>
<text:list-style style:name="L1"><text:list-level-style-number text:level="1" style:num-format="%(nf)s" style:num-suffix=")">
<style:list-level-properties text:min-label-width="0.8cm"/></text:list-level-style-number></text:list-style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>
"""
TAIL = "</office:text></office:body></office:document>\n"

WORDS = ("the drawing shows a flange with six bolt holes on a pitch circle whose centre lies on the axis of "
         "the shaft while the section view gives the wall thickness and the fillet radii").split()


def paragraph(n, seed):
    words = [WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(n)]
    words[0] = words[0].capitalize()
    return '<text:p text:style-name="Standard">%s.</text:p>\n' % " ".join(words)


def heading(level, text):
    return '<text:h text:style-name="Heading_20_%d" text:outline-level="%d">%s</text:h>\n' % (level, level, text)


def picture(name, data, w_cm, h_cm, anchor="as-char"):
    # "as-char" sits in the line; "paragraph" floats (a drawing shape anchored to its paragraph).
    return ('<text:p text:style-name="Standard">Figure %s: <draw:frame draw:name="%s" text:anchor-type="%s" '
            'svg:width="%.1fcm" svg:height="%.1fcm"><draw:image><office:binary-data>%s</office:binary-data></draw:image>'
            '</draw:frame> shown above the notes.</text:p>\n' % (name, name, anchor, w_cm, h_cm, data))


def numbered(items):
    return ('<text:list text:style-name="L1">' +
            "".join("<text:list-item><text:p>%s</text:p></text:list-item>" % i for i in items) + "</text:list>\n")


def table(rows):
    cols = len(rows[0])
    body = "".join("<table:table-row>%s</table:table-row>" % "".join(
        "<table:table-cell><text:p>%s</text:p></table:table-cell>" % c for c in r) for r in rows)
    return '<table:table table:name="T%d"><table:table-column table:number-columns-repeated="%d"/>%s</table:table>\n' % (
        len(rows), cols, body)


def document(kind):
    a4 = kind % 2 == 0
    out = HEAD % {"w": "21cm" if a4 else "21.59cm", "h": "29.7cm" if a4 else "27.94cm", "nf": "1" if kind < 2 else "a"}
    seed = kind * 11
    for chapter in range(1, 4):
        out += heading(1, ["Introduction", "Design", "Results", "Notes"][chapter - 1])
        for p in range(3 + kind):
            out += paragraph(30 + (p * 5) % 20, seed + p)
        for section in range(1, 3):
            out += heading(2, "Part %d of chapter %d" % (section, chapter))
            out += paragraph(40, seed + section)
            if section == 1 and chapter == 1:
                out += picture("one", png(120, 80, (30, 120, 200)), 4, 2.7)
            if section == 2 and chapter == 2:
                out += picture("two", jpeg(90, 60), 3, 2)
            if section == 1 and chapter == 3:
                out += picture("three", png(100, 100, (90, 160, 60)) if kind % 2 else jpeg(100, 100), 3, 3, "paragraph")
            if section == 1 and chapter == 2:
                out += numbered(["first step of the work", "second step", "third and last step"])
            if section == 2 and chapter == 3:
                out += table([["bolt", "M12"], ["flange", "DN 100"], ["gasket", "PTFE"]])
        out += '<text:p text:style-name="PB">A new page begins with this paragraph.</text:p>\n'
        seed += 5
    if kind == 3:
        # A header with a floating picture, drawn on every page.
        header = ('<style:header><text:p text:style-name="Standard"><draw:frame draw:name="logo" text:anchor-type="paragraph" '
                  'svg:width="2cm" svg:height="1cm"><draw:image><office:binary-data>%s</office:binary-data></draw:image>'
                  '</draw:frame>Drawing notes</text:p></style:header>' % png(60, 30, (200, 60, 160)))
        out = out.replace('<style:master-page style:name="Standard" style:page-layout-name="pm1"/>',
                          '<style:master-page style:name="Standard" style:page-layout-name="pm1">%s</style:master-page>' % header)
    return out + TAIL


def soffice(args, cwd):
    profile = "file://" + os.path.join(cwd, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", *args], cwd=cwd,
                   capture_output=True, timeout=600)


def words(pdf):
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    return re.findall(r"\w+", text)


def in_order(a, b):
    """The share of b found in a in the same order."""
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks()) / max(1, len(b))


def text_in_order(a, b):
    """The share of the characters of the words b found in the words a in the same order: the
    words are matched first and the characters of the stretches between matches after, so that
    a long document costs no character-by-character comparison of the whole text."""
    same = 0
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if tag == "equal":
            same += sum(len(w) for w in b[j1:j2])
        elif tag == "replace":
            x, y = "".join(a[i1:i2]), "".join(b[j1:j2])
            same += sum(block.size for block in difflib.SequenceMatcher(None, x, y, autojunk=False).get_matching_blocks())
    return same / max(1, sum(len(w) for w in b))


def pages_and_size(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", out).group(1))
    w, h = map(float, re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", out).groups())
    return pages, w, h


def images(pdf):
    out = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout
    return [l.split() for l in out.splitlines()[2:] if len(l.split()) > 3 and l.split()[2] == "image"]


def heading_numbers(pdf):
    """The labels in front of the headings' words, in order (lines read without white space)."""
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    labels = []
    for line in text.splitlines():
        m = re.match(r"(\d+(?:\.\d+)*)\.?(Introduction|Design|Results|Part\d)", re.sub(r"\s", "", line))
        if m:
            labels.append(m.group(1))
    return labels


# LibreOffice's own documents: (name, the paths it may be installed at, the words that open its
# headings).
CREDITS = [
    ("credits", ["/usr/lib/libreoffice/CREDITS.fodt", "/opt/libreoffice/CREDITS.fodt"],
     r"Developers(not)?committing|Contributorstobundled"),
]
SHIPPED = [
    ("idxexample", ["/usr/lib/libreoffice/share/template/common/internal/idxexample.odt",
                    "/opt/libreoffice/share/template/common/internal/idxexample.odt"], r"HEADING\d"),
]


def heading_labels(pdf, words):
    """What stands in front of each heading's words on its line (white space removed), in order."""
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    labels = []
    for line in text.splitlines():
        flat = re.sub(r"\s", "", line)
        m = re.search(words, flat)
        if m:
            labels.append(flat[:m.start()])
    return labels


def main():
    tool, scratch = sys.argv[1], sys.argv[2]
    for program in ("soffice", "pdftotext", "pdfimages", "pdfinfo", "qpdf"):
        if shutil.which(program) is None:
            print("skipped: %s missing" % program)
            sys.exit(77)
    if Image is None:
        print("skipped: PIL is missing")
        sys.exit(77)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    names, sources, heading_words = [], [], {}
    credits = "--credits" in sys.argv[3:]
    for kind in range(0 if credits else 4):
        name = "lo%d" % kind
        with open(os.path.join(scratch, name + ".fodt"), "w") as f:
            f.write(document(kind))
        names.append(name)
        sources.append(name + ".fodt")
    for name, paths, opening in CREDITS if credits else SHIPPED:
        found = [p for p in paths if os.path.exists(p)]
        if not found:
            print("%s: not installed, not checked" % name)
            continue
        source = name + os.path.splitext(found[0])[1]
        shutil.copyfile(found[0], os.path.join(scratch, source))
        names.append(name)
        sources.append(source)
        heading_words[name] = opening
    soffice(["--convert-to", "doc"] + sources, scratch)
    os.makedirs(os.path.join(scratch, "lo"))
    soffice(["--convert-to", "pdf", "--outdir", "lo"] + [n + ".doc" for n in names], scratch)

    for name in names:
        doc = os.path.join(scratch, name + ".doc")
        theirs = os.path.join(scratch, "lo", name + ".pdf")
        ours = os.path.join(scratch, name + "_ours.pdf")
        if not os.path.exists(doc) or not os.path.exists(theirs):
            check(False, name + ": LibreOffice wrote no .doc or PDF")
            continue
        r = subprocess.run([tool, doc, ours], capture_output=True, text=True, timeout=600)
        check(r.returncode == 0, name + ": the word tool failed: " + r.stderr[-300:])
        if r.returncode != 0:
            continue
        q = subprocess.run(["qpdf", "--check", ours], capture_output=True, text=True)
        check(q.returncode == 0, name + ": qpdf --check: " + q.stdout[-300:])
        p1, w1, h1 = pages_and_size(ours)
        p2, w2, h2 = pages_and_size(theirs)
        check(abs(w1 - w2) < 0.5 and abs(h1 - h2) < 0.5, name + ": paper %.2f x %.2f, LibreOffice's %.2f x %.2f" % (w1, h1, w2, h2))
        check(abs(p1 - p2) <= max(0.1 * p2, 0), name + ": %d pages, LibreOffice %d" % (p1, p2))
        a, b = words(ours), words(theirs)
        share = in_order(a, b)
        characters = text_in_order(a, b)
        check(characters >= 0.98, name + ": %.1f %% of LibreOffice's text in order" % (100 * characters))
        check(share >= 0.98, name + ": %.1f %% of LibreOffice's words in order" % (100 * share))
        if name in heading_words:
            la, lb = heading_labels(ours, heading_words[name]), heading_labels(theirs, heading_words[name])
            check(la == lb, name + ": headings labelled %s, LibreOffice %s" % (la, lb))
        else:
            la, lb = heading_numbers(ours), heading_numbers(theirs)
            check(la == lb and lb, name + ": headings numbered %s, LibreOffice %s" % (la, lb))
        ia, ib = images(ours), images(theirs)
        check(len(ia) == len(ib), name + ": %d pictures, LibreOffice %d" % (len(ia), len(ib)))
        print("%s: %d pages (LibreOffice %d), %.1f %% of the text and %.1f %% of the words in order, %d pictures, "
              "headings %s" % (name, p1, p2, 100 * characters, 100 * share, len(ia), la))

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
