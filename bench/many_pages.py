#!/usr/bin/python3
# Builds a long document for the benchmarks from a small one: the pages of SOURCE repeated until
# there are COUNT pages, each repeat a page object and content streams of its own (as in a long
# manual), while fonts, pictures and other resources stay shared. Works through qpdf's JSON form.
#   bench/many_pages.py SOURCE.pdf COUNT OUT.pdf
import json
import re
import subprocess
import sys
import tempfile

INHERITED = ("/Resources", "/MediaBox", "/CropBox", "/Rotate")
NUMBER = "\x00number:"


def ref_number(ref):
    return int(ref.split()[0])


def main():
    source, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    text = subprocess.run(["qpdf", "--json-output", "--json-stream-data=inline", "--decode-level=none", source],
                          check=True, capture_output=True).stdout
    # Numbers keep their text: a float written back by Python may take exponent form, which is no
    # PDF number.
    doc = json.loads(text, parse_float=lambda t: NUMBER + t)
    objects = doc["qpdf"][1]
    trailer = objects["trailer"]["value"]
    root = objects["obj:" + trailer["/Root"]]["value"]
    pages_ref = root["/Pages"]

    # The leaves of the page tree, with what they inherit from their ancestors.
    leaves = []

    def walk(ref, inherited):
        node = objects["obj:" + ref]["value"]
        here = dict(inherited)
        for key in INHERITED:
            if key in node:
                here[key] = node[key]
        if node.get("/Type") == "/Pages" or "/Kids" in node:
            for kid in node.get("/Kids", []):
                walk(kid, here)
        else:
            page = dict(here)
            page.update(node)
            leaves.append(page)

    walk(pages_ref, {})
    if not leaves:
        sys.exit("many_pages.py: no pages in " + source)

    next_number = doc["qpdf"][0]["maxobjectid"] + 1
    kids = []
    for n in range(count):
        page = dict(leaves[n % len(leaves)])
        page.pop("/Annots", None)
        page["/Parent"] = pages_ref
        contents = page.get("/Contents")
        refs = contents if isinstance(contents, list) else [contents] if contents else []
        copies = []
        for ref in refs:
            stream = objects.get("obj:" + ref)
            if stream is None or "stream" not in stream:
                continue
            copy = f"{next_number} 0 R"
            next_number += 1
            objects["obj:" + copy] = json.loads(json.dumps(stream))
            copies.append(copy)
        page["/Contents"] = copies
        page_ref = f"{next_number} 0 R"
        next_number += 1
        objects["obj:" + page_ref] = {"value": page}
        kids.append(page_ref)

    objects["obj:" + pages_ref]["value"] = {"/Type": "/Pages", "/Kids": kids, "/Count": len(kids)}
    trailer["/Size"] = next_number
    doc["qpdf"][0]["maxobjectid"] = next_number - 1
    with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
        f.write(re.sub(r'"\\u0000number:([-+.0-9]+)"', r"\1", json.dumps(doc)))
        f.flush()
        # The old leaves are left without a parent that reaches them; qpdf drops them on writing.
        subprocess.run(["qpdf", "--json-input", "--object-streams=disable", "--compress-streams=y", f.name, out],
                       check=True)


if __name__ == "__main__":
    main()
