#!/usr/bin/python3
"""The chromatic-aberration passes in float64 numpy and OpenCV.

params {"pass": "overlay", "amount": k, "details": q}: images W1 (working copy), W3 (edge
map), W2 (blurred copy); out the fringe path. params {"pass": "reduction"}: images source,
W3 (mask), W1 (chroma-averaged copy); out the chroma mix. params {"pass": "working"}: the
source resampled bilinearly to the output size. params {"pass": "blurred", "radius": r,
"taps": n}: W1 blurred in red, green and blue by a Gaussian of sigma r / 2 over n taps (edges
replicated) on 2^(12.75 v - 1); the blur leaves alpha as the work texture held (NaN, not
compared). params {"pass": "dilated"}: the maximum over each 3 x 3 neighbourhood (edges
replicated) of the values in half floats, the precision of the dilation's work texture.
"""
import cv2
import numpy as np

from ColorUtils_reference import lab_to_xyz, rgb_to_xyz, xyz_to_lab, xyz_to_rgb
from film_reference import sampled_color, serve
from resample_reference import resample

LUMA = np.array([0.299, 0.587, 0.114])


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def rgb_to_hsv(c):
    """Hue, saturation, value in [0, 1], in the ordered-channel form of the kernel's conversion."""
    r, g, b = c[..., 0], c[..., 1], c[..., 2]
    g_first = g >= b
    px, py = np.where(g_first, g, b), np.where(g_first, b, g)
    pz, pw = np.where(g_first, 0.0, -1.0), np.where(g_first, -1 / 3, 2 / 3)
    r_first = r >= px
    qx, qy = np.where(r_first, r, px), py
    qz, qw = np.where(r_first, pz, pw), np.where(r_first, px, r)
    d = qx - np.minimum(qw, qy)
    return np.stack([np.abs(qz + (qw - qy) / (6 * d + 1e-10)), d / (qx + 1e-10), qx], -1)


def hsv_to_rgb(hsv):
    p = np.abs(np.mod(hsv[..., :1] + np.array([1, 2 / 3, 1 / 3]), 1.0) * 6 - 3)
    return hsv[..., 2:] * (1 + (np.clip(p - 1, 0, 1) - 1) * hsv[..., 1:2])


def overlay(p, images, w, h):
    s, path_map, high = (sampled_color(i, w, h).astype(np.float64) for i in images)
    k, q = p["amount"], p["details"]
    lh = high[..., :3] @ LUMA
    lp = path_map[..., :3].sum(-1)
    t = smoothstep(0.5, 1, lh)
    ti = t * (1 - (t - smoothstep(0, 0.2, 1 - lh)))
    path = ti * smoothstep(0.2, 1, lp)
    hsv = rgb_to_hsv(s[..., :3])
    lx = np.clip(4 * hsv[..., 0], 0, 1)[..., None]
    red = hsv_to_rgb(np.stack([np.zeros_like(lx[..., 0]), hsv[..., 1], hsv[..., 2]], -1))
    grey = (s[..., :3] @ LUMA)[..., None]
    fringe = red + (grey - red) * lx
    m = (path * np.clip(2 * k * np.clip(1 - 0.7 * hsv[..., 0] ** 3, 0, 1), 0, 1))[..., None]
    c = s[..., :3] + (fringe - s[..., :3]) * m
    return np.concatenate([smoothstep(0, 1, (s[..., :3] - c) * q * 8), s[..., 3:]], -1)


def reduction(p, images, w, h):
    s, mask, average = (sampled_color(i, w, h).astype(np.float64) for i in images)
    weight = smoothstep(0.5, 1, mask[..., :3] @ np.array([1.1, 0.8, 1.1]))[..., None]
    lab = xyz_to_lab(rgb_to_xyz(s[..., :3]))
    avg = xyz_to_lab(rgb_to_xyz(average[..., :3]))
    lab[..., 1:] = lab[..., 1:] + (avg[..., 1:] - lab[..., 1:]) * weight
    return np.concatenate([xyz_to_rgb(lab_to_xyz(lab)), s[..., 3:]], -1)


def blurred(p, image):
    out = image.astype(np.float64).copy()
    n = p["taps"]
    for ch in range(3):
        x = np.exp2(12.75 * out[..., ch] - 1.0)
        y = cv2.GaussianBlur(x, (n, n), p["radius"] / 2.0, borderType=cv2.BORDER_REPLICATE)
        out[..., ch] = (np.log2(y) + 1.0) / 12.75
    out[..., 3] = np.nan
    return out


def compute(p, images, w, h):
    which = p["pass"]
    if which == "working":
        return resample(images[0], w, h, 0)[0]
    if which == "blurred":
        return blurred(p, images[0])
    if which == "dilated":
        halves = images[0].astype(np.float16).astype(np.float32)
        return cv2.dilate(halves, np.ones((3, 3), np.uint8), borderType=cv2.BORDER_REPLICATE)
    return overlay(p, images, w, h) if which == "overlay" else reduction(p, images, w, h)


if __name__ == "__main__":
    serve(compute)
