#!/usr/bin/env bash
# Sets up and runs the main job: the demo program, writing into build/demo-output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
./build/default/examples/lumidrex_demo build/demo-output
