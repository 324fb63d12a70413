#!/usr/bin/python3
"""Judges a file as PDF/A-1b through outside tools only: qpdf (--check, --json with inflated
streams) and pdffonts. Prints one line per failed rule and exits 1 when any failed, 0 when the
file passes every rule.

    pdfa_check.py file.pdf
"""
import base64
import json
import re
import subprocess
import sys


def run(args):
    return subprocess.run(args, capture_output=True, timeout=600)


def fail(failures, rule):
    if rule not in failures:
        failures.append(rule)


def value_of(objects, value):
    """Follows an indirect reference ("n g R") to the object's value."""
    if isinstance(value, str) and value.endswith(" R"):
        obj = objects.get("obj:" + value)
        if obj is None:
            return None
        return obj.get("value", obj.get("stream", {}).get("dict"))
    return value


def text_of(value):
    """A qpdf JSON string ("u:..." or "b:...") as text."""
    if not isinstance(value, str):
        return None
    if value.startswith("u:"):
        return value[2:]
    if value.startswith("b:"):
        return bytes.fromhex(value[2:]).decode("latin-1")
    return value


def walk(node, visit):
    if isinstance(node, dict):
        visit(node)
        for v in node.values():
            walk(v, visit)
    elif isinstance(node, list):
        for v in node:
            walk(v, visit)


def dictionary_rules(failures):
    def visit(d):
        smask = d.get("/SMask")
        if smask is not None and smask != "/None":
            fail(failures, "soft mask")
        if d.get("/S") == "/Transparency":
            fail(failures, "transparency group")
        for key in ("/CA", "/ca"):
            if isinstance(d.get(key), (int, float)) and d[key] < 1:
                fail(failures, "constant alpha below 1")
        if "/BM" in d and d["/BM"] not in ("/Normal", "/Compatible"):
            fail(failures, "blend mode")
        if "/JS" in d or d.get("/S") == "/JavaScript":
            fail(failures, "JavaScript")
        if d.get("/S") == "/Launch":
            fail(failures, "Launch action")
        if "/EmbeddedFiles" in d:
            fail(failures, "embedded files")
    return visit


def names_in(node, found):
    if isinstance(node, str) and node.startswith("/"):
        found.add(node)
    elif isinstance(node, dict):
        for k, v in node.items():
            found.add(k)
            names_in(v, found)
    elif isinstance(node, list):
        for v in node:
            names_in(v, found)


CMYK_OPERATOR = re.compile(rb"(?:^|[\s\]\)>])(?:k|K)(?=[\s/\[<(]|$)")


def check(path):
    failures = []
    with open(path, "rb") as f:
        if not f.read(8) == b"%PDF-1.4":
            fail(failures, "header is not %PDF-1.4")
    if run(["qpdf", "--check", path]).returncode != 0:
        fail(failures, "qpdf --check is not clean")
    r = run(["qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=generalized", path])
    if r.returncode not in (0, 3):
        fail(failures, "qpdf --json failed")
        return failures
    # qpdf copies a name's bytes into its JSON as they are, which need not be UTF-8.
    doc = json.loads(r.stdout.decode("utf-8", "replace"))
    objects = doc["qpdf"][1]
    trailer = objects.get("trailer", {}).get("value", {})
    if "/Encrypt" in trailer:
        fail(failures, "encrypted")

    found = set()
    visit = dictionary_rules(failures)
    contents = set()
    for key, obj in objects.items():
        value = obj.get("value")
        stream = obj.get("stream")
        d = value if value is not None else (stream or {}).get("dict", {})
        walk(d, visit)
        names_in(d, found)
        if isinstance(d, dict):
            if d.get("/Type") in ("/ObjStm", "/XRef"):
                fail(failures, "object or cross-reference streams")
            if d.get("/Type") == "/Page":
                c = d.get("/Contents")
                for ref in c if isinstance(c, list) else [c]:
                    if isinstance(ref, str):
                        contents.add("obj:" + ref)
            if d.get("/Subtype") == "/Form":
                contents.add(key)
    if "/DeviceCMYK" in found:
        fail(failures, "DeviceCMYK colour")
    if "/LZWDecode" in found:
        fail(failures, "LZW-compressed data")
    if "/JPXDecode" in found:
        fail(failures, "JPEG 2000 (JPX) data")
    for key in contents:
        data = objects.get(key, {}).get("stream", {}).get("data")
        if data is None:
            continue
        raw = base64.b64decode(data)
        if CMYK_OPERATOR.search(raw) or b"/DeviceCMYK" in raw:
            fail(failures, "DeviceCMYK colour")

    catalog = value_of(objects, trailer.get("/Root"))
    if not isinstance(catalog, dict):
        fail(failures, "no catalog")
        return failures
    meta_ref = catalog.get("/Metadata")
    meta = objects.get("obj:" + meta_ref, {}).get("stream") if isinstance(meta_ref, str) else None
    if meta is None or "/Filter" in meta.get("dict", {}):
        fail(failures, "no unfiltered XMP metadata")
    else:
        xmp = base64.b64decode(meta.get("data", "")).decode("utf-8", "replace")
        if not re.search(r"<pdfaid:part>\s*1\s*</pdfaid:part>", xmp):
            fail(failures, "XMP without pdfaid part 1")
        if not re.search(r"<pdfaid:conformance>\s*B\s*</pdfaid:conformance>", xmp):
            fail(failures, "XMP without conformance B")
        info = value_of(objects, trailer.get("/Info")) or {}
        for key, pattern in (("/Title", r"<dc:title>.*?<rdf:li[^>]*>(.*?)</rdf:li>"),
                             ("/Producer", r"<pdf:Producer>(.*?)</pdf:Producer>")):
            want = text_of(info.get(key))
            m = re.search(pattern, xmp, re.S)
            got = m.group(1) if m else None
            if got is not None:
                got = got.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")
            if (want or "") != (got or ""):
                fail(failures, "XMP %s differs from /Info" % key[1:])
    intents = value_of(objects, catalog.get("/OutputIntents"))
    good_intent = False
    for item in intents if isinstance(intents, list) else []:
        d = value_of(objects, item)
        if isinstance(d, dict) and d.get("/S") == "/GTS_PDFA1" and "/DestOutputProfile" in d:
            good_intent = True
    if not good_intent:
        fail(failures, "no /GTS_PDFA1 output intent with a profile")

    fonts = run(["pdffonts", path])
    if fonts.returncode != 0:
        fail(failures, "pdffonts failed")
    else:
        lines = fonts.stdout.decode("latin-1").splitlines()
        # name, type, encoding, emb, sub, uni, object ID: a long name pushes the columns right,
        # so the line is read from its end ("n g" or "[none]" last, then uni, sub, emb).
        for line in lines[2:]:
            words = line.split()
            if not words:
                continue
            emb = words[-4] if words[-1] == "[none]" else words[-5] if len(words) >= 5 else ""
            if emb != "yes":
                fail(failures, "font not embedded")
    return failures


def main():
    failures = check(sys.argv[1])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
