"""Geometry checks of the vectoriser's DXF files against the picture they came from and the paths
that were drawn into it. Test oracle, run as

  /usr/bin/python3 vector_oracle.py MODE PICTURE DXF --deviation D [--shapes JSON] [--trace XML]
                                    [--max-share S]

MODE outlines: the polygons filled even-odd differ from the thresholded picture in at most 2 % (or
S) of its black pixels, each difference within d + 1 pixels of an edge. A DXF given as a .json file
is potrace's GeoJSON instead (for the benchmark).
MODE midlines: every vertex lies within half the stroke width + d + 1 pixels of a stroked segment
(from --shapes, the drawing script's JSON, or --trace, `mutool trace` of the page) or within d + 1
pixels of a filled area, and 95 % of the length of strokes 2 pixels wide or more lies that close
to a recognised polyline.
MODE arcs: every bulge arc lies within half the stroke width + d + 1 pixels of a circle of the
shapes.
MODE arcfit: DXF is the file written with arcs, --plain the same recognition written without: every
bulge arc must lie within the arc deviation (--arc-deviation, pixels) of the vertices and pieces it
replaces, and they within it of the arc, both ways; the arc's sweep covers no more than they do.

MODE each: the arguments after it are several checks, each as the line above would give it,
separated by ";" arguments. They run in one process, which reads each picture and DXF once (a large
drawing's DXF takes ezdxf seconds to read); each check's lines follow a "check:" line naming it.

Every DXF must pass ezdxf's audit. DXF units map to pixels as the vectorise tool writes them
without a drawn scale (the picture's width is 10 units). Prints one line per finding and a last
line "PASS ..." or "FAIL ..."; the exit status is 0 for PASS.
"""
import argparse
import functools
import json
import math
import sys
import xml.etree.ElementTree as ET

import ezdxf
from ezdxf import recover
from ezdxf.math import bulge_to_arc
from PIL import Image, ImageChops, ImageDraw, ImageFilter

THRESHOLD = 127  # Trunc(50 * 255 / 100)


@functools.lru_cache(maxsize=None)
def read_dxf(path, width, height):
    """Polylines in pixels: lists of (x, y, bulge) and the closed flag; audit errors. Read once per
    process: the checks only read the lists."""
    doc, auditor = recover.readfile(path)
    auditor = doc.audit()
    f = 10.0 / width
    lines = []
    for entity in doc.modelspace().query("POLYLINE"):
        points = []
        for v in entity.vertices:
            loc = v.dxf.location
            points.append((loc.x / f, height - loc.y / f, v.dxf.get("bulge", 0.0)))
        lines.append((points, entity.is_closed))
    return lines, len(auditor.errors), f


def read_geojson(path, height):
    """The rings of potrace's GeoJSON polygons in pixels (potrace counts y upwards)."""
    rings = []
    for feature in json.load(open(path))["features"]:
        geometry = feature["geometry"]
        polygons = geometry["coordinates"] if geometry["type"] == "MultiPolygon" else [geometry["coordinates"]]
        for polygon in polygons:
            for ring in polygon:
                rings.append([(x, height - y) for x, y in ring])
    return rings


@functools.lru_cache(maxsize=None)
def dark_picture(path):
    grey = Image.open(path).convert("L")
    return grey.point(lambda v: 255 if v < THRESHOLD else 0).convert("1")


def count(image):
    return image.convert("L").histogram()[255]


