#!/usr/bin/env bash
# Measures the installed bundle for docs/packaging.md (not part of the tests): the libraries the
# plug-in maps, the sizes of the bundle and its binaries, stripped, beside their debug files
# and the embedded artwork, and the time from dlopen to the end of describe-in-context in the
# test host (ofxhost --timings), over several runs.
# Usage: scripts/figures.sh [runs] (after scripts/build.sh default; default 21 runs).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
runs="${1:-21}"
work=$(mktemp -d "${TMPDIR:-/tmp}/lumidrex-figures.XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/install" >/dev/null
bundle="$work/install/OFX/Plugins/EmulsionFx.ofx.bundle"
plugin="$bundle/Contents/Linux-x86-64/EmulsionFx.ofx"

bash scripts/plugin_libraries.sh "$plugin" | sed -n "1s|$work/install|<prefix>|p"

mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
echo "bundle, stripped: $(mib "$(du -sb "$bundle" | cut -f1)")"
for binary in Contents/Linux-x86-64/EmulsionFx.ofx Contents/apps/CubeForge Contents/apps/StockSync; do
  name=$(basename "$binary")
  debug="$build/bundles/EmulsionFx.ofx.bundle/$(dirname "$binary")/.debug/$name.debug"
  echo "  $name: $(mib "$(stat -c %s "$bundle/$binary")"), debug file $(mib "$(stat -c %s "$debug")")"
done
sections=$(size -A -d "$plugin")
section() { awk -v n="$1" '$1 == n { print $2 }' <<<"$sections"; }
echo "  EmulsionFx.ofx holds $(mib "$(section .text)") of code and $(mib "$(section .rodata)") of constant data:" \
  "$(mib "$(cat "$build"/film/image_packs/*.pack | wc -c)") of built-in images," \
  "$(mib "$(cat "$build"/state/colour_luts/*.bin | wc -c)") of colour tables (CubeForge holds the same)"

export LUMIDREX_USER_LOCAL="$work/user" LUMIDREX_LOGFILE="$work/log.txt" OFX_PLUGIN_LOGFILE="$work/ofx-log.txt"
for _ in $(seq "$runs"); do
  "$build/tools/ofxhost/ofxhost" "$bundle" -T 2>&1 >/dev/null | sed -n 's/.*described in context \([0-9.]*\).*/\1/p'
done | sort -n | awk '{ t[NR] = $1 } END {
  printf "dlopen to the end of describe-in-context: median %.1f ms, min %.1f, max %.1f (%d runs)\n", t[int((NR + 1) / 2)], t[1], t[NR], NR }'
