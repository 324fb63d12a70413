#!/usr/bin/python3
"""Benchmark, not a test: the word tool on COUNT generated Word 97 files against LibreOffice's own
PDF of the same .doc. The documents are the word_libreoffice test's (headings with outline
numbering, numbered lists, a table, inline and floating PNG and JPEG pictures, page breaks, A4 and
Letter), varied by two text columns, a page-number footer and the length of their last chapter.

  bench/word_generated.py WORD_TOOL [COUNT] [SCRATCH_DIR]     (COUNT 30)

Prints one line per file and the totals: page counts equal to LibreOffice's and within one page,
pictures placed (`pdfimages -list`, as many as LibreOffice's), paper equal to LibreOffice's, and
LibreOffice's words found in the same reading order (`pdftotext`).
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration"))
import word_libreoffice as lo  # noqa: E402

COLUMNS = '<style:columns fo:column-count="2" fo:column-gap="0.6cm"/>'
FOOTER = ('<style:footer><text:p text:style-name="Standard">Page <text:page-number text:select-page="current"/>'
          '</text:p></style:footer>')


def variant(i):
    text = lo.document(i % 4)
    columns, footer = (i // 4) % 2 == 1, (i // 2) % 2 == 1
    if columns:
        text = text.replace('fo:margin-right="2cm"/></style:page-layout>',
                            'fo:margin-right="2cm">%s</style:page-layout-properties></style:page-layout>' % COLUMNS)
    if footer:
        text = text.replace('<style:master-page style:name="Standard" style:page-layout-name="pm1"/>',
                            '<style:master-page style:name="Standard" style:page-layout-name="pm1">%s</style:master-page>'
                            % FOOTER)
    extra = "".join(lo.paragraph(25 + 7 * k, i + k) for k in range(i % 7))
    return text.replace(lo.TAIL, extra + lo.TAIL), columns, footer


def main():
    tool = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    scratch = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="halvora-word-generated-")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(os.path.join(scratch, "lo"))
    names, kinds = [], {}
    for i in range(count):
        name = "gen%02d" % i
        text, columns, footer = variant(i)
        with open(os.path.join(scratch, name + ".fodt"), "w") as f:
            f.write(text)
        names.append(name)
        kinds[name] = ("A4" if i % 2 == 0 else "Letter") + (" 2col" if columns else "") + (" footer" if footer else "")
    lo.soffice(["--convert-to", "doc"] + [n + ".fodt" for n in names], scratch)
    lo.soffice(["--convert-to", "pdf", "--outdir", "lo"] + [n + ".doc" for n in names], scratch)
    equal = near = pictures = paper = done = 0
    shares = []
    for name in names:
        doc, theirs = os.path.join(scratch, name + ".doc"), os.path.join(scratch, "lo", name + ".pdf")
        ours = os.path.join(scratch, name + "_ours.pdf")
        if not os.path.exists(doc) or not os.path.exists(theirs):
            print("%s: LibreOffice wrote no .doc or PDF" % name)
            continue
        r = subprocess.run([tool, doc, ours], capture_output=True, text=True, timeout=600)
        if r.returncode != 0 or not os.path.exists(ours):
            print("%s: the word tool failed" % name)
            continue
        done += 1
        p1, w1, h1 = lo.pages_and_size(ours)
        p2, w2, h2 = lo.pages_and_size(theirs)
        i1, i2 = len(lo.images(ours)), len(lo.images(theirs))
        share = lo.in_order(lo.words(ours), lo.words(theirs))
        shares.append(share)
        equal += p1 == p2
        near += abs(p1 - p2) <= 1
        pictures += i1 == i2
        same_paper = abs(w1 - w2) < 0.5 and abs(h1 - h2) < 0.5
        paper += same_paper
        print("%s (%s): %d pages (LibreOffice %d), %d pictures (%d), paper %.2f x %.2f (%.2f x %.2f), %.1f %% of the words"
              % (name, kinds[name], p1, p2, i1, i2, w1, h1, w2, h2, 100 * share))
    print("%d of %d converted; pages equal %d, within one page %d; pictures all placed %d; paper equal %d; "
          "words in order: least %.1f %%, mean %.1f %%" % (done, count, equal, near, pictures, paper,
                                                          100 * min(shares or [0]), 100 * sum(shares) / max(1, len(shares))))


if __name__ == "__main__":
    main()
