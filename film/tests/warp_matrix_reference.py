#!/usr/bin/python3
"""cv2.getPerspectiveTransform of the unit square's corners (0, 1), (1, 1), (1, 0), (0, 0) to
the displaced corners. stdin: one line of eight corner values and a 0/1 flag per case.
stdout: per case the nine elements of M in row-major order."""
import sys

import cv2
import numpy as np


def matrix(v, enabled):
    src = np.float32([[0, 1], [1, 1], [1, 0], [0, 0]])
    dst = src.copy()
    if enabled:
        dst = np.float32([[v[0], 1 - v[1]], [1 - v[2], 1 - v[3]], [1 - v[4], v[5]], [v[6], v[7]]])
    return cv2.getPerspectiveTransform(src, dst, cv2.DECOMP_LU)


def main():
    for line in sys.stdin.read().splitlines():
        words = line.split()
        m = matrix([np.float32(w) for w in words[:8]], words[8] == "1")
        print(" ".join("%.17g" % x for x in m.ravel()))


if __name__ == "__main__":
    main()
