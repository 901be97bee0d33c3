#!/usr/bin/env bash
# Builds the Debian package of the EmulsionFx bundle from build/default and checks it: lintian
# finds no error or warning but those its overrides name; the package has its copyright and
# changelog, description lines of at most 80 characters, each dependency once, and lists the
# bundle and no debug file; its binaries are hardened (hardening-check). The bundle, laid out
# once by `cmake --install` and once by extracting the package (both into a temporary
# folder), has stripped binaries with debug links, maps no unwanted library, and loads,
# describes and renders in the test host from its installed place, as the build's own bundle
# renders. Last, the README has a user's sections and links to docs/ (check_readme.py).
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

# Errors and warnings fail, but for the overridden ones (the OpenFX location).
if ! lint=$(lintian --no-cfg --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1); then
  echo "$lint"
  fail "lintian finds errors or warnings"
fi

long=$(dpkg-deb -f "$deb" Description | awk 'length > 80')
[ -z "$long" ] || fail "description lines over 80 characters: $long"
duplicates=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ *([^ |]+).*/\1/' | sort | uniq -d)
[ -z "$duplicates" ] || fail "dependencies listed more than once: $duplicates"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in $bundle_path/Contents/Linux-x86-64/EmulsionFx.ofx $bundle_path/Contents/apps/CubeForge \
            $bundle_path/Contents/apps/StockSync $bundle_path/Contents/apps/open-site-button-normal.png \
            $bundle_path/Contents/Resources/profiles/grain/index_film.json \
            share/doc/lumidrex-emulsionfx/copyright share/doc/lumidrex-emulsionfx/changelog.gz; do
  grep -qx "./usr/$file" <<<"$listing" || fail "the package lacks /usr/$file"
done
if grep -q '\.debug' <<<"$listing"; then fail "the package carries debug files"; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lumidrex-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/deb"
# Debian 12's hardening flags; control flow protection is not among them.
(cd "$work/deb/usr/$bundle_path" &&
  hardening-check --nocfprotection Contents/Linux-x86-64/EmulsionFx.ofx Contents/apps/CubeForge Contents/apps/StockSync) ||
  fail "binaries without Debian's hardening"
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
python3 scripts/check_readme.py README.md || fail "the README lacks a user's section or a docs/ link"
echo "package: OK"

