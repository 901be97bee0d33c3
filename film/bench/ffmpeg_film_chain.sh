#!/bin/sh
# Reference for BM_Film: an ffmpeg chain of comparable work on one frame of random float RGB
# in 0..1.2 (gbrpf32le, as BM_Film's frame), at 1920x1080 and 3840x2160: a 33-point 3D LUT (lut3d, trilinear), a Gaussian
# blur (gblur, sigma 8), temporal noise (noise) and a vignette. ffmpeg's vignette takes 8-bit
# formats only, so ffmpeg converts the frame before it (part of the chain's cost). Threads: as
# many filter threads as given (default: the machine's cores, which is also the number of
# compute units of PoCL's CPU device). Prints milliseconds per frame of the chain alone (the
# same run through the null filter subtracted) and of the whole run.
#
# Usage: ffmpeg_film_chain.sh [threads [frames [WxH [frame.raw]]]]: one size only when given, and
# that frame (gbrpf32le planes) instead of a random one when given (BM_FfmpegChain passes its own).
set -eu
threads=${1:-$(nproc)}
frames=${2:-20}
sizes=${3:-1920x1080 3840x2160}
given=${4:-}
format=gbrpf32le
python=${PYTHON:-/usr/bin/python3}  # with numpy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" - "$work/look.cube" <<'PY'
import sys
n = 33
with open(sys.argv[1], "w") as f:
    f.write("LUT_3D_SIZE 33\n")
    for b in range(n):
        for g in range(n):
            for r in range(n):
                f.write("%.6f %.6f %.6f\n" % ((r / 32) ** 0.8, (g / 32) ** 1.1, (b / 32) ** 0.5))
PY
chain="lut3d=file=$work/look.cube:interp=trilinear,gblur=sigma=8,noise=alls=12:allf=t,vignette"
for size in $sizes; do
  if [ -n "$given" ]; then
    ln -sf "$given" "$work/frame.raw"
  else
    "$python" - "$work/frame.raw" "$size" <<'PY'
import sys
import numpy as np
w, h = (int(v) for v in sys.argv[2].split("x"))
np.random.default_rng(7).uniform(0.0, 1.2, size=(3, h, w)).astype("<f4").tofile(sys.argv[1])
PY
  fi
  run() {
    ffmpeg -hide_banner -nostats -benchmark -filter_threads "$threads" -stream_loop $((frames - 1)) \
      -f rawvideo -pix_fmt "$format" -s "$size" -i "$work/frame.raw" -vf "$1" -f null - 2>&1 |
      sed -n 's/^bench: utime=.* rtime=\([0-9.]*\)s.*/\1/p'
  }
  base=$(run null)
  total=$(run "$chain")
  awk -v s="$size" -v t="$threads" -v n="$frames" -v b="$base" -v c="$total" \
    'BEGIN { printf "size=%s threads=%s frames=%s chain_ms_per_frame=%.1f total_ms_per_frame=%.1f\n", s, t, n, (c - b) * 1000 / n, c * 1000 / n }'
done
