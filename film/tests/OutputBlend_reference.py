#!/usr/bin/python3
"""Output blend in float64 numpy: the film look mixed with the input picture.

params: opacity (the user value, 0..100 taken / 100, not clamped). Images: the film look,
then the input picture; the output has the input's alpha.
"""
import numpy as np

from film_reference import sampled_color, serve


def compute(p, images, w, h):
    look, picture = images
    look = sampled_color(look, w, h).astype(np.float64)
    picture = sampled_color(picture, w, h).astype(np.float64)
    t = p["opacity"] / 100
    rgb = picture[..., :3] + (look[..., :3] - picture[..., :3]) * t
    return np.concatenate([rgb, picture[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
