#!/usr/bin/env bash
# Sets up and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The module graph (docs/architecture.md): no module includes or links one above it; then the
# check's own test, which plants an upward include and an upward link in a copy of the tree.
python3 scripts/check_modules.py
python3 scripts/check_modules_test.py
bash scripts/build.sh default
# Each test case in a process of its own, as CTest runs them.
ctest --preset default
# Each test program once, all its tests in one process: a test that depends on another's
# leftovers, or on running alone, fails here.
python3 scripts/test_programs.py build/default -j 4
# The Debian package of the bundle, and the bundle installed from it and by cmake --install.
bash scripts/package.sh
# The fuzz targets over their seed corpora (skipped when the fuzz toolchain is absent).
bash scripts/fuzz.sh check
