#!/usr/bin/python3
"""Builds the eight 65-point colour-space tables that the state library embeds.

Each table converts between one camera or film encoding and the working
encoding "rec_709_g22" (Rec.709 primaries, D65, a pure 2.2 power over linear
light). Block layout: u64 edge (65), u64 channels (4), then 65^3 RGBA float32
entries, red fastest, then green, then blue; entry i on an axis is code i / 64.

How a forward table converts one colour (the inverse runs the same steps
backwards):

1. Map each channel's code through the encoding's grey curve (below) onto a
   working code, as a grey of that code would go.
2. Decode those working codes to linear light (the 2.2 power): the colour as
   the grey curve renders it, still in the encoding's primaries.
3. Convert to linear Rec.709 with the matrix made from the published
   primaries, with a Bradford adaptation where the whites differ (ACES white
   to D65). Neutral stays neutral: the white of one space is the white of the
   other, so the grey axis keeps the grey curve.
4. Encode with the working curve. A colour outside Rec.709 has a negative
   channel, and a wide-gamut one a channel above 1: both are kept (negative
   values pass through unchanged, as OpenColorIO's pass-through negative style
   does), so the table holds no clip and no kink at the gamut's edge.

The matrix works on the rendered light, bounded by the grey curve, and not on
the encoding's scene light: ACEScct spans linear 0 to 222, where a saturated
colour's Rec.709 channel is the small difference of large ones and no 65-point
table can follow it (the way to the working space and back then zigzags).
Where the grey curve is the published curve (the colorimetric band below) the
two orders are one conversion. The inverse table's input is a working colour
(inside Rec.709, so inside each encoding's gamut): its matrix gives no negative
channel, and its values stay within [0, 1].

The grey curve is where the roll-off lives. It passes through every entry
that the tables must hold (black, mid-grey and white of both directions; an
inverse entry w -> v is the point v -> w of the curve): these fixed points are
knots of a monotone cubic Hermite spline with Fritsch-Carlson slopes, which
never overshoots and is C1, so the entries come out exactly and the curve
rises between them without a clip. At ACEScct's lifted black and at a white
that is the working white (1.0) its slope is zero: the curve runs flat into
the end value instead of cutting off, and every code up to white keeps its own
working value. Outside the ends the curve is held, so the inverse of a working
value the encoding never reaches is that end: the plateaus of the inverse
tables. ACEScct's white (code 1.0) is working 0.784588, which colours inside
the working range pass (a green of 0.81 at red 0.47 and blue 0.66 does): there
the curve meets white at the three-point end slope of its last two secants.
A flat shoulder there gave the inverse a slope without bound on the way into
its plateau, so a tool that moves codes between the inverse and the forward
table (film compression above all) came out magnified into a sharp notch where a
channel reached the top of the table. A white of 1.0 is reached only by
colours beyond the working range, and DaVinci Intermediate's (code 0.996948)
lies inside the last grid step, where a kink would cost white its way back.
Neutral stays neutral through the matrices, so a grey entry is the curve's
value in all three channels (the ACEScct inverse mid-grey, given as
0.673381/0.673365/0.673365, is 0.673373 in each, and DVR WG/Rec709's 0.499992
and 0.500008 are 0.5).

Where the published curve fits between the fixed points, the grey curve is
that curve (the colorimetric band, from the encoding's black to a typed end)
and the spline leaves it with the published slope:

- DVR WG/Rec709 uses the working curve: its band is the whole range, and the
  grey axis maps onto itself.
- Cineon: the band runs from code 95 (linear 0) to code 0.30, where the
  published curve's tangent runs through the mid-grey point, so the spline
  leaves it almost straight. Codes below 95 give 0, as the inverse black entry
  (code 95) asks. The entries above (code 511.5 at 0.458969, code 537 at 0.5)
  lie half a stop below the published curve; code 1023 meets 1.0.
- DaVinci Intermediate: the band ends at code 0.15 (linear 0.025). The
  published curve is steeper everywhere than the line to the mid-grey point
  (0.367971, where it gives 0.9418: three stops lower); at 0.15 it is twice as
  steep, which keeps the bend gentle. The inverse white entry (0.996948) is
  the code where the curve reaches 1.0, so the codes above it, a fifth of the
  last grid step, share 1.0.
- ACEScct: no band. Code 0 (below its black) is lifted to 0.093874 and code
  0.5 sits at 0.448569 where the published curve gives 0.7390; between those
  two points the published curve cannot be joined without a sharp bend.

Usage: generate_colour_luts.py <output folder>   (writes <name>.bin per table)
"""
import os
import sys

import numpy as np

N = 65
CHANNELS = 4

# ---------------------------------------------------------------- primaries


def xyz_of(xy):
    x, y = xy
    return np.array([x / y, 1.0, (1.0 - x - y) / y])


def rgb_to_xyz(primaries, white):
    """3x3 matrix RGB -> XYZ for chromaticities ((xr, yr), (xg, yg), (xb, yb)) and white (x, y)."""
    p = np.column_stack([xyz_of(c) for c in primaries])
    return p * np.linalg.solve(p, xyz_of(white))


