#!/usr/bin/python3
"""Expand in numpy: black and white points stretched to 0 and 1 on all four channels, blended
back by the mode and impact; the source alpha kept.

params: blacks, whites (user values, percent), impact, mode (0 normal, 1 luminosity).
"""
import numpy as np

from film_reference import blend, sampled_color, serve


def compute(p, images, w, h):
    c = sampled_color(images[0], w, h)
    black, white = p["blacks"] / 100, p["whites"] / 100
    stretched = np.clip((c - black) / (white - black), 0, 1).astype(np.float32)
    out = blend(c, stretched, p["mode"], p["impact"])
    return np.concatenate([out[..., :3], c[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
