#!/usr/bin/python3
"""Halation stages in float64 numpy and OpenCV, from the user values of the halation record.

params: "stage" (one of STAGES or "output"), "taps" (odd kernel lengths of the two blur
settings, [[red, green], [red, green]], as the GPU library reports them for the radii) and the
record's user values (0..100): low, high, local_diffusion, hue, power, smoothness,
blue_compensation, global_diffusion, opacity; basic_size; mask_view.
"first": the index of the run's source among the images, followed by the GPU's result of
every stage in STAGES order; each stage is computed from the GPU's results of the stages before
it, so that each is checked on its own. The result fills the top left of the output, NaN (not
compared) the rest, so that runs and stages of several sizes share one call.
"""
import cv2
import numpy as np

from film_reference import NORMAL, blend, mix, sampled_color, serve, smoothstep
from resample_reference import resample

STAGES = ["resampled", "eroded", "smoothed", "mask", "dilated", "mask_blurred", "contrast", "contrast_blurred",
          "halation", "layer_base"]
LUMA = np.array([0.299, 0.587, 0.114])


def remap(value, low, high):
    return low + (high - low) * value / 100.0


def erode(image):
    return cv2.erode(image, np.ones((3, 3), np.uint8), borderType=cv2.BORDER_REPLICATE)


def smoothing_blend(base, overlay, opacity):
    """The normal blend at the working size, the overlay laid over the base by its alpha."""
    over = mix(base, overlay, overlay[..., 3:])
    return blend(base.astype(np.float32), over.astype(np.float32), NORMAL, opacity)


def log_linear_blur(image, slopes, radii, taps):
    """Gaussian blur (sigma = radius / 2, edges clamped) of 2^(slope v - 1) in red and green."""
    out = image.astype(np.float64).copy()
    for ch in (0, 1):
        if radii[ch] == 0:
            continue
        x = np.exp2(slopes[ch] * out[..., ch] - 1.0)
        y = cv2.GaussianBlur(x, (taps[ch], taps[ch]), radii[ch] / 2.0, borderType=cv2.BORDER_REPLICATE)
        out[..., ch] = (np.log2(y) + 1.0) / slopes[ch]
    return out


def layer(c, r, h, m, s):
    ml = (m[..., :3] @ LUMA)[..., None]
    a = np.clip(np.maximum(np.maximum(r, h), c) - c, 0, 1)
    ax = np.clip(np.maximum(1.2 * a[..., 0], a[..., 1]), 0, 1)
    a[..., 0] = ax
    a[..., 1] = np.minimum(0.892 * ax, a[..., 1])
    a = np.clip(a ** ((1.87 - s["scattering"] / 1.8) / 1.2), 0, 1)
    t = mix(c, c + a, ml)
    sm = (c[..., :3] @ np.array([0.631, 0.1845, 0.1845])) * s["scattering"]
    u = t.copy()
    positive = np.maximum(t, 0)
    u[..., 0] = mix(t[..., 0], np.clip(positive[..., 0] ** (0.2 * s["amp"]), 0, 1), sm)
    u[..., 1] = mix(t[..., 1], np.clip(positive[..., 1] ** 0.95, 0, 1), sm)
    u[..., 2] = mix(t[..., 2], np.clip(positive[..., 2] ** 1.1, 0, 1), sm)
    v = mix(t, u, (positive[..., 0] ** 2.4)[..., None])
    f = np.clip(v - c, 0, 1)
    f[..., 1] = mix(0.732 * np.minimum(f[..., 0], f[..., 1]), f[..., 1], f[..., 0])
    out = c + f
    if s["defringe"] > 0:
        out[..., 2] = mix(out[..., 2], 0, s["defringe"] * f[..., 0])
    out = mix(c, out, s["impact"])
    if s["mask_view"]:
        out = np.clip(out - c, 0, 1)
    out[..., 3] = c[..., 3]
    return out


def compute(p, images, width, height):
    first = p["first"]
    out = np.full((height, width, 4), np.nan)
    result = stage_result(p, images[first], dict(zip(STAGES, images[first + 1:])))
    out[:result.shape[0], :result.shape[1]] = result
    return out


def stage_result(p, source, gpu):
    h, w = gpu["resampled"].shape[:2]
    s = {
        "low": remap(p["low"], 0, 0.95), "high": remap(p["high"], 0.05, 1),
        "smoothness": remap(p["smoothness"], 0, 1), "scattering": remap(p["global_diffusion"], 0, 1.5),
        "defringe": remap(p["blue_compensation"], 0, 1), "impact": remap(p["opacity"], 0, 1),
        "mask_view": p["mask_view"],
    }
    power = remap(p["power"], -0.5, 2)
    s["amp"] = 1.0 / (power + 1.5)
    k = gpu["resampled"].shape[0] / p["basic_size"]
    red = remap(p["local_diffusion"], 0, 16) * (1 + s["smoothness"] / 3) * k + 0.7734 * s["scattering"]
    radii = [red, red * remap(p["hue"], 0, 1)]
    first, second = p["taps"]
    stage = p["stage"]
    base = gpu["smoothed"] if s["smoothness"] > 0 else gpu["resampled"]

    if stage == "resampled":
        return resample(source, w, h, 0)[0]
    if stage == "eroded":
        return erode(gpu["resampled"])
    if stage == "smoothed":
        return smoothing_blend(gpu["resampled"], gpu["eroded"], s["smoothness"])
    if stage == "mask":
        c = sampled_color(source, w, h)
        m = 1 - smoothstep(np.clip(s["low"], 0, 1), np.clip(s["high"], 0, 1), c.astype(np.float64))
        m[..., 3] = c[..., 3]
        return m
    if stage == "dilated":
        n = int(np.floor((1 - s["high"]) * 3)) + 4
        return cv2.dilate(gpu["mask"], np.ones((2 * n + 1, 2 * n + 1), np.uint8), borderType=cv2.BORDER_REPLICATE)
    slopes = [6.35 * (power + 1), 4.35 * (power + 1)]
    if stage == "mask_blurred":
        return log_linear_blur(gpu["dilated"], slopes, radii, first)
    if stage == "contrast":
        c = smoothstep(s["low"], 1.0, base.astype(np.float64))
        c[..., 3] = base[..., 3]
        return c
    if stage == "contrast_blurred":
        return log_linear_blur(gpu["contrast"], slopes, radii, first)
    if stage == "halation":
        return log_linear_blur(gpu["contrast_blurred"], [3.35, 2.35], [r * (power + 1) for r in radii], second)
    if stage == "layer_base":
        bicubic = source if source.shape[:2] == (h, w) else resample(source, w, h, 1)[0]
        if s["smoothness"] == 0:
            return bicubic
        return smoothing_blend(bicubic.astype(np.float32), erode(gpu["smoothed"]), s["smoothness"])
    # The layer over the full frame.
    h, w = source.shape[:2]
    on = lambda name: sampled_color(gpu[name], w, h).astype(np.float64)
    return layer(source.astype(np.float64), on("layer_base"), on("halation"), on("mask_blurred"), s)


if __name__ == "__main__":
    serve(compute)