def bradford(src_white, dst_white):
    m = np.array([[0.8951, 0.2664, -0.1614],
                  [-0.7502, 1.7135, 0.0367],
                  [0.0389, -0.0685, 1.0296]])
    return np.linalg.inv(m) @ np.diag((m @ xyz_of(dst_white)) / (m @ xyz_of(src_white))) @ m


D65 = (0.3127, 0.3290)
ACES_WHITE = (0.32168, 0.33767)
REC709 = ((0.64, 0.33), (0.30, 0.60), (0.15, 0.06))
AP1 = ((0.713, 0.293), (0.165, 0.830), (0.128, 0.044))
DWG = ((0.8000, 0.3130), (0.1682, 0.9877), (0.0790, -0.1155))

XYZ_TO_709 = np.linalg.inv(rgb_to_xyz(REC709, D65))
AP1_TO_709 = XYZ_TO_709 @ bradford(ACES_WHITE, D65) @ rgb_to_xyz(AP1, ACES_WHITE)
DWG_TO_709 = XYZ_TO_709 @ rgb_to_xyz(DWG, D65)
IDENTITY = np.eye(3)

# ------------------------------------------------------------ transfer curves


def working_encode(lin):
    return np.power(np.maximum(lin, 0.0), 1.0 / 2.2)


def working_decode(code):
    return np.power(np.maximum(code, 0.0), 2.2)


# ACEScct (S-2016-001)
CCT_A = 10.5402377416545
CCT_B = 0.0729055341958355
CCT_Y_BRK = 0.155251141552511


def acescct_decode(v):
    return np.where(v <= CCT_Y_BRK, (v - CCT_B) / CCT_A, np.power(2.0, v * 17.52 - 9.72))


# DaVinci Intermediate (DaVinci Wide Gamut Intermediate, Blackmagic Design)
DI_A = 0.0075
DI_B = 7.0
DI_C = 0.07329248
DI_M = 10.44426855
DI_LOG_CUT = 0.02740668


def davinci_intermediate_decode(v):
    return np.where(v <= DI_LOG_CUT, v / DI_M, np.power(2.0, v / DI_C - DI_B) - DI_A)


# Cineon printing density: code values of 1023, reference black 95, white 685,
# 0.002 density per code value, negative gamma 0.6.
CIN_BLACK = 95.0
CIN_WHITE = 685.0
CIN_STEP = 0.002 / 0.6
CIN_OFFSET = 10.0 ** ((CIN_BLACK - CIN_WHITE) * CIN_STEP)


def cineon_decode(v):
    return (np.power(10.0, (v * 1023.0 - CIN_WHITE) * CIN_STEP) - CIN_OFFSET) / (1.0 - CIN_OFFSET)


# ---------------------------------------------------------------- grey curves


def hermite(v, v0, v1, w0, w1, m0, m1):
    h = v1 - v0
    t = (v - v0) / h
    t2, t3 = t * t, t * t * t
    return ((2 * t3 - 3 * t2 + 1) * w0 + (t3 - 2 * t2 + t) * h * m0
            + (-2 * t3 + 3 * t2) * w1 + (t3 - t2) * h * m1)


def fritsch_carlson(h0, h1, d0, d1):
    """Slope at a knot between secants d0 (over h0) and d1 (over h1); 0 where the data turn."""
    if d0 <= 0.0 or d1 <= 0.0:
        return 0.0
    a, b = 2.0 * h1 + h0, h1 + 2.0 * h0
    return (a + b) / (a / d0 + b / d1)


def end_slope(h0, h1, d0, d1):
    """Slope at an end knot from its secant d0 (over h0) and the next one inward, d1 (over h1):
    the three-point estimate, held to [0, 3 d0] so that the end segment cannot overshoot."""
    if d0 <= 0.0:
        return 0.0
    m = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1)
    return min(max(m, 0.0), 3.0 * d0)


