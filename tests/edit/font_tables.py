#!/usr/bin/python3
"""Prints the font descriptor values of a TrueType or OpenType font, read from its tables with
struct alone: the head box, the hhea ascent and descent, the post italic angle, the flags and the
OS/2 character range, all in thousandths of an em. Usage: font_tables.py FONT [italic]"""
import math
import struct
import sys


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    found = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        found[tag] = data[offset:offset + length]
    return found


def thousandths(value, units):
    # Rounded half away from zero.
    scaled = value * 1000.0 / units
    return int(math.copysign(math.floor(abs(scaled) + 0.5), scaled))


def main():
    data = open(sys.argv[1], "rb").read()
    italic_chosen = len(sys.argv) > 2 and sys.argv[2] == "italic"
    t = tables(data)
    head, hhea, post, os2, cmap = t[b"head"], t[b"hhea"], t[b"post"], t.get(b"OS/2"), t[b"cmap"]
    units = struct.unpack(">H", head[18:20])[0]
    box = [thousandths(v, units) for v in struct.unpack(">hhhh", head[36:44])]
    ascent, descent = (thousandths(v, units) for v in struct.unpack(">hh", hhea[4:8]))
    angle = struct.unpack(">i", post[4:8])[0] / 65536.0
    fixed = struct.unpack(">I", post[12:16])[0] != 0
    family = struct.unpack(">h", os2[30:32])[0] >> 8 if os2 else 0
    records = struct.unpack(">H", cmap[2:4])[0]
    symbol = any(struct.unpack(">HH", cmap[4 + 8 * i:8 + 8 * i]) == (3, 0) for i in range(records))
    italic = italic_chosen or (os2 and struct.unpack(">H", os2[62:64])[0] & 1) or struct.unpack(">H", head[44:46])[0] & 2
    flags = (1 if fixed else 0) | (2 if family in (1, 2, 3, 4, 5, 7) else 0) | (4 if symbol else 32)
    flags |= (8 if family == 10 else 0) | (64 if italic else 0)
    first, last = struct.unpack(">HH", os2[64:68]) if os2 else (32, 255)
    print("box", *box)
    print("ascent", ascent)
    print("descent", descent)
    print("angle", angle)
    print("flags", flags)
    print("first", min(first, 255))
    print("last", min(last, 255))


main()
