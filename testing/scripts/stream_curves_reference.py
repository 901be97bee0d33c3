#!/usr/bin/python3
"""Independent numpy reference for the gamma and log steps of a stream colour space.

stdin: line 1 the gamma record (enabled base lin_side_break lin_side_coeff
lin_side_offset lin_side_slope gamma_side_break), line 2 the log record
(enabled base log_side_slope log_side_offset lin_side_slope lin_side_offset
lin_side_break log_side_break linear_slope linear_offset log2_base), line 3
the input values. stdout: one line per step: gamma forward, gamma inverse,
log forward, log inverse, both forward, both inverse.
"""
import sys

import numpy as np

FLT_MIN = np.float64(np.finfo(np.float32).tiny)


def main():
    lines = sys.stdin.read().splitlines()
    g = [float(v) for v in lines[0].split()]
    l = [float(v) for v in lines[1].split()]
    x = np.array([float(v) for v in lines[2].split()], dtype=np.float32)

    _, g_exp, g_lin_break, g_coeff, g_offset, g_slope, g_gamma_break = g
    _, base, log_slope, log_offset, lin_slope, lin_offset, lin_break, log_break, linear_slope, linear_offset, _ = l
    f32 = np.float32

    def gamma_forward(v):
        v32 = v.astype(np.float32)
        v = v32.astype(np.float64)
        with np.errstate(invalid="ignore"):
            power = g_slope * np.power(v, g_exp) - g_offset
        return np.where(v32 < f32(g_lin_break), v * g_coeff, power)

    def gamma_inverse(v):
        v32 = v.astype(np.float32)
        v = v32.astype(np.float64)
        with np.errstate(invalid="ignore"):
            power = np.power((v + g_offset) / g_slope, 1.0 / g_exp)
        return np.where(v32 < f32(g_gamma_break), v / g_coeff, power)

    # Log side = log_slope * log_base(lin_slope * lin + lin_offset) + log_offset.
    def log_forward(v):
        v32 = v.astype(np.float32)
        v = v32.astype(np.float64)
        curve = (np.power(base, (v - log_offset) / log_slope) - lin_offset) / lin_slope
        return np.where(v32 < f32(log_break), (v - linear_offset) / linear_slope, curve)

    def log_inverse(v):
        v32 = v.astype(np.float32)
        v = v32.astype(np.float64)
        inner = np.maximum(lin_slope * v + lin_offset, FLT_MIN)
        curve = log_slope * np.log(inner) / np.log(base) + log_offset
        return np.where(v32 < f32(lin_break), linear_slope * v + linear_offset, curve)

    x64 = x.astype(np.float64)
    rows = [
        gamma_forward(x64),
        gamma_inverse(x64),
        log_forward(x64),
        log_inverse(x64),
        gamma_forward(log_forward(x64)),
        log_inverse(gamma_inverse(x64)),
    ]
    for row in rows:
        print(" ".join("%.10g" % v for v in row))


if __name__ == "__main__":
    main()
