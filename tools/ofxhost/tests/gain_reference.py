#!/usr/bin/python3
"""Independent reference for the test effect GainSample run through the ofxhost program.

make PATH: writes a 16 x 8 float32 RGBA TIFF of seeded random values in 0..1.
check INPUT OUTPUT GAIN INVERT: prints the largest difference between OUTPUT and the
expected frame: RGB times GAIN (1 minus that when INVERT is 1), alpha unchanged.
"""
import sys

import cv2
import numpy as np


def main():
    if sys.argv[1] == "make":
        rng = np.random.default_rng(7)
        cv2.imwrite(sys.argv[2], rng.random((8, 16, 4), dtype=np.float32))
        return
    src = cv2.imread(sys.argv[2], cv2.IMREAD_UNCHANGED).astype(np.float64)
    out = cv2.imread(sys.argv[3], cv2.IMREAD_UNCHANGED).astype(np.float64)
    gain, invert = float(sys.argv[4]), int(sys.argv[5])
    expected = src.copy()
    expected[..., :3] = src[..., :3] * gain  # BGR order, the same for all three
    if invert:
        expected[..., :3] = 1.0 - expected[..., :3]
    print(float(np.abs(expected - out).max()) if out.shape == expected.shape else "shape")


if __name__ == "__main__":
    main()
