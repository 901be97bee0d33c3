"""3D LUT lookups of the film kernel references: tables from square LUT pictures and OpenCL's
linear filter at normalised coordinates with mirrored-repeat addressing on a 3D image."""
import cv2
import numpy as np


def square_lut_table(path):
    """The table [blue, green, red, rgba] of a square LUT picture (16-bit values over 65536):
    tile (tx, ty) holds blue level tx + tiles * ty, red along x and green along y inside it."""
    picture = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    rgb = picture[..., 2::-1].astype(np.float64) / 65536.0
    side = rgb.shape[1]
    tiles = int(round(side ** (1.0 / 3.0)))
    levels = tiles * tiles
    table = np.ones((levels, levels, levels, 4))
    for blue in range(levels):
        tx, ty = blue % tiles, blue // tiles
        table[blue, :, :, :3] = rgb[ty * levels:(ty + 1) * levels, tx * levels:(tx + 1) * levels]
    return table


def table_of_image(image):
    """The table [blue, green, red, rgba] of an N x N^2 image (row g + N * b, column r)."""
    n = image.shape[1]
    return image.astype(np.float64).reshape(n, n, n, 4)


def _axis(coordinate, n):
    c = coordinate.astype(np.float64)
    m = np.abs(c - 2 * np.rint(0.5 * c)) * n - 0.5
    i0 = np.floor(m)
    return np.maximum(i0, 0).astype(np.int64), np.minimum(i0 + 1, n - 1).astype(np.int64), m - i0


def trilinear(table, rgb):
    """The table read at the colours (..., 3) as a linear sampler reads a 3D image."""
    n = table.shape[0]
    (r0, r1, a), (g0, g1, b), (b0, b1, c) = (_axis(rgb[..., i], n) for i in range(3))
    out = 0
    for blue, wb in ((b0, 1 - c), (b1, c)):
        for green, wg in ((g0, 1 - b), (g1, b)):
            for red, wr in ((r0, 1 - a), (r1, a)):
                out = out + (wb * wg * wr)[..., None] * table[blue, green, red]
    return out
