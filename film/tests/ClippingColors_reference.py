#!/usr/bin/python3
"""Clipping indication in float64 numpy.

params: low, high. Image: the source; the output keeps its alpha. The luma weighs red, green
and blue by 0.299, 0.587 and 0.114 (a grey is its own luma); at or below low the colour is
pure blue, else at or above high pure red, else unchanged. A colour whose luma lies within
1e-6 of a threshold is not comparable (NaN).
"""
import numpy as np

from film_reference import sampled_color, serve

WEIGHTS = np.array([0.299, 0.587, 0.114])


def compute(p, images, w, h):
    source = sampled_color(images[0], w, h).astype(np.float64)
    rgb = source[..., :3]
    grey = (rgb[..., 0] == rgb[..., 1]) & (rgb[..., 1] == rgb[..., 2])
    luma = np.where(grey, rgb[..., 1], rgb @ WEIGHTS)
    low, high = np.float32(p["low"]), np.float32(p["high"])
    out = source.copy()
    out[..., :3] = np.where((luma >= high)[..., None], [1.0, 0.0, 0.0], rgb)
    out[..., :3] = np.where((luma <= low)[..., None], [0.0, 0.0, 1.0], out[..., :3])
    near = (np.abs(luma - low) < 1e-6) | (np.abs(luma - high) < 1e-6)
    out[near & ~grey, :3] = np.nan
    return out


if __name__ == "__main__":
    serve(compute)
