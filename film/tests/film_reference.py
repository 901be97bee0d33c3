"""Protocol and shared colour operations of the film kernel references.

A reference script reads one JSON line {"params": ..., "images": [[w, h], ...],
"output": [w, h]} and then each image as h x w x 4 little-endian float32 (RGBA rows), and
writes its output image the same way; with a list of params, one output per entry, in order. Resampling and the blend modes come from the GPU
library's own references (testing/scripts), which are written from the same formulas
independently of the device code.
"""
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing", "scripts"))
from blend_reference import blend as _blend  # noqa: E402

f32 = np.float32
NORMAL, LUMINOSITY = 0, 1
YUV_LUMA = np.array([0.2125, 0.7154, 0.0721], f32)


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


def serve(compute):
    """Answers the request with compute(params, images, w, h) for each params given."""
    params, images, (w, h) = read_request()
    for p in params if isinstance(params, list) else [params]:
        write_image(compute(p, images, w, h))


def sampled_color(image, w, h):
    """The texel itself at equal sizes, else the bilinear resample of the film kernels."""
    if image.shape[:2] == (h, w):
        return image
    from resample_reference import resample  # OpenCV loads slowly: only when needed

    return resample(image, w, h, 0)[0]


def linear_normalized(image, s, t):
    """OpenCL's linear filter at normalised coordinates with mirrored-repeat addressing."""
    from resample_reference import linear_normalized as read

    return read(image, s, t)


def mix(a, b, t):
    return a + (b - a) * t


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (f32(3) - f32(2) * t)


def blend(base, overlay, mode, opacity):
    """blend(base, overlay, mode, opacity) of the kernel library with a scalar or per-pixel opacity."""
    p = np.broadcast_to(np.asarray(opacity, f32)[..., None], base.shape[:-1] + (1,))
    return _blend(base, overlay, mode, np.repeat(p, 4, axis=-1).astype(f32))


def blend_normal(base, overlay):
    """blend_normal of the kernel library: the overlay by its own alpha over the base (straight
    alpha), clamped to [0, 1]."""
    p = np.concatenate([np.ones_like(overlay[..., :3]), overlay[..., 3:4]], -1).astype(f32)
    return _blend(base.astype(f32), overlay.astype(f32), NORMAL, p)
