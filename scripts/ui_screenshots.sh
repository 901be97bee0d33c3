#!/usr/bin/env bash
# Takes screenshots of the desktop programs on a virtual X server (not part of CI).
# Writes into <folder> (default build/default/ui-screenshots):
# - the widget kit's sample window: window.png, window-alert.png, window@3x.png, window@3x-alert.png;
# - CubeForge on a look of a test container: cubeforge-1-save.png (the save dialog with the
#   proposed file name), cubeforge-2-progress.png (the window of the export under way) and
#   cubeforge-3-alert.png (the error box of a file that cannot be written).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/default/ui-screenshots}"
[ -f build/default/build.ninja ] || cmake --preset default
cmake --build --preset default --target ui_sample cubeforge_tests cubeforge_scripted
mkdir -p "$out"
out="$(cd "$out" && pwd)"
sample=./build/default/ui/tests/ui_sample
xvfb() {
  xvfb-run --auto-servernum --server-args="-screen 0 2560x1600x24" "$@"
}
shoot() {  # <name> <QT_SCALE_FACTOR>
  xvfb env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$2" "$sample" --screenshot "$out" --name "$1"
}
shoot window 1
shoot window@3x 3
# CubeForge's own start-up with its windows answered by the test build.
mkdir -p build/default/test-opencl-cache
xvfb env QT_QPA_PLATFORM=xcb CUBEFORGE_SCREENSHOTS="$out" \
  LUMIDREX_TEST_OPENCL_CACHE="$PWD/build/default/test-opencl-cache" LUMIDREX_PYTHON=/usr/bin/python3 \
  ./build/default/apps/cubeforge/tests/cubeforge_tests --gtest_also_run_disabled_tests \
  --gtest_filter='CubeForgeTest.DISABLED_Screenshots'
ls -l "$out"
