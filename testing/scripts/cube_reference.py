#!/usr/bin/env python3
"""Reads a .cube file on its own terms (Adobe/Resolve 3D LUT text) for the CubeForge tests.

  cube_reference.py read FILE
      prints JSON: title, size, domain, comment lines, the number of data entries and the
      largest distance of any entry from the identity (entry r + N g + N^2 b holds
      (r, g, b) / (N - 1)).
  cube_reference.py compare FILE SOURCE RENDERED
      applies the LUT to the image SOURCE by trilinear interpolation, inputs clamped to the
      domain, and prints JSON: the largest and the mean absolute difference from RENDERED in
      red, green and blue. Images are files OpenCV reads (float TIFF for exact values) or, named
      *.rgba32f, raw RGBA 32-bit float pixels.
"""
import json
import sys

import numpy as np


def read_cube(path):
    title, size, domain_min, domain_max, comments, rows = None, None, None, None, [], []
    with open(path, "r", encoding="utf-8", newline="") as f:
        for raw in f:
            if raw.endswith("\r\n") or not raw.endswith("\n"):
                raise ValueError("line without a plain LF ending: %r" % raw)
            line = raw[:-1]
            if not line.strip():
                continue
            if line.startswith("#"):
                comments.append(line)
                continue
            key, _, rest = line.partition(" ")
            if key == "TITLE":
                if not (rest.startswith('"') and rest.endswith('"')) or rest.count('"') != 2:
                    raise ValueError("bad title line %r" % line)
                title = rest[1:-1]
            elif key == "LUT_3D_SIZE":
                size = int(rest)
            elif key == "DOMAIN_MIN":
                domain_min = [float(v) for v in rest.split()]
            elif key == "DOMAIN_MAX":
                domain_max = [float(v) for v in rest.split()]
            else:
                values = [float(v) for v in line.split()]
                if len(values) != 3:
                    raise ValueError("bad data line %r" % line)
                rows.append(values)
    table = np.array(rows, dtype=np.float64).reshape(-1, 3)
    return title, size, domain_min, domain_max, comments, table


def identity(size):
    i = np.arange(size ** 3)
    return np.stack([i % size, (i // size) % size, i // (size * size)], axis=1) / (size - 1)


def apply_lut(table, size, rgb):
    """Trilinear interpolation of an (N^3, 3) table, red fastest, at rgb (..., 3) in [0, 1]."""
    lut = table.reshape(size, size, size, 3)  # [b][g][r]
    x = np.clip(rgb, 0.0, 1.0) * (size - 1)
    i0 = np.minimum(np.floor(x).astype(int), size - 2)
    f = x - i0
    r0, g0, b0 = i0[..., 0], i0[..., 1], i0[..., 2]
    fr, fg, fb = f[..., 0:1], f[..., 1:2], f[..., 2:3]
    out = 0.0
    for db, wb in ((0, 1 - fb), (1, fb)):
        for dg, wg in ((0, 1 - fg), (1, fg)):
            for dr, wr in ((0, 1 - fr), (1, fr)):
                out = out + wb * wg * wr * lut[b0 + db, g0 + dg, r0 + dr]
    return out


def read_image(path):
    if path.endswith(".rgba32f"):
        return np.fromfile(path, dtype="<f4").astype(np.float64).reshape(-1, 4)[:, :3]
    import cv2
    image = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    if image is None:
        raise ValueError("cannot read " + path)
    image = image.astype(np.float64)
    if image.shape[2] == 4:
        image = image[..., [2, 1, 0]]
    else:
        image = image[..., ::-1]
    return image


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "compare":
        _, size, _, _, _, table = read_cube(sys.argv[2])
        source, rendered = read_image(sys.argv[3]), read_image(sys.argv[4])
        difference = np.abs(apply_lut(table, size, source) - rendered)
        print(json.dumps({"max_error": float(difference.max()), "mean_error": float(difference.mean())}))
        return
    if len(sys.argv) != 3 or sys.argv[1] != "read":
        sys.exit(__doc__)
    title, size, domain_min, domain_max, comments, table = read_cube(sys.argv[2])
    error = float(np.abs(table - identity(size)).max()) if len(table) == size ** 3 else None
    print(json.dumps({"title": title, "size": size, "domain_min": domain_min, "domain_max": domain_max,
                      "comments": comments, "entries": len(table), "identity_error": error}))


if __name__ == "__main__":
    main()