def crossings(polygons, height):
    """Per row, the x where the polygons' edges cross the row's centre line."""
    rows = {}
    for poly in polygons:
        n = len(poly)
        for i in range(n):
            (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
            if y0 == y1:
                continue
            lo, hi = min(y0, y1), max(y0, y1)
            first = max(0, math.ceil(lo - 0.5))
            last = min(height - 1, math.ceil(hi - 0.5) - 1)
            for r in range(first, last + 1):
                yc = r + 0.5
                rows.setdefault(r, []).append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
    return rows


def fill_even_odd(polygons, size, union=False):
    """Pixels whose centres lie inside the polygons: even-odd over all of them, or with union
    each polygon even-odd on its own and the results together."""
    width, height = size
    image = Image.new("1", size, 0)
    draw = ImageDraw.Draw(image)
    for group in ([[p] for p in polygons] if union else [polygons]):
        for r, xs in crossings(group, height).items():
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                c0, c1 = max(0, math.ceil(a - 0.5)), min(width - 1, math.ceil(b - 0.5) - 1)
                if c1 >= c0:
                    draw.line([(c0, r), (c1, r)], fill=1)
    return image


def near_edges(dark, reach):
    """Pixels within reach (Chebyshev) of a place where the picture changes colour."""
    right = ImageChops.logical_xor(dark, ImageChops.offset(dark, 1, 0))
    down = ImageChops.logical_xor(dark, ImageChops.offset(dark, 0, 1))
    edges = ImageChops.logical_or(right, down).convert("L")
    size = 2 * (int(math.ceil(reach)) + 1) + 1
    return edges.filter(ImageFilter.MaxFilter(size)).point(lambda v: 255 if v else 0).convert("1")


def check_fill_back(dark, polygons, d, label="outlines", max_share=0.02):
    filled = fill_even_odd(polygons, dark.size)
    diff = ImageChops.logical_xor(filled, dark)
    differing = count(diff)
    black = max(1, count(dark))
    far = count(ImageChops.logical_and(diff, ImageChops.invert(near_edges(dark, d + 1))))
    share = differing / black
    print(f"{label}: {differing} of {black} black pixels differ ({share:.4%}), {far} farther than d + 1 from an edge")
    return share <= max_share and far == 0


class SegmentIndex:
    """Segments with a value each, found by a grid of cells around a point."""

    def __init__(self, cell=16.0):
        self.cell = cell
        self.cells = {}

    def add(self, a, b, value):
        c = self.cell
        x0, x1 = sorted((a[0], b[0]))
        y0, y1 = sorted((a[1], b[1]))
        for i in range(int(x0 // c), int(x1 // c) + 1):
            for j in range(int(y0 // c), int(y1 // c) + 1):
                self.cells.setdefault((i, j), []).append((a, b, value))

    def near(self, p, reach):
        """Segments with a cell within reach of p."""
        c = self.cell
        k = int(reach // c) + 1
        i0, j0 = int(p[0] // c), int(p[1] // c)
        for i in range(i0 - k, i0 + k + 1):
            for j in range(j0 - k, j0 + k + 1):
                yield from self.cells.get((i, j), ())


def segment_distance(p, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / length2))
    return math.hypot(p[0] - (ax + t * dx), p[1] - (ay + t * dy))


def flatten_arc(cx, cy, r, a0, a1, steps_per_degree=1):
    n = max(2, int(abs(a1 - a0) * steps_per_degree))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def shape_strokes(shapes, scale, height):
    """(points in pixels, width in pixels) of every drawn shape."""
    to_px = lambda x, y: (x * scale, height - y * scale)
    strokes = []
    for s in shapes["shapes"]:
        if s["kind"] == "polyline":
            pts = s["points"]
        elif s["kind"] == "circle":
            pts = flatten_arc(*s["centre"], s["radius"], 0, 360)
        else:
            pts = flatten_arc(*s["centre"], s["radius"], s["start"], s["end"])
        strokes.append(([to_px(x, y) for x, y in pts], s["width"] * scale))
    return strokes


def bezier(p0, p1, p2, p3, n=16):
    out = []
    for i in range(1, n + 1):
        t = i / n
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


def trace_paths(trace_xml, scale):
    """Stroked paths (subpaths in pixels, width in pixels) and filled subpaths of a mutool trace."""
    strokes, fills = [], []
    root = ET.parse(trace_xml).getroot()
    page = root.find("page")
    if page is None:
        return strokes, fills
    for element in page.iter():
        m = [float(v) for v in element.get("transform", "1 0 0 1 0 0").split()]
        apply = lambda x, y: ((m[0] * x + m[2] * y + m[4]) * scale, (m[1] * x + m[3] * y + m[5]) * scale)
        if element.tag in ("fill_text", "stroke_text"):
            # Glyphs count as filled areas: a box from below the descenders to above the capitals,
            # a little wider than the advance for overhanging shapes.
            for span in element.iter("span"):
                a, _, _, dd = [float(v) for v in span.get("trm", "1 0 0 1").split()]
                for g in span.iter("g"):
                    x, y, adv = float(g.get("x")), float(g.get("y")), float(g.get("adv", "0.6"))
                    x1, x2 = x - 0.1 * abs(a), x + adv * a + 0.1 * abs(a)
                    low, high = y - 0.4 * abs(dd), y + 1.05 * abs(dd)
                    fills.append([apply(x1, low), apply(x2, low), apply(x2, high), apply(x1, high)])
            continue
        if element.tag not in ("stroke_path", "fill_path"):
            continue
        subpaths, current = [], []
        for op in element:
            g = lambda k: float(op.get(k))
            if op.tag == "moveto":
                if len(current) > 1:
                    subpaths.append(current)
                current = [apply(g("x"), g("y"))]
            elif op.tag == "lineto" and current:
                current.append(apply(g("x"), g("y")))
            elif op.tag == "curveto" and current:
                current += bezier(current[-1], apply(g("x1"), g("y1")), apply(g("x2"), g("y2")), apply(g("x3"), g("y3")))
            elif op.tag == "closepath" and current:
                current.append(current[0])
        if len(current) > 1:
            subpaths.append(current)
        if element.tag == "stroke_path":
            width = float(element.get("linewidth", "1")) * math.sqrt(abs(m[0] * m[3] - m[1] * m[2])) * scale
            strokes += [(sp, width) for sp in subpaths]
        else:
            fills += subpaths
    return strokes, fills


def check_midlines(lines, strokes, fills, size, d):
    index = SegmentIndex()
    widest = 0.0
    for pts, width in strokes:
        widest = max(widest, width)
        for a, b in zip(pts, pts[1:]):
            index.add(a, b, width)
    filled = None
    if fills:
        reach = int(math.ceil(d + 1))
        filled = fill_even_odd(fills, size, union=True).convert("L").filter(ImageFilter.MaxFilter(2 * reach + 1))
    stray = 0
    vertices = 0
    for points, _ in lines:
        for x, y, _ in points:
            vertices += 1
            p = (x, y)
            ok = any(segment_distance(p, a, b) <= w / 2 + d + 1 for a, b, w in index.near(p, widest / 2 + d + 1))
            if not ok and filled is not None:
                xi, yi = int(x), int(y)
                ok = 0 <= xi < size[0] and 0 <= yi < size[1] and filled.getpixel((xi, yi)) > 0
            if not ok:
                stray += 1
                if stray <= 5:
                    print(f"midlines: vertex ({x:.1f}, {y:.1f}) far from every stroke and fill")
    recognised = SegmentIndex()
    for points, closed in lines:
        pts = [(x, y) for x, y, _ in points] + ([(points[0][0], points[0][1])] if closed and points else [])
        for a, b in zip(pts, pts[1:]):
            recognised.add(a, b, None)
    total = covered = 0.0
    for pts, width in strokes:
        if width < 2:
            continue
        reach = width / 2 + d + 1
        for a, b in zip(pts, pts[1:]):
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            n = max(1, int(length))
            for i in range(n):
                t = (i + 0.5) / n
                p = (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))
                total += length / n
                if any(segment_distance(p, s, e) <= reach for s, e, _ in recognised.near(p, reach)):
                    covered += length / n
    share = covered / total if total else 1.0
    print(f"midlines: {stray} of {vertices} vertices stray, {share:.2%} of {total:.0f} pixels of strokes covered")
    return stray == 0 and share >= 0.95


def check_arcs(lines, shapes, scale, height, d):
    """Arcs near a circle of the shapes follow it; the others (round caps and joins, slightly bent
    pieces of straight edges) stay within the strokes they outline."""
    strokes = SegmentIndex()
    widest = 0.0
    for pts, width in shape_strokes(shapes, scale, height):
        widest = max(widest, width)
        for a, b in zip(pts, pts[1:]):
            strokes.add(a, b, width)
    circles = []
    for s in shapes["shapes"]:
        if s["kind"] in ("circle", "arc"):
            cx, cy = s["centre"]
            circles.append(((cx * scale, height - cy * scale), s["radius"] * scale, s["width"] * scale))
    arcs = bad = 0
    for points, closed in lines:
        pts = points + ([points[0]] if closed and points else [])
        for (x0, y0, bulge), (x1, y1, _) in zip(pts, pts[1:]):
            if not bulge:
                continue
            arcs += 1
            # ezdxf works in DXF's y-up frame, where the bulge keeps its sign.
            centre, start, end, radius = bulge_to_arc((x0, -y0), (x1, -y1), bulge)
            a0, a1 = math.degrees(start), math.degrees(end)
            if a1 < a0:
                a1 += 360
            samples = [(x, -y) for x, y in flatten_arc(centre[0], centre[1], radius, a0, a1, 0.25)]
            fits = any(all(abs(math.hypot(px - c[0], py - c[1]) - r) <= w / 2 + d + 1 for px, py in samples)
                       for c, r, w in circles)
            if not fits and not any(abs(math.hypot(samples[len(samples) // 2][0] - c[0],
                                                   samples[len(samples) // 2][1] - c[1]) - r) <= w / 2 + d + 1
                                    for c, r, w in circles):
                fits = all(any(segment_distance(p, a, b) <= w / 2 + d + 1 for a, b, w in strokes.near(p, widest / 2 + d + 1))
                           for p in samples)
            if not fits:
                bad += 1
                if bad <= 5:
                    print(f"arcs: arc from ({x0:.1f}, {y0:.1f}) to ({x1:.1f}, {y1:.1f}) bulge {bulge:.4f} fits no circle")
    print(f"arcs: {arcs} bulge arcs, {bad} off their circles")
    return bad == 0


def arc_samples(x0, y0, x1, y1, bulge, per_pixel=8):
    """Points along the bulge arc from (x0, y0) to (x1, y1), picture pixels (y down), close enough
    that the chords between them stay within a thousandth of a pixel of the arc."""
    centre, start, end, radius = bulge_to_arc((x0, -y0), (x1, -y1), bulge)
    a0, a1 = start, end
    if a1 < a0:
        a1 += 2 * math.pi
    n = max(32, int(radius * (a1 - a0) * per_pixel))
    pts = [(centre[0] + radius * math.cos(a0 + (a1 - a0) * i / n), -(centre[1] + radius * math.sin(a0 + (a1 - a0) * i / n)))
           for i in range(n + 1)]
    # ezdxf's arc runs counter-clockwise in the y-up frame: start at (x0, y0).
    if math.hypot(pts[0][0] - x0, pts[0][1] - y0) > math.hypot(pts[-1][0] - x0, pts[-1][1] - y0):
        pts.reverse()
    return pts


def farthest_from_arc(points, x0, y0, x1, y1, bulge):
    """The largest distance from the points to the bulge arc from (x0, y0) to (x1, y1) itself,
    picture pixels (y down): to its circle where a point lies within the arc's sweep seen from the
    centre, else to its nearer end."""
    centre, start, end, radius = bulge_to_arc((x0, -y0), (x1, -y1), bulge)
    cx, cy = centre[0], centre[1]
    sweep = (end - start) % (2 * math.pi)
    worst = None
    for p in points:
        dx, dy = p[0] - cx, -p[1] - cy
        if (math.atan2(dy, dx) - start) % (2 * math.pi) <= sweep:
            d = abs(math.hypot(dx, dy) - radius)
        else:
            d = min(math.hypot(p[0] - x0, p[1] - y0), math.hypot(p[0] - x1, p[1] - y1))
        if worst is None or d > worst:
            worst = d
    return worst


def farthest_from_pieces(points, run):
    """The largest distance from the points to the nearest of the pieces joining run's vertices
    (segment_distance's arithmetic, each piece's terms worked out once)."""
    pieces = []
    for a, b in zip(run, run[1:]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        pieces.append((a[0], a[1], dx, dy, dx * dx + dy * dy))
    hypot = math.hypot
    worst = None
    for px, py in points:
        near = None
        for ax, ay, dx, dy, length2 in pieces:
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
            d = hypot(px - (ax + t * dx), py - (ay + t * dy))
            if near is None or d < near:
                near = d
        if worst is None or near > worst:
            worst = near
    return worst


def check_arcfit(arc_lines, plain_lines, e):
    """Both ways: replaced pieces to the arc and the arc to the replaced pieces (pixels)."""
    arcs = far = unmatched = 0
    worst = 0.0
    if len(arc_lines) != len(plain_lines):
        print(f"arcfit: {len(arc_lines)} polylines with arcs, {len(plain_lines)} without")
        return False
    for (apts, aclosed), (ppts, pclosed) in zip(arc_lines, plain_lines):
        plain = [(x, y) for x, y, _ in ppts] + ([(ppts[0][0], ppts[0][1])] if pclosed and ppts else [])
        kept = apts + ([apts[0]] if aclosed and apts else [])
        k = 0  # index into plain of the current kept vertex
        for (x0, y0, bulge), (x1, y1, _) in zip(kept, kept[1:]):
            while k < len(plain) and math.hypot(plain[k][0] - x0, plain[k][1] - y0) > 1e-6:
                k += 1
            j = k + 1
            while j < len(plain) and math.hypot(plain[j][0] - x1, plain[j][1] - y1) > 1e-6:
                j += 1
            if k >= len(plain) or j >= len(plain):
                unmatched += 1
                break
            if bulge:
                arcs += 1
                run = plain[k:j + 1]
                samples = arc_samples(x0, y0, x1, y1, bulge)
                there = farthest_from_pieces(samples, run)
                pieces = [(a[0] + (b[0] - a[0]) * t / 8, a[1] + (b[1] - a[1]) * t / 8)
                          for a, b in zip(run, run[1:]) for t in range(9)]
                back = farthest_from_arc(pieces, x0, y0, x1, y1, bulge)
                worst = max(worst, there, back)
                if there > e + 0.01 or back > e + 0.01:
                    far += 1
                    if far <= 5:
                        print(f"arcfit: arc from ({x0:.1f}, {y0:.1f}) to ({x1:.1f}, {y1:.1f}) is {there:.2f} px from "
                              f"its pieces, they {back:.2f} px from it")
            k = j
    print(f"arcfit: {arcs} bulge arcs, {far} farther than {e} px either way (worst {worst:.2f} px), "
          f"{unmatched} polylines not matched")
    return far == 0 and unmatched == 0


def parser_of_checks():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["outlines", "midlines", "arcs", "arcfit"])
    parser.add_argument("picture")
    parser.add_argument("dxf")
    parser.add_argument("--deviation", type=float, default=1.0)
    parser.add_argument("--shapes")
    parser.add_argument("--plain", help="arcfit: the DXF written without arcs")
    parser.add_argument("--arc-deviation", type=float, default=1.0)
    parser.add_argument("--trace")
    parser.add_argument("--max-share", type=float, default=0.02,
                        help="outlines: the share of black pixels that may differ")
    return parser


def run_check(args):
    """Runs one check; True when it passed."""
    dark = dark_picture(args.picture)
    width, height = dark.size
    if args.dxf.endswith(".json"):
        # potrace's polygons, for the benchmark's comparison.
        ok = check_fill_back(dark, read_geojson(args.dxf, height), args.deviation, "potrace", args.max_share)
        print("PASS" if ok else "FAIL")
        return ok
    lines, errors, _ = read_dxf(args.dxf, width, height)
    ok = errors == 0
    print(f"audit: {errors} errors, {len(lines)} polylines")
    shapes = json.load(open(args.shapes)) if args.shapes else None
    scale = width / shapes["width"] if shapes else None
    if args.mode == "outlines":
        ok = check_fill_back(dark, [[(x, y) for x, y, _ in pts] for pts, _ in lines], args.deviation,
                             max_share=args.max_share) and ok
    elif args.mode == "midlines":
        if shapes:
            strokes, fills = shape_strokes(shapes, scale, height), []
        else:
            root = ET.parse(args.trace).getroot()
            box = [float(v) for v in root.find("page").get("mediabox").split()]
            strokes, fills = trace_paths(args.trace, width / (box[2] - box[0]))
        ok = check_midlines(lines, strokes, fills, dark.size, args.deviation) and ok
    elif args.mode == "arcfit":
        plain, plain_errors, _ = read_dxf(args.plain, width, height)
        ok = check_arcfit(lines, plain, args.arc_deviation) and ok and plain_errors == 0
    else:
        ok = check_arcs(lines, shapes, scale, height, args.deviation) and ok
    print("PASS" if ok else "FAIL")
    return ok


def main():
    parser = parser_of_checks()
    argv = sys.argv[1:]
    if not argv or argv[0] != "each":
        return 0 if run_check(parser.parse_args(argv)) else 1
    checks = [[]]
    for arg in argv[1:]:
        if arg == ";":
            checks.append([])
        else:
            checks[-1].append(arg)
    failed = 0
    for check in checks:
        print("check: " + " ".join(check), flush=True)
        if not run_check(parser.parse_args(check)):
            failed += 1
    print(f"{len(checks) - failed} of {len(checks)} checks passed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
