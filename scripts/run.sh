#!/usr/bin/env bash
# Sets up and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
./build/default/examples/lumidrex_demo
