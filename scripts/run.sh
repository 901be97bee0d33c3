#!/usr/bin/env bash
# Sets up and runs the main job: a sample frame through EmulsionFx in the headless OpenFX host,
# and that look's .cube files through CubeForge's export code, all into build/look-output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
./build/default/examples/lumidrex_look build/default/bundles/EmulsionFx.ofx.bundle build/look-output
