#!/usr/bin/env bash
# Builds the Debian package of the EmulsionFx bundle from build/default and checks it: the
# package lists the bundle and no debug file; the bundle, laid out once by `cmake --install`
# and once by extracting the package (both into a temporary folder), has stripped binaries
# with debug links, maps no unwanted library, and loads, describes and renders in the test
# host from its installed place, as the build's own bundle renders.
# Usage: scripts/package.sh (after scripts/build.sh default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
host="$build/tools/ofxhost/ofxhost"
bundle_path=OFX/Plugins/EmulsionFx.ofx.bundle

fail() { echo "package: $*" >&2; exit 1; }

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >packages.log 2>&1) || { cat "$build/packages.log"; fail "cpack failed"; }
deb=$(ls "$build"/packages/lumidrex-emulsionfx_*.deb)
echo "package: $(basename "$deb"), $(du -h "$deb" | cut -f1)"
echo "package: Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no dependencies from dpkg-shlibdeps"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in Contents/Linux-x86-64/EmulsionFx.ofx Contents/apps/CubeForge Contents/apps/StockSync \
            Contents/apps/open-site-button-normal.png Contents/Resources/profiles/grain/index_film.json; do
  grep -qx "./usr/$bundle_path/$file" <<<"$listing" || fail "the package lacks /usr/$bundle_path/$file"
done
if grep -q '\.debug' <<<"$listing"; then fail "the package carries debug files"; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lumidrex-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/deb"
cmake --install "$build" --prefix "$work/install" >/dev/null
if find "$work/install" -name '*.debug' | grep -q .; then fail "cmake --install put debug files in by default"; fi

# A small frame: horizontal and vertical ramps.
/usr/bin/python3 - "$work/in.png" <<'EOF'
import sys
import cv2
import numpy as np
y, x = np.mgrid[0:48, 0:64]
image = np.stack([x * 1000, y * 1300, (x + y) * 500], axis=-1).astype(np.uint16)
cv2.imwrite(sys.argv[1], image)
EOF

export LUMIDREX_USER_LOCAL="$work/user" LUMIDREX_LOGFILE="$work/log.txt" OFX_PLUGIN_LOGFILE="$work/ofx-log.txt"
render() {  # bundle, output
  "$host" "$1" -d -j "$2.json" -i "$work/in.png" -o "$2" -e grainEnabled=false \
    >/dev/null || fail "the test host could not render through $1"
}
render "$build/bundles/EmulsionFx.ofx.bundle" "$work/built.tif"

for root in "$work/deb/usr" "$work/install"; do
  bundle="$root/$bundle_path"
  for binary in Contents/Linux-x86-64/EmulsionFx.ofx Contents/apps/CubeForge Contents/apps/StockSync; do
    sections=$(readelf -S -W "$bundle/$binary")
    grep -q '\.debug_info' <<<"$sections" && fail "$bundle/$binary carries debug information"
    grep -q '\.gnu_debuglink' <<<"$sections" || fail "$bundle/$binary has no debug link"
  done
  bash scripts/plugin_libraries.sh "$bundle/Contents/Linux-x86-64/EmulsionFx.ofx" >/dev/null
  bash scripts/plugin_libraries.sh --allow-qt "$bundle/Contents/apps/CubeForge" >/dev/null
  render "$bundle" "$work/installed.tif"
  cmp -s "$work/built.tif" "$work/installed.tif" || fail "$bundle renders otherwise than the build's bundle"
  # The same description but for the bundle's path, and the shipped presets, read from the
  # installed bundle's Contents/Resources.
  /usr/bin/python3 -c 'import json, sys
built = open(sys.argv[1]).read().replace(json.dumps(sys.argv[2]), json.dumps(sys.argv[4]))
installed = open(sys.argv[3]).read()
params = {p["name"]: p for p in json.loads(installed)["instance"]["params"]}
sys.exit(built != installed or len(params["grainProfileSelector"]["options"]) < 2)' \
    "$work/built.tif.json" "$build/bundles/EmulsionFx.ofx.bundle" "$work/installed.tif.json" "$bundle" ||
    fail "$bundle describes itself otherwise than the build's bundle, or lacks the shipped presets"
  echo "package: $bundle loads and renders"
done
echo "package: OK"

