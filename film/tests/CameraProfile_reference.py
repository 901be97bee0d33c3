#!/usr/bin/python3
"""Camera profile lookup in float64 numpy.

images: the frame, then the profile's 3D LUT as an image of n x (n * n) texels (red along x,
green along rows within a slice, blue by slice). Each colour is a normalised coordinate of
OpenCL's linear filter with mirrored-repeat addressing on the n^3 table; alpha kept.
"""
import numpy as np

from film_reference import serve


def mirrored_linear(s, n):
    """Indices and weights of OpenCL's linear filter on one normalised axis, mirrored repeat."""
    s = np.abs(s - 2.0 * np.rint(0.5 * s))
    u = s * n - 0.5
    i0 = np.floor(u)
    a = u - i0
    i0 = i0.astype(np.int64)
    return np.clip(i0, 0, n - 1), np.clip(i0 + 1, 0, n - 1), a


def lookup(table, rgb):
    n = table.shape[0]
    r0, r1, ar = mirrored_linear(rgb[..., 0], n)
    g0, g1, ag = mirrored_linear(rgb[..., 1], n)
    b0, b1, ab = mirrored_linear(rgb[..., 2], n)
    out = np.zeros(rgb.shape[:-1] + (3,))
    for bi, bw in ((b0, 1 - ab), (b1, ab)):
        for gi, gw in ((g0, 1 - ag), (g1, ag)):
            for ri, rw in ((r0, 1 - ar), (r1, ar)):
                out += (bw * gw * rw)[..., None] * table[bi, gi, ri, :3]
    return out


def compute(p, images, w, h):
    frame, lut = images
    n = lut.shape[1]
    table = lut.astype(np.float64).reshape(n, n, n, 4)  # [blue][green][red]
    src = frame.astype(np.float64)
    return np.concatenate([lookup(table, src[..., :3]), src[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
