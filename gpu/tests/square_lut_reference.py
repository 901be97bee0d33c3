#!/usr/bin/python3
"""Square 2D LUT pictures and their 3D samples, independent of the GPU code.

  make <png>                 writes a 512x512 16-bit RGB square LUT picture (8x8 tiles, 64 levels)
  sample <png> <size> <raw>  samples the picture trilinearly at the colours k / (size - 1) of a
                             size^3 cube and writes RGB float32, red fastest, then green, then blue

A picture of width W = L^3 holds Q = L^2 levels; tile (tx, ty) is blue level tx + L * ty, x and
y inside the tile the red and green levels. Level l is the colour l / (Q - 1) on the lattice.
Pixels are read as the GPU input reads them: 16-bit values divided by 65536.
"""
import sys

import cv2
import numpy as np


def make(path):
    tiles, levels = 8, 64
    side = tiles * levels
    rng = np.random.default_rng(1234)
    y, x = np.mgrid[0:side, 0:side]
    r = (x % levels) / (levels - 1)
    g = (y % levels) / (levels - 1)
    b = (x // levels + tiles * (y // levels)) / (levels - 1)
    out_r = np.clip(r ** 0.8 * 0.9 + 0.05 * g + 0.02 * np.sin(9 * b), 0, 1)
    out_g = np.clip(0.6 * g + 0.3 * b * b + 0.1 * r * g, 0, 1)
    out_b = np.clip(1.0 - 0.7 * b + 0.2 * r * r, 0, 1)
    rgb = np.stack([out_r, out_g, out_b], axis=-1)
    rgb = np.clip(rgb + rng.normal(0, 0.004, rgb.shape), 0, 1)
    picture = np.round(rgb * 65535).astype(np.uint16)
    cv2.imwrite(path, picture[:, :, ::-1])


def sample(path, size, out):
    picture = cv2.imread(path, cv2.IMREAD_UNCHANGED)[:, :, ::-1].astype(np.float64) / 65536.0
    side = picture.shape[1]
    tiles = int(round(side ** (1.0 / 3.0)))
    q = tiles * tiles
    t = np.arange(size) / (size - 1)
    # colour grids, red fastest: index [b, g, r]
    bb, gg, rr = np.meshgrid(t, t, t, indexing="ij")

    def lattice(c):
        p = c * (q - 1)
        i = np.clip(np.floor(p).astype(int), 0, q - 2)
        return i, p - i

    ri, rf = lattice(rr)
    gi, gf = lattice(gg)
    bi, bf = lattice(bb)
    result = np.zeros(rr.shape + (3,))
    for db in (0, 1):
        s = bi + db
        tx, ty = s % tiles, s // tiles
        wb = bf if db else 1 - bf
        for dg in (0, 1):
            wg = gf if dg else 1 - gf
            for dr in (0, 1):
                wr = rf if dr else 1 - rf
                px = tx * q + ri + dr
                py = ty * q + gi + dg
                result += (wb * wg * wr)[..., None] * picture[py, px]
    result.astype("<f4").tofile(out)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        sample(sys.argv[2], int(sys.argv[3]), sys.argv[4])
