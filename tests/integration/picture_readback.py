#!/usr/bin/python3
"""Reads picture files back with programs other than ours and writes each as an 8-bit RGB PNG:
PIL for most types, ImageMagick for RLE bitmaps (read as "bmp:"), netpbm's ilbmtoppm for IFF
and LBM.

    picture_readback.py OUTFOLDER FILE...   prints one JSON line per file: {"file", "png", "error"}
"""
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image


def readback(path, out):
    ext = os.path.splitext(path)[1].lower()
    if ext == ".rle":
        subprocess.run(["convert", "bmp:" + path, "-depth", "8", "PNG24:" + out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
        Image.open(out).convert("RGB").save(out)
        return
    if ext in (".iff", ".lbm"):
        with open(path, "rb") as src, tempfile.NamedTemporaryFile(suffix=".ppm") as ppm:
            subprocess.run(["ilbmtoppm"], stdin=src, stdout=ppm, stderr=subprocess.PIPE, check=True, timeout=120)
            ppm.flush()
            Image.open(ppm.name).convert("RGB").save(out)
        return
    Image.open(path).convert("RGB").save(out)


def main():
    folder = sys.argv[1]
    ok = True
    for path in sys.argv[2:]:
        out = os.path.join(folder, os.path.basename(path) + ".png")
        error = None
        try:
            readback(path, out)
        except Exception as e:  # any reader failure is this file's result
            error = str(e)[:200] or type(e).__name__
            ok = False
        print(json.dumps({"file": path, "png": None if error else out, "error": error}))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
