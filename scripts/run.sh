#!/usr/bin/env bash
# Sets up and runs the main job: the demo program, writing into build/demo-output, then the
# demo's full HD test still through the film pipeline with the default look.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
./build/default/examples/lumidrex_demo build/demo-output
./build/default/examples/lumidrex_still build/demo-output/still.png - build/demo-output/still_film.png
