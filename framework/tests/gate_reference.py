"""Protocol of the overscan references.

A reference script reads one JSON line {"params": {...}, "images": [[w, h], ...],
"output": [w, h]} and then each image as h x w x 4 little-endian float32 (RGBA rows), and
writes its output image the same way. Resampling comes from the GPU library's own reference
(gpulib/tests), written from the filter formulas independently of the device code.
"""
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "gpulib", "tests"))
from resample_reference import linear_normalized, resample  # noqa: E402,F401

f32 = np.float32


def read_request():
    """(params, images, (output width, output height))."""
    stdin = sys.stdin.buffer
    header = json.loads(stdin.readline())
    images = []
    for w, h in header["images"]:
        data = stdin.read(w * h * 16)
        images.append(np.frombuffer(data, "<f4").reshape(h, w, 4).astype(f32))
    return header["params"], images, tuple(header["output"])


def write_image(image):
    sys.stdout.buffer.write(np.ascontiguousarray(image, "<f4").tobytes())


def over(base, o):
    """Straight-alpha over, clamped to [0, 1]."""
    a = o[..., 3:4] + base[..., 3:4] * (1 - o[..., 3:4])
    div = np.where(a > 0, a, 1)
    rgb = (o[..., :3] * o[..., 3:4] + base[..., :3] * base[..., 3:4] * (1 - o[..., 3:4])) / div
    return np.clip(np.concatenate([rgb, a], -1), 0, 1)
