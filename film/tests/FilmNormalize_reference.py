#!/usr/bin/python3
"""Rec.709 / sRGB normalize in float64 numpy.

params: direction (flag). Set: Rec.709 encode, then sRGB decode; clear: Rec.709 decode, then
sRGB encode. One image in; alpha kept.
"""
import numpy as np

from film_reference import sampled_color, serve


def power(x, e):
    with np.errstate(invalid="ignore"):
        return np.power(np.maximum(x, 0), e)


def compute(p, images, w, h):
    (image,) = images
    c = sampled_color(image, w, h).astype(np.float64)
    v = c[..., :3]
    if p["direction"]:
        v = np.where(v < 0.018, 4.5 * v, 1.099 * power(v, 0.45) - 0.099)
        v = np.where(v <= 0.04045, v / 12.92, power((v + 0.055) / 1.055, 2.4))
    else:
        v = np.where(v < 0.081, v / 4.5, power((v + 0.099) / 1.099, 1 / 0.45))
        v = np.where(v <= 0.0031308, 12.92 * v, 1.055 * power(v, 1 / 2.4) - 0.055)
    return np.concatenate([v, c[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
