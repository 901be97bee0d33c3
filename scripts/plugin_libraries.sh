#!/usr/bin/env bash
# Lists the shared libraries that a plug-in binary maps into its host's process (by ldd,
# the kernel's vdso left out), prints their count, and fails when one of them is Qt,
# OpenCV, GDAL, curl or a database client other than SQLite.
# Usage: scripts/plugin_libraries.sh <plug-in binary>
set -euo pipefail
binary="$1"
libraries=$(ldd "$binary" | awk '$1 !~ /^linux-vdso/ {print $1}')
echo "$binary maps $(wc -l <<<"$libraries") shared libraries:"
sed 's/^/  /' <<<"$libraries"
unwanted=$(grep -E '^(libQt|libopencv|libgdal|libcurl|libmariadb|libmysqlclient|libpq\.|libodbc|libsybdb|libfbclient|libclntsh|libmongoc|libhiredis)' \
  <<<"$libraries" || true)
if [ -n "$unwanted" ]; then
  echo "unwanted libraries:" $unwanted >&2
  exit 1
fi
