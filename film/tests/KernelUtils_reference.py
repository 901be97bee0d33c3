#!/usr/bin/python3
"""Matrix products, 3x3 neighbourhoods and the visible-frame weight in numpy.

params: test ("matrices", "neighbourhood" or "mask"), with
- matrices: which (0 the 2x2 product of m2 with (r, g), 1 and 2 the 3x3 product of m3 with
  rgb), m2 (4 floats, row-major), m3 (3 rows of 3);
- neighbourhood: radius (pixels); ten images of the output size stacked from the top: the
  samples of the 3x3 neighbourhood in row-major order with their red as alpha, then the
  lumas of the middle row;
- mask: images (frame, mask): the mask resampled to the frame, 1 where the mask is 1 pixel
  wide or high.
"""
import numpy as np

from film_reference import linear_normalized, sampled_color, serve

YCBCR = np.array([0.299, 0.587, 0.114])


def matrices(p, image):
    c = image.astype(np.float64)
    out = np.zeros_like(c)
    if p["which"] == 0:
        out[..., :2] = c[..., :2] @ np.array(p["m2"]).reshape(2, 2).T
    else:
        out[..., :3] = c[..., :3] @ np.array(p["m3"]).T
    out[..., 3] = c[..., 3]
    return out


def neighbourhood(p, image, w, h):
    h //= 10
    gx, gy = np.meshgrid(np.arange(w) / (w - 1), np.arange(h) / (h - 1))
    dx = p["radius"] / image.shape[1]
    dy = p["radius"] / image.shape[0]
    sample = lambda i, j: linear_normalized(image, gx + i * dx, gy + j * dy)
    out = []
    for j in (-1, 0, 1):
        for i in (-1, 0, 1):
            s = sample(i, j)
            s[..., 3] = s[..., 0]
            out.append(s)
    lumas = [out[3 + i][..., :3] @ YCBCR for i in range(3)]
    out.append(np.stack(lumas + [np.zeros_like(gx)], -1))
    return np.concatenate(out, 0)


def mask_weight(frame, mask, w, h):
    if mask.shape[0] <= 1 or mask.shape[1] <= 1:
        return np.ones((h, w, 4))
    return sampled_color(mask, w, h)


def compute(p, images, w, h):
    if p["test"] == "matrices":
        return matrices(p, images[0])
    elif p["test"] == "neighbourhood":
        return neighbourhood(p, images[0], w, h)
    else:
        return mask_weight(images[0], images[1], w, h)


if __name__ == "__main__":
    serve(compute)
