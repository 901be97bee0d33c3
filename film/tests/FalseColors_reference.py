#!/usr/bin/python3
"""False colours in float64 numpy: the palette colour of each pixel's luma zone.

params: none. Image: the source; the output keeps its alpha. The luma weighs red, green and
blue by 0.2125, 0.7154 and 0.0721; zone k covers [k/15, (k+1)/15), 1 and more is zone 15,
below 0 zone 0. Where single precision may round a luma across a zone edge the output is
not comparable (NaN), except that a grey is its own luma and white is exactly zone 15.
"""
import numpy as np

from film_reference import sampled_color, serve

PALETTE = np.array([
    (0.28, 0.16, 0.31), (0.16, 0.36, 0.53), (0.22, 0.48, 0.61), (0.30, 0.59, 0.65),
    (0.42, 0.60, 0.63), (0.51, 0.55, 0.48), (0.48, 0.70, 0.35), (0.59, 0.64, 0.59),
    (0.84, 0.53, 0.50), (0.87, 0.66, 0.64), (0.85, 0.86, 0.78), (0.95, 0.93, 0.52),
    (1.00, 0.97, 0.33), (0.95, 0.65, 0.23), (0.93, 0.27, 0.18), (0.80, 0.10, 0.05),
], np.float32)
WEIGHTS = np.array([0.2125, 0.7154, 0.0721])


def compute(p, images, w, h):
    source = sampled_color(images[0], w, h).astype(np.float64)
    rgb = source[..., :3]
    grey = (rgb[..., 0] == rgb[..., 1]) & (rgb[..., 1] == rgb[..., 2])
    luma = np.where(grey, rgb[..., 1], rgb @ WEIGHTS)
    scaled = luma * 15
    zone = np.clip(np.floor(scaled), 0, 15).astype(int)
    out = np.concatenate([PALETTE[zone].astype(np.float64), source[..., 3:]], -1)
    edge = np.abs(scaled - np.rint(scaled)) < 1e-4
    edge &= (np.rint(scaled) >= 1) & ((np.rint(scaled) <= 14) | ~grey)
    out[edge, :3] = np.nan
    return out


if __name__ == "__main__":
    serve(compute)
