#!/usr/bin/python3
"""Builds the two legend images of the false-colour overlay, one pack each.

Usage: generate_overlay_images.py <output folder>
  (writes falsecolor_gradient.pack and falsecolor_scale.pack, one PNG in each)

Both are 3840 x 2160 RGBA PNGs, 8 bits per channel, transparent outside their rectangles:
  gradient  columns 163 to 222, rows 151 to 2008: opaque grey falling linearly from
            255 in the first row to 0 in the last
  scale     columns 0 to 162, rows 105 to 2054: grey 127 with alpha 129, carrying three
            opaque white labels in rows 148 to 185, 1083 to 1120 and 1974 to 2011, beside
            the white end, the middle and the black end of the gradient
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pack import encode_png, write_pack  # noqa: E402

WIDTH, HEIGHT = 3840, 2160
GRADIENT_COLUMNS, GRADIENT_ROWS = (163, 222), (151, 2008)
PANEL_COLUMNS, PANEL_ROWS = (0, 162), (105, 2054)
PANEL_GREY, PANEL_ALPHA = 127, 129
# (first row, last row, text) of each label; the text's right edge sits at LABEL_RIGHT.
LABELS = ((148, 185, "100"), (1083, 1120, "50"), (1974, 2011, "0"))
LABEL_RIGHT = 150
GLYPH_COLUMN, GLYPH_GAP = 5, 6  # pixels per glyph column, pixels between glyphs

# A 5 x 7 bitmap font of the digits; every glyph reaches its first and last row.
FONT = {
    "0": (" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "),
    "1": ("  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "),
    "5": ("#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "),
}


def glyph(char, height):
    """The glyph as a boolean array of `height` rows and 5 x GLYPH_COLUMN columns."""
    bitmap = np.array([[cell == "#" for cell in row] for row in FONT[char]])
    rows = bitmap[np.arange(height) * bitmap.shape[0] // height]
    return np.repeat(rows, GLYPH_COLUMN, axis=1)


def label(text, height):
    glyphs = [glyph(c, height) for c in text]
    gap = np.zeros((height, GLYPH_GAP), bool)
    parts = [glyphs[0]]
    for g in glyphs[1:]:
        parts += [gap, g]
    return np.hstack(parts)


def gradient():
    rgba = np.zeros((HEIGHT, WIDTH, 4), np.uint8)
    first, last = GRADIENT_ROWS
    rows = np.arange(first, last + 1)
    grey = np.rint(255.0 * (last - rows) / (last - first)).astype(np.uint8)
    x0, x1 = GRADIENT_COLUMNS
    rgba[first:last + 1, x0:x1 + 1, :3] = grey[:, None, None]
    rgba[first:last + 1, x0:x1 + 1, 3] = 255
    return rgba


def scale():
    rgba = np.zeros((HEIGHT, WIDTH, 4), np.uint8)
    (x0, x1), (y0, y1) = PANEL_COLUMNS, PANEL_ROWS
    rgba[y0:y1 + 1, x0:x1 + 1, :3] = PANEL_GREY
    rgba[y0:y1 + 1, x0:x1 + 1, 3] = PANEL_ALPHA
    for first, last, text in LABELS:
        mask = label(text, last - first + 1)
        left = LABEL_RIGHT + 1 - mask.shape[1]
        block = rgba[first:last + 1, left:LABEL_RIGHT + 1]
        block[mask] = 255
    return rgba


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, image in (("falsecolor_gradient", gradient()), ("falsecolor_scale", scale())):
        write_pack(os.path.join(folder, name + ".pack"), [encode_png(image, level=9, filters=("up",))])


if __name__ == "__main__":
    main()
