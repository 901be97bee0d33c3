#!/usr/bin/python3
"""Stream transform in float64 numpy, from the colour space's parameters.

params: gamma (enabled, base, lin_side_break, lin_side_coeff, lin_side_offset, lin_side_slope,
gamma_side_break), log (enabled, base, log_side_slope, log_side_offset, lin_side_slope,
lin_side_offset, lin_side_break, log_side_break, linear_slope, linear_offset, log2_base),
direction (0 forward, 1 inverse), function and table (flags), impact. Images: the source and,
with a table, the table as an N x N^2 image (row g + N * b, column r). Alpha kept.
"""
import numpy as np

from film_reference import mix, sampled_color, serve
from lut_reference import table_of_image, trilinear

FLT_MIN = np.float64(np.finfo(np.float32).tiny)


def below(v, edge):
    """The branch test, made on float32 values as the device makes it."""
    return v.astype(np.float32) < np.float32(edge)


def gamma_forward(v, g):
    _, base, lin_break, coeff, offset, slope, _ = g
    with np.errstate(invalid="ignore"):
        return np.where(below(v, lin_break), v * coeff, slope * np.power(v, base) - offset)


def gamma_inverse(v, g):
    _, base, _, coeff, offset, slope, gamma_break = g
    with np.errstate(invalid="ignore"):
        return np.where(below(v, gamma_break), v / coeff, np.power((v + offset) / slope, 1 / base))


def log_forward(v, l):
    _, _, log_slope, log_offset, lin_slope, lin_offset, _, log_break, linear_slope, linear_offset, log2_base = l
    curve = (np.exp2((v - log_offset) * log2_base / log_slope) - lin_offset) / lin_slope
    return np.where(below(v, log_break), (v - linear_offset) / linear_slope, curve)


def log_inverse(v, l):
    _, _, log_slope, log_offset, lin_slope, lin_offset, lin_break, _, linear_slope, linear_offset, log2_base = l
    curve = np.log2(np.maximum(FLT_MIN, lin_slope * v + lin_offset)) * log_slope / log2_base + log_offset
    return np.where(below(v, lin_break), linear_slope * v + linear_offset, curve)


def compute(p, images, w, h):
    c = sampled_color(images[0], w, h).astype(np.float64)
    x = c[..., :3]
    g, l = p["gamma"], p["log"]
    if p["function"]:
        if p["direction"] == 0:
            x = log_forward(x, l) if l[0] else x
            x = gamma_forward(x, g) if g[0] else x
        else:
            x = gamma_inverse(x, g) if g[0] else x
            x = log_inverse(x, l) if l[0] else x
    if p["table"]:
        if p["direction"] == 0:
            x = (x + 0.01) / 1.019
        x = trilinear(table_of_image(images[1]), np.clip(x, 0, 1))[..., :3]
    y = mix(np.clip(c[..., :3], 0, 1), x, p["impact"])
    return np.concatenate([y, c[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
