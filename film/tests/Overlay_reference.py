#!/usr/bin/python3
"""Overlay kernel in numpy: the overlay image fitted to the frame, centred, laid over it.

params: opacity, h_flip, v_flip. Images: the source, then the overlay image at its own size.
The fit: s = min(dw / ow, dh / oh) in float32, sizes floored, the bicubic resample of the GPU
library's reference; centred along the axis the overlay does not fill; the offset truncated.
"""
import numpy as np

from film_reference import NORMAL, blend, sampled_color, serve
from resample_reference import resample

f32 = np.float32


def fit(dw, dh, ow, oh):
    """(fitted width, fitted height, offset x, offset y)."""
    dw, dh, ow, oh = f32(dw), f32(dh), f32(ow), f32(oh)
    sx, sy = f32(dw / ow), f32(dh / oh)
    s = sy if np.isnan(sx) else min(sx, sy)
    fh, fw = np.floor(f32(oh * s)), np.floor(f32(s * ow))
    if dw == fw:
        return int(fw), int(fh), 0.0, float(f32((dh - fh) * f32(0.5)))
    return int(fw), int(fh), float(f32((dw - fw) * f32(0.5))), 0.0


def compute(p, images, w, h):
    base = sampled_color(images[0], w, h).astype(np.float64)
    image = images[1]
    fw, fh, ox, oy = fit(w, h, image.shape[1], image.shape[0])
    fitted = resample(image, fw, fh, 1)[0].astype(np.float64)
    ys, xs = np.mgrid[0:h, 0:w]
    cx, cy = xs - int(ox), ys - int(oy)
    inside = (cx >= 0) & (cx < fw) & (cy >= 0) & (cy < fh)
    if p["h_flip"]:
        cx = fw - cx
    if p["v_flip"]:
        cy = fh - cy
    ov = fitted[np.clip(cy, 0, fh - 1), np.clip(cx, 0, fw - 1)]
    ov[~inside] = 0
    r = base + (ov - base) * ov[..., 3:]
    return blend(base.astype(f32), r.astype(f32), NORMAL, p["opacity"])


if __name__ == "__main__":
    serve(compute)
