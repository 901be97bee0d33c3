#!/usr/bin/python3
"""Independent reference for the four resampling filters.

Every pixel read goes through cv2.remap (nearest, edge replicated) at integer maps built
from the shifted source positions; the filter weights are applied in float64.

stdin (little endian): int32 case count; per case int32 source width, source height,
destination width, destination height, mode (0 bilinear, 1 bicubic, 2 smooth bicubic,
3 box average), then source width x height x 4 float32 (RGBA rows).
stdout per case: destination width x height x 4 float32, then width x height float32
(1 where the pixel is comparable: box average skips positions within 1e-4 of a pixel
edge, where single-precision rounding decides which 3x3 window is taken).
"""
import struct
import sys

import cv2
import numpy as np

f32 = np.float32
SHIFT = f32(0.1)


def positions(n_dst, n_src):
    """Source positions of destination pixels in float32: first and last pixels meet."""
    g = np.arange(n_dst, dtype=f32)
    c = g / f32(n_dst - 1) if n_dst > 1 else np.zeros(n_dst, f32)
    return (c * f32(n_src - 1)).astype(f32)


def fetch(img, mx, my):
    """Pixels at integer maps; outside the image the edge pixel (clamp to edge)."""
    return cv2.remap(img, mx.astype(f32), my.astype(f32), cv2.INTER_NEAREST,
                     borderMode=cv2.BORDER_REPLICATE).astype(np.float64)


def bspline(a):
    a = a[..., None]
    return [(a * (a * (-a + 3) - 3) + 1) / 6, (a * a * (3 * a - 6) + 4) / 6,
            (a * (a * (-3 * a + 3) + 3) + 1) / 6, a * a * a / 6]


def linear_normalized(img, s, t):
    """OpenCL linear filtering at normalised (s, t), mirrored repeat addressing."""
    h, w = img.shape[:2]

    def axis(c, n):
        c = c.astype(np.float64)
        m = np.abs(c - 2 * np.rint(0.5 * c)) * n - 0.5
        i0 = np.floor(m)
        a = m - i0
        return np.maximum(i0, 0), np.minimum(i0 + 1, n - 1), a[..., None]

    x0, x1, a = axis(s, w)
    y0, y1, b = axis(t, h)
    top = (1 - a) * fetch(img, x0, y0) + a * fetch(img, x1, y0)
    bottom = (1 - a) * fetch(img, x0, y1) + a * fetch(img, x1, y1)
    return (1 - b) * top + b * bottom


def resample(img, dw, dh, mode):
    h, w = img.shape[:2]
    px, py = np.meshgrid(positions(dw, w), positions(dh, h))
    x, y = px - SHIFT, py - SHIFT  # float32, as the device computes them
    fx0, fy0 = np.floor(x), np.floor(y)
    fx, fy = (x - fx0).astype(np.float64), (y - fy0).astype(np.float64)
    mask = np.ones((dh, dw), f32)
    if mode == 0:
        a, b = fetch(img, fx0, fy0), fetch(img, fx0 + 1, fy0)
        c, d = fetch(img, fx0, fy0 + 1), fetch(img, fx0 + 1, fy0 + 1)
        wx, wy = fx[..., None], fy[..., None]
        out = (1 - wy) * ((1 - wx) * a + wx * b) + wy * ((1 - wx) * c + wx * d)
    elif mode in (1, 2):
        wx, wy = bspline(fx), bspline(fy)
        out = 0
        for j in range(4):
            row = 0
            for i in range(4):
                if mode == 1:
                    sample = fetch(img, fx0 + i - 1, fy0 + j - 1)
                else:
                    s = ((fx0 + f32(i - 1)) * (f32(1) / f32(max(w - 1, 1)))).astype(f32)
                    t = ((fy0 + f32(j - 1)) * (f32(1) / f32(max(h - 1, 1)))).astype(f32)
                    sample = linear_normalized(img, s, t)
                row = row + wx[i] * sample
            out = out + wy[j] * row
    else:
        out = 0
        for j in (-1, 0, 1):
            for i in (-1, 0, 1):
                out = out + fetch(img, fx0 + i, fy0 + j)
        out = out / 9.0
        out[..., 3] = 1.0
        near_edge = lambda f: (f < 1e-4) | (f > 1 - 1e-4)
        mask[near_edge(fx) | near_edge(fy)] = 0
    return out.astype(f32), mask


def main():
    data = sys.stdin.buffer.read()
    (count,), offset = struct.unpack_from("<i", data), 4
    out = sys.stdout.buffer
    for _ in range(count):
        sw, sh, dw, dh, mode = struct.unpack_from("<5i", data, offset)
        offset += 20
        n = sw * sh * 4
        img = np.frombuffer(data, dtype="<f4", count=n, offset=offset).reshape(sh, sw, 4).copy()
        offset += n * 4
        result, mask = resample(img, dw, dh, mode)
        out.write(result.astype("<f4").tobytes())
        out.write(mask.astype("<f4").tobytes())


if __name__ == "__main__":
    main()
