#!/usr/bin/python3
"""Outside judges of the raster image engine: picop's results against ImageMagick and PIL on
pictures made here and on pictures that pdfimages takes from the corpus.

    picop_judges.py PICOP CORPUS_DIR

Exit 0 when every judge agrees, 1 on a disagreement, 77 when ImageMagick or PIL is missing.
HALVORA_FULL_CORPUS=1 takes every corpus picture instead of a small sample; with it,
HALVORA_PICOP_MAX_PIXELS=N leaves out the pictures above N pixels (the judges compare pixel by
pixel in Python, so a full run over the large ones takes hours). The closing line counts them."""

import glob
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tool_client import ToolServer  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "integration"))
import corpus_sample  # noqa: E402
import reader_failures  # noqa: E402

try:
    from PIL import Image
except ImportError:
    print("picop_judges: PIL is missing", file=sys.stderr)
    sys.exit(77)

CONVERT = "/usr/bin/convert"
if not os.path.exists(CONVERT):
    print("picop_judges: ImageMagick is missing", file=sys.stderr)
    sys.exit(77)

PICOP = sys.argv[1]
CORPUS = sys.argv[2] if len(sys.argv) > 2 else ""
FULL = os.environ.get("HALVORA_FULL_CORPUS") == "1"
try:
    MAX_PIXELS = int(os.environ.get("HALVORA_PICOP_MAX_PIXELS", "") or 10**7) if FULL else 200 * 200
except ValueError:
    print("picop_judges: HALVORA_PICOP_MAX_PIXELS is not a whole number", file=sys.stderr)
    sys.exit(2)
WORK = tempfile.mkdtemp(prefix="picop_judges_")
failures = []
checks = 0


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


# One picop process serves every operation (tool_client.py): a sanitized program's start costs more
# than most operations. It is started again after a crash, whose report goes with the operation.
server = ToolServer(PICOP)


def picop(inp, out, *op):
    r = server.run([inp, out, *op])
    errors = r.stderr.strip()
    if r.returncode != 0:
        fail(f"picop {' '.join(map(str, op))} on {os.path.basename(inp)}: exit {r.returncode} {errors}")
        return None
    return json.loads(r.stdout.splitlines()[-1])


def path(name):
    return os.path.join(WORK, name)


def rgb(img):
    return img.convert("RGB")


# --- pictures made here -------------------------------------------------------------------------

