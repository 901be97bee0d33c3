#!/usr/bin/python3
"""Colour head in float64 numpy: filtration, lightness kept in CIE Lab, split toning by white
balance, the visible-frame mask and the final blend.

params: yellow, magenta, cyan (user, -50..50), preserve_exposure, opacity (0..100),
preserve_density (bool), toning (bool), shadows, midtones, highlights (user, -100..100).
Images: the frame, and optionally the mask (used when larger than 1 x 1). Alpha kept.
"""
import numpy as np

from ColorUtils_reference import lab_to_xyz, rgb_to_xyz, xyz_to_lab, xyz_to_rgb
from WhiteBalance_reference import balance
from film_reference import YUV_LUMA, blend, sampled_color, serve

NORMAL, COLOR = 0, 2
FILTERS = {"cyan": (29, 203, 234), "magenta": (227, 24, 227), "yellow": (249, 227, 28)}


def remap(value, lo, hi, out_lo, out_hi):
    return out_lo + (out_hi - out_lo) * (value - lo) / (hi - lo)


def keep_lightness(rgb, lightness, amount):
    with np.errstate(invalid="ignore"):  # the unused branch of the sRGB curve below zero
        lab = xyz_to_lab(rgb_to_xyz(rgb))
    lab[..., 0] += (lightness - lab[..., 0]) * amount
    return xyz_to_rgb(lab_to_xyz(lab))


def gaussian(x, mu, width):
    return np.exp(-0.5 * ((x - mu) / width) ** 2)[..., None]


def opaque(rgb):
    return np.concatenate([rgb, np.ones(rgb.shape[:-1] + (1,))], -1).astype(np.float32)


def compute(p, images, w, h):
    frame = sampled_color(images[0], w, h).astype(np.float64)
    rgb = frame[..., :3]
    mode = COLOR if p["preserve_density"] else NORMAL
    keep = p["preserve_exposure"] / 100
    lightness = xyz_to_lab(rgb_to_xyz(rgb))[..., 0]

    shift = sum((1 - np.array(c) / 255) * remap(p[name], -50, 50, -1, 1) for name, c in FILTERS.items()) / 3
    shifted = keep_lightness(rgb + shift, lightness, keep)
    result = blend(opaque(rgb), opaque(shifted), mode, 1.0)[..., :3].astype(np.float64)

    on = 1.0 if p["toning"] else 0.0
    tones = {"shadows": (remap(p["shadows"], -100, 100, -0.8, 0.8) * on, -0.05, 0.3),
             "midtones": (remap(p["midtones"], -100, 100, -0.65, 0.65) * on, 0.5, 0.2),
             "highlights": (remap(p["highlights"], -100, 100, -0.8, 0.8) * on, 1.0, 0.2)}
    luma = result @ YUV_LUMA.astype(np.float64)
    toning = result
    for name in ("midtones", "shadows", "highlights"):
        tone, mu, width = tones[name]
        toning = np.clip(toning + (balance(result, tone, 0.0) - toning) * gaussian(luma, mu, width), 0, 1)
    toning = keep_lightness(toning, lightness, keep)

    if len(images) > 1 and min(images[1].shape[:2]) > 1:
        m = sampled_color(images[1], w, h)[..., :3].astype(np.float64)
        toning = rgb + (toning - rgb) * m
    out = blend(opaque(rgb), opaque(toning), mode, p["opacity"] / 100)[..., :3]
    return np.concatenate([out, frame[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
