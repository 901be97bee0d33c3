#!/usr/bin/python3
"""An overlay laid, centred, over a source, tiling vertically, in numpy from the overlay rules.

images: the source, then overlays. params: overlay (its image index), opacity, h_flip, v_flip. Both images are read bilinearly at
texel centres (normalised, mirrored repeat); the output has the requested size.
"""
import numpy as np

from film_reference import blend_normal, f32, linear_normalized, serve


def sample(image, x, y):
    h, w = image.shape[:2]
    return linear_normalized(image, ((x + f32(0.5)) / f32(w)).astype(f32), ((y + f32(0.5)) / f32(h)).astype(f32))


def compute(p, images, W, H):
    source, overlay = images[0], images[p["overlay"]]
    oh, ow = overlay.shape[:2]
    ox = int((f32(W) - f32(ow)) / f32(2))
    oy = int((f32(H) - f32(oh)) / f32(2))
    x, y = np.meshgrid(np.arange(W), np.arange(H))
    cx, cy = x - ox, y - oy
    inside = (cx >= 0) & (cx < ow) & (cy >= 0) & (cy < oh)
    above = ~inside & (cy < 0)
    below = ~inside & ~above & (cy >= oh)
    # Rows above and below read the source one overlay height further in, and the overlay's other end.
    k_above = np.ceil(-cy / oh)
    k_below = np.floor(cy / oh)
    source_y = np.where(above, y + k_above * oh, np.where(below, y - k_below * oh, y)).astype(f32)
    base = np.zeros((H, W, 4))
    base[..., 3] = 1
    taken = inside | above | below
    base = np.where(taken[..., None], sample(source, x.astype(f32), source_y), base)
    cy = np.where(above, cy + oh, np.where(below, cy - oh, cy))
    u = (ow - 1 - cx) if p["h_flip"] else cx
    v = (oh - 1 - cy) if p["v_flip"] else cy
    o = sample(overlay, u.astype(f32), v.astype(f32))
    r = base + (o - base) * o[..., 3:4]
    a = p["opacity"]
    t = blend_normal(base, np.concatenate([r[..., :3], np.full_like(r[..., 3:], a)], -1))
    rgb = base[..., :3] + (t[..., :3] - base[..., :3]) * min(max(a, 0.0), 1.0)
    return np.concatenate([rgb, t[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
