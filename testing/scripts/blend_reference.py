"""Reference blend in float32 numpy, written from the blend formulas.

stdin: W H N, then base, overlay and mask pixels (W*H*4 floats each), then N cases of
"mode opacity use_mask". stdout: for each case W*H*4 floats.
"""
import sys

import numpy as np

f32 = np.float32


def lum(c):
    return c[..., 0] * f32(0.299) + c[..., 1] * f32(0.587) + c[..., 2] * f32(0.114)


def mix(a, b, t):
    return a + (b - a) * t


def clipcolor(c):
    c = c.copy()
    l = lum(c)[..., None]
    n = c.min(axis=-1, keepdims=True)
    x = c.max(axis=-1, keepdims=True)
    with np.errstate(divide="ignore", invalid="ignore"):
        low = (n < 0) & (l - n != 0)
        c = np.where(low, l + (c - l) * l / (l - n), c)
        high = (x > 1) & (x - l != 0)
        c = np.where(high, l + (c - l) * (f32(1) - l) / (x - l), c)
    return c


def setlum(c, l):
    return clipcolor(c + (l - lum(c))[..., None])


def blend(b, o, mode, p):
    q = np.clip(p[..., :3], 0, 1)
    ra = p[..., 3:4]
    rc = o[..., :3]
    bc, ba = b[..., :3], b[..., 3:4]
    one = f32(1)
    if mode == 0:
        a = ra + ba * (one - ra)
        div = np.where(a > 0, a, one)
        res = np.concatenate([(rc * ra + bc * ba * (one - ra)) / div, a], axis=-1)
        res = np.clip(res, 0, 1)
    elif mode == 1:
        res = np.concatenate([bc * (one - ra) + setlum(bc, lum(rc)) * ra, ba], axis=-1)
    elif mode == 2:
        res = np.concatenate([bc * (one - ra) + setlum(rc, lum(bc)) * ra, ba], axis=-1)
    elif mode == 3:
        res = mix(b, o, ra)
    elif mode == 4:
        low = f32(2) * rc * bc + rc * (one - ba) + bc * (one - ra)
        high = ra * ba - f32(2) * (ba - bc) * (ra - rc) + rc * (one - ba) + bc * (one - ra)
        res = np.concatenate([np.where(f32(2) * bc < ba, low, high), np.ones_like(ba)], axis=-1)
    elif mode == 5:
        res = mix(b, np.minimum(o, b), ra)
    elif mode == 6:
        res = mix(b, np.maximum(o, b), ra)
    elif mode in (7, 8):
        s = bc + rc if mode == 7 else bc - rc
        res = np.concatenate([mix(bc, np.clip(s, 0, 1), ra), np.ones_like(ba)], axis=-1)
        res = np.clip(res, 0, 1)
    else:
        res = np.concatenate([rc, ra], axis=-1)
    return np.concatenate([mix(bc, res[..., :3], q), res[..., 3:4]], axis=-1)


def main():
    words = sys.stdin.read().split()
    w, h, n = int(words[0]), int(words[1]), int(words[2])
    count = w * h * 4
    at = 3
    images = []
    for _ in range(3):
        images.append(np.array(words[at:at + count], dtype=f32).reshape(h, w, 4))
        at += count
    base, overlay, mask = images
    out = []
    for _ in range(n):
        mode, opacity, use_mask = int(words[at]), f32(words[at + 1]), int(words[at + 2])
        at += 3
        m = mask * opacity if use_mask else np.full_like(base, opacity)
        over = mix(base, overlay, overlay[..., 3:4])
        out.append(" ".join("%.9g" % v for v in blend(base, over, mode, m).astype(f32).ravel()))
    print("\n".join(out))


if __name__ == "__main__":
    main()
