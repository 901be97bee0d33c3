#!/usr/bin/env bash
# Takes screenshots of StockSync's window on a virtual X server (not part of CI), during and
# after an update from the loopback profile server. Writes <folder>/during.png and after.png;
# the folder defaults to build/default/stocksync-screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/default/stocksync-screenshots}"
[ -f build/default/build.ninja ] || cmake --preset default
cmake --build --preset default --target stocksync_screenshots
mkdir -p "$out"
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  env QT_QPA_PLATFORM=xcb LUMIDREX_PYTHON=/usr/bin/python3 ./build/default/apps/stocksync/tests/stocksync_screenshots "$out"
ls -l "$out"
