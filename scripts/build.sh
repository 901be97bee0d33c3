#!/usr/bin/env bash
# Installs the dependencies, then configures and builds one preset (default: "default").
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
bash scripts/deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$(nproc)"
