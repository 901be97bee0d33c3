#!/usr/bin/python3
"""The film grain's overlay pass in float64 numpy, from the user values of the grain record.

params: scale (1..48), amount, shadows, midtones, highlights (0..100), mask (bool). Images:
the frame, the grain texture (neutral 0.5) and, with mask, a visible-frame mask of the frame's
size. Out: the frame with the grain laid over it. A pixel whose place in the grain texture lies
too near a texel boundary for single precision to decide is marked not comparable.
"""
import numpy as np

from film_reference import YUV_LUMA, mix, serve

Y = YUV_LUMA.astype(np.float64)


def optical_response(value):
    x = value / 100.0
    return x * 0.68 + x * x * 0.12 + 0.2


def overlay(base, blend):
    return np.clip(np.where(base <= 0.5, 2 * base * blend, 1 - 2 * (1 - base) * (1 - blend)), 0, 1)


def opacity(luma, mu):
    return np.exp(-0.5 * ((luma - mu) / 0.2) ** 2)


def tone_overlay(c, grain, amount, shadows, midtones, highlights, highlight_weight):
    """The three overlays by tone, then (rgb, 0.5) over c by the normal blend."""
    luma = c[..., :3] @ Y
    o_s = opacity(luma, 0.0)[..., None]
    o_m = opacity(luma, 0.5)[..., None]
    o_h = (opacity(luma, 1.0) * highlight_weight)[..., None]
    rgb = c[..., :3]
    rgb = mix(rgb, overlay(np.maximum(rgb, 0) ** 0.8, grain), shadows * amount * o_s * 2)
    rgb = mix(rgb, overlay(rgb, grain), midtones * amount * o_m)
    rgb = mix(rgb, overlay(rgb - 0.2, grain), highlights * amount * o_h * 2)
    a = c[..., 3:]
    alpha = 0.5 + 0.5 * a
    out = np.concatenate([(0.5 * rgb + 0.5 * a * c[..., :3]) / alpha, alpha], -1)
    return np.clip(out, 0, 1)


def compute(p, images, w, h):
    frame, grain = images[0].astype(np.float64), images[1].astype(np.float64)
    gh, gw = grain.shape[:2]
    scale = 1 + 1.5 * (p["scale"] - 1) / 47
    # Place of each pixel in the grain texture, truncated toward zero.
    place_x = np.arange(w) / (w - 1) * gw / scale
    place_y = np.arange(h) / (h - 1) * gh / scale
    qx, qy = np.trunc(place_x).astype(int), np.trunc(place_y).astype(int)
    unsure_x = np.abs(place_x - np.round(place_x)) < 1e-4 * np.maximum(place_x, 1)
    unsure_y = np.abs(place_y - np.round(place_y)) < 1e-4 * np.maximum(place_y, 1)
    box = np.zeros((h, w, 3))
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            ys = np.clip(qy + dy, 0, gh - 1)
            xs = np.clip(qx + dx, 0, gw - 1)
            box += grain[ys[:, None], xs[None, :], :3]
    box /= 9
    weight = np.ones((h, w))
    if p["mask"]:
        mk = images[2][..., :3].astype(np.float64)
        box = box * mk
        weight = mk @ Y
    out = tone_overlay(frame, box, optical_response(p["amount"]), optical_response(p["shadows"]),
                       optical_response(p["midtones"]), optical_response(p["highlights"]), weight)
    out[unsure_y[:, None] | unsure_x[None, :]] = np.nan
    return out.astype(np.float32)


if __name__ == "__main__":
    serve(compute)
