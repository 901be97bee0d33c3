#!/usr/bin/env bash
# Sets up and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
ctest --preset default
# The Debian package of the bundle, and the bundle installed from it and by cmake --install.
bash scripts/package.sh
# The fuzz targets over their seed corpora (skipped when the fuzz toolchain is absent).
bash scripts/fuzz.sh check
