#!/usr/bin/env bash
# Lists the shared libraries that a binary of the bundle maps into its process (by ldd, the
# kernel's vdso left out), prints their count, and fails when one of them is OpenCV, GDAL,
# curl, a database client other than SQLite or, unless --allow-qt comes first (CubeForge),
# Qt: the plug-in lives in its host's process.
# Usage: scripts/plugin_libraries.sh [--allow-qt] <binary>
set -euo pipefail
unwanted='libopencv|libgdal|libcurl|libmariadb|libmysqlclient|libpq\.|libodbc|libsybdb|libfbclient|libclntsh|libmongoc|libhiredis'
if [ "${1:-}" = "--allow-qt" ]; then
  shift
else
  unwanted="libQt|$unwanted"
fi
binary="$1"
libraries=$(ldd "$binary" | awk '$1 !~ /^linux-vdso/ {print $1}')
echo "$binary maps $(wc -l <<<"$libraries") shared libraries:"
sed 's/^/  /' <<<"$libraries"
found=$(grep -E "^($unwanted)" <<<"$libraries" || true)
if [ -n "$found" ]; then
  echo "unwanted libraries:" $found >&2
  exit 1
fi
