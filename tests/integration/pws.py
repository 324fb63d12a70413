#!/usr/bin/python3
"""Watermark settings files written here field by field, read by the watermark tool.

  pws.py WATERMARK_TOOL SCRATCH_DIR

A file with every group and distinct values must give those values (--dump) and be written back
byte for byte (--save; the picture header's fields other than width, height and bit count aside)
with the whole face name appended. Copies cut at every group boundary load, the later groups
keeping the first settings; copies cut anywhere else, and files with impossible counts, lengths or
picture sizes, are refused (exit 2, a message) without asking for memory beyond the file.
"""
import hashlib
import json
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from tool_client import ToolServer  # noqa: E402

TOOL = SCRATCH = None
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


class File:
    """The bytes and the offsets where fields end (group ends marked)."""

    def __init__(self):
        self.data = b""
        self.ends = []          # (offset, is_group_end)

    def add(self, raw, group_end=False):
        start = len(self.data)
        self.data += raw
        self.ends.append((start, len(self.data), group_end))

    def byte(self, v, group_end=False):
        self.add(struct.pack("<B", v), group_end)

    def int(self, v, group_end=False):
        self.add(struct.pack("<i", v), group_end)

    def double(self, v, group_end=False):
        self.add(struct.pack("<d", v), group_end)

    def string(self, s, group_end=False):
        raw = s.encode("cp1252")
        self.add(struct.pack("<i", len(raw)) + raw, group_end)


W, H = 3, 2
STRIDE = (W * 3 + 3) // 4 * 4
ROWS = bytes((17 * i + 5) % 256 for i in range(STRIDE * H))
FACE = "Liberation Sans"

V = {
    "ListBox1": ["/data/a\u00e9.pdf", "/data/b.pdf"],
    "PosXEd": 11.5, "PosYEd": 22.25, "Memo1": "DRAFT\n<pageno>/<pagecount>",
    "TextPageEd": 3.0, "VarenColorComboBox1": 0x123456, "WinkelEd": -45.5, "PasteinBackCheck": True,
    "PicPosxEd": 33.0, "PicPosyEd": 44.0, "PicwidEd": 55.0, "PicheiEd": 66.0, "SverHCheck": False,
    "PicPasteBackCheck": True, "PicPageEd": 4.0, "ShowPDFCheck": False, "OutDirEd": "Marked",
    "OpenDialog1": "/src", "OpenDialog2": "/pics", "OpenDialog3": "/open", "SaveDialog1": "/save",
    "TextPageEd2": 7.0, "PicPageEd2": 8.0, "StartEd": 5.0,
    "TextrechtsCheck": True, "TextobenCheck": False, "BildrechtsCheck": True,
    "PosXEd2": 12.5, "PosYEd2": 13.5, "Memo2": "second", "TextPageEd_2": 2.0,
    "VarenColorComboBox2": 0x654321, "WinkelEd2": 90.0, "PasteinBackCheck2": False,
    "TextPageEd2_2": 9.0, "StartEd2": 6.0, "TextrechtsCheck2": False, "TextobenCheck2": True,
    "FOpaEd": 50.0, "TolEd": 12.0, "TransColorBox": 0x00FF00, "AddTransCheck": True,
}
FONT = {"face": FACE, "size": 24, "bold": True, "italic": False, "underline": True, "strikeout": False,
        "charset": 0, "pitch": 1, "pixelsperinch": 120, "colour": 0x0A0B0C}


def radios(mode):
    return [int(mode == 0), int(mode == 1), int(mode == 2)]


