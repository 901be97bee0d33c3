#!/usr/bin/python3
"""White balance (LMS chromatic adaptation) in float64 numpy.

params: temperature, tint (user values, -100..100). One image in, the balanced image out.
"""
import numpy as np

from film_reference import sampled_color, serve

TO_LMS = np.array([[0.390405, 0.549941, 0.00892632],
                   [0.0708416, 0.963172, 0.00135775],
                   [0.0231082, 0.128021, 0.936245]])
FROM_LMS = np.array([[2.85847, -1.62879, -0.0248910],
                     [-0.210182, 1.15820, 0.000324281],
                     [-0.0418120, -0.118169, 1.06867]])
WHITE_TO_LMS = np.array([[0.7328, 0.4296, -0.1624],
                         [-0.7036, 1.6975, 0.0061],
                         [0.0030, 0.0136, 0.9834]])


def white_balance(rgb, temperature, tint):
    """Balance by the user values (-100..100)."""
    return balance(rgb, -0.8 + 1.6 * (temperature + 100) / 200, -0.8 + 1.6 * (tint + 100) / 200)


def balance(rgb, t, n):
    """Balance by the kernel values of temperature and tint."""
    x = 0.31271 - t * (0.1 if t < 0 else 0.05)
    y = 2.87 * x - 3 * x * x - 0.27509507 + 0.05 * n
    lms_white = WHITE_TO_LMS @ np.array([x / y, 1.0, (1 - x - y) / y])
    gains = np.array([0.949237, 1.03542, 1.08728]) / lms_white
    lms = (rgb @ TO_LMS.T) * gains
    return np.clip(lms @ FROM_LMS.T, 0, 1)


def compute(p, images, w, h):
    (image,) = images
    src = sampled_color(image, w, h).astype(np.float64)
    rgb = white_balance(src[..., :3], p["temperature"], p["tint"])
    return np.concatenate([rgb, src[..., 3:]], -1)


if __name__ == "__main__":
    serve(compute)
