#!/usr/bin/python3
"""Source boost in float64 numpy, from the user values of the developer record.

params: exposure (stops), enabled, contrast (-100..100), midtone_point (-50..50),
color_contrast (0..100), color_boost (-100..100). One image in, the boosted image out.
"""
import numpy as np

from film_reference import LUMINOSITY, blend, mix, sampled_color, serve


def remap(value, lo, hi, out_lo, out_hi):
    return out_lo + (out_hi - out_lo) * (value - lo) / (hi - lo)


def span(k):
    return 2 / (1 + np.exp(-k)) - 1


def sigmoid(x, k):
    return (2 / (1 + np.exp(-x * k)) - 1) / span(k)


def sigmoid_inverse(x, k):
    return -np.log(1 / ((x * span(k)) / 2 + 0.5) - 1) / k


def curve(x, k, forward, inverse):
    if abs(k) < 1e-4:
        return x
    return forward(x, k) if k >= 0 else inverse(x, -k)


def developer(c, p):
    gain = remap(p["contrast"], -100, 100, -1, 1)
    base_line = -remap(p["midtone_point"], -50, 50, -0.5, 0.5)
    gain_color = remap(p["color_contrast"], 0, 100, 0, 1)
    color_boost = remap(p["color_boost"], -100, 100, -1, 1)
    m = 0.5 + base_line
    o = c
    c = np.clip(curve(c - m, 5 * gain, sigmoid, sigmoid_inverse) + m, 0, 1)
    ones = np.ones(c.shape[:-1] + (1,))
    o = blend(np.concatenate([o, ones], -1), np.concatenate([c, ones], -1), LUMINOSITY, 1.0)[..., :3]
    c = mix(o, c, gain_color)
    r, g, b = c[..., 0], c[..., 1], c[..., 2]
    y = 0.299 * r + 0.587 * g + 0.114 * b
    u = -0.14713 * r - 0.28886 * g + 0.436 * b
    v = 0.615 * r - 0.51499 * g - 0.10001 * b
    cb = 5 * color_boost + 0.00001
    u = curve(u, cb, lambda x, k: sigmoid(2 * x, k) / 2, sigmoid_inverse)
    v = curve(v, cb, lambda x, k: sigmoid(2 * x, k) / 2, sigmoid_inverse)
    return np.stack([y + 1.13983 * v, y - 0.39465 * u - 0.58060 * v, y + 2.03211 * u], -1)


def compute(p, images, w, h):
    (image,) = images
    src = sampled_color(image, w, h).astype(np.float64)
    c = src[..., :3]
    if p["enabled"]:
        c = developer(c, p)
    c = np.clip(c * 2.0 ** p["exposure"], 0, 1)
    return np.concatenate([c, src[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