def settings_file(group6=True, V=V, FONT=FONT, picture=None, modes=(1, 0), picmode=1):
    """The file's bytes; modes: text 1 and text 2 (0 all pages, 1 range, 2 none), picmode likewise."""
    w, h, rows = picture or (W, H, ROWS)
    face = FONT["face"]
    f = File()
    f.int(len(V["ListBox1"]))
    for name in V["ListBox1"]:
        f.string(name)
    f.double(V["PosXEd"]); f.double(V["PosYEd"]); f.string(V["Memo1"].replace("\n", "\r\n"))
    for b in radios(modes[0]):
        f.byte(b)
    f.double(V["TextPageEd"]); f.int(V["VarenColorComboBox1"]); f.double(V["WinkelEd"])
    f.byte(V["PasteinBackCheck"])
    f.double(V["PicPosxEd"]); f.double(V["PicPosyEd"]); f.double(V["PicwidEd"]); f.double(V["PicheiEd"])
    f.byte(V["SverHCheck"]); f.byte(V["PicPasteBackCheck"])
    for b in radios(picmode):
        f.byte(b)
    f.double(V["PicPageEd"]); f.byte(V["ShowPDFCheck"])
    for key in ("OutDirEd", "OpenDialog1", "OpenDialog2", "OpenDialog3", "SaveDialog1"):
        f.string(V[key])
    f.add(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0))
    f.add(rows, group_end=True)
    # group 1: the font of text 1 (the first L bytes of the UTF-16LE name)
    name = face.encode("utf-16-le")[:len(face)]
    f.byte(FONT["charset"]); f.int(FONT["colour"]); f.byte(len(face)); f.add(name)
    f.byte(FONT["pitch"]); f.int(FONT["pixelsperinch"]); f.int(FONT["size"])
    f.byte(FONT["bold"] | FONT["italic"] << 1 | FONT["underline"] << 2 | FONT["strikeout"] << 3, group_end=True)
    # group 2
    f.double(V["TextPageEd2"]); f.double(V["PicPageEd2"]); f.double(V["StartEd"], group_end=True)
    # group 3
    f.byte(V["TextrechtsCheck"]); f.byte(V["TextobenCheck"]); f.byte(V["BildrechtsCheck"], group_end=True)
    # group 4
    f.double(V["PosXEd2"]); f.double(V["PosYEd2"]); f.string(V["Memo2"])
    for b in radios(modes[1]):
        f.byte(b)
    f.double(V["TextPageEd_2"]); f.int(V["VarenColorComboBox2"]); f.double(V["WinkelEd2"])
    f.byte(V["PasteinBackCheck2"]); f.double(V["TextPageEd2_2"]); f.double(V["StartEd2"])
    f.byte(V["TextrechtsCheck2"]); f.byte(V["TextobenCheck2"])
    f.int(modes[0]); f.int(modes[1], group_end=True)
    # group 5
    f.double(V["FOpaEd"]); f.double(V["TolEd"]); f.int(V["TransColorBox"])
    f.byte(V["AddTransCheck"], group_end=True)
    if group6:
        f.add(struct.pack("<i", len(face)) + face.encode("utf-16-le"), group_end=True)
    return f


# One tool process serves every run (tool_client.py): a sanitized program's start costs more than
# loading a settings file. After a stop (a sanitizer report) the next run starts it again. Under the
# sanitizer no single allocation may pass 16 MiB: a size read from a file that is not checked
# against the file's bytes stops the tool.
server = None


def run(args):
    global server
    if server is None:
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "detect_leaks=0") + ":max_allocation_size_mb=16"
        server = ToolServer(TOOL, env)
    return server.run(args)


def stop_server():
    status = server.stop() if server is not None else 0
    check(status == 0, "watermark --serve ended with %s" % status)


def write(name, data):
    path = os.path.join(SCRATCH, name)
    with open(path, "wb") as out:
        out.write(data)
    return path


def dump(path):
    r = run([path, "--dump"])
    return r.returncode, (json.loads(r.stdout) if r.returncode == 0 else r.stderr)


