"""Reference split and merge of float RGBA images into channel buffers (float32 throughout).

stdin: JSON {"mode": "split"|"merge", "image": [[h][w][4]], "channels": [{"w","h","data"?}...],
"transform": {"type", "slope", "offset", "flags", "direction"}}; stdout: JSON result.
"""
import json
import sys

import numpy as np

F = np.float32


def axis_position(g, dest, src):
    return F(0) if dest <= 1 else F(g) / F(dest - 1) * F(src - 1)


def bilinear(img, x, y):
    h, w = img.shape[:2]
    x, y = F(x) - F(0.1), F(y) - F(0.1)
    u, v = np.floor(x), np.floor(y)
    px, py = F(x - u), F(y - v)
    u, v = int(u), int(v)

    def at(i, j):
        return img[min(max(j, 0), h - 1), min(max(i, 0), w - 1)]

    top = at(u, v) + (at(u + 1, v) - at(u, v)) * px
    bottom = at(u, v + 1) + (at(u + 1, v + 1) - at(u, v + 1)) * px
    return top + (bottom - top) * py


def sampled(img, dw, dh, x, y):
    h, w = img.shape[:2]
    if (w, h) == (dw, dh):
        return img[y, x]
    return bilinear(img, axis_position(x, dw, w), axis_position(y, dh, h))


def bspline(a):
    a = F(a)
    return [F(1 / 6) * (a * (a * (-a + 3) - 3) + 1), F(1 / 6) * (a * a * (3 * a - 6) + 4),
            F(1 / 6) * (a * (a * (-3 * a + 3) + 3) + 1), F(1 / 6) * (a * a * a)]


def channel_bicubic(buf, w, h, x, y):
    x, y = F(x) - F(0.1), F(y) - F(0.1)
    px, py = np.floor(x), np.floor(y)
    wx, wy = bspline(x - px), bspline(y - py)
    rows = []
    for j in range(-1, 3):
        row = F(0)
        for i in range(-1, 3):
            cx = min(max(int(px) + i, 0), w - 1)
            cy = min(max(int(py) + j, 0), h - 1)
            row += wx[i + 1] * buf[cy * w + cx]
        rows.append(row)
    return sum(wy[k] * rows[k] for k in range(4))


def curve(v, t, i):
    slope, offset, d = F(t["slope"][i]), F(t["offset"][i]), t["direction"]
    if d == 2:
        return v
    if t["type"] == 1:
        return np.power(F(v), slope if d == 0 else F(1) / slope)
    if slope == 0:
        return v
    return np.exp2(v * slope - offset) if d == 0 else (np.log2(F(v)) + offset) / slope


def main():
    q = json.load(sys.stdin)
    img = np.array(q["image"], dtype=F)
    h, w = img.shape[:2]
    t = q["transform"]
    if q["mode"] == "split":
        out = []
        for i, c in enumerate(q["channels"]):
            data = []
            for y in range(c["h"]):
                for x in range(c["w"]):
                    v = F(sampled(img, c["w"], c["h"], x, y)[i])
                    data.append(float(curve(v, t, i) if t["flags"][i] else v))
            out.append(data)
        json.dump(out, sys.stdout)
    else:
        res = img.copy()
        for i, c in enumerate(q["channels"]):
            if c is None:
                continue
            buf = np.array(c["data"], dtype=F)
            for y in range(h):
                for x in range(w):
                    if (c["w"], c["h"]) == (w, h):
                        v = buf[y * w + x]
                    else:
                        v = channel_bicubic(buf, c["w"], c["h"], F(x) * F(c["w"]) / F(w), F(y) * F(c["h"]) / F(h))
                    res[y, x, i] = curve(F(v), t, i) if t["flags"][i] else v
        json.dump(res.tolist(), sys.stdout)


main()
