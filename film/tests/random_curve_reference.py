#!/usr/bin/python3
"""Independent numpy reference for the random time curves.

argv: seed, low, high, cycles. The engine is the standard MT19937 seeded as std::mt19937
seeds (numpy's legacy seeding); a draw in [a, b) is a + u (b - a) with u the top 24 bits of
an output times 2^-24, in float32.

stdout line 1: the values of a curve of period 3, length 2, start value 0 and range
[low, high) over the given number of cycles, then the first value of the next cycle, as the
worked example lists them: 0, k3/3, 2 k3/3, k3, k3 + (k6 - k3)/3, k3 + 2 (k6 - k3)/3.
line 2: the first 256 draws in [0, 1).
line 3: a curve of period 3, length 2, start value 1, range [low, high) with random step over
the given number of cycles and one frame more: every sample a key, and each frame two draws
e, f in [0, 1) that jitter the step between keys and the fraction between them.
"""
import sys

import numpy as np

f32 = np.float32


def unit_draws(seed, count):
    raw = np.random.RandomState(seed).randint(0, 2**32, size=count, dtype=np.uint32)
    return (raw >> 8).astype(np.float32) * f32(2.0**-24)


class Draws:
    def __init__(self, seed):
        self.u = unit_draws(seed, 4096)
        self.i = 0

    def __call__(self, a, b):
        v = a + self.u[self.i] * (b - a)
        self.i += 1
        return f32(v)


def random_step_curve(seed, low, high, frames, period=3, length=2, start=f32(1)):
    draw = Draws(seed)
    n = period * length
    size = n + period
    samples, counter, key, out = [], 0, 0, []
    for _ in range(frames):
        if counter >= n or counter == 0 or not samples:
            samples = [start if i in (0, size - 1) else draw(low, high) for i in range(size)]
            counter, key = 0, 0
        e = draw(f32(0), f32(1))
        f = draw(f32(0), f32(1))
        step = int(f32(period) * e)
        if counter != 0 and counter % period == 0:
            key += step
        a, b = samples[key], samples[key + step]
        t = f32(counter - key) / f32(step if step != 0 else period)
        f = f32(f * t)
        counter += 1
        out.append(f32(a + (b - a) * f))
    return out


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
    print(' '.join(repr(float(v)) for v in random_step_curve(seed, low, high, 6 * cycles + 1)))


if __name__ == '__main__':
    main()
