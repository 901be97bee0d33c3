#!/usr/bin/python3
"""Bloom's per-pixel stages in numpy, from the user values of the bloom record.

params: "stage" (one of STAGES or "output"), "first" (the index of the run's source among the
images, followed by the GPU's result of every stage in STAGES order) and the record's user
values: upper_value (thresholds 0..100), falloff, brightness_amplify, lights_mask_level,
impact, saturation (0..100), mask_view. Each stage is computed from the GPU's results of the
stages before it; the blurs and the edge map are the GPU library's own and are checked by the
test itself. The result fills the top left of the output, NaN (not compared) the rest.
"""
import numpy as np

from film_reference import mix, sampled_color, serve
from resample_reference import resample

f32 = np.float32
STAGES = ["working", "edges", "threshold", "inverse", "diffused", "brightness", "emission", "masked", "glow"]
LUMA = np.array([0.299, 0.587, 0.114], f32)


def compute(p, images, width, height):
    first = p["first"]
    out = np.full((height, width, 4), np.nan)
    result = stage_result(p, images[first], dict(zip(STAGES, images[first + 1:])))
    out[:result.shape[0], :result.shape[1]] = result
    return out


def stage_result(p, source, gpu):
    h, w = gpu["working"].shape[:2]
    stage = p["stage"]
    if stage == "working":
        box, comparable = resample(source, w, h, 3)
        box[comparable == 0] = np.nan
        return box
    if stage == "threshold":
        c = gpu["working"].copy()
        upper = 0.5 + 0.5 * (1 - p["upper_value"] / 100)
        luma = c[..., :3] @ LUMA
        scale = np.where(luma >= upper, 1.0, 1.0 - p["falloff"] / 100)[..., None]
        c[..., :3] = c[..., :3] * scale
        c[np.abs(luma - upper) < 1e-5] = np.nan  # on the threshold single precision decides
        return c
    if stage == "brightness":
        c = gpu["diffused"].astype(np.float64)
        c[..., :3] *= 2.0 ** (2.5 * 1.1 * p["brightness_amplify"] / 100)
        return c
    if stage == "emission":
        c = gpu["brightness"].astype(np.float64)
        c[..., :3] *= (np.clip(gpu["inverse"][..., :3], 0, 1) @ LUMA)[..., None]
        return c
    if stage == "masked":
        c = gpu["emission"].astype(np.float64)
        c[..., :3] *= np.maximum(gpu["edges"][..., 0], gpu["edges"][..., 1])[..., None]
        return c
    # The glow blend over the full frame.
    h, w = source.shape[:2]
    src = source.astype(np.float64)
    b = sampled_color(gpu["glow"], w, h).astype(np.float64)
    k = sampled_color(gpu["emission"], w, h).astype(np.float64)
    lights, impact, saturation = p["lights_mask_level"] / 100, p["impact"] / 100, p["saturation"] / 100
    luma = src[..., :3] @ LUMA
    mo = np.clip(np.maximum(k[..., 0], k[..., 1]), 0, 1)[..., None]
    lm = np.clip(1 - np.maximum(luma, 0) ** 0.25 * lights, 0, 1)[..., None]
    g = np.maximum(b * mo * lm, b)
    r = mix(src, np.maximum(src, src + g), lm)
    r = np.clip(mix(src, r, impact) - src, 0, 1)
    y = (r[..., :3] @ LUMA)[..., None]
    r[..., :3] = mix(y, r[..., :3], saturation)
    if not p["mask_view"]:
        r = r + src
    r[..., 3] = src[..., 3]
    return r


if __name__ == "__main__":
    serve(compute)
