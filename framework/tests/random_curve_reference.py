#!/usr/bin/python3
"""Independent numpy reference for the random time curves.

argv: seed, low, high, cycles. The engine is the standard MT19937 seeded as std::mt19937
seeds (numpy's legacy seeding); a draw in [a, b) is a + u (b - a) with u the top 24 bits of
an output times 2^-24, in float32.

stdout line 1: the values of a curve of period 3, length 2, start value 0 and range
[low, high) over the given number of cycles, then the first value of the next cycle, as the
worked example lists them: 0, k3/3, 2 k3/3, k3, k3 + (k6 - k3)/3, k3 + 2 (k6 - k3)/3.
line 2: the first 256 draws in [0, 1).
"""
import sys

import numpy as np

f32 = np.float32


def unit_draws(seed, count):
    raw = np.random.RandomState(seed).randint(0, 2**32, size=count, dtype=np.uint32)
    return (raw >> 8).astype(np.float32) * f32(2.0**-24)


def main():
    seed, low, high, cycles = int(sys.argv[1]), f32(sys.argv[2]), f32(sys.argv[3]), int(sys.argv[4])
    keys = low + unit_draws(seed, 2 * cycles) * (high - low)
    values = []
    for c in range(cycles):
        k3, k6 = keys[2 * c], keys[2 * c + 1]
        values += [f32(0), k3 / f32(3), f32(2) * k3 / f32(3), k3, k3 + (k6 - k3) / f32(3),
                   k3 + f32(2) * (k6 - k3) / f32(3)]
    values.append(f32(0))
    print(' '.join(repr(float(v)) for v in values))
    print(' '.join(repr(float(v)) for v in unit_draws(seed, 256)))


if __name__ == '__main__':
    main()
