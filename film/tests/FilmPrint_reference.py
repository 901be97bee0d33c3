#!/usr/bin/python3
"""Film print in float64 numpy: the 65-point print LUT and the frame pass over a LUT.

params: exposure (stops), contrast (user, -50..50), density (print density), color_density
(user, -100..100), limiter (bool), model (100 contrast, 200 normal), and what:
  "lut"   no image in; out the LUT of 65 x 4225 pixels, pixel (r, g + 65 b) = lattice (r, g, b) / 64;
  "frame" images: the frame, then LUTs as the device holds them (in that layout); out the
          frame looked up in the LUT images[lut] by OpenCL's linear filter (texel 65 u - 0.5, mirrored repeat) and mixed
          in by the print opacity, alpha kept.
"""
import numpy as np

from film_reference import serve

N = 65
STOPS = np.arange(-3, 4)
# (a, b, c) per whole stop from -3 to +3.
CURVES = {
    (True, 100): [(0.6838, 3.058, 0.02276), (0.8579, 2.281, 0.02686), (0.9322, 1.593, 0.02472),
                  (0.9869, 1.0, 0.004725), (1.027, 0.6384, -0.03297), (1.066, 0.4477, -0.07084),
                  (1.22, 0.2479, -0.2258)],
    (True, 200): [(0.9647, 2.609, 0.02078), (0.9676, 2.007, 0.01665), (0.9751, 1.532, 0.01114),
                  (1.0, 1.0, 0.0), (0.9958, 0.7448, -0.002207), (1.024, 0.485, -0.03509),
                  (1.169, 0.2702, -0.174)],
    (False, 100): [(0.6503, 2.619, 0), (0.8853, 2.148, 0), (0.9461, 1.489, 0), (1.0, 1.0, 0),
                   (0.999, 0.6845, 0), (1.004, 0.5129, 0), (1.012, 0.3574, 0)],
    (False, 200): [(0.9832, 2.505, 0), (0.9814, 1.934, 0), (0.9838, 1.489, 0), (1.0, 1.0, 0),
                   (0.9939, 0.7486, 0), (0.9923, 0.5206, 0), (1.008, 0.365, 0)],
}
SCALE_LOSS, BLACK_LIFT = 0.11403, 0.0516
YCBCR = np.array([0.299, 0.587, 0.114])


def remap(value, lo, hi, out_lo, out_hi):
    return out_lo + (out_hi - out_lo) * (value - lo) / (hi - lo)


def exposure(v, e, limiter, model):
    """The stop curves interpolated linearly in exposure; beyond +-3 stops the end curve."""
    curves = CURVES[(bool(limiter), 100 if model == 100 else 200)]
    x = np.clip(e, -3, 3)
    below = int(np.clip(np.floor(x), -3, 2))
    t = x - below
    (a0, b0, c0), (a1, b1, c1) = curves[below + 3], curves[below + 4]
    out = (1 - t) * (a0 * v ** b0 + c0) + t * (a1 * v ** b1 + c1)
    return out * (1 - SCALE_LOSS) + BLACK_LIFT if limiter else out


def contrast(v, c, p):
    k = 2 * c if c > 0 else c
    if k >= 0:
        w = (v - 0.5) * (k + 1) + 0.5
        out = v + (w - v) * np.where(w < 0.5, v ** (1 / p), (1 - v) ** (1 / p))
    else:
        out = v + ((v ** (1 / p) - k) / (1 - 2 * k) - v) * abs(k)
    return np.clip(out, 0, 1)


def color_density(rgb, d):
    m = rgb.max(-1, keepdims=True)
    t = (m - rgb @ YCBCR[:, None]) * -d
    return np.clip(rgb + (m - rgb) * t, 0, 1)


def print_lut(p):
    axis = np.arange(N) / (N - 1)
    b, g, r = np.meshgrid(axis, axis, axis, indexing="ij")
    v = np.stack([r, g, b], -1).reshape(N * N, N, 3)
    v = np.clip(exposure(v, p["exposure"], p["limiter"], p["model"]), 0, 1)
    v = contrast(v, remap(p["contrast"], -50, 50, -0.5, 0.5), p["density"])
    v = color_density(v, remap(p["color_density"], -100, 100, -1, 1))
    return np.concatenate([v, np.ones(v.shape[:-1] + (1,))], -1)


def opacity(p):
    if p["limiter"]:
        return 1.0
    s = (abs(p["exposure"] / 3) + abs(remap(p["contrast"], -50, 50, -0.5, 0.5))
         + abs(remap(p["color_density"], -100, 100, -1, 1)))
    return min(np.log(1 + 500 * s), 1.0)


def lattice_axis(c):
    """OpenCL's linear filter with mirrored repeat on one axis of N texels."""
    s = np.abs(c - 2 * np.rint(0.5 * c)) * N - 0.5
    i0 = np.floor(s)
    return np.maximum(i0, 0).astype(int), np.minimum(i0 + 1, N - 1).astype(int), (s - i0)[..., None]


def look_up(lut, rgb):
    cube = lut.reshape(N, N, N, 4)  # [b, g, r]
    (r0, r1, a), (g0, g1, b), (b0, b1, c) = (lattice_axis(rgb[..., i]) for i in range(3))
    out = 0
    for bi, wb in ((b0, 1 - c), (b1, c)):
        for gi, wg in ((g0, 1 - b), (g1, b)):
            for ri, wr in ((r0, 1 - a), (r1, a)):
                out = out + wb * wg * wr * cube[bi, gi, ri]
    return out


def compute(p, images, w, h):
    if p["what"] == "lut":
        return print_lut(p)
    frame, lut = (i.astype(np.float64) for i in (images[0], images[p["lut"]]))
    looked = look_up(lut, frame[..., :3])
    rgb = frame[..., :3] + (looked[..., :3] - frame[..., :3]) * opacity(p)
    return np.concatenate([rgb, frame[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
