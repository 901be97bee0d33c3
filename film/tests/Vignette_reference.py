#!/usr/bin/python3
"""Vignette in float64 numpy, from the user values of the vignette record.

params: middle, half_width (gradient values, 0..100), exposure (stops, -2..2), center
([x, y] in -1..1), ratio (-100..100), opacity (0..100), mask_view, in_progress. One image
in, the vignetted image out.
"""
import numpy as np

from film_reference import NORMAL, blend, mix, sampled_color, serve, smoothstep


def compute(p, images, w, h):
    (image,) = images
    c = sampled_color(image, w, h).astype(np.float64)
    mask_display = p["mask_view"] or p["in_progress"]
    middle = p["middle"] / 100
    half = 0.0 if mask_display else p["half_width"] / 100
    start = middle - (half if abs(half) > 1.1920929e-7 else 0.0001)
    end = middle + (half if abs(half) > 1.1920929e-7 else 0.001)
    exposure = -3.0 if mask_display else p["exposure"]
    opacity = 1.0 if mask_display else p["opacity"] / 100
    ratio = p["ratio"] / 100
    centre = (np.array(p["center"], np.float64) + 1) / 2

    # Distances in frame heights; the ellipse stretches x for a positive ratio, y for a negative one.
    gx, gy = np.meshgrid(np.arange(w) + 0.5, np.arange(h) + 0.5)
    f = np.array([w / h, 1.0]) * (np.array([1.0, 1 - ratio]) if ratio < 0 else np.array([1 + ratio, 1.0]))
    d = np.hypot(gx / w * f[0] - centre[0] * f[0], gy / h * f[1] - centre[1] * f[1])
    t = smoothstep(start, end, d)[..., None]
    rgb = mix(c[..., :3], c[..., :3] * 2.0 ** exposure, t)
    return blend(c, np.concatenate([rgb, c[..., 3:]], -1), NORMAL, opacity)


if __name__ == "__main__":
    serve(compute)