def smooth(w, h, seed):
    rnd = random.Random(seed)
    a, b, c = rnd.randint(0, 80), rnd.randint(0, 80), rnd.randint(0, 80)
    img = Image.new("RGB", (w, h))
    img.putdata([((a + 3 * x + y) % 256, (b + 2 * y + x // 2) % 256, (c + x + y) % 200) for y in range(h) for x in range(w)])
    return img


def noisy(w, h, seed):
    rnd = random.Random(seed)
    img = Image.new("RGB", (w, h))
    img.putdata([(rnd.randint(0, 255), rnd.randint(0, 255), rnd.randint(0, 255)) for _ in range(w * h)])
    return img


def paletted(img, colours):
    return img.quantize(colors=colours, dither=Image.Dither.NONE)


made = []
for i, (w, h) in enumerate([(37, 23), (16, 40), (1, 9), (64, 48)]):
    base = noisy(w, h, i) if i % 2 else smooth(w, h, i)
    for colours, suffix in [(2, "1"), (16, "4"), (256, "8"), (0, "24")]:
        img = base if colours == 0 else paletted(base, colours)
        name = path(f"made{i}_{suffix}.png")
        img.save(name)
        made.append((name, suffix))
smooth_pictures = []
for i, (w, h) in enumerate([(40, 30), (25, 25)]):
    name = path(f"smooth{i}.png")
    smooth(w, h, 10 + i).save(name)
    smooth_pictures.append(name)

# --- pictures from the corpus --------------------------------------------------------------------

corpus_pictures = []
too_large = 0
if CORPUS and os.path.isdir(CORPUS) and shutil.which("pdfimages"):
    pdfs = sorted(glob.glob(os.path.join(CORPUS, "**", "*.pdf"), recursive=True))
    if not FULL:
        pdfs = corpus_sample.shuffled(pdfs)
    taken = []
    for n, pdf in enumerate(pdfs):
        if not FULL and len(corpus_pictures) >= 4:
            break
        prefix = path(f"corpus{n}")
        try:
            reader_failures.run(["pdfimages", "-png", "-l", "2", pdf, prefix], CORPUS, timeout=30)
        except subprocess.TimeoutExpired:
            continue
        for png in sorted(glob.glob(prefix + "-*.png")):
            try:
                with Image.open(png) as img:
                    ok = img.mode in ("RGB", "P") and 4 <= img.width * img.height <= min(MAX_PIXELS, 10**7)
                    if FULL and img.mode in ("RGB", "P") and MAX_PIXELS < img.width * img.height <= 10**7:
                        too_large += 1
                    if ok and img.mode == "P" and len(img.getpalette() or []) // 3 > 256:
                        ok = False
            except Exception:
                ok = False
            if ok:
                corpus_pictures.append(png)
                if not taken or taken[-1] != pdf:
                    taken.append(pdf)
            if not FULL and len(corpus_pictures) >= 4:
                break
    if not FULL:
        corpus_sample.announce("pictures of the first files in the seed's order", taken, CORPUS)
        if len(corpus_pictures) < 4:
            fail(f"the corpus gave {len(corpus_pictures)} of the 4 pictures the judges compare")


def true_colour(name):
    out = path(os.path.basename(name) + ".rgb.png")
    rgb(Image.open(name)).save(out)
    return out


# --- judge 1: flips and quarter turns equal PIL's transpose, palettes kept -----------------------

TURNS = {"FlipH": Image.Transpose.FLIP_LEFT_RIGHT, "FlipV": Image.Transpose.FLIP_TOP_BOTTOM,
         "RotLeft": Image.Transpose.ROTATE_90, "RotRight": Image.Transpose.ROTATE_270, "Rot180": Image.Transpose.ROTATE_180}
for name, depth in made + [(p, "corpus") for p in corpus_pictures]:
    src = Image.open(name)
    for op, tr in TURNS.items():
        out = path("turn.png")
        if picop(name, out, op) is None:
            continue
        got = Image.open(out)
        checks += 1
        if list(rgb(got).getdata()) != list(rgb(src.transpose(tr)).getdata()):
            fail(f"{op} on {os.path.basename(name)} differs from PIL's transpose")
        if src.mode == "P" and got.mode != "P":
            fail(f"{op} on {os.path.basename(name)} lost the palette ({got.mode})")

# --- judge 2: kernels at 24 bits against ImageMagick's correlation -------------------------------

BUILT_IN = {
    "Enhance": (1, 0, [0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 9, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0]),
    "Find all": (1, 0, [0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 8, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0]),
    "Find horizontal": (1, 0, [0, 0, 0, 0, 0, 0, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0]),
    "Find vertical": (1, 0, [0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0]),
    "Soften": (9, 0, [0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0]),
    "Soften more": (25, 0, [1] * 25),
    "Sharpen": (12, 0, [0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 20, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0]),
    "Sharpen more": (36, 0, [-1] * 12 + [60] + [-1] * 12),
    "Soften less": (5, 0, [0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0]),
    "Emboss horizontal": (1, 128, [0, 0, 0, 0, 0, 0, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0]),
    "Emboss vertical": (1, 128, [0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0]),
}
rnd = random.Random(20)
kernels = [(name, spec) for name, spec in BUILT_IN.items()]
for k in range(20):
    weights = [rnd.randint(-3, 4) for _ in range(25)]
    total = sum(weights)
    div = total if total > 0 else rnd.randint(1, 9)
    kernels.append((None, (div, rnd.choice([0, 0, 64, 128]), weights)))


def magick_correlate(inp, out, div, bias, weights):
    kernel = "5x5: " + ",".join(map(str, weights))
    subprocess.run([CONVERT, inp, "-virtual-pixel", "Edge", "-bias", f"{bias * 100 / 255.0}%",
                    "-define", f"convolve:scale={1.0 / div}", "-morphology", "Correlate", kernel, out], check=True)


kernel_inputs = [p for p, d in made if d == "24"] + [true_colour(p) for p in corpus_pictures]
for inp in kernel_inputs:
    for name, (div, bias, weights) in kernels:
        ours = path("ours_k.png")
        args = ["DibFilter", name] if name else ["DibFilter", div, bias, *weights]
        if picop(inp, ours, *args) is None:
            continue
        theirs = path("theirs_k.png")
        magick_correlate(inp, theirs, div, bias, weights)
        a, b = rgb(Image.open(ours)).getdata(), rgb(Image.open(theirs)).getdata()
        worst = max(abs(p - q) for pa, pb in zip(a, b) for p, q in zip(pa, pb))
        checks += 1
        if worst > 1:
            fail(f"kernel {name or weights} /{div} +{bias} on {os.path.basename(inp)}: {worst} levels from ImageMagick")
    ours = path("ours_n.png")
    if picop(inp, ours, "DibInvert") is not None:
        theirs = path("theirs_n.png")
        subprocess.run([CONVERT, inp, "-negate", theirs], check=True)
        checks += 1
        if list(rgb(Image.open(ours)).getdata()) != list(rgb(Image.open(theirs)).getdata()):
            fail(f"DibInvert on {os.path.basename(inp)} differs from -negate")

# --- judge 3: doubling against PIL's NEAREST and BILINEAR ----------------------------------------

for inp in [p for p, d in made if d in ("8", "24")] + smooth_pictures:
    src = Image.open(inp)
    w, h = src.size
    ours = path("ours_r.png")
    if picop(inp, ours, "Resize", 2 * w, 2 * h, 0) is not None:
        checks += 1
        if list(rgb(Image.open(ours)).getdata()) != list(rgb(src.resize((2 * w, 2 * h), Image.Resampling.NEAREST)).getdata()):
            fail(f"Resize doubling of {os.path.basename(inp)} differs from PIL's NEAREST")
for inp in smooth_pictures:
    src = rgb(Image.open(inp))
    w, h = src.size
    ours = path("ours_b.png")
    if picop(inp, ours, "Resize", 2 * w, 2 * h, 1) is None:
        continue
    theirs = src.resize((2 * w, 2 * h), Image.Resampling.BILINEAR)
    diffs = [abs(p - q) for pa, pb in zip(rgb(Image.open(ours)).getdata(), theirs.getdata()) for p, q in zip(pa, pb)]
    mean = sum(diffs) / len(diffs)
    checks += 1
    if mean > 2:
        fail(f"interpolated Resize of {os.path.basename(inp)}: mean {mean:.2f} levels from PIL's BILINEAR")

# --- judges 4 and 5: standard palettes, nearest colour and error diffusion -------------------------

STD16 = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
         0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]


def palette_of(picture):
    pal = picture.getpalette()
    return [tuple(pal[3 * i:3 * i + 3]) for i in range(len(pal) // 3)]


def distance(a, b):
    return sum((p - q) ** 2 for p, q in zip(a, b))


def std_palette_image(bits, ours_png):
    """PIL's palette image holding exactly the palette our standard conversion wrote."""
    pal = palette_of(Image.open(ours_png))
    img = Image.new("P", (1, 1))
    flat = [c for rgbv in pal for c in rgbv]
    img.putpalette(flat + flat[:3] * (256 - len(pal)))
    return img, pal


diffusion_inputs = [p for p, d in made if d == "24" and Image.open(p).width >= 16] + smooth_pictures + \
    [true_colour(p) for p in corpus_pictures]
for inp in diffusion_inputs:
    src = rgb(Image.open(inp))
    for bits in (4, 8):
        ours = path("ours_q.png")
        if picop(inp, ours, "DepthDownTo", bits, 0, "std", 0) is None:
            continue
        pal_img, pal = std_palette_image(bits, ours)
        if bits == 4 and [r << 16 | g << 8 | b for r, g, b in pal[:16]] != STD16:
            fail("the standard 16-colour palette was not written")
        theirs = src.quantize(palette=pal_img, dither=Image.Dither.NONE)
        got = rgb(Image.open(ours)).getdata()
        want = rgb(theirs).getdata()
        checks += 1
        for o, g, t in zip(src.getdata(), got, want):
            if g != t and distance(o, g) > distance(o, t):
                fail(f"nearest {bits}-bit colour of {o} in {os.path.basename(inp)}: ours {g} farther than PIL's {t}")
                break
        # Error diffusion: each 16 x 16 block's mean colour error against PIL's and ImageMagick's, and
        # the mean of those errors over the picture. Where the error held in transit at a block's
        # border falls depends on the row order and the rounding, so one block says little at 16
        # colours: there PIL and ImageMagick themselves differ by up to 8 levels on a block, and a
        # textbook Floyd-Steinberg in exact arithmetic is up to 3.5 levels worse than both (19 seeds'
        # samples, 1,413 blocks). A block may thus be 5 levels worse at 16 colours and 2 at 256,
        # where the two agree within 1.1. A fault in the diffusion (errors not carried down, or
        # carried to the mirrored column, or weakened) is far above the picture's mean: it must stay
        # within 1 level of the worse of the two.
        if picop(inp, ours, "DepthDownTo", bits, 1, "std", 0) is None:
            continue
        theirs = rgb(src.quantize(palette=pal_img, dither=Image.Dither.FLOYDSTEINBERG))
        strip = Image.new("RGB", (len(pal), 1))
        for i, colour in enumerate(pal):
            strip.putpixel((i, 0), tuple(colour))
        strip.save(path("palette_strip.png"))
        subprocess.run([CONVERT, inp, "-dither", "FloydSteinberg", "-remap", path("palette_strip.png"),
                        path("magick_q.png")], check=True)
        magick = rgb(Image.open(path("magick_q.png")))
        got = rgb(Image.open(ours))
        w, h = src.size
        block_slack = 5 if bits == 4 else 2
        totals = [0.0, 0.0, 0.0]  # ours, PIL, ImageMagick
        blocks = 0
        checks += 1
        for by in range(0, h - 15, 16):
            for bx in range(0, w - 15, 16):
                box = (bx, by, bx + 16, by + 16)

                def mean(img):
                    data = list(img.crop(box).getdata())
                    return [sum(p[c] for p in data) / len(data) for c in range(3)]

                m0 = mean(src)
                e_ours, e_pil, e_magick = (max(abs(a - b) for a, b in zip(m0, mean(img))) for img in (got, theirs, magick))
                totals = [t + e for t, e in zip(totals, (e_ours, e_pil, e_magick))]
                blocks += 1
                if e_ours > max(e_pil, e_magick) + block_slack:
                    fail(f"diffusion to {bits} bits of {os.path.basename(inp)} block {box}: {e_ours:.1f} vs PIL "
                         f"{e_pil:.1f}, ImageMagick {e_magick:.1f}")
        if blocks:
            e_ours, e_pil, e_magick = (t / blocks for t in totals)
            if e_ours > max(e_pil, e_magick) + 1:
                fail(f"diffusion to {bits} bits of {os.path.basename(inp)}: mean block error {e_ours:.2f} vs PIL "
                     f"{e_pil:.2f}, ImageMagick {e_magick:.2f} over {blocks} blocks")

# --- picop's exit statuses: 0 written, 1 not done (no output), 2 usage or unreadable input --------

probe = made[0][0]
for args, status in [([probe, path("x.png"), "NoSuchOperation"], 2), ([path("missing.png"), path("x.png"), "DibInvert"], 2),
                     ([probe, path("x.png"), "Resize", "1", "1"], 2), ([probe, path("x.xyz"), "DibInvert"], 2),
                     ([true_colour(probe), path("x.png"), "DibFilter", "0", "0"] + ["1"] * 25, 1),
                     ([probe, path("x.png"), "DepthDownTo", "8", "0", "std", "0"], 1),
                     ([probe, path("x.png"), "--select", "0", "0", "1", "1", "CountColors"], 0)]:
    if os.path.exists(path("x.png")):
        os.remove(path("x.png"))
    r = subprocess.run([PICOP, *args], capture_output=True, text=True)
    checks += 1
    if r.returncode != status:
        fail(f"picop {' '.join(args[2:])}: exit {r.returncode}, expected {status}")
    if status != 0 and os.path.exists(path("x.png")):
        fail(f"picop {' '.join(args[2:])}: wrote its output although it failed")
    if status == 0 and not 1 <= json.loads(r.stdout).get("count", 0) <= 2:
        fail(f"picop CountColors over a 2 x 2 selection of a 2-colour picture: {r.stdout.strip()}")

for stale in reader_failures.stale():
    fail(stale)
serve_status = server.stop()
if serve_status != 0:
    fail(f"picop --serve ended with {serve_status}")
shutil.rmtree(WORK, ignore_errors=True)
print(f"picop_judges: {checks} comparisons on {len(made) + len(smooth_pictures)} made and {len(corpus_pictures)} corpus pictures, "
      f"{len(failures)} disagreements" + (f"; {too_large} corpus pictures above {MAX_PIXELS} pixels left out" if too_large else ""))
sys.exit(1 if failures else 0)
