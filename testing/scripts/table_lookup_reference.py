#!/usr/bin/python3
"""Independent numpy reference for the table step of the stream transform kernel.

argv: a table block (u64 edge, u64 channels, then edge^3 float32 entries,
red fastest, then green, then blue) and "forward" or "inverse".
stdin: RGB triples, whitespace separated. stdout: one "r g b" line per triple:
the table read trilinearly at normalised coordinates, as a linear sampler reads
a 3D texture. Forward inputs are first rescaled from [-0.01, 1.009] to [0, 1];
every coordinate is clamped to [0, 1] and meets the grid at edge * u - 0.5,
with the edge entries held beyond the outer entries' centres.
"""
import sys

import numpy as np


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    edge, channels = (int(v) for v in np.frombuffer(data[:16], dtype="<u8"))
    table = np.frombuffer(data[16:], dtype="<f4").reshape(edge, edge, edge, channels).astype(np.float64)
    rgb = np.array(sys.stdin.read().split(), dtype=np.float64).reshape(-1, 3)

    if sys.argv[2] == "forward":
        rgb = (rgb + 0.01) / 1.019
    position = np.clip(rgb, 0.0, 1.0) * edge - 0.5
    low = np.floor(position)
    frac = position - low
    low = low.astype(np.int64)
    out = np.zeros((rgb.shape[0], 3))
    for corner in range(8):
        offset = np.array([corner & 1, (corner >> 1) & 1, (corner >> 2) & 1])
        index = np.clip(low + offset, 0, edge - 1)
        weight = np.prod(np.where(offset == 1, frac, 1.0 - frac), axis=1)
        # table[b][g][r]: red fastest in the block
        out += weight[:, None] * table[index[:, 2], index[:, 1], index[:, 0], :3]
    for r, g, b in out:
        print("%.9g %.9g %.9g" % (r, g, b))


if __name__ == "__main__":
    main()