class GreyCurve:
    """Monotone C1 map from an encoding's code value to the working code value.

    `black` is the fixed point (code, working value) the curve starts at, or,
    with `band_end`, the code where the colorimetric band (`colorimetric`, the
    published conversion of a grey code) starts. `points` are the fixed points
    above, the last one the curve's white. A white below the working white (1.0)
    is met at the end slope of the last secants rather than flat (see the
    module's notes).
    """

    def __init__(self, colorimetric, black, points, band_end=None):
        self.colorimetric = colorimetric
        if band_end is None:
            knots = [black] + points
            self.band = None
        else:
            self.band = (black, band_end)
            knots = [(code, float(colorimetric(code))) for code in self.band] + points
        self.v = np.array([k[0] for k in knots], dtype=np.float64)
        self.w = np.array([k[1] for k in knots], dtype=np.float64)
        self.m = self._slopes()
        self._check_monotone()

    def _slopes(self):
        h = np.diff(self.v)
        d = np.diff(self.w) / h
        m = np.zeros_like(self.w)
        for i in range(1, len(m) - 1):
            m[i] = fritsch_carlson(h[i - 1], h[i], d[i - 1], d[i])
        if self.band is not None:  # the spline leaves the band with the published curve's slope
            e = 1e-7
            m[1] = (self.colorimetric(self.v[1] + e) - self.colorimetric(self.v[1] - e)) / (2 * e)
        m[0] = 0.0  # the toe runs flat into black
        if self.w[-1] < 1.0:
            m[-1] = end_slope(h[-1], h[-2], d[-1], d[-2])
        return m

    def _check_monotone(self):
        codes = np.linspace(self.v[0], self.v[-1], 200001)
        w = self(codes)
        if not np.all(np.diff(w) > 0.0):
            raise ValueError("grey curve is not strictly increasing")

    def __call__(self, code):
        code = np.clip(np.asarray(code, dtype=np.float64), self.v[0], self.v[-1])
        i = np.clip(np.searchsorted(self.v, code, side="right") - 1, 0, len(self.v) - 2)
        out = hermite(code, self.v[i], self.v[i + 1], self.w[i], self.w[i + 1], self.m[i], self.m[i + 1])
        if self.band is not None:
            inside = i == 0
            out = np.where(inside, self.colorimetric(np.where(inside, code, self.v[0])), out)
        return out

    def inverse(self, working):
        """The code whose grey maps to `working` (by bisection); values past the ends give the end codes."""
        values, where = np.unique(np.asarray(working, dtype=np.float64), return_inverse=True)
        low = np.full(values.shape, self.v[0])
        high = np.full(values.shape, self.v[-1])
        for _ in range(52):
            mid = 0.5 * (low + high)
            below = self(mid) < values
            low = np.where(below, mid, low)
            high = np.where(below, high, mid)
        return (0.5 * (low + high))[where].reshape(np.shape(working))


class KeptGrey:
    """Grey curve of an encoding whose curve is the working curve: grey stays where it is."""

    def __call__(self, code):
        return np.clip(code, 0.0, 1.0)

    def inverse(self, working):
        return np.clip(working, 0.0, 1.0)


def working_encode_signed(lin):
    """The working curve, with negative values passed through unchanged."""
    return np.where(lin >= 0.0, np.power(np.maximum(lin, 0.0), 1.0 / 2.2), lin)


class Encoding:
    def __init__(self, to_709, curve):
        self.to_709, self.curve = to_709, curve
        self.from_709 = np.linalg.inv(to_709)
        if np.any(self.from_709 < 0.0):
            raise ValueError("Rec.709 must lie inside the encoding's gamut")

    def forward(self, rgb):
        return working_encode_signed(working_decode(self.curve(rgb)) @ self.to_709.T)

    def inverse(self, rgb):
        return self.curve.inverse(working_encode(working_decode(rgb) @ self.from_709.T))


def colorimetric(decode):
    return lambda code: working_encode(decode(np.asarray(code, dtype=np.float64)))


# Fixed points (code -> working code) from the tables' black, mid-grey and white
# entries; an inverse entry w -> v gives the point (v, w).
ACESCCT = Encoding(AP1_TO_709, GreyCurve(
    colorimetric(acescct_decode), (0.0, 0.093874),
    [(0.5, 0.448569), (0.673373, 0.5), (1.0, 0.784588)]))
DWG_REC709 = Encoding(DWG_TO_709, KeptGrey())
DWG_INTERMEDIATE = Encoding(DWG_TO_709, GreyCurve(
    colorimetric(davinci_intermediate_decode), 0.0,
    [(0.5, 0.367971), (0.703975, 0.5), (0.996948, 1.0)], band_end=0.15))
CINEON = Encoding(IDENTITY, GreyCurve(
    colorimetric(cineon_decode), CIN_BLACK / 1023.0,
    [(0.5, 0.458969), (0.524926, 0.5), (1.0, 1.0)], band_end=0.30))

# ------------------------------------------------------------------- tables

TABLES = [
    ("aces_cct_ap1_forward", ACESCCT.forward),
    ("aces_cct_ap1_inverse", ACESCCT.inverse),
    ("dvr_wg_rec709_forward", DWG_REC709.forward),
    ("dvr_wg_rec709_inverse", DWG_REC709.inverse),
    ("dvr_wg_intermediate_forward", DWG_INTERMEDIATE.forward),
    ("dvr_wg_intermediate_inverse", DWG_INTERMEDIATE.inverse),
    ("cineon_log_forward", CINEON.forward),
    ("cineon_print_log_inverse", CINEON.inverse),
]


def grid():
    """Input colours of every entry, shape (N^3, 3), red fastest, then green, then blue."""
    axis = np.arange(N, dtype=np.float64) / (N - 1)
    b, g, r = np.meshgrid(axis, axis, axis, indexing="ij")
    return np.stack([r.ravel(), g.ravel(), b.ravel()], axis=1)


def block(convert):
    rgb = convert(grid()).astype(np.float32)
    if not np.all(np.isfinite(rgb)):
        raise ValueError("table holds a value that is not finite")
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
