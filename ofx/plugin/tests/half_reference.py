#!/usr/bin/python3
"""Independent reference for frames that pass through half-float textures.

stdin: little-endian float32 values. stdout: each value rounded to IEEE half precision by
numpy (round to nearest, ties to even) and widened back to float32.
"""
import sys

import numpy as np


def main():
    values = np.frombuffer(sys.stdin.buffer.read(), dtype="<f4")
    sys.stdout.buffer.write(values.astype(np.float16).astype("<f4").tobytes())


if __name__ == "__main__":
    main()
