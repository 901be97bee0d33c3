#!/usr/bin/python3
"""Builds one of the three film-damage image packs that the framework embeds.

Usage: generate_damage_images.py dust|hairs|scratches <output pack>

Every image is an 8-bit RGB PNG (IHDR, one tEXt, IDAT, IEND): light damage on
black, drawn at four times its size and reduced, so edges are anti-aliased.
  dust       800 soft specks: 0-199 128x128, 200-399 16x16, 400-599 32x32, 600-799 64x64
  hairs      600 thin curves: 0-199 128x128, 200-399 256x256, 400-599 64x64
  scratches  200 near-vertical lines: 0-49 256x1024, 50-99 64x128, 100-149 128x256, 150-199 128x512
Most images are grey (three equal channels); a fixed few carry a slight tint.
The seed of each kind is fixed, so a build always makes the same files.
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pack import encode_png, text_chunk, write_pack  # noqa: E402

SUPERSAMPLE = 4

# kind: (seed, [(count, width, height)], number of tinted images)
KINDS = {
    "dust": (0x5EED_D057, [(200, 128, 128), (200, 16, 16), (200, 32, 32), (200, 64, 64)], 12),
    "hairs": (0x5EED_4A15, [(200, 128, 128), (200, 256, 256), (200, 64, 64)], 207),
    "scratches": (0x5EED_5C7A, [(50, 256, 1024), (50, 64, 128), (50, 128, 256), (50, 128, 512)], 2),
}


def reduce(canvas, width, height):
    return cv2.resize(canvas, (width, height), interpolation=cv2.INTER_AREA)


def soft(canvas, sigma):
    return cv2.GaussianBlur(canvas, (0, 0), sigma) if sigma > 0 else canvas


def blob_outline(rng, centre, radius, vertices=48):
    """A closed outline whose radius wanders smoothly around the circle."""
    angles = np.linspace(0, 2 * np.pi, vertices, endpoint=False)
    r = np.ones(vertices)
    for k in range(2, 6):
        r += rng.normal(0, 0.3 / k) * np.cos(k * angles + rng.uniform(0, 2 * np.pi))
    r = radius * r.clip(0.45, 1.7)
    return np.stack([centre[0] + r * np.cos(angles), centre[1] + r * np.sin(angles)], axis=1)


def speck(rng, size):
    """A dust speck: an irregular soft blob, sometimes with satellites or a fibre tail."""
    n = size * SUPERSAMPLE
    canvas = np.zeros((n, n), np.float32)
    centre = n / 2 + rng.normal(0, n * 0.04, 2)
    radius = n * rng.uniform(0.08, 0.2)
    for _ in range(rng.integers(1, 4)):
        outline = blob_outline(rng, centre + rng.normal(0, radius * 0.45, 2), radius * rng.uniform(0.5, 1.0))
        cv2.fillPoly(canvas, [np.round(outline * 16).astype(np.int32)], float(rng.uniform(0.6, 1.0)),
                     cv2.LINE_AA, shift=4)
    for _ in range(rng.poisson(1.5)):
        c = centre + rng.normal(0, radius * 1.6, 2)
        cv2.circle(canvas, tuple(np.round(c * 16).astype(int)), int(16 * radius * rng.uniform(0.08, 0.3)),
                   float(rng.uniform(0.3, 0.8)), -1, cv2.LINE_AA, shift=4)
    if rng.random() < 0.2:  # a short fibre sticking out
        direction = rng.uniform(0, 2 * np.pi)
        end = centre + radius * rng.uniform(1.5, 2.4) * np.array([np.cos(direction), np.sin(direction)])
        cv2.line(canvas, tuple(np.round(centre * 16).astype(int)), tuple(np.round(end * 16).astype(int)),
                 float(rng.uniform(0.4, 0.8)), max(1, int(radius * 0.12)), cv2.LINE_AA, shift=4)
    # Mottled density inside the speck, then a soft edge.
    mottle = soft(rng.standard_normal((n, n)).astype(np.float32), n * 0.015)
    canvas *= (1 + 0.2 * mottle / max(float(mottle.std()), 1e-6)).clip(0.5, 1.3)
    canvas = soft(canvas, radius * rng.uniform(0.08, 0.2))
    return reduce(canvas, size, size) / max(float(canvas.max()), 1e-6) * rng.uniform(0.7, 1.0)


def smooth_curve(rng, steps, curl):
    """Points of a random walk whose direction turns slowly; curl makes loops likelier."""
    angle = rng.uniform(0, 2 * np.pi)
    bend = 0.0
    points = [np.zeros(2)]
    for _ in range(steps):
        bend = 0.92 * bend + rng.normal(0, curl)
        angle += bend
        points.append(points[-1] + np.array([np.cos(angle), np.sin(angle)]))
    return np.array(points)


def fit(points, low, high):
    """Scales and moves points into the box [low, high] on both axes, keeping their shape."""
    span = (points.max(axis=0) - points.min(axis=0)).max()
    return low + (points - points.min(axis=0)) * ((high - low) / max(span, 1e-6))


def hair(rng, size):
    """A hair: a thin curve of varying brightness, sometimes curled."""
    n = size * SUPERSAMPLE
    canvas = np.zeros((n, n), np.float32)
    curl = rng.choice([0.01, 0.03, 0.08])
    points = fit(smooth_curve(rng, 240, curl), n * 0.1, n * 0.9)
    width = max(1, int(round(SUPERSAMPLE * rng.uniform(0.5, 1.4) * max(1.0, size / 128))))
    brightness = 0.55 + 0.45 * np.cos(np.linspace(0, rng.uniform(2, 9), len(points)) + rng.uniform(0, 6)) ** 2
    fixed = np.round(points * 16).astype(np.int32)
    for i in range(len(points) - 1):
        cv2.line(canvas, tuple(fixed[i]), tuple(fixed[i + 1]), float(brightness[i]), width, cv2.LINE_AA, shift=4)
    canvas = soft(canvas, SUPERSAMPLE * 0.35)
    return reduce(canvas, size, size)


def scratch(rng, width, height):
    """A scratch: a near-vertical line with wobble, breaks and faded ends, now and then doubled."""
    w, h = width * SUPERSAMPLE, height * SUPERSAMPLE
    canvas = np.zeros((h, w), np.float32)
    y = np.arange(h, dtype=np.float32)
    lines = 1 + int(rng.random() < 0.3)
    for line in range(lines):
        x0 = w * rng.uniform(0.35, 0.65) + line * SUPERSAMPLE * rng.uniform(3, 8)
        slope = rng.normal(0, 0.015)
        wobble = sum(rng.uniform(0.3, 1.5) * SUPERSAMPLE * np.sin(y / h * np.pi * rng.uniform(1, 6) + rng.uniform(0, 6))
                     for _ in range(2))
        x = x0 + slope * (y - h / 2) + wobble
        thickness = SUPERSAMPLE * rng.uniform(0.6, 2.2) * (0.6 if line else 1.0)
        # Brightness along the length: faded ends, slow variation and a few breaks.
        top, bottom = sorted(rng.uniform(0, 0.15, 2) * h * [1, -1] + [0, h])
        envelope = np.clip(np.minimum(y - top, bottom - y) / (0.08 * h), 0, 1)
        drift = soft(rng.standard_normal((h, 1)).astype(np.float32), h * 0.02).ravel()
        variation = (0.8 + 0.3 * drift / max(float(drift.std()), 1e-6)).clip(0.3, 1.0)
        breaks = soft((rng.random((h, 1)) > 0.002).astype(np.float32), SUPERSAMPLE * 2).ravel()
        level = (envelope * variation * breaks * rng.uniform(0.7, 1.0)).astype(np.float32)
        columns = np.arange(w, dtype=np.float32)[None, :]
        profile = np.clip(1 - np.abs(columns - x[:, None]) / thickness, 0, 1)
        canvas = np.maximum(canvas, profile * level[:, None])
    canvas = soft(canvas, SUPERSAMPLE * 0.3)
    # The blur and reduction spread a thin line: bring its crest back up.
    reduced = reduce(canvas, width, height)
    return reduced / max(float(reduced.max()), 1e-6) * rng.uniform(0.75, 1.0)


def draw(kind, rng, width, height):
    if kind == "dust":
        return speck(rng, width)
    if kind == "hairs":
        return hair(rng, width)
    return scratch(rng, width, height)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    kind, output = sys.argv[1], sys.argv[2]
    seed, ranges, tinted = KINDS[kind]
    rng = np.random.default_rng(seed)
    total = sum(count for count, _, _ in ranges)
    tinted_indices = set(rng.choice(total, tinted, replace=False).tolist())
    files = []
    index = 0
    for count, width, height in ranges:
        for _ in range(count):
            grey = np.clip(draw(kind, rng, width, height), 0, 1)
            rgb = np.repeat(grey[:, :, None], 3, axis=2)
            if index in tinted_indices:
                d = rng.uniform(0.02, 0.06)
                rgb = rgb * np.array([1 + d, 1, 1 - d], np.float32)
            pixels = np.clip(np.round(rgb * 255), 0, 255).astype(np.uint8)
            files.append(encode_png(pixels, [text_chunk("Comment", f"lumidrex {kind} {index}")], level=9))
            index += 1
    write_pack(output, files)


if __name__ == "__main__":
    main()
