#!/usr/bin/python3
"""Builds the film-gate and perforation image packs of one family of formats.

Usage: generate_gate_images.py <family> <output folder>   (writes <pack>.pack files)

Every image is an RGBA PNG, 8 bits per channel, not interlaced, with a pHYs chunk
(2835 pixels per metre) and an iTXt chunk of XMP metadata before its one IDAT.
  gate frames  an opaque black border around a transparent window on the format's
               gate polygon, with a soft edge a few pixels wide that wanders a little
               differently in every frame; the corner radius is the style's
               (Neat Normal, Neat Sharp, Neat Rounded); 10 frames per style
  OFF frame    every pixel white with alpha 0; 1 frame
  perforations a strip as tall as the frame, transparent except for the holes at
               fixed rows and columns: black (negative) or white (positive), with
               orange and cyan fringes along their edges; 10 frames per polarity
Sets that formats share are made once, by the family that owns them: the gate
styles of Standard 16mm are Super 35mm's, and the three 16mm formats share strips.
"""
import os
import sys
import zlib

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pack import encode_png, phys_chunk, write_pack, xmp_chunk  # noqa: E402

FRAMES = 10
EDGE_SOFTNESS = 7.0  # width in pixels of the window's alpha ramp
EDGE_NOISE = ((256, 3.0), (48, 1.5), (8, 0.8))  # (spacing, amplitude) of the edge's wander
BAND = 20  # pixels on either side of the window edge that the wander and ramp can reach

# Gate styles: canvas (width, height), window (left, top, right, bottom), corner radii of
# Neat Normal, Neat Sharp, Neat Rounded.
GATES = {
    "super_8mm": ((4096, 2254), (780, 50, 3640, 2204), (100, 25, 300)),
    "super_16mm": ((4420, 2254), (580, 50, 4260, 2204), (75, 25, 200)),
    "ultra_16mm": ((4096, 2254), (380, 200, 3740, 2050), (50, 25, 200)),
    "academy_super_35mm": ((4096, 2254), (620, 50, 3490, 2204), (50, 25, 175)),
    "widescreen_35mm": ((4096, 1654), (624, 36, 3490, 1616), (50, 25, 175)),
    "ultra_panavision_65mm": ((8400, 2808), (590, 50, 7800, 2750), (0, 25, 75)),
}
STYLES = ("normal", "sharp", "rounded")

# Perforation strips: size, hole columns (first, last), hole rows (first, last) of each hole;
# rows past the bottom wrap to the top (16mm holes sit across the frame line).
PERFORATIONS = {
    "super_8mm": ((1077, 2254), (265, 858), [(777, 1512)]),
    "16mm": ((663, 2254), (96, 567), [(2076, 2254 + 198)]),
    "academy_super_35mm": ((791, 2254), (226, 560), [(173 + 560 * k, 173 + 560 * k + 236) for k in range(4)]),
    "widescreen_35mm": ((790, 1654), (226, 560), [(153 + 560 * k, 153 + 560 * k + 236) for k in range(3)]),
    "ultra_panavision_65mm": ((790, 2808), (226, 560), [(175 + 560 * k, 175 + 560 * k + 236) for k in range(5)]),
}
OFF_CANVAS = {
    "super_8mm": (4096, 2254), "standard_16mm": (4096, 2254), "super_16mm": (4420, 2254),
    "ultra_16mm": (4096, 2254), "academy_super_35mm": (4096, 2254), "widescreen_35mm": (4096, 1654),
    "ultra_panavision_65mm": (8400, 2808),
}

# Family -> packs it writes: ("gate", format, style) | ("off", format) | ("perforation", strip, polarity).
FAMILIES = {
    "super_8mm": [("gate", "super_8mm", s) for s in STYLES] + [("off", "super_8mm")]
    + [("perforation", "super_8mm", p) for p in ("negative", "positive")],
    "standard_16mm": [("off", "standard_16mm")] + [("perforation", "16mm", p) for p in ("negative", "positive")],
    "super_16mm": [("gate", "super_16mm", s) for s in STYLES] + [("off", "super_16mm")],
    "ultra_16mm": [("gate", "ultra_16mm", s) for s in STYLES] + [("off", "ultra_16mm")],
    "academy_super_35mm": [("gate", "academy_super_35mm", s) for s in STYLES] + [("off", "academy_super_35mm")]
    + [("perforation", "academy_super_35mm", p) for p in ("negative", "positive")],
    "widescreen_35mm": [("gate", "widescreen_35mm", s) for s in STYLES] + [("off", "widescreen_35mm")]
    + [("perforation", "widescreen_35mm", p) for p in ("negative", "positive")],
    "ultra_panavision_65mm": [("gate", "ultra_panavision_65mm", s) for s in STYLES]
    + [("off", "ultra_panavision_65mm")] + [("perforation", "ultra_panavision_65mm", p) for p in ("negative", "positive")],
}


