#!/usr/bin/python3
"""The text of SVG pages against `pdftotext -layout`, for the SVG corpus test.

  svg_text_check.py LAYOUT.txt PAGE1.svg PAGE2.svg ...

LAYOUT.txt is pdftotext's layout text of the same pages, one page after another, each ended by a
form feed. Per page, the SVG's <text> elements are read as a reader of the drawing sees them: those
that start beyond the drawing's width and height are not seen; the others, each direction of
turned text (to the nearest quarter turn) on its own, in lines from the top down as read along that direction (an element joins
a line when its base line lies within half the larger font size of the line's first one, so that a
superscript stays on its line), each line from its start (the left, or the right for a line
mostly of a right-to-left script). The direction with the most text is compared in order; the text
of each other direction, which pdftotext places among the lines by rules of its own, is matched
with what is left of pdftotext's. How a drawing cuts its text into elements (a word, a letter, a
line) is its own affair, so blanks do not count: both texts are compared as characters without
blanks, in order, leaving out control characters, format marks and U+FFFD (a code no map covers)
and reading a Latin ligature as its letters. A word
of pdftotext counts as found when all of its characters are matched in order in ours; a character
of ours counts as matched likewise.

Prints one line per page, "page N: words W of T, characters C of O", then a last line
"total: words W of T, characters C of O". Exit status 0, or 2 when a file cannot be read.
"""
import difflib
import math
import re
import sys
import unicodedata
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return 0.0


def rotation(element):
    """The angle in degrees of an element's rotate() transform (clockwise as the drawing shows it), or 0."""
    match = re.fullmatch(r"\s*rotate\(\s*([-+.\deE]+)(?:[\s,]+([-+.\deE]+)[\s,]+([-+.\deE]+))?\s*\)\s*",
                         element.get("transform") or "")
    return number(match.group(1)) if match else 0.0


def right_to_left(text):
    """Whether a line holds more letters of the right-to-left scripts than others."""
    rtl = sum(1 for c in text if "\u0590" <= c <= "\u08ff" or "\ufb1d" <= c <= "\ufdff" or "\ufe70" <= c <= "\ufefc")
    return rtl > sum(1 for c in text if c.isalpha()) - rtl


def svg_text(path):
    """The text of the page's <text> elements as pieces to find in pdftotext's: first the text of
    the direction most used, in lines as read along it, from the top, each from its start; then
    each element turned otherwise on its own."""
    root = ElementTree.parse(path).getroot()
    width, height = number(root.get("width")), number(root.get("height"))
    directions = {}
    drawn = {}
    for element in root.iter():
        if element.tag not in ("text", SVG + "text"):
            continue
        text = "".join(element.itertext())
        x, y, size = number(element.get("x")), number(element.get("y")), abs(number(element.get("font-size")))
        # Text that starts beyond the drawing's edges is not seen.
        if not (text.strip() and x < width and y > 0 and y - size < height):
            continue
        # Turned text is read along its own base line: its place in a frame turned alike. As for
        # pdftotext, a turn is the nearest quarter turn: letters set along a slant read as lines.
        turn = round(rotation(element) / 90) % 4 * 90
        a = math.radians(turn)
        across, down = x * math.cos(a) + y * math.sin(a), -x * math.sin(a) + y * math.cos(a)
        # The same text drawn again over itself (a bolder look, a layer over the page) is seen once.
        places = drawn.setdefault((text, turn), [])
        if any(abs(across - u) <= 0.1 * size and abs(down - v) <= 0.2 * size for u, v in places):
            continue
        places.append((across, down))
        directions.setdefault(turn, []).append((down, across, size, text))
    if not directions:
        return []
    main = max(directions, key=lambda turn: sum(len(e[3]) for e in directions[turn]))
    elements = sorted(directions[main], key=lambda e: (e[0], e[1]))
    lines = []
    for down, across, size, text in elements:
        # A superscript or a smaller word beside larger text sits on the larger text's line.
        if lines and abs(down - lines[-1][0]) <= 0.5 * max(size, lines[-1][1]):
            lines[-1][2].append((across, text))
        else:
            lines.append((down, size, [(across, text)]))
    read = []
    for _, _, parts in lines:
        # A line of a right-to-left script is read from the right.
        backwards = right_to_left("".join(text for _, text in parts))
        read.append(" ".join(text for _, text in sorted(parts, key=lambda p: p[0], reverse=backwards)))
    pieces = ["\n".join(read)]
    for turn in sorted(directions):
        if turn != main:
            pieces.extend(e[3] for e in sorted(directions[turn], key=lambda e: (e[0], e[1])))
    return pieces


def readable(c):
    """Control characters (which XML cannot carry), format marks (pdftotext's marks of right-to-left
    text) and U+FFFD (a code no map covers) are no text."""
    return c != "\ufffd" and unicodedata.category(c) not in ("Cc", "Cf")


def letters(c):
    """A Latin ligature (U+FB00 to U+FB06) as its letters, as pdftotext writes it."""
    return unicodedata.normalize("NFKC", c) if "\ufb00" <= c <= "\ufb06" else c


def squeezed(text):
    """The characters without blanks, and for each word of the text the range of its characters."""
    chars, words = [], []
    for word in "".join(letters(c) for c in text if readable(c) or c.isspace()).split():
        words.append((len(chars), len(chars) + len(word)))
        chars.extend(word)
    return "".join(chars), words


def compare(pieces, theirs_text):
    """Matches the first piece with pdftotext's text in order; each other piece, turned text that
    pdftotext places among the lines by rules of its own, with what is left unmatched."""
    theirs, theirwords = squeezed(theirs_text)
    matched_theirs = bytearray(len(theirs))
    matched = ourchars = 0
    for piece in pieces:
        ours, _ = squeezed(piece)
        ourchars += len(ours)
        left = [k for k in range(len(theirs)) if not matched_theirs[k]]
        if not ours or not left:
            continue
        rest = "".join(theirs[k] for k in left)
        at = rest.find(ours)
        if at >= 0:
            blocks = [(at, len(ours))]
        else:
            blocks = [(b.a, b.size) for b in difflib.SequenceMatcher(None, rest, ours, autojunk=False).get_matching_blocks()]
        for start, size in blocks:
            for k in left[start:start + size]:
                matched_theirs[k] = 1
            matched += size
    found = sum(1 for start, end in theirwords if all(matched_theirs[start:end]))
    return found, len(theirwords), matched, ourchars


def main(args):
    if len(args) < 1:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        with open(args[0], encoding="utf-8", errors="replace") as f:
            pages = f.read().split("\f")
        totals = [0, 0, 0, 0]
        for n, svg in enumerate(args[1:], start=1):
            theirs = pages[n - 1] if n - 1 < len(pages) else ""
            figures = compare(svg_text(svg), theirs)
            totals = [a + b for a, b in zip(totals, figures)]
            print("page %d: words %d of %d, characters %d of %d" % ((n,) + figures))
        print("total: words %d of %d, characters %d of %d" % tuple(totals))
    except (OSError, ElementTree.ParseError) as error:
        print(error, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
