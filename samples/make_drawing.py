#!/usr/bin/env python3
"""Writes drawing.pdf: a one-page technical drawing (frame, a bracket outline with a hole, a
dimension line and a title) used by the README's example and by the benchmarks."""
import os
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
from classic_pdf import classic_pdf  # noqa: E402

K = 0.5523  # the usual control-point factor of a circle in four curves


def circle(cx, cy, r):
    k = K * r
    return (f"{cx + r} {cy} m "
            f"{cx + r} {cy + k} {cx + k} {cy + r} {cx} {cy + r} c "
            f"{cx - k} {cy + r} {cx - r} {cy + k} {cx - r} {cy} c "
            f"{cx - r} {cy - k} {cx - k} {cy - r} {cx} {cy - r} c "
            f"{cx + k} {cy - r} {cx + r} {cy - k} {cx + r} {cy} c h S\n")


content = (
    "1 w 0 G 20 20 802 555 re S\n"                     # frame
    "0.5 w 20 80 m 822 80 l S 520 20 m 520 80 l S\n"   # title block
    "2 w 0 0 0.8 RG 150 200 m 450 200 l 450 300 l 350 400 l 150 400 l h S\n"  # bracket
    + "1 0 0 RG 1.5 w " + circle(250, 300, 50)
    + "0 0.5 0 RG 0.5 w 150 170 m 450 170 l S 150 165 m 150 175 l S 450 165 m 450 175 l S\n"
    "0.9 g 600 200 150 100 re f\n"                     # a filled part
    "BT /F1 14 Tf 540 45 Td (Bracket 1:1) Tj ET\n"
    "BT /F1 9 Tf 280 176 Td (300) Tj ET\n"
).encode("latin-1")

data = zlib.compress(content)
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Contents 4 0 R "
    b"/Resources << /Font << /F1 5 0 R >> >> >>",
    b"<< /Length " + str(len(data)).encode() + b" /Filter /FlateDecode >>\nstream\n" + data + b"\nendstream",
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
]
with open("drawing.pdf", "wb") as f:
    f.write(classic_pdf(objects))
