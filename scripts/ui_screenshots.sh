#!/usr/bin/env bash
# Takes screenshots of the widget kit's sample window on a virtual X server (not part of CI).
# Writes <folder>/window.png, window-alert.png, window@3x.png and window@3x-alert.png;
# the folder defaults to build/default/ui-screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/default/ui-screenshots}"
[ -f build/default/build.ninja ] || cmake --preset default
cmake --build --preset default --target ui_sample
mkdir -p "$out"
sample=./build/default/ui/tests/ui_sample
shoot() {  # <name> <QT_SCALE_FACTOR>
  xvfb-run --auto-servernum --server-args="-screen 0 2560x1600x24" \
    env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$2" "$sample" --screenshot "$out" --name "$1"
}
shoot window 1
shoot window@3x 3
ls -l "$out"
