#!/usr/bin/python3
"""Film compression in float64 numpy, from the user values of its record.

params: impact (0..100), white_point (50..120, taken / 100), range (0..100),
color_density (0..100). One image in; the result has alpha 1.
"""
import numpy as np

from film_reference import LUMINOSITY, NORMAL, YUV_LUMA, blend, mix, sampled_color, serve, smoothstep


def compute(p, images, w, h):
    (image,) = images
    c = sampled_color(image, w, h).astype(np.float64)
    tone = p["impact"] / 100
    threshold = 0.9 * p["range"] / 100
    white = p["white_point"] / 100 or 0.000001
    keep = p["color_density"] / 100
    rgb = c[..., :3]
    luma = np.clip(1 - rgb, 0, 1) @ YUV_LUMA.astype(np.float64)
    luma2 = rgb @ YUV_LUMA.astype(np.float64)
    t2 = threshold * threshold
    g = np.exp(-0.5 * ((1 - 1.5 * luma * luma - (1.6 - t2)) / (0.4 + t2)) ** 2)
    opacity = smoothstep(0.0, 1.0, g)
    # A negative channel has no real power: it compresses to 0.
    hl = np.clip(rgb * np.power(np.maximum(rgb, 0), 3.5 * tone), 0, 1)
    hl = np.clip(hl / white, 0, 1)
    over = np.concatenate([hl, np.ones_like(luma)[..., None]], -1)
    amount = np.clip(luma2, 0, 1)  # the blends' amount, held to [0, 1]
    a = blend(c, over, LUMINOSITY, amount)
    b = blend(c, over, NORMAL, amount)
    hl = mix(a, b, keep)[..., :3]
    out = mix(rgb, hl, np.clip(opacity, 0, 1)[..., None])
    return np.concatenate([out, np.ones_like(luma)[..., None]], -1)


if __name__ == "__main__":
    serve(compute)
