#!/usr/bin/python3
"""Independent checks of exported files for the exports corpus test.

  exports_check.py order OURS THEIRS   similarity of the two texts' lines (blanks, control and
                                       format characters removed, empty lines left out) as
                                       difflib's ratio
  exports_check.py csvcells FILE       the cells of a ";" CSV file, one a line, read by the csv module
  exports_check.py wmf FILE            checks every \\pict ... \\wmetafile1 picture of an RTF file: the
                                       header, record sizes, MaxRecord, no objects, the end record;
                                       prints the number of metafiles
  exports_check.py unrtf FILE          the text `unrtf --html` reads from an RTF file (its text
                                       output has no characters beyond ASCII)
  exports_check.py noshapes IN OUT     writes the RTF file IN without its shape groups to OUT
  exports_check.py fields QPDFJSON CSV the form-field row of CSV against the /V values that
                                       `qpdf --json --json-key=acroform` gives, widget by widget in
                                       document order; prints "equal N of M"
"""
import html.parser
import json
import subprocess
import csv
import difflib
import re
import struct
import sys
import tempfile
import unicodedata


def lines_without_blanks(path):
    """The lines without blanks and without the marks no one reads: control characters (pdftotext
    writes a code that decodes to one as it is) and format characters (it sets right-to-left runs
    between embedding marks)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        out = []
        for line in f:
            squeezed = "".join(ch for ch in line
                               if not ch.isspace() and unicodedata.category(ch) not in ("Cc", "Cf"))
            if squeezed:
                out.append(squeezed)
        return out


def order(ours, theirs):
    a, b = lines_without_blanks(ours), lines_without_blanks(theirs)
    if not a and not b:
        print("1.0")
        return 0
    print(difflib.SequenceMatcher(None, a, b, autojunk=False).ratio())
    return 0


def csvcells(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        for row in csv.reader(f, delimiter=";"):
            for cell in row:
                sys.stdout.write(cell + "\n")
    return 0


def check_wmf(data):
    if len(data) < 18:
        return "shorter than its header"
    mtype, headersize, version, size, objects, maxrecord, members = struct.unpack("<HHHIHIH", data[:18])
    if mtype != 1 or headersize != 9 or version != 0x300:
        return "header %d %d %x" % (mtype, headersize, version)
    if size * 2 != len(data):
        return "size %d words, file %d bytes" % (size, len(data))
    if objects != 0 or members != 0:
        return "objects %d" % objects
    pos, largest, last = 18, 0, None
    while pos < len(data):
        if pos + 6 > len(data):
            return "record cut at %d" % pos
        words, function = struct.unpack("<IH", data[pos:pos + 6])
        if words < 3 or pos + words * 2 > len(data):
            return "record of %d words at %d" % (words, pos)
        largest = max(largest, words)
        if function == 0x0F43:
            src_h, src_w = struct.unpack("<hh", data[pos + 12:pos + 16])
            bi_size, width, height, planes, bits = struct.unpack("<IiiHH", data[pos + 28:pos + 44])
            stride = (width * bits + 31) // 32 * 4
            if bi_size != 40 or bits != 24 or (width, height) != (src_w, src_h):
                return "DIB header %d %d %d %d" % (bi_size, bits, width, height)
            if 28 + 40 + stride * height != words * 2:
                return "DIB of %dx%d in a record of %d words" % (width, height, words)
        last = function
        pos += words * 2
    if last != 0 or words != 3:
        return "no end record"
    if largest != maxrecord:
        return "MaxRecord %d, largest %d" % (maxrecord, largest)
    return None


def wmf(path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    count = 0
    for m in re.finditer(r"\\wmetafile1 ([0-9a-f\s]*)\}", text):
        data = bytes.fromhex("".join(m.group(1).split()))
        problem = check_wmf(data)
        if problem:
            print("metafile %d: %s" % (count + 1, problem))
            return 1
        count += 1
    print(count)
    return 0


def qpdf_text(value):
    if value is None:
        return ""
    if isinstance(value, str):
        if value.startswith("u:"):
            return value[2:]
        if value.startswith("b:"):
            return bytes.fromhex(value[2:]).decode("latin-1")
        if value.startswith("/"):
            return value[1:]
        return value
    return str(value)


def fields(qpdfjson, path):
    with open(qpdfjson, encoding="utf-8") as f:
        listed = json.load(f).get("acroform", {}).get("fields", [])
    expected = []
    for field in listed:
        if field.get("ischeckbox") or field.get("isradiobutton"):
            # A button is on when the field's value names the state its widget shows.
            state = field.get("annotation", {}).get("appearancestate", "")
            value = field.get("value")
            expected.append("ON" if value not in (None, "/Off") and state == value else "OFF")
        elif field.get("fieldtype") == "/Sig":
            # A signature's value is its signature dictionary, which qpdf names by reference:
            # there is no text to export.
            expected.append("")
        elif isinstance(field.get("value"), list):
            # Several choices of a list: a line each.
            text = "\n".join(qpdf_text(v) for v in field["value"])
            expected.append(text.replace("\r", "\\r").replace("\n", "\\n"))
        else:
            text = qpdf_text(field.get("value"))
            expected.append(text.replace("\r", "\\r").replace("\n", "\\n"))
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, delimiter=";"))
    ours = rows[0] if rows else []
    equal = sum(1 for a, b in zip(ours, expected) if a == b)
    differ = ["%r for %r" % (a, b) for a, b in zip(ours, expected) if a != b][:3]
    print("equal %d of %d (ours %d)%s" % (equal, len(expected), len(ours), (": " + ", ".join(differ)) if differ else ""))
    return 0 if equal == len(expected) == len(ours) else 1


class BodyText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.inbody = False
        self.parts = []

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.inbody = True
        elif tag == "br" and self.inbody:
            self.parts.append("\n")

    def handle_data(self, data):
        if self.inbody:
            self.parts.append(data)


BRACE_OR_ESCAPE = re.compile(rb"\\.|[{}]", re.S)


def without_shapes(data):
    """The RTF without its shape groups ({\\shp ...}), which hold drawings and pictures but no
    text: unrtf's time grows with the square of their number (a map page of 38,000 paths takes it
    minutes), and it shows none of them anyway."""
    out = []
    at = 0
    while True:
        shape = data.find(b"{\\shp{", at)
        if shape < 0:
            out.append(data[at:])
            return b"".join(out)
        out.append(data[at:shape])
        depth = 0
        at = len(data)
        for m in BRACE_OR_ESCAPE.finditer(data, shape):
            depth += {b"{": 1, b"}": -1}.get(m.group(), 0)
            if depth == 0:
                at = m.end()
                break


SURROGATE_PAIR = re.compile(r"&#(5[5-6][0-9]{3});&#(5[6-7][0-9]{3});")


def joined_surrogates(html_text):
    """unrtf writes a character beyond U+FFFF, which RTF holds as its two UTF-16 halves (\\u-10179?
    \\u-8701?), as one entity per half; HTML reads such entities as two replacement characters."""
    def join(m):
        high, low = int(m.group(1)), int(m.group(2))
        if 0xD800 <= high <= 0xDBFF and 0xDC00 <= low <= 0xDFFF:
            return chr(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00))
        return m.group(0)
    return SURROGATE_PAIR.sub(join, html_text)


C1_REFERENCE = re.compile(r"&#(1[2-5][0-9]);")


def c1_kept(html_text):
    """unrtf writes the C1 control characters an RTF holds (\\u132?, from fonts without a usable
    ToUnicode) as numeric references, which HTML reads as Windows-1252 (&#132; as U+201E): they are
    taken as the characters they number."""
    def keep(m):
        n = int(m.group(1))
        return chr(n) if 0x80 <= n <= 0x9F else m.group(0)
    return C1_REFERENCE.sub(keep, html_text)


def unrtf(path):
    with open(path, "rb") as f:
        text = without_shapes(f.read())
    with tempfile.NamedTemporaryFile(suffix=".rtf") as plain:
        plain.write(text)
        plain.flush()
        out = subprocess.run(["unrtf", "--html", plain.name], capture_output=True, timeout=300)
    if out.returncode != 0:
        return 1
    parser = BodyText()
    parser.feed(c1_kept(joined_surrogates(out.stdout.decode("utf-8", errors="replace"))))
    sys.stdout.write("".join(parser.parts))
    return 0


def noshapes(source, target):
    with open(source, "rb") as f:
        data = without_shapes(f.read())
    with open(target, "wb") as f:
        f.write(data)
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "unrtf":
        return unrtf(sys.argv[2])
    if len(sys.argv) == 4 and sys.argv[1] == "noshapes":
        return noshapes(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 4 and sys.argv[1] == "fields":
        return fields(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 4 and sys.argv[1] == "order":
        return order(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 3 and sys.argv[1] == "csvcells":
        return csvcells(sys.argv[2])
    if len(sys.argv) == 3 and sys.argv[1] == "wmf":
        return wmf(sys.argv[2])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
