#!/usr/bin/python3
"""Reads stamps files from their block layout alone and compares with `stampsfile read FILE`.

usage: stampsfile_reader.py STAMPSFILE_TOOL FILE...
Exit 0 when the tool and this reader agree on every file (a damaged file: both refuse it).
"""
import hashlib
import json
import struct
import subprocess
import sys


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise Damaged("past the end")
        part = self.data[self.pos:self.pos + n]
        self.pos += n
        return part

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))[0]

    def at_end(self):
        return self.pos == len(self.data)


def single(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def read(data):
    r = Reader(data)
    n = r.unpack("i")
    if n < 0:
        raise Damaged("negative count")
    stamps = []
    for _ in range(n):
        s = {"width": single(r.unpack("d")), "height": single(r.unpack("d"))}
        s["text"] = r.take(r.unpack("i")).decode("cp1252", errors="replace")
        h, p = r.unpack("i"), r.unpack("i")
        if not 0 <= p <= 256 or h != 40 + 4 * p:
            raise Damaged("header size")
        header = r.take(40)
        size, width, height, planes, bits, compression = struct.unpack("<IiiHHI", header[:20])
        if size != 40 or width < 1 or height < 1 or planes != 1 or compression != 0:
            raise Damaged("header")
        if p != (1 << bits if bits <= 8 else 0):
            raise Damaged("palette count")
        palette = r.take(4 * p)
        s["palette"] = [[palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]] for i in range(p)]
        stride = (width * bits + 31) // 32 * 4
        s["rows_sha256"] = hashlib.sha256(r.take(stride * height)).hexdigest()
        s["bits"], s["pixels"] = bits, [width, height]
        s.update(istext=False, adddate=False, angle=0.0, fontsize=0.0, textcolor=0,
                 transparent=False, transcolor=0, tolerance=0, allpages=False)
        stamps.append(s)
    if not r.at_end():
        for s in stamps:
            s["istext"], s["adddate"] = r.unpack("B") != 0, r.unpack("B") != 0
            s["angle"], s["fontsize"] = single(r.unpack("d")), single(r.unpack("d"))
            s["textcolor"] = r.unpack("I")
    if not r.at_end():
        for s in stamps:
            s["transparent"], s["transcolor"], s["tolerance"] = r.unpack("B") != 0, r.unpack("I"), r.unpack("i")
    if not r.at_end():
        for s in stamps:
            count = r.unpack("i")
            s["text"] = r.take(2 * count).decode("utf-16-le", errors="surrogatepass")
    if not r.at_end():
        for s in stamps:
            s["allpages"] = r.unpack("B") != 0
    return stamps


def main():
    tool, files = sys.argv[1], sys.argv[2:]
    failures = 0
    for name in files:
        with open(name, "rb") as f:
            data = f.read()
        try:
            mine = read(data)
        except (Damaged, struct.error):
            mine = None
        run = subprocess.run([tool, "read", name], capture_output=True, text=True)
        if mine is None:
            if run.returncode != 1:
                print(f"{name}: damaged, but the tool exited {run.returncode}")
                failures += 1
            continue
        if run.returncode != 0:
            print(f"{name}: the tool refused a file this reader reads: {run.stderr}")
            failures += 1
            continue
        theirs = json.loads(run.stdout)["stamps"]
        if len(theirs) != len(mine):
            print(f"{name}: {len(theirs)} stamps, expected {len(mine)}")
            failures += 1
            continue
        for i, (a, b) in enumerate(zip(theirs, mine)):
            for key, expected in b.items():
                got = a.get(key)
                same = abs(got - expected) <= 1e-9 * max(1, abs(expected)) if isinstance(expected, float) else got == expected
                if not same:
                    print(f"{name}: stamp {i} {key}: {got!r}, expected {expected!r}")
                    failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
