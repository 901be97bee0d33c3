#!/bin/sh
# Reference for BM_Lut3DOnFrame: ffmpeg's lut3d (trilinear) applying a 33-point .cube to
# 3840x2160 frames, float planar RGB (gbrpf32le) unless another pixel format is given, with
# as many filter threads as the machine has cores. Prints the milliseconds per frame of the filter alone (the same run through the null
# filter subtracted) and of the whole run.
set -eu
threads=${1:-$(nproc)}
frames=${2:-30}
format=${3:-gbrpf32le}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/look.cube" <<'PY'
import sys
n = 33
with open(sys.argv[1], "w") as f:
    f.write("LUT_3D_SIZE 33\n")
    for b in range(n):
        for g in range(n):
            for r in range(n):
                f.write("%.6f %.6f %.6f\n" % ((r / 32) ** 0.8, (g / 32) ** 1.1, (b / 32) ** 0.5))
PY
bytes=$(ffmpeg -hide_banner -f lavfi -i "color=s=3840x2160,format=$format" -frames:v 1 -f rawvideo - 2>/dev/null | wc -c)
head -c "$bytes" /dev/urandom > "$work/frame.raw"
run() {
  ffmpeg -hide_banner -nostats -benchmark -filter_threads "$threads" -stream_loop $((frames - 1)) \
    -f rawvideo -pix_fmt "$format" -s 3840x2160 -i "$work/frame.raw" -vf "$1" -f null - 2>&1 |
    sed -n 's/^bench: utime=.* rtime=\([0-9.]*\)s.*/\1/p'
}
base=$(run null)
lut=$(run "lut3d=file=$work/look.cube:interp=trilinear")
awk -v f="$format" -v t="$threads" -v n="$frames" -v b="$base" -v l="$lut" \
  'BEGIN { printf "format=%s threads=%s frames=%s lut3d_ms_per_frame=%.1f total_ms_per_frame=%.1f\n", f, t, n, (l - b) * 1000 / n, l * 1000 / n }'