def pack_name(pack):
    return "_".join(pack)


def rng_for(name, frame):
    # crc32, not hash(): the same seed in every run.
    return np.random.default_rng([zlib.crc32(name.encode()), frame])


def metadata(title):
    packet = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
              '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
              '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">'
              f'<dc:title>{title}</dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="r"?>')
    return [phys_chunk(2835), xmp_chunk(packet)]


def encode(rgba, title):
    return encode_png(rgba, metadata(title), level=6, filters=("up",))


def smoothstep(x):
    x = np.clip(x, 0.0, 1.0)
    return x * x * (3 - 2 * x)


class ValueNoise:
    """Smooth noise on the whole canvas, evaluated only where asked."""

    def __init__(self, rng, width, height, octaves):
        self.octaves = [(spacing, amplitude, rng.uniform(-1, 1, (height // spacing + 2, width // spacing + 2)))
                        for spacing, amplitude in octaves]

    def __call__(self, xs, ys):
        total = np.zeros((ys.size, xs.size), np.float32)
        for spacing, amplitude, grid in self.octaves:
            gx, gy = xs / spacing, ys / spacing
            ix, iy = gx.astype(int), gy.astype(int)
            fx, fy = smoothstep(gx - ix)[None, :], smoothstep(gy - iy)[:, None]
            a = grid[iy[:, None], ix[None, :]]
            b = grid[iy[:, None], ix[None, :] + 1]
            c = grid[iy[:, None] + 1, ix[None, :]]
            d = grid[iy[:, None] + 1, ix[None, :] + 1]
            total += amplitude * ((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy)
        return total


def rounded_box_distance(xs, ys, box, radius):
    """Signed distance of pixel centres to a box with rounded corners: negative inside."""
    left, top, right, bottom = box
    cx, cy = (left + right) / 2, (top + bottom) / 2
    qx = np.abs(xs + 0.5 - cx)[None, :] - (right - left) / 2 + radius
    qy = np.abs(ys + 0.5 - cy)[:, None] - (bottom - top) / 2 + radius
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    return outside + np.minimum(np.maximum(qx, qy), 0) - radius


def edge_regions(canvas, window, radius):
    """Rectangles (x0, y0, x1, y1) that cover every pixel the window edge can reach."""
    width, height = canvas
    left, top, right, bottom = window
    corner = radius + BAND
    regions = [
        (left - BAND, top - BAND, right + BAND, top + BAND),
        (left - BAND, bottom - BAND, right + BAND, bottom + BAND),
        (left - BAND, top - BAND, left + BAND, bottom + BAND),
        (right - BAND, top - BAND, right + BAND, bottom + BAND),
        (left - BAND, top - BAND, left + corner, top + corner),
        (right - corner, top - BAND, right + BAND, top + corner),
        (left - BAND, bottom - corner, left + corner, bottom + BAND),
        (right - corner, bottom - corner, right + BAND, bottom + BAND),
    ]
    return [(max(x0, 0), max(y0, 0), min(x1, width), min(y1, height)) for x0, y0, x1, y1 in regions]


def gate_frame(name, frame, canvas, window, radius):
    width, height = canvas
    left, top, right, bottom = window
    alpha = np.full((height, width), 255, np.uint8)
    alpha[top:bottom, left:right] = 0
    noise = ValueNoise(rng_for(name, frame), width, height, EDGE_NOISE)
    for x0, y0, x1, y1 in edge_regions(canvas, window, radius):
        xs, ys = np.arange(x0, x1), np.arange(y0, y1)
        distance = rounded_box_distance(xs, ys, window, radius) + noise(xs, ys)
        ramp = smoothstep(distance / EDGE_SOFTNESS + 0.5)
        alpha[y0:y1, x0:x1] = np.round(ramp * 255).astype(np.uint8)
    rgba = np.zeros((height, width, 4), np.uint8)
    rgba[:, :, 3] = alpha
    return rgba


def perforation_strip(name, frame, size, columns, holes, polarity):
    width, height = size
    rng = rng_for(name, frame)
    fringe_width = 4.0
    inset = fringe_width + 2  # fringes and ramp stay inside the stated columns and rows
    hole_colour = 0.0 if polarity == "negative" else 1.0
    orange, cyan = np.array([1.0, 0.55, 0.1]), np.array([0.1, 0.8, 1.0])
    strength = rng.uniform(0.6, 0.85)
    # Drawn on a canvas tall enough for holes across the bottom edge, then wrapped.
    extra = max(0, max(last for _, last in holes) + 1 - height)
    rgb = np.zeros((height + extra, width, 3), np.float32)
    alpha = np.zeros((height + extra, width), np.float32)
    xs = np.arange(width)
    for first, last in holes:
        box = (columns[0] + inset, first + inset, columns[1] + 1 - inset, last + 1 - inset)
        radius = 0.12 * min(box[2] - box[0], box[3] - box[1])
        ys = np.arange(first, last + 1)
        wander = np.convolve(rng.standard_normal(ys.size + 8), np.ones(9) / 3, mode="valid")[:, None]
        d = rounded_box_distance(xs, ys, box, radius) + 0.5 * wander.astype(np.float32)
        hole = smoothstep(0.5 - d / 2.0)
        ring = strength * np.exp(-((d - fringe_width / 2) / (fringe_width / 3)) ** 2) * (d > 0)
        # Orange towards the top left, cyan towards the bottom right, as a scanner's lens splits them.
        side = ((xs[None, :] - (box[0] + box[2]) / 2) / (box[2] - box[0]) +
                (ys[:, None] - (box[1] + box[3]) / 2) / (box[3] - box[1])) > 0
        fringe = np.where(side[:, :, None], cyan, orange)
        a = hole + ring * (1 - hole)
        colour = (hole_colour * hole)[:, :, None] + (fringe * ring[:, :, None]) * (1 - hole)[:, :, None]
        rows = slice(first, last + 1)
        rgb[rows] = np.where(a[:, :, None] > 0, colour / np.maximum(a, 1e-6)[:, :, None], rgb[rows])
        alpha[rows] = np.maximum(alpha[rows], a)
    # Nothing reaches past the stated columns, whatever the wander.
    alpha[:, :columns[0]] = 0
    alpha[:, columns[1] + 1:] = 0
    if extra:
        rgb[:extra] = np.where(alpha[height:, :, None] > 0, rgb[height:], rgb[:extra])
        alpha[:extra] = np.maximum(alpha[:extra], alpha[height:])
        rgb, alpha = rgb[:height], alpha[:height]
    rgba = np.zeros((height, width, 4), np.uint8)
    rgba[:, :, :3] = np.round(np.clip(rgb, 0, 1) * 255)
    rgba[:, :, 3] = np.round(np.clip(alpha, 0, 1) * 255)
    rgba[rgba[:, :, 3] == 0, :3] = 0
    return rgba


def images_of(pack):
    name = pack_name(pack)
    if pack[0] == "gate":
        canvas, window, radii = GATES[pack[1]]
        radius = radii[STYLES.index(pack[2])]
        return [encode(gate_frame(name, f, canvas, window, radius), f"{name} {f}") for f in range(FRAMES)]
    if pack[0] == "off":
        width, height = OFF_CANVAS[pack[1]]
        rgba = np.zeros((height, width, 4), np.uint8)
        rgba[:, :, :3] = 255
        return [encode(rgba, name)]
    size, columns, holes = PERFORATIONS[pack[1]]
    return [encode(perforation_strip(name, f, size, columns, holes, pack[2]), f"{name} {f}") for f in range(FRAMES)]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in FAMILIES:
        sys.exit(__doc__)
    family, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for pack in FAMILIES[family]:
        write_pack(os.path.join(folder, pack_name(pack) + ".pack"), images_of(pack))


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--packs":
        for family, packs in FAMILIES.items():
            print(family, " ".join(pack_name(p) for p in packs))
    else:
        main()
