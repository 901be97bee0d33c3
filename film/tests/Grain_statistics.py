#!/usr/bin/python3
"""Statistics of grain images in numpy: one row of three pixels per image (output width 3).

Pixel 0: the mean of red, green, blue and alpha. Pixel 1: their standard deviations. Pixel 2:
the correlation length of red (the lag, in pixels, where its autocorrelation along the rows and
the columns falls to one half, interpolated linearly), the correlations of red with green and
of red with blue, and 0. params: region [x0, y0, x1, y1] (optional; the whole image else).
"""
import sys

import numpy as np

from film_reference import read_request, write_image


def correlation_length(channel, lags=24):
    v = channel - channel.mean()
    var = (v * v).mean()
    if var == 0:
        return 0.0
    acf = [1.0]
    for k in range(1, lags + 1):
        along_x = (v[:, k:] * v[:, :-k]).mean()
        along_y = (v[k:, :] * v[:-k, :]).mean()
        acf.append((along_x + along_y) / 2 / var)
        if acf[-1] < 0.5:
            return k - 1 + (acf[-2] - 0.5) / (acf[-2] - acf[-1])
    return float(lags)


def correlation(a, b):
    a, b = a - a.mean(), b - b.mean()
    d = np.sqrt((a * a).mean() * (b * b).mean())
    return float((a * b).mean() / d) if d > 0 else 1.0


def statistics(image, region):
    if region:
        x0, y0, x1, y1 = region
        image = image[y0:y1, x0:x1]
    image = image.astype(np.float64)
    r, g, b = image[..., 0], image[..., 1], image[..., 2]
    return np.array([image.reshape(-1, 4).mean(0), image.reshape(-1, 4).std(0),
                     [correlation_length(r), correlation(r, g), correlation(r, b), 0]], np.float32)


def main():
    params, images, (w, h) = read_request()
    if w != 3 or h != len(images):
        sys.exit("output must be 3 x the image count")
    write_image(np.stack([statistics(image, params.get("region")) for image in images]))


if __name__ == "__main__":
    main()
