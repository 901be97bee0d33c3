#!/usr/bin/python3
"""The film-gate layer composed from its pieces, in numpy, from the composition rules.

images: gate_left, gate_right, gate_top, gate_bottom, perforation_left, perforation_right.
params: the launch record (opacity, left_opacity, right_opacity, exposure, l_offset_y,
r_offset [x, y]). Output W x 2H: the layer in the top half, the damage mask below.
"""
import numpy as np

from film_reference import blend_normal, serve


def piece(image, u, v):
    """Texels at integer (u, v), clamped to the image's edges."""
    h, w = image.shape[:2]
    return image[np.clip(v, 0, h - 1), np.clip(u, 0, w - 1)].astype(np.float64)


def compute(p, images, W, H2):
    left, right, top, bottom, pl, pr = images
    H = H2 // 2
    x, y = np.meshgrid(np.arange(W), np.arange(H))
    Lh, Lw = left.shape[:2]
    Rh, Rw = right.shape[:2]
    Bh = bottom.shape[0]
    Ph, Pw = pl.shape[:2]
    Qh, Qw = pr.shape[:2]
    opacity = p["opacity"]

    c = np.zeros((H, W, 4))

    def draw(c, inside, image, u, v, alpha_scale):
        px = piece(image, u, v)
        px[..., 3] *= alpha_scale
        return np.where(inside[..., None], blend_normal(c, px), c)

    c = draw(c, x < Lw, left, x, y, opacity)
    u, v = x - W + Rw, y - H + Rh
    c = draw(c, (u >= 0) & (v >= 0) & (u < W) & (v < H), right, u, v, opacity)
    middle = W - Rw - Lw
    u = x - Lw
    c = draw(c, (u >= 0) & (u < middle), top, u, y, opacity)
    v = y - H + Bh
    c = draw(c, (u >= 0) & (v >= 0) & (u < middle), bottom, u, v, opacity)

    # Left strip from the left edge, right strip mirrored onto the columns from trunc(x W).
    v = y - int(np.floor(np.float32(p["l_offset_y"]) * np.float32(H)))
    inside = (x < Pw) & (v >= 0) & (v < Ph) & (p["left_opacity"] > 0)
    m_l = np.where(inside, piece(pl, x, v)[..., 3], 0)
    c = draw(c, inside, pl, x, v, opacity * p["left_opacity"])
    s = int(np.float32(p["r_offset"][0]) * np.float32(W))
    u = Qw - 1 - (x - s)
    v = y - int(np.float32(p["r_offset"][1]) * np.float32(H))
    inside = (u >= 0) & (u < Qw) & (v >= 0) & (v < Qh) & (p["right_opacity"] > 0)
    m_r = np.where(inside, piece(pr, u, v)[..., 3], 0)
    c = draw(c, inside, pr, u, v, opacity * p["right_opacity"])

    e = p["exposure"]
    lum = c[..., 0] * 0.299 + c[..., 1] * 0.587 + c[..., 2] * 0.114
    exposed = (lum < 0.5) | (e >= 0)
    c[..., :3] = np.where(exposed[..., None], np.clip(c[..., :3] * 2.0 ** e, 0, 1), c[..., :3])

    m = np.clip(1 - (m_r + m_l), 0, 1)
    mask = np.stack([m, m, m, np.ones_like(m)], -1)
    return np.concatenate([c, mask], 0)


if __name__ == "__main__":
    serve(compute)
