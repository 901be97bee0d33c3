#!/usr/bin/python3
"""Builds the eight 65-point colour-space tables that the state library embeds.

Each table converts between one camera or film encoding and the working
encoding "rec_709_g22" (Rec.709 primaries, D65, pure 2.2 power curve over
linear light clipped to [0, 1]). Block layout: u64 edge (65), u64 channels (4),
then 65^3 RGBA float32 entries, red fastest, then green, then blue.

Usage: generate_colour_luts.py <output folder>   (writes <name>.bin per table)
"""
import os
import sys

import numpy as np

N = 65
CHANNELS = 4

# ---------------------------------------------------------------- primaries

def rgb_to_xyz(primaries, white):
    """3x3 matrix RGB -> XYZ for chromaticities ((xr, yr), (xg, yg), (xb, yb)) and white (x, y)."""
    def xyz(xy):
        x, y = xy
        return np.array([x / y, 1.0, (1.0 - x - y) / y])
    p = np.column_stack([xyz(c) for c in primaries])
    s = np.linalg.solve(p, xyz(white))
    return p * s


def bradford(src_white, dst_white):
    m = np.array([[0.8951, 0.2664, -0.1614],
                  [-0.7502, 1.7135, 0.0367],
                  [0.0389, -0.0685, 1.0296]])
    def xyz(xy):
        x, y = xy
        return np.array([x / y, 1.0, (1.0 - x - y) / y])
    src = m @ xyz(src_white)
    dst = m @ xyz(dst_white)
    return np.linalg.inv(m) @ np.diag(dst / src) @ m


D65 = (0.3127, 0.3290)
ACES_WHITE = (0.32168, 0.33767)
REC709 = ((0.64, 0.33), (0.30, 0.60), (0.15, 0.06))
AP1 = ((0.713, 0.293), (0.165, 0.830), (0.128, 0.044))
DWG = ((0.8000, 0.3130), (0.1682, 0.9877), (0.0790, -0.1155))

XYZ_TO_709 = np.linalg.inv(rgb_to_xyz(REC709, D65))
AP1_TO_709 = XYZ_TO_709 @ bradford(ACES_WHITE, D65) @ rgb_to_xyz(AP1, ACES_WHITE)
DWG_TO_709 = XYZ_TO_709 @ rgb_to_xyz(DWG, D65)

# ------------------------------------------------------------ transfer curves

def working_encode(lin):
    return np.power(np.clip(lin, 0.0, 1.0), 1.0 / 2.2)


def working_decode(code):
    return np.power(np.clip(code, 0.0, 1.0), 2.2)


# ACEScct (S-2016-001)
CCT_A = 10.5402377416545
CCT_B = 0.0729055341958355
CCT_X_BRK = 0.0078125
CCT_Y_BRK = 0.155251141552511


def acescct_decode(v):
    lin = np.where(v <= CCT_Y_BRK, (v - CCT_B) / CCT_A, np.power(2.0, v * 17.52 - 9.72))
    return np.minimum(lin, 65504.0)


def acescct_encode(lin):
    safe = np.maximum(lin, 2.0 ** -24)
    return np.where(lin <= CCT_X_BRK, CCT_A * lin + CCT_B, (np.log2(safe) + 9.72) / 17.52)


# DaVinci Intermediate (DaVinci Wide Gamut Intermediate, Blackmagic Design)
DI_A = 0.0075
DI_B = 7.0
DI_C = 0.07329248
DI_M = 10.44426855
DI_LIN_CUT = 0.00262409
DI_LOG_CUT = 0.02740668


def davinci_intermediate_decode(v):
    return np.where(v <= DI_LOG_CUT, v / DI_M, np.power(2.0, v / DI_C - DI_B) - DI_A)


def davinci_intermediate_encode(lin):
    safe = np.maximum(lin + DI_A, 2.0 ** -24)
    return np.where(lin <= DI_LIN_CUT, lin * DI_M, (np.log2(safe) + DI_B) * DI_C)


# Cineon printing density: code values of 1023, reference black 95, white 685,
# 0.002 density per code value, negative gamma 0.6.
CIN_BLACK = 95.0
CIN_WHITE = 685.0
CIN_STEP = 0.002 / 0.6
CIN_OFFSET = 10.0 ** ((CIN_BLACK - CIN_WHITE) * CIN_STEP)


def cineon_decode(v):
    return (np.power(10.0, (v * 1023.0 - CIN_WHITE) * CIN_STEP) - CIN_OFFSET) / (1.0 - CIN_OFFSET)


def cineon_encode(lin):
    inner = np.maximum(lin * (1.0 - CIN_OFFSET) + CIN_OFFSET, 1e-10)
    return (CIN_WHITE + np.log10(inner) / CIN_STEP) / 1023.0


# ------------------------------------------------------------------- tables

def grid():
    """Input colours of every entry, shape (N^3, 3), red fastest, then green, then blue."""
    axis = np.arange(N, dtype=np.float64) / (N - 1)
    b, g, r = np.meshgrid(axis, axis, axis, indexing="ij")
    return np.stack([r.ravel(), g.ravel(), b.ravel()], axis=1)


def forward(decode, to_709):
    def f(rgb):
        lin = decode(rgb)
        if to_709 is not None:
            lin = lin @ to_709.T
        return working_encode(lin)
    return f


def inverse(encode, to_709):
    from_709 = None if to_709 is None else np.linalg.inv(to_709)
    def f(rgb):
        lin = working_decode(rgb)
        if from_709 is not None:
            lin = lin @ from_709.T
        return encode(lin)
    return f


TABLES = [
    ("aces_cct_ap1_forward", forward(acescct_decode, AP1_TO_709)),
    ("aces_cct_ap1_inverse", inverse(acescct_encode, AP1_TO_709)),
    ("dvr_wg_rec709_forward", forward(working_decode, DWG_TO_709)),
    ("dvr_wg_rec709_inverse", inverse(working_encode, DWG_TO_709)),
    ("dvr_wg_intermediate_forward", forward(davinci_intermediate_decode, DWG_TO_709)),
    ("dvr_wg_intermediate_inverse", inverse(davinci_intermediate_encode, DWG_TO_709)),
    ("cineon_log_forward", forward(cineon_decode, None)),
    ("cineon_print_log_inverse", inverse(cineon_encode, None)),
]


def block(convert):
    rgb = np.clip(convert(grid()), 0.0, 1.0).astype(np.float32)
    rgba = np.empty((rgb.shape[0], CHANNELS), dtype="<f4")
    rgba[:, :3] = rgb
    rgba[:, 3] = 1.0
    header = np.array([N, CHANNELS], dtype="<u8")
    return header.tobytes() + rgba.tobytes()


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, convert in TABLES:
        path = os.path.join(out, name + ".bin")
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(block(convert))
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
