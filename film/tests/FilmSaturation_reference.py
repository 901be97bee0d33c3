#!/usr/bin/python3
"""Print saturation in numpy: the colour composited over its luma grey by the saturation.

params: saturation (user, 0..100). One image in; alpha out is 1.
"""
import numpy as np

from film_reference import NORMAL, blend, sampled_color, serve

YCBCR = np.array([0.299, 0.587, 0.114], np.float32)


def compute(p, images, w, h):
    c = sampled_color(images[0], w, h)
    grey = np.repeat(c[..., :3] @ YCBCR[:, None], 3, -1)
    base = np.concatenate([grey, np.ones_like(grey[..., :1])], -1)
    return blend(base, c, NORMAL, p["saturation"] / 100)


if __name__ == "__main__":
    serve(compute)
