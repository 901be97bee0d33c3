#!/usr/bin/python3
"""Film profile kernel in float64 numpy, from the record's user values and the profile's pictures.

params: under, normal, over (square LUT pictures), iso (stops), opacity and impact (0..100),
compression and paper (flags). One image in; alpha kept.
"""
import numpy as np

from film_reference import mix, sampled_color, serve
from lut_reference import square_lut_table, trilinear


def compute(p, images, w, h):
    (image,) = images
    c = sampled_color(image, w, h).astype(np.float64)
    rgb = c[..., :3]
    impact = p["impact"] / 100
    x = mix(rgb, 0.9 * rgb + 0.1, impact) if p["compression"] else rgb
    weight = 1 - np.exp(-0.5 * (2 * p["iso"]) ** 2)
    side = p["under"] if p["iso"] <= 0 else p["over"]
    r = mix(trilinear(square_lut_table(p["normal"]), x), trilinear(square_lut_table(side), x), weight)[..., :3]
    if p["paper"]:
        r = 1.004 * r**3 - 1.52 * r**2 + 1.506 * r - 0.0004737
    y = mix(rgb, r, p["opacity"] / 100)
    if p["paper"]:
        y = np.clip(y, 0, 1)
    if p["compression"]:
        y = mix(y, -0.4416 * y**3 + 0.9426 * y**2 + 0.4978 * y - 0.0003523, impact)
    return np.concatenate([y, c[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
