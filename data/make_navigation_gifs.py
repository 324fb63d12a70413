#!/usr/bin/python3
"""Draws the six navigation pictures of the flip-page site (24 x 24, two colours)."""
from PIL import Image, ImageDraw
import os

SIZE = 24
INK = (40, 40, 40)


def picture(draw_shape, name):
    img = Image.new("RGB", (SIZE, SIZE), (255, 255, 255))
    draw_shape(ImageDraw.Draw(img))
    img.convert("P", palette=Image.ADAPTIVE, colors=2).save(os.path.join(os.path.dirname(__file__), name))


def left(d, x):
    d.polygon([(x + 8, 4), (x + 8, 20), (x, 12)], fill=INK)


def right(d, x):
    d.polygon([(x, 4), (x, 20), (x + 8, 12)], fill=INK)


def glass(d, plus):
    d.ellipse([3, 3, 15, 15], outline=INK, width=2)
    d.line([14, 14, 21, 21], fill=INK, width=3)
    d.line([6, 9, 12, 9], fill=INK, width=2)
    if plus:
        d.line([9, 6, 9, 12], fill=INK, width=2)


picture(lambda d: (d.rectangle([4, 4, 6, 20], fill=INK), left(d, 8), left(d, 14)), "vcr-start.gif")
picture(lambda d: left(d, 8), "vcr-previous.gif")
picture(lambda d: right(d, 8), "vcr-next.gif")
picture(lambda d: (right(d, 2), right(d, 8), d.rectangle([17, 4, 19, 20], fill=INK)), "vcr-end.gif")
picture(lambda d: glass(d, True), "magnifying-glass-plus.gif")
picture(lambda d: glass(d, False), "magnifying-glass-minus.gif")
