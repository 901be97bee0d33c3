#!/usr/bin/python3
"""Independent reference for images decoded into RGBA textures.

stdin: one line per case, "<image file> <pixel format>" (0 half, 1 float, 2 unsigned
8-bit, 3 unsigned 16-bit). stdout per case: int32 width, int32 height, then height x
width x 4 float32 of the values the texture holds: cv2.imdecode unchanged, channels put
in RGBA order with numpy (an opaque alpha of the depth's maximum where the image has
none), times the scale of the depth and format, rounded and saturated for integer formats.
"""
import struct
import sys

import cv2
import numpy as np

SCALE = {  # image depth -> (to 8-bit, to 16-bit, to anything else)
    np.dtype(np.uint8): (1.0, 256.0, 1.0 / 256),
    np.dtype(np.uint16): (1.0 / 256, 1.0, 1.0 / 65536),
}


def main():
    out = sys.stdout.buffer
    for line in sys.stdin.read().splitlines():
        path, fmt = line.rsplit(" ", 1)
        fmt = int(fmt)
        img = cv2.imdecode(np.fromfile(path, np.uint8), cv2.IMREAD_UNCHANGED)
        opaque = np.iinfo(img.dtype).max
        if img.ndim == 2:
            img = img[..., None]
        h, w, c = img.shape
        rgba = np.full((h, w, 4), opaque, np.float64)
        if c == 1:
            rgba[..., :3] = img[..., :1]
        else:
            rgba[..., :3] = img[..., 2::-1]  # B, G, R -> R, G, B
            if c == 4:
                rgba[..., 3] = img[..., 3]
        scale = SCALE[img.dtype][0 if fmt == 2 else 1 if fmt == 3 else 2]
        v = rgba * scale
        if fmt == 2:
            v = np.clip(np.rint(v), 0, 255)
        elif fmt == 3:
            v = np.clip(np.rint(v), 0, 65535)
        out.write(struct.pack("<ii", w, h))
        out.write(v.astype("<f4").tobytes())


if __name__ == "__main__":
    main()
