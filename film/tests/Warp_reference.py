#!/usr/bin/python3
"""kernel_warp in numpy: M from cv2 for the corners, applied to each destination pixel's
normalised position (y up); the source texel at the truncated position, opaque black outside.

params: corners (eight values), enabled. One source image of the output's size. Pixels whose
position lies within 1e-3 pixel of a texel edge are marked not comparable (NaN): there the
last bit of single precision decides which texel is read.
"""
import numpy as np

from film_reference import f32, serve
from warp_matrix_reference import matrix


def compute(p, images, w, h):
    source = images[0]
    m = matrix([np.float32(v) for v in p["corners"]], p["enabled"]).astype(np.float64)
    gx, gy = np.meshgrid(np.arange(w, dtype=np.float64), np.arange(h, dtype=np.float64))
    x, y = gx / w, 1 - gy / h
    d = m[2, 0] * x + m[2, 1] * y + m[2, 2]
    u = (m[0, 0] * x + m[0, 1] * y + m[0, 2]) / d
    v = 1 - (m[1, 0] * x + m[1, 1] * y + m[1, 2]) / d
    px, py = u * w, v * h
    inside = (px >= 0) & (px < w) & (py >= 0) & (py < h)
    ix = np.clip(np.trunc(px), 0, w - 1).astype(int)
    iy = np.clip(np.trunc(py), 0, h - 1).astype(int)
    out = np.where(inside[..., None], source[iy, ix], np.array([0, 0, 0, 1], f32))

    def near_edge(t):
        return np.abs(t - np.rint(t)) < 1e-3

    out[near_edge(px) | near_edge(py)] = np.nan
    return out


if __name__ == "__main__":
    serve(compute)
