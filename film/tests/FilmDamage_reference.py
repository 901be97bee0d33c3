"""Reference of one film-damage stage: patches laid one after another over a frame.

params: {"patches": [{"image": i, record fields...}, ...], "mask": i or null}; images[0] is
the frame, the others patch images and masks. Each record holds position, scale (pairs),
viewport_scale, angle, warp (nine floats, column by column), opacity, chromaticity,
flip_vertical, flip_horizontal, inverse, overlay. Pixels whose patch coordinate lies within
a hair of a texel edge are not comparable (NaN): float rounding may pick either texel there.
"""
import warnings

import numpy as np

from film_reference import f32, serve

EDGE = 2e-3


def luma(c):
    return f32(0.299) * c[..., 0] + f32(0.587) * c[..., 1] + f32(0.114) * c[..., 2]


def texel_position(qx, qy, fw, fh, r):
    """Where points (qx, qy) of the patch's own grid (after flips) fall on the patch image."""
    sx, sy = f32(r["scale"][0]), f32(r["scale"][1])
    kx = f32(100000) if sx <= 0 else f32(1) / sx
    ky = f32(100000) if sy <= 0 else f32(1) / sy
    aspect = (fw * sx) / (fh * sy)
    u = qx / fw - f32(0.5)
    v = qy / fh - f32(0.5)
    v = v / aspect
    c, s = f32(np.cos(f32(r["angle"]))), f32(np.sin(f32(r["angle"])))
    u, v = kx * (c * u + s * v), ky * (c * v - s * u)
    u, v = u + f32(0.5), v * aspect + f32(0.5)

    m = np.asarray(r["warp"], f32).reshape(3, 3).T  # stored column by column
    wx, wy = u, f32(1) - v
    d = m[2, 0] * wx + m[2, 1] * wy + m[2, 2]
    uu = (m[0, 0] * wx + m[0, 1] * wy + m[0, 2]) / d
    vv = f32(1) - (m[1, 0] * wx + m[1, 1] * wy + m[1, 2]) / d
    return uu * fw, vv * fh


def texel_rgb(patch, fx, fy):
    """The texel under each position, black off the patch, and whether the position lies within
    a hair of a texel edge (where the device may truncate either way)."""
    sh, sw = patch.shape[:2]
    rx, ry = np.trunc(fx), np.trunc(fy)
    inside = (rx >= 0) & (rx < sw) & (ry >= 0) & (ry < sh)  # NaN is outside
    rx, ry = np.nan_to_num(rx, posinf=0, neginf=0), np.nan_to_num(ry, posinf=0, neginf=0)
    texel = patch[np.clip(ry, 0, sh - 1).astype(int), np.clip(rx, 0, sw - 1).astype(int), :3]
    near = (np.abs(fx - np.round(fx)) < EDGE) | (np.abs(fy - np.round(fy)) < EDGE)
    return np.where(inside[..., None], texel, f32(0)), inside, near


def patch_sample(patch, px, py, r):
    """The patch at its own pixel (px, py) (integer arrays) after flips, rotation, scale and warp.
    A pixel whose footprint spans more than one texel averages n x n evenly spread points of it,
    n the footprint's longest side in texels rounded up, at most 16."""
    sh, sw = patch.shape[:2]
    fw, fh = f32(sw), f32(sh)
    qx = np.where(r["flip_horizontal"], sw - 1 - px, px)
    qy = np.where(r["flip_vertical"], sh - 1 - py, py)
    a0 = patch[np.clip(qy, 0, sh - 1), np.clip(qx, 0, sw - 1), 3]
    fqx, fqy = qx.astype(f32), qy.astype(f32)

    fx, fy = texel_position(fqx, fqy, fw, fh, r)
    rgb, inside, near = texel_rgb(patch, fx, fy)
    xx, xy = texel_position(fqx + f32(1), fqy, fw, fh, r)
    yx, yy = texel_position(fqx, fqy + f32(1), fw, fh, r)
    reach = np.maximum(np.hypot(xx - fx, xy - fy), np.hypot(yx - fx, yy - fy)).astype(f32)
    spread = reach > f32(1.001)
    n = np.where(spread, np.minimum(np.ceil(np.nan_to_num(reach) - f32(0.001)), 16), 1).astype(int)
    # Where the point count hangs on rounding the device may count either way.
    near |= np.abs(reach - f32(1.001)) < 1e-4
    near |= spread & (np.abs(reach - f32(0.001) - np.round(reach - f32(0.001))) < 1e-4)
    for count in np.unique(n[inside & spread]):
        these = inside & spread & (n == count)
        total = np.zeros(rgb.shape, f32)
        for j in range(count):
            for i in range(count):
                ox = (f32(i) + f32(0.5)) / f32(count) - f32(0.5)
                oy = (f32(j) + f32(0.5)) / f32(count) - f32(0.5)
                sub, _, sub_near = texel_rgb(patch, *texel_position(fqx + ox, fqy + oy, fw, fh, r))
                total += sub
                near |= these & sub_near
        rgb = np.where(these[..., None], total / f32(count * count), rgb)
    out = np.where(inside[..., None], np.concatenate([rgb, a0[..., None]], -1), np.array([0, 0, 0, 1], f32))
    return out.astype(f32), near


def patch_color_one(color, patch, mask, r, w, h):
    sh, sw = patch.shape[:2]
    vs = f32(r["viewport_scale"])
    pos_x, pos_y = f32(r["position"][0]) * f32(w), f32(r["position"][1]) * f32(h)
    ox, oy = int(np.ceil(f32(sw) * vs * f32(2))), int(np.ceil(f32(sh) * vs * f32(2)))
    px, py = int(np.trunc(pos_x - f32(sw // 2))), int(np.trunc(pos_y - f32(sh // 2)))
    cx = int(np.trunc(pos_x - np.ceil(f32(sw) * f32(0.5) * vs)))
    cy = int(np.trunc(pos_y - np.ceil(f32(sh) * f32(0.5) * vs)))
    gy, gx = np.mgrid[0:h, 0:w]
    box = (gx >= cx - ox) & (gx <= cx + ox) & (gy >= cy - oy) & (gy <= cy + oy)

    s, near = patch_sample(patch, gx - px, gy - py, r)
    if mask is not None and mask.shape[0] > 1 and mask.shape[1] > 1:
        s = s * mask
    o = luma(s)
    s0 = s.copy()
    q = f32(r["opacity"]) * (f32(0.99) * o * o if r["inverse"] else f32(1))
    s[..., 1] = s[..., 1] * np.sqrt(q * np.power(o, f32(1.8)))
    s[..., 0] = s[..., 0] * np.sqrt(q * o ** 4)
    s = s0 + (s - s0) * f32(r["chromaticity"])
    opacity = f32(r["opacity"])
    if r["overlay"]:
        t = s[..., 3:4]
        if r["inverse"]:
            s = f32(1) - s
        out = color + (s - color) * t * opacity
    else:
        s = np.clip(color - s if r["inverse"] else color + s, 0, 1)
        out = color + (s - color) * o[..., None] * opacity
    out = np.where(box[..., None], out, color).astype(f32)
    out[box & near] = np.nan
    return out


def compute(p, images, w, h):
    color = images[0].copy()
    mask = images[p["mask"]] if p.get("mask") is not None else None
    for r in p["patches"]:
        patch = images[r["image"]]
        color = np.where(np.isnan(color), color, patch_color_one(np.nan_to_num(color), patch, mask, r, w, h))
    return color


if __name__ == "__main__":
    warnings.simplefilter("ignore", RuntimeWarning)  # a patch of no width divides by zero
    serve(compute)
