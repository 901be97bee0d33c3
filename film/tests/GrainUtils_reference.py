#!/usr/bin/python3
"""Grain helpers in numpy, per pixel of the input image c with the parameters p.

params: which, p (4 floats):
0 (blendOverlay(c.rgb, p.rgb), c.a); 1 (Gaussian weight of c.x around c.y with width 0.2,
the same with width c.z twice, fade(c.w)); 2 rnm(c.xy, c.z); 4 grad4(c.x, c);
6 (coord_rot(c.xy, angle c.z, width p.x, height p.y), 0, 0); 7 (sin c.x, cos c.x, 0, 0).

rnm amplifies its argument by 43758.5453 before taking fractions, and grad4 floors, so a
value whose fraction lies within MARGIN of a wrap (or whose floor lies that close to a step)
depends on the last bits of single precision: such outputs are NaN, meaning "not comparable".
"""
import numpy as np

from film_reference import serve

MARGIN = 0.03
RNM_FACTORS = np.array([1.0, 1.2154, 1.3453, 1.3647])


def fract(x):
    return x - np.floor(x)


def near_wrap(x, margin):
    f = fract(x)
    return (f < margin) | (f > 1 - margin)


def rnm(tc, timer):
    """(values, comparable) of rnm at points tc (..., 2)."""
    n = np.sin((tc[..., 0] + timer) * 12.9898 + (tc[..., 1] + timer) * 78.233) * 43758.5453
    scaled = n[..., None] * RNM_FACTORS
    return fract(scaled) * 2 - 1, ~near_wrap(scaled, MARGIN).any(-1)


def fade(t):
    return t * t * t * (t * (t * 6 - 15) + 10)


def grad4(j, ip):
    scaled = fract(j[..., None] * ip[..., :3]) * 7
    p = np.floor(scaled) * ip[..., 2:3] - 1
    w = 1.5 - np.abs(p).sum(-1)
    return np.concatenate([p, w[..., None]], -1), ~near_wrap(scaled, MARGIN).any(-1)


def coord_rot(tc, angle, width, height):
    a = width / height
    u, v = 2 * tc[..., 0] - 1, 2 * tc[..., 1] - 1
    x = u * a * np.cos(angle) - v * np.sin(angle)
    y = v * np.cos(angle) + u * a * np.sin(angle)
    return np.stack([x / a * 0.5 + 0.5, y * 0.5 + 0.5], -1)


def gauss(x, mu, width):
    return np.exp(-0.5 * ((x - mu) / width) ** 2)


def compute(params, images, w, h):
    (image,) = images
    c = image.astype(np.float64)
    p = np.array(params["p"], np.float64)
    which = params["which"]
    out = np.zeros_like(c)
    if which == 0:
        b, s = c[..., :3], p[:3]
        out[..., :3] = np.clip(np.where(b <= 0.5, 2 * b * s, 1 - 2 * (1 - b) * (1 - s)), 0, 1)
        out[..., 3] = c[..., 3]
    elif which == 1:
        x, mu, width = c[..., 0], c[..., 1], c[..., 2]
        out = np.stack([gauss(x, mu, 0.2), gauss(x, mu, width), gauss(x, mu, width), fade(c[..., 3])], -1)
    elif which == 2:
        out, ok = rnm(c[..., :2], c[..., 2:3][..., 0])
        out[~ok] = np.nan
    elif which == 4:
        out, ok = grad4(c[..., 0], c)
        out[~ok] = np.nan
    elif which == 7:
        out[..., 0], out[..., 1] = np.sin(c[..., 0]), np.cos(c[..., 0])
    else:
        out[..., :2] = coord_rot(c[..., :2], c[..., 2], p[0], p[1])
    return out


if __name__ == "__main__":
    serve(compute)
