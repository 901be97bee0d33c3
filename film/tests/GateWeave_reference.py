#!/usr/bin/python3
"""Gate weave: the sampling grid zoomed, turned about the centre and offset, read with
OpenCL's linear filter (mirrored repeat) from the picture resampled to the frame's size;
opaque black where the grid leaves the picture. Coordinates in float32, as on the device.

params: scale, x, y, angle. One image in, the woven frame out.
"""
import numpy as np

from film_reference import linear_normalized, sampled_color, serve

f32 = np.float32


def compute(p, images, w, h):
    (image,) = images
    src = sampled_color(image, w, h)
    aspect = f32(w) / f32(h)
    gx, gy = np.meshgrid(np.arange(w, dtype=f32), np.arange(h, dtype=f32))
    u = gx / f32(w) - f32(0.5)
    v = (gy / f32(h) - f32(0.5)) / aspect
    u, v = f32(p["scale"]) * u, f32(p["scale"]) * v
    c, s = f32(np.cos(p["angle"])), f32(np.sin(p["angle"]))
    u, v = c * u + s * v, -s * u + c * v
    v = v * aspect
    px = u + f32(p["x"]) + f32(0.5)
    py = v + f32(p["y"]) + f32(0.5)
    out = linear_normalized(src, px, py)
    outside = (px < 0) | (px > 1) | (py < 0) | (py > 1)
    out[outside] = [0, 0, 0, 1]
    return out


if __name__ == "__main__":
    serve(compute)
