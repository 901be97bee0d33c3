#!/usr/bin/python3
"""sRGB, CIE XYZ and Lab conversions in float64 numpy (D65 white, XYZ on a 0 to 100 scale).

params: which (0 rgb -> XYZ, 1 XYZ -> Lab, 2 Lab -> XYZ, 3 XYZ -> rgb, 4 rgb -> Lab,
5 Lab -> rgb, 6 rgb -> Lab -> rgb). One image in (the colours), the converted colours out
with their alpha.
"""
import numpy as np

from film_reference import serve

WHITE = np.array([95.047, 100.0, 108.883])
RGB_TO_XYZ = np.array([[41.24, 35.76, 18.05], [21.26, 71.52, 7.22], [1.93, 11.92, 95.05]])
XYZ_TO_RGB = np.array([[3.2406, -1.5372, -0.4986], [-0.9689, 1.8758, 0.0415], [0.0557, -0.2040, 1.0570]])


def rgb_to_xyz(c):
    linear = np.where(c > 0.04045, ((c + 0.055) / 1.055) ** 2.4, c / 12.92)
    return linear @ RGB_TO_XYZ.T


def xyz_to_lab(xyz):
    t = xyz / WHITE
    f = np.where(t > 0.008856, np.cbrt(t), 7.787 * t + 16 / 116)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], -1)


def lab_to_xyz(lab):
    fy = (lab[..., 0] + 16) / 116
    f = np.stack([lab[..., 1] / 500 + fy, fy, fy - lab[..., 2] / 200], -1)
    return WHITE * np.where(f ** 3 > 0.008856, f ** 3, (f - 16 / 116) / 7.787)


def xyz_to_rgb(xyz):
    c = (xyz / 100) @ XYZ_TO_RGB.T
    with np.errstate(invalid="ignore"):
        encoded = np.where(c > 0.0031308, 1.055 * np.abs(c) ** (1 / 2.4) - 0.055, 12.92 * c)
    return np.clip(encoded, 0, 1)


STEPS = {
    0: [rgb_to_xyz], 1: [xyz_to_lab], 2: [lab_to_xyz], 3: [xyz_to_rgb],
    4: [rgb_to_xyz, xyz_to_lab], 5: [lab_to_xyz, xyz_to_rgb], 6: [rgb_to_xyz, xyz_to_lab, lab_to_xyz, xyz_to_rgb],
}


def compute(p, images, w, h):
    (image,) = images
    c = image[..., :3].astype(np.float64)
    for step in STEPS[p["which"]]:
        c = step(c)
    return np.concatenate([c, image[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
