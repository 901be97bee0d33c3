#!/usr/bin/env bash
# Sets up and runs the main job: a sample frame through EmulsionFx in the headless OpenFX host,
# and that look's .cube files through CubeForge's export code, all into build/look-output.
# Then the demo program into build/demo-output, and its full HD test still through the film
# pipeline with the default look.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
./build/default/examples/lumidrex_look build/default/bundles/EmulsionFx.ofx.bundle build/look-output
./build/default/examples/lumidrex_demo build/demo-output
./build/default/examples/lumidrex_still build/demo-output/still.png - build/demo-output/still_film.png
