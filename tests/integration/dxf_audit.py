"""Audits DXF files with ezdxf and reports the extents of their polylines.

Test oracle for the DXF export, run as /usr/bin/python3 dxf_audit.py FILE...; prints one line
per file: name, number of audit errors, number of polyline vertices, min x, min y, max x, max y.
"""
import sys

import ezdxf
from ezdxf import recover


def main(paths):
    for path in paths:
        try:
            doc, auditor = recover.readfile(path)
            auditor = doc.audit()
            errors = len(auditor.errors)
        except Exception as exc:  # unreadable file: count it as one error
            print(f"{path}\t1\t0\t0\t0\t0\t0\t{type(exc).__name__}", flush=True)
            continue
        xs, ys = [], []
        for polyline in doc.modelspace().query("POLYLINE"):
            for v in polyline.vertices:
                xs.append(v.dxf.location.x)
                ys.append(v.dxf.location.y)
        if xs:
            print(f"{path}\t{errors}\t{len(xs)}\t{min(xs)!r}\t{min(ys)!r}\t{max(xs)!r}\t{max(ys)!r}", flush=True)
        else:
            print(f"{path}\t{errors}\t0\t0\t0\t0\t0", flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