def main():
    global TOOL, SCRATCH
    TOOL, SCRATCH = sys.argv[1], sys.argv[2]
    os.makedirs(SCRATCH, exist_ok=True)
    # The defaults: the tool's view of a file that ends right after the picture of a first-settings file.
    full = settings_file(group6=False)
    base_end = [e for (s, e, g) in full.ends if g][0]
    rc, defaults_cut = dump(write("base.pws", full.data[:base_end]))
    check(rc == 0, "a file that ends after the picture loads")

    # 1. Every value back, and the same bytes plus the face name.
    path = write("all.pws", full.data)
    rc, d = dump(path)
    check(rc == 0, "the full file loads: %s" % (d,))
    if rc == 0:
        for key, value in V.items():
            got = d.get(key)
            check(got == value, "%s: %r, expected %r" % (key, got, value))
        check(d["AddTextOnePageCheck"] and not d["AddTextCheck"], "text 1 mode 1 selects its range button")
        check(d["AddTextCheck2"], "text 2 mode 0 selects all pages")
        check(d["AddPicToOnePageCheck"], "the picture's range button")
        # Without group 6 the face is the first installed family of the stored length that
        # starts with the stored characters ("Liberati" and the low byte of "o").
        font = dict(d["FontDialog1"])
        face = font.pop("face")
        check(len(face) == len(FACE) and face.startswith(FACE[:8]), "rebuilt face: %r" % face)
        check(font == {k: v for k, v in FONT.items() if k != "face"}, "font block: %r" % (font,))
        check(d["picture"] == {"width": W, "height": H, "rows_sha256": hashlib.sha256(ROWS).hexdigest()},
              "picture: %r" % (d["picture"],))
    saved = os.path.join(SCRATCH, "saved.pws")
    r = run([path, "--save", saved])
    check(r.returncode == 0, "--save works")
    if r.returncode == 0:
        with open(saved, "rb") as f:
            out = f.read()
        face = d["FontDialog1"]["face"] if rc == 0 else FACE
        expected = full.data + struct.pack("<i", len(face)) + face.encode("utf-16-le")
        header_at = [s for (s, e, g) in full.ends if e - s == 40][0]
        mask = lambda b: b[:header_at] + b[header_at + 4:header_at + 16] + b[header_at + 40:]
        check(len(out) == len(expected) and mask(out) == mask(expected), "--save gives the same bytes plus group 6")
        rc, again = dump(saved)
        check(rc == 0 and again == d, "the saved file gives the same values")

    rc, d6 = dump(write("all6.pws", settings_file(group6=True).data))
    check(rc == 0 and d6["FontDialog1"]["face"] == FACE, "group 6 gives the whole face name")

    # 2. The aspect rule: the stored height stays, the width follows the picture's proportions.
    aspect = bytearray(full.data)
    sver_at = full.ends[17][0]  # SverHCheck: the field after the four picture doubles
    check(aspect[sver_at] == 0, "the aspect box's offset")
    aspect[sver_at] = 1
    rc, d = dump(write("aspect.pws", bytes(aspect)))
    check(rc == 0 and d["PicheiEd"] == 66.0 and abs(d["PicwidEd"] - 66.0 * W / H) < 1e-9, "aspect: %r" % (d,))

    # 3. Cuts: at group boundaries the later groups keep the first settings; anywhere else a refusal.
    later = {
        1: ["FontDialog1"], 2: ["TextPageEd2", "PicPageEd2", "StartEd"],
        3: ["TextrechtsCheck", "TextobenCheck", "BildrechtsCheck"],
        4: ["PosXEd2", "Memo2", "AddTextCheck2", "AddNoTextCheck2", "StartEd2", "TextobenCheck2", "AddTextCheck"],
        5: ["FOpaEd", "TolEd", "TransColorBox", "AddTransCheck"],
    }
    whole = settings_file(group6=True)
    group_ends = [e for (s, e, g) in whole.ends if g]
    cuts = sorted({e for (s, e, g) in whole.ends} | {s + 1 for (s, e, g) in whole.ends if e - s > 1} | {0})
    for cut in cuts:
        if cut >= len(whole.data):
            continue
        rc, d = dump(write("cut.pws", whole.data[:cut]))
        if cut in group_ends:
            check(rc == 0, "a cut at group boundary %d loads" % cut)
            if rc != 0:
                continue
            read_groups = group_ends.index(cut)  # groups after the base read
            for g, keys in later.items():
                if g > read_groups:
                    for k in keys:
                        check(d[k] == defaults_cut[k], "cut %d keeps %s" % (cut, k))
            check(d["PicPosxEd"] == V["PicPosxEd"], "cut %d still reads the base" % cut)
        else:
            check(rc == 2 and d, "a cut at %d inside a field is refused with a message (rc %d)" % (cut, rc))

    # 4. Impossible sizes: refused without allocating beyond the file (the sanitizer would stop).
    bad = {
        "count": struct.pack("<i", 2**31 - 1) + full.data[4:],
        "negative count": struct.pack("<i", -1) + full.data[4:],
        "long string": full.data[:4] + struct.pack("<i", 2**31 - 1) + full.data[8:],
    }
    hdr = [s for (s, e, g) in full.ends if e - s == 40][0]
    huge = bytearray(full.data)
    huge[hdr + 4:hdr + 12] = struct.pack("<ii", 100000, 100000)
    bad["huge picture"] = bytes(huge)
    eight = bytearray(full.data)
    eight[hdr + 14:hdr + 16] = struct.pack("<H", 8)
    bad["8-bit picture"] = bytes(eight)
    tall = bytearray(full.data)
    tall[hdr + 8:hdr + 12] = struct.pack("<i", 3)
    bad["rows past the end"] = bytes(tall[:hdr + 40 + len(ROWS)])
    for name, value in (("dots", ".."), ("separator", "a/b"), ("empty", "")):
        raw = value.encode()
        s, e, _ = full.ends[24]  # OutDirEd
        bad["sub-folder " + name] = full.data[:s] + struct.pack("<i", len(raw)) + raw + full.data[e:]
    for name, data in bad.items():
        rc, d = dump(write("bad.pws", data))
        check(rc == 2 and d, "%s: refused with a message (rc %d)" % (name, rc))

    stop_server()
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("pws: all checks passed (%d cuts)" % len(cuts))


if __name__ == "__main__":
    main()
